// The broker's orders of the day taken in at a connect after a restart, end to end on the simulator's
// broker with the real program: the morning's orders of a run started the evening before, the
// trader's own orders kept as the trader's, another copy's orders left to it; the position folded in
// the order its fills came, so that its price and booked P/L are the broker's; and what the last
// quit left named until the broker's book shows it; Nuvama's MCX orders read from its commodity book.

#include "marketdata/QuoteStore.h"
#include "orders/BrokerTable.h"
#include "orders/OrderPipeline.h"
#include "orders/OrderTags.h"
#include "platform/Basic.h"
#include "platform/grid/FlexGridModel.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadDraws.h"
#include "tests/e2e/RoadFixture.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "tradewindow/windows/FrmToolbarRoboticTrade.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <map>

namespace zentor::e2e {
namespace takein {

OrderPipeline& pipelineOf(Road& road) { return road.main->robotTrading().orders(); }

std::string requestsText(Road& road) {
    std::string out;
    const OrderRequestState& r = pipelineOf(road).Requests();
    for (std::int32_t n = 1; n <= r.requestUpperBound(); ++n) {
        const OrderRequest& q = r.request(n);
        out += "\n#" + std::to_string(n) + " " + q.BuySell.toStdString() + " " + std::to_string(q.Quantity) + " " +
               q.Status.toStdString() + " filled " + std::to_string(q.FilledQty) + " at " +
               std::to_string(q.OrderPrice) + " by " + std::to_string(q.InitiatedBy) + " " +
               q.PlacedRemarks.toStdString();
    }
    return out;
}

// What a wait for a quiet position saw when it gave up: the requests, the robot's entry (and any
// other entry of its scrip), the program's clock and the event log's end.
std::string quietWaitText(Road& road) {
    std::string out = requestsText(road);
    const TradeManagerEntry& e = road.entry();
    out += "\nentry " + std::to_string(road.entryId) + " at " + road.clock->now().toString(Qt::ISODate).toStdString() +
           ": open " + std::to_string(e.PositionOpen) + " " + e.NetSide.toStdString() + " " +
           std::to_string(e.NetQty) + " at broker " + std::to_string(e.PositionAtBroker) + " robot " +
           std::to_string(e.RobotTradeOn);
    const TradeManagerState& state = road.program->tradeManager();
    for (std::int32_t t = 1; t <= state.upperBound(); ++t)
        if (t != road.entryId && state.at(t).ScripID == e.ScripID)
            out += "\nanother entry " + std::to_string(t) + " of the scrip: " + state.at(t).NetSide.toStdString() +
                   " " + std::to_string(state.at(t).NetQty);
    const QStringList events = road.eventLines();
    for (qsizetype i = std::max<qsizetype>(0, events.size() - 40); i < events.size(); ++i)
        out += "\n  " + events[i].toStdString();
    return out + road.logTail(60);
}

bool holdsQuietPosition(Road& road) {
    return road.entry().PositionOpen && road.entry().NetQty != 0 && road.entry().PositionAtBroker &&
           road.nothingWorking();
}

// The program's position of a scrip in its order book (bought minus sold) and its average price.
const NetPosition* positionOf(Road& road, std::int32_t scrip) {
    const OrderBookState& book = pipelineOf(road).Book();
    for (std::size_t i = 1; i < book.NetPositions.size(); ++i)
        if (book.NetPositions[i].HasRequest && book.NetPositions[i].ScripID == scrip) return &book.NetPositions[i];
    return nullptr;
}

const TradeManagerEntry* entryOf(Road& road, std::int32_t scrip) {
    const TradeManagerState& state = road.program->tradeManager();
    for (std::int32_t t = 1; t <= state.upperBound(); ++t)
        if (state.at(t).InUse && state.at(t).ScripID == scrip) return &state.at(t);
    return nullptr;
}

// The scrip's entry holds a position at the broker.
bool holdsAtBroker(Road& road, std::int32_t scrip) {
    const TradeManagerEntry* e = entryOf(road, scrip);
    return e && e->PositionOpen && e->NetQty != 0 && e->PositionAtBroker;
}

// The scrip's entry, after a restart, holds the side and quantity the last run held.
void expectTakenIn(Road& road, std::int32_t scrip, const QString& side, std::int32_t quantity) {
    const TradeManagerEntry* taken = entryOf(road, scrip);
    ASSERT_NE(taken, nullptr) << requestsText(road) << road.logTail();
    EXPECT_EQ(taken->NetQty, quantity);
    EXPECT_EQ(taken->BookSide, side);
}

// The simulated broker's fills of one contract folded in the order they came (its list is oldest
// first): the quantity held (signed), its average price, and the P/L booked by the closes.
struct BrokerFold {
    qint64 qty = 0;
    double avg = 0;
    double realised = 0;
    int fills = 0;
    // The points of every order that closed what the fills before it held, by its order number:
    // its price less the average price of the position it closed, for a long; the reverse for a
    // short; to the paisa.
    std::map<QString, double> closingPoints;
};

BrokerFold brokerFold(Road& road, const QString& tradingSymbolApi) {
    BrokerFold f;
    for (const QJsonValue& v : road.brokerOrders()) {
        const QJsonObject o = v.toObject();
        const qint64 q = o.value(QStringLiteral("fillshares")).toInteger();
        if (o.value(QStringLiteral("tsym")).toString() != tradingSymbolApi || q < 1) continue;
        const double price = o.value(QStringLiteral("avgprc")).toString().toDouble();
        const qint64 sign = o.value(QStringLiteral("trantype")).toString() == QLatin1String("S") ? -1 : 1;
        ++f.fills;
        if (f.qty != 0 && (f.qty > 0) != (sign > 0))
            f.closingPoints[o.value(QStringLiteral("norenordno")).toString()] =
                basic::roundHalfEven(f.qty > 0 ? price - f.avg : f.avg - price, 2);
        if (f.qty == 0 || (f.qty > 0) == (sign > 0)) {
            f.avg = (std::abs(f.qty) * f.avg + q * price) / static_cast<double>(std::abs(f.qty) + q);
            f.qty += sign * q;
            continue;
        }
        const qint64 closing = std::min(q, std::abs(f.qty));
        f.realised += static_cast<double>(closing) * (price - f.avg) * (f.qty > 0 ? 1 : -1);
        f.qty += sign * closing;
        if (q > closing) {
            f.qty = sign * (q - closing);
            f.avg = price;
        }
    }
    return f;
}

// The Order Book's completed orders as the trader reads them: "Order.Int Typ" by "Order No".
std::map<QString, QString> kindsInTheOrderBook(Road& road) {
    std::map<QString, QString> kinds;
    auto* window = road.main->findChild<FrmTradeManager*>();
    if (window == nullptr) return kinds;
    window->selectMainTab(FrmTradeManager::KeyOrderBook());
    window->selectSubTab(FrmTradeManager::KeyBasic());
    const grid::FlexGridModel& book = window->gridModel();
    for (int row = 1; row < book.rows(); ++row)
        if (!book.rowHidden(row)) kinds[book.text(row, 13)] = book.text(row, 15);
    window->selectMainTab(FrmTradeManager::KeyStockManager());
    return kinds;
}

// The line of the Quit question that names the entry's position at the broker in `product`.
QString heldLine(const TradeManagerEntry& e, const char* product) {
    return QStringLiteral("Position at the broker: ") + e.BookSide + QLatin1Char(' ') + e.TradingSymbol +
           QLatin1Char(' ') + QString::number(e.NetQty) + QStringLiteral(" (") + QLatin1String(product) +
           QLatin1Char(')');
}

struct TwoFutures {
    std::int32_t nifty = 0;
    std::int32_t commodity = 0;
};

// The robot started on the NIFTY and the MCX near-month futures, run until the broker holds a
// position of each and nothing works.
void holdNiftyAndCommodity(Road& road, TwoFutures& held) {
    held.nifty = RoadDraws::ScripOf(road.program->quotes(), {ContractKind::NfoFuture, 0, 1});
    held.commodity = RoadDraws::ScripOf(road.program->quotes(), {ContractKind::McxFuture, 0, 1});
    ASSERT_GT(held.nifty, 0);
    ASSERT_GT(held.commodity, 0);
    ASSERT_NO_FATAL_FAILURE(road.openChartsAndStartRobot({held.nifty, held.commodity}));
    ASSERT_TRUE(road.runUntil(
        [&] { return holdsAtBroker(road, held.nifty) && holdsAtBroker(road, held.commodity) && road.nothingWorking(); },
        300000))
        << requestsText(road);
}

// The account button of the robot-trade toolbar: connect, or disconnect while connected.
void accountButton(Road& road) {
    FrmToolbarRoboticTrade* toolbar = road.main->RobotTradeToolbar();
    ASSERT_NE(toolbar, nullptr);
    toolbar->button(1)->click();
}

// The trader trades the NIFTY future by hand at the broker, buying and selling again, until the day
// has booked some rupees, and quits flat. Started again and connected, the day's booked P/L of the
// orders taken in from the broker's book is on the status bar, the ticker and the P/L report at
// once, the broker's fills summed by hand, rounded once; no fill of a later order is needed for it.
// (The take-in's rows were left out of the day until an order of this run closed into them: the
// day read 0, and the day's limits with it.)
class BookedDayAfterARestart : public ::testing::TestWithParam<std::int16_t> {};

TEST_P(BookedDayAfterARestart, TheDaysBookedPLShowsAtTheConnect) {
    Road road(WithoutSquareOffInTheMorning());
    road.brokerId = GetParam();
    std::int32_t nifty = 0;
    ASSERT_NO_FATAL_FAILURE(StartTradingNiftyByHand(road, 50, nifty));
    const QString api = road.program->quotes().SymbolAt(nifty)->TradingSymbolApi;
    const TradeManagerEntry& e = road.entry();
    int trips = 0;
    while (WholeRupeesOfPaise(BrokerBookedPaise(road, api)) == 0) {
        ASSERT_LT(++trips, 10) << "nothing booked after 10 round trips";
        ASSERT_TRUE(TraderClicksOnTheRow(road, road.entryId, QStringLiteral("BUY")));
        ASSERT_TRUE(road.runUntil([&] { return e.NetQty == e.Quantity && road.nothingWorking(); }, 30000))
            << road.logTail();
        const SymbolRecord& quote = *road.program->quotes().SymbolAt(nifty);
        const double bought = quote.LastPrice;
        ASSERT_TRUE(road.runUntil([&] { return quote.LastPrice != bought; }, 30000)) << "the price stood still";
        ASSERT_TRUE(TraderClicksOnTheRow(road, road.entryId, QStringLiteral("SELL")));
        ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 0 && road.nothingWorking(); }, 30000)) << road.logTail();
    }
    const qint64 exact = BrokerBookedPaise(road, api);
    const QString expected = QString::number(WholeRupeesOfPaise(exact));

    ASSERT_NO_FATAL_FAILURE(road.restart());
    const std::size_t ordersBefore = static_cast<std::size_t>(road.brokerOrders().size());
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    const TradeManagerState& state = road.program->tradeManager();
    ASSERT_FALSE(state.BrokerBookUnread.any()) << road.logTail();
    // The robot timer's next passes (it ticks every half second of real time).
    road.run(1500);
    EXPECT_EQ(state.DayNetPL, WholeRupeesOfPaise(exact)) << "the figure the day's limits read";
    ASSERT_NO_FATAL_FAILURE(ExpectTheDaysFigureShown(road, expected, "exact " + std::to_string(exact) + " paise"));
    EXPECT_EQ(static_cast<std::size_t>(road.brokerOrders().size()), ordersBefore) << "no order of this run";
    road.expectPositionsAreTheBrokers();
}

