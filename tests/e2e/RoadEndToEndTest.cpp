// The main road end to end: the program logs in to the simulator, streams its feed, opens a NIFTY
// chart on which Dynamic Trading marks signals, and the robot trades them through the trade manager
// and the order pipeline, on paper and on the simulator's Zebu-dialect broker, until the square-off
// at the stop time closes what is open. The fills, the order book, the net position and the booked
// P/L must agree with the market the simulator made.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/FrmToolbarPeriod.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/BroadcastFeed.h"
#include "marketdata/QuoteStore.h"
#include "marketwatch/windows/FrmMarketWatch.h"
#include "monitors/windows/FrmActionWatch.h"
#include "orders/OrderPipeline.h"
#include "platform/grid/FlexGrid.h"
#include "settings_store/RobotSettings.h"
#include "shell/BrokerDesk.h"
#include "shell/MainMenu.h"
#include "shell/MarketFeed.h"
#include "shell/MonitorsDesk.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadFixture.h"
#include "tools/demo/DemoHand.h"
#include "tradewindow/windows/FrmToolbarRoboticTrade.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDockWidget>
#include <QJsonObject>
#include <QToolButton>
#include <QUrl>
#include <cmath>
#include <map>
#include <set>

namespace zentor::e2e {
namespace {

// The requests of one scrip that filled, oldest first.
std::vector<const OrderRequest*> filled(const Road& road, std::int32_t scripId) {
    std::vector<const OrderRequest*> out;
    const auto& requests = road.main->robotTrading().orders().Requests().OrderRequests;
    for (std::size_t i = 1; i < requests.size(); ++i)
        if (requests[i].ScripID == scripId && requests[i].Status == OrderStatuses::Complete)
            out.push_back(&requests[i]);
    return out;
}

// The pipeline's requests, for a failure's message.
std::string requestsText(const Road& road) {
    std::string out;
    const auto& requests = road.main->robotTrading().orders().Requests().OrderRequests;
    for (std::size_t i = 1; i < requests.size(); ++i) {
        const OrderRequest& r = requests[i];
        out += "\n" + r.BuySell.toStdString() + " " + std::to_string(r.Quantity) + " kind " +
               std::to_string(r.InitiationType) + " " + r.Status.toStdString() + " " +
               r.RejectReason.toStdString() + " @" + std::to_string(r.OrderPrice) + " filled " +
               std::to_string(r.FilledQty);
    }
    return out;
}

int filledOfKind(const Road& road, std::int32_t kind) {
    int n = 0;
    for (const OrderRequest* r : filled(road, road.niftyId)) n += r->InitiationType == kind ? 1 : 0;
    return n;
}

bool tradedBothWays(const Road& road) {
    return filledOfKind(road, OrderKinds::Entry) >= 1 &&
           filledOfKind(road, OrderKinds::Exit) + filledOfKind(road, OrderKinds::Reverse) >= 1;
}

// Sold minus bought over the fills, in rupees.
double plOfFills(const std::vector<const OrderRequest*>& fills) {
    double pl = 0;
    for (const OrderRequest* r : fills) {
        // The order book folds a filled request's quantity (a paper fill leaves FilledQty 0).
        const double value = static_cast<double>(r->Quantity) * r->LotMultiplier * r->OrderPrice;
        pl += r->BuySell == QLatin1String("SELL") ? value : -value;
    }
    return pl;
}

int netQtyOfFills(const std::vector<const OrderRequest*>& fills) {
    int net = 0;
    for (const OrderRequest* r : fills)
        net += r->BuySell == QLatin1String("BUY") ? r->FilledQty : -r->FilledQty;
    return net;
}

bool holdsPosition(Road& road) { return road.entry().PositionOpen && road.entry().NetQty != 0; }

// The trader closes the NIFTY chart while its entry holds a position: its "&Close Chart" (the
// question answered "&Yes"), or the Window menu's "Close &All Charts". The entry stays whole, its
// robot on, so the square-off and the exits still find it.
void closeTheChartHoldingThePosition(Road& road, bool all) {
    ASSERT_TRUE(road.runUntil([&] { return holdsPosition(road); }, 60000));
    if (all) {
        road.main->menu().action(QStringLiteral("mnuCloseAllCharts"))->trigger();
    } else {
        FrmChart* form = road.main->chartDesk().ActiveChartForm();
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(&form->chartWindow(), road.chart);
        form->menu().action(QStringLiteral("mnuCloseChart"))->trigger();
    }
    road.chart = nullptr;
    ASSERT_TRUE(road.runUntil([&] { return road.openCharts().empty(); }, 10000));
    const TradeManagerEntry& e = road.entry();
    EXPECT_TRUE(e.InUse);
    EXPECT_EQ(e.ScripID, road.niftyId);
    EXPECT_EQ(e.Exchange, QStringLiteral("NFO"));
    EXPECT_FALSE(e.TradingSymbol.isEmpty());
    EXPECT_GT(e.Quantity, 0);
    EXPECT_TRUE(e.RobotTradeOn);
}

// The square-off closed what was open: nothing is left open or unfinished, the order book, the
// entry and the fills agree. An entry whose chart was closed is freed once flat.
void expectSquaredOffAndBooked(Road& road, bool chartClosed = false) {
    const TradeManagerState& state = road.program->tradeManager();
    EXPECT_TRUE(state.SquaredOffFlags.Nfo);
    EXPECT_TRUE(road.nothingWorking()) << requestsText(road);
    const auto fills = filled(road, road.niftyId);
    ASSERT_GE(fills.size(), 2u) << requestsText(road);
    EXPECT_EQ(netQtyOfFills(fills), 0);
    const TradeManagerEntry& e = road.entry();
    EXPECT_EQ(e.NetQty, 0);
    EXPECT_FALSE(e.PositionOpen);
    EXPECT_TRUE(e.TradingStopped);
    for (const NetPosition& p : road.main->robotTrading().orders().Book().NetPositions)
        EXPECT_FALSE(p.ScripID == road.niftyId && p.NetQty != 0) << p.NetQty;
    const double pl = plOfFills(fills);
    EXPECT_NEAR(road.bookedPL(road.niftyId), pl, 0.01);
    EXPECT_NEAR(e.BookedPL, pl, 1.0) << requestsText(road);  // whole rupees
    if (chartClosed) {
        EXPECT_FALSE(e.InUse);
        EXPECT_EQ(e.StopCode, StopCodes::Freed);
    }
}

// Every fill's price is one the market had within two minutes of the fill: the simulator's
// one-second candles of the day.
void expectFillsAtMarketPrices(Road& road, const std::vector<const OrderRequest*>& fills) {
    const SymbolRecord& s = *road.program->quotes().SymbolAt(road.niftyId);
    const QString answer = road.simText(QStringLiteral("/api/tickdata.asp?scripname=") +
                                        QString::fromLatin1(QUrl::toPercentEncoding(s.MySymbol)) +
                                        QStringLiteral("&x=NFO&i=1&p=1d"));
    std::map<qint64, double> priceAt;  // yyyymmddhhmmss -> price
    for (const QString& record : answer.split(u'|', Qt::SkipEmptyParts)) {
        const QStringList f = record.split(u',');
        if (f.size() >= 5) priceAt[f[0].toLongLong()] = f[4].toDouble();
    }
    ASSERT_FALSE(priceAt.empty()) << answer.left(200).toStdString();
    for (const OrderRequest* r : fills) {
        const QDateTime at = QDateTime::fromString(r->OrderDate, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        bool seen = false;
        for (int back = -60; back <= 120 && !seen; ++back) {
            const auto it =
                priceAt.find(at.addSecs(-back).toString(QStringLiteral("yyyyMMddhhmmss")).toLongLong());
            seen = it != priceAt.end() && std::abs(it->second - r->OrderPrice) < 0.001;
        }
        EXPECT_TRUE(seen) << r->BuySell.toStdString() << " " << r->OrderPrice << " at "
                          << r->OrderDate.toStdString();
    }
}

// The request that placed the broker's order `number`, if any.
const OrderRequest* requestOfOrder(const Road& road, const QString& number) {
    const auto& requests = road.main->robotTrading().orders().Requests().OrderRequests;
    for (std::size_t i = 1; i < requests.size(); ++i)
        if (requests[i].BrokerOrderNo != 0 && BrokerOrderNoText(requests[i].BrokerOrderNo) == number)
            return &requests[i];
    return nullptr;
}

// The trade manager's "&Cancel Pending Order", its question answered "&Yes" (by the road's hand).
void cancelPendingOrders(Road& road) {
    QAction* cancel = road.tradeManager->menuItem(QStringLiteral("mnuCancelALLOrder"));
    ASSERT_NE(cancel, nullptr);
    cancel->trigger();
}

TEST(Road, PaperTradingFromTheChartSignalsToTheSquareOff) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    EXPECT_EQ(road.program->tradeManager().TradingState, TradingStates::Paper);
    EXPECT_EQ(road.chart->signal.ChartStrategyID, 6);
    // The market watch brought forward: its rows tick.
    auto* watch = road.main->findChild<FrmMarketWatch*>();
    ASSERT_NE(watch, nullptr);
    if (auto* pane = road.main->findChild<QDockWidget*>(QStringLiteral("FrmMarketWatch"))) pane->raise();
    road.run(1500);
    EXPECT_GT(watch->FlxMarketWatch().model()->rowCount(), 20);
    road.screenshot(QStringLiteral("road_paper_1_chart_open"));

    ASSERT_TRUE(road.runUntil([&] { return tradedBothWays(road); }, 120000))
        << "entries " << filledOfKind(road, OrderKinds::Entry) << ", trend "
        << road.chart->signal.StockTrend.toStdString();
    road.screenshot(QStringLiteral("road_paper_2_trading"));
    // The chart's signal alerts on the simulator's feed are rows of the action watch.
    FrmActionWatch* actionWatch = road.main->monitors().actionWatchWindow();
    ASSERT_NE(actionWatch, nullptr);
    int niftyAlerts = 0;
    for (const SignalRow& row : actionWatch->log().Screen())
        niftyAlerts += row.ScripCode == QString::number(road.niftyId) ? 1 : 0;
    EXPECT_GT(niftyAlerts, 0);
    if (auto* pane = road.main->findChild<QDockWidget*>(QStringLiteral("FrmActionWatch"))) pane->raise();
    road.run(500);
    road.screenshot(QStringLiteral("road_paper_action_watch"));

    // "&Scrip Master Update" with the position open: the future keeps its quotes (open, previous
    // close, traded figures, last price), so its MtoM never reads them as 0.
    ASSERT_TRUE(road.runUntil([&] { return holdsPosition(road); }, 60000));
    const QuoteRecord quoteBefore = *road.program->quotes().QuoteAt(road.niftyId);
    ASSERT_GT(quoteBefore.Open, 0);
    road.main->menu().action(QStringLiteral("mnuUpdateScripMaster"))->trigger();
    ASSERT_TRUE(road.boxes.contains(QStringLiteral("Scrip master update successfully...")))
        << road.boxes.join(u'\n').toStdString();
    const QuoteRecord* quoteAfter = road.program->quotes().QuoteAt(road.niftyId);
    ASSERT_NE(quoteAfter, nullptr);
    EXPECT_EQ(quoteAfter->Open, quoteBefore.Open);
    EXPECT_EQ(quoteAfter->PrevClose, quoteBefore.PrevClose);
    EXPECT_GE(quoteAfter->Volume, quoteBefore.Volume);
    EXPECT_GT(road.program->quotes().SymbolAt(road.niftyId)->LastPrice, 0);
    EXPECT_GT(road.program->quotes().SymbolAt(road.niftyId)->LastTradeTime, 0);

    // The chart closed with the position open: the square-off still closes it.
    ASSERT_NO_FATAL_FAILURE(closeTheChartHoldingThePosition(road, false));
    ASSERT_TRUE(road.runUntilSquaredOff()) << requestsText(road);
    road.run(1500);
    // The trade manager's net positions brought forward for the last look.
    road.tradeManager->selectMainTab(QStringLiteral("NetPositions"));
    if (auto* pane = road.main->findChild<QDockWidget*>(QStringLiteral("FrmTradeManager"))) pane->raise();
    road.run(500);
    road.screenshot(QStringLiteral("road_paper_3_squared_off"));
    expectSquaredOffAndBooked(road, true);
    expectFillsAtMarketPrices(road, filled(road, road.niftyId));
    road.expectNothingAtTheBroker();
}

// Live trading on the simulator's Zebu-dialect broker: the robot-trade toolbar's account button
// logs in with the credentials; every order the robot sends is one the broker filled, and the order
// book, the position and the booked P/L are those of the broker's fills.
TEST(RoadLive, LiveTradingOnTheBrokerFromTheChartSignalsToTheSquareOff) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());

    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return tradedBothWays(road); }, 120000))
        << "entries " << filledOfKind(road, OrderKinds::Entry) << requestsText(road)
        << road.boxes.join(u'\n').toStdString() << road.logTail();
    road.screenshot(QStringLiteral("road_live_trading"));
    // "Close &All Charts" with the position open at the broker: the square-off still closes it.
    ASSERT_NO_FATAL_FAILURE(closeTheChartHoldingThePosition(road, true));
    ASSERT_TRUE(road.runUntilSquaredOff()) << requestsText(road);
    road.run(1500);
    expectSquaredOffAndBooked(road, true);

    // The broker's own book: every order it took filled, one for each filled request, at the price
    // and quantity the program booked.
    const QJsonArray orders = road.simJson(QStringLiteral("/sim/broker/orders"));
    const auto fills = filled(road, road.niftyId);
    ASSERT_EQ(orders.size(), static_cast<qsizetype>(fills.size()));
    double brokerPL = 0;
    for (const QJsonValue& v : orders) {
        const QJsonObject o = v.toObject();
        EXPECT_EQ(o.value(QStringLiteral("status")).toString(), QStringLiteral("COMPLETE"));
        const double no = o.value(QStringLiteral("norenordno")).toString().toDouble();
        const auto it = std::find_if(fills.begin(), fills.end(),
                                     [&](const OrderRequest* r) { return r->BrokerOrderNo == no; });
        ASSERT_NE(it, fills.end()) << o.value(QStringLiteral("norenordno")).toString().toStdString();
        const double price = o.value(QStringLiteral("avgprc")).toString().toDouble();
        const int qty = o.value(QStringLiteral("fillshares")).toInt();
        EXPECT_EQ((*it)->FilledQty, qty);
        EXPECT_NEAR((*it)->OrderPrice, price, 0.001);
        EXPECT_EQ((*it)->BuySell.left(1), o.value(QStringLiteral("trantype")).toString());
        brokerPL +=
            (o.value(QStringLiteral("trantype")).toString() == QLatin1String("S") ? 1 : -1) * price * qty;
    }
    EXPECT_NEAR(road.bookedPL(road.niftyId), brokerPL, 0.01);
    road.expectPositionsAreTheBrokers();
}

