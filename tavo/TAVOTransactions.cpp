// Stage transactions, stage quantities and the extend sums of a portfolio.

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "tavo/MdlTAVOPortfolioManager.h"
#include "tavo/TAVOServices.h"
#include "tavo/TAVOState.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor::MdlTAVOPortfolioManager {

namespace {

// The trade-manager entry of a leg; element 0 is never an entry, so an id of 0 fails like one
// outside the table.
TradeManagerEntry& legEntry(TradeManagerState& state, std::int32_t tradeManagerId) {
    if (!state.isEntryId(tradeManagerId)) throw BasicError::subscriptOutOfRange();
    return state.at(tradeManagerId);
}

// The stage number is the position in the table column, so stage 0 is its first element. A stage
// past the end throws and never borrows the last quantity.
std::int32_t stageQuantity(const std::vector<std::int32_t>& quantities, std::int32_t stageNo) {
    if (stageNo < 0 || stageNo >= static_cast<std::int32_t>(quantities.size()))
        throw BasicError::subscriptOutOfRange();
    return quantities[static_cast<std::size_t>(stageNo)];
}

}  // namespace

// Appends a transaction that copies the portfolio's present stage and option ids.
// TAVOAddIncrmntTableQty then fills the buy and sell quantities of the newest one, so the append
// has to come first.
bool TAVOAddPortfolioTrans(const TAVOServices& services, std::int32_t index) {
    if (index < 1) return false;
    try {
        TAVOPortfolio& p = services.tavo.at(index);
        // Transactions are numbered from 1 and the vector keeps an element 0. An upper bound of 3
        // makes the new number 4 and the size 5.
        const std::int32_t n = p.transactionsUpperBound() + 1;
        p.Transactions.resize(static_cast<std::size_t>(n) + 1);
        p.TransCount = n;
        // The reference is taken after the resize, because growing the vector can move its
        // elements.
        TAVOPortfolioTrans& t = p.Transactions[static_cast<std::size_t>(n)];
        t = TAVOPortfolioTrans{};
        t.TransNo = n;
        t.UnderlyingScripId = p.UnderlyingScripId;
        t.PortfolioIndex = index;
        t.StageNo = p.StageNo;
        t.StagePauseCount = p.StagePauseCount;
        t.CallScripId = p.CallScripId;
        t.PutScripId = p.PutScripId;
        t.StagePLValue = 0;
        t.StageNetQty = 0;
        t.OrderState = TAVOOrderStates::New;
        t.Valid = true;
        return p.newestTransaction() != nullptr;
    } catch (const BasicError& error) {
        services.LogFailure(QStringLiteral("TAVOAddPortfolioTrans"), error.description(), error.number());
        return false;
    }
}

