// The square-off's red lines at the close, end to end on the simulator's broker through the real
// main window: every position the broker holds after the close is named, and the reason given is
// true of what the program did (an exit said not to have filled was sent and taken by the broker).

#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest.h>

namespace zentor::e2e {
namespace squareoff {

std::string allLines(const Road& road) { return road.eventLines().join(u'\n').toStdString(); }

// The broker's session expires while the robot holds a position, before the square-off; the trader
// connects again only after the close. No exit ever reached the broker: the red line says the
// market closed before its exit could be sent, and why, never that an exit did not fill.
TEST(RoadSquareOffLines, APositionWhoseExitWasNeverSentIsNamedAsSuch) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    const TradeManagerState& state = road.program->tradeManager();
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty > 0 && road.nothingWorking(); }, 120000))
        << road.requestsText();
    const int atTheExpiry = road.brokerOrders().size();
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/expire")));
    ASSERT_TRUE(road.runUntil([&] { return !state.BrokerConnected; }, 400000)) << road.logTail();
    ASSERT_TRUE(road.runUntil([&] { return road.clock->now().time() >= QTime(10, 50, 30); }, 400000));
    const QString held = road.entry().BookSide + u' ' + road.entry().TradingSymbol + u' ' +
                         QString::number(road.entry().NetQty);
    ASSERT_GT(road.entry().NetQty, 0);
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_TRUE(road.runUntil([&] { return road.logLinesWith(QStringLiteral("the market closed before")) > 0; }, 20000))
        << allLines(road);
    road.run(3000);

    ASSERT_EQ(road.brokerOrders().size(), atTheExpiry) << "an order reached the broker after the expiry";
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Position left open at the broker after the square-off: ") + held +
                                QStringLiteral(": the market closed before its exit could be sent (the broker account "
                                               "was not connected); close it with the broker.")),
              1)
        << allLines(road);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("exit filled")), 0) << allLines(road);
    road.expectPositionsAreTheBrokers();
}

}  // namespace squareoff
}  // namespace zentor::e2e
