// The broker's record of an order against what the program read of it, end to end on the simulator's
// jData brokers (B N Rathi, Zebu) through the real main window, the trader trading by hand.
//
// A placement whose answer is lost is found in the broker's book, where its record has already
// ended (filled), and no read of the order answers after that (every status read a gateway's 503):
// the found record is the broker's final word, and the fill is booked at once, whether the book
// showed it at the placement or only when it was looked up again. Left to a read that never
// answers, the program stayed flat while the broker held the position.
//
// A read of the order says the broker refused it, and the broker fills it: the book of the day read
// at the next connect shows it filled. Its fill is booked and the trader is told in red.
//
// Near the close, the trader's placement loses its answer while the broker's order book cannot be
// read; the broker has filled it. Found in the robot's last tick before the close, the square-off's
// exit reaches the broker in that tick (a tick later the market has closed and the position is left).
// Found only after the close, the position is named in red with what held its exit back, never as
// beside an order of unknown fate: the order's fate is known by then.
//
// The book unreadable through the square-off, the pass's read in the last tick before the close
// failing too: the square-off reads the book itself before it decides, and exits the fill it finds.

#include "orders/BrokerTable.h"
#include "orders/OrderPipeline.h"
#include "shell/RobotTrading.h"
#include "tradewindow/windows/FrmToolbarRoboticTrade.h"
#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest.h>
#include <QJsonObject>
#include <QTimer>
#include <ostream>

namespace zentor::e2e {
namespace brokerrecord {

const OrderRequestState& requestsOf(Road& road) { return road.main->robotTrading().orders().Requests(); }

// The simulated broker's status of the order placed with `tag`; empty while it has none.
QString brokerStatusOfTag(Road& road, const QString& tag) {
    for (const QJsonValue& v : road.brokerOrders())
        if (v.toObject().value(QStringLiteral("remarks")).toString() == tag)
            return v.toObject().value(QStringLiteral("status")).toString();
    return {};
}

struct Broker {
    const char* name;
    std::int16_t id;
};

void PrintTo(const Broker& broker, std::ostream* out) { *out << broker.name; }

struct FoundEnded {
    Broker broker;
    // The book could not be read at the placement: the order is found when it is looked up again.
    bool bookFirstUnread;
    const char* name;
};

void PrintTo(const FoundEnded& day, std::ostream* out) { *out << day.name; }

class FoundRecordEnded : public ::testing::TestWithParam<FoundEnded> {};

TEST_P(FoundRecordEnded, IsTheBrokersFinalWordAtOnce) {
    Road road(WithoutSquareOffInTheMorning());
    road.brokerId = GetParam().broker.id;
    std::int32_t nifty = 0;
    ASSERT_NO_FATAL_FAILURE(StartTradingNiftyByHand(road, 50, nifty));
    const TradeManagerEntry& e = road.entry();
    // The order of events forced: the placement's answer lost (the broker took it and fills it at
    // once), and no read of an order answers from now on.
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=booked-drop&times=1")));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=SingleOrdHist&answer=http&code=503")));
    if (GetParam().bookFirstUnread) {
        ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=OrderBook&answer=http&code=503&times=1")));
    }
    ASSERT_TRUE(road.traderOrders(QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil([&] { return TradersFirstOrder(road) != nullptr && !TradersFirstOrder(road)->PlacedRemarks.isEmpty(); },
                              20000))
        << road.requestsText() << road.logTail();
    const std::int32_t n = TradersFirstOrder(road)->RecordNo;
    const QString tag = TradersFirstOrder(road)->PlacedRemarks;
    ASSERT_TRUE(road.runUntil([&] { return brokerStatusOfTag(road, tag) == QLatin1String("COMPLETE"); }, 20000));

    ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 50 && road.nothingWorking(); }, 20000))
        << "the broker filled the order, the program holds " << e.NetQty << "\n"
        << road.requestsText() << road.logTail();
    const OrderRequest& r = requestsOf(road).request(n);
    EXPECT_EQ(r.Status, OrderStatuses::Complete) << road.requestsText();
    EXPECT_EQ(e.BookSide, QStringLiteral("BUY"));
    // Never a line that it is followed, nor that its status is still to be read.
    EXPECT_EQ(road.logLinesWith(QStringLiteral("; it is followed")), 0) << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("its status could not be read yet")), 0) << road.logTail();
    if (GetParam().bookFirstUnread) {
        EXPECT_EQ(road.logLinesWith(QStringLiteral(" whose answer was lost is order ") + BrokerOrderNoText(r.BrokerOrderNo) +
                                    QStringLiteral(", which the broker has filled.")),
                  1)
            << road.logTail();
    }
    road.expectPositionsAreTheBrokers();
}