// The broker fills part of the robot's first order (one lot of its two: an exchange fills a
// future in whole lots) and works on with the rest; the trader's "&Cancel Pending Order" withdraws
// the rest. The part is the position's: booked in the order book, the net position and the entry,
// as the broker holds it, and the square-off closes it.
TEST(RoadLive, APartFillThenACancelBooksThePart) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    road.setQuantity(DemoHand::FindNiftyFuture(*road.program), 100);
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=part&fill=50")));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    QJsonObject first;
    ASSERT_TRUE(road.runUntil(
        [&] {
            if (road.requestsIn(OrderStatuses::Process) == 0) return false;
            const QJsonArray orders = road.simJson(QStringLiteral("/sim/broker/orders"));
            first = orders.isEmpty() ? QJsonObject() : orders[0].toObject();
            return first.value(QStringLiteral("fillshares")).toInt() == 50;
        },
        120000))
        << requestsText(road) << road.logTail();
    const QString number = first.value(QStringLiteral("norenordno")).toString();
    ASSERT_EQ(first.value(QStringLiteral("status")).toString(), QStringLiteral("OPEN"));

    ASSERT_NO_FATAL_FAILURE(cancelPendingOrders(road));
    ASSERT_TRUE(road.runUntil(
        [&] {
            const OrderRequest* r = requestOfOrder(road, number);
            return r && r->Status == OrderStatuses::Canceled;
        },
        10000))
        << requestsText(road) << road.boxes.join(u'\n').toStdString();
    const OrderRequest* r = requestOfOrder(road, number);
    EXPECT_EQ(r->FilledQty, 50);
    EXPECT_NEAR(r->OrderPrice, first.value(QStringLiteral("avgprc")).toString().toDouble(), 0.001);
    EXPECT_EQ(road.entry().NetQty, 50);
    EXPECT_EQ(road.entry().NetSide, r->BuySell);
    road.expectPositionsAreTheBrokers();

    ASSERT_TRUE(road.runUntilSquaredOff()) << requestsText(road);
    road.run(1500);
    road.expectPositionsAreTheBrokers();
}

