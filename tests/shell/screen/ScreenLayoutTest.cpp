// The main window on a 1366 x 768 desktop, as the trader finds it after login: the index ticker and
// the menu bar each on a row of their own, and every window the View menu opens at a size where
// its controls can be read and used.

#include "chart/forms/FrmToolbarStandard.h"
#include "monitors/panes/windows/FrmIndexWatch.h"
#include "monitors/windows/FrmStockPanel.h"
#include "platform/grid/FlexGrid.h"
#include "shell/DockFrame.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/ShellWindows.h"
#include "tests/shell/PaneRoomChecks.h"
#include "tests/shell/ProgramFixture.h"
#include "tradewindow/windows/FrmToolbarRoboticTrade.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <tuple>

namespace zentor {
namespace {

using Fixture = test::ProgramFixture;

// Turns a widget's own area into screen coordinates, so that widgets with different parents can be
// compared. The size leaves out a window frame.
QRect globalRect(const QWidget& w) { return QRect(w.mapToGlobal(QPoint(0, 0)), w.size()); }

// The main window maximised on the desktop with the logged-in windows shown.
struct LoggedInDesktop {
    // Must stay ahead of main, which is built from the fixture's program; in reverse order of
    // destruction the window then goes before the program it uses.
    Fixture f;
    MDIMain main{*f.program};

