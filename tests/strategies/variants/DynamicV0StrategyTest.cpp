// Dynamic V0: the average true range seeded over the first 21 bars (a table worked by hand), the
// first bands, the flips with their marks, and the three mended faults: a flip whose mark is not
// drawn does not block the flips after it, a newest-bar run evaluates every bar appended since the
// last one, and a newest-bar run on a window that never had a full run works with 21 and 1.5.

#include "strategies/trend/SuperTrendPlus.h"
#include "strategies/variants/DynamicAtrParameters.h"
#include "strategies/variants/DynamicV0Strategy.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// Bar k: open 100, high 100.5 + 0.5 (k mod 4), low 99.5 - 0.25 (k mod 3), close 100.2 (k odd) or
// 99.9 (k even). Bar i is evaluated on bar i - 1: true ranges 1.75, 2.5, 1.5, ... The sum of the
// true ranges of bars 1 to 20 is 40.25 at i = 21.
FixtureBar v0Bar(int k) {
    return {100, 100.5 + 0.5 * (k % 4), 99.5 - 0.25 * (k % 3), k % 2 ? 100.2 : 99.9};
}
std::vector<FixtureBar> v0Bars(int n) {
    std::vector<FixtureBar> bars;
    for (int k = 1; k <= n; ++k) bars.push_back(v0Bar(k));
    return bars;
}
const FixtureBar kJump{104, 111, 104, 110};
const FixtureBar kHold{110, 111, 109, 110.5};
const FixtureBar kCrash{90, 91, 79, 80};

class DynamicV0StrategyTest : public StrategyFixture, public ::testing::Test {
protected:
    void run(bool lastRecordOnly) {
        StrategyChart c = chart();
        DynamicV0Strategy(c, lastRecordOnly, false);
    }
    SuperTrendState& st() { return StrategyStateOf(live).Own<SuperTrendState>(kSuperTrendStrategyId); }
};

TEST_F(DynamicV0StrategyTest, AverageTrueRangeSeedingWorkedByHand) {
    // i = 20: still summing; 21: 40.25 / 21 = 1.9167 -> 1.92; 22: (20 x 1.92 + 1.5) / 21 = 1.90;
    // 23: (20 x 1.90 + 2.25) / 21 = 1.9167 -> 1.92; 24: (20 x 1.92 + 3) / 21 = 1.9714 -> 1.97.
    const struct {
        int bars;
        double sum;
        double atr;
    } rows[] = {{20, 38.75, 0}, {21, 40.25, 1.92}, {22, 40.25, 1.90}, {23, 40.25, 1.92}, {24, 40.25, 1.97}};
    // Bar i rests on bar i - 1: each further bar opened and run newest-bar evaluates one more.
    loadBars(v0Bars(20));
    run(false);
    for (const auto& row : rows) {
        if (row.bars > 20) {
            openBar(v0Bar(row.bars));
            run(true);
        }
        EXPECT_DOUBLE_EQ(st().SuperTrendRangeSum, row.sum) << row.bars;
        EXPECT_DOUBLE_EQ(st().SuperTrendATR, row.atr) << row.bars;
        EXPECT_EQ(st().SuperTrendLastRecord, row.bars);
    }
    // The first bands at i = 21, around the middle of bar 20 (100.5 + 99) / 2 = 99.75, 1.92 x 1.5 =
    // 2.88 away; without a flip they stay.
    EXPECT_DOUBLE_EQ(st().SuperTrendUpperBand, 102.63);
    EXPECT_DOUBLE_EQ(st().SuperTrendLowerBand, 96.87);
    EXPECT_TRUE(st().SuperTrendDirection.isEmpty());
    // Before the first average the line is the close of the bar before.
    EXPECT_DOUBLE_EQ(stock().GetValue(QStringLiteral("Supertrend +"), 5), 99.9);
    expectSignal("", "", 0);
}

TEST_F(DynamicV0StrategyTest, FlipsAreMarkedAndPublished) {
    std::vector<FixtureBar> bars = v0Bars(24);
    bars.push_back(kJump);     // 25: closes above the upper band
    bars.push_back(kHold);     // 26: the BUY flip, on bar 25's close
    bars.push_back(kCrash);    // 27: closes below the lower band
    bars.push_back(v0Bar(0));  // 28: the SELL flip
    loadBars(bars);
    run(false);
    EXPECT_EQ(pictureMarks(), "USER1@26:109 USER2@28:100.5");
    const ChartObject* buy = stock().object(505, QStringLiteral("USER1"));
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->picture, temp.path(QStringLiteral("\\Image\\BtBuy.bmp")));
    EXPECT_TRUE(buy->text.startsWith(QStringLiteral("Buy ACME @ 109\r\nDate: ")));
    expectSignal("SELL", "SELL", 28);
    EXPECT_EQ(st().SuperTrendFlipRecord, 28);
    EXPECT_EQ(st().SuperTrendSignalPending, 0);
}

TEST_F(DynamicV0StrategyTest, AFlipWithoutItsMarkDoesNotBlockTheNextFlip) {
    loadBars(v0Bars(24));
    run(false);
    window->signal.StockTrend = QStringLiteral("BUY");  // written by another procedure
    for (const FixtureBar& b : {kJump, kHold, kCrash, v0Bar(0)}) {
        openBar(b);
        run(true);
    }
    EXPECT_EQ(stock().GetObjectCount(505), 1);  // the BUY flip at 26 is not marked
    EXPECT_EQ(st().SuperTrendDirection, QStringLiteral("SELL"));
    expectSignal("SELL", "SELL", 28);
}

TEST_F(DynamicV0StrategyTest, ANewestBarRunEvaluatesEveryBarAppendedSinceTheLast) {
    loadBars(v0Bars(24));
    run(false);
    openBar(kJump);
    openBar(kHold);
    run(true);
    EXPECT_EQ(st().SuperTrendLastRecord, 26);
    expectSignal("BUY", "BUY", 26);
    run(true);  // the same newest bar: nothing new
    EXPECT_EQ(stock().GetObjectCount(505), 1);
}

TEST_F(DynamicV0StrategyTest, ANewestBarRunBeforeAnyFullRunUsesThePeriodAndMultiplier) {
    std::vector<FixtureBar> bars = v0Bars(24);
    bars.push_back(kJump);
    bars.push_back(kHold);
    loadBars(bars);
    run(true);
    const DynamicAtrParameters& p = DynamicAtrParametersOf(StrategyStateOf(live));
    EXPECT_EQ(p.sDyn_ATRPeriod, 21);
    EXPECT_DOUBLE_EQ(p.sDyn_ATRMultiplier, 1.5);
    EXPECT_GT(st().SuperTrendATR, 0);
    expectSignal("BUY", "BUY", 26);
}

TEST_F(DynamicV0StrategyTest, ThirteenBarsChangeNothing) {
    loadBars(v0Bars(13));
    window->signal.StockTrend = QStringLiteral("SELL");
    run(false);
    EXPECT_EQ(window->signal.StockTrend, QStringLiteral("SELL"));
    EXPECT_FALSE(stock().HasSeries(QStringLiteral("Supertrend +")));
}

}  // namespace
}  // namespace zentor::test
