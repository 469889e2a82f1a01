// What the program says and does when the trader quits or disconnects while an answer of the broker's
// is awaited, and what a box waiting for the trader holds back, end to end on the simulator's broker
// through the real main window: the lines are true of what is known (an order on its way, a lost
// answer, a cancel whose answer never came), the teardown never runs under a step that waits, and
// the positions and figures never wait for a box.

#include "orders/OrderPipeline.h"
#include "shell/MdlStatusbar.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadFixture.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <QEventLoop>
#include <QFile>
#include <QStatusBar>
#include <QTimer>
#include <csignal>
#include <set>
#include <gtest/gtest.h>

namespace zentor::e2e {
namespace {

const OrderRequest* lastRequest(const Road& road) {
    const OrderRequestState& r = road.main->robotTrading().orders().Requests();
    return r.requestUpperBound() > 0 ? &r.request(r.requestUpperBound()) : nullptr;
}

// The trader's morning by hand at Zebu with BUY 50 of the NIFTY future (`nifty`) filled at the broker.
void HoldFiftyAtTheBroker(Road& road, std::int32_t& nifty) {
    ASSERT_NO_FATAL_FAILURE(StartTradingNiftyByHand(road, 50, nifty));
    ASSERT_TRUE(road.traderOrders(QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty == 50 && road.nothingWorking(); }, 30000))
        << road.requestsText() << road.logTail();
}

// The trader's BUY works at the broker, followed by its order number.
void ABuyWorksAtTheBroker(Road& road) {
    ASSERT_TRUE(road.simPost(road.simBrokerPath() + QStringLiteral("/mode?next=work&seconds=3600&side=B")));
    ASSERT_TRUE(road.traderOrders(QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil(
        [&] {
            const OrderRequest* r = lastRequest(road);
            return r && r->Status == OrderStatuses::Process && r->BrokerOrderNo != 0;
        },
        30000))
        << road.requestsText() << road.logTail();
}

// The trader's morning by hand at Zebu (the NIFTY future's symbol in `symbol`); the broker answers
// the next placement as `placement` asks ("booked-hang": books it and never answers) and its book
// cannot be read, so a placement whose answer is lost cannot be found.
void TheNextAnswerGoesAndTheBookCannotBeRead(Road& road, const char* placement, QString& symbol) {
    std::int32_t nifty = 0;
    ASSERT_NO_FATAL_FAILURE(StartTradingNiftyByHand(road, 50, nifty));
    symbol = road.entry().TradingSymbol;
    ASSERT_TRUE(road.simBroker(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=") + QString::fromLatin1(placement) +
                               QStringLiteral("&times=1")));
    ASSERT_TRUE(road.simBroker(QStringLiteral("/sim/broker/mode?op=OrderBook&answer=html-503")));
}

// How the trader ends the program while the broker's answer to a placement is awaited.
enum class Ending { QuitQuestion, StopSignal };

struct QuitCase {
    const char* name;
    Ending ending;
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

class QuitInsideTheWait : public ::testing::TestWithParam<QuitCase> {};

// The trader's BUY goes to the broker, which books it and never answers; its book cannot be read
// either, so the order's fate stays unknown. The Quit (or a stop signal) comes inside the program's
// wait for that answer: the question names the order on its way, the teardown runs only once the wait
// has returned (never under it, on windows and tables it frees), and the next start, not connected,
// says the order's fate is unknown.
TEST_P(QuitInsideTheWait, EndsOnceTheWaitHasReturned) {
    Road road(WithoutSquareOffInTheMorning());
    QString symbol;
    ASSERT_NO_FATAL_FAILURE(TheNextAnswerGoesAndTheBookCannotBeRead(road, "booked-hang", symbol));

    bool asked = false;
    bool ended = false;
    bool endedOnItsWay = false;
    QObject::connect(road.main.get(), &MDIMain::applicationEnded, [&] {
        ended = true;
        endedOnItsWay = PlacementOnItsWay(road);
    });
    QTimer hand;
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (asked || !PlacementOnItsWay(road)) return;
        asked = true;
        if (GetParam().ending == Ending::QuitQuestion) {
            road.main->Form_Unload(1);  // answered "Quit"
        } else {
            road.main->QuitOnSignal(SIGTERM);
        }
    });
    hand.start(2);
    ASSERT_TRUE(road.traderOrders(QStringLiteral("BUY")));
    // The robot's tick places it from the event loop at the top, as in the program's own run.
    QEventLoop top;
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, &top, [&] {
        road.pacer->follow();
        if (ended || (asked && !PlacementOnItsWay(road))) top.quit();
    });
    done.start(5);
    QTimer::singleShot(60000, &top, &QEventLoop::quit);
    top.exec();
    hand.stop();
    ASSERT_TRUE(asked) << road.requestsText();
    ASSERT_TRUE(road.runUntil([&] { return ended; }, 30000)) << road.logTail();
    EXPECT_FALSE(endedOnItsWay) << "the program was torn down inside its wait for the broker";
    if (GetParam().ending == Ending::QuitQuestion) {
        EXPECT_EQ(road.boxes.filter(QStringLiteral("Are you sure to Quit?"))
                      .filter(QStringLiteral("Order on its way to the broker, its answer awaited: BUY ") + symbol +
                              QStringLiteral(" 50"))
                      .size(),
                  1)
            << road.boxes.join(u'\n').toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(road.startAgainAfterItEnded());
    EXPECT_EQ(road.logLinesWith(QStringLiteral("At the last quit the fate at the broker of an order this system sent "
                                               "was unknown: Order working: BUY ") +
                                symbol + QStringLiteral(" 50 (state unknown)")),
              1)
        << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("At the last quit the broker still held")), 0) << road.logTail();
}

