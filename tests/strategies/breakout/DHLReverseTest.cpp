// DHL Reverse: the worked examples (a SELL from the day's high, a BUY band from the day's low),
// the threshold, the stop-trading price, and the target and stop loss that go into the chart's
// own entry only.

#include "strategies/breakout/DHLReverse.h"
#include "tests/strategies/breakout/BreakoutStrategyFixture.h"

namespace zentor::test {
namespace {

class DHLReverseTest : public BreakoutStrategyFixture {
protected:
    DHLReverseTest() : BreakoutStrategyFixture(&DHLReverseStrategy, breakout::Ids::DHLReverse) {}

    DhlReverseParams& params() { return window->dhlReverse; }

    // Today opens at 195 with a low of 190; a bar at 200 makes the day's high and arms SELL, the
    // next bar (199.5) sets the band with the defaults (Reverse 1, Threshold 0.1, Target 1.25).
    TradeManagerEntry& sellBand() {
        loadDays({{180, 181, 179, 180}}, {{195, 199.5, 190, 199}});
        TradeManagerEntry& e = bindEntry();
        full();
        newest();
        bar({200, 200, 200, 200});      // 3: at the day's high: SELL armed
        bar({199.5, 199.5, 199.5, 199.5});  // 4: the band
        return e;
    }
    void barAt(double price) { bar({price, price, price, price}); }
};

TEST_F(DHLReverseTest, SellBandFromTheDaysHigh) {
    TradeManagerEntry& e = sellBand();
    EXPECT_EQ(params().DHLRReverse, 1);
    EXPECT_EQ(params().DHLRTarget, 1.25);
    EXPECT_EQ(e.SLIncreaseQtyPercent, 25);
    EXPECT_EQ(block().sOpenFire_OrderInitiateType, QStringLiteral("SELL"));
    EXPECT_EQ(block().sOpenFire_DayHighPrice, 200);
    EXPECT_EQ(block().sOpenFire_DayHighRecrd, 3);
    EXPECT_DOUBLE_EQ(block().sOpenFire_LowPrice, 198);
    EXPECT_DOUBLE_EQ(params().DHLRThreshold_LowPrice, 197.8);
    expectLine(QStringLiteral("BAND-BREAK"), 198, breakout::kRed);
    expectText(QStringLiteral("BAND-BREAK"), QStringLiteral("SELL @ 198 <-> 197.8"));
    expectLine(QStringLiteral("BREAK-THS"), 197.8, 65535);
    expectMark(breakout::kPictureMarker, QStringLiteral("BAND-BREAK"), 3, 200, QStringLiteral("High Price : ACME @ 200"));
    expectSignal("", "", 0);
}

TEST_F(DHLReverseTest, SellInsideTheThresholdWithItsOwnTargetAndStop) {
    TradeManagerEntry& e = sellBand();
    robot.OrderProfitOn = false;
    robot.OrderRiskOn = false;
    barAt(197.9);
    expectSignal("SELL", "SELL", 5);
    expectMark(breakout::kSellSymbol, QStringLiteral("SELL"), 5, 197.9, QStringLiteral("Sell ACME @ 197.9"));
    // 197.90 x 1.25 % = 2.47375: 2.47, down to the tick 2.45.
    EXPECT_TRUE(e.TargetModified);
    EXPECT_DOUBLE_EQ(e.TargetPrice, 195.45);
    EXPECT_TRUE(e.StopLossModified);
    EXPECT_DOUBLE_EQ(e.StopLossPrice, 200);
    EXPECT_EQ(e.PLMode, EntryPLModes::ChartStrategy);
    // Only this entry manages them: the program's per-order settings stay off.
    EXPECT_FALSE(robot.OrderProfitOn);
    EXPECT_FALSE(robot.OrderRiskOn);
    EXPECT_TRUE(block().sOpenFire_OrderInitiateType.isEmpty());
    EXPECT_EQ(popups.size(), 1u);
    ASSERT_EQ(orders.calls.size(), 1u);
    EXPECT_EQ(orders.calls[0].side, QStringLiteral("SELL"));
}

TEST_F(DHLReverseTest, BeyondTheThresholdOnlyMarks) {
    sellBand();
    barAt(197.75);
    expectSignal("", "", 0);
    expectMark(breakout::kPictureMarker, breakout::kExitKey, 5, 197.75, QStringLiteral("THRESHOLD REACHED : ACME @ 197.75"));
    EXPECT_TRUE(orders.calls.empty());
    // Back inside the threshold the mark goes, and the side is still armed.
    barAt(197.9);
    expectSignal("SELL", "SELL", 6);
    EXPECT_EQ(object(breakout::kPictureMarker, breakout::kExitKey), nullptr);
}

TEST_F(DHLReverseTest, BuyBandFromTheDaysLow) {
    loadDays({{130, 131, 129, 130}}, {{125, 130, 123.45, 126}});
    bindEntry();
    full();
    newest();
    barAt(123.45);  // at the day's low: BUY armed
    EXPECT_EQ(block().sOpenFire_OrderInitiateType, QStringLiteral("BUY"));
    barAt(124);
    // 123.45 x 1 % = 1.2345, down to 1.20; the threshold 0.12345 down to 0.10.
    EXPECT_DOUBLE_EQ(block().sOpenFire_HighPrice, 124.65);
    EXPECT_DOUBLE_EQ(params().DHLRThreshold_HighPrice, 124.75);
    expectText(QStringLiteral("BAND-BREAK"), QStringLiteral("BUY @ 124.65 <-> 124.75"));
    expectMark(breakout::kPictureMarker, QStringLiteral("BAND-BREAK"), 3, 123.45,
               QStringLiteral("Low Price : ACME @ 123.45"));
}

TEST_F(DHLReverseTest, StopTradingPriceStopsAndExitsEveryBar) {
    loadDays({{180, 181, 179, 180}}, {{195, 199.5, 190, 199}});
    bindEntry();
    full();
    params().DHLRStopTrading = 199;  // set in the parameters dialog only
    newest();
    barAt(200);
    barAt(199.5);  // the band is due with the price at or above the stop-trading price
    EXPECT_EQ(block().sOpenFire_OrderInitiateType, QStringLiteral("STOP"));
    expectLine(QStringLiteral("STOP-TRADING"), 199, 65535);
    expectText(QStringLiteral("BAND-EXIT"), QStringLiteral("STOP @ 199"));
    expectSignal("EXIT", "-Exit-", 4);
    const std::vector<QString> drawn = snapshot();
    tick(199.6, 199.4, 199.4);
    EXPECT_EQ(snapshot(), drawn);
    barAt(199.2);
    expectSignal("EXIT", "-Exit-", 5);
    expectMark(breakout::kPictureMarker, breakout::kExitKey, 5, 199.2, QStringLiteral("STOP TRADING : ACME @ 199.2"));
}

TEST_F(DHLReverseTest, SettingsReachTheChartsOwnEntry) {
    writeStrategyIni("[DHL Reverse]\r\nReverse=2\r\nThreshold=0.5\r\nTarget=0\r\nSL Increase Qty=0\r\nOrder Directions=2\r\n");
    loadDays({{180, 181, 179, 180}}, {{195, 199.5, 190, 199}});
    TradeManagerEntry& e = bindEntry();
    full();
    EXPECT_EQ(e.OrderDirections, 2);
    EXPECT_EQ(e.SLIncreaseQtyPercent, 0);
    newest();  // the hand-over: an increase of 0 becomes 25
    EXPECT_EQ(params().DHLRSLIncreaseQtyPrc, 25);
    EXPECT_EQ(e.SLIncreaseQtyPercent, 25);
    // SELL only: the day's high arms SELL and its band is computed.
    barAt(200);
    barAt(199.5);
    EXPECT_DOUBLE_EQ(block().sOpenFire_LowPrice, 196);
    // Target 0: the entry's target stays 0.
    barAt(195.9);
    expectSignal("SELL", "SELL", 5);
    EXPECT_EQ(e.TargetPrice, 0);
    EXPECT_EQ(e.StopLossPrice, 200);
    // Element 0 of the table is never written.
    EXPECT_EQ(tradeManager.TradeManagerEntries[0].OrderDirections, 0);
}

}  // namespace
}  // namespace zentor::test
