// Two charts stacked as tabs in the real main window: the chart whose tab the trader brings to the
// front is, within the status timer's second, the one every toolbar acts on and the period toolbar
// shows; captions name the interval a chart holds; a workspace load brings each chart back at the
// interval it was stored with, whatever the period toolbar last did, and names each chart it
// closes.

#include "chart/forms/FrmToolbarChart.h"
#include "chart/forms/FrmToolbarPeriod.h"
#include "tests/shell/ChartTabsFixture.h"
#include "tests/support/PrintQString.h"

#include <gtest/gtest.h>
#include <QTest>
#include <QToolButton>

using namespace zentor;

namespace {

using TabsFixture = test::ChartTabsFixture;

QToolButton* periodButtonIn(TabsFixture& f, const char* key) {
    return f.main->findChild<QToolButton*>(QStringLiteral("Toolbar1_") + QLatin1String(key));
}

// The trader's click on the chart's tab.
void clickChartTab(TabsFixture& f, FrmChart* form) {
    const auto [bar, index] = f.tabOf(form);
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    QCoreApplication::processEvents();
}

TEST(ChartsInView, TheChartBroughtToTheFrontIsTheOneTheToolbarsActOnWithinASecond) {
    TabsFixture f;
    ASSERT_TRUE(f.loaded(1) && f.loaded(2));
    FrmChart* nifty = f.formOf(1);
    FrmChart* bank = f.formOf(2);
    ASSERT_NE(f.tabOf(nifty).first, nullptr) << "the charts are stacked as tabs";
    QAction* line = f.main->findChild<QAction*>(QStringLiteral("LineChart"));
    ASSERT_NE(line, nullptr);

    const struct {
        FrmChart* front;
        FrmChart* behind;
        const char* lit;
        const char* dark;
    } turns[] = {{nifty, bank, "1M", "15M"}, {bank, nifty, "15M", "1M"}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.front->chartWindow().Caption.toStdString());
        clickChartTab(f, turn.front);
        ASSERT_TRUE(TabsFixture::inFront(turn.front));
        ASSERT_FALSE(TabsFixture::inFront(turn.behind));
        f.statusSecond();
        EXPECT_EQ(f.main->chartDesk().ActiveChartForm(), turn.front);
        EXPECT_TRUE(periodButtonIn(f, turn.lit)->isChecked());
        EXPECT_FALSE(periodButtonIn(f, turn.dark)->isChecked());
        // The chart toolbar's "L" changes the chart in view, not the one behind it.
        turn.front->chartWindow().look.CandleTypeNameSel.clear();
        turn.behind->chartWindow().look.CandleTypeNameSel.clear();
        line->trigger();
        EXPECT_EQ(turn.front->chartWindow().look.CandleTypeNameSel, QStringLiteral("LineChart"));
        EXPECT_TRUE(turn.behind->chartWindow().look.CandleTypeNameSel.isEmpty());
    }
}

// The period toolbar says one minute (another run's last choice); the chart reopened at 15 says 15
// on its tab, in the Window menu and in its caption, which the export's title takes.
TEST(ChartsInView, ACaptionNamesTheIntervalTheChartHolds) {
    TabsFixture f;
    ASSERT_TRUE(f.loaded(2));
    ChartWindow& bank = *f.chartOf(2);
    ASSERT_EQ(bank.StockChart.BarInterval(), 15);
    EXPECT_TRUE(bank.Caption.startsWith(QStringLiteral("BANKNIFTY : 15 Minute | "))) << bank.Caption.toStdString();
    EXPECT_EQ(TabsFixture::dockOf(f.formOf(2))->windowTitle(), bank.Caption);
    QStringList entries;
    for (QAction* a : f.main->menu().members(QStringLiteral("mnuChartList"))) entries << a->text();
    EXPECT_TRUE(entries.contains(bank.Caption)) << entries.join(u';').toStdString();
    EXPECT_TRUE(f.chartOf(1)->Caption.startsWith(QStringLiteral("NIFTY : 1 Minute | ")));
}

// Saved with NIFTY at one minute and BANKNIFTY at 15, the period toolbar's last click 15 on
// BANKNIFTY: the load closes both charts, naming each, and reopens each at its own interval. Saved
// again before the reopened charts are built (their first build waits for their timer, or for a
// backfill), the workspace still holds both at their intervals.
TEST(ChartsInView, AWorkspaceLoadReopensEachChartAtItsIntervalAndNamesEachChartItCloses) {
    TabsFixture f;
    ASSERT_TRUE(f.loaded(1) && f.loaded(2));
    const QString niftyCaption = f.chartOf(1)->Caption;
    const QString bankCaption = f.chartOf(2)->Caption;
    ASSERT_TRUE(test::saveWorkspace(*f.main, QStringLiteral("ws1")));
    clickChartTab(f, f.formOf(2));
    f.statusSecond();
    periodButtonIn(f, "15M")->click();
    const auto expectStoredIntervals = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int i = 0; i < 10 && !(f.loaded(1) && f.loaded(2)); ++i) f.cycle();
        ASSERT_TRUE(f.loaded(1) && f.loaded(2));
        for (const auto& [scrip, minutes] : {std::pair{1, 1}, std::pair{2, 15}}) {
            const ChartWindow& w = *f.chartOf(scrip);
            EXPECT_EQ(w.StockChart.BarInterval(), minutes) << w.Caption.toStdString();
            EXPECT_EQ(w.requests.ChartPrvInterval, minutes) << w.Caption.toStdString();
            EXPECT_TRUE(w.Caption.contains(QStringLiteral(" : %1 Minute | ").arg(minutes))) << w.Caption.toStdString();
        }
    };

    const int logged = static_cast<int>(f.eventTexts().size());
    ASSERT_TRUE(test::loadWorkspace(*f.main, QStringLiteral("ws1")));
    QStringList closed;
    for (const QString& text : f.eventTexts().mid(0, f.eventTexts().size() - logged))
        if (text.endsWith(QLatin1String(" closed successfully."))) closed << text;
    EXPECT_EQ(closed.size(), 2) << closed.join(u';').toStdString();
    for (const QString& text : closed)
        EXPECT_TRUE(text == niftyCaption + QStringLiteral(" closed successfully.") ||
                    text == bankCaption + QStringLiteral(" closed successfully."))
            << text.toStdString();
    ASSERT_TRUE(test::saveWorkspace(*f.main, QStringLiteral("ws2")));
    expectStoredIntervals("ws1 loaded");

    ASSERT_TRUE(test::loadWorkspace(*f.main, QStringLiteral("ws2")));
    expectStoredIntervals("ws2, stored before the charts were built, loaded");
}

// The login shows the panes in a list that names the browser after the chart windows: the
// browser's empty tab, stacked on the chart's, must not stay in front of the chart.
TEST(ChartsInView, AfterTheLoginTheChartIsInFrontOfTheBrowser) {
    test::ProgramFixture f;
    MDIMain main(*f.program);
    main.resize(1200, 800);
    main.show();
    main.GetLoginMenu();
    QCoreApplication::processEvents();
    auto* chart = main.findChild<QDockWidget*>(QStringLiteral("FrmChart"));
    auto* browser = main.findChild<QDockWidget*>(QStringLiteral("FrmBrowser"));
    ASSERT_TRUE(chart && browser);
    ASSERT_TRUE(main.tabifiedDockWidgets(chart).contains(browser)) << "the browser is stacked on the chart";
    EXPECT_TRUE(TabsFixture::inFront(chart));
    EXPECT_FALSE(TabsFixture::inFront(browser));
}

}  // namespace
