// The broker's book at its edges, end to end on the simulator's broker with the real program: a
// refused exit at the default of one failed request still leaves the broker flat after the
// square-off; a position the robot reverses ends the trader's target and stop with it; after a quit
// while an order works, the next connect takes the broker's orders of the day in. Every run ends with
// the program's net position per symbol equal to the simulated broker's.

#include "orders/OrderPipeline.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest.h>
#include <QUrl>

namespace zentor::e2e {
namespace bookedges {

bool nothingWorking(const Road& road) {
    return road.requestsIn(OrderStatuses::Pending) + road.requestsIn(OrderStatuses::Process) +
               road.requestsIn(OrderStatuses::Unknown) ==
           0;
}

bool holdsQuietPosition(Road& road) {
    return road.entry().PositionOpen && road.entry().NetQty != 0 && nothingWorking(road);
}

// At the default "API Failed Request Counts" of 1, the broker refuses the next exit and the reversal's
// entry: the entry stops for failed requests. The square-off's exit still goes, and the broker ends
// flat after the close.
TEST(RoadBookEdges, AStopForFailedRequestsStillSquaresOff) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_EQ(road.program->robotSettings().ApiFailedRequestCount, 1);
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return holdsQuietPosition(road); }, 120000));
    const QString closing = road.entry().NetSide == QLatin1String("BUY") ? QStringLiteral("S") : QStringLiteral("B");
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=reject&times=2&side=") + closing +
                             QStringLiteral("&emsg=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("RMS:Margin Exceeds")))));
    ASSERT_TRUE(road.runUntil(
        [&] { return road.entry().TradingStopped && road.entry().StopCode == StopCodes::FailedRequests; }, 150000))
        << road.requestsText();
    ASSERT_TRUE(road.runUntil(
        [&] { return road.program->tradeManager().SquaredOffFlags.Nfo && road.entry().NetQty == 0 && nothingWorking(road); },
        200000))
        << road.requestsText() << "\nentry " << road.entry().NetSide.toStdString() << " " << road.entry().NetQty;
    road.run(1500);
    road.expectPositionsAreTheBrokers();
}

// Long (or short) with the trader's target and stop set in the trade manager far from the price; the
// robot's next signal reverses the position (its exit, then its entry). The new position carries no
// price of the old one.
TEST(RoadBookEdges, TheTradersPricesEndWithThePositionTheRobotReverses) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return holdsQuietPosition(road); }, 120000));
    TradeManagerEntry& e = road.entry();
    const QString first = e.NetSide;
    const double last = road.program->quotes().SymbolAt(road.niftyId)->LastPrice;
    const bool buy = first == QLatin1String("BUY");
    // Out of reach of the market: neither is hit before the reversal.
    e.TargetPrice = buy ? last + 5000 : last - 5000;
    e.StopLossPrice = buy ? last - 5000 : last + 5000;
    e.TargetModified = true;
    e.StopLossModified = true;
    e.PrevPLMode = e.PLMode;
    e.PLMode = EntryPLModes::TradeManager;
    ASSERT_TRUE(road.runUntil([&] { return e.NetQty != 0 && e.BookSide != first && nothingWorking(road); }, 200000))
        << road.requestsText();
    EXPECT_FALSE(e.TargetModified && e.TargetPrice == (buy ? last + 5000 : last - 5000));
    EXPECT_FALSE(e.StopLossModified && e.StopLossPrice == (buy ? last - 5000 : last + 5000));
    ASSERT_TRUE(road.runUntilSquaredOff());
    road.run(1500);
    road.expectPositionsAreTheBrokers();
}

