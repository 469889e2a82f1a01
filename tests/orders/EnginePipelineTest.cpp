// The trade manager's scripted trading days, run on the real order pipeline: paper fills, and a
// live broker on loopback in miniature that holds its orders open until the script fills them.

#include "orders/OrderPipeline.h"
#include "tests/trademanager/EngineScenarios.h"

#include <map>

namespace zentor::test {
namespace {

// A broker that takes every order, keeps it "OPEN" until it fills it when told, at the last price,
// and cancels an open order when asked.
class HoldingBroker final : public BrokerBridge {
public:
    // Keeps a reference, so the quote store has to outlive the broker. Prices are looked up when
    // an order is filled, not when it is placed.
    explicit HoldingBroker(QuoteStore& quotes) : quotes_(quotes) {}

    // The login steps do nothing and a session key is accepted as it comes, so a scenario can
    // trade without logging in first.
    void GetAuthKey(BrokerSession&, std::int16_t, const QString&) override {}
    void LoginAuth(BrokerSession&, const QString&, const QString&, const QString&, const QString&) override {}
    bool SessionKey(BrokerSession&, const QString&, const QString&) override { return true; }
    bool PlaceOrder(BrokerSession& session, const BrokerOrder& order) override {
        // The order is filed under a number counted up from 5001. The caller learns that number
        // from LastOrderNo in the session and needs it for later status reads and cancels.
        const QString number = QString::number(nextOrderNo_++);
        orders_[number] = Held{order, false, 0, false};
        session.LastOrderNo = number;
        return true;
    }
    bool OrderStatus(BrokerSession& session, const QString&, const QString&, const QString& orderNo,
                     const InstrumentDetails&) override {
        const auto found = orders_.find(orderNo);
        // An unknown number fails before the session is touched, so the fields of an earlier
        // answer remain in it.
        if (found == orders_.end()) return false;
        const Held& held = found->second;
        session.LastOrderNo = orderNo;
        // Filled and cancelled are not set together, since CancelOrder refuses a filled order and
        // fillAll passes over a cancelled one.
        session.LastOrderStatus = held.filled      ? QStringLiteral("COMPLETE")
                                  : held.cancelled ? QStringLiteral("CANCELLED")
                                                   : QStringLiteral("OPEN");
        session.LastOrderSymbol = held.order.TradingSymbol;
        session.LastOrderUserId = held.order.UserId;
        session.LastOrderExchange = held.order.Exchange;
        session.LastOrderProduct = held.order.Product;
        session.LastOrderSide = held.order.Side;
        session.LastOrderQuantity = QString::number(held.order.Quantity);
        // A fill is all or nothing: an order for 50 reports 0 filled while it is open and 50
        // afterwards. The average price stays 0 until the fill.
        session.LastOrderFilledQty = held.filled ? session.LastOrderQuantity : QStringLiteral("0");
        session.LastOrderAvgPrice = QString::number(held.price);
        session.LastOrderRejectReason.clear();
        return true;
    }

    bool CanCancel() const override { return true; }
    CancelOutcome CancelOrder(BrokerSession&, const QString&, const QString&,
                              const QString& orderNo) override {
        const auto found = orders_.find(orderNo);
        // Cancelling the same order twice fails the second time, as does cancelling one that was
        // filled in the meantime.
        if (found == orders_.end() || found->second.filled || found->second.cancelled) return CancelOutcome::Failed;
        found->second.cancelled = true;  // kept in the book, as a broker does
        return CancelOutcome::Cancelled;
    }

    // Orders filled by an earlier call keep their price, so a script can move the quotes between
    // two calls and get a different price for orders placed in between.
    void fillAll() {
        for (auto& [number, held] : orders_) {
            if (held.filled || held.cancelled) continue;
            held.filled = true;
            held.price = lastPrice(held.order.TradingSymbol);
        }
    }

private:
    struct Held {
        BrokerOrder order;
        bool filled = false;
        double price = 0;
        bool cancelled = false;
    };
    // Symbols are numbered from 1, hence the inclusive bound. The order carries the symbol as sent
    // to the broker, so it is compared with TradingSymbolApi. The first match wins, and no match
    // gives a price of 0.
    double lastPrice(const QString& brokerSymbol) const {
        for (std::int32_t n = 1; n <= quotes_.SymbolCount(); ++n) {
            const SymbolRecord& s = *quotes_.SymbolAt(n);
            if (s.TradingSymbolApi == brokerSymbol) return s.LastPrice;
        }
        return 0;
    }

