// The square-off's red lines at the close, end to end on the simulator's broker through the real
// main window: every position the broker holds after the close is named, and the reason given is
// true of what the program did (an exit said not to have filled was sent and taken by the broker).

#include "orders/OrderPipeline.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadDraws.h"
#include "tests/e2e/RoadFixture.h"
#include "tools/demo/DemoHand.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "tradewindow/views/TradeCommands.h"
#include "tradewindow/windows/FrmToolbarRoboticTrade.h"

#include <QAbstractButton>
#include <QJsonObject>
#include <QTimer>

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

// The robot's exit loses its answer and reaches the broker only later, which refuses it; the program
// has called it not placed. The trader disconnects and connects again: the broker's book of the day,
// read at the connect, shows the order refused. That is its end: it is not followed as working
// (the broker's reads of single orders fail to the close), and nothing is left working at the
// day's end that the broker ended long before.
TEST(RoadSquareOffLines, AnOrderFoundRefusedInTheBrokersBookIsNotFollowedAsWorking) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    const TradeManagerState& state = road.program->tradeManager();
    const OrderRequestState& requests = road.main->robotTrading().orders().Requests();
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty > 0 && road.nothingWorking(); }, 120000))
        << road.requestsText();
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=booked-late&seconds=90&times=1")));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=reject&emsg=RMS:Margin%20Exceeds")));
    ASSERT_TRUE(road.runUntil([&] { return road.logLinesWith(QStringLiteral("whose answer was lost was not placed")) > 0; },
                              300000))
        << road.requestsText() << allLines(road);
    std::int32_t n = requests.requestUpperBound();
    while (n > 0 && requests.request(n).PlacedRemarks.isEmpty()) --n;
    ASSERT_GT(n, 0);
    const QString tag = requests.request(n).PlacedRemarks;

    // Disconnected from the account button; the order reaches the broker, which refuses it.
    FrmToolbarRoboticTrade* toolbar = road.main->RobotTradeToolbar();
    toolbar->button(1)->click();
    ASSERT_FALSE(state.BrokerConnected);
    QString number;
    ASSERT_TRUE(road.runUntil(
        [&] {
            for (const QJsonValue& v : road.brokerOrders()) {
                const QJsonObject o = v.toObject();
                if (o.value(QStringLiteral("remarks")).toString() == tag &&
                    o.value(QStringLiteral("status")).toString() == QLatin1String("REJECTED"))
                    number = o.value(QStringLiteral("norenordno")).toString();
            }
            return !number.isEmpty();
        },
        120000))
        << "the late order never reached the broker refused";
    // From now on no read of a single order answers.
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=SingleOrdHist&answer=html-503&times=100000")));
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_TRUE(road.runUntil([&] { return requests.request(n).BrokerOrderNo != 0; }, 60000)) << road.requestsText();
    road.run(3000);
    EXPECT_EQ(requests.request(n).Status, OrderStatuses::Rejected) << road.requestsText();
    EXPECT_EQ(BrokerOrderNoText(requests.request(n).BrokerOrderNo), number);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("called not placed is order ") + number +
                                QStringLiteral(", which the broker refused with nothing filled.")),
              1)
        << allLines(road);

    // The reads answer again: the position is squared off, and the day ends with the broker's book.
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=SingleOrdHist&answer=ok")));
    ASSERT_TRUE(road.runUntilSquaredOff()) << road.requestsText() << allLines(road);
    road.expectPositionsAreTheBrokers();
}

// The side of the orders that close the robot's position, in the simulator's letters.
QString closingLetter(Road& road) {
    return road.entry().NetSide == QLatin1String("BUY") ? QStringLiteral("S") : QStringLiteral("B");
}

// Holds the robot's position at the broker with nothing working.
void holdAPosition(Road& road) {
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty > 0 && road.nothingWorking(); }, 120000))
        << road.requestsText();
}

bool clockAtLeast(Road& road, QTime t) { return road.clock->now().time() >= t; }

