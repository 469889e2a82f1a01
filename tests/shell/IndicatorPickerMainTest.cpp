// The indicator picker in the running workstation against the local simulator: of two charts filled
// from the simulator's history, the one the trader went back to and asked from its own menu's "Add
// &Indicators" (no robot on it) gets the study, computed over its bars and drawn by its view.

#include "chart/control/ZentorChartX.h"
#include "chart/forms/ChartContextMenu.h"
#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/FrmIndicators.h"
#include "chart/forms/MdlChart.h"
#include "chart/view/ChartView.h"
#include "chart/window/ChartWindow.h"
#include "chart/window/IndicatorPicker.h"
#include "platform/grid/FlexGrid.h"
#include "program/Program.h"
#include "shell/AccountServices.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "tests/shell/LoginFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPushButton>

using namespace zentor;

TEST(IndicatorPickerMain, ASimpleMovingAverageAddedFromAChartsMenuIsDrawnOnThatChart) {
    test::LoginFixture f;
    ASSERT_NO_FATAL_FAILURE(f.start({1, QStringLiteral("DEMO"), QStringLiteral("DEMO123")}));
    MDIMain main(*f.program);
    f.answerBoxes(&main);
    main.resize(1200, 800);
    main.show();
    QApplication::setActiveWindow(&main);
    main.account().ShowLogin();
    ASSERT_TRUE(f.waitFor([&] { return f.program->shell().IsLoggedIn; }))
        << f.boxes.join(u'\n').toStdString();

    // Two index futures' charts, as the market watch opens them: NIFTY's first, then another's.
    const auto future = [&](bool nifty) {
        for (std::int32_t i = 1; i <= f.program->quotes().SymbolCount(); ++i) {
            const SymbolRecord& s = *f.program->quotes().SymbolAt(i);
            if (s.InstrumentType == QLatin1String("FUTIDX") &&
                (s.ScripName == QLatin1String("NIFTY")) == nifty)
                return i;
        }
        return 0;
    };
    const auto open = [&](std::int32_t scrip) -> FrmChart* {
        MdlChart::OpenChartWindow(main.chartDesk(), ChartDesk::FormName(), scrip, false);
        FrmChart* opened = main.chartDesk().ActiveChartForm();
        ChartLiveWindow* live = opened ? main.chartCycle().liveOf(opened) : nullptr;
        return live && f.waitFor([&] { return live->backfill.BackfillApplied; }) ? opened : nullptr;
    };
    // The trader works in a chart: its view takes the focus and the status timer follows.
    const auto workIn = [&](FrmChart* chart) {
        chart->StockChart()->setFocus(Qt::MouseFocusReason);
        f.program->pump().pump(1500);
    };
    ASSERT_GT(future(true), 0);
    ASSERT_GT(future(false), 0);
    FrmChart* form = open(future(true));
    ASSERT_NE(form, nullptr);
    workIn(form);
    FrmChart* other = open(future(false));
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, form);
    // Back to the NIFTY chart, which holds no robot.
    workIn(form);
    ChartWindow& chart = form->chartWindow();
    ASSERT_FALSE(IndicatorPicker::StudyChangesRefused(chart, f.program->tradeManager()));
    // "Add &Indicators" of the chart's own menu.
    QAction* indicators = form->menu().action(QStringLiteral("mnuAddIndicators"));
    ASSERT_NE(indicators, nullptr);
    indicators->trigger();
    auto* picker = main.findChild<FrmIndicators*>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->isVisible());
    grid::FlexGrid* upper = picker->FlxIndicator(0);
    int row = -1;
    for (int r = 0; r < upper->gridModel().rowCount(); ++r)
        if (upper->gridModel().text(r, 1) == QLatin1String("Simple Moving Average")) row = r;
    ASSERT_GE(row, 0);
    upper->setCurrentCell(row, 1);
    picker->CmdAddIndicator(0)->click();
    picker->findChild<QPushButton*>(QStringLiteral("CmdOk"))->click();
    // The chart's refresh that the picker's close asks for, and a few live seconds after it.
    ASSERT_TRUE(f.waitFor([&] { return !chart.requests.ReqChartRefresh; }));
    f.program->pump().pump(3000);

    ZentorChartX& control = chart.StockChart;
    const QString key = QStringLiteral("Simple Moving Average");
    EXPECT_FALSE(other->chartWindow().StockChart.HasSeries(key));
    ASSERT_TRUE(control.HasSeries(key)) << f.boxes.join(u'\n').toStdString();
    EXPECT_EQ(control.GetPanelBySeriesName(key), 0);
    EXPECT_TRUE(control.SeriesVisible(key));
    int valued = 0;
    for (int r = 1; r <= control.RecordCount(); ++r)
        if (control.GetValue(key, r) > 0) ++valued;
    EXPECT_GT(valued, control.RecordCount() / 2) << control.RecordCount();
    // The view draws it: hiding the line changes the picture.
    const QImage shown = form->StockChart()->grab().toImage();
    control.setSeriesVisible(key, false);
    form->StockChart()->update();
    EXPECT_NE(form->StockChart()->grab().toImage(), shown);
}
