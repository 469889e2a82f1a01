#pragma once

// The engine's failure rule and the readers every engine procedure shares (engine sources only).
//
// `act` runs one action: a failure is written to the error log under the procedure's name and the
// procedure goes on. `test` evaluates one guard: a guard that cannot be evaluated is logged and
// counts as false, so nothing that follows from it (an order, a position, a flag) happens.

#include "base/EventLog.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/RobotSettings.h"
#include "tavo/TAVOServices.h"
#include "tavo/TAVOState.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"

#include <QString>
#include <cstdint>

namespace zentor::tavo_engine {

class Rule {
public:
    Rule(const TAVOServices& services, const char* procedure)
        : services_(services), procedure_(QLatin1String(procedure)) {}

    void fail(const BasicError& error) const {
        services_.LogFailure(procedure_, error.description(), error.number());
    }
    template <typename F>
    void act(F&& action) const {
        try {
            action();
        } catch (const BasicError& error) {
            fail(error);
        }
    }
    template <typename F>
    bool test(F&& guard) const {
        try {
            return static_cast<bool>(guard());
        } catch (const BasicError& error) {
            fail(error);
            return false;
        }
    }

private:
    const TAVOServices& services_;
    QString procedure_;
};

// Transaction `k` of the portfolio; outside the list fails with "Subscript out of range".
inline TAVOPortfolioTrans& transAt(TAVOPortfolio& p, std::int32_t k) {
    if (k < 0 || k > p.transactionsUpperBound()) throw BasicError::subscriptOutOfRange();
    return p.Transactions[static_cast<std::size_t>(k)];
}

// The last price of a symbol; a number outside the store fails with "Subscript out of range".
inline double lastPriceOf(QuoteStore& quotes, std::int32_t scripId) {
    const SymbolRecord* symbol = quotes.SymbolAt(scripId);
    if (!symbol) throw BasicError::subscriptOutOfRange();
    return symbol->LastPrice;
}

// The last price of a symbol; 0 for a number that names no symbol (a leg not chosen yet, a symbol
// the master dropped).
inline double knownLastPrice(QuoteStore& quotes, std::int32_t scripId) {
    const SymbolRecord* symbol = quotes.SymbolAt(scripId);
    return symbol ? symbol->LastPrice : 0.0;
}

// The increment table the portfolio names; a missing table fails with "Subscript out of range".
inline const TAVOIncrementTable& tableOf(const TAVOState& tavo, const TAVOPortfolio& p) {
    const TAVOIncrementTable* table = tavo.tableAt(p.IncrementalTableID);
    if (!table) throw BasicError::subscriptOutOfRange();
    return *table;
}

// Element `k` of a table side; outside the side fails with "Subscript out of range".
inline std::int32_t sideAt(const std::vector<std::int32_t>& side, std::int32_t k) {
    if (k < 0 || k >= static_cast<std::int32_t>(side.size())) throw BasicError::subscriptOutOfRange();
    return side[static_cast<std::size_t>(k)];
}

inline QString number(std::int64_t n) { return basic::numberToText(n); }
inline QString number(double x) { return basic::numberToText(x); }
// A price rounded to 2 decimals (halves to even) in its shortest text.
inline QString price2(double x) { return basic::numberToText(basic::roundHalfEven(x, 2)); }

// The leg's entry; an id that names no entry (0 included) fails with "Subscript out of range".
inline TradeManagerEntry& legEntry(const TAVOServices& s, std::int32_t tradeManagerId) {
    if (!s.tradeManager.isEntryId(tradeManagerId)) throw BasicError::subscriptOutOfRange();
    return s.tradeManager.at(tradeManagerId);
}

// Stops a portfolio that cannot go on, with one red line, unless it was already stopped (a callee
// that stops a portfolio says why itself).
inline void stopPortfolio(const TAVOServices& s, TAVOPortfolio& p, const QString& text) {
    if (!p.Running) return;
    p.Running = false;
    s.LogAlarm(text);
}

// Leg 1 or 2 as the waiting line names it: "the CALL 22500", "the PUT 22500".
inline QString legName(const TAVOPortfolio& p, std::int32_t leg) {
    return leg == 1 ? QStringLiteral("the CALL ") + number(std::int64_t{p.CallStrike})
                    : QStringLiteral("the PUT ") + number(std::int64_t{p.PutStrike});
}

// The portfolio waits for a price of `what`: one line when the wait begins or its cause changes,
// none while it goes on. A price of 0 is no price (a symbol before its first tick, or one whose
// quote a master load could not keep); nothing is judged or ordered on it.
inline void sayPriceWait(const TAVOServices& s, TAVOPortfolio& p, const QString& what) {
    if (p.PriceWait == what) return;
    p.PriceWait = what;
    s.LogNotice(QStringLiteral("( PortfolioID: ") + number(std::int64_t{p.PortfolioID}) +
                QStringLiteral(") waits for a price: ") + what +
                QStringLiteral(" has no last price, and no stage is judged or ordered on a price of 0"));
}

inline QString sideText(std::int32_t orderTypeId) {
    return orderTypeId == TAVOOrderTypes::Buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
}

}  // namespace zentor::tavo_engine
