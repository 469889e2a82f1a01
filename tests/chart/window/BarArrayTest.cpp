/*
 * Checks how LoadData turns a scrip's candles into the chart's bars and picks the chart type,
 * interval and Renko box sizes on the way. Each test fills a window fixture with a symbol, candles
 * and settings, calls LoadData, then reads the results from the window. Element 0 of the bar array
 * is an empty placeholder, so real bars start at 1 and expected sizes are one more than the bar
 * count. The expected values take 15 December 2023 as today.
 */
#include "chart/window/BarArray.h"

#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

// One input candle. The time is a number written yyyymmddhhmmss; its 14 digits fit a double
// exactly, so times can be compared for equality.
struct Candle {
    double time;
    double open, high, low, close;
    std::int32_t volume;
};

// One row of the grouping table: the candles fed in, in order, and the bars they must give,
// without the empty element 0. Bars list time, open, high, low, close and volume.
struct GroupingCase {
    const char* name;
    const char* exchange;
    std::int32_t interval;  // the period toolbar's interval
    std::vector<Candle> candles;
    std::vector<ChartBar> bars;
};

class BarArrayGrouping : public ::testing::TestWithParam<GroupingCase> {};

// A bar opens with its first candle, closes with its last, takes the extreme high and low and adds
// up the volumes: in the first case 10 + 20 + 30 + 40 + 50 = 150. Steps are counted from the
// exchange's open, so a candle at 09:27 with 5-minute bars belongs to 09:25, and the untouched
// 09:20 step gives no bar. Candles before the open are dropped even from daily bars: the one at
// 09:14 on 15 December leaves the previous day's volume at 2, not 3.
TEST_P(BarArrayGrouping, GroupsCandlesOnTheGridFromTheMarketOpen) {
    const GroupingCase& c = GetParam();
    test::ChartWindowFixture f;
    f.symbol(1, QStringLiteral("ACME-EQ"), QLatin1String(c.exchange));
    for (const Candle& k : c.candles) f.candle(1, k.time, k.open, k.high, k.low, k.close, k.volume);
    f.period.ChartInterval = c.interval;
    // Reaches back far enough to include the candles of 14 December that some cases use.
    f.period.ChartPeriod = 5;
    // Set by hand because LoadData otherwise picks a type from the settings, and that is
    // Heikin-Ashi when there is no Charts.ini.
    f.window->look.ChartType = ChartTypes::Normal;

    ASSERT_TRUE(f.window->LoadData(1));
    const ChartBarArray& bars = f.window->ChartBars();
    // Stops the test on a wrong size, since the loop below indexes bars up to the expected count.
    ASSERT_EQ(bars.size(), c.bars.size() + 1);
    EXPECT_EQ(bars[0].BarTime, 0);
    EXPECT_EQ(bars[0].Close, 0);
    for (std::size_t i = 0; i < c.bars.size(); ++i) {
        // Names the failing bar by its index in the chart's array, which is one above the index in
        // the table.
        SCOPED_TRACE(i + 1);
        const ChartBar& got = bars[i + 1];
        const ChartBar& want = c.bars[i];
        EXPECT_EQ(got.BarTime, want.BarTime);
        EXPECT_EQ(got.Open, want.Open);
        EXPECT_EQ(got.High, want.High);
        EXPECT_EQ(got.Low, want.Low);
        EXPECT_EQ(got.Close, want.Close);
        EXPECT_EQ(got.Volume, want.Volume);
    }
}