    LoggedInDesktop() {
        main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        main.showMaximized();
        // The login windows are shown only after the main window is maximised, so they are
        // arranged in the full desktop area. The maximised-after-login test covers the opposite
        // order.
        main.GetLoginMenu();
        // Layout and resize requests wait in the event queue, so geometry read before this call
        // could still be the old one.
        QApplication::processEvents();
    }
};

TEST(ScreenLayout, TheDesktopIsTheSmallestTheWindowsAreLaidOutFor) {
    // Guards the other tests in this file: on a larger screen their size checks could pass without
    // showing that the windows fit the smallest desktop.
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
}

TEST(ScreenLayout, TheIndexTickerAndTheMenuBarKeepARowEachOnTheScreen) {
    LoggedInDesktop d;
    FrmIndexWatch* strip = d.main.IndexWatchWindow();
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QApplication::processEvents();
    const QRect ticker = strip->frameGeometry();
    EXPECT_TRUE(screen.contains(ticker)) << "the net profit and loss cell is on the screen: " << ticker.x() << ","
                                         << ticker.y() << " " << ticker.width() << "x" << ticker.height();
    const QRect menu = globalRect(*d.main.menuBar());
    // A null rectangle intersects nothing, so without this check a menu bar of no size would pass
    // the next one.
    EXPECT_TRUE(menu.isValid());
    EXPECT_FALSE(menu.intersects(ticker)) << "menu " << menu.y() << "+" << menu.height() << ", ticker " << ticker.y()
                                          << "+" << ticker.height();
    EXPECT_TRUE(screen.contains(menu));

    // Closed, the ticker gives its row back.
    d.main.menu().action(QStringLiteral("mnuIndexWatch"))->trigger();
    QApplication::processEvents();
    // With the ticker gone, the menu bar has to start at the very top of the main window's client
    // area.
    EXPECT_EQ(globalRect(*d.main.menuBar()).top(), d.main.mapToGlobal(QPoint(0, 0)).y());
}

TEST(ScreenLayout, EveryViewWindowOpensAtAUsableSizeBelowTheMenuBar) {
    LoggedInDesktop d;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Opening {
        const char* window;
        std::function<void(MDIMain&)> open;
    };
    // Most windows are opened through their menu action; the market summary is opened by a direct
    // call instead.
    const Opening openings[] = {
        {"FrmMultiplechart", [](MDIMain& m) { m.menu().action(QStringLiteral("mnumultiplechart"))->trigger(); }},
        {"FrmWeightageChart", [](MDIMain& m) { m.menu().action(QStringLiteral("mnuWeightageChart"))->trigger(); }},
        {"FrmMarketStrategy", [](MDIMain& m) { m.menu().action(QStringLiteral("mnuMarketStrategy"))->trigger(); }},
        {"FrmMarketScan", [](MDIMain& m) { m.menu().action(QStringLiteral("mnuMarketScan"))->trigger(); }},
        {"FrmMarketsummary", [](MDIMain& m) { m.OpenMarketSummary(); }},
        {"FrmEventTracker", [](MDIMain& m) { m.menu().action(QStringLiteral("mnuEventTracker"))->trigger(); }},
        {"FrmTradeManager", [](MDIMain& m) { m.menu().action(QStringLiteral("mnuTradeManager"))->trigger(); }},
    };
    // The loop closes nothing between rounds, so each window is measured with the earlier ones
    // still competing for room. The order of the list is therefore part of the test.
    for (const Opening& o : openings) {
        const QString name = QString::fromLatin1(o.window);
        // A window the login showed already comes to the front, as the menu brings it.
        if (ShellWindow* open = d.main.windows().Find(name); open && open->pane()->PaneVisible())
            open->pane()->PaneVisible(true);
        else
            o.open(d.main);
        QApplication::processEvents();
        ShellWindow* w = d.main.windows().Find(name);
        // An ASSERT ends the whole test, so a window that is not found leaves the later ones
        // unchecked.
        ASSERT_NE(w, nullptr) << o.window;
        QDockWidget* dock = w->pane()->dock();
        ASSERT_TRUE(dock->isVisible()) << o.window;
        const QWidget* content = w->widget();
        // In the bands at the top and the bottom a window shares the height with the charts.
        const Qt::DockWidgetArea area = d.main.dockWidgetArea(dock);
        const bool band = !dock->isFloating() && (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea);
        // Takes the larger value in each direction, so the fixed floor holds even when the content
        // gives no size hint. A hint of 250 x 40 asks for 250 x 60 in a band and for 250 x 120
        // elsewhere.
        const QSize usable = content->minimumSizeHint().expandedTo(QSize(200, band ? 60 : 120));
        EXPECT_GE(content->width(), usable.width()) << o.window;
        EXPECT_GE(content->height(), usable.height()) << o.window;
        const QRect at = globalRect(*dock);
        EXPECT_TRUE(screen.contains(at)) << o.window << " " << at.x() << "," << at.y() << " " << at.width() << "x"
                                         << at.height() << " in a main window of " << d.main.width() << "x"
                                         << d.main.height() << ", at least " << d.main.minimumSizeHint().width()
                                         << "x" << d.main.minimumSizeHint().height();
        // QRect::bottom() is top plus height minus 1: a menu bar at 0 with a height of 20 has its
        // bottom at 19, and a dock starting at 20 passes.
        EXPECT_GE(at.top(), globalRect(*d.main.menuBar()).bottom()) << o.window;
    }
    // The trade manager shows rows below its heading.
    auto* trades = d.main.findChild<FrmTradeManager*>();
    ASSERT_NE(trades, nullptr);
    grid::FlexGrid& grid = trades->FlxOrders();
    // Room for two rows of default height is required; with rows of 24 pixels the viewport must be
    // at least 48 high.
    EXPECT_GE(grid.viewport()->height(), 2 * grid.verticalHeader()->defaultSectionSize());
}

// The View menu's marks say which windows are on screen, however they came there: the login's
// arrangement, the trader's close box, the menu itself.
TEST(ScreenLayout, TheViewMenusMarksFollowTheWindowsOnScreen) {
    LoggedInDesktop d;
    const std::pair<const char*, const char*> items[] = {
        {"mnuMessageLogs", "FrmMessageEvents"},         {"mnuMarketWatch", "FrmMarketWatch"},
        {"mnuTradeManager", "FrmTradeManager"},         {"mnuToolbarStandard", "FrmToolbarStandard"},
        {"mnuToolbarChart", "FrmToolbarChart"},         {"mnuToolbarPeriod", "FrmToolbarPeriod"},
        {"mnuToolbarRoboticTrade", "FrmToolbarRoboticTrade"}, {"mnuToolbarStudies", "FrmToolbarStudies"},
    };
    const auto marksFollow = [&](const char* when) {
        for (const auto& [item, window] : items) {
            ShellWindow* w = d.main.windows().Find(QString::fromLatin1(window));
            // A window that was never created counts as not shown, so its menu item must be
            // unmarked.
            const bool shown = w && w->pane()->PaneVisible();
            EXPECT_EQ(MainMenu::checkMark(d.main.menu().action(QString::fromLatin1(item))), shown)
                << item << " " << when;
        }
    };
    marksFollow("after login");
    // The dock is found by its object name. The pointer is used again after close(), so closing
    // has to hide the dock rather than delete it.
    auto* events = d.main.findChild<QDockWidget*>(QStringLiteral("FrmMessageEvents"));
    ASSERT_NE(events, nullptr);
    events->close();
    QApplication::processEvents();
    marksFollow("after the event log's close box");
    d.main.menu().action(QStringLiteral("mnuMessageLogs"))->trigger();
    QApplication::processEvents();
    // Needed beside marksFollow, which would also be satisfied if the window had stayed hidden and
    // its item unmarked.
    EXPECT_TRUE(events->isVisible());
    marksFollow("after Message");
}

// Handling one layout event can post further ones, so the queue is run five times before the
// shared pane checks measure anything.
void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(ScreenLayout, TheFirstStartsPanesShowTheirRowsWhenTheWindowIsMaximisedAfterTheLogin) {
    // LoggedInDesktop does not fit here because it maximises before the login; the helper gets
    // only the settle step and no window.
    test::checkPanesReadableWhenMaximisedAfterTheLogin(settle);
}

TEST(ScreenLayout, OpeningAndClosingTheScannerLeavesEveryPaneItsRoom) {
    LoggedInDesktop d;
    test::checkScannerLeavesEveryPaneItsRoom(d.main, settle);
}

TEST(ScreenLayout, TheRobotTradeToolbarShowsAllItsButtons) {
    LoggedInDesktop d;
    auto* toolbar = d.main.findChild<FrmToolbarRoboticTrade*>();
    ASSERT_NE(toolbar, nullptr);
    ASSERT_TRUE(toolbar->isVisible());
    // The keys are the buttons' object names, so renaming a button in the toolbar makes the lookup
    // return null and ends the test.
    for (const char* key : {"AccountType", "TradingType", "OrderManager", "Settings"}) {
        auto* button = toolbar->findChild<QToolButton*>(QString::fromLatin1(key));
        ASSERT_NE(button, nullptr) << key;
        // Shown on the toolbar itself, or reachable through its overflow.
        const bool shown = button->isVisible() && toolbar->rect().contains(QRect(
                                                      button->mapTo(toolbar, QPoint(0, 0)), button->size()));
        // Being visible is not enough, since a visible button can still be cut off. In a toolbar
        // 200 wide, a button 30 wide at x 180 reaches pixel 209, past the last one at 199, and
        // fails.
        EXPECT_TRUE(shown) << key;
    }
}

}  // namespace
}  // namespace zentor
