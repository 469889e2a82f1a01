// What the trader reads first in the logged-in main window on a display with a window manager: the
// View menu's check marks on the windows shown, the stock panel's names across the whole pane, and
// the strategy parameters dialog naming a value it refuses by its label.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "monitors/windows/FrmStockPanel.h"
#include "platform/grid/FlexGrid.h"
#include "shell/DockFrame.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/ShellWindows.h"
#include "strategies/windows/FrmCustomStrategy.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/shell/desktop/DesktopSteps.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <vector>

using namespace zentor;

namespace {

using test::settleOnDesktop;

// Records the check marks a menu's style is asked to draw, and where: what the trader sees as a
// tick, whatever picture the item carries beside it.
class TickRecorder : public QProxyStyle {
public:
    TickRecorder() : QProxyStyle(QApplication::style()->name()) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if ((element == PE_IndicatorCheckBox || element == PE_IndicatorMenuCheckMark) &&
            (option->state & State_On))
            ticks.push_back(option->rect);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    mutable std::vector<QRect> ticks;
};

struct LoggedIn : test::LoggedInOnDesktop {
    bool shown(const char* window) {
        ShellWindow* w = main.windows().Find(QString::fromLatin1(window));
        return w && w->pane()->PaneVisible();
    }
    // The item carries its check mark, and the View menu, opened from the menu bar as the trader
    // opens it, draws a tick in the item's row.
    bool ticked(const char* item) {
        QAction* action = main.menu().action(QString::fromLatin1(item));
        const bool marked = MainMenu::checkMark(action);
        const bool drawn = tickDrawn(action);
        EXPECT_EQ(drawn, marked) << item
                                 << (marked ? " carries its mark but shows no tick"
                                            : " shows a tick without its mark");
        return marked && drawn;
    }
    // The View menu opened from the menu bar, and the sub-menu holding the item opened from it by a
    // click, each drawn through a style that records the ticks.
    bool tickDrawn(QAction* action) {
        QMenu* view = main.menu().menu(QStringLiteral("mnuView"));
        QMenu* holder = nullptr;
        for (QObject* o : action->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o)) holder = m;
        EXPECT_NE(holder, nullptr) << action->objectName().toStdString() << " is in no menu";
        if (!holder) return false;
        TickRecorder recorder;
        holder->setStyle(&recorder);
        QMenuBar* bar = main.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->actionGeometry(view->menuAction()).center());
        bool opened = QTest::qWaitFor([view] { return view->isVisible(); }, 2000);
        if (opened && holder != view) {
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                              view->actionGeometry(holder->menuAction()).center());
            opened = QTest::qWaitFor([holder] { return holder->isVisible(); }, 2000);
        }
        EXPECT_TRUE(opened) << "the menu holding " << action->objectName().toStdString() << " opens";
        recorder.ticks.clear();
        (void)holder->grab();
        const QRect row = holder->actionGeometry(action);
        const bool drawn = opened && std::any_of(recorder.ticks.begin(), recorder.ticks.end(),
                                                 [&](const QRect& tick) { return row.intersects(tick); });
        holder->hide();
        view->hide();
        holder->setStyle(nullptr);
        settleOnDesktop();
        return drawn;
    }
    // The pane closed by its own title bar's close button.
    void closeByItsButton(const char* window) {
        QDockWidget* dock = main.windows().Find(QString::fromLatin1(window))->pane()->dock();
        auto* close = dock->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
        if (close && close->isVisible())
            QTest::mouseClick(close, Qt::LeftButton, Qt::NoModifier, close->rect().center());
        else
            dock->close();
        settleOnDesktop();
    }
};

TEST(TextsAndTicksOnDesktop, TheViewMenuTicksTheWindowsTheLoginShows) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    LoggedIn d;
    const std::pair<const char*, const char*> items[] = {
        {"mnuTradeManager", "FrmTradeManager"},
        {"mnuMessageLogs", "FrmMessageEvents"},
        {"mnuMarketWatch", "FrmMarketWatch"},
        {"mnuToolbarStandard", "FrmToolbarStandard"},
    };
    for (const auto& [item, window] : items) {
        EXPECT_TRUE(d.shown(window)) << window;
        EXPECT_TRUE(d.ticked(item)) << item << " while " << window << " is shown";
    }
    // Closed with its close box and opened again from the menu, the mark follows.
    for (const auto& [item, window] : {items[0], items[1]}) {
        SCOPED_TRACE(window);
        d.closeByItsButton(window);
        EXPECT_FALSE(d.shown(window));
        EXPECT_FALSE(d.ticked(item));
        d.main.menu().action(QString::fromLatin1(item))->trigger();
        settleOnDesktop();
        EXPECT_TRUE(d.shown(window));
        EXPECT_TRUE(d.ticked(item));
    }
}

