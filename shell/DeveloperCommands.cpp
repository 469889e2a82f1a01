/*
 * Reads numbers out of typed or tagged text and checks them before they reach a scrip number or
 * the quote store. Both refusals rest on one test of the trade manager and differ only in their
 * text. AppendTick does not make that test itself, so its caller has to ask AppendTickRefusal
 * first.
 */
#include "shell/DeveloperCommands.h"

#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "trademanager/TradeManagerEntry.h"

#include <cmath>
#include <limits>

namespace zentor::DeveloperCommands {

std::int32_t ScripNumberOfTag(const QString& tag) {
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is checked after
    // rounding, because converting a double that does not fit the integer is undefined.
    const double number = basic::roundHalfEven(basic::leadingNumber(tag));
    if (!std::isfinite(number) || number > std::numeric_limits<std::int32_t>::max() ||
        number < std::numeric_limits<std::int32_t>::min())
        return 0;
    return static_cast<std::int32_t>(number);
}

namespace {

// A robot trades an entry, or the trade service runs live.
bool developerRobotsOrLiveTrading(const TradeManagerState& tradeManager) {
    // Entries are numbered from 1 up to and including upperBound; slot 0 is not looked at.
    for (std::int32_t id = 1; id <= tradeManager.upperBound(); ++id) {
        const TradeManagerEntry& e = tradeManager.TradeManagerEntries[static_cast<std::size_t>(id)];
        if (e.InUse && e.RobotTradeOn) return true;
    }
    return tradeManager.TradeServiceOn && tradeManager.TradingState == TradingStates::Live;
}

}  // namespace

QString AppendTickRefusal(const TradeManagerState& tradeManager) {
    if (!developerRobotsOrLiveTrading(tradeManager)) return {};
    return QStringLiteral("No tick can be appended while a robot is trading or live trading is on: the "
                          "charts would take the typed price as a live tick, and a robot or an order "
                          "could act on it.");
}

QString AnalysisRefusal(const TradeManagerState& tradeManager) {
    if (!developerRobotsOrLiveTrading(tradeManager)) return {};
    return QStringLiteral("No analysis can be run while a robot is trading or live trading is on: it "
                          "reruns Dynamic Trading over the active chart, which would replace that "
                          "chart's signals and could reach its orders.");
}

bool AppendTick(QuoteStore& quotes, std::int32_t symbol, const QString& answer, const QDateTime& now) {
    const double price = basic::leadingNumber(answer);
    // Written as a negated comparison so that NaN is refused along with zero and negative prices.
    if (!(price > 0) || !std::isfinite(price)) return false;
    SymbolRecord* s = quotes.SymbolAt(symbol);
    if (!s) return false;
    s->LastPrice = price;
    // Stops at the largest 32-bit value, since one more would overflow.
    if (s->LastTradeQty < std::numeric_limits<std::int32_t>::max()) ++s->LastTradeQty;
    // The moment is stored as a plain number: 5 March 2024, 09:15:30 becomes 20240305091530, which
    // a double holds exactly.
    s->LastTradeTime = now.toString(QStringLiteral("yyyyMMddHHmmss")).toDouble();
    return true;
}

}  // namespace zentor::DeveloperCommands
