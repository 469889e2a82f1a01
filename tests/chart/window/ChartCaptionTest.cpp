/*
 * Checks the text, date and layout helpers of a chart window, and the window's own calls for its
 * caption, panel heights and price box. The helpers are tried directly with fixed input; the
 * window calls run on a fixture, where the result lands in Caption, the panel tops or the price
 * box. Text that can't be read as a date gives 0 from the two parsers instead of an error.
 */
#include "chart/window/ChartCaption.h"

#include "chart/control/ZentorChartX.h"
#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

TEST(ChartCaption, IntervalLabels) {
    // Under an hour the label counts minutes, from 60 to 240 it counts hours, and 1440, 10080 and
    // 43200 have words of their own. The period text is passed through as given.
    const struct {
        std::int32_t interval;
        const char* caption;
    } cases[] = {{5, "NIFTY : 5 Minute | 1Week"},   {30, "NIFTY : 30 Minute | 1Week"},
                 {60, "NIFTY : 1 Hour | 1Week"},    {120, "NIFTY : 2 Hours | 1Week"},
                 {180, "NIFTY : 3 Hours | 1Week"},  {240, "NIFTY : 4 Hours | 1Week"},
                 {1440, "NIFTY : Daily | 1Week"},   {10080, "NIFTY : Weekly | 1Week"},
                 {43200, "NIFTY : Monthly | 1Week"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ChartCaptionText(QStringLiteral("NIFTY"), c.interval, QStringLiteral("1Week")),
                  QLatin1String(c.caption));
    }
}

TEST(ChartCaption, WindowCaptionFollowsThePeriodToolbar) {
    test::ChartWindowFixture f;
    int changes = 0;
    f.window->hooks.CaptionChanged = [&] { ++changes; };
    f.period.ChartInterval = 15;
    f.period.ChartPeriodName = QStringLiteral("1Day");
    f.window->requests.ChartInterval = 60;  // the window's own interval is not used
    f.window->SetChartCaption(QStringLiteral("SBIN-EQ"));
    EXPECT_EQ(f.window->Caption, QStringLiteral("SBIN-EQ : 15 Minute | 1Day"));
    EXPECT_EQ(changes, 1);
}

TEST(ChartCaption, JulianDatesOfTexts) {
    const double nineThirty = ZentorChartX::JDateFromParts(2023, 12, 15, 9, 30, 0);
    // The date passes through its 15-digit text, as the control hands dates over: well within
    // a second of the exact value.
    constexpr double kWithinASecond = 1.0 / 86400 / 1000;
    // A date of this size has seven digits before the point, so 15 digits leave eight after it: an
    // error of at most half of 1e-8 day, about 0.4 ms, against the 1 ms allowed here.
    EXPECT_NEAR(JulianDateOfText(QStringLiteral("20231215093000")), nineThirty, kWithinASecond);
    // A time before ten may lack its leading zero: after the eight date digits, 93000 is read as
    // 09:30:00.
    EXPECT_EQ(JulianDateOfText(QStringLiteral("2023121593000")),  // five-digit time
              JulianDateOfText(QStringLiteral("20231215093000")));
    EXPECT_EQ(JulianDateOfText(QStringLiteral("15/12/2023 09:30:00")),
              JulianDateOfText(QStringLiteral("20231215093000")));
    EXPECT_NEAR(JulianDateOfText(QStringLiteral("20231215093045")),
                ZentorChartX::JDateFromParts(2023, 12, 15, 9, 30, 45), kWithinASecond);
    for (const char* bad : {"20231215", "202312150930", "", "abc", "2023121509ab00"}) {
        EXPECT_EQ(JulianDateOfText(QLatin1String(bad)), 0) << bad;
    }
    EXPECT_LT(JulianDateOfText(QStringLiteral("20231215091500")),
              JulianDateOfText(QStringLiteral("20231215092000")));
}

TEST(ChartCaption, DateTimeNumberTextDropsTheSeconds) {
    // Unlike JulianDateOfText, which keeps the 45 seconds, this gives 09:30:00 for 09:30:45.
    EXPECT_DOUBLE_EQ(ParseDateTimeText(QStringLiteral("20231215093045")),
                     *dt::fromParts(2023, 12, 15, 9, 30, 0));
    EXPECT_EQ(ParseDateTimeText(QStringLiteral("20231315093045")), 0);  // month 13
    EXPECT_EQ(ParseDateTimeText(QStringLiteral("202312")), 0);
}

TEST(ChartCaption, MakeDateText) {
    EXPECT_EQ(MakeDateText(QStringLiteral("20231215")), QStringLiteral("15/DEC/2023 12:00:01 PM"));
}

TEST(ChartCaption, PanelBoundaries) {
    // The first panel takes half the height and the others share the rest: 400 gives 200, then 200
    // / 2 = 100 more for the third. A single panel still gets a second boundary, at 80 % of the
    // height.
    EXPECT_EQ(PanelBoundaries(3, 400), (std::vector<int>{0, 200, 300}));
    EXPECT_EQ(PanelBoundaries(1, 400)[1], 320);
    EXPECT_EQ(PanelBoundaries(4, 601), (std::vector<int>{0, 300, 400, 500}));  // 300.5 to the even 300

    test::ChartWindowFixture f;
    ZentorChartX& chart = f.window->StockChart;
    chart.Height = 400;
    for (int i = 0; i < 3; ++i) chart.AddChartPanel();
    f.window->ArrangePanelHeights();
    EXPECT_EQ(chart.PanelTop(1), 200);
    EXPECT_EQ(chart.PanelTop(2), 300);
}

TEST(ChartCaption, PriceBoxShowsTheRobotMarkOnlyForARobotEntry) {
    test::ChartWindowFixture f;
    f.tradeManager.TradeManagerEntries.resize(3);
    f.tradeManager.TradeManagerEntries[2].RobotTradeOn = true;
    ChartWindow& w = *f.window;
    w.PaintPriceBox(QStringLiteral("101.00"), 1, QStringLiteral("1.00 (1%)"), 2, 0);
    EXPECT_FALSE(w.priceBox.robotMark);
    EXPECT_EQ(w.priceBox.height, kPriceBoxHeight);
    w.PaintPriceBox(QStringLiteral("101.00"), 1, QStringLiteral("1.00 (1%)"), 2, 2);
    EXPECT_TRUE(w.priceBox.robotMark);
    EXPECT_EQ(w.priceBox.height, kPriceBoxHeightWithRobot);
    // Position 9 lies past the three entries and must clear the mark that the call before it set.
    w.PaintPriceBox(QStringLiteral("101.00"), 1, QStringLiteral("1.00 (1%)"), 2, 9);  // no such entry
    EXPECT_FALSE(w.priceBox.robotMark);
}

}  // namespace
}  // namespace zentor
