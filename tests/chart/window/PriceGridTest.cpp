/*
 * Checks the ladder of horizontal price lines and labels drawn above and below a base price. Bars
 * set the visible price range, the grid settings give the step as a percentage of the base or as a
 * fixed amount, and DrawPriceGrid leaves line and text objects on the chart, which the tests look
 * up by key. The label count and base price kept in the grid settings are checked too, as is a
 * label refresh after a new bar. The last tests call the rounding, label and step functions
 * directly, without a chart.
 */
#include "chart/window/PriceGrid.h"

#include "tests/chart/window/ChartLinesFixture.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

using test::ChartLinesFixture;
using test::key;

// Kept apart from the gtest fixture so that a table-driven test can build a fresh chart for each
// row, with no lines or settings carried over from the row before.
class GridChart : public ChartLinesFixture {
public:
    GridChart() {
        ChartGridLines& g = grid();
        g.PrcGridLine = true;
        // The types and colours set here all differ, so a value read back from a line or label
        // shows which setting it came from.
        g.PrcGridLineType = 2;
        g.PrcGridLineColor = 4210752;
        g.PrcGridUpTextColor = 49152;
        g.PrcGridDownTextColor = 255;
        g.EmbossOpenColor = 65535;
        g.EmbossOpenType = 4;
        chart().LineColor = 4242;
    }
    // Bars whose visible prices run from `low` to `high`.
    void visible(double low, double high) {
        bar(2023, 12, 15, 9, 15, low, high, low, low);
        bar(2023, 12, 15, 9, 16, high, high, low, high);
    }
    // Option 0 reads the value as a percentage of the base price, option 1 as an amount in price
    // units: with base 800, a value of 0.5 under option 0 gives a step of 4.
    void steps(int opt, double value, bool withPrice = false) {
        grid().PrcGridLineOpt = opt;
        grid().PrcGridVal = value;
        grid().PrcGridLinePrice = withPrice;
    }
};

class PriceGrid : public ::testing::Test, public GridChart {};

TEST_F(PriceGrid, LevelsAndLabelsOfTheWorkedExamples) {
    struct Level {
        int level;
        double above;
        double below;
        const char* upLabel;
        const char* downLabel;
    };
    struct Case {
        const char* what;
        int opt;
        double value;
        bool withPrice;
        double base;
        std::vector<Level> levels;
    };
    const Case cases[] = {
        {"half a percent of 800",
         0,
         0.5,
         false,
         800,
         {{1, 804, 796, "+0.5%", "-0.5%"}, {2, 808, 792, "+1.0%", "-1.0%"}}},
        {"with prices", 0, 0.5, true, 800, {{1, 804, 796, "804 : +0.5%", "796 : -0.5%"}}},
        {"ten rupees",
         1,
         10,
         false,
         250.35,
         {{1, 260.35, 240.35, "+10.0", "-10.0"}, {2, 270.35, 230.35, "+20.0", "-20.0"}}},
    };
    for (const Case& c : cases) {
        GridChart f;
        // Fifty on either side of the base keeps the tested levels inside the visible range, so
        // the ladder does not end before level 2.
        f.visible(c.base - 50, c.base + 50);
        f.steps(c.opt, c.value, c.withPrice);
        DrawPriceGrid(*f.window, c.base);
        EXPECT_DOUBLE_EQ(f.grid().PrcGridBasePrice, c.base);
        for (const Level& l : c.levels) {
            const ChartObject* up = f.line(key("PRCGRID+", l.level));
            const ChartObject* down = f.line(key("PRCGRID-", l.level));
            ASSERT_NE(up, nullptr) << c.what;
            ASSERT_NE(down, nullptr) << c.what;
            EXPECT_NEAR(up->value1, l.above, 1e-9) << c.what;
            EXPECT_NEAR(down->value1, l.below, 1e-9) << c.what;
            // Text 1 belongs to the zero line, so level n has text 2n above the base and 2n + 1
            // below it: level 2 uses texts 4 and 5.
            const ChartObject* upText = f.text(key("PRCGRIDTEXT", 2 * l.level));
            const ChartObject* downText = f.text(key("PRCGRIDTEXT", 2 * l.level + 1));
            ASSERT_NE(upText, nullptr) << c.what;
            ASSERT_NE(downText, nullptr) << c.what;
            EXPECT_EQ(upText->text, QString::fromLatin1(l.upLabel)) << c.what;
            EXPECT_EQ(downText->text, QString::fromLatin1(l.downLabel)) << c.what;
            EXPECT_NEAR(upText->value1, l.above, 1e-9);
            EXPECT_EQ(upText->record1, 3);  // one beyond the last bar
        }
        // Labels that carry prices get twice the space to the right of the bars. The chart's own
        // line colour must come out of the drawing as the constructor set it.
        EXPECT_EQ(f.chart().RightDrawingSpacePixels, c.withPrice ? 100 : 50) << c.what;
        EXPECT_EQ(f.chart().LineColor, 4242u) << c.what;
    }
}

TEST_F(PriceGrid, ZeroLineAndLevelLooks) {
    visible(790, 810);
    steps(0, 0.5, true);
    DrawPriceGrid(*window, 800);
    const ChartObject* zero = line(QStringLiteral("PRCGRID+0"));
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->lineStyle, 4);  // the emboss line's style
    EXPECT_EQ(zero->color, 4210752u);
    // Two bars are loaded, so the line ends 300 records past the last one.
    EXPECT_EQ(zero->record2, 302);
    EXPECT_EQ(zero->attributeA, -1);
    EXPECT_FALSE(zero->selectable);
    const ChartObject* zeroText = text(QStringLiteral("PRCGRIDTEXT1"));
    ASSERT_NE(zeroText, nullptr);
    EXPECT_EQ(zeroText->text, QStringLiteral("800 : +0"));
    EXPECT_EQ(zeroText->color, 65535u);
    EXPECT_EQ(line(QStringLiteral("PRCGRID+1"))->lineStyle, 2);
    EXPECT_EQ(text(QStringLiteral("PRCGRIDTEXT2"))->color, 49152u);
    EXPECT_EQ(text(QStringLiteral("PRCGRIDTEXT3"))->color, 255u);
}

