// The road of a signal into a fill: a chart of NIFTY on live ticks runs Dynamic Trading through the
// registered strategies; the bar that breaks out above the band closes when the next minute's first
// tick arrives, the strategy signals BUY on the newest record, the order manager asks the order
// pipeline for an entry, and the pipeline's paper pass fills it into the trade-manager entry.

#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "chart/window/LiveTicks.h"
#include "orders/OrderPipeline.h"
#include "strategies/StrategyCatalog.h"
#include "tests/trademanager/TradeManagerFixture.h"

#include <gtest/gtest.h>
#include <QDateTime>

namespace zentor::test {
namespace {

class PaperFillTest : public ::testing::Test {
protected:
    PaperFillTest() {
        w.state.TradingType = TradingTypes::Automatic;
        w.state.TradingState = TradingStates::Paper;
        w.robot.ApiFailedRequestCount = 1;
        w.serverClock.SetServerClock(QStringLiteral("15/12/2023 10:00:00"));
        SymbolSetup setup;
        setup.tradingSymbol = QStringLiteral("NIFTY23DECFUT");
        setup.lotSize = 50;
        setup.lastPrice = 100;
        scrip = w.addSymbol(setup);
        id = w.addEntry(scrip);
        w.state.at(id).Quantity = 50;
        w.state.at(id).RobotTradeOn = true;
        pipeline.Identity().UserName = QStringLiteral("DEMO");

        strategies.orders = &strategyOrders;
        strategies.isStopNewOrderTime = [](const QString&) { return false; };
        strategies.isTradingTime = [](const QString&) { return true; };
        RegisterStrategies(live.strategies, strategies);
        live.robotSettings = &w.robot;
        live.emptyStrategyLists = [](ChartLiveWindow& chart) { EmptyStrategyLists(chart); };
        live.popup = [this](const SignalPopup& p) { alerts << p.Message; };
    }

    // One-minute candles of the scrip from 09:30, quiet around 100.
    void quietHistory(int minutes) {
        auto& bars = w.quotes.BarsAt(scrip)->Bars;
        bars.emplace_back();
        for (int i = 0; i < minutes; ++i) {
            const QDateTime t = start.addSecs(60 * i);
            TickBar bar;
            bar.Seq = static_cast<std::int32_t>(bars.size());
            bar.BarTime = t.toString(QStringLiteral("yyyyMMddhhmmss")).toDouble();
            const double wiggle = (i % 2) ? 0.5 : -0.5;
            bar.Open = 100;
            bar.High = 101 + wiggle;
            bar.Low = 99 + wiggle;
            bar.Close = 100 + wiggle;
            bar.Volume = 10;
            bars.push_back(bar);
        }
    }
    void tick(double price, const QDateTime& t) {
        SymbolRecord& s = *w.quotes.SymbolAt(scrip);
        s.LastPrice = price;
        s.LastTradeTime = t.toString(QStringLiteral("yyyyMMddhhmmss")).toDouble();
        s.LastTradeQty = 1;
        AppendTickValue(chart, scrip);
    }

    TradeManagerWorld w;
    OrderPipeline pipeline{w.services};
    PipelineStrategyOrders strategyOrders{pipeline, w.state};
    StrategyServices strategies;
    ChartPeriodSelection period{1, 5, QStringLiteral("1Week")};
    std::unique_ptr<ChartWindow> window = std::make_unique<ChartWindow>(
        ChartWindowServices{w.temp.root(), w.clock, w.serverClock, w.quotes, w.state, w.settingsStore,
                            w.eventLog, w.errorLogs, period});
    ChartLiveServices live;
    ChartLiveWindow chart{*window, live};
    QDateTime start{QDate(2023, 12, 15), QTime(9, 30)};
    QStringList alerts;
    std::int32_t scrip = 0;
    std::int32_t id = 0;
};

TEST_F(PaperFillTest, ABreakoutOnTheNewestBarBecomesAPaperFill) {
    const int history = 30;
    quietHistory(history);
    ChartWindow& cw = *window;
    cw.look.ChartType = ChartTypes::Normal;
    cw.requests.ChartReqInterval = 1;
    cw.requests.ChartPrvInterval = 1;
    cw.StockChart.Tag = QString::number(scrip);
    ASSERT_TRUE(cw.LoadData(scrip));
    cw.LoadChart(QStringLiteral("NIFTY23DECFUT"));
    cw.Tag = QString::number(scrip);
    cw.scrip.CompCode = scrip;
    cw.scrip.ScripID = scrip;
    cw.scrip.TradeManagerID = id;
    cw.signal.ChartStrategyID = 6;
    std::int16_t all = 0;
    chart.GetIndicator_crossover(all);
    ASSERT_EQ(cw.StockChart.RecordCount(), history);
    EXPECT_TRUE(cw.signal.StockTrend.isEmpty()) << cw.signal.StockTrend.toStdString();

    // The next minute breaks far above the band; its bar closes with the first tick after it.
    const QDateTime breakout = start.addSecs(60 * history);
    tick(104, breakout.addSecs(5));
    tick(108, breakout.addSecs(40));
    EXPECT_TRUE(pipeline.Requests().requestUpperBound() == 0);
    tick(108.5, breakout.addSecs(65));

    ASSERT_EQ(cw.StockChart.RecordCount(), history + 2);
    EXPECT_EQ(cw.signal.StockTrend, QStringLiteral("BUY"));
    EXPECT_EQ(cw.signal.CurrentSignalRecord, history + 2);
    EXPECT_EQ(alerts.size(), 1);
    ASSERT_TRUE(pipeline.GetPrvsOrdRqstIsPending(scrip, OrderKinds::Entry));

    pipeline.PendingOrderExecute(PendingModes::Paper);
    const TradeManagerEntry& e = w.state.at(id);
    EXPECT_EQ(e.NetSide, QStringLiteral("BUY"));
    EXPECT_EQ(e.NetQty, 50);
    EXPECT_TRUE(e.PositionOpen);
    EXPECT_EQ(e.LastSignalBar, history + 2);

    // Later ticks of the same bar ask for nothing more.
    tick(108.7, breakout.addSecs(70));
    EXPECT_FALSE(pipeline.GetPrvsOrdRqstIsPending(scrip, OrderKinds::Entry));
}

}  // namespace
}  // namespace zentor::test