INSTANTIATE_TEST_SUITE_P(RoadTakeIn, BookedDayAfterARestart, ::testing::Values(BrokerIds::Zebu, BrokerIds::Nuvama),
                         [](const ::testing::TestParamInfo<std::int16_t>& info) {
                             return std::string(info.param == BrokerIds::Nuvama ? "Nuvama" : "Zebu");
                         });

// After a restart the connect takes the morning's orders in in the order they filled: the robot's
// position reads the broker's price and the booked P/L is the broker's, also in the trade manager.
// (Folded as the broker lists them, newest first, a reversal reads the old position's price.)
TEST(RoadTakeIn, TheMorningsFillsAreFoldedInTheOrderTheyCame) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return road.requestsIn(OrderStatuses::Complete) >= 4 && holdsQuietPosition(road); },
                              300000))
        << quietWaitText(road);
    const std::int32_t nifty = road.niftyId;
    const QString api = road.program->quotes().SymbolAt(nifty)->TradingSymbolApi;
    const std::int32_t multiplier = road.program->quotes().SymbolAt(nifty)->LotMultiplier;
    const double bookedBefore = road.bookedPL(nifty);
    const double priceBefore = road.entry().NetPrice;
    const std::map<QString, QString> kindsBefore = kindsInTheOrderBook(road);

    ASSERT_NO_FATAL_FAILURE(road.restart());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    const BrokerFold broker = brokerFold(road, api);
    ASSERT_GE(broker.fills, 4);
    ASSERT_NE(broker.qty, 0);
    const NetPosition* held = positionOf(road, nifty);
    ASSERT_NE(held, nullptr) << requestsText(road);
    EXPECT_EQ(held->BuySell == QLatin1String("SELL") ? -qint64{held->NetQty} : qint64{held->NetQty}, broker.qty);
    EXPECT_NEAR(held->AvgPrice, broker.avg, 0.005) << requestsText(road);
    EXPECT_NEAR(held->AvgPrice, priceBefore, 0.005) << "the price the first run held";
    EXPECT_NEAR(road.bookedPL(nifty), broker.realised * multiplier, 0.01) << requestsText(road);
    EXPECT_NEAR(road.bookedPL(nifty), bookedBefore, 0.01) << "the P/L the first run booked";
    const TradeManagerEntry* e = entryOf(road, nifty);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->NetPrice, broker.avg, 0.005);
    // Each order taken in that closed the position held shows its points in the Order Book as it did
    // before the quit: its price less the entry price of the position it closed (not 0).
    const std::map<QString, double>& points = broker.closingPoints;
    ASSERT_FALSE(points.empty());
    const OrderRequestState& requests = pipelineOf(road).Requests();
    for (const auto& [number, expected] : points) {
        SCOPED_TRACE(number.toStdString());
        const OrderRequest* taken = nullptr;
        for (std::int32_t n = 1; n <= requests.requestUpperBound(); ++n)
            if (BrokerOrderNoText(requests.request(n).BrokerOrderNo) == number) taken = &requests.request(n);
        ASSERT_NE(taken, nullptr) << requestsText(road);
        EXPECT_NEAR(taken->Points, expected, 0.001) << requestsText(road);
    }
    // Each order taken in reads under "Order.Int Typ" as it did before the quit: an entry where it
    // opened or added to the position held, an exit where it closed or turned it (not "-").
    const std::map<QString, QString> kindsAfter = kindsInTheOrderBook(road);
    ASSERT_FALSE(kindsBefore.empty());
    for (const auto& [number, before] : kindsBefore) {
        SCOPED_TRACE(number.toStdString() + " read " + before.toStdString() + " before the quit");
        const auto after = kindsAfter.find(number);
        ASSERT_NE(after, kindsAfter.end()) << requestsText(road);
        const bool closed = std::any_of(points.begin(), points.end(), [&](const auto& closing) {
            return basic::numberToText(closing.first.toDouble()) == number;
        });
        EXPECT_EQ(after->second, closed ? QStringLiteral("Exit") : QStringLiteral("Entry"));
        const bool exitBefore = before == QLatin1String("Exit") || before == QLatin1String("PartialExit") ||
                                before == QLatin1String("Reverse");
        EXPECT_EQ(after->second == QLatin1String("Exit"), exitBefore);
    }
    road.expectPositionsAreTheBrokers();
}

