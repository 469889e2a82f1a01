// DHL breakout variant: the worked day (opening candle with its times, confirmation, pullback
// band, entry with the stop at the lowest low since the band), a position taken up on the tick
// that shows it, and the entry's levels cleared only where the variant wrote them and neither
// while the entry holds a position nor when the trader fixed them.

#include "strategies/variants/DHLBreakoutVariant.h"
#include "strategies/variants/VariantFrame.h"
#include "tests/strategies/breakout/BreakoutStrategyFixture.h"

namespace zentor::test {
namespace {

class DHLBreakoutVariantTest : public BreakoutStrategyFixture {
protected:
    DHLBreakoutVariantTest() : BreakoutStrategyFixture(&DHLBreakoutVariant, VariantSlots::DHLBreakout) {}

    // Yesterday's two bars and today's opening candle (record 3, 09:15: high 100, low 95).
    TradeManagerEntry& opened() { return startDay({{90, 91, 89, 90}, {90, 92, 89, 91}}, {{97, 100, 95, 98}}); }

    // Confirmation (4), BUY decided (5), no pullback yet (6), the band from record 5 (7), and the
    // BUY above it (8): target 108, stop 98.
    TradeManagerEntry& boughtOnTheBand() {
        TradeManagerEntry& e = opened();
        bar({98, 101, 96, 100});
        bar({100, 103, 98, 102});
        bar({102, 102, 99, 100});
        bar({101, 101, 101, 101});
        bar({103.5, 103.5, 103.5, 103.5});
        return e;
    }
    double recordDate(int r) { return stock().GetJDate(window->PriceSeriesName(".close"), r); }
};

TEST_F(DHLBreakoutVariantTest, WorkedDay) {
    opened();
    EXPECT_EQ(block().sOpenFire_OpenCandle, 3);
    EXPECT_EQ(block().sOpenFire_NxtOpenCandle, 5);
    // The day's first bar also gives the band candle's times, one bar interval apart.
    EXPECT_DOUBLE_EQ(block().sOpenFire_OpenCandleTime, recordDate(3));
    EXPECT_NEAR(block().sOpenFire_NxtCandleTime, recordDate(3) + 1.0 / 1440, 1e-9);

    TradeManagerEntry& e = boughtOnTheBand();
    EXPECT_EQ(block().sOpenFire_OrderInitiateType, QStringLiteral("BUY"));
    EXPECT_EQ(block().sOpenFire_OpenCandle, 5);
    EXPECT_EQ(block().sOpenFire_HighPrice, 103);
    EXPECT_EQ(block().sOpenFire_LowPrice, 98);
    expectLine(breakout::kBandUpKey, 103, breakout::kGreen);
    expectLine(breakout::kBandDownKey, 98, breakout::kRed);
    expectText(breakout::kBandUpText, QStringLiteral("103"));
    expectSignal("BUY", "BUY", 8);
    EXPECT_EQ(block().sOpenFire_SLPrice, 5);
    EXPECT_EQ(e.TargetPrice, 108);
    EXPECT_EQ(e.StopLossPrice, 98);
    EXPECT_EQ(e.PLMode, EntryPLModes::ChartStrategy);
    expectMark(breakout::kBuySymbol, QStringLiteral("BUY"), 8, 103.5, QStringLiteral("Buy ACME @ 103.5"));
    ASSERT_EQ(orders.calls.size(), 1u);
    EXPECT_TRUE(popups.empty());  // no alert
}

TEST_F(DHLBreakoutVariantTest, APositionIsTakenUpOnTheTickThatShowsIt) {
    TradeManagerEntry& e = opened();
    bar({98, 101, 96, 100});   // 4, 09:16
    bar({100, 103, 98, 102});  // 5, 09:17: BUY day
    bar({102, 102, 99, 100});  // 6, 09:18: no band yet
    EXPECT_EQ(block().sOpenFire_OpenPrice, 0);
    // The position fills inside bar 6; the next tick of the same bar finds its band: the bar one
    // interval before 09:18:30 is record 5.
    e.PositionOpen = true;
    e.NetSide = QStringLiteral("BUY");
    e.LastOrderDate = QStringLiteral("15/12/2023 09:18:30");
    tick(104, 99, 104);
    EXPECT_EQ(block().sOpenFire_OpenCandle, 5);
    EXPECT_EQ(block().sOpenFire_HighPrice, 103);
    EXPECT_DOUBLE_EQ(block().sOpenFire_OpenCandleTime, recordDate(5));
    // Above the band: the position is the chart's BUY one record below the newest, no order.
    expectSignal("BUY", "BUY", 5);
    EXPECT_TRUE(orders.calls.empty());
}

struct LevelsCase {
    const char* what;
    int change;  // 0 none, 1 trader fixed the levels, 2 a position is open, 3 the trader typed a target
    double target, stop;  // the entry's levels after the band is found again without a signal
};

class DHLVariantLevelsTest : public DHLBreakoutVariantTest, public ::testing::WithParamInterface<LevelsCase> {};

TEST_P(DHLVariantLevelsTest, WithoutATrendPairOnlyItsOwnLevelsAreCleared) {
    const LevelsCase& k = GetParam();
    TradeManagerEntry& e = boughtOnTheBand();
    ASSERT_EQ(e.TargetPrice, 108);
    if (k.change == 1) e.PLMode = EntryPLModes::TradeManager;
    if (k.change == 2) {
        // Held since 09:22 (record 8): the band comes back from record 7 (09:21).
        e.PositionOpen = true;
        e.LastOrderDate = QStringLiteral("15/12/2023 09:22:30");
    }
    if (k.change == 3) e.TargetPrice = 110;
    // A reload: the day is searched again; the newest bar closes inside the band, no signal.
    full();
    tick(103.5, 100, 100);
    newest();
    newest();
    expectSignal("", "", 0);
    ASSERT_GT(block().sOpenFire_OpenPrice, 0) << k.what;
    EXPECT_EQ(e.TargetPrice, k.target) << k.what;
    EXPECT_EQ(e.StopLossPrice, k.stop) << k.what;
    EXPECT_EQ(e.TargetModified, k.target != 0) << k.what;
    EXPECT_EQ(e.StopLossModified, k.stop != 0) << k.what;
}

INSTANTIATE_TEST_SUITE_P(Table, DHLVariantLevelsTest,
                         ::testing::Values(LevelsCase{"its own levels, flat", 0, 0, 0},
                                           LevelsCase{"levels the trader fixed", 1, 108, 98},
                                           LevelsCase{"a position is open", 2, 108, 98},
                                           LevelsCase{"a target the trader typed", 3, 110, 0}));

}  // namespace
}  // namespace zentor::test