// A square-off exit the broker took works there, unfilled: the broker refuses every placement until
// the square-off begins (the robot's entries stop), then takes its exit once and leaves it working.
void squareOffExitWorks(Road& road) {
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=not-ok&emsg=RMS%3ABlocked")));
    ASSERT_TRUE(road.runUntil(
        [&] { return road.logLinesWith(QStringLiteral("will automatically close at the current robot trade in NFO")) > 0; },
        400000));
    ASSERT_GT(road.entry().NetQty, 0);
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=work&seconds=3600&side=") + closingLetter(road)));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=ok")));
    const OrderRequestState& requests = road.main->robotTrading().orders().Requests();
    const auto exitWorking = [&] {
        for (std::int32_t n = 1; n <= requests.requestUpperBound(); ++n) {
            const OrderRequest& r = requests.request(n);
            if (r.ExitCause == ExitCauses::SquareOff && r.Status == OrderStatuses::Process && r.BrokerOrderNo != 0)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(road.runUntil(exitWorking, 90000)) << road.requestsText() << allLines(road);
}

// The broker refuses every exit of the position for its margin, naming the amounts the order needs
// and the account has, new each time. The square-off counts them as one reason: after three it
// says in red, once, why the position may be left, and sends its exit again only once a minute.
// The broker recovers: the next exit closes the position at the next minute's exit, before the close.
// (Counted to the letter, the reason never repeated: an exit every few seconds to the close; and once
// it stopped, nothing more was sent after the broker recovered.)
TEST(RoadSquareOffRefusals, ARefusalNamingNewAmountsSlowsTheSquareOffAndTheRecoveredBrokerClosesIt) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(holdAPosition(road));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=reject&times=500&amounts=1&side=") + closingLetter(road) +
                             QStringLiteral("&emsg=RMS%3AMargin%20Exceeds")));
    const QString limitLine = QStringLiteral("the broker refused its exit 3 times (RMS:Margin Exceeds, Required:");
    ASSERT_TRUE(road.runUntil([&] { return road.logLinesWith(limitLine) > 0 || clockAtLeast(road, QTime(10, 48)); },
                              400000));
    ASSERT_EQ(road.logLinesWith(limitLine), 1)
        << "the square-off never slowed down: " << road.requestsIn(OrderStatuses::Rejected) << " orders refused\n"
        << allLines(road);
    EXPECT_GE(road.entry().SquareOffRefused.Count, 3);
    EXPECT_TRUE(road.entry().PositionOpen);

    // Half a simulated minute: no exit goes, nothing more is written of it.
    const int refused = road.requestsIn(OrderStatuses::Rejected);
    road.run(500);
    EXPECT_EQ(road.requestsIn(OrderStatuses::Rejected), refused) << road.requestsText();

    // The broker recovers: the square-off's next exit, a minute after the last, closes the position.
    const QDateTime healed = road.clock->now();
    ASSERT_TRUE(road.healBrokerAt(healed));
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty == 0 && road.nothingWorking(); }, 60000))
        << road.requestsText() << allLines(road);
    // The minute between two exits is counted on the server's clock, which the feed's times set and
    // which can fall behind the program's on a busy machine (80 and 88 s seen, ten copies at once
    // beside eight busy loops): within two minutes, and before the close.
    EXPECT_LE(healed.secsTo(road.clock->now()), 120)
        << "healed at " << healed.toString(QStringLiteral("hh:mm:ss")).toStdString() << "\n"
        << road.requestsText() << allLines(road);
    EXPECT_LT(road.clock->now().time(), QTime(10, 50));
    EXPECT_EQ(road.logLinesWith(QStringLiteral("the broker refused its exit")), 1) << allLines(road);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Position left open at the broker after the square-off")), 1)
        << allLines(road);
    road.expectPositionsAreTheBrokers();
    EXPECT_EQ(road.heldAtTheBroker(), 0) << "the broker holds a position after the recovery";
}