// A run started at 23:59 trades after midnight, the trader closing one position by hand; quit and
// started again that morning, the connect takes the morning's orders in (tagged with the evening's
// start), each as the robot's or the trader's as it was sent. An order another copy of the program,
// started later on the account, sends is never taken in.
TEST(RoadTakeIn, ARunStartedBeforeMidnightHasItsMorningOrdersTakenIn) {
    RoadOptions o;
    o.simStart = QDateTime(QDate(2026, 12, 14), QTime(23, 59, 0));
    o.marketOpen = QTime(0, 0);
    // Two hours of market, two real minutes: the simulator's clock runs on while a busy machine holds
    // up the connect and the chart (once 50 real seconds, 50 minutes of an hour's market).
    o.marketClose = QTime(2, 0);
    o.extraSimArgs = {QStringLiteral("--session"), QStringLiteral("00:00:00-24:00:00")};
    Road road(o);
    ASSERT_NO_FATAL_FAILURE(road.start());
    const QDate morning(2026, 12, 15);
    ASSERT_TRUE(road.runUntil([&] { return road.clock->now().date() == morning; }, 120000));
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    const std::int32_t nifty = road.niftyId;
    OrderPipeline* orders = &pipelineOf(road);
    // The trader closes the robot's first position by hand; the robot opens again on a later signal.
    ASSERT_TRUE(road.runUntil([&] { return holdsQuietPosition(road); }, 200000)) << quietWaitText(road);
    const QString closing = road.entry().NetSide == QLatin1String("BUY") ? QStringLiteral("SELL") : QStringLiteral("BUY");
    ASSERT_GT(orders->OrderInitiation(nifty, closing, OrderKinds::Exit, OrderInitiators::Customer), 0);
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty == 0 && road.nothingWorking(); }, 60000))
        << requestsText(road);
    ASSERT_TRUE(road.runUntil([&] { return holdsQuietPosition(road); }, 200000)) << quietWaitText(road);
    std::map<QString, std::int32_t> sentBy;  // tag -> who sent it
    const OrderRequestState& first = orders->Requests();
    for (std::int32_t n = 1; n <= first.requestUpperBound(); ++n)
        if (first.request(n).BrokerOrderNo != 0) sentBy[first.request(n).PlacedRemarks] = first.request(n).InitiatedBy;
    ASSERT_GE(sentBy.size(), 3u);
    ASSERT_TRUE(std::any_of(sentBy.begin(), sentBy.end(),
                            [](const auto& s) { return s.second == OrderInitiators::Customer; }));
    EXPECT_TRUE(sentBy.begin()->first.startsWith(QStringLiteral("Z261214"))) << sentBy.begin()->first.toStdString();

    ASSERT_NO_FATAL_FAILURE(road.restart());
    ASSERT_EQ(road.clock->now().date(), morning);
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    orders = &pipelineOf(road);
    road.expectPositionsAreTheBrokers();
    const OrderRequestState& taken = orders->Requests();
    std::size_t takenIn = 0;
    for (std::int32_t n = 1; n <= taken.requestUpperBound(); ++n) {
        const OrderRequest& r = taken.request(n);
        const auto sent = sentBy.find(r.PlacedRemarks);
        if (sent == sentBy.end()) continue;
        ++takenIn;
        EXPECT_EQ(r.InitiatedBy, sent->second) << r.PlacedRemarks.toStdString() << requestsText(road);
    }
    EXPECT_EQ(takenIn, sentBy.size()) << requestsText(road);
    const TradeManagerEntry* e = entryOf(road, nifty);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->NetQty, 0);
    EXPECT_TRUE(e->PositionAtBroker);
    EXPECT_TRUE(road.program->tradeManager().HeldAtBrokerAtQuit.isEmpty());

    // Another copy of the program, started now on the same account, buys a lot.
    const SymbolRecord& symbol = *road.program->quotes().SymbolAt(nifty);
    BrokerSession& session = orders->Broker().Session();
    const QString otherTag = OrderTag(RunTagOf(road.clock->now()), 1, OrderInitiators::System);
    ASSERT_TRUE(orders->Broker().PlaceOrder(
        session.BrokerId, session.UserId, nifty, symbol.Exchange, symbol.TradingSymbolApi,
        MakeInstrumentDetails(0, symbol.ScripName, symbol.TradingSymbolApi, symbol.Exchange, symbol.InstrumentType,
                              symbol.OptionType, QString(), symbol.Expiry),
        QStringLiteral("BUY"), symbol.LotSize, 0, QStringLiteral("MARKET"), QStringLiteral("NRML"),
        session.SessionToken, otherTag, 0, 0, 0));
    const std::int32_t heldBefore = e->NetQty;
    const QString sideBefore = e->BookSide;
    ASSERT_NO_FATAL_FAILURE(accountButton(road));  // disconnect
    ASSERT_FALSE(road.program->tradeManager().BrokerConnected);
    ASSERT_NO_FATAL_FAILURE(accountButton(road));  // and connect again
    ASSERT_TRUE(road.program->tradeManager().BrokerConnected) << road.boxes.join(u'\n').toStdString();
    for (std::int32_t n = 1; n <= taken.requestUpperBound(); ++n)
        EXPECT_NE(taken.request(n).PlacedRemarks, otherTag) << requestsText(road);
    e = entryOf(road, nifty);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->NetQty, heldBefore);
    EXPECT_EQ(e->BookSide, sideBefore);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("was sent by another copy of this system started later")), 1)
        << road.logTail();
}

