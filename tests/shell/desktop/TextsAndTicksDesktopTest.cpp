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
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace zentor;

namespace {

using test::settleOnDesktop;

struct LoggedIn : test::LoggedInOnDesktop {
    bool shown(const char* window) {
        ShellWindow* w = main.windows().Find(QString::fromLatin1(window));
        return w && w->pane()->PaneVisible();
    }
    bool ticked(const char* item) {
        return MainMenu::checkMark(main.menu().action(QString::fromLatin1(item)));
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
        d.main.windows().Find(QString::fromLatin1(window))->pane()->dock()->close();
        settleOnDesktop();
        EXPECT_FALSE(d.shown(window));
        EXPECT_FALSE(d.ticked(item));
        d.main.menu().action(QString::fromLatin1(item))->trigger();
        settleOnDesktop();
        EXPECT_TRUE(d.shown(window));
        EXPECT_TRUE(d.ticked(item));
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
