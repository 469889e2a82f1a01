// Orders whose fate the program concluded on its own, end to end on the simulator's broker through
// the real main window: the broker's later word corrects the conclusion.
//
// A placement held up on its way, called not placed after its half minute, reaches the broker later:
// once the broker's book shows it, it is followed on its request and its fill booked.
//
// An order working at the simulator's broker when the broker's session expires: no read can follow it now, and the broker fills it while the program cannot
// see it. The trader is told in red that its fate is unknown (never that it is followed), the
// square-off's red line names that order and the position as this system last read it (never a
// position of 0, never "close it with the broker" while an exit may have filled there), and after
// the next connect the order is read and its fill booked: the program's book is the broker's.

#include "orders/OrderPipeline.h"
#include "shell/FrmMessageEvents.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest.h>

namespace zentor::e2e {
namespace fateunknown {

const OrderRequestState& requests(const Road& road) { return road.main->robotTrading().orders().Requests(); }

// The robot's order the broker works now, of an entry (none held) or of an exit; null while there is none.
const OrderRequest* working(const Road& road, bool exit) {
    const OrderRequestState& r = requests(road);
    for (std::int32_t n = 1; n <= r.requestUpperBound(); ++n) {
        const OrderRequest& q = r.request(n);
        const bool closes = q.InitiationType == OrderKinds::Exit || q.InitiationType == OrderKinds::Reverse ||
                            q.InitiationType == OrderKinds::PartialExit;
        if (q.Status == OrderStatuses::Process && q.BrokerOrderNo != 0 && closes == exit) return &q;
    }
    return nullptr;
}

// The event-log lines that hold `text`, with their colours.
std::vector<EventLogBook::Notice> notices(const Road& road, const QString& text) {
    std::vector<EventLogBook::Notice> out;
    if (auto* log = road.main->findChild<FrmMessageEvents*>())
        for (const EventLogBook::Notice& n : log->book().all())
            if (n.description.contains(text)) out.push_back(n);
    return out;
}

std::string allLines(const Road& road) { return road.eventLines().join(u'\n').toStdString(); }

struct Day {
    const char* name;
    bool exit;  // the order working at the expiry is the exit of a position held, else the robot's first entry
};

class FateUnknownAtTheBroker : public ::testing::TestWithParam<Day> {};

TEST_P(FateUnknownAtTheBroker, IsNamedAsUnknownAndBookedAfterTheNextConnect) {
    const bool exit = GetParam().exit;
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    QString heldSide;
    std::int32_t heldQty = 0;
    if (exit) {
        ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty > 0 && road.nothingWorking(); }, 120000))
            << road.requestsText();
        heldSide = road.entry().BookSide;
        heldQty = road.entry().NetQty;
        const QString closing = heldSide == QLatin1String("BUY") ? QStringLiteral("S") : QStringLiteral("B");
        // The exit and the reversal's entry behind it both work: the position stays as last read.
        ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=work&seconds=240&times=2&side=") + closing));
    } else {
        ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=work&seconds=240")));
    }
    ASSERT_TRUE(road.runUntil([&] { return working(road, exit) != nullptr; }, 200000)) << road.requestsText();
    const OrderRequest order = *working(road, exit);
    const QString name = QStringLiteral("order ") + BrokerOrderNoText(order.BrokerOrderNo) + QStringLiteral(" (") +
                         order.BuySell + QLatin1Char(' ') + order.TradingSymbol + QLatin1Char(' ') +
                         QString::number(order.Quantity) + QLatin1Char(')');

    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/expire")));
    ASSERT_TRUE(road.runUntil([&] { return !road.program->tradeManager().BrokerConnected; }, 60000)) << road.logTail();
    if (!exit) {
        // The trader's BUY is refused for what is true: the entry holds nothing, an order of it has
        // an unknown fate at the broker.
        ASSERT_TRUE(road.traderOrders(QStringLiteral("BUY")));
        road.run(300);
        ASSERT_EQ(road.entry().NetQty, 0);
        EXPECT_EQ(road.logLinesWith(QStringLiteral("its position is open at the broker")), 0) << allLines(road);
        EXPECT_EQ(road.logLinesWith(QStringLiteral("was rejected: its ") + name +
                                    QStringLiteral(" is of unknown fate at the broker")),
                  1)
            << allLines(road);
    }
    // The broker fills it while no read can see it.
    ASSERT_TRUE(road.runUntil(
        [&] {
            for (const QJsonValue& v : road.brokerOrders())
                if (v.toObject().value(QStringLiteral("norenordno")).toString() == BrokerOrderNoText(order.BrokerOrderNo))
                    return v.toObject().value(QStringLiteral("status")).toString() == QLatin1String("COMPLETE");
            return false;
        },
        60000));
    ASSERT_TRUE(road.runUntil([&] { return road.program->tradeManager().SquaredOffFlags.Nfo; }, 200000));
    road.run(3000);

    EXPECT_TRUE(notices(road, QStringLiteral("followed until its final status")).empty()) << allLines(road);
    const auto unfollowed = notices(road, QStringLiteral("Order ") + BrokerOrderNoText(order.BrokerOrderNo) +
                                              QStringLiteral(" (") + order.BuySell);
    EXPECT_EQ(unfollowed.size(), 1u) << allLines(road);
    for (const EventLogBook::Notice& n : unfollowed) {
        EXPECT_TRUE(n.description.contains(QStringLiteral("fate at the broker is unknown")));
        EXPECT_EQ(n.colour, 0x0000FFu);
    }
    const auto squareOff = notices(road, QStringLiteral("after the square-off"));
    ASSERT_EQ(squareOff.size(), 1u) << allLines(road);
    const QString& line = squareOff[0].description;
    EXPECT_TRUE(line.contains(name)) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("fate"), Qt::CaseInsensitive)) << line.toStdString();
    EXPECT_FALSE(line.contains(order.TradingSymbol + QStringLiteral(" 0"))) << line.toStdString();
    if (exit) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("Position left open at the broker after the square-off: ") + heldSide +
                                    QLatin1Char(' ') + order.TradingSymbol + QLatin1Char(' ') +
                                    QString::number(heldQty) + QStringLiteral(" as this system last read it")))
            << line.toStdString() << "\n" << allLines(road) << road.requestsText();
    }
    // Closing the position with the broker would open one where the exit filled.
    EXPECT_TRUE(notices(road, QStringLiteral("close it with the broker")).empty()) << allLines(road);

    // Connected again: the order is read and its fill booked. The connect's cancel of what works
    // reached no broker before the read: no line claims the broker kept the order.
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_TRUE(road.runUntil([&] { return road.requestsIn(OrderStatuses::Unknown) == 0 && road.nothingWorking(); },
                              60000))
        << road.requestsText() << road.logTail();
    road.run(1500);
    EXPECT_TRUE(notices(road, QStringLiteral("did not cancel")).empty()) << allLines(road);
    EXPECT_EQ(requests(road).request(order.RecordNo).Status, OrderStatuses::Complete) << road.requestsText();
    road.expectPositionsAreTheBrokers();
}