// Quit while the broker holds the robot's position; started again, the broker's book shows none of
// this system's orders at the connect (here the simulated broker starts a new book). What the quit
// left stays named: in red at the connect, and in the next Quit question.
TEST(RoadTakeIn, WhatTheLastQuitLeftStaysNamedUntilTheBooksShowsIt) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return holdsQuietPosition(road); }, 200000)) << quietWaitText(road);
    const QString held = QStringLiteral("Position at the broker: ") + road.entry().NetSide + QLatin1Char(' ') +
                         road.entry().TradingSymbol + QLatin1Char(' ') + QString::number(road.entry().NetQty) +
                         QStringLiteral(" (NRML)");

    ASSERT_NO_FATAL_FAILURE(road.restart());
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/reset")));
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Held at the last quit and not shown by the broker's order book of the "
                                               "day: ") +
                                held),
              1)
        << road.logTail();
    EXPECT_EQ(road.program->tradeManager().HeldAtBrokerAtQuit, QStringList{held});
    const qsizetype asked = road.boxes.size();
    ASSERT_NO_FATAL_FAILURE(road.restart());
    const QStringList quitQuestion = road.boxes.mid(asked).filter(QStringLiteral("Are you sure to Quit?"));
    ASSERT_EQ(quitQuestion.size(), 1) << road.boxes.join(u'\n').toStdString();
    EXPECT_TRUE(quitQuestion.first().contains(held)) << quitQuestion.first().toStdString();
}