// The broker refuses every order at its placement. Once the square-off has begun, it takes one exit,
// which works there unfilled and is cancelled here after a minute; every exit after it is refused at
// its placement again, for a margin the broker names anew each time. The refusals at the placement
// are counted as the square-off's: the line at the close says the broker refused its exit N times and
// why, not that the market closed before its exit filled (the one the broker took was cancelled long
// before the close), nor that it never reached the broker.
TEST(RoadSquareOffClose, TheCloseSaysTheExitsWereRefusedAtThePlacement) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(holdAPosition(road));
    ASSERT_NO_FATAL_FAILURE(squareOffExitWorks(road));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=not-ok&amounts=1&emsg=RMS%3AMargin%20"
                                            "Exceeds")));
    const QString closed = QStringLiteral("the market closed after the broker refused its exit ");
    ASSERT_TRUE(road.runUntil([&] { return road.logLinesWith(closed) > 0 || clockAtLeast(road, QTime(10, 51)); }, 400000));
    road.run(1000);
    EXPECT_EQ(road.logLinesWith(closed), 1) << allLines(road);
    const QStringList closeLines = road.eventLines().filter(closed);
    ASSERT_FALSE(closeLines.isEmpty());
    EXPECT_TRUE(closeLines.first().contains(QStringLiteral(" times (RMS:Margin Exceeds, Required:"))) << allLines(road);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("the market closed before its exit")), 0) << allLines(road);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("never reached the broker")), 0) << allLines(road);
    EXPECT_GE(road.entry().SquareOffRefused.Total, 3);
    road.expectPositionsAreTheBrokers();
}

// The square-off's exit works unfilled at the broker; the trader presses EXIT on the Net Positions,
// which cancels it and sends the trader's own exit. The broker takes that exit and refuses it, but
// cannot show its status until after the close. The line at the close says that the broker refused
// the exit and why, never that no exit could be sent (one was, and the broker refused it).
TEST(RoadSquareOffTradersExit, ATradersExitRefusedAtTheCloseIsNamedRefused) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(holdAPosition(road));
    ASSERT_NO_FATAL_FAILURE(squareOffExitWorks(road));
    const QString letter = closingLetter(road);
    const QString held = QStringLiteral("Position left open at the broker after the square-off: ") + road.entry().BookSide +
                         u' ' + road.entry().TradingSymbol + u' ' + QString::number(road.entry().NetQty);
    const OrderRequestState& requests = road.main->robotTrading().orders().Requests();
    const auto tradersExitWorks = [&] {
        for (std::int32_t n = 1; n <= requests.requestUpperBound(); ++n) {
            const OrderRequest& r = requests.request(n);
            if (r.InitiatedBy == OrderInitiators::Customer && r.InitiationType == OrderKinds::Exit &&
                r.Status == OrderStatuses::Process && r.BrokerOrderNo != 0)
                return true;
        }
        return false;
    };

    // The trader's exit is refused at the broker; from its placement on, the broker's reads of single
    // orders fail until after the close.
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=reject&emsg=RMS%3AMargin%20Exceeds&side=") + letter));
    QTimer readsFail;
    readsFail.setInterval(0);
    QObject::connect(&readsFail, &QTimer::timeout, [&] {
        for (const OrderRequest& r : requests.OrderRequests)
            if (r.Sending && r.InitiatedBy == OrderInitiators::Customer) {
                readsFail.stop();
                EXPECT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=SingleOrdHist&answer=http&code=503")));
                return;
            }
    });
    readsFail.start();
    ASSERT_TRUE(road.traderExits(road.niftyId));
    ASSERT_TRUE(road.runUntil(tradersExitWorks, 90000)) << road.requestsText() << allLines(road);
    ASSERT_TRUE(road.runUntil([&] { return clockAtLeast(road, QTime(10, 50, 20)); }, 400000));
    EXPECT_EQ(road.logLinesWith(QStringLiteral("the market closed")), 0) << allLines(road);
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=SingleOrdHist&answer=ok")));
    ASSERT_TRUE(road.runUntil([&] { return road.logLinesWith(held + QStringLiteral(": the market closed")) > 0; }, 60000))
        << road.requestsText() << allLines(road);
    road.run(1000);
    const QStringList lines = road.eventLines().filter(held);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(": the market closed after the broker refused its exit "
                                                      "(RMS:Margin Exceeds); close it with the broker.")))
        << lines.first().toStdString() << "\n"
        << road.requestsText() << allLines(road);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("could be sent")), 0) << allLines(road);
    road.expectPositionsAreTheBrokers();
}