    QuoteStore& quotes_;
    std::int32_t nextOrderNo_ = 5001;
    std::map<QString, Held> orders_;
};

// The pipeline behind a face that also records the mode of every execution pass.
class RecordingPipeline final : public OrderPort {
public:
    explicit RecordingPipeline(OrderPipeline& pipeline) : p_(pipeline) {}
    std::int32_t OrderInitiation(std::int32_t scripId, const QString& side, std::int32_t kind,
                                 std::int32_t initiatedBy) override {
        return p_.OrderInitiation(scripId, side, kind, initiatedBy);
    }
    void PendingOrderExecute(std::int32_t mode) override {
        // Recorded before the pass runs, so the list keeps the order in which passes began, even
        // if one throws.
        modes.push_back(mode);
        p_.PendingOrderExecute(mode);
    }
    void GetCancelAllPendingOrder(std::int32_t scripId, const QString& exchange) override {
        p_.GetCancelAllPendingOrder(scripId, exchange);
    }
    void CancelPendingBeforeSquareOff(const QString& exchange) override {
        p_.CancelPendingBeforeSquareOff(exchange);
    }
    bool GetPrvsOrdRqstIsPending(std::int32_t scripId, std::int32_t initiationType) override {
        return p_.GetPrvsOrdRqstIsPending(scripId, initiationType);
    }
    bool SyncOrderTransitions() override { return p_.SyncOrderTransitions(); }
    std::vector<MdlTradeManager::RealisedRow> RealisedRows() override { return p_.RealisedRows(); }
    QString GetApiLimitStatus(std::int32_t limiter) override { return p_.GetApiLimitStatus(limiter); }

    std::vector<std::int32_t> modes;

private:
    OrderPipeline& p_;
};

class PipelineDriver {
public:
    // The robot settings are written after the pipeline is built, so the pipeline has to read them
    // while it works and not at construction. The world must outlive the driver, because the
    // broker keeps a reference to its quotes.
    explicit PipelineDriver(TradeManagerWorld& w)
        : broker_(w.quotes), pipeline_(w.services), port_(pipeline_) {
        w.robot.NseProductType = QStringLiteral("MIS");
        w.robot.NfoProductType = QStringLiteral("NRML");
        w.robot.McxProductType = QStringLiteral("NRML");
        w.robot.NseOrderType = w.robot.NfoOrderType = w.robot.McxOrderType = QStringLiteral("MARKET");
        w.robot.ApiFailedRequestCount = 1;  // the trading settings' default: one send per request
        pipeline_.Identity().UserName = QStringLiteral("DEMO");
        pipeline_.Identity().BrokerUserId = QStringLiteral("DEMO");
        // The id used here and the session's BrokerId below belong together: the session has to
        // name the broker whose slot holds this bridge.
        pipeline_.Broker().SetBridge(BrokerIds::Zebu, &broker_);
        pipeline_.Broker().Session().BrokerId = BrokerIds::Zebu;
        pipeline_.Broker().Session().UserId = QStringLiteral("DEMO");
    }
    OrderPort& port() { return port_; }
    // Requests are numbered from 1, so the upper bound is both the count and the number of the
    // newest request. Loops over them run from 1 up to and including it.
    std::size_t requestCount() const {
        return static_cast<std::size_t>(pipeline_.Requests().requestUpperBound());
    }
    const OrderRequest& request(std::size_t i) const {
        return pipeline_.Requests().request(static_cast<std::int32_t>(i));
    }
    QString status(std::size_t i) const { return request(i).Status; }
    std::int32_t kind(std::size_t i) const { return request(i).InitiationType; }
    std::int32_t scrip(std::size_t i) const { return request(i).ScripID; }
    // Needs at least one request; with none it would ask for number 0.
    QString lastSide() const { return request(requestCount()).BuySell; }
    // Counts the requests of one scrip and kind that were not cancelled, so completed ones are
    // included. The test is on the request's own Status, spelled CANCELED, and not on the broker's
    // answer, which HoldingBroker spells CANCELLED.
    int live(std::int32_t scrip, std::int32_t kind) const {
        int n = 0;
        for (std::size_t i = 1; i <= requestCount(); ++i) {
            const OrderRequest& r = request(i);
            if (r.ScripID == scrip && r.InitiationType == kind && r.Status != QLatin1String("CANCELED")) ++n;
        }
        return n;
    }
    void brokerFills() { broker_.fillAll(); }
    const std::vector<std::int32_t>& executeModes() const { return port_.modes; }

private:
    // Declared first and so destroyed last: the pipeline is given this broker's address, and the
    // port refers to the pipeline.
    HoldingBroker broker_;
    OrderPipeline pipeline_;
    RecordingPipeline port_;
};

// The scenarios are written once as a typed suite and take the driver as their type, so they reach
// the real pipeline just through PipelineDriver's public methods.
INSTANTIATE_TYPED_TEST_SUITE_P(RealPipeline, EngineSimulation, PipelineDriver);

}  // namespace
}  // namespace zentor::test