// Nuvama keeps its MCX orders in a book of their own. Quit while the broker holds the robot's
// positions on an NFO and an MCX future; started again and connected, both are taken in from the
// what the broker holds. When the commodity book does not answer, nothing opens on MCX at the broker
// until it does (what an earlier run holds there is not known), and once it answers the MCX position
// is taken in.
struct McxBookDay {
    const char* name;
    bool commodityBookRefusedAtFirst;
};

class McxBookAfterARestart : public ::testing::TestWithParam<McxBookDay> {};

TEST_P(McxBookAfterARestart, AnEarlierRunsMCXPositionIsTakenIn) {
    // NFO's square-off an hour after the start, not 45 minutes: the web login and two charts take
    // longer on a busy machine, and the NFO position must still be open after the restart.
    RoadOptions o;
    o.marketClose = QTime(11, 5);
    Road road(o);
    road.brokerId = BrokerIds::Nuvama;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    TwoFutures futures;
    ASSERT_NO_FATAL_FAILURE(holdNiftyAndCommodity(road, futures));
    const std::int32_t nifty = futures.nifty;
    const std::int32_t commodity = futures.commodity;
    const TradeManagerEntry& mcx = *entryOf(road, commodity);
    const QString side = mcx.BookSide;
    const std::int32_t quantity = mcx.NetQty;

    ASSERT_NO_FATAL_FAILURE(road.restart());
    if (GetParam().commodityBookRefusedAtFirst) {
        ASSERT_TRUE(road.simPost(QStringLiteral("/sim/nuvama/mode?step=commbook&answer=http&code=500&times=1")));
    }
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    const TradeManagerState& state = road.program->tradeManager();
    if (GetParam().commodityBookRefusedAtFirst) {
        EXPECT_TRUE(state.BrokerBookUnread.Mcx) << road.logTail();
        EXPECT_FALSE(state.BrokerBookUnread.Nfo) << road.logTail();
        EXPECT_EQ(road.logLinesWith(QStringLiteral("The broker's MCX order book could not be read")), 1);
        EXPECT_FALSE(state.HeldAtBrokerAtQuit.isEmpty());
        // Read again within ten seconds of the program's clock, now whole.
        ASSERT_TRUE(road.runUntil([&] { return !state.BrokerBookUnread.any(); }, 30000)) << road.logTail();
    }
    const TradeManagerEntry* nfo = entryOf(road, nifty);
    ASSERT_NE(nfo, nullptr) << requestsText(road);
    EXPECT_NE(nfo->NetQty, 0);
    ASSERT_NO_FATAL_FAILURE(expectTakenIn(road, commodity, side, quantity));
    EXPECT_TRUE(state.HeldAtBrokerAtQuit.isEmpty()) << state.HeldAtBrokerAtQuit.join(u'\n').toStdString();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("not shown by the broker's order book of the day")), 0)
        << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("holds no MCX orders")), 0);
    road.expectPositionsAreTheBrokers();
}

