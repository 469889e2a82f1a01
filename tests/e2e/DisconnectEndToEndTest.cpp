// The broker account disconnected while the robot holds a live position, on the simulator's
// Zebu-dialect broker through the real main window: the robot-trade toolbar's account button, and
// its account menu's "Trading account" while connected. Paper trading never closes or adds to what
// the broker holds; the event log names it; a reconnect manages it again, up to the square-off.

#include "chart/window/ChartWindow.h"
#include "orders/OrderPipeline.h"
#include "shell/RobotTrading.h"
#include "shell/BrokerDesk.h"
#include "tests/e2e/RoadFixture.h"
#include "tools/demo/DemoHand.h"
#include "tradewindow/windows/FrmTradeManager.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/TradeManagerPorts.h"
#include "tradewindow/windows/FrmToolbarRoboticTrade.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QToolButton>

namespace zentor::e2e {
namespace {

// The requests of the NIFTY entry, in their order.
std::vector<const OrderRequest*> niftyRequests(const Road& road) {
    std::vector<const OrderRequest*> out;
    const auto& requests = road.main->robotTrading().orders().Requests().OrderRequests;
    for (std::size_t i = 1; i < requests.size(); ++i)
        if (requests[i].ScripID == road.niftyId) out.push_back(&requests[i]);
    return out;
}

bool heldAtBroker(Road& road) {
    const TradeManagerEntry& e = road.entry();
    return e.PositionOpen && e.NetQty > 0 && e.PositionAtBroker && road.nothingWorking();
}

TEST(RoadLive, ADisconnectWithALivePositionLeavesItToTheBroker) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.useSimBrokerAccount());
    FrmToolbarRoboticTrade* toolbar = road.main->RobotTradeToolbar();
    ASSERT_NE(toolbar, nullptr);
    const TradeManagerState& state = road.program->tradeManager();
    const auto connect = [&] {
        ASSERT_EQ(toolbar->buttonTag(1), QStringLiteral("connect"));
        toolbar->button(1)->click();
        ASSERT_TRUE(state.BrokerConnected) << road.boxes.join(u'\n').toStdString();
        ASSERT_TRUE(state.LiveTradingInForce());
    };
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());

    // Disconnected from the account button with the robot's position open at the broker.
    ASSERT_TRUE(road.runUntil([&] { return heldAtBroker(road); }, 120000)) << road.logTail();
    const QString side = road.entry().NetSide;
    const std::int32_t qty = road.entry().NetQty;
    const std::size_t before = niftyRequests(road).size();
    toolbar->button(1)->click();
    ASSERT_EQ(state.TradingState, TradingStates::Paper);
    EXPECT_FALSE(state.BrokerConnected);
    EXPECT_EQ(toolbar->buttonIcon(1), TradingServerPanel::PaperIcon);
    const QString left = QStringLiteral("Position left open at the broker: ") + side + u' ' +
                         road.entry().TradingSymbol + u' ' + QString::number(qty);
    EXPECT_TRUE(road.eventLines().filter(left).size() == 1) << road.eventLines().join(u'\n').toStdString();

    // Minutes of paper trading in which the strategy turns against the position: no order of either
    // kind for it, and the program's book stays the broker's. Without the turn, no order would
    // prove nothing.
    const std::int32_t signalBefore = road.chart->signal.CurrentSignalRecord;
    ASSERT_TRUE(road.runUntil(
        [&] {
            const ChartSignalState& s = road.chart->signal;
            return s.CurrentSignalRecord != signalBefore && !s.StockTrend.isEmpty() && s.StockTrend != side;
        },
        60000))
        << "no signal against the position came while disconnected: trend "
        << road.chart->signal.StockTrend.toStdString();
    road.run(2000);
    EXPECT_EQ(niftyRequests(road).size(), before);
    EXPECT_EQ(road.entry().NetSide, side);
    EXPECT_EQ(road.entry().NetQty, qty);
    ASSERT_NO_FATAL_FAILURE(road.expectPositionsAreTheBrokers());

    // Connected again: the robot manages the position on the broker.
    ASSERT_NO_FATAL_FAILURE(connect());
    EXPECT_EQ(road.entry().NetQty, qty);
    EXPECT_TRUE(road.entry().RobotTradeOn);

    // "Trading account" from the account menu while connected is the disconnect, with its steps.
    ASSERT_TRUE(road.runUntil([&] { return heldAtBroker(road); }, 120000)) << road.logTail();
    const std::size_t lines = road.eventLines().filter(QStringLiteral("Position left open at the broker")).size();
    toolbar->menuEntry(QStringLiteral("AccountType"), 1)->trigger();
    ASSERT_EQ(state.TradingState, TradingStates::Paper);
    EXPECT_FALSE(state.BrokerConnected);
    EXPECT_FALSE(state.TradeServiceOn);
    EXPECT_EQ(toolbar->buttonTag(1), QStringLiteral("connect"));
    EXPECT_EQ(road.eventLines().filter(QStringLiteral("Position left open at the broker")).size(), lines + 1);
    const std::size_t atMenu = niftyRequests(road).size();
    road.run(4000);
    EXPECT_EQ(niftyRequests(road).size(), atMenu);
    ASSERT_NO_FATAL_FAILURE(road.expectPositionsAreTheBrokers());

    // Connected again until the square-off: it closes the position at the broker.
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(road.runUntil(
        [&] { return state.SquaredOffFlags.Nfo && road.entry().NetQty == 0 && road.nothingWorking(); }, 150000))
        << road.logTail();
    for (const OrderRequest* r : niftyRequests(road))
        EXPECT_NE(r->MadeInState, TradingStates::Paper) << r->BuySell.toStdString() << " " << r->Quantity;
    ASSERT_NO_FATAL_FAILURE(road.expectPositionsAreTheBrokers());
}

