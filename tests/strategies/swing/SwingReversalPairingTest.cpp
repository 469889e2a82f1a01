// The option pairing of Swing Reversal on two chart windows over one trade-manager table: the
// balance start, the inactive leg, the "Swing (Pair)" hand-over, and a "Straddle & Strangle" cycle
// through its hand-over, its exit and the stop of both legs. The charts never call each other: each
// reads what the other wrote into the entries on its own next newest-bar run.

#include "tests/strategies/swing/SwingReversalFixture.h"

namespace zentor::test {
namespace {

class SwingReversalPairingTest : public SwingReversalFixture, public ::testing::Test {
public:
    // Call leg A (entry 1, active) at `callPrice` and put leg B (entry 2) at `putPrice`, linked as
    // the parameters dialog links them, with strategy type `type`, both charts after a full run.
    // Both legs trade one direction, as the dialog links them (buying the call and the put).
    void pairLegs(std::int32_t type, double callPrice, double putPrice, std::int32_t directionsA = 1,
                  std::int32_t directionsB = 1) {
        writeSwrIni(QByteArray("[Swing Reversal]\r\nOption Spread=1\r\nStrategy Type=") + QByteArray::number(type) +
                    "\r\n");
        loadSwrLeg(legA, QStringLiteral("NIFTYCE"), callPrice);
        loadSwrLeg(legB, QStringLiteral("NIFTYPE"), putPrice);
        bindSwrEntry(legA, 1);
        bindSwrEntry(legB, 2);
        TradeManagerEntry& a = tradeManager.at(1);
        TradeManagerEntry& b = tradeManager.at(2);
        a.PairMode = b.PairMode = 1;
        a.PairOn = b.PairOn = true;
        a.PairTradeManagerID = 2;
        a.PairScripID = 2;
        b.PairTradeManagerID = 1;
        b.PairScripID = 1;
        a.PairActiveID = 1;
        b.PairActiveID = 0;
        a.OrderDirections = directionsA;
        b.OrderDirections = directionsB;
        // The increment settings are the dialog's, so the strategy keeps the directions above.
        a.IncrementType = b.IncrementType = 3;
        swrFull(legA);
        swrFull(legB);
    }
    TradeManagerEntry& a() { return tradeManager.at(1); }
    TradeManagerEntry& b() { return tradeManager.at(2); }

