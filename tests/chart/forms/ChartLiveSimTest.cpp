// A chart on the simulator's broadcast feed: the chart timer hands the feed's ticks to the chart,
// which grows its newest bar and starts the next bar when the ticks' minute turns.

#include "chart/forms/ChartCycle.h"
#include "chart/forms/MdlChart.h"
#include "chart/window/ChartTimer.h"
#include "marketdata/BroadcastFeed.h"
#include "platform/IniFile.h"
#include "tests/chart/forms/ChartFormsFixture.h"
#include "tests/support/MarketSim.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace zentor::test {
namespace {

// Lets the feed's worker, the sockets and the timers run until `done` holds; false after 20 s.
// The manual clock keeps pace with real time.
template <class Done>
bool runUntil(ManualClock& clock, Done done) {
    QElapsedTimer timer;
    timer.start();
    qint64 moved = 0;
    while (!done()) {
        if (timer.elapsed() > 20000) return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
        clock.advance(std::chrono::milliseconds(timer.elapsed() - moved));
        moved = timer.elapsed();
    }
    return true;
}

TEST(ChartLiveSim, LiveTicksGrowTheNewestBarAndTheTurningMinuteStartsTheNext) {
    MarketSim sim;
    // Ten seconds before the minute turns, with ticks enough for every symbol.
    ASSERT_TRUE(sim.start({"--seed", "5", "--clock", "2026-01-05 10:00:50", "--feed-tick-rate", "3000"}))
        << sim.errorText().toStdString();
    ChartDeskWorld w;
    QuoteStore& store = w.world.quotes;
    store.Recreate(3000);
    for (int n = 1; n <= 3000; ++n) {
        SymbolRecord& s = *store.SymbolAt(n);
        s.SegmentEnabled = true;
        s.SegmentCode = 1;
        s.TradingSymbol = QStringLiteral("SYM%1").arg(n);
        s.Exchange = QStringLiteral("NSE");
    }
    w.period = {1, 7, QStringLiteral("1Week")};
    IniFile(w.world.temp.path(QStringLiteral("settings/Charts.ini")))
        .write(QStringLiteral("CHART PROPERTIES"), QStringLiteral("ChartType"), QStringLiteral("1"));

    ChartLiveServices services;
    services.robotSettings = &w.world.robot;
    ChartCycle cycle(*w.desk, services);

    BroadcastFeed feed(
        BroadcastFeedContext{w.world.clock, store, w.world.serverClock, w.world.eventLog, w.world.errorLogs,
                             [] { return false; }, [] { return QStringLiteral("PID-7"); }, nullptr},
        BroadcastHosts{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), sim.feedPort()});
    feed.ChangeNewServer();
    // A symbol that ticks in the minute before the turn.
    std::int32_t n = 0;
    ASSERT_TRUE(runUntil(w.world.clock, [&] {
        for (int i = 1; i <= store.SymbolCount() && n == 0; ++i) {
            const SymbolRecord& s = *store.SymbolAt(i);
            if (s.LastPrice > 0 && s.LastTradeTime >= 20260105100050.0 && s.LastTradeTime < 20260105100056.0)
                n = i;
        }
        return n != 0;
    }));
    // Its history: the three minutes before 10:00, backfilled already in this run.
    const double price = store.SymbolAt(n)->LastPrice;
    auto& bars = store.BarsAt(n)->Bars;
    bars.assign(1, TickBar{});
    for (int m = 57; m <= 59; ++m) {
        TickBar bar;
        bar.Seq = static_cast<std::int32_t>(bars.size());
        bar.BarTime = 20260105090000.0 + m * 100;
        bar.Open = bar.High = bar.Low = bar.Close = price;
        bar.Volume = 1;
        bars.push_back(bar);
    }
    services.backfill.of(store, n).BackfillDone = true;

    MdlChart::OpenChartWindow(*w.desk, ChartDesk::FormName(), n, false);
    FrmChart* form = w.form(1);
    ASSERT_NE(form, nullptr);
    ChartWindow& chart = form->chartWindow();
    const ZentorChartX& model = chart.StockChart;
    const QString close = QStringLiteral("SYM%1.close").arg(n);
    const auto newestTime = [&] {
        return ZentorChartX::FromJulianDate(model.GetJDate(close, model.RecordCount())).right(8);
    };

    // The first timer ticks load the chart; the feed's ticks of 10:00 then open the 10:00 bar.
    ASSERT_TRUE(runUntil(w.world.clock, [&] { return chart.Tag == QString::number(n); }));
    EXPECT_EQ(chart.scrip.COMP, QStringLiteral("SYM%1").arg(n));
    ASSERT_TRUE(runUntil(w.world.clock, [&] { return newestTime() == QLatin1String("10:00:00"); }));
    const int bar10 = model.RecordCount();
    EXPECT_EQ(bar10, 4);

    // More ticks in the same minute grow that bar; each applied quote is the bar's close.
    ChartLiveWindow* live = cycle.liveOf(form);
    ASSERT_NE(live, nullptr);
    int applied = 0;
    double lastApplied = live->ticks.LastAppliedTradeTime;
    ASSERT_TRUE(runUntil(w.world.clock, [&] {
        if (live->ticks.LastAppliedTradeTime != lastApplied &&
            live->ticks.LastAppliedTradeTime < 20260105100100.0) {
            lastApplied = live->ticks.LastAppliedTradeTime;
            EXPECT_EQ(model.RecordCount(), bar10);
            EXPECT_DOUBLE_EQ(model.GetValue(close, bar10), live->ticks.LastAppliedPrice);
            ++applied;
        }
        return live->ticks.LastAppliedTradeTime >= 20260105100100.0;
    }));
    EXPECT_GE(applied, 1);
    EXPECT_GE(model.GetValue(QStringLiteral("SYM%1.high").arg(n), bar10),
              model.GetValue(QStringLiteral("SYM%1.low").arg(n), bar10));

    // The first tick of 10:01 started exactly one new bar, at 10:01.
    EXPECT_EQ(model.RecordCount(), bar10 + 1);
    EXPECT_EQ(newestTime(), QStringLiteral("10:01:00"));
    EXPECT_DOUBLE_EQ(model.GetValue(close, bar10 + 1), live->ticks.LastAppliedPrice);
    feed.Shutdown();
    EXPECT_TRUE(sim.stop());
}

}  // namespace
}  // namespace zentor::test
