/*
 * Applies the named window layouts to a docking fixture and checks which windows are shown, where
 * they dock and what settings their panes record. A layout works through windows by name, creating
 * those that have a factory and docking each against the main window or against another window's
 * pane. The flag passed to a layout separates first use (false) from applying it again (true),
 * which treats charts and the browser differently. Since each step may refer to a window placed
 * earlier, the tests also cover windows that are absent or fail to open. The last test follows a
 * single pane's signals.
 */
#include "tests/shell/DockingFixture.h"

#include "platform/BasicError.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

using namespace zentor;
using zentor::test::DockingFixture;

namespace {

// The window must be loaded already, since win gives null for one that is not.
Qt::DockWidgetArea area(DockingFixture& f, const QString& name) {
    return f.main.dockWidgetArea(f.win(name)->pane()->dock());
}

bool tabbedTogether(DockingFixture& f, const QString& a, const QString& b) {
    const QList<QDockWidget*> tabs = f.main.tabifiedDockWidgets(f.win(a)->pane()->dock());
    return tabs.contains(f.win(b)->pane()->dock());
}

}  // namespace

TEST(WindowLayouts, GeneralShowsEveryWindowButTheBrowserWithTheTablesSettings) {
    DockingFixture f;
    f.main.show();
    f.layouts.GeneralLayout(false);

    for (const QString& name : zentor::test::dockableWindowNames()) {
        SCOPED_TRACE(name.toStdString());
        // The browser is hidden, yet it is loaded: its pane's settings are checked in the table
        // below.
        EXPECT_EQ(f.visible(name), name != "FrmBrowser");
    }
    ASSERT_EQ(f.charts().size(), 1u);
    EXPECT_TRUE(f.charts()[0]->isDefaultInstance());
    EXPECT_TRUE(f.visible("FrmChart"));
    EXPECT_EQ(f.charts()[0]->pane()->dock()->objectName(), "FrmChart");

    // Read after the layout has run, as the expected size of the wide panes.
    const std::int32_t W = f.layouts.MainWindowWidth();
    // What a pane records after the layout. A null reference means that it docks against the main
    // window; DockToNone with a reference places it with that window, as the trade manager shares
    // tabs with the action watch.
    struct Row {
        const char* window;
        DockStyle style;
        const char* reference;
        std::int32_t size;
        PinType pin;
    };
    const Row rows[] = {
        {"FrmToolbarChart", DockStyle::DockToRight, "FrmToolbarStandard", 0, PinType::Pinned},
        {"FrmToolbarStudies", DockStyle::DockToRight, nullptr, 0, PinType::Pinned},
        {"FrmStockPanel", DockStyle::DockToLeft, nullptr, 350, PinType::UnPinned},
        {"FrmMessageEvents", DockStyle::DockToBottom, nullptr, 250, PinType::Pinned},
        {"FrmTradeManager", DockStyle::DockToNone, "FrmActionWatch", 0, PinType::Pinned},
        {"FrmMarketWatch", DockStyle::DockToTop, nullptr, W, PinType::Pinned},
        {"FrmTAVOPortfolioManager", DockStyle::DockToNone, "FrmMarketWatch", W, PinType::Pinned},
        {"FrmChart", DockStyle::DockToNone, "FrmChart", W, PinType::Pinned},
        {"FrmBrowser", DockStyle::DockToNone, "FrmChart", 0, PinType::Pinned},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.window);
        DockPane* pane = f.win(r.window)->pane();
        EXPECT_EQ(pane->InitDockStyle(), r.style);
        // Panes are compared by address, so the reference must be the very pane of the named
        // window. FrmChart refers to itself.
        EXPECT_EQ(pane->LayoutReference(), r.reference ? f.win(r.reference)->pane() : nullptr);
        EXPECT_EQ(pane->InitDockHW(), r.size);
        EXPECT_EQ(pane->PinState(), r.pin);
    }
    // The recorded settings alone do not prove the placement, so the areas and tabs are also asked
    // of Qt's main window.
    EXPECT_EQ(area(f, "FrmStockPanel"), Qt::LeftDockWidgetArea);
    EXPECT_EQ(area(f, "FrmMessageEvents"), Qt::BottomDockWidgetArea);
    EXPECT_EQ(area(f, "FrmMarketWatch"), Qt::TopDockWidgetArea);
    EXPECT_EQ(area(f, "FrmToolbarChart"), Qt::TopDockWidgetArea);  // beside the standard toolbar
    EXPECT_TRUE(tabbedTogether(f, "FrmMessageEvents", "FrmActionWatch"));
    EXPECT_TRUE(tabbedTogether(f, "FrmMessageEvents", "FrmTradeManager"));
    EXPECT_TRUE(tabbedTogether(f, "FrmMarketWatch", "FrmChart"));
    EXPECT_TRUE(f.errorLog().isEmpty());
}