// Quit while the robot's order works at the broker: the Quit question names it. Started again and
// connected before the chart the login brings back has loaded, the program takes the broker's orders
// of the day in and shows what the broker holds; the chart then takes the entry that holds it, so
// that its robot manages the position.
TEST(RoadBookEdges, AfterARestartTheConnectTakesInTheBrokersOrdersOfTheDay) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    // The first order works for three simulated minutes before it fills.
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=work&seconds=180")));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return road.requestsIn(OrderStatuses::Process) > 0; }, 120000));

    ASSERT_NO_FATAL_FAILURE(road.restart());
    ASSERT_FALSE(road.boxes.isEmpty());
    EXPECT_TRUE(road.boxes.last().contains(QStringLiteral("Order working: "))) << road.boxes.last().toStdString();

    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    // The morning's order is followed again and its fill booked.
    ASSERT_TRUE(road.runUntil(
        [&] {
            const TradeManagerState& state = road.program->tradeManager();
            for (std::int32_t t = 1; t <= state.upperBound(); ++t)
                if (state.at(t).ScripID == road.niftyId && state.at(t).NetQty > 0) return true;
            return false;
        },
        200000))
        << road.requestsText() << road.logTail();
    road.expectPositionsAreTheBrokers();
    std::int32_t holding = 0;
    const TradeManagerState& state = road.program->tradeManager();
    for (std::int32_t t = 1; t <= state.upperBound(); ++t)
        if (state.at(t).InUse && state.at(t).ScripID == road.niftyId) holding = holding == 0 ? t : -1;
    ASSERT_GT(holding, 0) << "one entry of the scrip";
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    EXPECT_EQ(road.entryId, holding);
}

// The same restart when the broker cannot show its book at the connect: the trader reads in red
// that nothing opens at the broker, the book is read again, and the morning's position is taken in
// and squared off.
TEST(RoadBookEdges, ABookUnreadableAtTheConnectIsReadAgainUntilTakenIn) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return road.requestsIn(OrderStatuses::Complete) > 0; }, 200000))
        << road.requestsText() << road.logTail();

    ASSERT_NO_FATAL_FAILURE(road.restart());
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=OrderBook&answer=http&code=503&body=%5B%5D&times=3")));
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    EXPECT_EQ(road.logLinesWith(QStringLiteral("could not be read at the connect")), 1) << road.logTail();
    ASSERT_TRUE(road.runUntil([&] { return road.logLinesWith(QStringLiteral("order book of the day was read")) > 0; },
                              200000))
        << road.logTail();
    road.expectPositionsAreTheBrokers();
}

// Started again and connected only after the close, the broker's book unreadable at the connect:
// the morning's position is taken in once the book is read, after the market has closed. Nothing can
// close it any more, and the trader reads in red which position is left open at the broker.
TEST(RoadBookEdges, APositionTakenInAfterTheCloseIsNamedLeftOpen) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty > 0 && road.nothingWorking(); }, 120000))
        << road.requestsText();
    const QString held = road.entry().BookSide + u' ' + road.entry().TradingSymbol + u' ' +
                         QString::number(road.entry().NetQty);
    const int before = road.brokerOrders().size();

    ASSERT_NO_FATAL_FAILURE(road.restart());
    ASSERT_TRUE(road.runUntil([&] { return road.clock->now().time() >= QTime(10, 50, 30); }, 400000));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=OrderBook&answer=http&code=503&body=%5B%5D&times=3")));
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_TRUE(road.runUntil([&] { return road.logLinesWith(QStringLiteral("order book of the day was read")) > 0; },
                              200000))
        << road.logTail();
    ASSERT_TRUE(road.runUntil(
        [&] { return road.logLinesWith(QStringLiteral("Position left open at the broker after the square-off: ") + held) > 0; },
        20000))
        << road.logTail();
    EXPECT_EQ(road.brokerOrders().size(), before) << "an order reached the broker after the close";
}

