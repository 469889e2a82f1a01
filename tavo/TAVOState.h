#pragma once

// The records of the option-spread portfolio engine and their one owner.
//
// A portfolio is one option spread on an index: a call leg and a put leg whose strikes the engine
// chooses from the underlying's price and whose quantities grow stage by stage from a quantity
// increment table. Every stage the engine opens is kept as one transaction of the portfolio.
//
// `TAVOState` holds the portfolios, their transactions, the increment tables and the engine's
// program-wide switches; the program object owns the one instance and passes it by reference, so
// there is no global of it. Portfolios are addressed by position (their `PortfolioID`), never by a
// reference kept across events: an append or a download may move the records.

#include "platform/BasicError.h"
#include "tavo/TAVOOptionIndex.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace zentor {

class QuoteStore;
class SymbolRenumbering;

// Codes of the portfolio's lists (the entry dialog's list position + 1).
namespace TAVOMoneyness {
inline constexpr std::int32_t ITM = 1;
inline constexpr std::int32_t ATM = 2;
inline constexpr std::int32_t OTM = 3;
}  // namespace TAVOMoneyness
namespace TAVOStrikeTypes {
inline constexpr std::int32_t Swap = 1;
inline constexpr std::int32_t Adjust = 2;
}  // namespace TAVOStrikeTypes
namespace TAVOPatterns {
inline constexpr std::int32_t QIPL = 1;
inline constexpr std::int32_t QILL = 2;
inline constexpr std::int32_t CQIAB = 3;
inline constexpr std::int32_t CQIBA = 4;
}  // namespace TAVOPatterns
namespace TAVOStagePauseTypes {
inline constexpr std::int32_t PSP = 1;
inline constexpr std::int32_t LSP = 2;
inline constexpr std::int32_t PSPDesc = 3;
inline constexpr std::int32_t LSPAsc = 4;
}  // namespace TAVOStagePauseTypes
namespace TAVOStagePLCalcs {
inline constexpr std::int32_t Amount = 1;
inline constexpr std::int32_t Quantity = 2;
inline constexpr std::int32_t Extend = 3;
}  // namespace TAVOStagePLCalcs
namespace TAVOOrderTypes {
inline constexpr std::int32_t Buy = 1;
inline constexpr std::int32_t Sell = 2;
}  // namespace TAVOOrderTypes
// `TAVOPortfolioTrans::OrderState`.
namespace TAVOOrderStates {
inline constexpr std::int32_t New = 0;
inline constexpr std::int32_t Due = 1;      // the stage's orders are to be placed
inline constexpr std::int32_t Reported = 2;  // after the engine's profit-and-loss report
}  // namespace TAVOOrderStates

// The trade-manager strategy number of a portfolio leg: no chart strategy uses it.
inline constexpr std::int32_t kTAVOLegStrategyID = 31;

// One stage of a portfolio. Fields in their record order; flags are plain bools.
struct TAVOPortfolioTrans {
    std::int32_t TransNo = 0;            // position in `Transactions` (from 1)
    std::int32_t UnderlyingScripId = 0;  // the portfolio's, copied at the append
    std::int32_t CallOrderRequest = 0;   // position in `OrderRequests` of the call leg's order
    std::int32_t CallOrderRequest2 = 0;  // ... from the order step's second path
    std::int32_t PutOrderRequest = 0;
    std::int32_t PutOrderRequest2 = 0;
    std::int32_t CallScripId = 0;  // the portfolio's, copied at the append
    std::int32_t PutScripId = 0;
    std::int32_t CallBuyQty = 0;  // units; the stage quantities of a BUY or a SELL portfolio
    std::int32_t CallSellQty = 0;
    std::int32_t PutBuyQty = 0;
    std::int32_t PutSellQty = 0;
    std::int32_t OrderState = TAVOOrderStates::New;
    double CallLegPL = 0;     // the legs' P/L amounts when the stage is measured by amount
    double PutLegPL = 0;
    double StagePLValue = 0;  // the stage's measure: amount, quantity difference or extend sum
    std::int32_t StageNetQty = 0;
    std::int32_t StageState = 0;  // 0/1: side A to the call, B to the put; 2: swapped
    std::int32_t PortfolioIndex = 0;  // the owning portfolio's position
    std::int32_t StageNo = 0;
    std::int32_t StagePauseCount = 0;
    bool Valid = false;  // set by the append; the extend sums take only valid transactions
};

