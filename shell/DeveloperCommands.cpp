#include "shell/DeveloperCommands.h"

#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "trademanager/TradeManagerEntry.h"

#include <cmath>
#include <limits>

namespace zentor::DeveloperCommands {

std::int32_t ScripNumberOfTag(const QString& tag) {
    const double number = basic::roundHalfEven(basic::leadingNumber(tag));
    if (!std::isfinite(number) || number > std::numeric_limits<std::int32_t>::max() ||
        number < std::numeric_limits<std::int32_t>::min())
        return 0;
    return static_cast<std::int32_t>(number);
}

QString AppendTickRefusal(const TradeManagerState& tradeManager) {
    bool robotRuns = false;
    for (std::int32_t id = 1; id <= tradeManager.upperBound(); ++id) {
        const TradeManagerEntry& e = tradeManager.TradeManagerEntries[static_cast<std::size_t>(id)];
        robotRuns = robotRuns || (e.InUse && e.RobotTradeOn);
    }
    const bool live = tradeManager.TradeServiceOn && tradeManager.TradingState == TradingStates::Live;
    if (!robotRuns && !live) return {};
    return QStringLiteral("No tick can be appended while a robot is trading or live trading is on: the "
                          "charts would take the typed price as a live tick, and a robot or an order "
                          "could act on it.");
}

bool AppendTick(QuoteStore& quotes, std::int32_t symbol, const QString& answer, const QDateTime& now) {
    const double price = basic::leadingNumber(answer);
    if (!(price > 0) || !std::isfinite(price)) return false;
    SymbolRecord* s = quotes.SymbolAt(symbol);
    if (!s) return false;
    s->LastPrice = price;
    if (s->LastTradeQty < std::numeric_limits<std::int32_t>::max()) ++s->LastTradeQty;
    s->LastTradeTime = now.toString(QStringLiteral("yyyyMMddHHmmss")).toDouble();
    return true;
}

}  // namespace zentor::DeveloperCommands