// One-minute candles of 15 December 2023 (the server date) and the day before. Each bar is dated at
// the start of its interval's step, whatever minute its first candle came in.
INSTANTIATE_TEST_SUITE_P(
    Cases, BarArrayGrouping,
    ::testing::Values(
        GroupingCase{"TwoFiveMinuteBars",
                     "NSE",
                     5,
                     {{20231215091500, 100, 101, 99, 100.5, 10},
                      {20231215091600, 100.5, 103, 100, 102, 20},
                      {20231215091700, 102, 102.5, 98, 99, 30},
                      {20231215091800, 99, 100, 98.5, 99.5, 40},
                      {20231215091900, 99.5, 101, 99, 100, 50},
                      {20231215092000, 100, 104, 100, 103, 1},
                      {20231215092100, 103, 105, 102, 104, 2},
                      {20231215092200, 104, 104.5, 97, 98, 3},
                      {20231215092300, 98, 99, 97.5, 98.5, 4},
                      {20231215092400, 98.5, 99.5, 98, 99, 5}},
                     {{20231215091500, 100, 103, 98, 100, 150}, {20231215092000, 100, 105, 97, 99, 15}}},
        GroupingCase{"FirstCandleLateInItsWindow",
                     "NSE",
                     5,
                     {{20231215091700, 100, 101, 99, 100, 1},
                      {20231215091900, 100, 102, 100, 101, 2},
                      {20231215092000, 101, 101, 100, 100.5, 3}},
                     {{20231215091500, 100, 102, 99, 101, 3}, {20231215092000, 101, 101, 100, 100.5, 3}}},
        GroupingCase{"McxAnchorsAtNine",
                     "MCX",
                     15,
                     {{20231215090000, 50, 51, 49, 50, 1},
                      {20231215091400, 50, 52, 50, 51, 1},
                      {20231215091500, 51, 51, 50, 50.5, 1}},
                     {{20231215090000, 50, 52, 49, 51, 2}, {20231215091500, 51, 51, 50, 50.5, 1}}},
        GroupingCase{"NseDropsPreOpenCandles",
                     "NSE",
                     15,
                     {{20231215090000, 50, 51, 49, 50, 1},
                      {20231215091400, 50, 52, 50, 51, 1},
                      {20231215091500, 51, 51, 50, 50.5, 1}},
                     {{20231215091500, 51, 51, 50, 50.5, 1}}},
        GroupingCase{"EmptyWindowMakesNoBar",
                     "NSE",
                     5,
                     {{20231215091500, 10, 11, 9, 10, 1}, {20231215092700, 10, 12, 10, 11, 2}},
                     {{20231215091500, 10, 11, 9, 10, 1}, {20231215092500, 10, 12, 10, 11, 2}}},
        GroupingCase{"SameMinuteTwiceExtendsTheBar",
                     "NSE",
                     5,
                     {{20231215091500, 10, 11, 9, 10, 5}, {20231215091500, 10, 12, 10, 11, 7}},
                     {{20231215091500, 10, 12, 9, 11, 12}}},
        GroupingCase{"DailyBarsFromOpenToOpen",
                     "NSE",
                     1440,
                     {{20231214091500, 10, 11, 9, 10, 1},
                      {20231214152900, 10, 13, 10, 12, 1},
                      {20231215091400, 12, 12, 12, 12, 1},
                      {20231215091500, 12, 14, 11, 13, 1}},
                     {{20231214091500, 10, 13, 9, 12, 2}, {20231215091500, 12, 14, 11, 13, 1}}},
        GroupingCase{"PreOpenPrintsNeverStoreABarTwice",
                     "NSE",
                     5,
                     {{20231214152900, 10, 11, 9, 10, 1},
                      {20231215090800, 20, 21, 19, 20, 1},
                      {20231215091000, 20, 21, 19, 20, 1},
                      {20231215091600, 11, 12, 10, 11, 1}},
                     {{20231214152500, 10, 11, 9, 10, 1}, {20231215091500, 11, 12, 10, 11, 1}}}),
    [](const ::testing::TestParamInfo<GroupingCase>& info) { return std::string(info.param.name); });

// The open comes from the settings file, so the grid moves with it: from 09:30, a candle at 09:32
// belongs to the 09:30 bar and one at 09:35 starts the next.
TEST(BarArray, WindowsStartAtTheStoredMarketOpen) {
    test::ChartWindowFixture f;
    test::TempRoot::writeAll(f.temp.path(QStringLiteral("\\settings\\MktTimes.ini")),
                             "[TIME SETTING]\r\nNse Open=09:30:00 AM\r\n");
    // Has to follow the writing of the file and come before LoadData, which lays the grid from the
    // loaded open.
    f.settings.LoadMarketTimes();
    f.symbol(1, QStringLiteral("ACME-EQ"));
    f.candle(1, 20231215091500, 1, 1, 1, 1, 1);  // before this open: no part in the bars
    f.candle(1, 20231215093200, 2, 2, 2, 2, 1);
    f.candle(1, 20231215093500, 3, 3, 3, 3, 1);
    f.window->look.ChartType = ChartTypes::Normal;
    ASSERT_TRUE(f.window->LoadData(1));
    ASSERT_EQ(f.window->ChartBars().size(), 3u);
    EXPECT_EQ(f.window->ChartBars()[1].BarTime, 20231215093000);  // the start of its step
    EXPECT_EQ(f.window->ChartBars()[1].Close, 2);
    EXPECT_EQ(f.window->ChartBars()[2].BarTime, 20231215093500);
}

