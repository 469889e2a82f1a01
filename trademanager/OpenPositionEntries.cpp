#include "trademanager/OpenPositionEntries.h"

#include "platform/Basic.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerEntry.h"

#include <QStringList>

#include <utility>

namespace zentor {

bool HoldsOpenPosition(const TradeManagerEntry& entry) {
    return entry.NetQty != 0 || entry.PositionOpen || entry.WorkingOrders > 0;
}

QString LeftWithoutStrategy(const TradeManagerEntry& e, const RobotSettings* settings) {
    if (!HoldsOpenPosition(e)) return {};
    // An order still working may be at the broker or queued on paper: what it fills stays where it fills.
    const QString where = e.NetQty == 0        ? QString()
                          : e.PositionAtBroker ? QStringLiteral(" at the broker")
                                               : QStringLiteral(" on paper");
    const QString what = e.NetQty > 0
                             ? QString(QStringLiteral("The position ") + e.NetSide + QLatin1Char(' ') +
                                       QString::number(e.NetQty) + QLatin1Char(' ') + e.TradingSymbol)
                             : QString(QStringLiteral("What the working order of ") + e.TradingSymbol +
                                       QStringLiteral(" fills"));
    QString text = QStringLiteral("\n\n") + what + QStringLiteral(" stays open") + where +
                   QStringLiteral(": no strategy manages it once the chart is closed");
    const QString exitOrSquareOff =
        QStringLiteral("until you exit it from the trade manager or the square-off closes it.");
    // The robot timer works an entry's target, stop loss and the scrip's own limits only while the
    // entry's robot runs.
    if (!e.RobotTradeOn)
        return text + QStringLiteral(", and its robot is stopped: it is unguarded ") + exitOrSquareOff;
    // What a working order fills is guarded by what the trade manager arms at its fill.
    if (e.NetQty == 0)
        return text + QStringLiteral(". Exit it from the trade manager, or the square-off closes it.");

    // Only the guards that will act on this position: a target or stop loss armed with a price, the
    // scrip's profit or loss limit of the trading settings (a price left from a closed position
    // guards nothing).
    QStringList guards;
    if (e.TargetModified && e.TargetPrice > 0)
        guards << QStringLiteral("its target at ") + basic::numberToText(e.TargetPrice);
    if (e.StopLossModified && e.StopLossPrice > 0)
        guards << QStringLiteral("its stop loss at ") + basic::numberToText(e.StopLossPrice);
    if (settings != nullptr && settings->StockProfitOn && e.StockProfitAmount > 0)
        guards << QStringLiteral("the scrip's profit limit");
    if (settings != nullptr && settings->StockRiskOn) guards << QStringLiteral("the scrip's loss limit");
    if (guards.isEmpty()) {
        return text + QStringLiteral(". It has no target and no stop loss: it is unguarded ") +
               exitOrSquareOff;
    }
    QString named = guards.size() == 1 ? guards.front()
                                       : guards.mid(0, guards.size() - 1).join(QStringLiteral(", ")) +
                                             QStringLiteral(" and ") + guards.back();
    named[0] = named[0].toUpper();
    return text + QStringLiteral(". ") + named +
           (guards.size() == 1 ? QStringLiteral(" still works") : QStringLiteral(" still work")) +
           QStringLiteral(
               " while its robot runs; exit it from the trade manager, or the square-off closes it.");
}

void DropEntriesWithoutOpenPositions(TradeManagerState& state) {
    std::deque<TradeManagerEntry>& entries = state.TradeManagerEntries;
    std::size_t last = 0;
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (HoldsOpenPosition(entries[i])) last = i;
    entries.resize(last + 1);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (HoldsOpenPosition(entries[i])) continue;
        TradeManagerEntry freed;
        freed.TradingStopped = true;
        freed.StopCode = StopCodes::Freed;
        entries[i] = std::move(freed);
    }
    entries[0] = TradeManagerEntry{};
}

void FreeSlot(TradeManagerEntry& e) {
    e.FailedRequestCount = 1;
    e.RobotTradeOn = false;
    e.ScripID = 0;
    e.InUse = false;
    e.TradingStopped = true;
    e.StopCode = StopCodes::Freed;
    e.StrikePrice = QStringLiteral("0");
    e.OptionType = QStringLiteral("-");
    e.Expiry = QStringLiteral("-");
    e.LotSize = 0;
    e.Quantity = 0;
    e.ChartlessHold = ChartlessHolds::None;
}

void FreeEntry(TradeManagerEntry& e) {
    FreeSlot(e);
    e.ScripName.clear();
    e.TradingSymbol.clear();
    e.SymbolApi.clear();
    e.Exchange.clear();
    e.InstName.clear();
    e.Token = 0;
}

void FreeFlatChartlessEntries(TradeManagerState& state) {
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        TradeManagerEntry& e = state.at(i);
        if (e.ChartlessHold != ChartlessHolds::UntilFlat || HoldsOpenPosition(e)) continue;
        FreeEntry(e);
        state.TradeViewRefreshRequest = true;
    }
}

}  // namespace zentor