INSTANTIATE_TEST_SUITE_P(RoadTakeIn, McxBookAfterARestart,
                         ::testing::Values(McxBookDay{"BothBooksAnswer", false},
                                           McxBookDay{"TheCommodityBookAnswersLate", true}),
                         [](const ::testing::TestParamInfo<McxBookDay>& info) { return std::string(info.param.name); });

// A Nuvama account without a commodity segment: its commodity order book answers an error all day.
// The equity book alone is the whole of what NSE and NFO hold, so the robot opens and trades on NFO;
// on MCX it opens nothing while that book is unread (what an earlier run holds there is not known),
// and the red line names the MCX book, once, not the whole book. Once the commodity book answers,
// MCX trades too. (Before, the day's whole book stayed unread and nothing opened anywhere.)
TEST(RoadCommodityBook, AnAccountWithoutACommoditySegmentTradesOnNfoAndWaitsOnMcx) {
    Road road;
    road.brokerId = BrokerIds::Nuvama;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/nuvama/mode?step=commbook&answer=error&code=EGN0002&msg=Segment%20not%20"
                                            "enabled%20for%20this%20account")));
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    const TradeManagerState& state = road.program->tradeManager();
    EXPECT_TRUE(state.BrokerBookUnread.Mcx);
    EXPECT_FALSE(state.BrokerBookUnread.Nfo);
    EXPECT_FALSE(state.BrokerBookUnread.Nse);
    const std::int32_t nifty = RoadDraws::ScripOf(road.program->quotes(), {ContractKind::NfoFuture, 0, 1});
    const std::int32_t commodity = RoadDraws::ScripOf(road.program->quotes(), {ContractKind::McxFuture, 0, 1});
    ASSERT_GT(nifty, 0);
    ASSERT_GT(commodity, 0);
    ASSERT_NO_FATAL_FAILURE(road.openChartsAndStartRobot({nifty, commodity}));
    const auto ordersOn = [&](const QString& exchange) {
        int n = 0;
        for (const QJsonValue& v : road.brokerOrders()) n += v.toObject().value(QStringLiteral("exch")).toString() == exchange;
        return n;
    };
    ASSERT_TRUE(road.runUntil([&] { return holdsAtBroker(road, nifty) && road.nothingWorking(); }, 300000))
        << requestsText(road) << road.logTail();
    // Long enough for the MCX chart's signals too, and for the book to be read again many times.
    ASSERT_TRUE(road.runUntil([&] { return entryOf(road, commodity)->InitiationRefusal.contains(QLatin1String("MCX")); },
                              300000))
        << requestsText(road) << road.logTail();
    EXPECT_EQ(entryOf(road, commodity)->InitiationRefusal,
              QStringLiteral("the broker's MCX order book of the day is not read yet"));
    EXPECT_EQ(ordersOn(QStringLiteral("MCX")), 0);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("The broker's MCX order book could not be read: MCX orders placed by an "
                                               "earlier run today")),
              1)
        << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("The broker's order book could not be read")), 0) << road.logTail();
    EXPECT_TRUE(state.BrokerBookUnread.Mcx);

    // The commodity book answers: MCX opens too.
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/nuvama/mode?step=commbook&answer=ok")));
    ASSERT_TRUE(road.runUntil([&] { return !state.BrokerBookUnread.any(); }, 30000)) << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("The broker's order book of the day was read")), 1);
    ASSERT_TRUE(road.runUntil([&] { return holdsAtBroker(road, commodity) && road.nothingWorking(); }, 300000))
        << requestsText(road) << road.logTail();
    EXPECT_GT(ordersOn(QStringLiteral("NFO")), 0);
    road.expectPositionsAreTheBrokers();
}

