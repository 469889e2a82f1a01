// The chart window's price box and trade lines as the desk draws them: the robot mark's glyph, and
// the last-price line's switch, read from the chart options when they change.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartSettings.h"
#include "chart/window/PriceLines.h"
#include "tests/chart/forms/ChartFormsFixture.h"

#include <gtest/gtest.h>
#include <QFontMetrics>

namespace zentor::test {
namespace {

// The robot mark is a glyph the desktop's fonts carry, not a character of a Windows symbol font
// that a Linux desktop would show as plain punctuation.
TEST(ChartPriceBox, TheRobotMarkIsAGlyphTheDesktopFontsCarry) {
    const QFont font = RobotMarkFont();
    EXPECT_NE(font.family(), QStringLiteral("Wingdings"));
    EXPECT_GT(kRobotMarkGlyph, char32_t{0x7F});  // no ASCII stand-in
    EXPECT_TRUE(QFontMetrics(font).inFontUcs4(kRobotMarkGlyph));
}

// Whether the last-price line shows is read from "Charts.ini" once per change of the chart
// options, never on each tick: the desk keeps it, and re-reads it when the options are applied.
TEST(ChartDeskLastPriceLine, TheSwitchIsReadWhenTheOptionsAreAppliedNotOnEachTick) {
    ChartDeskWorld w;
    const ChartsIni ini(w.world.temp.root());
    ASSERT_TRUE(ini.write(ChartsIniKey::LTPLine, 1));
    ChartShell shell = w.shell();
    shell.tradeLineLook = [&w] { return tradeLineLook(w.world.robot, false); };
    ChartDesk desk(w.desk->services(), shell);
    ASSERT_TRUE(desk.windowHooks.UpdatePriceLines_Status);

    ChartWindow chart(w.desk->services());
    chart.StockChart.Symbol = QStringLiteral("ACME");
    chart.StockChart.AddChartPanel();
    chart.StockChart.AddSeries(QStringLiteral("ACME.close"), ChartSeriesType::Line, 0);
    chart.StockChart.AppendValue(QStringLiteral("ACME.close"), ZentorChartX::JDateFromParts(2026, 1, 5, 10, 0, 0),
                                 101.5);
    const auto ltpLine = [&] { return chart.StockChart.object(ChartObjectKind::Line, QStringLiteral("LTPPRICE")); };
    const auto tick = [&] {
        chart.StockChart.RemoveObject(ChartObjectKind::Line, QStringLiteral("LTPPRICE"));
        desk.windowHooks.UpdatePriceLines_Status(chart);
    };

    tick();
    ASSERT_NE(ltpLine(), nullptr);
    ASSERT_TRUE(ini.write(ChartsIniKey::LTPLine, 0));  // changed on disk, not applied
    tick();
    EXPECT_NE(ltpLine(), nullptr);
    desk.ChartOptionsApplied();
    tick();
    EXPECT_EQ(ltpLine(), nullptr);
    ASSERT_TRUE(ini.write(ChartsIniKey::LTPLine, 1));
    desk.ChartOptionsApplied();
    tick();
    EXPECT_NE(ltpLine(), nullptr);
}

}  // namespace
}  // namespace zentor::test
