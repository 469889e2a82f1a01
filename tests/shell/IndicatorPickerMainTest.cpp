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
#include "chart/window/ChartTimer.h"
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
#include <cmath>

using namespace zentor;

TEST(IndicatorPickerMain, ASimpleMovingAverageAddedFromAChartsMenuIsDrawnOnThatChart) {
    test::LoginFixture f;
    ASSERT_NO_FATAL_FAILURE(f.start({1, QStringLiteral("DEMO"), QStringLiteral("DEMO123")}));
    MDIMain main(*f.program);
    f.answerBoxes(&main);
    // At this width the toolbars take two rows at the top, all their buttons shown; the charts keep
    // the height of a window 800 px high with one row.
    main.resize(1200, 830);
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
    // Back to the NIFTY chart, which holds no robot, on the black ground the demo's charts have.
    workIn(form);
    ChartWindow& chart = form->chartWindow();
    chart.StockChart.appearance.backColor = 0;
    ASSERT_FALSE(IndicatorPicker::StudyChangesRefused(chart, f.program->tradeManager()));
    // "Add &Indicators" of the chart's own menu.
    QAction* indicators = form->menu().action(QStringLiteral("mnuAddIndicators"));
    ASSERT_NE(indicators, nullptr);
    indicators->trigger();
    auto* picker = main.findChild<FrmIndicators*>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->isVisible());
    const auto add = [&](int list, const char* name) {
        grid::FlexGrid* grid = picker->FlxIndicator(list);
        int row = -1;
        for (int r = 0; r < grid->gridModel().rowCount(); ++r)
            if (grid->gridModel().text(r, 1) == QLatin1String(name)) row = r;
        ASSERT_GE(row, 0) << name;
        grid->setCurrentCell(row, 1);
        picker->CmdAddIndicator(list)->click();
    };
    ZentorChartX& control = chart.StockChart;
    const auto panelHeight = [&](int panel) {
        const int bottom = panel + 1 < control.PanelCount() ? control.PanelTop(panel + 1) : control.PlotBottom();
        return bottom - control.PanelTop(panel);
    };
    ASSERT_EQ(control.PanelCount(), 2);
    const int volumeHeight = panelHeight(1);
    ASSERT_GT(volumeHeight, 60);
    add(0, "Simple Moving Average");
    add(1, "Relative Strength Index");
    // The new panel takes its room below the volume, which keeps most of its own.
    ASSERT_EQ(control.PanelCount(), 3);
    EXPECT_GT(panelHeight(1), volumeHeight * 2 / 3);
    EXPECT_GT(panelHeight(2), volumeHeight * 2 / 3);
    EXPECT_GT(panelHeight(0), control.PlotBottom() / 3);
    picker->findChild<QPushButton*>(QStringLiteral("CmdOk"))->click();
    // The chart's refresh that the picker's close asks for, and a few live seconds after it.
    ASSERT_TRUE(f.waitFor([&] { return !chart.requests.ReqChartRefresh; }));
    f.program->pump().pump(3000);

    const QString key = QStringLiteral("Simple Moving Average");
    EXPECT_FALSE(other->chartWindow().StockChart.HasSeries(key));
    ASSERT_TRUE(control.HasSeries(key)) << f.boxes.join(u'\n').toStdString();
    EXPECT_EQ(control.GetPanelBySeriesName(key), 0);
    EXPECT_TRUE(control.SeriesVisible(key));
    int valued = 0;
    for (int r = 1; r <= control.RecordCount(); ++r)
        if (control.GetValue(key, r) > 0) ++valued;
    EXPECT_GT(valued, control.RecordCount() / 2) << control.RecordCount();
    // The view draws both studies where they show on the black ground: hiding a line takes
    // away pixels that stand apart from the background.
    const QString rsi = QStringLiteral("Relative Strength Index");
    ASSERT_TRUE(control.HasSeries(rsi));
    EXPECT_EQ(control.GetPanelBySeriesName(rsi), 2);
    for (const QString& study : {key, rsi}) {
        SCOPED_TRACE(study.toStdString());
        const QImage shown = form->StockChart()->grab().toImage();
        control.setSeriesVisible(study, false);
        form->StockChart()->update();
        const QImage hidden = form->StockChart()->grab().toImage();
        control.setSeriesVisible(study, true);
        ASSERT_EQ(shown.size(), hidden.size());
        int standing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                if (pixel == hidden.pixel(x, y)) continue;
                const std::uint32_t windows = static_cast<std::uint32_t>(qRed(pixel)) |
                                              static_cast<std::uint32_t>(qGreen(pixel)) << 8 |
                                              static_cast<std::uint32_t>(qBlue(pixel)) << 16;
                if (ColoursStandApart(windows, control.appearance.backColor)) ++standing;
            }
        EXPECT_GT(standing, 100);
    }

    // A chart opened afterwards takes the studies with the layout template, and no panel of it
    // stands empty.
    std::int32_t third = 0;
    for (std::int32_t i = 1; i <= f.program->quotes().SymbolCount() && third == 0; ++i) {
        const SymbolRecord& s = *f.program->quotes().SymbolAt(i);
        if (s.InstrumentType == QLatin1String("INDEX")) third = i;
    }
    ASSERT_GT(third, 0);
    FrmChart* later = open(third);
    ASSERT_NE(later, nullptr);
    ASSERT_NE(later, form);
    f.program->pump().pump(1500);
    ZentorChartX& laterControl = later->chartWindow().StockChart;
    for (int panel = 1; panel < laterControl.PanelCount(); ++panel) {
        bool filled = false;
        for (const QString& name : laterControl.SeriesNames()) {
            if (laterControl.GetPanelBySeriesName(name) != panel) continue;
            for (int r = 1; r <= laterControl.RecordCount() && !filled; ++r)
                filled = laterControl.GetValue(name, r) != ZentorChartX::NoValue &&
                         !std::isnan(laterControl.GetValue(name, r));
        }
        EXPECT_TRUE(filled) << "panel " << panel << " of " << laterControl.PanelCount();
    }
}
