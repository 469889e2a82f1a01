#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/FrmToolbarChart.h"
#include "chart/forms/FrmToolbarColors.h"
#include "chart/forms/FrmToolbarStandard.h"
#include "monitors/panes/windows/FrmSpanMargin.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/ShellWindows.h"
#include "tests/shell/ProgramFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDockWidget>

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

}  // namespace