INSTANTIATE_TEST_SUITE_P(RoadQuit, QuitInsideTheWait,
                         ::testing::Values(QuitCase{"TheQuestion", Ending::QuitQuestion},
                                           QuitCase{"AStopSignal", Ending::StopSignal}),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

// The trader's BUY reaches the broker and its answer is lost; the broker's book cannot be read to
// find it. Disconnected then, the order's fate is said to be unknown, never "at the broker".
TEST(RoadLostAnswer, ADisconnectSaysTheOrdersFateIsUnknown) {
    Road road(WithoutSquareOffInTheMorning());
    QString symbol;
    ASSERT_NO_FATAL_FAILURE(TheNextAnswerGoesAndTheBookCannotBeRead(road, "drop", symbol));
    ASSERT_TRUE(road.traderOrders(QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil([&] { return road.requestsIn(OrderStatuses::Unknown) == 1; }, 30000))
        << road.requestsText() << road.logTail();
    TraderDisconnects(road);
    ASSERT_FALSE(road.program->tradeManager().BrokerConnected);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Of unknown fate at the disconnect: BUY ") + symbol +
                                QStringLiteral(" 50: its placement's answer was lost")),
              1)
        << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("At the broker without an order number")), 0) << road.logTail();
}

class CancelAnswerLost : public ::testing::TestWithParam<std::int16_t> {};

// The trader's BUY works at the broker; the trader cancels it, and the broker cancels it but its
// answer never comes; the trader disconnects inside that wait. The line says the answer could not
// be read, never that the broker did not cancel, and the order is read on to its end: cancelled.
TEST_P(CancelAnswerLost, IsNotCalledRefused) {
    Road road(WithoutSquareOffInTheMorning());
    road.brokerId = GetParam();
    std::int32_t nifty = 0;
    ASSERT_NO_FATAL_FAILURE(StartTradingNiftyByHand(road, 50, nifty));
    ASSERT_NO_FATAL_FAILURE(ABuyWorksAtTheBroker(road));
    const QString order = BrokerOrderNoText(lastRequest(road)->BrokerOrderNo);
    ASSERT_TRUE(road.simBroker(QStringLiteral("/sim/broker/mode?op=CancelOrder&answer=booked-hang&times=1")));

    bool disconnected = false;
    QTimer hand;
    QObject::connect(&hand, &QTimer::timeout, [&] {
        const OrderRequest* r = lastRequest(road);
        if (disconnected || !r || !r->CancelAsked || r->CancelConfirmed) return;
        disconnected = true;
        TraderDisconnects(road);
    });
    hand.start(2);
    road.tradeManager->selectMainTab(FrmTradeManager::KeyOrderBook());
    road.tradeManager->timTimer_RoboTrade_Timer();
    road.tradeManager->menuItem(QStringLiteral("mnuCancelALLOrder"))->trigger();
    hand.stop();
    ASSERT_TRUE(disconnected) << road.requestsText() << road.logTail();
    ASSERT_TRUE(road.runUntil([&] { return road.nothingWorking(); }, 30000)) << road.requestsText() << road.logTail();
    EXPECT_EQ(lastRequest(road)->Status, OrderStatuses::Canceled) << road.requestsText();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("The broker did not cancel")), 0) << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("The broker's answer to the cancel of order ") + order), 1)
        << road.logTail();
    road.expectPositionsAreTheBrokers();
}