TEST(BarArray, NoCandlesGivesFalseAndTheEmptyElementAlone) {
    test::ChartWindowFixture f;
    f.symbol(1, QStringLiteral("ACME-EQ"));
    // Leftover bars from an earlier load: a failed load must still cut the array back to the empty
    // element.
    f.window->ChartBarsForTest().resize(4);
    EXPECT_FALSE(f.window->LoadData(1));
    EXPECT_EQ(f.window->ChartBars().size(), 1u);
    // Adding a candle gives the scrip a bar list; cutting that list to element 0 then tests a list
    // that exists but holds no candle.
    f.candle(1, 20231201091500, 1, 1, 1, 1, 1);
    f.quotes.BarsAt(1)->Bars.resize(1);  // element 0 alone: still no candle
    EXPECT_FALSE(f.window->LoadData(1));
    EXPECT_FALSE(f.window->LoadData(99));  // no such scrip
}

// The result is true although no bar is made: it tells that the scrip has candles, not that one of
// them falls inside the period.
TEST(BarArray, CandlesBeforeThePeriodGiveNoBar) {
    test::ChartWindowFixture f;
    f.symbol(1, QStringLiteral("ACME-EQ"));
    f.candle(1, 20231214091500, 1, 1, 1, 1, 1);
    f.period.ChartPeriod = 0;  // today only
    EXPECT_TRUE(f.window->LoadData(1));
    EXPECT_EQ(f.window->ChartBars().size(), 1u);
}

TEST(BarArray, IntervalFallsBackToTheToolbarThenFiveMinutes) {
    test::ChartWindowFixture f;
    f.symbol(1, QStringLiteral("ACME-EQ"));
    // Fifteen candles from 09:15 to 09:29. Minutes sit in the hundreds place of the time, so the
    // sum is a valid time only for minutes below 60.
    for (int minute = 15; minute < 30; ++minute) f.candle(1, 20231215090000 + minute * 100, 1, 1, 1, 1, 1);
    f.window->look.ChartType = ChartTypes::Normal;
    EXPECT_TRUE(f.window->LoadData(1));
    EXPECT_EQ(f.window->ChartBars().size(), 4u);  // 5 minutes: 09:15, 09:20, 09:25
    // All fifteen candles now fall into the single 09:15 step, which gives one bar plus the empty
    // element.
    f.period.ChartInterval = 15;
    EXPECT_TRUE(f.window->LoadData(1));
    EXPECT_EQ(f.window->ChartBars().size(), 2u);
    // The toolbar still says 15, so the fifteen one-minute bars can only come from this setting.
    f.window->requests.ChartPrvInterval = 1;  // the window's own interval wins
    EXPECT_TRUE(f.window->LoadData(1));
    EXPECT_EQ(f.window->ChartBars().size(), 16u);
}

// Each volume fits 32 signed bits, but their sum of 4,000,000,000 passes the limit of
// 2,147,483,647. The bar then keeps the volume it had before the second candle, while that
// candle's close is still taken over, and one line is logged.
TEST(BarArray, VolumeBeyondThirtyTwoBitsIsLoggedAndKept) {
    test::ChartWindowFixture f;
    f.symbol(1, QStringLiteral("ACME-EQ"));
    f.window->StockChart.Symbol = QStringLiteral("ACME-EQ");
    f.candle(1, 20231215091500, 1, 1, 1, 1, 2000000000);
    f.candle(1, 20231215091600, 1, 2, 1, 2, 2000000000);
    f.window->look.ChartType = ChartTypes::Normal;
    ASSERT_TRUE(f.window->LoadData(1));
    ASSERT_EQ(f.window->ChartBars().size(), 2u);
    EXPECT_EQ(f.window->ChartBars()[1].Volume, 2000000000);
    EXPECT_EQ(f.window->ChartBars()[1].Close, 2);
    ASSERT_EQ(f.eventLog.lines.size(), 1);
    EXPECT_EQ(f.eventLog.lines[0], QStringLiteral("ACME-EQ Overflow, ErrNo:6"));
}

TEST(BarArray, ChartTypeComesFromTheSettingsWhenNotChosen) {
    test::ChartWindowFixture f;
    f.symbol(1, QStringLiteral("ACME-EQ"));
    f.candle(1, 20231215091500, 1, 1, 1, 1, 1);
    EXPECT_TRUE(f.window->LoadData(1));
    EXPECT_EQ(f.window->look.ChartType, ChartTypes::HeikinAshi);  // no Charts.ini
    f.writeChartsIni("[CHART PROPERTIES]\r\nChartType=1\r\n");
    // The first load stored Heikin-Ashi in the window, and a chosen type is not looked up again,
    // so it must be cleared for the new file to count.
    f.window->look.ChartType = ChartTypes::NotChosen;
    EXPECT_TRUE(f.window->LoadData(1));
    EXPECT_EQ(f.window->look.ChartType, ChartTypes::Normal);
}

