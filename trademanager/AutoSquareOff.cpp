#include "trademanager/AutoSquareOff.h"

#include "base/EventLog.h"
#include "marketdata/MdlServerClock.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/OrderPort.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"

namespace zentor::MdlTradeManager {

void AutoSquareOff(const TradeManagerServices& services, OrderPort& orders, dt::OleDate closeTime,
                   const QString& exchange) {
    const int closeSecond = dt::secondsOfDay(closeTime);
    if (dt::secondsOfDay(services.serverClock.ServerClock()) < closeSecond) return;

    TradeManagerState& state = services.state;
    if (bool* flag = state.SquaredOffFlags.find(exchange)) *flag = true;

    if (closeSecond != 0) {
        const QString text = QStringLiteral(
                                 "Request to any remaining open positions will automatically close at the "
                                 "current robot trade in ") +
                             exchange + QStringLiteral(". - ") + dt::formatTime(closeTime);
        services.eventLog.LogEvent(text, static_cast<std::uint32_t>(services.settings.OthersTextColor));
        services.statusBar.SetPanelText(1, text);
    }

    // Free slots are walked too: freeing empties the exchange, so they never match.
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        TradeManagerEntry& e = state.at(i);
        if (e.Exchange != exchange || e.NetQty < 0) continue;
        // The broker holds it and the account is disconnected: squared off only once connected again.
        if (PositionLeftAtBroker(state, e)) continue;
        QString exitSide;
        if (e.NetSide == QLatin1String("BUY")) {
            exitSide = QStringLiteral("SELL");
        } else if (e.NetSide == QLatin1String("SELL")) {
            exitSide = QStringLiteral("BUY");
        }
        // An exit still waiting (queued, or at the broker) closes this position already; a second
        // one would reverse it once both fill.
        const bool exitWaiting =
            !exitSide.isEmpty() && (orders.GetPrvsOrdRqstIsPending(e.ScripID, OrderKinds::Exit) ||
                                    orders.GetPrvsOrdRqstIsPending(e.ScripID, OrderKinds::PartialExit));
        if (!exitSide.isEmpty() && !exitWaiting) {
            orders.OrderInitiation(e.ScripID, exitSide, OrderKinds::Exit, OrderInitiators::System);
        }
        e.TradingStopped = true;
        if (e.StopCode == StopCodes::None) e.StopCode = StopCodes::SquaredOffAtStopTime;
    }
}

void SquareOffExchange(const TradeManagerServices& services, OrderPort& orders, dt::OleDate closeTime,
                       const QString& exchange) {
    orders.CancelPendingBeforeSquareOff(exchange);
    AutoSquareOff(services, orders, closeTime, exchange);
}

}  // namespace zentor::MdlTradeManager