// The broker takes the robot's first order but its answer is lost (the connection closed
// unanswered). The order is found in the broker's order book and followed to its fill: never a
// failure, never placed twice; the program's position is the broker's to the square-off.
TEST(RoadLive, ALostPlacementAnswerIsFoundInTheBrokersOrderBook) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=booked-drop&times=1")));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return !filled(road, road.niftyId).empty(); }, 120000))
        << requestsText(road) << road.logTail();
    const QJsonArray orders = road.simJson(QStringLiteral("/sim/broker/orders"));
    ASSERT_FALSE(orders.isEmpty());
    const OrderRequest* first =
        requestOfOrder(road, orders[0].toObject().value(QStringLiteral("norenordno")).toString());
    ASSERT_NE(first, nullptr) << requestsText(road);
    EXPECT_EQ(first->RecordNo, 1);
    EXPECT_EQ(first->Status, OrderStatuses::Complete);
    EXPECT_EQ(road.requestsIn(OrderStatuses::Failure), 0) << requestsText(road);
    EXPECT_EQ(road.requestsIn(OrderStatuses::Unknown), 0) << requestsText(road);
    int placements = 0;
    for (const QJsonValue& v : road.simJson(QStringLiteral("/sim/broker/requests")))
        placements +=
            v.toObject().value(QStringLiteral("path")).toString().endsWith(QLatin1String("/PlaceOrder"));
    EXPECT_EQ(placements, road.main->robotTrading().orders().Requests().requestUpperBound())
        << requestsText(road);
    road.expectPositionsAreTheBrokers();

    ASSERT_TRUE(road.runUntilSquaredOff()) << requestsText(road);
    road.run(1500);
    road.expectPositionsAreTheBrokers();
}

