// The strategy parameters dialog through the real main window: opened from a chart's strategy
// menu (modal, applied to the active chart) and from the trade manager's grid (a popup).

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "program/Program.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/RobotTrading.h"
#include "strategies/windows/FrmCustomStrategy.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/support/ClockPump.h"
#include "tests/support/TempRoot.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace zentor;

namespace {

using Fixture = test::ProgramFixture;

}  // namespace

// The menu item blocks until the dialog closes, so the dialog is driven from a timer queued
// beforehand and the chart is checked afterwards.
TEST(StrategyParametersDialog, TheChartsStrategyMenuOpensItModalAndApplyWritesTheActiveChart) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    main.menu().action("mnuChart")->trigger();
    FrmChart* chart = main.chartDesk().ActiveChartForm();
    ASSERT_NE(chart, nullptr);
    // Known starting values: the dialog must show this 10, and the 14 applied later can then be
    // told from it.
    chart->chartWindow().indicators.SuperTrendPeriod = 10;
    chart->chartWindow().indicators.SuperTrendMultiplier = 2;

    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<FrmCustomStrategy*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), "Custom Strategy");
        // The dialog holds the frames of several strategies; the one chosen in the menu is shown
        // and the SMA frame stays hidden.
        EXPECT_TRUE(dialog->findChild<QGroupBox*>("Frame_SuperTrend")->isVisible());
        EXPECT_FALSE(dialog->findChild<QGroupBox*>("Frame_SMA")->isVisible());
        auto* period = dialog->findChild<QLineEdit*>("txtSuperTrendPeriod");
        EXPECT_EQ(period->text(), "10");
        // With the old text selected, the insert replaces it; otherwise 14 would be added to the
        // 10.
        period->selectAll();
        period->insert("14");
        // Sends the signal that stands for typing by the user, with the text as it now is.
        Q_EMIT period->textEdited(period->text());
        dialog->grab().save(QCoreApplication::applicationDirPath() + "/strategy_parameters_from_chart_menu.png");
        dialog->findChild<QPushButton*>("CmdApplySuperTrend")->click();
    });
    QAction* item = chart->menu().action("mnuSupertrendStrategy");
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The assertion in the lambda ends only the lambda, so this flag shows that the dialog really
    // came up.
    EXPECT_TRUE(seen);
    EXPECT_EQ(chart->chartWindow().indicators.SuperTrendPeriod, 14);
    EXPECT_EQ(chart->chartWindow().signal.ChartStrategyID, 12);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The popup does not block its caller, so this test needs no timer and can check the dialog line
// by line.
TEST(StrategyParametersDialog, TheTradeManagersStrategyButtonOpensItAsAPopup) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    main.menu().action("mnuChart")->trigger();
    main.menu().action("mnuTradeManager")->trigger();
    auto* window = main.findChild<FrmTradeManager*>();
    ASSERT_NE(window, nullptr);
    // All fields are set before the entry is pushed, because push_back stores a copy.
    TradeManagerEntry entry;
    entry.InUse = true;
    entry.ScripID = 1;
    entry.TradingSymbol = "ACME";
    entry.ChartStrategyID = 24;  // Donchian Channels
    main.robotTrading().services().state.TradeManagerEntries.push_back(entry);
    // Called after the entry is in the list, so that the grid's row 1 stands for it when its
    // button is pressed below.
    window->Load_StockManager();
    ASSERT_TRUE(window->columnHasEditButton(15));
    EXPECT_TRUE(window->columnButtonEnabled(15));

    // The hook is called directly on the next line, so it must be set.
    ASSERT_TRUE(window->hooks().cellButtonClicked);
    window->hooks().cellButtonClicked(1, 15);
    FrmCustomStrategy* dialog = main.StrategyParametersDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    // The frame is shared between strategies despite its name: for ID 24 its title is "Donchian
    // Channels".
    EXPECT_EQ(dialog->findChild<QGroupBox*>("Frame_SuperTrend")->title(), "Donchian Channels");
    dialog->grab().save(QCoreApplication::applicationDirPath() + "/strategy_parameters_from_trade_manager.png");
    dialog->findChild<QPushButton*>("cmdCancelSuperTrend")->click();
    // Lets pending close events run. Whether the dialog is then gone or merely hidden is left
    // open, and the check accepts both.
    QApplication::processEvents();
    EXPECT_TRUE(main.StrategyParametersDialog() == nullptr || !main.StrategyParametersDialog()->isVisible());
}

// The Supertrend + frame refuses a period that is not a number or not at least 1 with a warning,
// keeps the dialog open and leaves the chart as it was; a good period is applied.
TEST(StrategyParametersDialog, TheSupertrendFrameRefusesAPeriodThatIsNoNumberOrZero) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    main.menu().action("mnuChart")->trigger();
    FrmChart* chart = main.chartDesk().ActiveChartForm();
    ASSERT_NE(chart, nullptr);
    chart->chartWindow().indicators.SuperTrendPeriod = 10;
    chart->chartWindow().indicators.SuperTrendMultiplier = 2;

    // Every warning box is answered as it shows, its text kept.
    QStringList warnings;
    // A repeating timer, since several boxes follow one another. It keeps firing while a click is
    // blocked inside a box, which is what allows that box to be answered.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // Skips boxes that are already answered but not yet destroyed, so a warning is not
            // counted twice.
            if (!box || !box->isVisible()) continue;
            warnings << box->text();
            box->accept();
        }
    });
    boxes.start(10);

    struct Try {
        QString period;
        bool refused;
    };
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<FrmCustomStrategy*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* period = dialog->findChild<QLineEdit*>("txtSuperTrendPeriod");
        // The good period comes last because applying it closes the dialog; the refused ones need
        // the dialog to stay open for the next try.
        for (const Try& t : {Try{"abc", true}, Try{"0", true}, Try{"-3", true}, Try{"14", false}}) {
            // The count before the click tells this try's warning from earlier ones: "abc" takes
            // it from 0 to 1, "14" leaves it at 3.
            const qsizetype before = warnings.size();
            period->selectAll();
            period->insert(t.period);
            Q_EMIT period->textEdited(period->text());
            dialog->findChild<QPushButton*>("CmdApplySuperTrend")->click();
            QApplication::processEvents();
            EXPECT_EQ(warnings.size() > before, t.refused) << t.period.toStdString();
            if (t.refused) {
                EXPECT_TRUE(dialog->isVisible()) << t.period.toStdString();
                // Still the starting value, so a refused entry has written nothing to the chart.
                EXPECT_EQ(chart->chartWindow().indicators.SuperTrendPeriod, 10) << t.period.toStdString();
            }
        }
    });
    chart->menu().action("mnuSupertrendStrategy")->trigger();
    // Reached only after the dialog has closed, with the one accepted period in the chart.
    EXPECT_EQ(chart->chartWindow().indicators.SuperTrendPeriod, 14);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