// Quit while the robot's first order works and its chart is closed; started again, the broker's book
// cannot be read at the connect. When it is read ten seconds later, the working order is taken in
// with the flat position of the day: its entry waits for the order (it is not freed as flat), books
// the fill, and the square-off closes the position at the broker.
TEST(RoadBookOfTheDay, AnOrderStillWorkingWhenTheBookIsReadLateKeepsItsEntry) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=work&seconds=240")));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return road.requestsIn(OrderStatuses::Process) > 0; }, 120000));
    road.main->menu().action(QStringLiteral("mnuCloseAllCharts"))->trigger();
    road.chart = nullptr;
    ASSERT_TRUE(road.runUntil([&] { return road.openCharts().empty(); }, 10000));

    ASSERT_NO_FATAL_FAILURE(road.restart());
    // The chart the login brings back is closed too: no chart of the scrip holds an entry.
    road.main->menu().action(QStringLiteral("mnuCloseAllCharts"))->trigger();
    ASSERT_TRUE(road.runUntil([&] { return road.openCharts().empty(); }, 10000));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=OrderBook&answer=http&code=503&body=%5B%5D&times=2")));
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_TRUE(road.runUntil([&] { return road.logLinesWith(QStringLiteral("order book of the day was read")) > 0; },
                              200000))
        << road.logTail();
    ASSERT_EQ(road.requestsIn(OrderStatuses::Process), 1) << road.requestsText();
    const auto entryOfNifty = [&]() -> const TradeManagerEntry* {
        const TradeManagerState& state = road.program->tradeManager();
        for (std::int32_t t = 1; t <= state.upperBound(); ++t)
            if (state.at(t).InUse && state.at(t).ScripID == road.niftyId) return &state.at(t);
        return nullptr;
    };
    road.run(3000);
    ASSERT_NE(entryOfNifty(), nullptr) << "the entry of the order still working" << road.logTail();
    ASSERT_TRUE(road.runUntil([&] { return road.requestsIn(OrderStatuses::Process) == 0; }, 300000))
        << road.requestsText();
    road.run(1500);
    ASSERT_NE(entryOfNifty(), nullptr) << road.requestsText() << road.logTail();
    EXPECT_GT(entryOfNifty()->NetQty, 0);
    EXPECT_TRUE(entryOfNifty()->PositionAtBroker);
    road.expectPositionsAreTheBrokers();
    ASSERT_TRUE(road.runUntilSquaredOff()) << road.requestsText();
    road.run(1500);
    road.expectPositionsAreTheBrokers();
    EXPECT_EQ(entryOfNifty() ? entryOfNifty()->NetQty : 0, 0) << road.requestsText() << road.logTail();
}

// Quit while the broker holds the robot's position; started again on paper, the robot holds a paper
// position when the trader connects. The connect takes the broker's position in and never nets it
// with the paper one: the entry holds what the broker holds, at the broker, and the square-off
// closes it there.
TEST(RoadBookOfTheDay, APaperPositionHeldAtTheConnectIsNotNettedWithTheBrokersOfTheMorning) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return holdsQuietPosition(road); }, 120000)) << road.requestsText();
    const QString morningSide = road.entry().NetSide;
    const std::int32_t morningQty = road.entry().NetQty;

    ASSERT_NO_FATAL_FAILURE(road.restart());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return holdsQuietPosition(road) && !road.entry().PositionAtBroker; }, 200000))
        << road.requestsText();

    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    EXPECT_EQ(road.entry().NetSide, morningSide) << road.requestsText();
    EXPECT_EQ(road.entry().NetQty, morningQty);
    EXPECT_TRUE(road.entry().PositionAtBroker);
    road.expectPositionsAreTheBrokers();

    ASSERT_TRUE(road.runUntilSquaredOff()) << road.requestsText();
    road.run(1500);
    road.expectPositionsAreTheBrokers();
}

// Quit while the broker holds the robot's position, start again and never connect: the login says
// in red what the broker held at the quit, and the square-off names it as maybe left open there.
TEST(RoadBookOfTheDay, ARunNotConnectedAfterAQuitStillNamesWhatTheBrokerHeld) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return holdsQuietPosition(road); }, 120000));
    const QString held = QStringLiteral("Position at the broker: ") + road.entry().NetSide + QLatin1Char(' ') +
                         road.entry().TradingSymbol;

    ASSERT_NO_FATAL_FAILURE(road.restart());
    EXPECT_EQ(road.logLinesWith(QStringLiteral("At the last quit the broker still held what this system sent: ") + held),
              1)
        << road.logTail();
    // A second quit of the run that never connected still knows it.
    ASSERT_NO_FATAL_FAILURE(road.restart());
    EXPECT_EQ(road.logLinesWith(QStringLiteral("At the last quit the broker still held what this system sent: ") + held),
              1)
        << road.logTail();
    ASSERT_TRUE(road.runUntil([&] { return road.program->tradeManager().SquaredOffFlags.Nfo; }, 400000));
    road.run(1500);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("May be left open at the broker after the square-off (held at the last quit")),
              1)
        << road.logTail();
}

}  // namespace bookedges
}  // namespace zentor::e2e
