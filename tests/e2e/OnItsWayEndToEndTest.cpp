// A trader's click while a placement's answer is awaited, end to end on the simulator's broker
// through the real main window. The broker takes the order and holds its answer open (the program's
// wait for it lets the trader's click run); the order may be at the broker, so whatever the click
// does treats it as there and follows it to its fate: a disconnect never calls it "not sent", a
// cancel waits for the broker's word, an EXIT sizes on what the broker ends up holding. The broker's
// fill is booked, the square-off sends no second exit of a position an exit already closed, and the
// broker ends flat with the program's book its own.

#include "orders/OrderPipeline.h"
#include "shell/BrokerDesk.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadFixture.h"
#include "tools/demo/DemoHand.h"
#include "tradewindow/windows/FrmToolbarRoboticTrade.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <QAction>
#include <QJsonObject>
#include <QTimer>
#include <gtest/gtest.h>

namespace zentor::e2e {
namespace onitsway {


// What the trader clicks while the answer is held.
enum class Click { Disconnect, CancelPendingOrder, Exit };

void click(Road& road, Click what, std::int32_t scrip) {
    switch (what) {
        case Click::Disconnect:
            TraderDisconnects(road);
            break;
        case Click::CancelPendingOrder:
            road.tradeManager->selectMainTab(FrmTradeManager::KeyOrderBook());
            road.tradeManager->timTimer_RoboTrade_Timer();
            road.tradeManager->menuItem(QStringLiteral("mnuCancelALLOrder"))->trigger();
            break;
        case Click::Exit:
            road.traderExits(scrip);
            break;
    }
}

// The simulated broker's net quantity of the day, and how many SELL orders it took.
struct AtBroker {
    qint64 net = 0;
    int sells = 0;
};
AtBroker atBroker(Road& road) {
    AtBroker b;
    b.net = road.heldAtTheBroker();
    for (const QJsonValue& v : road.brokerOrders()) {
        const QJsonObject o = v.toObject();
        b.sells += o.value(QStringLiteral("trantype")).toString() == QLatin1String("S") ? 1 : 0;
    }
    return b;
}

struct Held {
    const char* name;
    bool exitOnItsWay;  // the held placement is the exit SELL of a BUY held, else the opening BUY (or an add to it)
    bool holdFirst;     // a BUY 50 is held before the held placement
    Click click;
    int heldAfter;      // what the broker holds once the held placement is settled; -1: not fixed here
    std::int16_t brokerId = BrokerIds::Zebu;
};

void PrintTo(const Held& day, std::ostream* out) { *out << day.name; }

// Where `text` stands in the event log, newest first; -1 when no line holds it.
int lineIndex(const Road& road, const QString& text) {
    const QStringList lines = road.eventLines();
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text)) return i;
    return -1;
}

// What the disconnect said while the placement was on its way: its question named the order, and the
// pipeline's line on it came before the trade service's stop lines (and so before their box).
void expectTheDisconnectNamedTheOrderOnItsWay(const Road& road, const QString& side, const QString& symbol) {
    const QString order = side + u' ' + symbol + QStringLiteral(" 50");
    EXPECT_EQ(road.boxes.filter(QStringLiteral("Are you sure to disconnect")).filter(
                  QStringLiteral("Order on its way to the broker, its answer awaited: ") + order).size(),
              1)
        << road.boxes.join(u'\n').toStdString();
    const int onItsWay = lineIndex(road, QStringLiteral("On its way to the broker at the disconnect: ") + order);
    const int stopped = lineIndex(road, QStringLiteral("account service has been stopped."));
    ASSERT_GE(onItsWay, 0) << road.logTail();
    ASSERT_GE(stopped, 0) << road.logTail();
    EXPECT_GT(onItsWay, stopped) << "the trade service's stop came before the line of the order on its way\n"
                                 << road.logTail();
}

// A short day: the square-off at 10:20.
RoadOptions shortDay() {
    RoadOptions options;
    options.marketClose = QTime(10, 25);
    return options;
}