// One portfolio. Fields in their record order (the comment gives the server table's column where
// the download reads it). Strikes and prices held as int32 are whole index points.
struct TAVOPortfolio {
    std::int32_t PortfolioID = 0;        // its position in `TAVOPortfolios`
    std::int32_t UnderlyingScripId = 0;  // col 1: symbol number of the index or index future
    QString Underlying;                  // col 2: "BANKNIFTY", "NIFTY", "NIFTY BANK", "NIFTY 50"
    QString Moneyness;                   // col 3: "ITM", "ATM", "OTM"
    std::int32_t MoneynessID = 0;        // col 4: TAVOMoneyness
    std::int32_t StrikeDifference = 0;   // col 5: strike step, 50 or 100
    std::int32_t Strike = 0;             // col 6: offset from the at-the-money strike (ITM, OTM)
    QString StrikeProcessType;           // col 7: "SWAP" or "ADJUST"
    std::int32_t StrikeTypeID = 0;       // col 8: TAVOStrikeTypes
    QString Pattern;                     // col 9: "QIPL", "QILL", "CQIAB", "CQIBA"
    std::int32_t PatternID = 0;          // col 10: TAVOPatterns
    QString IncrementalTable;            // col 11: the increment table's name, upper case
    std::int32_t IncrementalTableID = 0;  // col 12: its TableID as last resolved; 0 when it has none
    bool StagePause = false;              // col 13
    QString StagePauseType;               // col 14: "PSP", "LSP", "PSP-DESC", "LSP-ASC"
    std::int32_t StagePauseTypeID = 0;    // col 15: TAVOStagePauseTypes
    QString StagePLCalc;                  // col 16: "Amnt", "Qty", "Extnd"
    std::int32_t StagePLCalcID = 0;       // col 17: TAVOStagePLCalcs
    std::int32_t StageAdjustment = 0;     // col 18: the underlying's move that ends a stage
    QString OrderType;                    // col 19: "BUY" or "SELL"
    std::int32_t OrderTypeID = 0;         // col 20: TAVOOrderTypes
    std::int32_t LegCount = 2;            // col 24: leg 1 the call, leg 2 the put
    std::int32_t LotSize = 0;             // the underlying's, from the symbol store
    std::int32_t LotMultiplier = 0;
    std::int32_t TransCount = 0;  // equals the upper bound of `Transactions` after each append
    std::int32_t CallStrike = 0;
    std::int32_t CallScripId = 0;  // "CE" option's symbol number, 0 when not found
    std::int32_t CallTradeManagerID = 0;
    std::int32_t PutStrike = 0;
    std::int32_t PutScripId = 0;  // "PE" option's symbol number
    std::int32_t PutTradeManagerID = 0;
    // Position 0 holds no transaction; transactions stand at 1 to `TransCount`.
    std::vector<TAVOPortfolioTrans> Transactions = std::vector<TAVOPortfolioTrans>(1);
    double UnderlyingLtp = 0;  // copied from the symbol store by the grid refresh
    double CallLtp = 0;
    double PutLtp = 0;
    std::int32_t LastUnderlyingPrice = 0;
    std::int32_t LowerBreakPrice = 0;
    std::int32_t UpperBreakPrice = 0;
    QString BreakDirection;  // "UP", "DOWN" or ""
    bool QtyUpdated = false;
    QString StartDirection;  // "UP", "DOWN" or ""
    std::int32_t BasePrice = 0;             // col 21
    QString OrderSide = QStringLiteral("0");  // col 22: "BUY", "SELL"; "0" until it first runs
    std::int32_t OrderSideID = 0;
    QString PrevOrderSide = QStringLiteral("0");  // col 23
    std::int32_t PrevOrderSideID = 0;
    std::int32_t StageState = 0;
    std::int32_t StagePauseCount = 0;
    std::int32_t StageNo = 0;
    bool Running = false;
    bool PLReportDone = false;
    bool InitPricesDone = false;
    bool InitStrikesDone = false;
    bool InitTransDone = false;
    bool InitLegsDone = false;
    bool Active = true;  // col 25
    // What the engine last waited for a price of ("the underlying NIFTY", "the CALL 22500"), said
    // once in the event log; empty while the portfolio has its prices.
    QString PriceWait;

