// The square-off's exit sent again after the broker refused it, end to end on the simulator's broker
// through the real main window: before each exit goes again the broker's book of the day is read
// (the trader may have closed the position there), the refusals are counted as the broker's book
// shows them (also those of exits that worked first, and over a restart), and the slower pace after
// three of them is kept unless the broker shows it takes orders again.

#include "orders/OrderPipeline.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadDraws.h"
#include "tests/e2e/RoadFixture.h"
#include "tools/demo/DemoHand.h"
#include "trademanager/MdlTradeManagerLookups.h"

#include <QJsonObject>
#include <QDateTime>

#include <vector>

#include <gtest/gtest.h>

namespace zentor::e2e {
namespace squareoffretry {

std::string allLines(const Road& road) { return road.eventLines().join(u'\n').toStdString(); }

// The event log's file with its times, newest last.
std::string eventLogTail(const Road& road) {
    return road.logText(QStringLiteral("Event.txt")).right(8000).toStdString();
}

// The side of the orders that close the robot's position, in the simulator's letters.
QString closingLetter(Road& road) {
    return road.entry().NetSide == QLatin1String("BUY") ? QStringLiteral("S") : QStringLiteral("B");
}

// Every order the broker took, and every placement it refused.
int ordersAtTheBroker(Road& road) { return road.brokerOrders().size() + road.brokerRefusedPlacements().size(); }

// The robot's position held at the broker with nothing working.
void holdAPosition(Road& road) {
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty > 0 && road.nothingWorking(); }, 120000))
        << road.requestsText();
}

// The broker refuses every exit of the position for its margin (amounts new each time); each works
// `seconds` first where that is above 0.
bool refuseExits(Road& road, int seconds) {
    return road.simBroker(QStringLiteral("/sim/broker/mode?next=reject&times=500&amounts=1&emsg=RMS%3AMargin%20Exceeds") +
                          (seconds > 0 ? QStringLiteral("&seconds=") + QString::number(seconds) : QString()) +
                          QStringLiteral("&side=") + closingLetter(road));
}

const QString kThreeRefusals = QStringLiteral("the broker refused its exit 3 times (RMS:Margin Exceeds, Required:");

bool clockAtLeast(Road& road, QTime t) { return road.clock->now().time() >= t; }

// The position held at the broker, whose every exit the broker refuses (each working `seconds`
// first where that is above 0, read as `working` where given), until the square-off has said once
// that the broker refused its exit three times.
void untilRefusedThreeTimes(Road& road, int seconds, const QString& working = {}, QTime latest = QTime(10, 49)) {
    if (!working.isEmpty()) {
        ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?working=") + working + QStringLiteral("&then=fill")));
    }
    ASSERT_TRUE(refuseExits(road, seconds));
    ASSERT_TRUE(road.runUntil([&] { return road.logLinesWith(kThreeRefusals) > 0 || clockAtLeast(road, latest); },
                              400000));
    ASSERT_EQ(road.logLinesWith(kThreeRefusals), 1) << road.requestsText() << allLines(road);
}

// The robot's position held at the broker, which refuses every exit of it, until the square-off has
// said once that the broker refused its exit three times.
void refusedThreeTimes(Road& road, int seconds, const QString& working = {}) {
    ASSERT_NO_FATAL_FAILURE(holdAPosition(road));
    ASSERT_NO_FATAL_FAILURE(untilRefusedThreeTimes(road, seconds, working));
}

// A slower clock for the square-off's pace: the robot's timer passes every ten seconds of it, and
// the five minutes from the square-off to the close hold several exits and the minutes after.
RoadOptions slowerSquareOff() {
    RoadOptions options;
    options.simStart = QDateTime(QDate(2026, 12, 14), QTime(10, 35));
    options.clockRate = 20;
    return options;
}

// The trader's own position of 50 at the broker, which no robot exit touches before the
// square-off: the broker's fates set now are met by the square-off's exits alone.
void holdTradersPosition(Road& road) {
    std::int32_t nifty = 0;
    ASSERT_NO_FATAL_FAILURE(StartTradingNiftyByHand(road, 50, nifty));
    ASSERT_TRUE(road.traderOrders(QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty == 50 && road.nothingWorking(); }, 30000))
        << road.requestsText();
}

// How many orders reach the broker in `seconds` of the simulator's clock from now.
int ordersWithin(Road& road, int seconds) {
    const int before = ordersAtTheBroker(road);
    const QDateTime until = road.clock->now().addSecs(seconds);
    road.runUntil([&] { return road.clock->now() >= until; }, 400000);
    return ordersAtTheBroker(road) - before;
}

class RoadSquareOffRetry : public ::testing::TestWithParam<std::int16_t> {};

