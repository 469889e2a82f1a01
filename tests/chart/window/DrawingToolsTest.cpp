// The drawing tools of the studies toolbar and the Insert menu: their tables, the common steps
// and each tool's effect on the active chart window, headless.

#include "chart/control/LineStudies.h"
#include "chart/window/DrawingTools.h"
#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace zentor::test {
namespace {

// Holds one chart window with a single panel for symbol "X" and the context that the tool calls
// receive. button and item run on that same window, so pointer, marker and pending tool carry over
// from one call to the next within a test. A test that checks for a change must therefore first
// set the state that the call is to replace.
class DrawingToolsTest : public ::testing::Test {
protected:
    DrawingToolsTest() {
        context.penColour = 4227327;
        context.localTime = QTime(14, 5, 9);
        context.serverTimeKey = QStringLiteral("10:00:00");
        // The two callbacks only count, so no dialog opens and a test can tell how often a tool
        // asked for the picker or gave the focus back.
        context.openIndicatorPicker = [this] { ++pickerOpened; };
        context.focusChart = [this] { ++focused; };
        chart().Symbol = QStringLiteral("X");
        chart().AddChartPanel();
    }
    ZentorChartX& chart() { return f.window->StockChart; }
    ChartEditingState& editing() { return f.window->editing; }
    void button(const char* key) { RunStudiesButton(f.window.get(), QString::fromLatin1(key), context); }
    void item(const char* caption) { RunInsertMenuItem(f.window.get(), QString::fromLatin1(caption), context); }

