#pragma once

// The whole order pipeline with a scripted broker, two NFO futures with an entry of 50 each, the
// broker account connected: the fixture of the tests of orders the broker holds.

#include "orders/OrderPipeline.h"
#include "tests/orders/ScriptedBridge.h"
#include "tests/support/Sides.h"
#include "tests/trademanager/EngineFakes.h"
#include "tests/trademanager/TradeManagerFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {

using orderstest::Echo;
using orderstest::ScriptedBridge;
using orderstest::StatusAnswer;

class BrokerOrders : public ::testing::Test {
protected:
    BrokerOrders() {
        w.robot.ApiFailedRequestCount = 1;
        w.robot.NfoProductType = QStringLiteral("NRML");
        w.robot.NfoOrderType = QStringLiteral("MARKET");
        w.serverClock.SetServerClock(QStringLiteral("05/01/2026 09:20:00"));
        for (const char* name : {"NIFTY26JANFUT", "BANKNIFTY26JANFUT"}) {
            SymbolSetup setup;
            setup.tradingSymbol = QString::fromLatin1(name);
            setup.lotSize = 25;
            setup.lastPrice = 200;
            const std::int32_t scrip = w.addSymbol(setup);
            w.state.at(w.addEntry(scrip)).Quantity = 50;
            scrips.push_back(scrip);
        }
        pipeline.Identity().UserName = QStringLiteral("DEMO");
        pipeline.Identity().BrokerUserId = QStringLiteral("FT0042");
        pipeline.Broker().SetBridge(BrokerIds::Zebu, &bridge);
        BrokerSession& session = pipeline.Broker().Session();
        session.BrokerId = BrokerIds::Zebu;
        session.UserId = QStringLiteral("FT0042");
        session.SessionToken = QStringLiteral("token-1");
        connect();
    }
    ~BrokerOrders() override { pipeline.Broker().SetBridge(BrokerIds::Zebu, nullptr); }

    void connect() {
        w.state.BrokerAccountActive = 1;
        w.state.TradingState = TradingStates::Live;
        w.state.TradeServiceOn = true;
    }
    // What the account button's disconnect leaves, then the pipeline told of it.
    void disconnect() {
        w.state.BrokerAccountActive = 0;
        w.state.TradingState = TradingStates::Paper;
        w.state.TradeServiceOn = false;
        pipeline.BrokerAccountDisconnected();
    }
    std::int32_t entry(std::size_t i = 0, const QString& side = kBuy) {
        return pipeline.OrderInitiation(scrips[i], side, OrderKinds::Entry, OrderInitiators::System);
    }
    // A position of 50 on `side`, filled at the broker.
    void filledPosition(const QString& side) {
        entry(0, side);
        bridge.statuses = {Echo("COMPLETE", "50", "200")};
        pass();
        ASSERT_EQ(w.state.at(1).NetQty, 50);
        ASSERT_EQ(w.state.at(1).NetSide, side);
    }
    // The exit a caller queues takes the entry's side and open flag, as the engine, the chart's order
    // manager and the trade manager's EXIT do.
    std::int32_t exitOf(const QString& closing) {
        const std::int32_t n = pipeline.OrderInitiation(scrips[0], closing, OrderKinds::Exit, OrderInitiators::System);
        TradeManagerEntry& e = w.state.at(1);
        e.NetSide.clear();
        e.PositionOpen = false;
        return n;
    }
    void pass() {
        pipeline.PendingOrderExecute(w.state.TradingState == TradingStates::Live ? PendingModes::Live
                                                                                 : PendingModes::Paper);
        w.clock.advance(std::chrono::seconds(1));
    }
    const OrderRequest& request(std::int32_t n) { return pipeline.Requests().request(n); }
    QString status(std::int32_t n) { return request(n).Status; }
    // The entry held open at the broker under its order number.
    std::int32_t heldEntry(std::size_t i = 0) {
        const std::int32_t n = entry(i);
        bridge.statuses = {Echo("OPEN")};
        pass();
        EXPECT_EQ(status(n), OrderStatuses::Process);
        EXPECT_NE(request(n).BrokerOrderNo, 0);
        return n;
    }
    int linesWith(const QString& part) {
        int n = 0;
        for (const auto& line : w.eventLog.lines) n += line.text.contains(part) ? 1 : 0;
        return n;
    }
    // The lines said of what the square-off left, for a failure's message.
    std::string squareOffLines() const {
        std::string out;
        for (const auto& line : w.eventLog.lines)
            if (line.text.contains(QLatin1String("after the square-off"))) out += line.text.toStdString() + '\n';
        return out;
    }

    TradeManagerWorld w;
    OrderPipeline pipeline{w.services};
    ScriptedBridge bridge;
    std::vector<std::int32_t> scrips;
};

}  // namespace zentor::test
