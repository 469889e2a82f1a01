#include "orders/OrderPipeline.h"

#include "settings_store/RobotSettings.h"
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
    return process_.OrderInitiation(scripId, side, kind, initiatedBy);
}

void OrderPipeline::PendingOrderExecute(std::int32_t mode) {
    // The limits are the trading settings in force: a change applies from the next pass.
    limits_ = ApiLimitConfig::FromSettings(services_.settings);
    executionPass_.PendingOrderExecute(mode);
    // A cancel the request limit held back goes again once the limit has room.
    if (limiter_.GetOrderRateStatus(1) == QLatin1String("SUCCESS")) process_.RetryCancelsHeldByLimit();
}

void OrderPipeline::GetCancelAllPendingOrder(std::int32_t scripId, const QString& exchange) {
    process_.GetCancelAllPendingOrder(scripId, exchange);
}

void OrderPipeline::CancelPendingBeforeSquareOff(const QString& exchange) {
    process_.CancelOpeningRequests(exchange);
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