INSTANTIATE_TEST_SUITE_P(
    RoadBrokerRecord, FoundRecordEnded,
    ::testing::Values(FoundEnded{{"BNRathi", BrokerIds::BNRathi}, false, "BNRathiAtThePlacement"},
                      FoundEnded{{"BNRathi", BrokerIds::BNRathi}, true, "BNRathiLookedUpAgain"},
                      FoundEnded{{"Zebu", BrokerIds::Zebu}, false, "ZebuAtThePlacement"},
                      FoundEnded{{"Zebu", BrokerIds::Zebu}, true, "ZebuLookedUpAgain"}),
    [](const ::testing::TestParamInfo<FoundEnded>& info) { return std::string(info.param.name); });

class BookAgainstARefusal : public ::testing::TestWithParam<Broker> {};

TEST_P(BookAgainstARefusal, ItsFillsAreBookedAndTheTraderIsTold) {
    Road road(WithoutSquareOffInTheMorning());
    road.brokerId = GetParam().id;
    std::int32_t nifty = 0;
    ASSERT_NO_FATAL_FAILURE(StartTradingNiftyByHand(road, 50, nifty));
    const TradeManagerEntry& e = road.entry();
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=SingleOrdHist&answer=rejected&times=1")));
    ASSERT_TRUE(road.traderOrders(QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil(
        [&] { return TradersFirstOrder(road) != nullptr && TradersFirstOrder(road)->Status == OrderStatuses::Rejected; }, 20000))
        << road.requestsText() << road.logTail();
    const std::int32_t n = TradersFirstOrder(road)->RecordNo;
    const QString tag = TradersFirstOrder(road)->PlacedRemarks;
    ASSERT_TRUE(road.runUntil([&] { return brokerStatusOfTag(road, tag) == QLatin1String("COMPLETE"); }, 20000));
    road.run(500);
    ASSERT_EQ(e.NetQty, 0) << road.requestsText();

    // The trader disconnects and connects again: the connect reads the broker's book of the day.
    FrmToolbarRoboticTrade* toolbar = road.main->RobotTradeToolbar();
    ASSERT_NE(toolbar, nullptr);
    toolbar->button(1)->click();  // "Disconnect"
    ASSERT_FALSE(road.program->tradeManager().BrokerConnected);
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 50 && road.nothingWorking(); }, 20000))
        << "the broker's book shows the order filled, the program holds " << e.NetQty << "\n"
        << road.requestsText() << road.logTail();
    const OrderRequest& r = requestsOf(road).request(n);
    EXPECT_EQ(r.Status, OrderStatuses::Complete) << road.requestsText();
    EXPECT_EQ(e.BookSide, QStringLiteral("BUY"));
    const QString said = QStringLiteral("The broker's order book of the day contradicts its earlier answer: order ") +
                         BrokerOrderNoText(r.BrokerOrderNo) + QStringLiteral(" (BUY ") + r.TradingSymbol +
                         QStringLiteral(" 50), read as REJECTED, is COMPLETE there with 50 filled.");
    EXPECT_EQ(road.logLinesWith(said), 1) << road.logTail();
    // Taken as the request's own, not as a second order of an earlier run.
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Taken in from the broker's order book of the day")), 0) << road.logTail();
    road.expectPositionsAreTheBrokers();
}

INSTANTIATE_TEST_SUITE_P(RoadBrokerRecord, BookAgainstARefusal,
                         ::testing::Values(Broker{"BNRathi", BrokerIds::BNRathi}, Broker{"Zebu", BrokerIds::Zebu}),
                         [](const ::testing::TestParamInfo<Broker>& info) { return std::string(info.param.name); });

struct NearTheClose {
    Broker broker;
    // The broker's book answers again half a tick of the robot before the close; else only after it.
    bool foundBeforeTheClose;
    const char* name;
};

void PrintTo(const NearTheClose& day, std::ostream* out) { *out << day.name; }

// A day whose market closes at 10:10, the square-off at 10:05.
RoadOptions ClosingAtTenPastTen() {
    RoadOptions options;
    options.marketClose = QTime(10, 10);
    return options;
}

