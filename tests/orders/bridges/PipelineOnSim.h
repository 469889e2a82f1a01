#pragma once

// The whole order pipeline with the real Zebu bridge, logged in to marketsim's dialect broker: a
// trade-manager world, NSE equities with an entry each, the account connected for live trading, and
// the passes of the robot timer. What the broker itself holds is read from marketsim's own book.

#include "orders/OrderPipeline.h"
#include "orders/bridges/ApiBridgeZebu.h"
#include "tests/orders/bridges/DialectTestSupport.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "trademanager/MdlTradeManagerLookups.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace zentor::bridgetest {

struct ZebuPipelineOnSim {
    // Starts marketsim, logs in and connects the account; false (with why()) when any step fails.
    bool start() {
        if (!sim.start(w.temp)) return false;
        w.serverClock.SetServerClock(QStringLiteral("05/01/2026 09:20:00"));
        w.robot.NseProductType = QStringLiteral("MIS");
        w.robot.NseOrderType = QStringLiteral("MARKET");
        w.robot.ApiFailedRequestCount = 3;
        zebu = std::make_unique<ApiBridgeZebu>(services, w.temp.root());
        ApiBridgeCommon& broker = pipeline.Broker();
        broker.SetBridge(BrokerIds::Zebu, zebu.get());
        BrokerSession& session = broker.Session();
        session.BrokerId = BrokerIds::Zebu;
        session.UserId = kUser;
        broker.LoadBrokerTable();
        if (!login()) return false;
        connect();
        return true;
    }
    ~ZebuPipelineOnSim() { pipeline.Broker().SetBridge(BrokerIds::Zebu, nullptr); }
    std::string why() const { return sim.sim.errorText().toStdString(); }

    bool login() {
        pipeline.Broker().LoginAuth(BrokerIds::Zebu, kApiKey, kApiSecret, kUser, kPassword);
        // A new session, as the broker desk tells the pipeline at a connect.
        if (pipeline.Broker().Session().LoggedIn) pipeline.BrokerAccountConnected();
        return pipeline.Broker().Session().LoggedIn;
    }
    void connect() {
        pipeline.Identity().BrokerUserId = kUser;
        w.state.BrokerConnected = true;
        w.state.BrokerAccountActive = 1;
        w.state.TradeServiceOn = true;
        w.state.TradingState = TradingStates::Live;
    }
    // What the account button's disconnect leaves (the session is no longer logged in, trading
    // turns to paper), then the pipeline told of it, as the broker desk does.
    void disconnect() {
        BrokerSession& session = pipeline.Broker().Session();
        session.WebAuthDone = false;
        session.LoggedIn = false;
        w.state.BrokerConnected = false;
        w.state.TradeServiceOn = false;
        w.state.TradingState = TradingStates::Paper;
        w.state.BrokerAccountActive = 0;
        pipeline.BrokerAccountDisconnected();
        pipeline.Identity().BrokerUserId.clear();
    }

    // An NSE equity of marketsim's master ("RELIANCE" is "RELIANCE-EQ" at the broker) with an
    // entry of `quantity`; the scrip's id.
    std::int32_t addEquity(const QString& symbol, std::int32_t quantity = 10, double lastPrice = 100) {
        test::SymbolSetup setup;
        setup.tradingSymbol = symbol;
        setup.exchange = QStringLiteral("NSE");
        setup.instrument = QStringLiteral("EQ");
        setup.lotSize = 1;
        setup.lastPrice = lastPrice;
        const std::int32_t scrip = w.addSymbol(setup);
        w.quotes.SymbolAt(scrip)->TradingSymbolApi = symbol + QStringLiteral("-EQ");
        w.state.at(w.addEntry(scrip)).Quantity = quantity;
        return scrip;
    }
    TradeManagerEntry& entryOf(std::int32_t scrip) {
        return w.state.at(MdlTradeManager::GetTradeManagerIndex(w.state, scrip));
    }
    std::int32_t buy(std::int32_t scrip) {
        return pipeline.OrderInitiation(scrip, QStringLiteral("BUY"), OrderKinds::Entry, OrderInitiators::System);
    }
    // A switch of the simulated broker ("open_polls=2", "working=OPEN&then=stay", ...).
    bool brokerMode(const QString& query) { return sim.control(QStringLiteral("/sim/broker/mode?") + query); }
    // A buy of the scrip's entry sent to the broker on one pass; the request's number.
    std::int32_t placeHeld(std::int32_t scrip) {
        const std::int32_t n = buy(scrip);
        pass();
        return n;
    }
    // One pass of the robot timer in the trading now in force, then a second later.
    void pass() {
        pipeline.PendingOrderExecute(w.state.TradingState == TradingStates::Live ? PendingModes::Live
                                                                                 : PendingModes::Paper);
        w.clock.advance(std::chrono::seconds(1));
    }
    const OrderRequest& request(std::int32_t n) { return pipeline.Requests().request(n); }
    QString status(std::int32_t n) { return request(n).Status; }
    // The workstation's net position of a scrip; null when it has none.
    const NetPosition* position(std::int32_t scrip) {
        const std::int32_t p = pipeline.BookTransitions().FindNetPosition(scrip);
        return p > 0 ? &pipeline.Book().NetPositions.at(static_cast<std::size_t>(p)) : nullptr;
    }

    // The broker's own book, oldest first, and one order of it by its number.
    QJsonArray brokerOrders() {
        const BrokerReply reply =
            sim.http.Post(sim.sim.httpBase() + QStringLiteral("/sim/broker/orders"), "text/plain", QByteArray());
        return QJsonDocument::fromJson(reply.body.toUtf8()).array();
    }
    QJsonObject brokerOrder(double orderNo) {
        for (const QJsonValue& o : brokerOrders()) {
            if (o[QStringLiteral("norenordno")].toString() == BrokerOrderNoText(orderNo)) return o.toObject();
        }
        return {};
    }
    // How many broker requests went to one of its paths ("PlaceOrder", "SingleOrdHist", ...).
    int brokerRequests(const QString& op) {
        int n = 0;
        for (const QJsonValue& r : sim.requests())
            n += r[QStringLiteral("path")].toString() == QStringLiteral("/NorenWClientTP/") + op ? 1 : 0;
        return n;
    }
    QStringList eventLines(const QString& part) const {
        QStringList out;
        for (const auto& line : w.eventLog.lines)
            if (line.text.contains(part)) out << line.text;
        return out;
    }

    test::TradeManagerWorld w;
    SimBrokers sim;
    OrderPipeline pipeline{w.services};
    BridgeServices services{w.eventLog, w.errorLogs, w.clock, sim.http};
    std::unique_ptr<ApiBridgeZebu> zebu;
};

}  // namespace zentor::bridgetest