// The robot's first placement loses its answer and reaches the broker a minute and a half later: looked
// up for its half minute, it is called not placed. When the broker's book shows it, it is followed on
// its request and its fill booked; the program's position is the broker's.
TEST(RoadNotPlaced, APlacementCalledNotPlacedThatArrivesLaterIsBookedOnItsRequest) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=booked-late&seconds=90&times=1")));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return road.logLinesWith(QStringLiteral("whose answer was lost was not placed")) > 0; },
                              120000))
        << road.requestsText() << road.logTail();
    std::int32_t n = 0;
    const OrderRequestState& r = requests(road);
    for (std::int32_t i = 1; i <= r.requestUpperBound() && n == 0; ++i)
        if (r.request(i).Status == OrderStatuses::Failure) n = i;
    ASSERT_GT(n, 0) << road.requestsText();
    const QString tag = r.request(n).PlacedRemarks;
    // The broker has it, filled.
    ASSERT_TRUE(road.runUntil(
        [&] {
            for (const QJsonValue& v : road.brokerOrders())
                if (v.toObject().value(QStringLiteral("remarks")).toString() == tag)
                    return v.toObject().value(QStringLiteral("status")).toString() == QLatin1String("COMPLETE");
            return false;
        },
        60000));
    ASSERT_TRUE(road.runUntil(
        [&] { return requests(road).request(n).Status == OrderStatuses::Complete && road.nothingWorking(); }, 30000))
        << road.requestsText();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Found at the broker after all: the order ")), 1);
    road.run(1500);
    // Compared at a quiet moment: the robot may have just reversed, its orders filled at the
    // broker and not yet read here.
    ASSERT_TRUE(road.runUntil([&] { return road.nothingWorking(); }, 30000)) << road.requestsText();
    road.expectPositionsAreTheBrokers();
}

// The broker takes the robot's first order, but the read of its status right after the placement
// fails (a gateway's 503). The order is at the broker: the trader never reads that it could not be
// placed, it is read again and its fill booked, and it reached the broker once.
TEST(RoadFirstReadFails, AnOrderTakenWhoseFirstReadFailsIsNeverCalledUnplaced) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=SingleOrdHist&answer=http&code=503&times=1")));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty > 0 && road.nothingWorking(); }, 120000))
        << road.requestsText() << road.logTail();
    const OrderRequestState& r = requests(road);
    std::int32_t first = 0;
    for (std::int32_t i = 1; i <= r.requestUpperBound() && first == 0; ++i)
        if (r.request(i).BrokerOrderNo != 0) first = i;
    ASSERT_GT(first, 0) << road.requestsText();
    EXPECT_EQ(r.request(first).Status, OrderStatuses::Complete);
    const QString number = BrokerOrderNoText(r.request(first).BrokerOrderNo);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("UNABLE TO PLACED")), 0) << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("| ORDER PLACED as order ") + number +
                                QStringLiteral("; its status could not be read yet and is read again")),
              1)
        << road.logTail();
    int atTheBroker = 0;
    for (const QJsonValue& v : road.brokerOrders())
        atTheBroker += v.toObject().value(QStringLiteral("remarks")).toString() == r.request(first).PlacedRemarks ? 1 : 0;
    EXPECT_EQ(atTheBroker, 1);
    road.expectPositionsAreTheBrokers();
}

INSTANTIATE_TEST_SUITE_P(RoadFateUnknown, FateUnknownAtTheBroker,
                         ::testing::Values(Day{"TheEntryOfTheDay", false}, Day{"TheExitOfAPositionHeld", true}),
                         [](const ::testing::TestParamInfo<Day>& info) { return std::string(info.param.name); });

}  // namespace fateunknown
}  // namespace zentor::e2e