// The trader trades NIFTY by hand and buys 50 long before the square-off; the broker takes the order
// (and fills it) but its answer is lost, and its order book cannot be read: the order is of unknown
// fate. `request` is its request's number.
void TradersBuyOfUnknownFate(Road& road, std::int16_t brokerId, std::int32_t& request) {
    road.brokerId = brokerId;
    std::int32_t nifty = 0;
    ASSERT_NO_FATAL_FAILURE(StartTradingNiftyByHand(road, 50, nifty));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=booked-drop&times=1")));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=OrderBook&answer=http&code=503")));
    ASSERT_TRUE(road.traderOrders(QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil(
        [&] {
            return TradersFirstOrder(road) != nullptr &&
                   TradersFirstOrder(road)->Status == OrderStatuses::Unknown;
        },
        20000))
        << road.requestsText() << road.logTail();
    request = TradersFirstOrder(road)->RecordNo;
    const QDateTime close(road.clock->now().date(), road.options.marketClose);
    ASSERT_LT(road.clock->now(), close.addSecs(-300)) << "the order went after the square-off began";
}

class FoundNearTheClose : public ::testing::TestWithParam<NearTheClose> {};

TEST_P(FoundNearTheClose, IsSquaredOffWhileTheMarketIsOpenAndNamedTrulyOnceClosed) {
    Road road(ClosingAtTenPastTen());
    std::int32_t n = 0;
    ASSERT_NO_FATAL_FAILURE(TradersBuyOfUnknownFate(road, GetParam().broker.id, n));
    const TradeManagerEntry& e = road.entry();
    const QDateTime close(road.clock->now().date(), road.options.marketClose);
    const QString symbol = requestsOf(road).request(n).TradingSymbolApi;

    // The robot ticks every half second of real time, 30 s of the road's clock: restarted 45 s before
    // the close, its next tick comes 15 s before it. After the close, the book answers a minute
    // later: the server's clock, which the program holds the close to, may fall behind the road's.
    const bool before = GetParam().foundBeforeTheClose;
    ASSERT_TRUE(road.runUntil([&] { return road.clock->now() >= close.addSecs(before ? -45 : 60); }, 600000));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=OrderBook&answer=ok")));
    if (before) road.main->Timer_RoboTrade()->start();
    const OrderRequestState& requests = requestsOf(road);
    ASSERT_TRUE(road.runUntil([&] { return requests.request(n).Status != OrderStatuses::Unknown; }, 20000))
        << road.requestsText() << road.logTail();
    const QDateTime found = road.clock->now();
    ASSERT_EQ(requests.request(n).Status, OrderStatuses::Complete) << road.requestsText();
    if (before) {
        ASSERT_LT(found, close) << "the robot's tick came after the close: the order of events was not forced";
    }
    ASSERT_TRUE(
        road.runUntil([&] { return road.clock->now() >= close.addSecs(90) && road.nothingWorking(); }, 20000))
        << road.requestsText() << road.logTail();

    const QString left = QStringLiteral("Position left open at the broker after the square-off: BUY ") +
                         e.TradingSymbol + QStringLiteral(" 50");
    if (before) {
        EXPECT_EQ(road.heldAtTheBroker(symbol), 0) << "the square-off left the found fill at the broker\n"
                                                    << road.requestsText() << road.logTail();
        EXPECT_EQ(e.NetQty, 0) << road.requestsText();
        EXPECT_EQ(road.logLinesWith(left), 0) << road.logTail();
    } else {
        // Nothing can go once the market has closed: the broker holds the fill, and the trader reads why.
        EXPECT_EQ(road.heldAtTheBroker(symbol), 50) << road.requestsText();
        EXPECT_EQ(road.brokerOrders().size(), 1) << "an order went after the close";
        // One line names the position, and what held its exit back: the order found since is of no
        // unknown fate, and was settled only once the market had closed.
        QStringList named;
        for (const QString& line : road.eventLines())
            if (line.startsWith(left + u':')) named << line;
        ASSERT_EQ(named.size(), 1) << named.join(u'\n').toStdString() << road.logTail();
        EXPECT_TRUE(
            named[0].startsWith(left + QStringLiteral(": the market closed before its exit could be sent (")))
            << named[0].toStdString();
        EXPECT_TRUE(named[0].contains(QLatin1String("only after the market closed")))
            << named[0].toStdString();
        EXPECT_FALSE(named[0].contains(QLatin1String("unknown"))) << named[0].toStdString();
    }
    road.expectPositionsAreTheBrokers();
}