// Nuvama spells a weekly option under its month in its book (BANKNIFTY26DEC50700CE for the master's
// BANKNIFTY16DEC2650700CE). Quit while the broker holds the robot's position in a weekly BANKNIFTY
// call; started again and connected, the position is taken in by the token its orders named: the
// robot's entry holds what the broker holds (read as flat, the robot traded beside a position of 15
// it could not see).
TEST(RoadTakeIn, AWeeklyOptionSpelledUnderItsMonthIsTakenIn) {
    Road road;
    road.brokerId = BrokerIds::Nuvama;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    const std::int32_t call = RoadDraws::ScripOf(road.program->quotes(), {ContractKind::NfoOption, 0, 1});
    ASSERT_GT(call, 0);
    const QString master = road.program->quotes().SymbolAt(call)->TradingSymbolApi;
    ASSERT_NO_FATAL_FAILURE(road.openChartsAndStartRobot({call}));
    ASSERT_TRUE(road.runUntil([&] { return holdsAtBroker(road, call) && road.nothingWorking(); }, 300000))
        << requestsText(road);
    // The premise: the broker's book names the contract otherwise than the master.
    const QJsonArray placed = road.brokerOrders();
    ASSERT_FALSE(placed.isEmpty());
    ASSERT_NE(placed.first().toObject().value(QStringLiteral("brokerTsym")).toString(), master);
    const TradeManagerEntry& held = *entryOf(road, call);
    const QString side = held.BookSide;
    const std::int32_t quantity = held.NetQty;

    ASSERT_NO_FATAL_FAILURE(road.restart());
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    ASSERT_NO_FATAL_FAILURE(expectTakenIn(road, call, side, quantity));
    EXPECT_TRUE(road.program->tradeManager().HeldAtBrokerAtQuit.isEmpty()) << road.logTail();
    road.expectPositionsAreTheBrokers();
}