// The square-off's last exits lose their answers and are found not placed, after earlier exits
// reached the broker: the line at the close says what became of the last exit the broker saw (refused
// for its margin, or taken, worked unfilled and cancelled here), never that the market closed before
// an exit could be sent.
TEST(RoadSquareOffLastExit, TheCloseSpeaksOfTheLastExitTheBrokerSawNotOfOneLostAfterIt) {
    struct Case {
        const char* what;
        bool refused;          // the broker refuses the exits (else it takes them, and they work unfilled)
        const char* expected;  // the close's reason
    };
    const Case cases[] = {
        {"exits refused for margin", true, "the market closed after the broker refused its exit "},
        {"an exit taken that worked unfilled and was cancelled", false,
         "the market closed after its last exit worked unfilled at the broker and was cancelled; close it with the broker."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Road road;
        ASSERT_NO_FATAL_FAILURE(holdAPosition(road));
        const QString held = QStringLiteral("Position left open at the broker after the square-off: ") + road.entry().NetSide +
                             u' ' + road.entry().TradingSymbol + u' ' + QString::number(road.entry().NetQty);
        ASSERT_TRUE(road.simPost(c.refused ? QStringLiteral("/sim/broker/mode?next=reject&times=500&amounts=1&emsg=RMS%3AMargin%20"
                                                            "Exceeds&side=") + closingLetter(road)
                                           : QStringLiteral("/sim/broker/mode?working=OPEN&then=stay")));
        // The square-off's exits reach the broker for two minutes; from then on their answers are lost
        // and nothing of them is taken.
        ASSERT_TRUE(road.runUntil([&] { return clockAtLeast(road, QTime(10, 47)); }, 400000));
        ASSERT_GE(road.brokerOrders().size(), 2) << road.requestsText() << allLines(road);
        ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=drop")));
        ASSERT_TRUE(road.runUntil([&] { return clockAtLeast(road, QTime(10, 51, 30)) && road.nothingWorking(); }, 400000))
            << road.requestsText() << allLines(road);
        road.run(1000);
        // The event log's lines, newest first: the last said of the position.
        const QStringList lines = road.eventLines().filter(held);
        ASSERT_FALSE(lines.isEmpty()) << allLines(road);
        EXPECT_TRUE(lines.first().contains(QString::fromUtf8(c.expected))) << lines.first().toStdString() << "\n"
                                                                           << road.requestsText() << allLines(road);
        EXPECT_FALSE(lines.first().contains(QStringLiteral("could be sent"))) << lines.first().toStdString();
        road.expectPositionsAreTheBrokers();
    }
}

// The square-off's exit works unfilled at the broker, which refuses every cancel of it ("ORA:Order is
// being modified") until the close: the exit works on to the close, and only the close's cancel is
// taken. The line at the close says the market closed before its exit filled, never that the exit
// was cancelled while the market was open (it was said so after the first cancel the broker refused).
TEST(RoadSquareOffStaleExit, AnExitWhoseCancelsTheBrokerRefusedHadNotFilledAtTheClose) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(holdAPosition(road));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=CancelOrder&answer=not-ok&emsg=ORA%3AOrder%20is%20being%20"
                                            "modified")));
    ASSERT_NO_FATAL_FAILURE(squareOffExitWorks(road));
    const QString held = QStringLiteral("Position left open at the broker after the square-off: ") + road.entry().BookSide +
                         u' ' + road.entry().TradingSymbol + u' ' + QString::number(road.entry().NetQty);
    ASSERT_TRUE(road.runUntil([&] { return clockAtLeast(road, QTime(10, 50)); }, 400000));
    ASSERT_GE(road.logLinesWith(QStringLiteral("The broker did not cancel order ")), 1)
        << "no cancel as stale reached the broker before the close\n"
        << road.requestsText() << allLines(road);
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=CancelOrder&answer=ok")));
    ASSERT_TRUE(road.runUntil([&] { return road.logLinesWith(held) > 0 && road.nothingWorking(); }, 120000))
        << road.requestsText() << allLines(road);
    road.run(1000);
    const QStringList lines = road.eventLines().filter(held);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(": the market closed before its exit filled; close it with the broker.")))
        << lines.first().toStdString() << "\n"
        << road.requestsText() << allLines(road);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("was cancelled")), 0) << allLines(road);
    road.expectPositionsAreTheBrokers();
}

