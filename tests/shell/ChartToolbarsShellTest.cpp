#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/FrmToolbarChart.h"
#include "chart/forms/FrmToolbarColors.h"
#include "chart/forms/FrmToolbarStandard.h"
#include "chart/window/ChartSettings.h"
#include "monitors/panes/windows/FrmSpanMargin.h"
#include "platform/grid/GridColor.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/ShellWindows.h"
#include "tests/shell/MainChartFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QImage>

using namespace zentor;

namespace {

// The View menu shows the standard and chart toolbars; their buttons act on the real chart desk,
// and a standard button whose window the program does not have stays greyed.
TEST(ChartToolbarsInTheMainWindow, ShowFromTheViewMenuAndWaitForTheirWindows) {
    test::ProgramFixture f;
    MDIMain main(*f.program);
    main.show();
    for (const char* name : {"mnuToolbarStandard", "mnuToolbarChart"}) {
        QAction* item = main.menu().action(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(item->isEnabled()) << name;
        item->trigger();
        EXPECT_TRUE(item->isChecked()) << name;
    }
    auto* standard = main.findChild<FrmToolbarStandard*>();
    auto* chart = main.findChild<FrmToolbarChart*>();
    ASSERT_NE(standard, nullptr);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(main.findChild<QDockWidget*>("FrmToolbarStandard")->isVisible());

    for (const char* key : {"New", "Open", "Save", "Print", "Chart", "Groups"})
        EXPECT_TRUE(standard->buttonByKey(QLatin1String(key))->isEnabled()) << key;
    for (const char* key :
         {"Event_Tracker", "Market_Summary", "Market_Scan", "Action_Watch", "Stock_Panel", "Browser", "Spanmargin",
          "Stock_Filters"})
        EXPECT_TRUE(standard->buttonByKey(QLatin1String(key))->isEnabled()) << key;
    for (const char* key : {"Strategies_Tracker"})
        EXPECT_FALSE(standard->buttonByKey(QLatin1String(key))->isEnabled()) << key;
    standard->buttonByKey(QStringLiteral("Spanmargin"))->trigger();
    ASSERT_NE(main.SpanMarginWindow(), nullptr);
    EXPECT_TRUE(main.SpanMarginWindow()->isVisible());
    main.SpanMarginWindow()->close();

    const std::size_t before = main.windows().LoadedCharts().size();
    standard->buttonByKey(QStringLiteral("New"))->trigger();
    EXPECT_EQ(main.windows().LoadedCharts().size(), before + 1);

    // The chart desk's chart-type face is the chart toolbar's.
    ChartShell& shell = main.chartDesk().shell();
    ASSERT_TRUE(shell.setChartTypeButton && shell.chartTypeButtonTag);
    shell.setChartTypeButton(4);
    EXPECT_EQ(shell.chartTypeButtonTag(), 4);
    EXPECT_EQ(chart->button(1)->toolTip(), QStringLiteral("Renko Pro"));
    EXPECT_TRUE(static_cast<bool>(shell.showFrmIndicators));

    // The Insert menu's "&Indicators" and its drawing tools can be chosen; "&Indicators" opens the
    // picker through the same menu command as the tools.
    EXPECT_TRUE(main.menu().members("mnuStudies").value(0)->isEnabled());
    EXPECT_TRUE(main.menu().members("mnuStudies").value(3)->isEnabled());
    const std::function<void()> picker = shell.showFrmIndicators;
    int pickerOpened = 0;
    shell.showFrmIndicators = [&pickerOpened] { ++pickerOpened; };
    main.menu().members("mnuStudies").value(0)->trigger();
    EXPECT_EQ(pickerOpened, 1);
    shell.showFrmIndicators = picker;

    main.menu().action("mnuToolbarChart")->trigger();
    EXPECT_FALSE(main.menu().action("mnuToolbarChart")->isChecked());
    EXPECT_FALSE(main.findChild<QDockWidget*>("FrmToolbarChart")->isVisible());
}

// The main window with one chart of 80 "NIFTY" candles over a volume panel, every fourth bar
// ten times as heavy as the others, and the chart toolbar shown from the View menu.
struct ChartToolbarFixture : test::MainChartFixture {
    FrmToolbarChart* toolbar = nullptr;

    ChartToolbarFixture() {
        if (!form) return;
        ZentorChartX& c = chart();
        c.AddSeries(QStringLiteral("NIFTY.volume"), ChartSeriesType::Volume, c.AddChartPanel());
        for (int r = 1; r <= 80; ++r) {
            const bool up = r % 2 == 1;
            addBar(r, up ? 100 : 110, 112, 98, up ? 110 : 101);
            c.AppendValue(QStringLiteral("NIFTY.volume"), c.GetJDate(QStringLiteral("NIFTY.close"), r),
                          r % 4 == 1 ? 1000 : 100);
        }
        c.appearance.grid1 = c.appearance.grid2 = false;
        c.ZoomToRange(1, 80);
        join();
        // The toolbar made from the View menu, then its pane hidden again, so the chart keeps the
        // width of the main window; its buttons act all the same.
        QAction* item = main->menu().action("mnuToolbarChart");
        if (!item->isChecked()) item->trigger();
        toolbar = main->findChild<FrmToolbarChart*>();
        if (item->isChecked()) item->trigger();
        QCoreApplication::processEvents();
    }
    // The pixels of record r's cell, on the row halfway between its open and close, that are not
    // the chart's background: the width its body is drawn.
    int bodyWidth(const QImage& image, int record) {
        const ZentorChartX& c = chart();
        const int x = c.GetXPixel(record);
        const int cell = c.GetXPixel(record + 1) - x;
        const int y = (c.GetYPixel(0, 100.0) + c.GetYPixel(0, 110.0)) / 2;
        const QColor back = grid::toQColor(c.appearance.backColor);
        int width = 0;
        for (int i = x - cell / 2 + 1; i < x + cell / 2; ++i) width += image.pixelColor(i, y) != back ? 1 : 0;
        return width;
    }
};

// "Chart Zoom Area": the trader's drag over the chart then marks the records it shows.
TEST(ChartToolbarsInTheMainWindow, ZoomAreaShowsTheRecordsTheTraderMarks) {
    ChartToolbarFixture f;
    ASSERT_NE(f.form, nullptr);
    ASSERT_NE(f.toolbar, nullptr);
    ASSERT_GT(f.view()->width(), 150);
    f.view()->grab();
    ZentorChartX& c = f.chart();
    ASSERT_EQ(f.toolbar->button(16)->property("Key").toString(), QStringLiteral("ZoonArea"));
    f.toolbar->button(16)->trigger();

    const int y = c.GetYPixel(0, 105.0);
    f.drag(QPoint(c.GetXPixel(20), y), QPoint(c.GetXPixel(40), y + 30));
    EXPECT_EQ(c.FirstVisibleRecord(), 20);
    EXPECT_EQ(c.LastVisibleRecord(), 40);
    EXPECT_FALSE(c.zoomAreaPending());

    // Done: a further drag is an ordinary one and leaves the view as it is.
    f.view()->grab();
    f.drag(QPoint(c.GetXPixel(25), y), QPoint(c.GetXPixel(35), y));
    EXPECT_EQ(c.FirstVisibleRecord(), 20);
    EXPECT_EQ(c.LastVisibleRecord(), 40);
}

// The three price styles with volume: the style is kept in Charts.ini and the chart draws each
// bar as wide as its volume, a heavy bar wider than a light one, where plain candles are alike.
TEST(ChartToolbarsInTheMainWindow, TheVolumeStylesDrawBarsAsWideAsTheirVolume) {
    ChartToolbarFixture f;
    ASSERT_NE(f.form, nullptr);
    ASSERT_NE(f.toolbar, nullptr);
    ASSERT_GT(f.view()->width(), 150);
    // Twenty records in view, each some pixels wide.
    f.chart().ZoomToRange(31, 50);
    f.view()->grab();
    const int heavy = 41, light = 43;
    {
        const QImage plain = f.view()->grab().toImage();
        ASSERT_GT(f.bodyWidth(plain, heavy), 2);
        EXPECT_EQ(f.bodyWidth(plain, heavy), f.bodyWidth(plain, light));
    }
    const struct {
        int button;
        const char* key;
        int style;
    } cases[] = {{6, "CandleWithVolume", 7}, {7, "HLCandleWithVolume", 5}, {8, "CandleRetracementWithVolume", 6}};
    for (const auto& k : cases) {
        QAction* button = f.toolbar->button(k.button);
        ASSERT_EQ(button->property("Key").toString(), QLatin1String(k.key));
        button->trigger();
        EXPECT_EQ(f.chart().PriceStyle, k.style) << k.key;
        EXPECT_EQ(ChartsIni(f.program->root()).readInt(ChartsIniKey::PriceStyle), k.style) << k.key;
        const QImage image = f.view()->grab().toImage();
        EXPECT_GT(f.bodyWidth(image, heavy), 2 * f.bodyWidth(image, light)) << k.key;
    }
    // "Candle Chart" draws plain candles again.
    f.toolbar->button(3)->trigger();
    const QImage plain = f.view()->grab().toImage();
    EXPECT_EQ(f.bodyWidth(plain, heavy), f.bodyWidth(plain, light));
}

}  // namespace