TEST_F(PriceGrid, LevelsStopAtTheFirstPairOutsideTheVisiblePrices) {
    struct Case {
        const char* what;
        double low;
        double high;
        double base;
        int opt;
        double value;
        int textCount;
    };
    // The text count is the zero label plus two for each pair. In the third row the upper edge is
    // 30 away, so level 8, at 832 and 768, is the first pair wholly outside: 1 + 2 * 8 = 17. In
    // the fourth, 0.5% of 0.5 is 0.0025, which rounds to 0.
    const Case cases[] = {
        // Level 1's distance is tested only before level 2.
        {"797 to 803 by 4", 797, 803, 800, 1, 4, 3},
        // 800 +- 20 visible: levels 1 to 6, the sixth the first wholly outside.
        {"780 to 820 by 4", 780, 820, 800, 1, 4, 13},
        // Both sides of a pair must lie outside: the ladder reaches the farther edge.
        {"790 to 830 by 4", 790, 830, 800, 1, 4, 17},
        // A percentage that rounds to nothing: 99 pairs, all at the base.
        {"step rounds to 0", 0.4, 0.6, 0.5, 0, 0.5, 199},
        {"no step value", 790, 810, 800, 0, 0, 0},
        {"negative step value", 790, 810, 800, 1, -5, 0},
    };
    for (const Case& c : cases) {
        GridChart f;
        f.visible(c.low, c.high);
        f.steps(c.opt, c.value);
        DrawPriceGrid(*f.window, c.base);
        EXPECT_EQ(f.grid().PrcGridTextCount, c.textCount) << c.what;
        EXPECT_DOUBLE_EQ(f.grid().PrcGridBasePrice, c.base) << c.what;
        // Turns the count back into pairs: 13 texts mean 6 pairs. A count of 0 means that not even
        // the zero line is drawn, though the base price is still stored.
        const int pairs = c.textCount == 0 ? 0 : (c.textCount - 1) / 2;
        EXPECT_EQ(f.chart().GetObjectCount(ChartObjectKind::Line), c.textCount == 0 ? 0 : 1 + 2 * pairs)
            << c.what;
        EXPECT_EQ(f.chart().GetObjectCount(ChartObjectKind::StaticText), c.textCount) << c.what;
        if (pairs > 0) {
            EXPECT_EQ(f.line(key("PRCGRID+", pairs)) != nullptr, true) << c.what;
            EXPECT_EQ(f.line(key("PRCGRID+", pairs + 1)), nullptr) << c.what;
        }
    }
}

TEST_F(PriceGrid, LabelsFollowANewBar) {
    visible(790, 810);
    steps(0, 0.5);
    DrawPriceGrid(*window, 800);
    bar(2023, 12, 15, 9, 17, 800, 800, 800, 800);
    // Only the labels are redrawn: they move to record 4, one past the third bar, and keep their
    // prices. Text 5 is the lower label of level 2, at 800 - 2 * 4 = 792.
    DrawPriceGridText(*window);
    for (int label = 1; label <= grid().PrcGridTextCount; ++label) {
        EXPECT_EQ(text(key("PRCGRIDTEXT", label))->record1, 4) << label;
    }
    EXPECT_NEAR(text(QStringLiteral("PRCGRIDTEXT5"))->value1, 792, 1e-9);
    EXPECT_EQ(line(QStringLiteral("PRCGRID+1"))->record2, 302);  // lines stay
}

TEST(PriceGridLabels, PatternRoundTakesHalvesAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    // 1.005 is held in binary as slightly less than 1.005, so scaling by 100 and rounding the raw
    // product would give 1.00. The expected 1.01 needs the half to be judged on the decimal value.
    const Case cases[] = {{250.345, 2, 250.35}, {1.005, 2, 1.01}, {0.25, 1, 0.3},
                          {-0.25, 1, -0.3},     {0.0049, 2, 0},   {99.994, 2, 99.99}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(PatternRound(c.value, c.decimals), c.expected) << c.value;
}

TEST(PriceGridLabels, Texts) {
    ChartGridLines g;
    g.PrcGridLineOpt = 0;
    g.PrcGridVal = 0.25;
    EXPECT_EQ(PriceGridLevelLabel(g, 1, 802, true), QStringLiteral("+0.3%"));  // 0.25 rounds away from zero
    // Three steps of 0.25 make 0.75, shown as 0.8. The sign comes from the last argument, not from
    // the price.
    EXPECT_EQ(PriceGridLevelLabel(g, 3, 794, false), QStringLiteral("-0.8%"));
    g.PrcGridLinePrice = true;
    EXPECT_EQ(PriceGridLevelLabel(g, 1, 802.005, true), QStringLiteral("802 : +0.3%"));  // half to even
    EXPECT_EQ(PriceGridZeroLabel(g, 1234.5), QStringLiteral("1234.5 : +0"));
    g.PrcGridLineOpt = 1;
    g.PrcGridVal = 1500;
    // The price shown is the one passed in, here 0, and is not worked out from the level.
    EXPECT_EQ(PriceGridLevelLabel(g, 1, 0, false), QStringLiteral("0 : -1500.0"));
    g.PrcGridLineOpt = 2;
    EXPECT_DOUBLE_EQ(PriceGridStep(g, 800), 0);
}

}  // namespace
}  // namespace zentor