// The square-off's exit is held up on its way: the broker refuses its first placement for its request
// limit, and takes it half a minute later (a minute after it was made). It works there a minute
// before it is cancelled as stale, counted from when the broker took it (before, it was cancelled in
// the moment the broker took it, its minute counted from its making), and the next exit closes the
// position.
TEST(RoadSquareOffStaleExit, AnExitHeldUpOnItsWayWorksAMinuteAtTheBrokerBeforeItIsCancelled) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(holdAPosition(road));
    // Every placement is refused until the square-off begins: the robot opens nothing more.
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=not-ok&emsg=RMS%3ABlocked")));
    ASSERT_TRUE(road.runUntil(
        [&] { return road.logLinesWith(QStringLiteral("will automatically close at the current robot trade in NFO")) > 0; },
        400000));
    ASSERT_GT(road.entry().NetQty, 0);
    const QString letter = closingLetter(road);
    const int before = road.brokerOrders().size();
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=work&seconds=3600&side=") + letter));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=ok")));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=rate-limit&times=1")));
    QJsonObject exit;
    ASSERT_TRUE(road.runUntil(
        [&] {
            const QJsonArray orders = road.brokerOrders();
            if (orders.size() > before) exit = orders.at(before).toObject();
            return !exit.isEmpty();
        },
        120000))
        << road.requestsText() << allLines(road);
    ASSERT_EQ(road.logLinesWith(QStringLiteral("not taken: the broker's request limit is exceeded")), 1) << allLines(road);
    const QString number = exit.value(QStringLiteral("norenordno")).toString();
    const QDateTime taken = QDateTime::fromString(exit.value(QStringLiteral("time")).toString(),
                                                  QStringLiteral("dd-MM-yyyy hh:mm:ss"));
    ASSERT_TRUE(taken.isValid()) << exit.value(QStringLiteral("time")).toString().toStdString();
    const auto cancelsAsked = [&] {
        int n = 0;
        for (const QJsonValue& v : road.simJson(QStringLiteral("/sim/broker/requests"))) {
            const QJsonObject request = v.toObject();
            n += request.value(QStringLiteral("path")).toString().contains(QStringLiteral("CancelOrder")) &&
                 request.value(QStringLiteral("body")).toString().contains(number);
        }
        return n;
    };
    ASSERT_TRUE(road.runUntil([&] { return road.clock->now() >= taken.addSecs(45); }, 120000));
    EXPECT_EQ(cancelsAsked(), 0) << "cancelled within 45 s of the broker taking it at "
                                 << taken.toString(QStringLiteral("hh:mm:ss")).toStdString() << "\n"
                                 << road.requestsText() << allLines(road);
    ASSERT_TRUE(road.runUntilSquaredOff()) << road.requestsText() << allLines(road);
    EXPECT_GE(cancelsAsked(), 1) << road.requestsText();
    EXPECT_LT(road.clock->now().time(), QTime(10, 50));
    road.expectPositionsAreTheBrokers();
}

// Past the square-off time (10:45, five minutes before the close) the trader's BUY or SELL on the
// side of the position the robot held, from the Stock Manager's order bar: it would open or add to a
// position there that the square-off must then close, and while it worked the square-off's exit
// would wait for it. It is refused with its reason, nothing of it reaches the broker, and the
// square-off closes what is held (before, the order was accepted and sent).
TEST(RoadSquareOffTime, PastTheSquareOffTimeATradersOpeningIsRefusedWithItsReason) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    const OrderRequestState& requests = road.main->robotTrading().orders().Requests();
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty > 0 && road.nothingWorking(); }, 120000))
        << road.requestsText();
    ASSERT_TRUE(road.runUntil([&] { return road.program->tradeManager().SquaredOffFlags.Nfo; }, 400000));
    const QString side = road.entry().BookSide.isEmpty() ? QStringLiteral("BUY") : road.entry().BookSide;
    const std::int32_t before = requests.requestUpperBound();
    ASSERT_TRUE(road.traderOrders(side));
    road.run(300);
    for (std::int32_t n = before + 1; n <= requests.requestUpperBound(); ++n)
        EXPECT_NE(requests.request(n).InitiatedBy, OrderInitiators::Customer) << road.requestsText();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Request to ") + side + u' ' + road.entry().TradingSymbol +
                                QStringLiteral(" was not sent: past the square-off time of NFO")),
              1)
        << allLines(road);
    ASSERT_TRUE(road.runUntilSquaredOff()) << road.requestsText() << allLines(road);
    road.run(1500);
    road.expectPositionsAreTheBrokers();
}