    // The trade manager fills an order of the leg: its entry holds the position.
    static void fill(TradeManagerEntry& e, const char* side, double price) {
        e.PositionOpen = true;
        e.NetSide = QLatin1String(side);
        e.NetPrice = price;
    }
    static void flat(TradeManagerEntry& e) {
        e.PositionOpen = false;
        e.NetSide.clear();
        e.NetPrice = 0;
    }
};

TEST_F(SwingReversalPairingTest, TheActiveLegStartsWhenTheLegsComeWithinTheBalancingWidth) {
    pairLegs(1, 107, 97.1);
    swrTick(legA, 107);
    EXPECT_EQ(swr(legA).sSwR_EntryPrice, 0);  // 9.9 apart: it waits
    swrBar(legA, 101, 101.2);                 // 4.1 apart, within 5
    EXPECT_DOUBLE_EQ(swr(legA).sSwR_EntryPrice, 101.2);
    EXPECT_DOUBLE_EQ(swr(legA).sSwR_InitiateEntryPrice, 101.2);
    EXPECT_EQ(swr(legA).sSwR_EntryCandle, 4);
    expectSwrMark(legA, QStringLiteral("USER1"), 4, 101, QStringLiteral("Order Ready to Initiate NIFTYCE @ 101"));
    expectSwrBand(legA, "SwR-UP", 103.7, 65280);
    expectSwrBand(legA, "SwR-DOWN", 98.7, 255);
    // Started once: further ticks place no second mark.
    swrTick(legA, 101.3);
    EXPECT_EQ(legA.window->StockChart.GetObjectCount(505), 1);

    // The inactive leg never starts by itself and shows no bands, even with a base price.
    swrTick(legB, 97.1);
    EXPECT_EQ(swr(legB).sSwR_EntryPrice, 0);
    swr(legB).sSwR_EntryPrice = 97;
    swr(legB).sSwR_BrkProcess = -1;
    swrTick(legB, 120);
    expectSwrBand(legB, "SwR-UP", 0, 65280);
    expectSwrBand(legB, "SwR-DOWN", 0, 255);
    expectSwrSignal(legB, "", "", 0);
}

TEST_F(SwingReversalPairingTest, ThresholdInPercentOfTheLegsClose) {
    pairLegs(1, 101.2, 96.16);
    swr(legA).sSwR_EntryType = 1;
    swrTick(legA, 101.2);  // 5 % of 101.20 is 5.06, the legs are 5.04 apart
    EXPECT_DOUBLE_EQ(swr(legA).sSwR_EntryPrice, 101.2);
}

TEST_F(SwingReversalPairingTest, WithoutAQuoteOfTheOtherLegNothingStarts) {
    pairLegs(1, 100, 100);
    quotes.SymbolAt(2)->LastPrice = 0;
    swrTick(legA, 100);
    EXPECT_EQ(swr(legA).sSwR_EntryPrice, 0);
}

TEST_F(SwingReversalPairingTest, SwingPairHandsTheTradeOverOnASignalAgainstTheLegsDirection) {
    pairLegs(1, 100, 100);  // both legs buy only
    swrTick(legA, 100);      // started at 100: bands 102.5 / 97.5
    swrTick(legA, 97.45);    // SELL on A, against its direction
    expectSwrSignal(legA, "SELL", "SELL", 3);
    expectSwrMark(legA, QStringLiteral("SELL2"), 3, 100, QStringLiteral("Sell NIFTYCE @ 100"));
    EXPECT_EQ(a().PairActiveID, 0);
    EXPECT_FALSE(a().PairArmed);
    EXPECT_EQ(b().PairActiveID, 2);
    EXPECT_TRUE(b().PairArmed);
    EXPECT_EQ(b().PairNextSide, QStringLiteral("BUY"));
    // B has seen nothing yet; it takes the trade on its own next run, with no band broken.
    expectSwrSignal(legB, "", "", 0);
    swrBar(legB, 100, 100.2);
    expectSwrSignal(legB, "BUY", "BUY", 4);
    expectSwrMark(legB, QStringLiteral("BUY1"), 4, 100, QStringLiteral("Buy NIFTYPE @ 100"));
    EXPECT_FALSE(b().PairArmed);
    EXPECT_DOUBLE_EQ(swr(legB).sSwR_EntryPrice, 100.2);
    EXPECT_TRUE(swrSignal(legB).MultipleExOnSameTrend);
    EXPECT_TRUE(swr(legB).sSwR_SignalType.isEmpty());
    // A BUY is B's own direction: B stays the active leg.
    EXPECT_EQ(b().PairActiveID, 2);
    EXPECT_FALSE(a().PairArmed);
    // A, now inactive and flat, shows no bands and stays quiet.
    swrTick(legA, 80);
    expectSwrBand(legA, "SwR-UP", 0, 65280);
    expectSwrBand(legA, "SwR-DOWN", 0, 255);
    expectSwrSignal(legA, "SELL", "SELL", 3);
}

TEST_F(SwingReversalPairingTest, StraddleHandsOverExitsAndStopsBothLegs) {
    pairLegs(2, 100, 100);
    swrTick(legA, 100);
    swrTick(legA, 102.55);  // BUY on A: handed to B as BUY
    expectSwrSignal(legA, "BUY", "BUY", 3);
    EXPECT_TRUE(b().PairArmed);
    EXPECT_EQ(b().PairNextSide, QStringLiteral("BUY"));

    fill(a(), "BUY", 102.55);
    swrTick(legA, 102.6);  // A holds its own side: the active leg, entered in this cycle
    EXPECT_EQ(a().PairActiveID, 1);
    EXPECT_TRUE(a().PairHold);
    EXPECT_EQ(a().TrendText, QStringLiteral("BUY"));
    EXPECT_TRUE(b().PairArmed);

    swrTick(legB, 99);  // B takes the BUY while A holds its position
    expectSwrSignal(legB, "BUY", "BUY", 3);
    fill(b(), "BUY", 99);
    swrTick(legB, 99.1);
    EXPECT_TRUE(b().PairHold);

    // B goes flat (its own reversal closed it): A exits on its next run.
    flat(b());
    swrBar(legA, 102.6, 102.7);
    expectSwrSignal(legA, "BUY", "EXIT", 4);
    expectSwrMark(legA, QStringLiteral("USER3"), 4, 102.7, QStringLiteral("EXIT NIFTYCE @ 102.7"));
    EXPECT_EQ(swrObject(legA, 505, QStringLiteral("USER3"))->picture,
              temp.path(QStringLiteral("\\Image\\ExitBuy.bmp")));
    EXPECT_TRUE(swr(legA).sSwR_SignalType.isEmpty());
    EXPECT_FALSE(swrSignal(legA).MultipleExOnSameTrend);

    // B, flat after both took part, stops; A still holds, so B stays marked as entered.
    swrTick(legB, 99.2);
    EXPECT_TRUE(b().TradingStopped);
    EXPECT_EQ(b().StopCode, 10);
    EXPECT_TRUE(b().PairHold);
    // A closes: it stops too, and with both flat the cycle's marks clear.
    flat(a());
    swrTick(legA, 102.7);
    EXPECT_TRUE(a().TradingStopped);
    EXPECT_EQ(a().StopCode, 10);
    EXPECT_FALSE(a().PairHold);
    const TradeManagerEntry& zero = tradeManager.TradeManagerEntries[0];
    EXPECT_FALSE(zero.PairArmed);
    EXPECT_FALSE(zero.TradingStopped);
}

}  // namespace
}  // namespace zentor::test