// Renko box sizes from the average true range of the finished days' bars.
struct BoxCase {
    const char* name;
    const char* exchange;
    const char* instrument;
    // Half of it goes above the close and half below, so 10 around 300 gives a high of 305 and a
    // low of 295.
    double range;  // high - low of every daily bar around a close of `close`
    double close;  // every bar's close and the last price
    // The box size from the average true range, after the minimum and the rounding down.
    double wantNormal;
    // The box size from the average range, which is smaller because that range is about two thirds
    // of the true range.
    double wantAverage;
};

class RenkoBoxSizes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(RenkoBoxSizes, FollowTheAverageTrueRange) {
    const BoxCase& c = GetParam();
    test::ChartWindowFixture f;
    f.symbol(1, QStringLiteral("X"), QLatin1String(c.exchange), QLatin1String(c.instrument));
    // 21 daily bars ending the day before the server date, then a wild bar today that must not count.
    const QDate first(2023, 11, 24);
    for (int d = 0; d < 21; ++d) {
        // Puts the date in front of the six time digits: 20231124 x 1,000,000 + 91500 is 24
        // November at 09:15:00.
        const double stamp = first.addDays(d).toString(QStringLiteral("yyyyMMdd")).toDouble() * 1e6 + 91500;
        f.candle(1, stamp, c.close, c.close + c.range / 2, c.close - c.range / 2, c.close, 1);
    }
    // Its range is one and a half times the close, 450 at a price of 300, so counting it would
    // clearly shift both sizes.
    f.candle(1, 20231215091500, c.close, c.close * 2, c.close / 2, c.close, 1);
    f.period.ChartInterval = 1440;
    // Must cover all 21 earlier days, back to 24 November; a shorter period would leave out bars
    // and change the average.
    f.period.ChartPeriod = 40;
    f.window->look.ChartType = ChartTypes::Renko;
    ASSERT_TRUE(f.window->LoadData(1));
    // The empty element, 21 finished days and today: today's bar is on the chart although the box
    // sizes ignore it.
    EXPECT_EQ(f.window->ChartBars().size(), 23u);
    EXPECT_DOUBLE_EQ(f.window->renko.RenkoBoxSizeNrml, c.wantNormal);
    EXPECT_DOUBLE_EQ(f.window->renko.RenkoBoxSizeAvg, c.wantAverage);
}

// With a range r: true range r on every bar; average range r/3 on the first (no close before it)
// and 2r/3 after, so the average is (r/3 + 20 x 2r/3) / 21 before rounding down.
INSTANTIATE_TEST_SUITE_P(Cases, RenkoBoxSizes,
                         ::testing::Values(
                             // Index option, 5 x 1 % of 300 = 15 above an ATR of 10: fixed 40 and 25.
                             BoxCase{"IndexOptionSmallAtr", "NFO", "OPTIDX", 10, 300, 40, 25},
                             // An ATR of 20 above 15 stays: 20 and 13.01 down to 13.00.
                             BoxCase{"IndexOptionLargeAtr", "NFO", "OPTIDX", 20, 300, 20, 13},
                             // Above 750 the sizes go down to whole rupees: 1 % of 1000 is 10.
                             BoxCase{"StockWholeRupees", "NSE", "EQ", 10.6, 1000, 10, 6}),
                         [](const ::testing::TestParamInfo<BoxCase>& info) {
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits and underscores, hence the run-together words in the table.
                             return std::string(info.param.name);
                         });

// One percent of 600 is 6, and the second size is two thirds of that, 4. The bar's own range of 20
// plays no part.
TEST(BarArray, BoxSizesWithoutRenkoFollowOnePercentOfTheLastPrice) {
    test::ChartWindowFixture f;
    f.symbol(1, QStringLiteral("X"));
    f.candle(1, 20231215091500, 600, 610, 590, 600, 1);
    f.window->look.ChartType = ChartTypes::Normal;
    ASSERT_TRUE(f.window->LoadData(1));
    EXPECT_DOUBLE_EQ(f.window->renko.RenkoBoxSizeNrml, 6);
    EXPECT_DOUBLE_EQ(f.window->renko.RenkoBoxSizeAvg, 4);
    // A box size of the trader's own, without automatic ATR, is left alone.
    f.window->renko.RenkoBoxSize = 3;
    // Cleared so that a recalculation would show: it would put 6 back here.
    f.window->renko.RenkoBoxSizeNrml = 0;
    ASSERT_TRUE(f.window->LoadData(1));
    EXPECT_EQ(f.window->renko.RenkoBoxSizeNrml, 0);
}

}  // namespace
}  // namespace zentor