// True means every write went through. After a false some quantities may already be written, so
// the caller can't treat it as nothing done.
bool TAVOAddIncrmntTableQty(const TAVOServices& services, std::int32_t index, std::int32_t stageState) {
    if (index < 1) return false;
    const QString procedure = QStringLiteral("TAVOAddIncrmntTableQty");
    bool complete = true;
    // Every write runs on its own: a failing one is logged and the next one still runs.
    auto step = [&](auto&& write) {
        try {
            write();
        } catch (const BasicError& error) {
            services.LogFailure(procedure, error.description(), error.number());
            complete = false;
        }
    };

    TAVOPortfolio* portfolio = nullptr;
    TAVOPortfolioTrans* trans = nullptr;
    step([&] {
        portfolio = &services.tavo.at(index);
        trans = portfolio->newestTransaction();
        // Only the newest transaction describes the current stage; without it nothing is written.
        if (trans == nullptr) throw BasicError::subscriptOutOfRange();
    });
    // One test covers both failures: a bad index leaves both pointers null, and a portfolio
    // without a transaction leaves this one null.
    if (trans == nullptr) return false;
    TAVOPortfolio& p = *portfolio;
    TradeManagerState& tm = services.tradeManager;

    // The range test relies on the order of the enumerators: a pattern placed between these two
    // counts as a pair pattern. Any other pattern or order type returns false without a log entry.
    const bool pairPattern = p.PatternID >= TAVOPatterns::QIPL && p.PatternID <= TAVOPatterns::CQIBA;
    const bool buy = p.OrderTypeID == TAVOOrderTypes::Buy;
    const bool sell = p.OrderTypeID == TAVOOrderTypes::Sell;
    if (!pairPattern || (!buy && !sell)) return false;

    // Units per lot come from an option leg's entry: the portfolio's own lot is the underlying's.
    std::int32_t unitsPerLot = 0;
    bool haveUnits = false;
    step([&] {
        // The call leg is asked first and the put leg stands in when the call has no positive id.
        // With neither, legEntry throws and no quantity is written.
        const TradeManagerEntry& lotLeg =
            legEntry(tm, p.CallTradeManagerID > 0 ? p.CallTradeManagerID : p.PutTradeManagerID);
        // A lot size of 25 and a multiplier of 2 give 50 units, so a table quantity of 3 becomes
        // 150. The checked product throws on overflow.
        unitsPerLot = basic::checkedMul32(lotLeg.LotSize, lotLeg.LotMultiplier);
        haveUnits = true;
    });
    // Without the units every quantity would be 0 and the order step would close the legs.
    if (!haveUnits) return false;

    // A null table is not refused here. Each of the four writes below then fails and is logged by
    // itself.
    const TAVOIncrementTable* table = services.tavo.tableAt(p.IncrementalTableID);
    auto sideA = [&] {
        if (table == nullptr) throw BasicError::subscriptOutOfRange();
        return basic::checkedMul32(stageQuantity(table->QtyA, p.StageNo), unitsPerLot);
    };
    auto sideB = [&] {
        if (table == nullptr) throw BasicError::subscriptOutOfRange();
        return basic::checkedMul32(stageQuantity(table->QtyB, p.StageNo), unitsPerLot);
    };

    // Side A goes to the call leg in stage states 0 and 1, to the put leg in state 2.
    const bool swapped = stageState == 2;
    // These references pick the fields once for all writes. A sell in stage state 2 puts side A
    // into PutSellQty and side B into CallSellQty.
    std::int32_t& callQty = buy ? trans->CallBuyQty : trans->CallSellQty;
    std::int32_t& putQty = buy ? trans->PutBuyQty : trans->PutSellQty;
    std::int32_t& firstQty = swapped ? putQty : callQty;
    std::int32_t& secondQty = swapped ? callQty : putQty;
    const std::int32_t firstLeg = swapped ? p.PutTradeManagerID : p.CallTradeManagerID;
    const std::int32_t secondLeg = swapped ? p.CallTradeManagerID : p.PutTradeManagerID;

    step([&] { firstQty = sideA(); });
    // The leg's entry receives the same figure as the transaction. If this write fails, the
    // transaction keeps its quantity and the result turns false.
    step([&] { legEntry(tm, firstLeg).Quantity = sideA(); });
    step([&] { secondQty = sideB(); });
    step([&] { legEntry(tm, secondLeg).Quantity = sideB(); });
    // A transaction carries one direction only, so the other direction is zeroed, even after a
    // failed write above.
    if (buy) {
        trans->CallSellQty = 0;
        trans->PutSellQty = 0;
    } else {
        trans->CallBuyQty = 0;
        trans->PutBuyQty = 0;
    }
    return complete;
}

// Adds the net quantities of the valid transactions. An unknown portfolio gives 0, which a caller
// can't tell from a real sum of 0.
std::int32_t TAVOQtyExtendSumOfStageQty(const TAVOServices& services, std::int32_t index) {
    std::int32_t sum = 0;
    if (!services.tavo.isPortfolioId(index)) return 0;
    const TAVOPortfolio& p = services.tavo.at(index);
    for (std::int32_t i = 1; i <= p.transactionsUpperBound(); ++i) {
        const TAVOPortfolioTrans& t = p.Transactions[static_cast<std::size_t>(i)];
        if (!t.Valid) continue;
        try {
            // A transaction that would overflow is left out and the rest still count: 2147483600
            // plus 100 is logged and the sum stays at 2147483600.
            sum = basic::checkedAdd32(sum, t.StageNetQty);
        } catch (const BasicError& error) {
            services.LogFailure(QStringLiteral("TAVOQtyExtendSumOfStageQty"), error.description(), error.number());
        }
    }
    return sum;
}

// Transactions 1 and 3 with 50 and -25, and an invalid 2, give "1 @ 50 | 3 @ -25 | ". Numbers keep
// their gaps and the last separator remains.
QString TAVOQtyExtendReportStageQty(const TAVOServices& services, std::int32_t index) {
    QString report;
    if (!services.tavo.isPortfolioId(index)) return report;
    const TAVOPortfolio& p = services.tavo.at(index);
    for (std::int32_t i = 1; i <= p.transactionsUpperBound(); ++i) {
        const TAVOPortfolioTrans& t = p.Transactions[static_cast<std::size_t>(i)];
        if (!t.Valid) continue;
        report += QString::number(i) + QStringLiteral(" @ ") + QString::number(t.StageNetQty) + QStringLiteral(" | ");
    }
    return report;
}

}  // namespace zentor::MdlTAVOPortfolioManager