INSTANTIATE_TEST_SUITE_P(RoadCancelAnswer, CancelAnswerLost, ::testing::Values(BrokerIds::Zebu, BrokerIds::Nuvama),
                         [](const ::testing::TestParamInfo<std::int16_t>& info) {
                             return std::string(info.param == BrokerIds::Nuvama ? "Nuvama" : "Zebu");
                         });

// A position this system opened at the broker earlier in the day; the program started again
// connects. While the connect's box waits for the trader, the position is already taken in from the
// broker's book of the day.
TEST(RoadConnectBox, TheBooksDayIsTakenInBeforeTheBox) {
    Road road(WithoutSquareOffInTheMorning());
    std::int32_t nifty = 0;
    ASSERT_NO_FATAL_FAILURE(HoldFiftyAtTheBroker(road, nifty));
    ASSERT_NO_FATAL_FAILURE(road.restart());

    std::int32_t heldAtTheBox = -1;
    road.beforeAnswer = [&](const QString& text) {
        if (!text.contains(QLatin1String("trading service has been started"), Qt::CaseInsensitive)) return true;
        heldAtTheBox = 0;
        const TradeManagerState& state = road.program->tradeManager();
        for (std::int32_t t = 1; t <= state.upperBound(); ++t)
            if (state.at(t).ScripID == nifty && state.at(t).PositionAtBroker) heldAtTheBox = state.at(t).NetQty;
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    EXPECT_EQ(heldAtTheBox, 50) << road.boxes.join(u'\n').toStdString() << road.logTail();
    road.expectPositionsAreTheBrokers();
}

// The broker's session expires while an order of the trader's works there and a position is held;
// the robot's tick reads the order, learns it, and opens the box that says so. While that box waits
// for the trader, the live P/L of the position held and the status bar's figure of it go on with
// the market.
TEST(RoadHeldBox, TheFiguresGoOnWhileABoxOfTheRobotsTickWaits) {
    Road road(WithoutSquareOffInTheMorning());
    std::int32_t nifty = 0;
    ASSERT_NO_FATAL_FAILURE(HoldFiftyAtTheBroker(road, nifty));
    // A second BUY works at the broker: the robot's tick reads it.
    ASSERT_NO_FATAL_FAILURE(ABuyWorksAtTheBroker(road));

    // The box's own event loop runs the program while it is open: what the trader sees is looked at
    // from the hand that answers the box, which leaves it open for a few seconds of the market.
    const TradeManagerState& state = road.program->tradeManager();
    auto* bar = qobject_cast<StatusBar*>(road.main->findChild<QStatusBar*>(QStringLiteral("StatusBar")));
    ASSERT_NE(bar, nullptr);
    std::set<double> seen;
    double atTheBox = 0;
    int looks = 0;
    bool newFigureShown = false;  // the status bar showed a live P/L other than the one at the box
    road.beforeAnswer = [&](const QString& text) {
        if (!text.contains(QLatin1String("session has expired"))) return true;
        if (seen.empty()) atTheBox = state.LiveNetPL;
        seen.insert(state.LiveNetPL);
        if (state.LiveNetPL != atTheBox && bar->panel(4)->drawnText() == QString::number(state.LiveNetPL))
            newFigureShown = true;
        return (seen.size() >= 4 && newFigureShown) || ++looks >= 200;
    };
    ASSERT_TRUE(road.simBroker(QStringLiteral("/sim/broker/expire")));
    ASSERT_TRUE(road.runUntil([&] { return !state.BrokerConnected && looks > 0; }, 30000)) << road.logTail();
    road.run(200);
    EXPECT_GE(seen.size(), 4u) << "the live P/L stood still while the box was open, " << looks << " looks";
    EXPECT_TRUE(newFigureShown) << "the status bar did not show the live P/L while the box was open";
}

}  // namespace
}  // namespace zentor::e2e