// The robot's exit of a position at the broker (its stop loss or target crossed, or its strategy's
// turn, with the reversal's entry behind it) is refused by the broker for its request limit, so it
// waits here, never taken. What the trade manager and the
// disconnect then say is true: "Square Off ALL" takes the exit over and names its side; the
// disconnect names the position left at the broker without an order "still working there"
// (none reached the broker), and says the exit was not sent.
TEST(RoadLive, WhatADisconnectSaysOfAnExitNeverSentIsTrue) {
    RoadOptions hours;
    hours.marketClose = QTime(14, 0);
    Road road(hours);
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    const std::int32_t nifty = DemoHand::FindNiftyFuture(*road.program);
    road.setQuantity(nifty, 50);
    ASSERT_NO_FATAL_FAILURE(road.openTradedCharts({nifty}));
    ASSERT_TRUE(road.traderOrders(QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty == 50 && road.nothingWorking(); }, 30000))
        << road.requestsText() << road.logTail();
    const QString symbol = road.entry().TradingSymbol;

    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=rate-limit")));
    road.tradeManager->menuItem(QStringLiteral("mnuStartALL"))->trigger();  // the engine manages it
    ASSERT_TRUE(road.entry().RobotTradeOn);
    ASSERT_TRUE(road.setPriceInStockManager(true, 1));
    ASSERT_TRUE(road.setPriceInStockManager(false, 1));
    ASSERT_TRUE(road.runUntil([&] { return road.logLinesWith(QStringLiteral("the broker's request limit is exceeded")) > 0; },
                              30000))
        << road.requestsText() << road.logTail();
    road.tradeManager->selectMainTab(FrmTradeManager::KeyNetPositions());
    road.tradeManager->timTimer_RoboTrade_Timer();
    road.tradeManager->menuItem(QStringLiteral("mnuSquareOffAll"))->trigger();  // answered Yes
    // "Square Off ALL" means flat: it cancels the exit that waits and sends its own, and no line of
    // it goes without the side.
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Request to  ")), 0) << road.eventLines().join(u'\n').toStdString();

    FrmToolbarRoboticTrade* toolbar = road.main->RobotTradeToolbar();
    road.main->brokers().ApiTradingAccount(toolbar->buttonTag(1), 1);  // "Disconnect"
    ASSERT_FALSE(road.program->tradeManager().BrokerConnected);
    const QStringList left = road.eventLines().filter(QStringLiteral("Position left open at the broker: BUY ") + symbol +
                                                      QStringLiteral(" 50 @"));
    ASSERT_EQ(left.size(), 1) << road.eventLines().join(u'\n').toStdString();
    EXPECT_FALSE(left[0].contains(QStringLiteral("still works there"))) << left[0].toStdString();
    EXPECT_GE(road.logLinesWith(QStringLiteral("Cancelled, not sent before the broker account disconnected: SELL ") +
                                symbol + QStringLiteral(" 50")),
              1)
        << road.eventLines().join(u'\n').toStdString();
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=ok")));
    road.run(1000);
    EXPECT_EQ(road.brokerOrders().size(), 1);
    road.expectPositionsAreTheBrokers();
}