// The broker refuses the square-off's exits for margin; after three the trader closes the position
// with the broker, by hand, and the broker takes orders again. The book read before the next exit
// shows the trader's close: it is taken in and followed, nothing more is sent, and the broker ends
// flat. The red line after the refusals does not ask the trader to close, for the program goes on.
// (Before, the next exit filled as well and the broker held the other side, the program flat.)
TEST_P(RoadSquareOffRetry, TheTradersOwnCloseIsReadBeforeTheExitGoesAgain) {
    Road road;
    road.brokerId = GetParam();
    ASSERT_NO_FATAL_FAILURE(refusedThreeTimes(road, 0));
    const QString letter = closingLetter(road);
    const std::int32_t held = road.entry().NetQty;
    const QJsonArray orders = road.brokerOrders();
    ASSERT_FALSE(orders.isEmpty());
    const QString symbol = orders.last().toObject().value(QStringLiteral("tsym")).toString();
    const QStringList limit = road.eventLines().filter(kThreeRefusals);
    ASSERT_FALSE(limit.isEmpty());
    EXPECT_FALSE(limit.first().contains(QStringLiteral("close it with the broker"))) << limit.first().toStdString();

    ASSERT_TRUE(road.simBroker(QStringLiteral("/sim/broker/hand?tsym=") + symbol + QStringLiteral("&side=") + letter +
                               QStringLiteral("&qty=") + QString::number(held)));
    ASSERT_EQ(road.heldAtTheBroker(), 0);
    ASSERT_TRUE(road.healBrokerAt(road.clock->now()));
    ASSERT_TRUE(road.runUntil(
        [&] { return road.logLinesWith(QStringLiteral("Placed at the broker outside this system and taken in: ")) > 0; },
        120000))
        << road.requestsText() << allLines(road);
    // A minute and a half more: the exit's slower pace has come round again.
    EXPECT_EQ(ordersWithin(road, 90), 0) << road.requestsText() << allLines(road);
    EXPECT_EQ(road.heldAtTheBroker(), 0) << road.requestsText() << allLines(road);
    EXPECT_EQ(road.entry().NetQty, 0) << road.requestsText();
    road.expectPositionsAreTheBrokers();
}

// Three exits refused, then the program quits and starts again during the square-off: the book of
// the day read at the connect shows the three refusals, and the exit keeps its minute's pace from
// the start (before, three exits went in the first minute to be refused again).
TEST_P(RoadSquareOffRetry, TheCountOutlivesARestart) {
    Road road;
    road.brokerId = GetParam();
    ASSERT_NO_FATAL_FAILURE(refusedThreeTimes(road, 0));
    ASSERT_NO_FATAL_FAILURE(road.restart());
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_GT(road.entry().NetQty, 0);
    EXPECT_LE(ordersWithin(road, 50), 1) << road.requestsText() << allLines(road);
    EXPECT_GE(road.entry().SquareOffRefused.Count, 3) << road.requestsText();
}

// Each exit works at the broker for a quarter of a minute before the broker refuses it: each is one
// more refusal, the red line comes after the third, and the exits that follow keep the minute's pace
// (an exit the broker read working is no sign that the broker takes orders again).
TEST_P(RoadSquareOffRetry, ExitsThatWorkBeforeTheirRefusalAreRefusals) {
    Road road;
    road.brokerId = GetParam();
    ASSERT_NO_FATAL_FAILURE(refusedThreeTimes(road, 15));
    // The refusals of the square-off's exits are its own to count: no line of the failed requests
    // that stop an entry, nor of an exit handed back to be managed again (the robot's own exits
    // refused before the square-off began may have written them).
    const QString exitNotFilled = QStringLiteral("EXIT NOT FILLED");
    const QString attemptsSpent = QStringLiteral("permitted number of attempts");
    const int handedBack = road.logLinesWith(exitNotFilled);
    const int spent = road.logLinesWith(attemptsSpent);
    EXPECT_LE(ordersWithin(road, 50), 1) << road.requestsText() << allLines(road);
    EXPECT_EQ(road.logLinesWith(exitNotFilled), handedBack) << allLines(road);
    EXPECT_EQ(road.logLinesWith(attemptsSpent), spent) << allLines(road);
}

INSTANTIATE_TEST_SUITE_P(Brokers, RoadSquareOffRetry, ::testing::Values(BrokerIds::Zebu, BrokerIds::Nuvama),
                         [](const ::testing::TestParamInfo<std::int16_t>& info) {
                             return std::string(info.param == BrokerIds::Nuvama ? "Nuvama" : "Zebu");
                         });

class RoadSquareOffRetryPace : public ::testing::TestWithParam<const char*> {};

