/*
 * Checks the adaptive average that a chart window calculates from its closes and writes into two
 * line series. The test class sets up the price and average series on one panel. Each test then
 * appends records, calls BuildAdaptiveAverageSeries and reads both averages back by record number,
 * counting from 1. Expected values are worked by hand to two decimals.
 */
#include "chart/window/AdaptiveAverage.h"

#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

// The smoothing before squaring: this value at an efficiency ratio of 0, rising to 0.67 at a ratio
// of 1.
constexpr double kSlow = 0.0645;

class AdaptiveAverage : public ::testing::Test {
protected:
    // The symbol is set before the series are named, because the tests read closes back as
    // ACME-EQ.close.
    AdaptiveAverage() {
        w.scrip.COMP = QStringLiteral("ACME-EQ");
        const int panel = chart.AddChartPanel();
        for (const char* suffix : {".open", ".high", ".low", ".close", ".volume"}) {
            chart.AddSeries(w.PriceSeriesName(suffix), ChartSeriesType::Bar, panel);
        }
        chart.AddSeries(QStringLiteral("KAMA"), ChartSeriesType::Line, panel);
        chart.AddSeries(QStringLiteral("KAMAsc"), ChartSeriesType::Line, panel);
    }

    // One price fills all five series under the same date, so each call adds a single record.
    void record(int day, int minute, double close) {
        const double date = ZentorChartX::JDateFromParts(2023, 12, day, 9, 15 + minute, 0);
        for (const char* suffix : {".open", ".high", ".low", ".close", ".volume"}) {
            chart.AppendValue(w.PriceSeriesName(suffix), date, close);
        }
    }

    // Nine records on 14 December, then 100, 102, 104, 106 on 15 December (records 10 to 13).
    void twoDays() {
        for (int i = 0; i < 9; ++i) record(14, i, 90 + i);
        for (int i = 0; i < 4; ++i) record(15, i, 100 + 2 * i);
    }

    double first(int r) const { return chart.GetValue(QStringLiteral("KAMA"), r); }
    double second(int r) const { return chart.GetValue(QStringLiteral("KAMAsc"), r); }

    // Must stay first: members initialise in declaration order, and both references below point
    // into it.
    test::ChartWindowFixture f;
    ChartWindow& w = *f.window;
    ZentorChartX& chart = w.StockChart;
};

TEST_F(AdaptiveAverage, WarmUpThenTheEfficiencyRatio) {
    twoDays();
    w.BuildAdaptiveAverageSeries(QStringLiteral("KAMA"), 3, kSlow, AdaptiveAverageMode::Rebuild);
    EXPECT_EQ(chart.RecordCount(), 13);
    // The three warm-up records take their own close although nine earlier records exist, so the
    // warm-up starts afresh with the new day.
    for (int r : {10, 11, 12}) {
        EXPECT_EQ(first(r), chart.GetValue(QStringLiteral("ACME-EQ.close"), r)) << r;
        EXPECT_EQ(second(r), first(r)) << r;
    }
    // Record 13: a straight run (er 1): alpha1 = 0.67^2 = 0.449, alpha2 = (0.0645 + 0.6055 x 0.449)^2
    // = 0.336^2 = 0.113; from 104 towards 106.
    EXPECT_DOUBLE_EQ(first(13), 104.9);
    EXPECT_DOUBLE_EQ(second(13), 104.23);
    EXPECT_EQ(w.AdaptiveAverageDay, *dt::fromParts(2023, 12, 15));
    EXPECT_TRUE(f.eventLog.lines.isEmpty());
}

TEST_F(AdaptiveAverage, FlatPriceUsesTheSmallestRatio) {
    for (int i = 0; i < 8; ++i) record(15, i, 50);
    w.BuildAdaptiveAverageSeries(QStringLiteral("KAMA"), 3, kSlow, AdaptiveAverageMode::Rebuild);
    const AdaptiveAlphas alphas = AdaptiveAlphasOf(0.01, kSlow);
    EXPECT_DOUBLE_EQ(alphas.alpha1, 0.005);  // (0.0645 + 0.006055 -> 0.071)^2
    // A flat price holds at 50 whatever the alpha, so the alpha is checked by itself above.
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(first(r), 50) << r;
}

TEST_F(AdaptiveAverage, LastRecordReplacesOrAppends) {
    twoDays();
    w.BuildAdaptiveAverageSeries(QStringLiteral("KAMA"), 3, kSlow, AdaptiveAverageMode::Rebuild);
    // The newest close moves to 108: the value at record 13 is replaced, nothing is appended.
    chart.SetValueAtRecord(QStringLiteral("ACME-EQ.close"), 13, 108);
    // The step starts again from record 12's 104, not from the 104.9 already stored, which would
    // give about 106.29.
    w.BuildAdaptiveAverageSeries(QStringLiteral("KAMA"), 3, kSlow, AdaptiveAverageMode::LastRecord);
    EXPECT_EQ(chart.RecordCount(), 13);
    EXPECT_DOUBLE_EQ(first(13), 105.8);  // 104 + 4 x 0.449
    // A new record gets one appended value in each series.
    record(15, 4, 108);
    w.BuildAdaptiveAverageSeries(QStringLiteral("KAMA"), 3, kSlow, AdaptiveAverageMode::LastRecord);
    // The prices already opened record 14; the averages must join it, not add another.
    EXPECT_EQ(chart.RecordCount(), 14);
    EXPECT_GT(first(14), 105.8);
    EXPECT_GT(second(14), 0);
}

TEST_F(AdaptiveAverage, LastRecordOnAnEmptyChartAddsNoRecord) {
    w.BuildAdaptiveAverageSeries(QStringLiteral("KAMA"), 3, kSlow, AdaptiveAverageMode::LastRecord);
    EXPECT_EQ(chart.RecordCount(), 0);
}

TEST_F(AdaptiveAverage, OtherModesWriteNothing) {
    twoDays();
    w.BuildAdaptiveAverageSeries(QStringLiteral("KAMA"), 3, kSlow, 1);
    // Closes here are all positive, so a negative reading means the slot was never written.
    EXPECT_LT(first(1), 0);
    EXPECT_LT(first(13), 0);
}

}  // namespace
}  // namespace zentor