// The feed dropped in the middle of the run: the supervision switches to the other broadcast host,
// the ticks go on without one applied twice, and the strategy and the robot carry on to the
// square-off.
TEST(RoadFeed, TheFeedDroppedAndRestoredMidRun) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return !filled(road, road.niftyId).empty(); }, 120000));

    BroadcastFeed& feed = road.main->marketFeed().feed();
    const QString hostBefore = feed.CurrentHost();
    const QDateTime dropped = road.clock->now();
    const std::size_t fillsBefore = filled(road, road.niftyId).size();
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/feed/drop")));
    ASSERT_TRUE(road.runUntil([&] { return !feed.IsBroadcastConnected(); }, 10000));
    ASSERT_TRUE(road.runUntil([&] { return feed.IsBroadcastConnected() && feed.CurrentHost() != hostBefore; },
                              30000));
    road.screenshot(QStringLiteral("road_feed_restored"));

    // The strategy and the robot carry on: more fills after the drop.
    ASSERT_TRUE(road.runUntil([&] { return filled(road, road.niftyId).size() > fillsBefore + 1; }, 120000));

    // A saved workspace loaded with the position open changes the panes, never the trade manager's
    // entry or the robot: the reopened chart takes the entry back and the next signal's order goes.
    ASSERT_NO_FATAL_FAILURE(road.saveWorkspace(QStringLiteral("Desk")));
    ASSERT_TRUE(road.runUntil([&] { return holdsPosition(road); }, 60000));
    const std::size_t fillsAtLoad = filled(road, road.niftyId).size();
    ASSERT_NO_FATAL_FAILURE(road.loadWorkspace(QStringLiteral("Desk")));
    road.chart = nullptr;
    {
        const TradeManagerEntry& e = road.entry();
        EXPECT_TRUE(e.InUse);
        EXPECT_EQ(e.ScripID, road.niftyId);
        EXPECT_TRUE(e.RobotTradeOn);
        EXPECT_TRUE(holdsPosition(road));
    }
    ASSERT_TRUE(road.runUntil(
        [&] {
            const auto charts = road.openCharts();
            return charts.size() == 1 && charts.front()->scrip.TradeManagerID == road.entryId;
        },
        60000))
        << road.openCharts().size();
    road.chart = road.openCharts().front();
    ASSERT_TRUE(road.runUntil([&] { return filled(road, road.niftyId).size() > fillsAtLoad; }, 120000))
        << requestsText(road);
    EXPECT_FALSE(road.program->tradeManager().SquaredOffFlags.Nfo) << "the square-off's order came first";
    ASSERT_TRUE(road.runUntilSquaredOff());
    road.run(1500);
    expectSquaredOffAndBooked(road);

    // No tick applied twice, none lost: each finished minute of the NIFTY future since shortly
    // before the drop holds exactly the quantity the simulator sent in it.
    const QJsonArray sent =
        road.simJson(QStringLiteral("/sim/feed/sent?id=") + QString::number(road.niftyId));
    std::map<qint64, qint64> sentQty;  // yyyymmddhhmm00 -> quantity
    for (const QJsonValue& v : sent)
        sentQty[v.toObject().value(QStringLiteral("minute")).toString().toLongLong()] =
            v.toObject().value(QStringLiteral("qty")).toInteger();
    // Minutes from two before the drop, and after the chart's history was merged in.
    const QDateTime first = std::max(dropped.addSecs(-120), road.chartOpened.addSecs(120));
    const qint64 from = first.toString(QStringLiteral("yyyyMMddhhmm00")).toLongLong();
    int compared = 0;
    for (const TickBar& bar : road.program->quotes().BarsAt(road.niftyId)->Bars) {
        const auto minute = static_cast<qint64>(bar.BarTime);
        if (minute < from) continue;
        ASSERT_TRUE(sentQty.count(minute)) << minute;
        EXPECT_EQ(bar.Volume, sentQty[minute]) << minute;
        ++compared;
    }
    EXPECT_GT(compared, 5);
    road.expectNothingAtTheBroker();
}