    ChartWindowFixture f;
    DrawingToolContext context;
    int pickerOpened = 0;
    int focused = 0;
};

TEST_F(DrawingToolsTest, TablesHoldTheKeysCaptionsAndStudyTypesInOrder) {
    // The set drops duplicates, so its size counts distinct keys and a key used twice would not
    // add to the 22.
    std::set<QString> keys;
    int separators = 0;
    for (std::size_t i = 0; i < kStudiesToolbarButtons.size(); ++i) {
        keys.insert(QString::fromLatin1(kStudiesToolbarButtons[i].key));
        // A separator belongs wherever a button's group differs from that of the button before it,
        // so 6 separators mean seven runs of buttons. The first button has no predecessor and is
        // skipped.
        if (i > 0 && kStudiesToolbarButtons[i].group != kStudiesToolbarButtons[i - 1].group) ++separators;
    }
    EXPECT_EQ(keys.size(), 22u);
    EXPECT_EQ(separators, 6);
    // One drawing tool as both tables know it. The toolbar key and the menu caption must lead to
    // the same study type, or the same tool would draw different figures from the two places.
    // Rectangle and Solid_Rectangle share type 1.
    struct Case {
        const char* key;
        const char* caption;
        int studyType;
    };
    const Case cases[] = {
        {"Ellipse", "&Ellipse", 0},
        {"Rectangle", "&Rectangle", 1},
        {"Solid_Rectangle", "&Solid Rectangle", 1},
        {"Speed_Lines", "&Speed Lines", 3},
        {"Gann_Fan", "&Gann Fan", 4},
        {"Fibonacci_Arcs", "Fibonacci &Arcs", 5},
        {"Fibonacci_Fan", "Fibonacci &Fan", 6},
        {"Fibonacci_Retracements", "Fibonacci &Retracements", 7},
        {"Fibonacci_TimeZones", "Fibonacci &Time Zones", 8},
        {"Tirone_Levels", "&Tirone Levels", 9},
        {"Pivot_Strategies", "&Pivot Strategy", 10},
        {"Regression_Channel", "&Raff Regression Channel", 11},
        {"Error_channel", "&Standard Error channel", 12},
    };
    for (const Case& c : cases) {
        const DrawingToolButton* b = FindStudiesButton(QString::fromLatin1(c.key));
        const InsertMenuItem* m = FindInsertMenuItem(QString::fromLatin1(c.caption));
        // ASSERT rather than EXPECT, because both pointers are dereferenced below and a missing
        // entry has to end the test here.
        ASSERT_NE(b, nullptr) << c.key;
        ASSERT_NE(m, nullptr) << c.caption;
        EXPECT_EQ(b->studyType, c.studyType) << c.key;
        EXPECT_EQ(m->studyType, c.studyType) << c.caption;
        EXPECT_FALSE(LineStudy::TypeName(c.studyType).isEmpty());
    }
    // These are positions in the menu table, so inserting or removing an item above one of them
    // shifts the numbers that follow.
    for (int separator : {1, 6, 11, 14, 19})
        EXPECT_STREQ(kInsertMenuItems[static_cast<std::size_t>(separator)].caption, "-");
    // Exact comparison: case counts, and a separator is no item.
    EXPECT_EQ(FindStudiesButton(QStringLiteral("ellipse")), nullptr);
    EXPECT_EQ(FindInsertMenuItem(QStringLiteral("-")), nullptr);
}

TEST_F(DrawingToolsTest, EveryLineStudyWaitsUnderTheServerTimeOrItsFixedKeyWithTheCommonSteps) {
    for (const DrawingToolButton& b : kStudiesToolbarButtons) {
        if (b.action != DrawingToolAction::LineStudy) continue;
        // The marker, the editing flag and the crosshairs are set to the opposite of what is
        // expected afterwards, so each button has to change them itself and cannot pass on what
        // the previous one left.
        editing().mStudieButtonName = QStringLiteral("Pen");
        editing().UserEditing = false;
        chart().CrossHairs = true;
        button(b.key);
        EXPECT_EQ(chart().pendingLineStudy(), b.studyType) << b.key;
        // A button with a fixed key waits under that key; one whose fixedKey is null takes the
        // server time from the context, here "10:00:00".
        EXPECT_EQ(chart().pendingUserTool(),
                  b.fixedKey ? QString::fromLatin1(b.fixedKey) : QStringLiteral("10:00:00"))
            << b.key;
        EXPECT_TRUE(editing().mStudieButtonName.isEmpty());
        EXPECT_EQ(chart().MousePointer, 2);
        EXPECT_FALSE(chart().CrossHairs);
        EXPECT_TRUE(editing().UserEditing);
        EXPECT_EQ(chart().LineColor, 4227327u);  // the toolbar hands over its pen colour
    }
    // Cleared because the loop left the toolbar's pen colour in place; a 0 that survives the menu
    // call shows that the menu sets none.
    chart().LineColor = 0;
    item("&Solid Rectangle");
    EXPECT_EQ(chart().pendingUserTool(), QStringLiteral("Test z-Order Back"));
    EXPECT_EQ(chart().LineColor, 0u);  // the menu has no pen colour
}

TEST_F(DrawingToolsTest, TextsAndTrianglesAreNamedByTheObjectsAlreadyThere) {
    // The number comes from what is already on the chart: the first text finds none and becomes
    // "My Text0", the second finds one and becomes "My Text1". Unlike the line studies, a text is
    // there at once and does not wait for a click.
    button("Text");
    button("Text");
    EXPECT_NE(chart().object(ChartObjectKind::Drawing, QStringLiteral("My Text0")), nullptr);
    EXPECT_NE(chart().object(ChartObjectKind::Drawing, QStringLiteral("My Text1")), nullptr);
    EXPECT_EQ(chart().MousePointer, 0);
    // Each text gives the focus back to the chart once.
    EXPECT_EQ(focused, 2);

    // The names "a" and "b" show that the lines are counted, not searched for a free number. With
    // two lines the next name ends in 2; the two texts on the chart do not add to it, or it would
    // end in 4.
    chart().AddLineObject(0, 1, 1, 2, 2, QStringLiteral("a"));
    chart().AddLineObject(0, 1, 1, 2, 2, QStringLiteral("b"));
    button("Triangle");
    EXPECT_EQ(chart().pendingUserTool(), QStringLiteral("My Trend Line2"));
    // The triangle is no line study, so that slot stays at -1. It waits as a trend line, with the
    // marker "Triangle" and a count of 3 telling it from a plain pen.
    EXPECT_EQ(chart().pendingLineStudy(), -1);
    EXPECT_EQ(editing().mStudieButtonName, QStringLiteral("Triangle"));
    EXPECT_EQ(editing().mStudieButtonCount, 3);
}

TEST_F(DrawingToolsTest, ThePenIsNamedByTheClockOnTheToolbarAndByTheCountInTheMenu) {
    button("Pen");
    EXPECT_EQ(chart().pendingUserTool(), QStringLiteral("Line 14:05:09"));
    EXPECT_EQ(editing().mStudieButtonName, QStringLiteral("Pen"));
    EXPECT_EQ(chart().MousePointer, 0);
    EXPECT_TRUE(editing().UserEditing);
    item("&Pen");
    // The toolbar pen before it is only pending and has added no line object, so the menu counts
    // none and the name ends in 0.
    EXPECT_EQ(chart().pendingUserTool(), QStringLiteral("My Trend Line0"));
    EXPECT_EQ(editing().mStudieButtonName, QStringLiteral("Pen"));
}

TEST_F(DrawingToolsTest, ArrowAfterCrosshairsRestoresThePointerAndEndsTheScaleShifting) {
    button("Crosshairs");
    EXPECT_TRUE(chart().CrossHairs);
    EXPECT_EQ(editing().mStudieButtonName, QStringLiteral("Crosshairs"));
    // Crosshairs are a way of looking, not of drawing, so unlike the pen they leave editing off.
    EXPECT_FALSE(editing().UserEditing);
    // Set by hand so that the arrow has two running shifts to end.
    editing().ShiftXYScale = editing().ShiftPriceScale = true;
    button("Gann_Fan");  // a waiting drawing gives way to the arrow
    button("Arrow");
    EXPECT_FALSE(chart().CrossHairs);
    EXPECT_EQ(chart().MousePointer, 0);
    EXPECT_FALSE(editing().UserEditing);
    EXPECT_FALSE(editing().ShiftXYScale);
    EXPECT_FALSE(editing().ShiftPriceScale);
    EXPECT_TRUE(chart().pendingUserTool().isEmpty());
}

// Covers both places with one table, since the toolbar and the menu must leave the same marker for
// the next click.
TEST_F(DrawingToolsTest, VerticalAndHorizontalPensWaitForTheNextClickFromEitherPlace) {
    struct Case {
        bool toolbar;
        const char* what;
        const char* marker;
    };
    const Case cases[] = {{true, "Vertical_Line", "Pen_Vertical"},
                          {true, "Horizontal_Line", "Pen_Horizontal"},
                          {false, "&Vertical line", "Pen_Vertical"},
                          {false, "&Horizontal line", "Pen_Horizontal"}};
    for (const Case& c : cases) {
        // The conditional serves as a statement here: it picks which of the two void helpers runs.
        c.toolbar ? button(c.what) : item(c.what);
        EXPECT_EQ(editing().mStudieButtonName, QString::fromLatin1(c.marker)) << c.what;
        EXPECT_EQ(chart().MousePointer, 2);
    }
}

TEST_F(DrawingToolsTest, IndicatorsKeepEditingFromTheToolbarAndEndItFromTheMenuAndOpenWithoutAChart) {
    // The toolbar and the menu open the same picker but differ in the editing flag, so the order
    // matters: the toolbar turns it on, and the menu then has something to turn off.
    button("Indicators");
    EXPECT_TRUE(editing().UserEditing);
    EXPECT_EQ(chart().MousePointer, 0);
    item("&Indicators");
    EXPECT_FALSE(editing().UserEditing);
    EXPECT_EQ(pickerOpened, 2);

    // Without a window the picker still opens, since its callback sits in the context. The count
    // goes from 2 to 4 through these two calls, and the Gann fan adds nothing.
    RunStudiesButton(nullptr, QStringLiteral("Indicators"), context);
    RunInsertMenuItem(nullptr, QStringLiteral("&Indicators"), context);
    RunStudiesButton(nullptr, QStringLiteral("Gann_Fan"), context);  // nothing to draw on: nothing
    EXPECT_EQ(pickerOpened, 4);

    // An unknown key runs the common steps only.
    editing().mStudieButtonName = QStringLiteral("Pen");
    // The menu left editing off above, so finding it on afterwards shows that the common steps ran
    // for the unknown key.
    button("NoSuchKey");
    EXPECT_TRUE(editing().mStudieButtonName.isEmpty());
    EXPECT_TRUE(editing().UserEditing);
    EXPECT_TRUE(chart().pendingUserTool().isEmpty());
}

TEST(DrawingToolsPenColour, ThePenColourMustDifferFromTheOneInUseAndTheChartBackground) {
    // The arguments are the new colour, the colour in use and the chart's background, the last one
    // optional.
    EXPECT_TRUE(AcceptPenColour(255, 0, 16777215));
    EXPECT_FALSE(AcceptPenColour(255, 255, 16777215));             // the colour in use
    EXPECT_FALSE(AcceptPenColour(16777215, 0, 16777215));          // the chart's background
    EXPECT_TRUE(AcceptPenColour(16777215, 0, std::nullopt));       // no chart to compare with
}

// ---- The levels behind the figures

class LineStudyLevelsTest : public ::testing::Test {
protected:
    // Ten bars: high 100 + i, low 90 + i, close 95 + i for bar i.
    LineStudyLevelsTest() {
        chart.Symbol = QStringLiteral("X");
        const int panel = chart.AddChartPanel();
        // The names are the chart's Symbol followed by the field, so they have to change together
        // with Symbol.
        for (const char* s : {"X.open", "X.high", "X.low", "X.close"})
            chart.AddSeries(QLatin1String(s), ChartSeriesType::Line, panel);
        for (int i = 1; i <= 10; ++i) {
            // Dates count in days, so 1/1440 sets the bars one minute apart. The four values of a
            // bar share the same date and so belong together.
            const double d = ZentorChartX::JDateFromParts(2024, 1, 2, 9, 15, 0) + i / 1440.0;
            chart.AppendValue("X.open", d, 95 + i);
            chart.AppendValue("X.high", d, 100 + i);
            chart.AppendValue("X.low", d, 90 + i);
            chart.AppendValue("X.close", d, 95 + i);
        }
    }
    ZentorChartX chart;
};

TEST_F(LineStudyLevelsTest, RetracementsRunFromTheSecondPointBackToTheFirst) {
    // Each level is the second value less a share of the distance: 200 - 0.382 * 100 = 161.8 and
    // 200 - 0.618 * 100 = 138.2. The first level is the second point itself and the last one the
    // first point.
    const auto levels = LineStudy::Retracements(100, 200);
    ASSERT_EQ(levels.size(), 6u);
    EXPECT_DOUBLE_EQ(levels[0].value, 200);
    EXPECT_DOUBLE_EQ(levels[2].value, 161.8);
    EXPECT_EQ(levels[2].label, QStringLiteral("38.2%"));
    EXPECT_DOUBLE_EQ(levels[4].value, 138.2);
    EXPECT_DOUBLE_EQ(levels[5].value, 100);
}

TEST_F(LineStudyLevelsTest, TimeZonesFollowTheFibonacciNumbersInUnitsOfTheSpan) {
    // The span is 12 - 10 = 2, and the zones stand at 0, 1, 2, 3, 5, 8 and 13 spans from the
    // start: 10 + 13 * 2 = 36. The next would be 10 + 21 * 2 = 52, past the limit of 40.
    EXPECT_EQ(LineStudy::TimeZones(10, 12, 40), (std::vector<int>{10, 12, 14, 16, 20, 26, 36}));
    // Two points on the same bar give a span of 0, which would put every zone on bar 10. With a
    // unit of 1 the zones advance, and the next one, 15, is past 14.
    EXPECT_EQ(LineStudy::TimeZones(10, 10, 14), (std::vector<int>{10, 11, 12, 13}));  // unit at least 1
}

TEST_F(LineStudyLevelsTest, TironeAndPivotsReadTheBarsBetweenThePointsInEitherOrder) {
    // Bars 3..6: high 106, low 93, last close 101.
    const auto tirone = LineStudy::Tirone(chart, 6, 0, 3, 0);
    // The range is 106 - 93 = 13. The outer levels lie a third of it inside the high and the low,
    // about 101.67 and 97.33, and the middle one halfway at 99.5.
    EXPECT_NEAR(tirone[0].value, 106 - 13.0 / 3, 1e-9);
    EXPECT_NEAR(tirone[1].value, 99.5, 1e-9);
    EXPECT_NEAR(tirone[2].value, 93 + 13.0 / 3, 1e-9);
    const auto pivots = LineStudy::Pivots(chart, 3, 0, 6, 0);
    // The pivot is (106 + 93 + 101) / 3 = 100. That makes the level above it 2 * 100 - 93 = 107
    // and the last one 100 - 13 = 87.
    const double p = (106 + 93 + 101) / 3.0;
    EXPECT_EQ(pivots[2].label, QStringLiteral("P"));
    EXPECT_NEAR(pivots[2].value, p, 1e-9);
    EXPECT_NEAR(pivots[1].value, 2 * p - 93, 1e-9);
    EXPECT_NEAR(pivots[4].value, p - 13, 1e-9);
    // Beyond the bars the two values stand in.
    const auto away = LineStudy::Tirone(chart, 50, 120, 60, 90);
    // The chart has ten bars, so 50 to 60 holds none; 120 and 90 then serve as high and low, with
    // their middle at 105. In the calls above the values were 0 and had no effect.
    EXPECT_NEAR(away[1].value, 105, 1e-9);
}

TEST_F(LineStudyLevelsTest, ChannelsFitTheClosesAndSpreadByRaffOrTheStandardError) {
    const auto raff = LineStudy::Regression(chart, 1, 10, false);
    ASSERT_TRUE(raff.valid);
    EXPECT_NEAR(raff.slope, 1, 1e-9);
    // The argument of at is the bar number, not an offset from the start of the channel: bar 4
    // closes at 95 + 4 = 99.
    EXPECT_NEAR(raff.at(4), 99, 1e-9);
    EXPECT_NEAR(raff.above, 5, 1e-9);  // highs and lows stand 5 off the closes
    const auto error = LineStudy::Regression(chart, 1, 10, true);
    EXPECT_NEAR(error.above, 0, 1e-9);  // the closes lie on the line
    // One bar gives a point but no slope, so the result is marked invalid; callers have to test
    // valid before using the other fields.
    EXPECT_FALSE(LineStudy::Regression(chart, 4, 4, false).valid);
}

}  // namespace
}  // namespace zentor::test