TEST(WindowLayouts, GeneralAgainShowsEveryChartAndLeavesTheBrowserAsItWas) {
    DockingFixture f;
    f.main.show();
    f.layouts.GeneralLayout(false);
    f.openChart(11);  // the main chart window was opened by the layout; these are further charts
    f.openChart(12);
    ASSERT_EQ(f.charts().size(), 3u);
    f.charts()[1]->Hide();
    f.charts()[2]->Hide();
    // The opposite of what the layout left: the browser open and the market watch hidden. Applying
    // it again must keep the first and undo the second.
    f.win("FrmBrowser")->Show();
    f.win("FrmMarketWatch")->Hide();

    f.frame.ClearLayout();
    f.layouts.GeneralLayout(true);
    for (ShellWindow* chart : f.charts()) EXPECT_TRUE(chart->pane()->PaneVisible());
    // Further charts dock against the main chart, which is first in the list because the layout
    // opened it before them.
    EXPECT_EQ(f.charts()[2]->pane()->LayoutReference(), f.charts()[0]->pane());
    EXPECT_TRUE(f.visible("FrmBrowser")) << "the trader's browser stays open";
    EXPECT_EQ(f.win("FrmBrowser")->pane()->LayoutReference(), f.charts()[0]->pane());
    EXPECT_TRUE(f.visible("FrmMarketWatch"));
    // A browser the trader had closed stays closed.
    f.win("FrmBrowser")->Hide();
    f.layouts.GeneralLayout(true);
    EXPECT_FALSE(f.visible("FrmBrowser"));

    // With no chart window left, the main chart window is made again and shown.
    for (ShellWindow* chart : f.charts()) f.windows.Close(chart);
    f.chartEntries = 0;
    f.layouts.GeneralLayout(true);
    ASSERT_EQ(f.charts().size(), 1u);
    EXPECT_TRUE(f.charts()[0]->isDefaultInstance());
    EXPECT_TRUE(f.visible("FrmChart"));
}

TEST(WindowLayouts, SmartHidesChartsAndClosesOnlyTheMainChartOnFirstUse) {
    DockingFixture f;
    f.main.show();
    f.openChart(3);
    f.openChart(4);
    f.openChart(5);
    f.layouts.SmartLayout(false);
    // The main chart window was shown and closed; the others are hidden, not closed.
    ASSERT_EQ(f.charts().size(), 2u);
    // Three charts were open and two are left: the one closed is the one found under the name
    // FrmChart.
    EXPECT_EQ(f.windows.Find("FrmChart"), nullptr);
    for (ShellWindow* chart : f.charts()) EXPECT_FALSE(chart->pane()->PaneVisible());
    EXPECT_TRUE(f.visible("FrmMessageEvents"));
    EXPECT_TRUE(f.visible("FrmTradeManager"));
    EXPECT_TRUE(f.visible("FrmMarketWatch"));
    // The event log is lower here than the 250 of the General layout.
    EXPECT_EQ(f.win("FrmMessageEvents")->pane()->InitDockHW(), 175);
    EXPECT_EQ(f.win("FrmStockPanel"), nullptr);  // Smart names no other window

    // Applied again: the main chart window is made, stays loaded and is hidden.
    f.layouts.SmartLayout(true);
    ShellWindow* main = f.windows.Find("FrmChart");
    ASSERT_NE(main, nullptr);
    // With true the main chart is kept loaded, so Find returns it, but it is not shown.
    EXPECT_FALSE(main->pane()->PaneVisible());
    for (ShellWindow* chart : f.charts()) EXPECT_FALSE(chart->pane()->PaneVisible());
}

TEST(WindowLayouts, TavoLeavesChartsAndOtherToolbarsAsTheyWere) {
    DockingFixture f;
    f.main.show();
    f.layouts.GeneralLayout(false);
    f.openChart(8);
    // Hides one chart and three other windows, so that the checks can tell what the layout shows
    // itself from what it leaves alone. Only the robot-trade toolbar and the portfolio window may
    // come back.
    f.charts()[1]->Hide();
    f.win("FrmToolbarStandard")->Hide();
    f.win("FrmToolbarRoboticTrade")->Hide();
    f.win("FrmTAVOPortfolioManager")->Hide();

    f.layouts.TAVOLayout(true);
    EXPECT_TRUE(f.charts()[0]->pane()->PaneVisible());
    EXPECT_FALSE(f.charts()[1]->pane()->PaneVisible());
    EXPECT_FALSE(f.visible("FrmToolbarStandard"));
    EXPECT_TRUE(f.visible("FrmToolbarRoboticTrade"));
    EXPECT_TRUE(f.visible("FrmTAVOPortfolioManager"));
    // In the General layout this pane goes with the market watch; here it has a place of its own
    // at the top.
    EXPECT_EQ(f.win("FrmTAVOPortfolioManager")->pane()->InitDockStyle(), DockStyle::DockToTop);
    EXPECT_EQ(f.win("FrmMessageEvents")->pane()->InitDockHW(), 175);
}