// Shown again by other roads than the View menu: the robot trade toolbar's trade manager button and
// the default workspace; the ticks come back with the panes.
TEST(TextsAndTicksOnDesktop, TheViewMenusTicksFollowPanesShownByOtherRoads) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    LoggedIn d;
    d.closeByItsButton("FrmTradeManager");
    ASSERT_FALSE(d.ticked("mnuTradeManager"));
    auto* orderManager = d.main.findChild<QToolButton*>(QStringLiteral("OrderManager"));
    ASSERT_NE(orderManager, nullptr);
    ASSERT_TRUE(orderManager->isVisible());
    orderManager->click();
    settleOnDesktop();
    EXPECT_TRUE(d.shown("FrmTradeManager"));
    EXPECT_TRUE(d.ticked("mnuTradeManager")) << "shown from the robot trade toolbar";

    for (const char* window : {"FrmTradeManager", "FrmMessageEvents"}) d.closeByItsButton(window);
    EXPECT_FALSE(d.ticked("mnuTradeManager"));
    EXPECT_FALSE(d.ticked("mnuMessageLogs"));
    d.main.menu().action(QStringLiteral("mnuWorkspaceDefault"))->trigger();
    settleOnDesktop();
    for (const auto& [item, window] :
         {std::pair{"mnuTradeManager", "FrmTradeManager"}, std::pair{"mnuMessageLogs", "FrmMessageEvents"}}) {
        EXPECT_TRUE(d.shown(window)) << window;
        EXPECT_TRUE(d.ticked(item)) << item << " after the default workspace";
    }
}

// The names column reaches the right edge of the stock panel, however wide the trader makes it.
TEST(TextsAndTicksOnDesktop, TheStockPanelsNamesTakeTheWholeWidthOfThePane) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    LoggedIn d;
    auto* panel = d.main.findChild<FrmStockPanel*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    grid::FlexGrid& grid = panel->grid();
    const auto expectNamesAcross = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_GT(grid.viewport()->width(), 240);
        EXPECT_GE(grid.columnWidth(0), grid.viewport()->width() - 1)
            << "the names stop at " << grid.columnWidth(0) << " px of " << grid.viewport()->width();
    };
    expectNamesAcross("after the login");
    QDockWidget* dock = d.main.windows().Find(QStringLiteral("FrmStockPanel"))->pane()->dock();
    d.main.resizeDocks({dock}, {dock->width() + 120}, Qt::Horizontal);
    settleOnDesktop();
    expectNamesAcross("widened by the trader");
}

// A value the Super Trend + page refuses is named by its label, which ends in one colon already.
TEST(TextsAndTicksOnDesktop, ARefusedValueIsNamedByItsLabelWithOneColon) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    LoggedIn d;
    if (!d.main.chartDesk().ActiveChartForm()) d.main.menu().action(QStringLiteral("mnuChart"))->trigger();
    FrmChart* chart = d.main.chartDesk().ActiveChartForm();
    ASSERT_NE(chart, nullptr);
    const struct {
        const char* box;
        const char* typed;
        const char* message;
    } cases[] = {
        {"txtSuperTrendPeriod", "2x", "Period: \"2x\" is not a number."},
        {"txtSuperTrendMultiplier", "1.2.3", "Multiplier: \"1.2.3\" is not a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        QString told;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<FrmCustomStrategy*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* box = dialog->findChild<QLineEdit*>(QString::fromLatin1(c.box));
            ASSERT_NE(box, nullptr);
            box->selectAll();
            box->insert(QString::fromLatin1(c.typed));
            Q_EMIT box->textEdited(box->text());
            QTimer::singleShot(0, [&told, dialog] {
                if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    told = message->text();
                    message->accept();
                }
                QTimer::singleShot(
                    0, dialog, [dialog] { dialog->findChild<QPushButton*>("cmdCancelSuperTrend")->click(); });
            });
            dialog->findChild<QPushButton*>("CmdApplySuperTrend")->click();
        });
        chart->menu().action(QStringLiteral("mnuSupertrendStrategy"))->trigger();
        EXPECT_EQ(told, QString::fromLatin1(c.message));
        EXPECT_FALSE(told.contains(QStringLiteral("::"))) << told.toStdString();
    }
}

}  // namespace