// When the program made each of its requests of `scrip`, by its clock, oldest first.
std::vector<QDateTime> madeTimes(const Road& road, std::int32_t scrip) {
    const OrderRequestState& all = road.main->robotTrading().orders().Requests();
    std::vector<QDateTime> times;
    for (std::int32_t n = 1; n <= all.requestUpperBound(); ++n)
        if (all.request(n).ScripID == scrip)
            times.push_back(QDateTime::fromString(QString::number(static_cast<qint64>(all.request(n).OrderStamp)),
                                                  QStringLiteral("yyyyMMddhhmmss")));
    return times;
}

// The square-off's exits of `scrip` made after its `third` (the index of the third refused among
// the scrip's requests) keep the minute's pace: each made a minute or more after the one before.
void expectAMinuteBetweenExits(Road& road, std::int32_t scrip, std::size_t third) {
    const std::vector<QDateTime> made = madeTimes(road, scrip);
    ASSERT_GT(made.size(), third + 1) << "no exit went again after the three refusals\n" << road.requestsText();
    std::size_t soonest = third + 1;
    for (std::size_t i = third + 1; i < made.size(); ++i)
        if (made[i - 1].secsTo(made[i]) < made[soonest - 1].secsTo(made[soonest])) soonest = i;
    EXPECT_GE(made[soonest - 1].secsTo(made[soonest]), 60)
        << "an exit made at " << made[soonest].toString().toStdString() << " after one at "
        << made[soonest - 1].toString().toStdString() << "\n"
        << road.requestsText() << eventLogTail(road);
}

// Each exit reads as held in the broker's own checks (PENDING, VALIDATION PENDING), or as OPEN, for
// ten seconds and is then refused: none of them says the broker takes orders again (one still in
// the checks may be refused yet, and the square-off's own exit says nothing of the account's other
// orders), so after three refusals the exit goes once a minute (before, each such read set the next
// exit going as soon as its refusal was read: an exit every twenty seconds to the close). The
// trader's position on the slower clock: at the usual one, with the robot's timer passing every
// half minute, the exits came a minute apart with that fault too.
TEST_P(RoadSquareOffRetryPace, ExitsHeldInTheBrokersChecksDoNotHurryTheNext) {
    Road road(slowerSquareOff());
    ASSERT_NO_FATAL_FAILURE(holdTradersPosition(road));
    ASSERT_NO_FATAL_FAILURE(untilRefusedThreeTimes(road, 10, QLatin1String(GetParam()), QTime(10, 48)));
    // The square-off's third exit is the newest request: the refusal counted made the line.
    const std::int32_t nifty = road.entry().ScripID;
    const std::size_t third = madeTimes(road, nifty).size() - 1;
    ordersWithin(road, 150);
    expectAMinuteBetweenExits(road, nifty, third);
}

INSTANTIATE_TEST_SUITE_P(Reads, RoadSquareOffRetryPace, ::testing::Values("PENDING", "VALIDATION%20PENDING", "OPEN"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0   ? "Pending"
                                                : info.index == 1 ? "ValidationPending"
                                                                  : "Open");
                         });

// After three refusals of the square-off's exit of NIFTY the trader buys an MCX future (its market
// still open), which the broker holds in its own checks (PENDING) for ten seconds and then refuses:
// an order still in the broker's checks says nothing of the broker taking orders of the account
// again, so the next exit keeps its minute (with such a read counted, it went at once).
TEST(RoadSquareOffRetryAcceptance, AnotherOrderHeldInTheBrokersChecksDoesNotHurryTheExit) {
    RoadOptions options = slowerSquareOff();
    options.mcxClose = QTime(23, 55);
    Road road(options);
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    const std::int32_t nifty = DemoHand::FindNiftyFuture(*road.program);
    const std::int32_t commodity = RoadDraws::ScripOf(road.program->quotes(), {ContractKind::McxFuture, 0, 1});
    ASSERT_GT(commodity, 0);
    road.setQuantity(nifty, 50);
    ASSERT_NO_FATAL_FAILURE(road.openTradedCharts({nifty, commodity}));
    ASSERT_TRUE(road.traderOrders(QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty == 50 && road.nothingWorking(); }, 30000))
        << road.requestsText();
    ASSERT_NO_FATAL_FAILURE(untilRefusedThreeTimes(road, 0, QStringLiteral("PENDING"), QTime(10, 48)));
    const std::size_t third = madeTimes(road, nifty).size() - 1;

    ASSERT_TRUE(road.simBroker(QStringLiteral("/sim/broker/mode?next=reject&seconds=10&side=B&emsg=RMS%3AMargin%20Exceeds")));
    TradeManagerState& state = road.program->tradeManager();
    ASSERT_TRUE(TraderClicksOnTheRow(road, MdlTradeManager::GetTradeManagerIndex(state, commodity), QStringLiteral("BUY")));
    ordersWithin(road, 90);
    const OrderRequestState& all = road.main->robotTrading().orders().Requests();
    bool refusedAfterItsChecks = false;
    for (std::int32_t n = 1; n <= all.requestUpperBound(); ++n)
        if (all.request(n).ScripID == commodity && all.request(n).Status == OrderStatuses::Rejected)
            refusedAfterItsChecks = true;
    ASSERT_TRUE(refusedAfterItsChecks) << road.requestsText();
    expectAMinuteBetweenExits(road, nifty, third);
}