TEST(WindowLayouts, WideWindowsPassTheirFullWidthAndMissingWindowsAreSkippedQuietly) {
    // Only a few windows exist: the others are skipped without a log line.
    DockingFixture f({"FrmMarketWatch", "FrmMessageEvents"});
    f.main.resize(3000, 700);  // 45000 twips: beyond a 16-bit size
    f.main.show();
    f.layouts.GeneralLayout(false);
    EXPECT_GE(f.layouts.MainWindowWidth(), 3000);
    // The size must arrive whole, neither cut off nor wrapped to a smaller number.
    EXPECT_EQ(f.win("FrmMarketWatch")->pane()->InitDockHW(), f.layouts.MainWindowWidth());
    EXPECT_EQ(f.win("FrmChart")->pane()->InitDockHW(), f.layouts.MainWindowWidth());
    // The two windows named above and the main chart, which the layout opens itself.
    EXPECT_EQ(f.windows.Loaded().size(), 3u);
    EXPECT_TRUE(f.errorLog().isEmpty());
}

TEST(WindowLayouts, APaneAgainstAMissingWindowTakesThatWindowsPlace) {
    // No action watch and no standard or chart toolbar: the trade manager joins the event log's
    // tabs, and the robot-trade toolbar starts the top row with the period toolbar beside it.
    DockingFixture f({"FrmMessageEvents", "FrmTradeManager", "FrmToolbarRoboticTrade", "FrmToolbarPeriod"});
    f.main.show();
    f.layouts.GeneralLayout(false);
    QDockWidget* trades = f.win("FrmTradeManager")->pane()->dock();
    // A pane whose reference is missing could end up floating; it must be docked, in the event
    // log's tabs.
    EXPECT_FALSE(trades->isFloating());
    EXPECT_TRUE(f.main.tabifiedDockWidgets(trades).contains(f.win("FrmMessageEvents")->pane()->dock()));
    EXPECT_EQ(f.main.dockWidgetArea(f.win("FrmToolbarRoboticTrade")->pane()->dock()), Qt::TopDockWidgetArea);
    EXPECT_EQ(f.main.dockWidgetArea(f.win("FrmToolbarPeriod")->pane()->dock()), Qt::TopDockWidgetArea);
    EXPECT_TRUE(f.errorLog().isEmpty());
}

TEST(WindowLayouts, AFailingStepIsLoggedAndTheLayoutGoesOn) {
    DockingFixture f;
    // Replaces the factory before the layout runs, so the error is raised at the point where the
    // layout first needs the window. Its number and text must reappear in the log line.
    f.windows.RegisterFactory("FrmActionWatch", "Action Watch",
                              []() -> QWidget* { throw BasicError(7, QStringLiteral("Out of memory")); });
    f.main.show();
    f.layouts.GeneralLayout(false);
    // The trade manager's reference to the action watch fails once more; both lines are logged.
    const QStringList lines = f.errorLog().split("\r\n", Qt::SkipEmptyParts);
    // One line for the action watch's own step and one for the trade manager, which names it as
    // reference. The failed window is thus tried again, not remembered as failed.
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines)
        EXPECT_TRUE(line.endsWith("MDImain>GeneralLayout>> : Out of memory,ErrNo: 7"));
    EXPECT_TRUE(f.visible("FrmTradeManager"));
    EXPECT_TRUE(f.visible("FrmMarketWatch"));
    EXPECT_TRUE(f.visible("FrmChart"));
}

TEST(DockPane, ShownAndHiddenSignalsFollowThePane) {
    DockingFixture f;
    f.main.show();
    ShellWindow* w = f.windows.Reference("FrmMarketWatch");
    int shown = 0;
    int hidden = 0;
    // Connected before the first Show, or that signal would be missed.
    QObject::connect(w->pane(), &DockPane::OnShown, [&] { ++shown; });
    QObject::connect(w->pane(), &DockPane::OnHidden, [&] { ++hidden; });
    w->Show();
    w->Show();
    // Showing a pane that is already visible must not send the signal again.
    EXPECT_EQ(shown, 1);
    w->pane()->dock()->close();  // the trader's close button
    // Lets pending events run before the hidden signal is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(w->pane()->PaneVisible());
    // A negative size is refused with an error, not stored.
    EXPECT_THROW(w->pane()->InitDockHW(-1), BasicError);
}
