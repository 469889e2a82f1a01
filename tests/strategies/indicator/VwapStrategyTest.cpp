// Vwap +: the day's volume-weighted average of the completed bars and the levels it captures.

#include "strategies/indicator/VwapStrategy.h"

#include "tests/strategies/indicator/WalkFixture.h"

#include <cmath>

namespace zentor::test {
namespace {

// Ten flat bars at 100 on the first day, then the worked example as the second day's first bars:
// the day's first bar (volume 5) restarts at its own typical price 100; the next starts the sums
// from it (100); the one after adds the second bar, 807 / 8 = 100.875, halves to even 100.88. Its
// previous close 103 stands above that: the buy level is the previous high 104, passed by the high
// 105 while the close stays at 104.
class VwapStrategyTest : public WalkFixture {
protected:
    VwapStrategyTest() {
        tradeManager.TradingType = 1;
        window->look.VolumePanel = true;  // the chart's volume series
    }
    void run(bool lastRecordOnly) { runWalk(&VwapStrategy, lastRecordOnly); }
    VwapState& state() { return StrategyStateOf(live).Own<VwapState>(kVwapStrategyId); }

    void loadWorkedDays() {
        std::vector<FixtureBar> bars(10, FixtureBar{100, 100, 100, 100});
        bars.push_back({99, 102, 98, 100});
        bars.push_back({101, 104, 100, 103});
        bars.push_back({103, 105, 101, 104});
        bars.push_back({104, 106, 103, 105});
        loadBars(bars, QDateTime(QDate(2023, 12, 14), QTime(9, 15)), 10);
        setVolume(11, 5);
        setVolume(12, 3);
        setVolume(13, 2);
    }
};

TEST_F(VwapStrategyTest, WorkedDayAndTheBuyByTheHighAlone) {
    loadWorkedDays();
    run(false);
    const std::pair<int, double> points[] = {{1, 100}, {10, 100}, {11, 100}, {12, 100}, {13, 100.88}, {14, 101.4}};
    for (const auto& [record, value] : points) EXPECT_DOUBLE_EQ(point("Vwap", record), value) << record;
    EXPECT_EQ(pointCount("Vwap"), 14);
    ASSERT_EQ(markerCount(), 1);
    expectMarker(1, "\\Image\\BtBuy.bmp", 13, 101, QStringLiteral("Buy ACME @ 101"));
    expectSignal("BUY", "BUY", 13);
    EXPECT_EQ(state().BuyLevel, 104);
    EXPECT_EQ(state().sums.priceVolume, 1014);  // 807 + 103.33333 x 2, whole
}

TEST_F(VwapStrategyTest, NewestBarRunsContinueTheDaysSums) {
    loadWorkedDays();
    run(false);
    // Record 15: the sums take record 14 in (104.66667 x 10 + 1014 = 2060.6667, whole 2061, over 20).
    openBar({105, 105.5, 104.5, 105});
    run(true);
    EXPECT_DOUBLE_EQ(point("Vwap", 15), 103.05);
    // The same record again: neither recomputed nor appended twice.
    run(true);
    EXPECT_EQ(pointCount("Vwap"), 15);
    EXPECT_EQ(state().VwapValue, 103.05);
}

TEST_F(VwapStrategyTest, ZeroVolumeGivesEachBarItsOwnTypicalPriceAndNoNaN) {
    std::vector<FixtureBar> bars;
    for (int i = 0; i < 14; ++i) bars.push_back({100.0 + i, 101.0 + i, 99.5 + i, 100.5 + i});
    loadBars(bars);
    for (int r = 1; r <= 14; ++r) setVolume(r, 0);
    run(false);
    for (int r = 1; r <= 14; ++r) {
        const double v = point("Vwap", r);
        EXPECT_FALSE(std::isnan(v)) << r;
        EXPECT_DOUBLE_EQ(v, std::round((301.0 + 3 * (r - 1)) / 3 * 100) / 100) << r;
    }
    openBar({115, 116, 114, 115});
    setVolume(15, 0);
    run(true);
    EXPECT_FALSE(std::isnan(point("Vwap", 15)));
    EXPECT_TRUE(errorLog().isEmpty());
}

// A restart record's value is its own typical price: on newest-bar passes it follows the forming
// bar, so the closed bar holds what a recompute gives it (fixed at the bar's first tick it held
// 115 for the whole bar).
TEST_F(VwapStrategyTest, ARestartRecordFollowsItsFormingBarAsARecomputeGivesIt) {
    std::vector<FixtureBar> bars;
    for (int i = 0; i < 14; ++i) bars.push_back({100.0 + i, 101.0 + i, 99.5 + i, 100.5 + i});
    loadBars(bars);
    for (int r = 1; r <= 14; ++r) setVolume(r, 0);
    run(false);
    openBar({115, 115, 115, 115});
    setVolume(15, 0);
    run(true);
    EXPECT_DOUBLE_EQ(point("Vwap", 15), 115);
    stock().SetValueAtRecord(window->PriceSeriesName(".high"), 15, 118);
    stock().SetValueAtRecord(window->PriceSeriesName(".close"), 15, 117);
    run(true);
    EXPECT_DOUBLE_EQ(point("Vwap", 15), 116.67);  // (118 + 115 + 117) / 3
    EXPECT_EQ(pointCount("Vwap"), 15);
    run(false);
    EXPECT_DOUBLE_EQ(point("Vwap", 15), 116.67);
}

// A chart without a volume series (an index): each closed bar of the day weighs the same, the same
// on a newest-bar pass as on a recompute, instead of every record restarting at its own price.
TEST_F(VwapStrategyTest, WithoutVolumesTheDaysClosedBarsWeighTheSame) {
    std::vector<FixtureBar> bars;
    for (int i = 0; i < 14; ++i) bars.push_back({100.0 + i, 102.0 + i, 99.0 + i, 101.0 + i});
    loadBars(bars);
    stock().RemoveSeries(window->PriceSeriesName(".volume"));
    run(false);
    // Typical prices 100.67, 101.67, ...: record 1 restarts at its own, record 2 averages record 1,
    // record 3 records 1 and 2, record 14 records 1 to 13.
    EXPECT_DOUBLE_EQ(point("Vwap", 1), 100.67);
    EXPECT_DOUBLE_EQ(point("Vwap", 2), 100.67);
    EXPECT_DOUBLE_EQ(point("Vwap", 3), 101.17);
    EXPECT_DOUBLE_EQ(point("Vwap", 14), 106.67);
    openBar({114, 116, 113, 115});
    run(true);
    openBar({115, 115, 115, 115});
    run(true);
    const double live15 = point("Vwap", 15);
    const double live16 = point("Vwap", 16);
    EXPECT_DOUBLE_EQ(live15, 107.17);  // records 1 to 14
    run(false);
    EXPECT_DOUBLE_EQ(point("Vwap", 15), live15);
    EXPECT_DOUBLE_EQ(point("Vwap", 16), live16);
    EXPECT_TRUE(errorLog().isEmpty());
}

TEST_F(VwapStrategyTest, ThirteenRecordsDoNothing) {
    std::vector<FixtureBar> bars(13, FixtureBar{100, 101, 99, 100});
    loadBars(bars);
    run(false);
    EXPECT_LT(stock().GetPanelBySeriesName(QStringLiteral("Vwap")), 0);
}

}  // namespace
}  // namespace zentor::test
