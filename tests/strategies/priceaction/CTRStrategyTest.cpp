// CTR inside the forming bar: breakouts beyond the previous bar's range by more than 1.0, one
// change per bar while flat, the reversals while a position is open, and the trend cleared at the
// hand-off when the position is flat.

#include "strategies/priceaction/PriceActionRun.h"
#include "tests/strategies/priceaction/PriceActionFixture.h"

namespace zentor::test {
namespace {

const std::int32_t kCtrId = priceaction::Ids::CTR;

class CTRStrategyTest : public PriceActionFixture {
protected:
    // Ten five-minute bars, the last but one with high 100 and low 90, the newest opening at 95.
    void start() {
        std::vector<FixtureBar> bars(8, FixtureBar{94, 96, 93, 95});
        bars.push_back({95, 100, 90, 95});
        bars.push_back({95, 95, 95, 95});
        loadIntervalBars(bars, 5);
        full(kCtrId);
        high_ = low_ = 95;
    }
    // A quote of the forming bar: its high and low follow the closes.
    void close(double price) {
        high_ = std::max(high_, price);
        low_ = std::min(low_, price);
        tick(kCtrId, {high_, low_, price, "10:02:00"});
    }
    void expectMark(const char* word, double price) {
        const ChartObject* o = object(505, QStringLiteral("USER"));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->text, markText(word, price, records()));
        EXPECT_EQ(marks(), 1);
    }
    double high_ = 95, low_ = 95;
};

TEST_F(CTRStrategyTest, BreakoutsNeedMoreThanOnePointBeyondThePreviousBar) {
    start();
    const int r = records();
    close(101.00);
    expectSignal("", "", 0);
    close(101.01);
    expectSignal("BUY", "BUY", r);
    expectMark("Buy ", 95);
    EXPECT_TRUE(signal().MultipleExOnSameTrend);
    // Flat: the trend changes once per bar.
    close(88.99);
    expectSignal("BUY", "BUY", r);
}

TEST_F(CTRStrategyTest, ADownwardBreakoutSells) {
    start();
    close(89.00);
    expectSignal("", "", 0);
    close(88.99);
    expectSignal("SELL", "SELL", records());
    expectMark("Sell ", 95);
}

TEST_F(CTRStrategyTest, AnOpenPositionReversesAtOnceAndTheSideFollowsBreakoutsOnly) {
    start();
    const int r = records();
    close(101.5);
    StrategyStateOf(live).ChartPositionOpen = true;
    // Back below the previous high less 1.0, not below its low: SELL, side still B.
    close(98.99);
    expectSignal("SELL", "SELL", r);
    expectMark("Sell ", 101.5);
    // Above the previous high again in the same bar: BUY at once.
    close(101.5);
    expectSignal("BUY", "BUY", r);
    // Below the previous low less 1.0: SELL from a breakout, side S; then above the low plus 1.0
    // reverses to BUY.
    close(88.5);
    expectSignal("SELL", "SELL", r);
    close(91.5);
    expectSignal("BUY", "BUY", r);
    expectMark("Buy ", 88.5);
}

TEST_F(CTRStrategyTest, AFlatHandOffClearsTheTrendSoTheSameBreakoutSignalsAgain) {
    start();
    TradeManagerEntry& e = bindEntry();
    close(101.5);
    expectSignal("BUY", "BUY", records());
    e.PositionOpen = false;
    // The next bar breaks the same way: a new BUY, because the flat hand-off cleared the trend.
    openIntervalBar({101, 101, 101, 101}, 5);
    tick(kCtrId, {104, 101, 103.5, "10:05:00"});
    expectSignal("BUY", "BUY", records());
    EXPECT_FALSE(StrategyStateOf(live).ChartPositionOpen);
}

TEST_F(CTRStrategyTest, GuardsAndShortCharts) {
    // A forming bar with high = low: no change, no mark.
    start();
    tick(kCtrId, {102, 102, 102, "10:02:00"});
    expectSignal("", "", 0);
    EXPECT_EQ(marks(), 0);
    // Nine bars: nothing at all; a full run clears the position copy.
    loadIntervalBars(std::vector<FixtureBar>(9, FixtureBar{100, 101, 99, 100}), 5);
    StrategyStateOf(live).ChartPositionOpen = true;
    full(kCtrId);
    EXPECT_TRUE(StrategyStateOf(live).ChartPositionOpen);
    start();
    EXPECT_FALSE(StrategyStateOf(live).ChartPositionOpen);
}

}  // namespace
}  // namespace zentor::test