void playHeldAnswer(const Held& day) {
    Road road(shortDay());
    road.brokerId = day.brokerId;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    const std::int32_t nifty = DemoHand::FindNiftyFuture(*road.program);
    road.setQuantity(nifty, 50);
    ASSERT_NO_FATAL_FAILURE(road.openTradedCharts({nifty}));
    const TradeManagerState& state = road.program->tradeManager();
    if (day.holdFirst) {
        ASSERT_TRUE(road.traderOrders(QStringLiteral("BUY")));
        ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty == 50 && road.nothingWorking(); }, 30000))
            << road.requestsText() << road.logTail();
    }

    // The broker takes the next placement and holds its answer; the trader clicks meanwhile.
    const qsizetype taken = road.brokerOrders().size();
    ASSERT_TRUE(road.simBroker(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=booked-hang&times=1")));
    bool clicked = false;
    QTimer hand;
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (clicked || !PlacementOnItsWay(road)) return;
        clicked = true;
        click(road, day.click, nifty);
    });
    hand.start(2);
    ASSERT_TRUE(road.traderOrders(day.exitOnItsWay ? QStringLiteral("SELL") : QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil([&] { return clicked && !PlacementOnItsWay(road); }, 60000))
        << road.requestsText() << road.logTail();
    hand.stop();
    // (A machine too loaded to write the placement within the program's wait leaves nothing here.)
    ASSERT_EQ(road.brokerOrders().size(), taken + 1) << "the broker did not take the held placement";
    // Its fate is the broker's: the lookup finds the order the broker took, and its fill is booked.
    ASSERT_TRUE(road.runUntil([&] { return road.nothingWorking(); }, 60000)) << road.requestsText() << road.logTail();
    road.run(500);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Cancelled, not sent before the broker account disconnected: ") +
                                (day.exitOnItsWay ? QStringLiteral("SELL") : QStringLiteral("BUY"))),
              0)
        << road.logTail();
    if (day.click == Click::Disconnect) {
        ASSERT_NO_FATAL_FAILURE(expectTheDisconnectNamedTheOrderOnItsWay(
            road, day.exitOnItsWay ? QStringLiteral("SELL") : QStringLiteral("BUY"), road.entry().TradingSymbol));
    }
    if (day.click == Click::Disconnect && day.exitOnItsWay) {
        // The position was named with the exit on its way: to be checked with the broker, never closed.
        EXPECT_EQ(road.logLinesWith(QStringLiteral("close it with the broker if needed")), 0) << road.logTail();
        EXPECT_EQ(road.logLinesWith(QStringLiteral("Position left open at the broker: BUY ") + road.entry().TradingSymbol +
                                    QStringLiteral(" 50 @ ")),
                  road.logLinesWith(QStringLiteral("check it with the broker before closing it")))
            << road.logTail();
        // The exit filled after the disconnect: nothing is left to close, and no line says to.
        const int filled = road.logLinesWith(QStringLiteral("Filled at the broker after the account was disconnected: SELL"));
        EXPECT_EQ(road.logLinesWith(QStringLiteral("Nothing of ") + road.entry().TradingSymbol +
                                    QStringLiteral(" is left open at the broker.")),
                  filled)
            << road.logTail();
    }
    const AtBroker held = atBroker(road);
    if (day.heldAfter >= 0) {
        EXPECT_EQ(held.net, day.heldAfter) << road.requestsText();
    }
    road.expectPositionsAreTheBrokers();
    if (day.click == Click::Disconnect && !day.exitOnItsWay) {
        // Filled while the account was disconnected: named in red as the broker holds it.
        EXPECT_EQ(road.logLinesWith(QStringLiteral("Position left open at the broker: BUY ") +
                                    road.entry().TradingSymbol + QStringLiteral(" 50 @")),
                  1)
            << road.logTail();
    }

    // Connected again to the square-off: one exit of what is held, none of what an exit closed.
    if (!state.BrokerConnected) {
        ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    }
    ASSERT_TRUE(road.runUntilSquaredOff()) << road.requestsText() << road.logTail();
    road.run(1000);
    const AtBroker end = atBroker(road);
    EXPECT_EQ(end.net, 0) << road.requestsText();
    EXPECT_EQ(end.sells, held.sells + (held.net > 0 ? 1 : 0)) << road.requestsText();
    road.expectPositionsAreTheBrokers();
}

class DisconnectWhileOnItsWay : public ::testing::TestWithParam<Held> {};
class ClickWhileOnItsWay : public ::testing::TestWithParam<Held> {};

TEST_P(DisconnectWhileOnItsWay, FollowsTheOrderToItsFate) { playHeldAnswer(GetParam()); }
TEST_P(ClickWhileOnItsWay, FollowsTheOrderToItsFate) { playHeldAnswer(GetParam()); }

std::string heldName(const ::testing::TestParamInfo<Held>& info) { return info.param.name; }

// At each broker: a placement on its way is followed alike whatever the broker's dialect.
INSTANTIATE_TEST_SUITE_P(
    RoadOnItsWay, DisconnectWhileOnItsWay,
    ::testing::Values(Held{"TheOpening", false, false, Click::Disconnect, 50, BrokerIds::Zebu},
                      Held{"TheExitOfAPositionHeld", true, true, Click::Disconnect, 0, BrokerIds::Zebu},
                      Held{"TheOpeningAtFlattrade", false, false, Click::Disconnect, 50, BrokerIds::Flattrade},
                      Held{"TheExitOfAPositionHeldAtFlattrade", true, true, Click::Disconnect, 0, BrokerIds::Flattrade},
                      Held{"TheOpeningAtBNRathi", false, false, Click::Disconnect, 50, BrokerIds::BNRathi},
                      Held{"TheExitOfAPositionHeldAtBNRathi", true, true, Click::Disconnect, 0, BrokerIds::BNRathi},
                      Held{"TheOpeningAtNuvama", false, false, Click::Disconnect, 50, BrokerIds::Nuvama},
                      Held{"TheExitOfAPositionHeldAtNuvama", true, true, Click::Disconnect, 0, BrokerIds::Nuvama}),
    heldName);
INSTANTIATE_TEST_SUITE_P(RoadOnItsWay, ClickWhileOnItsWay,
                         ::testing::Values(Held{"CancelPendingOrderOverTheOpening", false, false,
                                                Click::CancelPendingOrder, 50},
                                           Held{"ExitOverAnAdd", false, true, Click::Exit, -1}),
                         heldName);

}  // namespace onitsway
}  // namespace zentor::e2e
