// The chart in front after a restart: the login reopens the charts of the last shutdown, and the
// reopened chart's tab stands in front of the Browser's empty one stacked with it, on a display
// with a window manager and offscreen alike.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/QuoteStore.h"
#include "shell/MDIMain.h"
#include "shell/ShellWindows.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/shell/desktop/DesktopSteps.h"
#include "tests/support/ClockPump.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDockWidget>
#include <chrono>
#include <memory>

using namespace zentor;

namespace {

// The trader's program on one data root, started, logged in and quit as often as the test asks,
// with NIFTY (scrip 1) in the symbol master at every start.
struct RestartedDesk {
    test::ProgramFixture f;
    std::unique_ptr<MDIMain> main;
    QStringList boxes;

    // The program started on the data root and the trader logged in, the window maximised.
    void login() {
        QuoteStore& quotes = f.program->quotes();
        quotes.Recreate(1);
        SymbolRecord& nifty = *quotes.SymbolAt(1);
        nifty.ScripName = nifty.TradingSymbol = QStringLiteral("NIFTY");
        nifty.Exchange = QStringLiteral("NSE");
        main = std::make_unique<MDIMain>(*f.program);
        test::answerMessageBoxes(*main, boxes);
        main->chartLive().backfill.of(quotes, 1).BackfillDone = true;
        test::maximiseOnDesktop(*main);
        main->GetLoginMenu();
        test::settleOnDesktop();
    }
    // The trader's Quit, then the process ends: the program object goes, and the next start makes
    // a new one on the same data root.
    void quit() {
        test::pressInCustomBox(QStringLiteral("Quit"));
        ASSERT_TRUE(main->Form_Unload(1));
        main.reset();
        f.program.reset();
        QApplication::processEvents();
        ProgramOptions o;
        o.home = f.root.root().root();
        o.clock = f.clock;
        o.pump = std::make_shared<test::ClockPump>(f.clock);
        f.program = std::make_unique<Program>(o);
    }
    // Seconds of the main window's status timer, in which the window's deferred re-layout runs.
    void statusSeconds(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            f.clock->advance(std::chrono::seconds(1));
            main->Timer_AppStatus_Timer();
            QApplication::processEvents();
        }
        test::settleOnDesktop();
    }
    FrmChart* chartOf(std::int32_t scrip) const {
        for (FrmChart* form : main->chartDesk().Forms())
            if (form->chartWindow().StockChart.Tag == QString::number(scrip)) return form;
        return nullptr;
    }
};

TEST(ChartInFront, TheChartReopenedAtARestartIsInFrontOfTheBrowser) {
    SCOPED_TRACE(QGuiApplication::platformName().toStdString());
    RestartedDesk d;
    d.login();
    d.main->windows().OpenChart(1);
    test::settleOnDesktop();
    ASSERT_NE(d.chartOf(1), nullptr);
    ASSERT_NO_FATAL_FAILURE(d.quit());

    d.login();
    FrmChart* nifty = d.chartOf(1);
    ASSERT_NE(nifty, nullptr) << "the login reopens the chart of the last shutdown";
    auto* browser = d.main->findChild<QDockWidget*>(QStringLiteral("FrmBrowser"));
    ASSERT_NE(browser, nullptr);
    QDockWidget* chart = nullptr;
    for (QWidget* w = nifty; w && !chart; w = w->parentWidget()) chart = qobject_cast<QDockWidget*>(w);
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(browser->isVisible() && d.main->tabifiedDockWidgets(chart).contains(browser))
        << "the login shows the Browser stacked on the chart";
    for (const char* when : {"at the login", "once the status timer has run"}) {
        SCOPED_TRACE(when);
        if (std::string(when) != "at the login") d.statusSeconds(3);
        EXPECT_TRUE(test::inFrontOfItsTabs(*d.main, nifty)) << "the reopened chart's tab is in front";
        EXPECT_FALSE(test::inFrontOfItsTabs(*d.main, browser)) << "the Browser's tab is behind it";
    }
}

}  // namespace
