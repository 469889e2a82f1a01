// S/R Breakout: the pivots from the previous trading day, the candle break that arms and fires,
// numbered marks that never replace one another, and the restore of an open position.

#include "strategies/breakout/SRBreakout.h"
#include "tests/strategies/breakout/BreakoutStrategyFixture.h"

namespace zentor::test {
namespace {

class SRBreakoutTest : public BreakoutStrategyFixture {
protected:
    SRBreakoutTest() : BreakoutStrategyFixture(&SRBreakoutStrategy, breakout::Ids::SRBreakout) {}

    // Yesterday: high 110, low 100, close 105; today's opening candle, then the levels on the next bar.
    TradeManagerEntry& levelsSet() {
        loadDays({{102, 110, 101, 103}, {103, 108, 100, 105}}, {{106, 107, 105, 106}});
        TradeManagerEntry& e = bindEntry();
        full();
        newest();
        bar({106, 109, 106, 108});
        return e;
    }
};

TEST_F(SRBreakoutTest, PivotsOfThePreviousDay) {
    levelsSet();
    EXPECT_EQ(block().sOpenFire_OpenCandle, 3);
    EXPECT_EQ(block().sOpenFire_PrvDayHighPrice, 110);
    EXPECT_EQ(block().sOpenFire_PrvDayLowPrice, 100);
    EXPECT_EQ(block().sOpenFire_PrvDayClosePrice, 105);
    EXPECT_EQ(dateText(2), dt::formatDateTime(block().sOpenFire_PrvDayCloseCandleTime));
    // X = (100 + 110 + 105) x 0.67 = 211.05: resistance 111.05, support 101.05.
    EXPECT_DOUBLE_EQ(block().sOpenFire_ResistencePrice, 111.05);
    EXPECT_DOUBLE_EQ(block().sOpenFire_SupportPrice, 101.05);
    EXPECT_EQ(block().sOpenFire_OpenPrice, 106);
    expectLine(breakout::kBandUpKey, 111.05, breakout::kGreen);
    expectLine(breakout::kBandDownKey, 101.05, breakout::kRed);
    expectText(breakout::kBandUpText, QStringLiteral("111.05"));
    expectText(breakout::kBandDownText, QStringLiteral("101.05"));
}

TEST_F(SRBreakoutTest, TwoClosesAboveTheResistanceBuyOnTheCandleBreak) {
    levelsSet();
    bar({111.2, 112, 111, 111.5});  // 5: first close above 111.05; the record before did not close above
    expectSignal("", "", 0);
    EXPECT_FALSE(block().sOpenFire_CandleBrk);
    bar({111.5, 111.9, 111.3, 111.8});  // 6: armed at record 5's high 112, not passed yet
    EXPECT_TRUE(block().sOpenFire_CandleBrk);
    EXPECT_EQ(block().sOpenFire_CandleBrkHighPrice, 112);
    EXPECT_EQ(block().sOpenFire_CandleBrkHighRcrd, 5);
    expectSignal("", "", 0);
    tick(112.6, 111.3, 112.5);  // the same bar passes it: BUY
    expectSignal("BUY", "BUY", 6);
    expectMark(breakout::kBuySymbol, QStringLiteral("1BUY"), 6, 111.3, QStringLiteral("Buy ACME @ 111.3"));
    EXPECT_FALSE(block().sOpenFire_CandleBrk);
    EXPECT_EQ(popups.size(), 1u);
    ASSERT_EQ(orders.calls.size(), 1u);
    EXPECT_EQ(orders.calls[0].side, QStringLiteral("BUY"));
}

TEST_F(SRBreakoutTest, BuyMarksAreNumberedByTheBuyMarksPlaced) {
    levelsSet();
    // Picture markers of other kinds on the chart do not decide the number.
    stock().AddSymbolObject(0, 100, 1, QStringLiteral("x.bmp"), QStringLiteral("NOTE"), QString());
    bar({111.2, 112, 111, 111.5});
    bar({112.5, 113, 112.2, 112.5});
    expectSignal("BUY", "BUY", 6);
    // The trader clears the signal (say a reload while flat): the next BUY keeps the first.
    signal() = ChartSignalState{};
    bar({113, 114, 112.8, 113.5});  // armed at record 6's high 113 and passed at once
    expectSignal("BUY", "BUY", 7);
    ASSERT_NE(object(breakout::kBuySymbol, QStringLiteral("1BUY")), nullptr);
    ASSERT_NE(object(breakout::kBuySymbol, QStringLiteral("2BUY")), nullptr);
    EXPECT_EQ(object(breakout::kBuySymbol, QStringLiteral("1BUY"))->record1, 6);
    EXPECT_EQ(object(breakout::kBuySymbol, QStringLiteral("2BUY"))->record1, 7);
}

TEST_F(SRBreakoutTest, SellBelowTheSupportAndGuards) {
    TradeManagerEntry& e = levelsSet();
    e.OrderDirections = 1;  // BUY only
    bar({101, 101, 100.5, 100.8});
    bar({100.8, 100.9, 100, 100.2});
    expectSignal("", "", 0);
    e.OrderDirections = 0;
    bar({100.2, 100.3, 99.5, 99.8});  // arms at record 6's low 100 and passes it
    expectSignal("SELL", "SELL", 7);
    expectMark(breakout::kSellSymbol, QStringLiteral("1SELL"), 7, 100.3, QStringLiteral("Sell ACME @ 100.3"));
}

TEST_F(SRBreakoutTest, OpenPositionIsRestoredWithoutAlertOrOrder) {
    TradeManagerEntry& e = levelsSet();
    e.PositionOpen = true;
    e.NetSide = QStringLiteral("SELL");
    bar({100.5, 100.6, 100, 100.2});
    expectSignal("SELL", "SELL", 4);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(SRBreakoutTest, FullRecomputeClearsAndDrawsNothing) {
    levelsSet();
    full();
    EXPECT_EQ(block().sOpenFire_OpenPrice, 0);
    EXPECT_EQ(block().sOpenFire_ResistencePrice, 0);
    // The next call finds the candle again and, the chart holding a bar after it, sets the levels.
    newest();
    EXPECT_EQ(block().sOpenFire_OpenCandle, 3);
    EXPECT_DOUBLE_EQ(block().sOpenFire_ResistencePrice, 111.05);
}

}  // namespace
}  // namespace zentor::test