// An MCX placement whose answer is lost (the broker took it) is looked up in the broker's commodity
// book by its tag, found and followed to its fill: it does not stay of unknown fate.
TEST(RoadTakeIn, AnMCXPlacementWhoseAnswerWasLostIsFoundInTheCommodityBook) {
    Road road;
    road.brokerId = BrokerIds::Nuvama;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    const std::int32_t commodity = RoadDraws::ScripOf(road.program->quotes(), {ContractKind::McxFuture, 0, 1});
    ASSERT_GT(commodity, 0);
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/nuvama/mode?step=place&answer=booked-drop&times=1")));
    ASSERT_NO_FATAL_FAILURE(road.openChartsAndStartRobot({commodity}));
    ASSERT_TRUE(road.runUntil([&] { return road.brokerOrders().size() >= 1; }, 300000)) << requestsText(road);
    ASSERT_TRUE(road.runUntil([&] { return holdsAtBroker(road, commodity) && road.nothingWorking(); }, 120000))
        << requestsText(road) << road.logTail();
    const OrderRequestState& r = pipelineOf(road).Requests();
    EXPECT_EQ(r.request(1).Status, OrderStatuses::Complete) << requestsText(road);
    road.expectPositionsAreTheBrokers();
}

// The trader quits late in the evening while the broker holds the robot's MCX position in NRML and
// its NFO position in MIS, and starts again the next morning. The MCX position is carried overnight
// and stays named: in red at the login, at the square-off and at the connect, whose order book of
// the new day cannot show it. The MIS position was squared off by the broker at its close and is
// not named. (Before, a quit of an earlier day told nothing.)
TEST(RoadTakeIn, AnOvernightPositionIsNamedTheNextMorning) {
    RoadOptions o;
    // An evening of an hour and a half before the robot's square-off at 23:54: a busy machine
    // takes longer to load the two charts and trade both, and past the square-off nothing opens.
    o.simStart = QDateTime(QDate(2026, 12, 14), QTime(22, 20, 0));
    o.marketOpen = QTime(0, 0);
    o.marketClose = QTime(23, 59);
    o.extraSimArgs = {QStringLiteral("--session"), QStringLiteral("00:00:00-24:00:00")};
    Road road(o);
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.setNfoProduct(QStringLiteral("MIS")));
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    TwoFutures futures;
    ASSERT_NO_FATAL_FAILURE(holdNiftyAndCommodity(road, futures));
    ASSERT_EQ(road.clock->now().date(), QDate(2026, 12, 14)) << "the quit is of the evening";
    const QString carried = heldLine(*entryOf(road, futures.commodity), "NRML");
    const QString intraday = heldLine(*entryOf(road, futures.nifty), "MIS");

    const qsizetype asked = road.boxes.size();
    ASSERT_NO_FATAL_FAILURE(road.restartOn(QDateTime(QDate(2026, 12, 15), QTime(10, 0))));
    const QStringList quitQuestion = road.boxes.mid(asked).filter(QStringLiteral("Are you sure to Quit?"));
    ASSERT_EQ(quitQuestion.size(), 1) << road.boxes.join(u'\n').toStdString();
    EXPECT_TRUE(quitQuestion.first().contains(carried)) << quitQuestion.first().toStdString();
    EXPECT_TRUE(quitQuestion.first().contains(intraday)) << quitQuestion.first().toStdString();

    const TradeManagerState& state = road.program->tradeManager();
    ASSERT_EQ(state.HeldAtBrokerAtQuit.size(), 1) << state.HeldAtBrokerAtQuit.join(u'\n').toStdString();
    EXPECT_TRUE(state.HeldAtBrokerAtQuit.first().endsWith(carried)) << state.HeldAtBrokerAtQuit.first().toStdString();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("At the last quit the broker still held")), 1) << road.logTail();
    EXPECT_EQ(road.logLinesWith(carried), 1) << road.logTail();
    EXPECT_EQ(road.logLinesWith(intraday), 0) << road.logTail();

    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    EXPECT_EQ(road.logLinesWith(QStringLiteral("cannot show a position carried from an earlier day")), 1)
        << road.logTail();
    EXPECT_EQ(road.logLinesWith(carried), 2) << road.logTail();
}

}  // namespace takein
}  // namespace zentor::e2e