// A workspace of two charts, the robot's one-minute NIFTY chart and a 15-minute chart of another
// scrip (the period toolbar's last click), loaded while the robot holds a position: each chart comes
// back at the interval it was stored with, its caption says so, the NIFTY chart's next bars are
// one-minute bars, its entry keeps the one minute, and the robot's next order fills.
TEST(RoadWorkspace, AWorkspaceLoadedWhileTheRobotHoldsAPositionReopensEachChartAtItsInterval) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    const std::int32_t other = road.scripNamed(QStringLiteral("RELIANCE-EQ"));
    ASSERT_GT(other, 0);
    const auto chartOf = [&](std::int32_t scrip) -> ChartWindow* {
        for (ChartWindow* w : road.openCharts())
            if (w->scrip.ScripID == scrip && w->StockChart.RecordCount() > 1) return w;
        return nullptr;
    };
    road.main->windows().OpenChart(other);
    ASSERT_TRUE(road.runUntil([&] { return chartOf(other) != nullptr; }, 30000));
    // The trader makes it a 15-minute chart on the period toolbar, the chart in front.
    for (FrmChart* form : road.main->chartDesk().Forms())
        if (form->chartWindow().scrip.ScripID == other) road.main->chartDesk().MakeActive(form);
    auto* fifteen = road.main->findChild<QToolButton*>(QStringLiteral("Toolbar1_15M"));
    ASSERT_NE(fifteen, nullptr);
    fifteen->click();
    ASSERT_TRUE(road.runUntil(
        [&] { return chartOf(other) && chartOf(other)->StockChart.BarInterval() == 15; }, 30000));

    ASSERT_NO_FATAL_FAILURE(road.saveWorkspace(QStringLiteral("ws1")));
    ASSERT_TRUE(road.runUntil([&] { return holdsPosition(road); }, 60000));
    const std::size_t fillsAtLoad = filled(road, road.niftyId).size();
    ASSERT_NO_FATAL_FAILURE(road.loadWorkspace(QStringLiteral("ws1")));
    road.chart = nullptr;
    ASSERT_TRUE(road.runUntil(
        [&] {
            ChartWindow* nifty = chartOf(road.niftyId);
            return nifty && chartOf(other) && nifty->scrip.TradeManagerID == road.entryId;
        },
        60000));
    ChartWindow& nifty = *chartOf(road.niftyId);
    road.chart = &nifty;
    EXPECT_EQ(nifty.StockChart.BarInterval(), 1);
    EXPECT_EQ(nifty.requests.ChartPrvInterval, 1);
    EXPECT_TRUE(nifty.Caption.contains(QLatin1String(" : 1 Minute | "))) << nifty.Caption.toStdString();
    EXPECT_EQ(road.entry().ChartPrvInterval, 1);
    EXPECT_EQ(chartOf(other)->StockChart.BarInterval(), 15);
    EXPECT_TRUE(chartOf(other)->Caption.contains(QLatin1String(" : 15 Minute | ")))
        << chartOf(other)->Caption.toStdString();

    // The next bars are one minute apart, each holding that minute's ticks only.
    const auto newestMinutes = [&] {
        ZentorChartX& c = nifty.StockChart;
        const int last = c.RecordCount();
        const double newest = c.GetJDate(nifty.PriceSeriesName(".close"), last);
        const double before = c.GetJDate(nifty.PriceSeriesName(".close"), last - 1);
        return static_cast<int>(std::lround((newest - before) * 1440));
    };
    const int recordsAtLoad = nifty.StockChart.RecordCount();
    ASSERT_TRUE(road.runUntil([&] { return nifty.StockChart.RecordCount() >= recordsAtLoad + 3; }, 60000))
        << nifty.StockChart.RecordCount();
    EXPECT_EQ(newestMinutes(), 1);
    EXPECT_EQ(nifty.StockChart.BarInterval(), 1);

    // The robot goes on: its next order fills.
    ASSERT_TRUE(road.runUntil([&] { return filled(road, road.niftyId).size() > fillsAtLoad; }, 120000))
        << requestsText(road);
    EXPECT_EQ(road.entry().ChartPrvInterval, 1);
    road.expectNothingAtTheBroker();
}

}  // namespace
}  // namespace zentor::e2e