    // The newest transaction (position `TransCount`) when the list's upper bound equals
    // `TransCount` and that transaction is numbered and valid; nullptr otherwise. Callers that
    // write the current stage use only this one.
    TAVOPortfolioTrans* newestTransaction();
    const TAVOPortfolioTrans* newestTransaction() const;
    // Leg 1 is the call, leg 2 the put. The leg's own trade-manager entry and option; 0 for any
    // other leg number. Orders of a leg go to this entry by its number, never to an entry found by
    // the option's symbol number.
    std::int32_t legTradeManagerID(std::int32_t leg) const {
        return leg == 1 ? CallTradeManagerID : leg == 2 ? PutTradeManagerID : 0;
    }
    std::int32_t legScripId(std::int32_t leg) const { return leg == 1 ? CallScripId : leg == 2 ? PutScripId : 0; }
    // The upper bound of `Transactions` (0 when it holds position 0 alone).
    std::int32_t transactionsUpperBound() const { return static_cast<std::int32_t>(Transactions.size()) - 1; }
};

// One quantity increment table: for every stage index, the side-A and side-B quantities in lots.
struct TAVOIncrementTable {
    std::int32_t TableID = 0;  // its index in `TAVOIncrementTables`
    QString Pattern;           // the pattern key as the TYPE row writes it
    QString TableName;         // the TYPE row's second field as written
    std::int32_t LastStage = 0;
    std::vector<std::int32_t> QtyA;  // indices 0..LastStage
    std::vector<std::int32_t> QtyB;
};

// The portfolios, their transactions, the increment tables and the engine's switches. One instance,
// owned by the program object; everything runs on the user-interface thread.
class TAVOState {
public:
    TAVOState();

    // --- Portfolios ---
    // Position 0 always exists and holds no portfolio; portfolio n is at position n.
    std::vector<TAVOPortfolio> TAVOPortfolios;

    std::int32_t upperBound() const { return static_cast<std::int32_t>(TAVOPortfolios.size()) - 1; }
    // True for a position that holds a portfolio (1 to the upper bound).
    bool isPortfolioId(std::int32_t index) const { return index >= 1 && index <= upperBound(); }
    // Portfolio `index` for a caller that addresses the list directly; any position outside 0 to the
    // upper bound fails the caller's step with "Subscript out of range".
    TAVOPortfolio& at(std::int32_t index);
    const TAVOPortfolio& at(std::int32_t index) const;
    // Appends a portfolio with its settings as given, numbered by its new position, with no
    // transaction; returns the position.
    std::int32_t AppendPortfolio(TAVOPortfolio portfolio);
    // Back to position 0 alone: every portfolio is dropped (the download does this first).
    void ResetPortfolios();

    // --- Quantity increment tables ---
    // Index 0 holds no table; table n is at index n.
    std::vector<TAVOIncrementTable> TAVOIncrementTables;
    // True after a successful synchronisation, false after a failed one.
    bool TAVOIncrementTablesLoaded = false;

    std::int32_t tablesUpperBound() const { return static_cast<std::int32_t>(TAVOIncrementTables.size()) - 1; }
    // Table `tableId`, or nullptr when no table has that number.
    const TAVOIncrementTable* tableAt(std::int32_t tableId) const;
    // The first table whose pattern key, upper-cased, contains `pattern` upper-cased and whose name
    // equals `tableName` (both upper-cased); 0 when none.
    std::int32_t FindTable(const QString& pattern, const QString& tableName) const;

    // --- Switches shared by the engine step and the portfolio window's tick ---
    bool TAVONfoSessionOpen = false;
    bool TAVOOrderProcessPending = false;
    bool TAVOOrdersPending = false;

    // --- The option lookup ---
    // Options by (underlying, type, strike), built once per symbol master load.
    TAVOOptionIndex& optionIndex() { return optionIndex_; }
    const TAVOOptionIndex& optionIndex() const { return optionIndex_; }
    // The symbol master was (re)loaded: the symbol numbers may all have changed. The index of the
    // old numbers goes; the next lookup builds it from the new store (the shell builds it once the
    // login's road has run, so that a full-size master's index does not hold up the login).
    void OnSymbolMasterLoaded() { optionIndex_.Clear(); }
    // The same load: every portfolio's underlying and options (and their copies in its
    // transactions) are bound again to their instruments. Returns the portfolios whose underlying
    // the master dropped just now; such a portfolio has no live underlying price and is not stepped.
    std::vector<std::int32_t> RebindToMaster(const SymbolRenumbering& renumbering);

private:
    TAVOOptionIndex optionIndex_;
};

}  // namespace zentor