// After three refusals the next exit is taken and works at the broker past the minute at which the
// next one would be due, the broker refusing its cancel: while it works no other exit is made,
// nothing says that the exit could not be sent, and it stays the square-off's own. (With the
// square-off going on past its working exit, the pipeline refused the second exit, the trader read
// that the exit could not be sent while it worked, and the square-off forgot the exit it had at the
// broker.)
TEST(RoadSquareOffRetryWaits, AnExitStillWorkingAtTheRetrysMinuteIsWaitedFor) {
    Road road(slowerSquareOff());
    ASSERT_NO_FATAL_FAILURE(holdTradersPosition(road));
    const QString side = QStringLiteral("&side=") + closingLetter(road);
    ASSERT_TRUE(road.simBroker(
        QStringLiteral("/sim/broker/mode?next=reject&times=3&amounts=1&emsg=RMS%3AMargin%20Exceeds") + side));
    ASSERT_TRUE(road.simBroker(QStringLiteral("/sim/broker/mode?next=work&seconds=150") + side));
    const std::int32_t held = road.entry().NetQty;
    ASSERT_TRUE(road.runUntil(
        [&] { return road.logLinesWith(kThreeRefusals) > 0 || clockAtLeast(road, QTime(10, 49)); }, 400000));
    ASSERT_EQ(road.logLinesWith(kThreeRefusals), 1) << road.requestsText() << allLines(road);

    // The fourth exit reaches the broker and works there; the broker refuses to cancel it.
    const int refusedAndTaken = ordersAtTheBroker(road);
    ASSERT_TRUE(road.runUntil(
        [&] { return ordersAtTheBroker(road) > refusedAndTaken || clockAtLeast(road, QTime(10, 49)); },
        400000));
    ASSERT_EQ(ordersAtTheBroker(road), refusedAndTaken + 1) << road.requestsText() << eventLogTail(road);
    ASSERT_EQ(road.brokerOrders().last().toObject().value(QStringLiteral("fillshares")).toInteger(), 0);
    ASSERT_TRUE(road.simBroker(QStringLiteral("/sim/broker/mode?op=CancelOrder&answer=not-ok")));
    const std::int32_t exitNo = road.entry().SquareOffRefused.RequestNo;
    ASSERT_NE(exitNo, 0);

    // Past the minute at which the next exit would be due, the one taken still works: no other
    // exit is made, and the trader is not told that none could be sent.
    const QString notSent = QStringLiteral("its exit could not be sent");
    EXPECT_EQ(ordersWithin(road, 100), 0) << road.requestsText() << eventLogTail(road);
    EXPECT_EQ(road.brokerOrders().last().toObject().value(QStringLiteral("fillshares")).toInteger(), 0)
        << "the exit was to work to past the retry's minute";
    EXPECT_EQ(road.logLinesWith(notSent), 0) << allLines(road);
    EXPECT_EQ(road.entry().SquareOffRefused.RequestNo, exitNo)
        << "the square-off no longer follows its exit at the broker";

    // The broker turns healthy: the exit fills, and that one exit closes the position, at the broker
    // and here.
    ASSERT_TRUE(road.healBrokerAt(road.clock->now()));
    ASSERT_TRUE(road.runUntil(
        [&] {
            return (road.entry().NetQty == 0 && road.nothingWorking()) || clockAtLeast(road, QTime(10, 50));
        },
        400000));
    EXPECT_EQ(road.heldAtTheBroker(), 0) << road.requestsText() << eventLogTail(road);
    EXPECT_EQ(road.entry().NetQty, 0) << road.requestsText();
    EXPECT_EQ(road.brokerOrders().last().toObject().value(QStringLiteral("fillshares")).toInteger(), held);
    EXPECT_EQ(road.logLinesWith(notSent), 0) << allLines(road);
    road.expectPositionsAreTheBrokers();
}

}  // namespace squareoffretry
}  // namespace zentor::e2e
