// The movers window through the main window on the simulator: after the login the price-history
// store holds a year of daily bars, the View menu's "&Event Tracker" shows the pane, and every tab
// lists movers of the simulator's market, kept current by the refresh; a picked row opens a chart
// and switches the active one.

#include "marketdata/DailyHistory.h"
#include "marketdata/PriceHistoryStore.h"
#include "movers/windows/FrmEventTracker.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "chart/control/ZentorChartX.h"
#include "chart/forms/ChartDesk.h"
#include "shell/AccountServices.h"
#include "shell/DockFrame.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/MarketFeed.h"
#include "shell/MonitorsDesk.h"
#include "shell/ShellWindows.h"
#include "tests/shell/LoginFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTabBar>

namespace zentor {
namespace {

using test::LoginFixture;

int dataRows(const grid::FlexGridModel& m) { return m.rows() - 1; }

TEST(MoversWindow, EveryTabListsTheSimulatorsMoversAndFollowsItsPrices) {
    LoginFixture f;
    // Every hour of every day trades, so the day at 09:00 has a range and a change.
    ASSERT_NO_FATAL_FAILURE(f.start({1, QStringLiteral("DEMO"), QStringLiteral("DEMO123")},
                                    {QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--session"),
                                     QStringLiteral("00:00:00-24:00:00")}));
    MDIMain main(*f.program);
    f.answerBoxes(&main);
    main.show();
    main.account().ShowLogin();
    ASSERT_TRUE(f.waitFor([&] { return f.program->shell().IsLoggedIn; })) << f.boxes.join(u'\n').toStdString();
    ASSERT_TRUE(f.waitFor([&] { return main.marketFeed().feed().IsBroadcastConnected(); }));
    ASSERT_TRUE(f.waitFor([&] { return f.program->quotes().DayQuotesReceived(); }));
    // The year of daily bars of the stocks and indices arrives after the symbol master.
    DailyHistoryFeed& daily = main.monitors().dailyHistory();
    ASSERT_TRUE(f.waitFor([&] { return daily.Stored() > 0 && daily.Pending() == 0; }));
    EXPECT_EQ(daily.Stored(), 24);  // 20 stocks and 4 indices
    EXPECT_GT(main.monitors().history().ReadBars(1, PriceHistoryStore::kDaily).size(), 300u);
    EXPECT_GT(f.program->quotes().SymbolHistory()[1].Week52High, 0);

    QAction* item = main.menu().action(QStringLiteral("mnuEventTracker"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(MainMenu::checkMark(item));
    item->trigger();
    ShellWindow* pane = main.windows().Find(FrmEventTracker::WindowName());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->pane()->PaneVisible());
    EXPECT_TRUE(MainMenu::checkMark(item));
    item->trigger();  // the item only shows the pane
    EXPECT_TRUE(pane->pane()->PaneVisible());
    auto* movers = qobject_cast<FrmEventTracker*>(pane->widget());
    ASSERT_NE(movers, nullptr);
    const grid::FlexGridModel& g1 = movers->FlxEventTrack1().gridModel();
    const grid::FlexGridModel& g2 = movers->FlxEventTrack2().gridModel();
    EXPECT_EQ(dataRows(g1), 0);  // nothing is listed before a tab is chosen
    // Room for the grids in the screenshots.
    main.resize(1600, 1000);
    main.resizeDocks({pane->pane()->dock()}, {360}, Qt::Vertical);
    QCoreApplication::processEvents();

    const int symbols = f.program->quotes().SymbolCount();
    for (int tab = 3; tab >= 0; --tab) {
        movers->tbsEventTrack().setCurrentIndex(tab);
        const QString key = movers->SelectedTabKey();
        EXPECT_GT(dataRows(g1), 0) << key.toStdString();
        EXPECT_GT(dataRows(g2), 0) << key.toStdString();
        if (key == QLatin1String("Changes")) {
            EXPECT_EQ(dataRows(g1), symbols);
            EXPECT_EQ(dataRows(g2), symbols);
        } else {
            EXPECT_LE(dataRows(g1) + dataRows(g2), symbols) << key.toStdString();
        }
        for (int r = 1; r < g1.rows(); ++r) ASSERT_FALSE(g1.text(r, 7).isEmpty()) << key.toStdString();
        main.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/movers_main_%1.png").arg(key));
        movers->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/movers_pane_%1.png").arg(key));
    }

    // The refresh follows the live prices of the rows the build left.
    ASSERT_TRUE(f.waitFor([&] {
        movers->timTimer_Timer();
        for (int r = 1; r < g1.rows(); ++r) {
            const std::int32_t n = g1.text(r, 7).toInt();
            if (g1.backColor(r, 1) != 0 && g1.text(r, 1) == MoversText::Fixed(f.program->quotes().SymbolAt(n)->LastPrice))
                return true;
        }
        return false;
    }));

    // The popup's "New Chart" opens a chart of the picked row (the first one goes into the main
    // chart window), which then is the active chart.
    movers->FlxEventTrack1().setCurrentCell(1, 0);
    movers->FlxEventTrack_MouseDown(1, Qt::LeftButton, 1, 0, QPoint());
    const QString code = g1.text(1, 7);
    EXPECT_EQ(movers->mnuNewChart().text(), QStringLiteral("Load ") + g1.text(1, 0) + QStringLiteral(" Chart"));
    movers->mnuNewChart().trigger();
    ZentorChartX* active = main.chartDesk().ActiveChartControl();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->Tag, code);
    // A double click on another row switches the active chart to it.
    ASSERT_GT(g2.rows(), 1);
    movers->FlxEventTrack2().setCurrentCell(1, 0);
    movers->FlxEventTrack_DblClick(2);
    EXPECT_EQ(active->Tag, g2.text(1, 7));
    EXPECT_EQ(active->Symbol, g2.text(1, 0));
}

}  // namespace
}  // namespace zentor
