// G/R Breakout: the colour pattern at the day's extreme arms a band for one new bar, its entry
// window, the day range taken from a bar's first values, and the settings.

#include "strategies/breakout/GRBreakout.h"
#include "tests/strategies/breakout/BreakoutStrategyFixture.h"

namespace zentor::test {
namespace {

class GRBreakoutTest : public BreakoutStrategyFixture {
protected:
    GRBreakoutTest() : BreakoutStrategyFixture(&GRBreakoutStrategy, breakout::Ids::GRBreakout) {}

    // Today: the opening candle (red), a red candle and a green one whose low 101 is the day's
    // low; the strategy has seen each bar open.
    TradeManagerEntry& redThenGreen() {
        TradeManagerEntry& e =
            startDay({{90, 91, 89, 90}, {90, 92, 89, 91}, {91, 93, 90, 92}}, {{105, 106, 103, 104}});  // 4: opening
        bar({104, 105, 102, 103});     // 5: red
        bar({103, 104.5, 101, 104});   // 6: green, low at the day's low
        return e;
    }
};

TEST_F(GRBreakoutTest, GreenAfterRedAtTheDaysLowArmsABuyForTheNextBar) {
    TradeManagerEntry& e = redThenGreen();
    EXPECT_EQ(block().sOpenFire_OpenPrice, 0);
    EXPECT_EQ(block().sOpenFire_DayLowPrice, 101);
    EXPECT_EQ(block().sOpenFire_DayHighPrice, 106);
    bar({105, 105, 105, 105});  // 7 begins at 105: above the green candle's high 104.5
    EXPECT_EQ(block().sOpenFire_OpenCandle, 6);
    EXPECT_EQ(block().sOpenFire_HighPrice, 104.5);
    EXPECT_EQ(block().sOpenFire_LowPrice, 101);
    // Band 3.5: target 1.75, stop 0.875 to two decimals, halves to even.
    EXPECT_EQ(block().sOpenFire_TgtPrice, 1.75);
    EXPECT_EQ(block().sOpenFire_SLPrice, 0.88);
    expectSignal("BUY", "BUY", 7);
    EXPECT_TRUE(block().sOpenFire_OrderInitiateType.isEmpty());
    expectMark(breakout::kBuySymbol, QStringLiteral("BUY"), 7, 105, QStringLiteral("Buy ACME @ 105"));
    EXPECT_DOUBLE_EQ(e.TargetPrice, 106.25);
    EXPECT_DOUBLE_EQ(e.StopLossPrice, 103.62);
    EXPECT_EQ(e.PLMode, EntryPLModes::ChartStrategy);
    expectLine(breakout::kBandUpKey, 104.5, breakout::kGreen);
    expectText(breakout::kBandUpText, QStringLiteral("104.5"));
    EXPECT_EQ(object(breakout::kStaticText, breakout::kBandUpText)->record1, 6);
    ASSERT_EQ(orders.calls.size(), 1u);
    EXPECT_TRUE(popups.empty());  // no alert
}

TEST_F(GRBreakoutTest, ANewBandOfTheSideHeldTradesAgainOnALiveFeed) {
    // Quotes through the chart's live path after a load that holds today's opening candle.
    loadDays({{90, 91, 89, 90}, {90, 92, 89, 91}, {91, 93, 90, 92}}, {{105, 106, 103, 104}});
    bindEntry();
    dispatchStrategy(breakout::Ids::GRBreakout);
    dispatchFullRun();
    const auto minute = [](int m) { return QDateTime(QDate(2023, 12, 15), QTime(9, 15).addSecs(60 * m)); };
    liveBar({104, 105, 102, 103}, minute(1));      // 5: red
    liveBar({103, 104.5, 101, 104}, minute(2));    // 6: green, its low at the day's low
    liveBar({105, 105.5, 102.5, 103}, minute(3));  // 7 opens above 104.5: BUY; it closes red
    expectSignal("BUY", "BUY", 7);
    ASSERT_EQ(orders.calls.size(), 1u);
    liveBar({103.5, 104, 102, 103.9}, minute(4));  // 8 drops the band; green at the day's low
    EXPECT_EQ(block().sOpenFire_OpenPrice, 0);
    liveTick(104.5, minute(5).addSecs(5));           // 9 opens above 104: a second BUY
    EXPECT_EQ(block().sOpenFire_OpenCandle, 8);
    expectSignal("BUY", "BUY", 9);
    ASSERT_EQ(orders.calls.size(), 2u);
    EXPECT_EQ(orders.calls[1].side, QLatin1String("BUY"));
}

TEST_F(GRBreakoutTest, ABandLivesForOneNewBar) {
    redThenGreen();
    bar({104, 104, 104, 104});  // 7: armed, inside the band: no entry
    EXPECT_EQ(block().sOpenFire_OpenPrice, 103);
    expectSignal("", "", 0);
    bar({105, 105, 105, 105});  // 8: the band is dropped before the price is judged
    EXPECT_EQ(block().sOpenFire_OpenPrice, 0);
    EXPECT_EQ(block().sOpenFire_OpenCandle, 7);
    expectSignal("", "", 0);
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(GRBreakoutTest, ABreakBeyondTheWindowStopsTrading) {
    redThenGreen();
    bar({106.25, 106.25, 106.25, 106.25});  // at the target level
    expectSignal("BUY", "EXIT", 0);
    const ChartObject* exit = object(breakout::kPictureMarker, breakout::kExitKey);
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->text.startsWith(QStringLiteral("NO FURTHER TRADING ON : ACME @ 106.25")));
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(GRBreakoutTest, ADayRangeTakesTheValuesABarBeginsWith) {
    redThenGreen();
    bar({103.5, 103.5, 103.5, 103.5});
    // A later tick of the same bar reaching a new high does not widen the day range.
    tick(107, 103.5, 106.8);
    EXPECT_EQ(block().sOpenFire_DayHighPrice, 106);
    tick(107, 100, 100.5);
    EXPECT_EQ(block().sOpenFire_DayLowPrice, 101);
}

TEST_F(GRBreakoutTest, APositionWithoutBandTakesTheCandleBeforeItsOrder) {
    TradeManagerEntry& e = redThenGreen();
    e.PositionOpen = true;
    e.NetSide = QStringLiteral("BUY");
    e.NetQty = 10;
    e.LastOrderDate = QStringLiteral("15/12/2023 09:18:30");
    bar({105, 105, 105, 105});  // 7 (09:18): no pattern while the position is open
    // One bar interval before 09:18:30 is 09:17:30: the band comes from record 6 (09:17).
    EXPECT_EQ(block().sOpenFire_OpenCandle, 6);
    EXPECT_EQ(block().sOpenFire_HighPrice, 104.5);
    EXPECT_EQ(block().sOpenFire_LowPrice, 101);
    // The chart adopts the position one record below the newest, and keeps its target and stop.
    expectSignal("BUY", "BUY", 6);
    EXPECT_DOUBLE_EQ(e.TargetPrice, 106.25);
    EXPECT_DOUBLE_EQ(e.StopLossPrice, 103.62);
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(GRBreakoutTest, RedAfterGreenAtTheDaysHighArmsASell) {
    loadDays({{90, 91, 89, 90}}, {{100, 102, 99, 101}});
    bindEntry();
    full();
    newest();                     // 2: the opening candle
    bar({101, 103, 100, 102.5});  // 3: green
    bar({102.5, 104, 101, 101.5});  // 4: red, high 104 is the day's high
    bar({100.5, 100.5, 100.5, 100.5});  // 5 below the red candle's low 101
    EXPECT_EQ(block().sOpenFire_OpenCandle, 4);
    expectSignal("SELL", "SELL", 5);
    expectMark(breakout::kSellSymbol, QStringLiteral("SELL"), 5, 100.5, QStringLiteral("Sell ACME @ 100.5"));
}

TEST_F(GRBreakoutTest, FullRecomputeClearsTheSignalAndReadsSettings) {
    writeStrategyIni("[G/R Breakout]\r\nTarget=40\r\nStopLoss=20\r\nUp Color=16711680\r\n");
    redThenGreen();
    EXPECT_EQ(block().sOpenFire_TgtVal, 40);
    EXPECT_EQ(block().sOpenFire_SLVal, 20);
    EXPECT_EQ(block().sOpenFire_BandUpColor, 16711680);
    EXPECT_EQ(block().sOpenFire_BandDownColor, 255);
    bar({105, 105, 105, 105});
    expectSignal("BUY", "BUY", 7);
    full();
    expectSignal("", "", 0);
    EXPECT_EQ(block().sOpenFire_OpenPrice, 0);
    EXPECT_EQ(block().sOpenFire_DayHighPrice, 0);
}

}  // namespace
}  // namespace zentor::test
