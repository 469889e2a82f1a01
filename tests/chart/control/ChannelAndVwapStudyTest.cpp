// The Donchian channels and the session VWAP of the study library, against hand-worked tables.

#include "chart/control/indicators/Indicators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zentor::chart {
namespace {

// One-minute bars from 09:15 of 15/12/2023 (day number 45275 of the chart's dates).
double channelStudyMinute(int day, int minute) { return day + (9 * 60 + 15 + minute) / 1440.0; }

// Highs 10 12 11 15 13 14, lows 8 9 7 10 11 12, 3 records: worked by hand.
TEST(DonchianChannelsStudy, HighestHighLowestLowAndMiddleOfTheLastRecords) {
    const Series high = {10, 12, 11, 15, 13, 14};
    const Series low = {8, 9, 7, 10, 11, 12};
    const Bands b = donchianChannels(high, low, 3);
    const double top[] = {kEmptyValue, kEmptyValue, 12, 15, 15, 15};
    const double bottom[] = {kEmptyValue, kEmptyValue, 7, 7, 7, 10};
    for (std::size_t i = 0; i < 6; ++i) {
        if (std::isnan(top[i])) {
            EXPECT_TRUE(isEmptyValue(b.top[i]) && isEmptyValue(b.bottom[i]) && isEmptyValue(b.middle[i])) << i;
            continue;
        }
        EXPECT_EQ(b.top[i], top[i]) << i;
        EXPECT_EQ(b.bottom[i], bottom[i]) << i;
        EXPECT_EQ(b.middle[i], (top[i] + bottom[i]) / 2) << i;
    }
    // A period below 1 leaves the channel empty.
    const Bands none = donchianChannels(high, low, 0);
    for (double v : none.top) EXPECT_TRUE(isEmptyValue(v));
}

TEST(DonchianChannelsStudy, AWindowOfTheLastRecordsGivesTheSameEnd) {
    Series high, low;
    for (int i = 0; i < 300; ++i) {
        high.push_back(100 + 20 * std::sin(i / 7.0) + (i % 5));
        low.push_back(high.back() - 3 - (i % 3));
    }
    const Bands whole = donchianChannels(high, low, 14);
    for (std::size_t end = 14; end < high.size(); end += 37) {
        const SeriesView h(high.data() + end - 13, 14), l(low.data() + end - 13, 14);
        const Bands window = donchianChannels(h, l, 14);
        EXPECT_EQ(window.top.back(), whole.top[end]) << end;
        EXPECT_EQ(window.bottom.back(), whole.bottom[end]) << end;
    }
}

struct VwapBars {
    Series high, low, close, volume, dates;
    void add(double h, double l, double c, double v, double date) {
        high.push_back(h);
        low.push_back(l);
        close.push_back(c);
        volume.push_back(v);
        dates.push_back(date);
    }
};

// A session's first bar takes its own typical price; the next starts the sums from it; the one
// after adds the second bar: typical price 102.33333 x 3 + 500 = 806.99999, whole 807, over 8
// shares 100.875, which halves to even 100.88.
TEST(SessionVwapTest, WorkedSessionWithRoundedRunningFigures) {
    VwapBars b;
    b.add(102, 98, 100, 5, channelStudyMinute(45275, 0));
    b.add(104, 100, 103, 3, channelStudyMinute(45275, 1));
    b.add(105, 101, 104, 2, channelStudyMinute(45275, 2));
    const Series v = sessionVwap(b.high, b.low, b.close, b.volume, b.dates);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0], 100.00);
    EXPECT_EQ(v[1], 100.00);
    EXPECT_EQ(v[2], 100.88);
}

TEST(SessionVwapTest, RestartsOnANewDayAndAfterABarWithoutVolume) {
    VwapBars b;
    b.add(11, 9, 10, 100, channelStudyMinute(45275, 0));  // 10
    b.add(13, 11, 12, 100, channelStudyMinute(45275, 1));  // sums from the first: 10
    b.add(15, 13, 14, 0, channelStudyMinute(45275, 2));    // (1000 + 1200) / 200 = 11
    b.add(17, 15, 16, 50, channelStudyMinute(45275, 3));   // previous without volume: own 16
    b.add(19, 17, 18, 50, channelStudyMinute(45276, 0));   // a new day: own 18
    b.add(21, 19, 20, 50, channelStudyMinute(45276, 1));   // sums from the day's first: 18
    // A later bar dated earlier than the bar before (to the minute) starts no day.
    b.add(23, 21, 22, 50, channelStudyMinute(45275, 5));   // (900 + 1000) / 100 = 19
    const Series v = sessionVwap(b.high, b.low, b.close, b.volume, b.dates);
    const double expected[] = {10, 10, 11, 16, 18, 18, 19};
    ASSERT_EQ(v.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(v[i], expected[i]) << i;
}

// A scrip without volume: every record restarts at its own typical price, never an empty value.
TEST(SessionVwapTest, NoVolumeGivesEachRecordItsOwnTypicalPriceAndNoNaN) {
    VwapBars b;
    for (int i = 0; i < 20; ++i) b.add(101 + i, 99 + i, 100.5 + i, 0, channelStudyMinute(45275, i));
    const Series v = sessionVwap(b.high, b.low, b.close, b.volume, b.dates);
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(std::isnan(v[i])) << i;
        EXPECT_EQ(v[i], std::round((300.5 + 3 * i) / 3 * 100) / 100) << i;
    }
}

TEST(SessionVwapTest, TheRestartBarsCloseOfZeroDelaysTheSums) {
    VwapBars b;
    b.add(12, 6, 0, 10, channelStudyMinute(45275, 0));  // own typical price 6
    b.add(13, 11, 12, 10, channelStudyMinute(45275, 1)); // the restart bar's close is 0: keeps 6
    b.add(15, 13, 14, 10, channelStudyMinute(45275, 2)); // sums from 0: the second bar, 12
    const Series v = sessionVwap(b.high, b.low, b.close, b.volume, b.dates);
    EXPECT_EQ(v[0], 6);
    EXPECT_EQ(v[1], 6);
    EXPECT_EQ(v[2], 12);
}

// A pass that continues an earlier one from its carry gives the values of one pass over all.
TEST(SessionVwapTest, ContinuingFromTheCarryMatchesOnePass) {
    VwapBars b;
    for (int i = 0; i < 400; ++i) {
        const double p = 1000 + 30 * std::sin(i / 9.0);
        b.add(p + 2, p - 2, p + 0.5, (i % 7 == 3) ? 0 : 10 + i % 11, channelStudyMinute(45275 + i / 150, i % 150));
    }
    const Series whole = sessionVwap(b.high, b.low, b.close, b.volume, b.dates);
    SessionVwapCarry carry;
    Series stepwise(b.high.size());
    for (std::size_t i = 0; i < b.high.size(); ++i) {
        const std::size_t from = i == 0 ? 0 : i - 1;
        const auto span = [&](const Series& s) { return SeriesView(s.data() + from, i + 1 - from); };
        Series out(i + 1 - from);
        sessionVwap(span(b.high), span(b.low), span(b.close), span(b.volume), span(b.dates), i - from, carry, out);
        stepwise[i] = out.back();
    }
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(stepwise[i], whole[i]) << i;
}

}  // namespace
}  // namespace zentor::chart
