#include "orders/OrderPipeline.h"

#include "base/EventLog.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"

namespace zentor {

OrderPipeline::OrderPipeline(const TradeManagerServices& services)
    : services_(services),
      limits_(ApiLimitConfig::FromSettings(services.settings)),
      limiter_(services.clock, limits_),
      broker_(limiter_, services.eventLog, services.errorLogs, services.clock),
      transitions_(services, requests_, book_, identity_.UserName, identity_.DealerId),
      process_(requests_, services, identity_, *this, this),
      executionPass_(requests_, execution_, services, limiter_, broker_,
                     [this](std::int32_t requestNo) {
                         transitions_.OrderTransitionsProcess(requestNo, OrderBookModes::Fill);
                     }),
      nest_(services, book_, transitions_) {
    broker_.LoadBrokerTable();
}

void OrderPipeline::SetExternalOrderBook(ExternalOrderBook* terminal) {
    external_ = terminal;
    if (!terminal) {
        transitions_.SetExternalImport({});
        return;
    }
    transitions_.SetExternalImport([this] {
        if (external_) nest_.CopyNestOrderbookTransitions(*external_, LastExternalOrderNo, 2);
    });
}

std::int32_t OrderPipeline::OrderInitiation(std::int32_t scripId, const QString& side, std::int32_t kind,
                                            std::int32_t initiatedBy) {
    const std::int32_t n = process_.OrderInitiation(scripId, side, kind, initiatedBy);
    settleRequests();
    return n;
}

void OrderPipeline::PendingOrderExecute(std::int32_t mode) {
    // The limits are the trading settings in force: a change applies from the next pass.
    limits_ = ApiLimitConfig::FromSettings(services_.settings);
    executionPass_.PendingOrderExecute(mode);
    // A cancel the request limit held back goes again once the limit has room.
    if (limiter_.GetOrderRateStatus(1) == QLatin1String("SUCCESS")) process_.RetryCancelsHeldByLimit();
    settleRequests();
}

void OrderPipeline::GetCancelAllPendingOrder(std::int32_t scripId, const QString& exchange) {
    process_.GetCancelAllPendingOrder(scripId, exchange);
    settleRequests();
}

void OrderPipeline::BrokerAccountDisconnected() {
    process_.BrokerAccountDisconnected();
    settleRequests();
}

void OrderPipeline::CancelPendingBeforeSquareOff(const QString& exchange) {
    process_.CancelOpeningRequests(exchange);
    settleRequests();
}

void OrderPipeline::settleRequests() {
    handBackUnfilledExits();
    process_.MarkWorkingOrders();
}

// Queuing an exit takes the entry's side and open flag (the engine, the chart's order manager and
// the trade manager's EXIT all leave the entry alone until a fill is folded in). An exit the broker
// refused, that failed or was cancelled, or that filled only in part, folds nothing that would give
// them back: the entry takes its position from the book again, the quantity still open on its
// side, and what the engine's hit disarmed, so that its stop loss, target, the square-off and EXIT
// act on it again.
void OrderPipeline::handBackUnfilledExits() {
    TradeManagerState& state = services_.state;
    try {
        for (std::int32_t n = 1; n <= requests_.requestUpperBound(); ++n) {
            OrderRequest& r = requests_.request(n);
            if (r.EndSettled) continue;
            if (r.Status != OrderStatuses::Canceled && r.Status != OrderStatuses::Rejected &&
                r.Status != OrderStatuses::Failure)
                continue;
            r.EndSettled = true;
            if (r.InitiationType != OrderKinds::Exit && r.InitiationType != OrderKinds::PartialExit &&
                r.InitiationType != OrderKinds::Reverse)
                continue;
            const std::int32_t t = MdlTradeManager::GetTradeManagerIndex(state, r.ScripID);
            if (t < 1) continue;
            transitions_.SetNetOpenToTradeManager(t);
            TradeManagerEntry& e = state.at(t);
            if (e.DisarmedByExit.RequestNo == n) {
                if (e.PositionOpen) {
                    e.TargetModified = e.DisarmedByExit.TargetModified;
                    e.StopLossModified = e.DisarmedByExit.StopLossModified;
                    e.PLMode = e.DisarmedByExit.PLMode;
                    e.ExitCause = e.DisarmedByExit.ExitCause;
                }
                e.DisarmedByExit = {};
            }
            state.TradeViewRefreshRequest = true;
            if (!e.PositionOpen) continue;
            services_.eventLog.LogEvent(
                QStringLiteral("EXIT NOT FILLED | ") + r.BuySell + QLatin1Char(' ') + r.TradingSymbol +
                    QLatin1Char(' ') + QString::number(r.Quantity) + QStringLiteral(" ended ") + r.Status +
                    QStringLiteral(": the open ") + e.NetSide + QStringLiteral(" position of ") +
                    QString::number(e.NetQty) + QStringLiteral(" is managed again."),
                static_cast<std::uint32_t>(services_.settings.OthersTextColor));
        }
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("handBackUnfilledExits"), error.description(), error.number());
    }
}

bool OrderPipeline::GetPrvsOrdRqstIsPending(std::int32_t scripId, std::int32_t initiationType) {
    return process_.GetPrvsOrdRqstIsPending(scripId, initiationType);
}

bool OrderPipeline::SyncOrderTransitions() { return transitions_.SyncOrderTransitions(); }

std::vector<MdlTradeManager::RealisedRow> OrderPipeline::RealisedRows() {
    return transitions_.RealisedRows();
}

QString OrderPipeline::GetApiLimitStatus(std::int32_t limiter) { return limiter_.GetApiLimitStatus(limiter); }

void OrderPipeline::ClearPositionsAndSummary() {
    book_.resetPositionsAndReports();
    transitions_.OrderTransitionsProcess(0, OrderBookModes::ResetEntries);
}

CancelOutcome OrderPipeline::CancelAtBroker(const OrderRequest& request) {
    const BrokerSession& session = broker_.Session();
    return broker_.CancelOrder(session.BrokerId, session.UserId, session.SessionToken,
                               BrokerOrderNoText(request.BrokerOrderNo));
}

bool OrderPipeline::ReadAfterCancel(std::int32_t requestNo) { return executionPass_.ReadAfterCancel(requestNo); }

}  // namespace zentor
