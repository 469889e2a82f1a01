// The chart's own commands on a built chart in the real main window: "&Get Signals" after "&Clear
// Signals" and the chart toolbar's zoom buttons.

#include "chart/control/ZentorChartX.h"
#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/FrmToolbarChart.h"
#include "chart/window/ChartTimer.h"
#include "program/Program.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "tests/shell/ProgramFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <cmath>

using namespace zentor;

namespace {

// A day and a half of one-minute NIFTY bars with swings the strategies turn on, built into the
// main chart window at one minute, its Dynamic Trading strategy run.
struct BuiltChart : test::ProgramFixture {
    // Destroyed before the base fixture and the program that the window was built on. form is a
    // plain pointer to a chart inside this window.
    std::unique_ptr<MDIMain> main;
    FrmChart* form = nullptr;

    BuiltChart() {
        QuoteStore& quotes = program->quotes();
        quotes.Recreate(1);
        SymbolRecord& nifty = *quotes.SymbolAt(1);
        nifty.ScripName = nifty.TradingSymbol = nifty.MySymbol = QStringLiteral("NIFTY");
        nifty.Exchange = QStringLiteral("NSE");
        auto& bars = quotes.BarsAt(1)->Bars;
        // Keeps slot 0 as a filler, so the bar numbered 1 lies at index 1.
        bars.resize(1);
        int seq = 0;
        // A Friday and the Monday after it. The first day's 375 bars run from 9:15 to 15:29 and
        // the second day's 200 from 9:15 to 12:34, so the last of the 575 bars is just complete at
        // the 12:35 given to the server clock.
        for (int day : {11, 14}) {
            for (int m = 0; m < (day == 14 ? 200 : 375); ++m) {
                const int minute = 9 * 60 + 15 + m;
                ++seq;
                // Two sine waves, about 157 and 44 bars long, give turns that are the same in each
                // run.
                const double mid = 24000 + 60 * std::sin(seq / 25.0) + 20 * std::sin(seq / 7.0);
                // The time is one number made of year, month, day, hour, minute and second: 12:34
                // on day 14 gives 20261214123400, which a double holds exactly.
                bars.push_back(TickBar{seq, 20261200000000.0 + day * 1000000.0 + (minute / 60) * 10000.0 + (minute % 60) * 100.0,
                                       mid - 2, mid + 6, mid - 6, mid + (seq % 3 ? 2 : -2), 100 + seq % 50});
            }
        }
        nifty.LastPrice = bars.back().Close;
        program->serverClock().SetServerClock(QStringLiteral("14/12/2026 12:35:00"));

        main = std::make_unique<MDIMain>(*program);
        main->resize(1300, 760);
        main->show();
        main->menu().action("mnuChart")->trigger();
        form = main->chartDesk().ActiveChartForm();
        // The constructor just returns when a step fails. The tests notice it by a null form, or
        // by a count of marks or bars that is too low.
        if (!form) return;
        ChartWindow& w = form->chartWindow();
        w.requests.ChartPrvInterval = 1;
        w.signal.ChartStrategyID = 6;
        w.StockChart.Tag = QStringLiteral("1");
        if (!w.LoadData(1)) return;
        w.LoadChart(QStringLiteral("NIFTY"));
        w.Tag = QStringLiteral("1");
        std::int16_t all = 0;
        main->chartCycle().liveOf(form)->GetIndicator_crossover(all);
        QApplication::processEvents();
    }
    ChartWindow& window() { return form->chartWindow(); }
    ZentorChartX& chart() { return window().StockChart; }
    // Adds up the four kinds of drawing a signal can have, so the count does not depend on which
    // of them the strategy used.
    int marks() const {
        const ZentorChartX& c = form->chartWindow().StockChart;
        return c.GetObjectCount(ChartObjectKind::PictureMarker) + c.GetObjectCount(ChartObjectKind::BuySymbol) +
               c.GetObjectCount(ChartObjectKind::SellSymbol) + c.GetObjectCount(ChartObjectKind::ExitSymbol);
    }
};

}  // namespace

TEST(ChartCommandsMain, GetSignalsDrawsTheSignalsAgainOnceEach) {
    BuiltChart f;
    ASSERT_NE(f.form, nullptr);
    const int signals = f.marks();
    // With no signals at the start, the zero after clearing would prove nothing.
    ASSERT_GT(signals, 0);
    int repaints = 0;
    const auto previous = f.chart().events().Updated;
    f.chart().events().Updated = [&] {
        ++repaints;
        if (previous) previous();
    };
    f.form->menu().action(QStringLiteral("mnuClearSignals"))->trigger();
    EXPECT_EQ(f.marks(), 0);
    f.form->menu().action(QStringLiteral("mnuGetbuySignals"))->trigger();
    EXPECT_EQ(f.marks(), signals);
    EXPECT_GT(repaints, 0) << "the chart shows them at once";
    f.form->menu().action(QStringLiteral("mnuGetbuySignals"))->trigger();
    EXPECT_EQ(f.marks(), signals) << "not a second set under the first";
    // The chart outlives the counter that the lambda refers to, so the earlier handler is put back
    // before the test ends.
    f.chart().events().Updated = previous;
}

// Each click of "Chart Zoom In" takes the "ZoomRecord" step (30 bars by default) off the view and
// "Chart Zoom Out" gives it back; the newest bar stays at the right edge.
TEST(ChartCommandsMain, TheZoomButtonsZoomByTheZoomStepPerClick) {
    BuiltChart f;
    ASSERT_NE(f.form, nullptr);
    f.main->menu().action("mnuToolbarChart")->trigger();
    auto* toolbar = f.main->findChild<FrmToolbarChart*>();
    ASSERT_NE(toolbar, nullptr);
    ZentorChartX& c = f.chart();
    c.ResetZoom();
    const int all = c.DisplayedRecordCount();
    // Three clicks take off 90 bars, so more than 300 leaves the view well away from running out.
    ASSERT_GT(all, 300);
    for (int click = 1; click <= 3; ++click) {
        toolbar->button(14)->trigger();
        // With all 575 bars in view at the start, the clicks give 545, 515 and 485.
        EXPECT_EQ(c.DisplayedRecordCount(), all - 30 * click) << click;
        EXPECT_EQ(c.LastVisibleRecord(), c.RecordCount());
    }
    for (int click = 1; click <= 3; ++click) {
        toolbar->button(15)->trigger();
        // The way back from 485 gives 515, 545 and 575, the full view again.
        EXPECT_EQ(c.DisplayedRecordCount(), all - 90 + 30 * click) << click;
    }
}
