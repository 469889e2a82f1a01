#include "tests/shell/DockingFixture.h"

#include "base/ClsRegistry.h"

#include <gtest/gtest.h>
#include <QApplication>

using namespace zentor;
using zentor::test::DockingFixture;

namespace {

std::vector<QString> chartTags(DockingFixture& f) {
    std::vector<QString> tags;
    for (ShellWindow* c : f.charts()) tags.push_back(c->Tag + "@" + c->pane()->dock()->objectName());
    return tags;
}

WorkspaceStore::LayoutHooks hooksOf(DockingFixture& f) {
    WorkspaceStore::LayoutHooks hooks;
    hooks.ClearLayout = [&f] { f.frame.ClearLayout(); };
    hooks.LoadStates = [&f](const QString& name) { return f.frame.LoadStates(name); };
    hooks.GeneralLayout = [&f] { f.layouts.GeneralLayout(true); };
    return hooks;
}

}  // namespace

TEST(DockFrame, StatesLoadBackWhatWasSavedAndGoWithTheWorkspaceKey) {
    DockingFixture f;
    f.main.show();
    f.layouts.GeneralLayout(false);
    const QString name = f.store.StatesName("Night");
    ASSERT_TRUE(f.frame.SaveStates(name));
    const QString key = f.store.KeyPath("Night");
    ASSERT_TRUE(f.registry.value(HKEY_CURRENT_USER, key, DockFrame::StatesValueName()));

    // The trader moves and hides panes; loading the states puts them back.
    QDockWidget* stock = f.win("FrmStockPanel")->pane()->dock();
    f.main.addDockWidget(Qt::RightDockWidgetArea, stock);
    f.win("FrmMessageEvents")->Hide();
    f.frame.ClearLayout();
    ASSERT_TRUE(f.frame.LoadStates(name));
    EXPECT_EQ(f.main.dockWidgetArea(stock), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(f.visible("FrmMessageEvents"));
    // A pane placed by the loaded states keeps that place through the General layout.
    f.layouts.GeneralLayout(true);
    EXPECT_EQ(f.main.dockWidgetArea(stock), Qt::LeftDockWidgetArea);

    ClsRegistry(f.registry).DeleteKey(HKEY_CURRENT_USER, key);
    EXPECT_FALSE(f.frame.LoadStates(name));
}

TEST(DockFrame, ClearedPanesArePlacedAgainFromTheirSettings) {
    DockingFixture f;
    f.main.show();
    f.layouts.GeneralLayout(false);
    QDockWidget* stock = f.win("FrmStockPanel")->pane()->dock();
    f.main.addDockWidget(Qt::RightDockWidgetArea, stock);
    f.frame.ClearLayout();
    f.layouts.GeneralLayout(true);
    EXPECT_EQ(f.main.dockWidgetArea(stock), Qt::LeftDockWidgetArea);
}

TEST(Workspace, StoredAndLoadedAgainReopensItsChartsInOrder) {
    DockingFixture f;
    f.main.show();
    f.layouts.GeneralLayout(false);  // makes the main chart window, still without data
    f.charts()[0]->Tag = "41";
    f.openChart(17);
    f.openChart(29);
    ASSERT_TRUE(f.frame.SaveStates(f.store.StatesName("Swing")));
    ASSERT_TRUE(f.store.StoreCharts("Swing"));

    // Different charts open now; loading the layout brings back its own, in order, with the dock
    // names they had.
    f.store.UnloadAllCharts();
    f.openChart(5);
    f.store.LoadWorkspace("Swing", hooksOf(f));
    EXPECT_EQ(chartTags(f), (std::vector<QString>{"41@FrmChart", "17@FrmChart_1", "29@FrmChart_2"}));
    EXPECT_EQ(f.chartEntries, 3);

    // After a close-all that recorded charts the load still ends with exactly the layout's charts.
    f.store.UnloadAllCharts();
    f.openChart(8);
    f.store.LoadWorkspace("Swing", hooksOf(f));
    EXPECT_EQ(chartTags(f), (std::vector<QString>{"41@FrmChart", "17@FrmChart_1", "29@FrmChart_2"}));
}

TEST(DockFrame, AChartPanesCloseBoxAsksTheChartInsteadOfHidingIt) {
    DockingFixture f;
    f.main.show();
    ShellWindow* chart = f.openChart(7);
    DockPane* pane = chart->pane();
    int hidden = 0;
    QObject::connect(pane, &DockPane::OnHidden, [&hidden] { ++hidden; });
    int asked = 0;
    pane->closeRequest = [&asked] { ++asked; };
    pane->dock()->close();  // the title bar's close button
    QApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(pane->PaneVisible());  // nothing is left running out of sight
    EXPECT_EQ(hidden, 0);

    // Closing a chart through the window collection runs the chart's own close first.
    std::vector<std::uint64_t> closedByChart;
    f.windows.setChartCloser([&](std::uint64_t handle) { closedByChart.push_back(handle); });
    const std::uint64_t handle = chart->handle();
    f.windows.CloseChart(handle);
    EXPECT_EQ(closedByChart, std::vector<std::uint64_t>{handle});
    EXPECT_EQ(f.windows.FindByHandle(handle), nullptr);
}