// What the trader does to a position held past the square-off time, and the order it makes: an
// addition on its side, or a reversal past it.
struct PastSquareOffClick {
    const char* what;
    bool commodity;       // on the MCX short, else on the NIFTY long
    bool netPositions;    // a button of the Net Positions row, else of the Stock Manager row
    int button;           // TradeGridColumns::Button1 or Button2
    const char* side;     // the order's side
    int quantityOfHeld;   // the trader's quantity, in times the quantity held
};

// Past the square-off time (10:25, five minutes before both markets close) the trader holds a long
// NIFTY future and a short MCX future whose square-off exits work at the broker (a slower clock
// gives the clicks time before the close). Every addition to
// either (a BUY on the long, a SELL on the short, AVG, and a reversal from either row's buttons) is
// refused with one line that gives its true reason, the square-off time of its exchange; the order
// bar adds no second line guessing another reason, and no order of the trader is made. The trader's
// EXIT still goes, and once the broker fills what works both positions are closed, as the broker's
// are. (Before, each click also wrote "Order not initialized. - Declined by the order pipeline: an
// order of it is still working.", and an addition read off a position whose side the working exit
// had cleared was declined as an exit without its reason.)
TEST(RoadSquareOffTime, PastTheSquareOffTimeEveryAdditionIsRefusedWithOneTrueLineAndExitsGo) {
    RoadOptions options;
    options.simStart = QDateTime(QDate(2026, 12, 14), QTime(10, 15));
    options.clockRate = 20;
    options.marketClose = QTime(10, 30);
    options.mcxClose = QTime(10, 30);
    Road road(options);
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    const std::int32_t nifty = DemoHand::FindNiftyFuture(*road.program);
    const std::int32_t commodity = RoadDraws::ScripOf(road.program->quotes(), {ContractKind::McxFuture, 0, 1});
    ASSERT_GT(nifty, 0);
    ASSERT_GT(commodity, 0);
    road.setQuantity(nifty, 100);
    ASSERT_NO_FATAL_FAILURE(road.openTradedCharts({nifty, commodity}));
    TradeManagerState& state = road.program->tradeManager();
    const auto entryOf = [&](std::int32_t scrip) -> TradeManagerEntry& {
        return state.at(MdlTradeManager::GetTradeManagerIndex(state, scrip));
    };
    TradeManagerEntry& longNifty = entryOf(nifty);
    TradeManagerEntry& shortCommodity = entryOf(commodity);
    ASSERT_TRUE(TraderClicksOnTheRow(road, MdlTradeManager::GetTradeManagerIndex(state, nifty), QStringLiteral("BUY")));
    ASSERT_TRUE(
        TraderClicksOnTheRow(road, MdlTradeManager::GetTradeManagerIndex(state, commodity), QStringLiteral("SELL")));
    ASSERT_TRUE(road.runUntil(
        [&] { return longNifty.NetQty > 0 && shortCommodity.NetQty > 0 && road.nothingWorking(); }, 30000))
        << road.requestsText() << allLines(road);
    ASSERT_EQ(longNifty.BookSide, QStringLiteral("BUY"));
    ASSERT_EQ(shortCommodity.BookSide, QStringLiteral("SELL"));
    const std::int32_t heldNifty = longNifty.NetQty;
    const std::int32_t heldCommodity = shortCommodity.NetQty;

    // From now on every order works at the broker until it is cancelled: the square-off's exits too.
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?working=OPEN&then=stay")));
    const auto squaringOff = [&](const char* exchange) {
        return road.logLinesWith(QStringLiteral("Request to any remaining open positions will automatically close at the "
                                                "current robot trade in ") +
                                 QLatin1String(exchange)) > 0;
    };
    ASSERT_TRUE(road.runUntil([&] { return squaringOff("NFO") && squaringOff("MCX"); }, 120000)) << allLines(road);
    ASSERT_EQ(longNifty.NetQty, heldNifty);
    ASSERT_EQ(shortCommodity.NetQty, heldCommodity);

    const OrderRequestState& requests = road.main->robotTrading().orders().Requests();
    const auto tradersOrders = [&] {
        int n = 0;
        for (std::int32_t i = 1; i <= requests.requestUpperBound(); ++i)
            n += requests.request(i).InitiatedBy == OrderInitiators::Customer ? 1 : 0;
        return n;
    };
    namespace Col = TradeGridColumns;
    const PastSquareOffClick clicks[] = {
        {"BUY on the long", false, false, Col::Button1, "BUY", 1},
        {"BUY of twice the long on it", false, false, Col::Button1, "BUY", 2},
        {"SELL past the long", false, false, Col::Button2, "SELL", 2},
        {"AVG of the long", false, true, Col::Button2, "BUY", 1},
        {"the long's closing side past it", false, true, Col::Button1, "SELL", 2},
        {"SELL on the short", true, false, Col::Button2, "SELL", 1},
        {"BUY past the short", true, false, Col::Button1, "BUY", 2},
        {"AVG of the short", true, true, Col::Button2, "SELL", 1},
        {"the short's closing side past it", true, true, Col::Button1, "BUY", 2},
    };
    for (const PastSquareOffClick& c : clicks) {
        SCOPED_TRACE(c.what);
        const std::int32_t scrip = c.commodity ? commodity : nifty;
        TradeManagerEntry& e = entryOf(scrip);
        e.Quantity = c.quantityOfHeld * (c.commodity ? heldCommodity : heldNifty);
        const QString refusal = QStringLiteral("Request to ") + QLatin1String(c.side) + u' ' + e.TradingSymbol +
                                QStringLiteral(" was not sent: past the square-off time of ") + e.Exchange +
                                QStringLiteral(" (");
        const int refused = road.logLinesWith(refusal);
        const int notInitialized = road.logLinesWith(QStringLiteral("Order not initialized"));
        const int made = tradersOrders();
        const bool clicked = c.netPositions ? TraderClicksOnTheNetPosition(road, scrip, c.button)
                                            : TraderClicksOnTheRow(road, MdlTradeManager::GetTradeManagerIndex(state, scrip),
                                                                   QLatin1String(c.side));
        ASSERT_TRUE(clicked);
        road.run(300);
        const std::string newest = road.eventLines().mid(0, 8).join(u'\n').toStdString();
        EXPECT_EQ(road.logLinesWith(refusal), refused + 1) << newest;
        EXPECT_EQ(road.logLinesWith(QStringLiteral("Order not initialized")), notInitialized) << newest;
        EXPECT_EQ(tradersOrders(), made) << road.requestsText();
    }
    longNifty.Quantity = heldNifty;
    shortCommodity.Quantity = heldCommodity;

    // The trader's EXIT of each goes; the broker then fills what works.
    for (const std::int32_t scrip : {nifty, commodity}) {
        const int made = tradersOrders();
        ASSERT_TRUE(TraderClicksOnTheNetPosition(road, scrip, Col::Button3));
        road.run(300);
        EXPECT_EQ(tradersOrders(), made + 1) << road.requestsText() << allLines(road);
    }
    ASSERT_TRUE(road.healBrokerAt(road.clock->now()));
    ASSERT_TRUE(road.runUntil(
        [&] { return longNifty.NetQty == 0 && shortCommodity.NetQty == 0 && road.nothingWorking(); }, 60000))
        << road.requestsText() << allLines(road);
    road.run(1500);
    road.expectPositionsAreTheBrokers();
}

}  // namespace squareoff
}  // namespace zentor::e2e
