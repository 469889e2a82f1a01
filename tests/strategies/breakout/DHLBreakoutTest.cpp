// DHL Breakout: the day direction from the opening and confirmation candles, the pullback band,
// and the entry whose stop is the extreme since the band candle.

#include "strategies/breakout/DHLBreakout.h"
#include "tests/strategies/breakout/BreakoutStrategyFixture.h"

namespace zentor::test {
namespace {

class DHLBreakoutTest : public BreakoutStrategyFixture {
protected:
    DHLBreakoutTest() : BreakoutStrategyFixture(&DHLBreakoutStrategy, breakout::Ids::DHLBreakout) {}

    // Yesterday's bars and today's opening candle (high 100, low 95), seen by the strategy.
    TradeManagerEntry& opened() {
        return startDay({{90, 91, 89, 90}, {90, 92, 89, 91}}, {{97, 100, 95, 98}});
    }
};

struct ConfirmationCase {
    double high, low;  // the confirmation candle's
    const char* direction;
    int nextConfirmation;  // sOpenFire_NxtOpenCandle afterwards
};

class DHLConfirmationTest : public DHLBreakoutTest, public ::testing::WithParamInterface<ConfirmationCase> {};

TEST_P(DHLConfirmationTest, ConfirmationCandleSetsTheDayDirection) {
    const ConfirmationCase& k = GetParam();
    opened();
    EXPECT_EQ(block().sOpenFire_OpenCandle, 3);
    EXPECT_EQ(block().sOpenFire_NxtOpenCandle, 5);
    bar({97, k.high, k.low, 97});  // 4: the confirmation candle
    EXPECT_TRUE(block().sOpenFire_OrderInitiateType.isEmpty());
    bar({97, 97, 97, 97});  // 5: now complete
    EXPECT_EQ(block().sOpenFire_OrderInitiateType, QLatin1String(k.direction));
    EXPECT_EQ(block().sOpenFire_NxtOpenCandle, k.nextConfirmation);
}

INSTANTIATE_TEST_SUITE_P(Table, DHLConfirmationTest,
                         ::testing::Values(ConfirmationCase{100, 96, "", 6},       // inside: the next bar confirms
                                           ConfirmationCase{101, 95, "BUY", 5},    // higher high, same low
                                           ConfirmationCase{101, 96, "BUY", 5},
                                           ConfirmationCase{100, 94, "SELL", 5},   // same high, lower low
                                           ConfirmationCase{99, 94, "SELL", 5},
                                           ConfirmationCase{101, 94, "NOTRADE", 5}));  // outside bar

TEST_F(DHLBreakoutTest, PullbackBandAndEntryWithTheStopAtTheLowestLow) {
    TradeManagerEntry& e = opened();
    bar({98, 101, 96, 100});       // 4: confirmation, higher high: BUY day
    bar({100, 103, 98, 102});      // 5: BUY decided on this bar
    EXPECT_EQ(block().sOpenFire_OrderInitiateType, QStringLiteral("BUY"));
    bar({102, 102, 99, 100});      // 6: record 4 (high 101) is no pullback before record 5
    EXPECT_EQ(block().sOpenFire_OpenPrice, 0);
    bar({101, 101, 101, 101});     // 7: record 5 (high 103) above record 6 (high 102): the band
    EXPECT_EQ(block().sOpenFire_OpenCandle, 5);
    EXPECT_EQ(block().sOpenFire_HighPrice, 103);
    EXPECT_EQ(block().sOpenFire_LowPrice, 98);
    EXPECT_EQ(block().sOpenFire_LowLowPrice, 98);
    EXPECT_EQ(block().sOpenFire_HighHighPrice, 103);
    expectLine(breakout::kBandUpKey, 103, breakout::kGreen);
    expectText(breakout::kBandUpText, QStringLiteral("103"));
    expectSignal("", "", 0);
    bar({103.5, 103.5, 103.5, 103.5});  // 8: above the band on the day's side
    expectSignal("BUY", "BUY", 8);
    // Stop at the lowest low since the band candle, the target as far beyond the band.
    EXPECT_EQ(block().sOpenFire_SLPrice, 5);
    EXPECT_EQ(block().sOpenFire_TgtPrice, 5);
    EXPECT_EQ(e.TargetPrice, 108);
    EXPECT_EQ(e.StopLossPrice, 98);
    EXPECT_EQ(e.PLMode, EntryPLModes::ChartStrategy);
    ASSERT_EQ(orders.calls.size(), 1u);
    EXPECT_TRUE(popups.empty());  // no alert
}

TEST_F(DHLBreakoutTest, BreakAgainstTheDayNeverEnters) {
    opened();
    bar({98, 101, 96, 100});
    bar({100, 103, 98, 102});
    bar({102, 102, 99, 100});
    bar({101, 101, 101, 101});
    bar({97, 97, 97, 97});  // below the band on a BUY day
    expectSignal("", "", 0);
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(DHLBreakoutTest, TargetLimitShowsNoFurtherTrading) {
    TradeManagerEntry& e = opened();
    robot.OrderTargetRejected = true;
    robot.OrderNoOfTarget = 1;
    e.TargetHits = 1;
    bar({98, 101, 96, 100});
    bar({100, 103, 98, 102});
    bar({102, 102, 99, 100});
    bar({101, 101, 101, 101});
    expectSignal("BUY", "EXIT", 0);
    EXPECT_TRUE(object(breakout::kPictureMarker, breakout::kExitKey)
                    ->text.startsWith(QStringLiteral("NO FURTHER TRADING ON : ACME @ 101")));
    bar({103.5, 103.5, 103.5, 103.5});
    expectSignal("BUY", "EXIT", 0);
}

}  // namespace
}  // namespace zentor::test