INSTANTIATE_TEST_SUITE_P(
    RoadBrokerRecord, FoundNearTheClose,
    ::testing::Values(NearTheClose{{"BNRathi", BrokerIds::BNRathi}, true, "BNRathiBeforeTheClose"},
                      NearTheClose{{"BNRathi", BrokerIds::BNRathi}, false, "BNRathiAfterTheClose"},
                      NearTheClose{{"Zebu", BrokerIds::Zebu}, true, "ZebuBeforeTheClose"},
                      NearTheClose{{"Zebu", BrokerIds::Zebu}, false, "ZebuAfterTheClose"}),
    [](const ::testing::TestParamInfo<NearTheClose>& info) { return std::string(info.param.name); });

// Long before the square-off, the trader's BUY loses its answer and the broker fills it, while the
// broker's order book cannot be read. The book stays unreadable through the square-off, which says
// that the order's fate is unknown; in the robot's last tick before the close (forced at that moment,
// the next one only after the close) the order pass's read of it fails once more. The square-off
// reads the book again before it decides, finds the fill, and its exit reaches the broker in that
// tick: after the close the broker holds nothing.
class FoundByTheSquareOff : public ::testing::TestWithParam<Broker> {};

TEST_P(FoundByTheSquareOff, ItsFillIsExitedBeforeTheClose) {
    Road road(ClosingAtTenPastTen());
    std::int32_t n = 0;
    ASSERT_NO_FATAL_FAILURE(TradersBuyOfUnknownFate(road, GetParam().id, n));
    const TradeManagerEntry& e = road.entry();
    const QDateTime close(road.clock->now().date(), road.options.marketClose);
    const QString symbol = requestsOf(road).request(n).TradingSymbolApi;
    const QString tag = requestsOf(road).request(n).PlacedRemarks;
    ASSERT_TRUE(road.runUntil([&] { return brokerStatusOfTag(road, tag) == QLatin1String("COMPLETE"); }, 20000));

    const OrderRequestState& requests = requestsOf(road);
    ASSERT_TRUE(road.runUntil([&] { return road.clock->now() >= close.addSecs(-45); }, 600000));
    ASSERT_EQ(requests.request(n).Status, OrderStatuses::Unknown) << road.requestsText();
    ASSERT_EQ(road.logLinesWith(QStringLiteral("Fate unknown at the broker after the square-off: the order BUY ")), 1)
        << "the square-off did not meet the order of unknown fate\n"
        << road.logTail();
    // The robot's ticks held (the clock timer starts a stopped robot timer again): one tick at 20 s
    // before the close, the next after it.
    QTimer* ticks = road.main->Timer_RoboTrade();
    ticks->blockSignals(true);
    ASSERT_TRUE(road.runUntil([&] { return road.clock->now() >= close.addSecs(-20); }, 20000));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=OrderBook&answer=ok")));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=OrderBook&answer=http&code=503&times=1")));
    road.main->robotTrading().robotTimer().Timer();
    ASSERT_TRUE(road.runUntil([&] { return road.clock->now() >= close.addSecs(30); }, 20000));
    ticks->blockSignals(false);
    ASSERT_TRUE(
        road.runUntil([&] { return road.clock->now() >= close.addSecs(90) && road.nothingWorking(); }, 20000))
        << road.requestsText() << road.logTail();

    EXPECT_EQ(requests.request(n).Status, OrderStatuses::Complete) << road.requestsText();
    EXPECT_EQ(road.heldAtTheBroker(symbol), 0) << "the square-off left the found fill at the broker\n"
                                                << road.requestsText() << road.logTail();
    EXPECT_EQ(e.NetQty, 0) << road.requestsText();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Position left open at the broker after the square-off: BUY ")), 0)
        << road.logTail();
    road.expectPositionsAreTheBrokers();
}

INSTANTIATE_TEST_SUITE_P(RoadBrokerRecord, FoundByTheSquareOff,
                         ::testing::Values(Broker{"BNRathi", BrokerIds::BNRathi}, Broker{"Zebu", BrokerIds::Zebu}),
                         [](const ::testing::TestParamInfo<Broker>& info) { return std::string(info.param.name); });

}  // namespace brokerrecord
}  // namespace zentor::e2e