// The robot holds a paper position of the NIFTY future, opened before the account was connected.
// Connected, the broker refuses every placement for its request limit: the trader's RELIANCE order
// waits here at the head of the queue, and each pass stops at it. The robot's strategy turns: its
// exit of the paper position goes on paper and its entry to the broker, both queued behind it. The
// trader disconnects. The broker took nothing all day: no line names the paper position as left
// open at the broker (an entry never sent is no order working there), and it closes on paper.
TEST(RoadLive, ADisconnectNamesNoPaperPositionAsLeftAtTheBroker) {
    RoadOptions hours;
    hours.marketClose = QTime(14, 0);
    Road road(hours);
    ASSERT_NO_FATAL_FAILURE(road.start());
    const std::int32_t nifty = DemoHand::FindNiftyFuture(*road.program);
    const std::int32_t reliance = road.scripNamed(QStringLiteral("RELIANCE-EQ"));
    ASSERT_GT(reliance, 0);
    road.setQuantity(nifty, 50);
    road.setQuantity(reliance, 10);
    ASSERT_NO_FATAL_FAILURE(road.openChartsAndStartRobot({nifty, reliance}));
    TradeManagerState& state = road.program->tradeManager();
    const std::int32_t relianceEntry = MdlTradeManager::GetTradeManagerIndex(state, reliance);
    ASSERT_GT(relianceEntry, 0);
    state.at(relianceEntry).RobotTradeOn = false;  // the trader trades RELIANCE by hand
    TradeManagerEntry& e = road.entry();
    ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 50 && e.PositionOpen && road.nothingWorking(); }, 120000))
        << road.requestsText() << road.logTail();
    ASSERT_FALSE(e.PositionAtBroker);
    const QString side = e.NetSide;

    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=rate-limit")));
    OrderPipeline& orders = road.main->robotTrading().orders();
    ASSERT_NE(orders.OrderInitiation(reliance, QStringLiteral("BUY"), OrderKinds::Entry, OrderInitiators::Customer), 0);
    const OrderRequestState& requests = orders.Requests();
    const auto liveEntryQueued = [&] {
        for (std::int32_t n = 1; n <= requests.requestUpperBound(); ++n) {
            const OrderRequest& r = requests.request(n);
            if (r.ScripID == nifty && r.InitiationType == OrderKinds::Entry && r.MadeInState == TradingStates::Live &&
                r.Status == OrderStatuses::Pending)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(road.runUntil(liveEntryQueued, 120000))
        << "the strategy did not turn against the position: trend " << road.chart->signal.StockTrend.toStdString()
        << road.requestsText();
    road.run(1500);
    ASSERT_EQ(e.NetQty, 50) << road.requestsText();
    ASSERT_EQ(e.BookSide, side) << road.requestsText();
    ASSERT_TRUE(liveEntryQueued()) << road.requestsText();

    FrmToolbarRoboticTrade* toolbar = road.main->RobotTradeToolbar();
    toolbar->button(1)->click();  // "Disconnect"
    ASSERT_FALSE(state.BrokerConnected);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Position left open at the broker")), 0)
        << road.eventLines().join(u'\n').toStdString();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("still works there")), 0) << road.eventLines().join(u'\n').toStdString();
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=ok")));
    // On paper again, the robot's exit closes the paper position on paper; the broker never had an order.
    const auto paperExitFilled = [&] {
        for (std::int32_t n = 1; n <= requests.requestUpperBound(); ++n) {
            const OrderRequest& r = requests.request(n);
            if (r.ScripID == nifty && r.InitiationType == OrderKinds::Exit && r.MadeInState == TradingStates::Paper &&
                r.Status == OrderStatuses::Complete)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(road.runUntil(paperExitFilled, 30000)) << road.requestsText();
    EXPECT_EQ(road.brokerOrders().size(), 0);
}

}  // namespace
}  // namespace zentor::e2e
