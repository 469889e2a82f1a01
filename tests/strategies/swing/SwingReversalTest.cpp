// Swing Reversal on one chart: the settings read by the first full run only, the balancing bands
// and the reversal band on the 0.05 tick, breaks strictly beyond a band, the base price taken
// from an open position, a stopped entry, numbered marks, the entry's increment settings, a chart
// without an entry and a step that fails.

#include "tests/strategies/swing/SwingReversalFixture.h"

namespace zentor::test {
namespace {

constexpr std::uint32_t kSwrGreen = 65280;
constexpr std::uint32_t kSwrRed = 255;

// One chart, leg A.
class SwrSingleChart : public SwingReversalFixture {
public:
    // The chart of leg A at `price`, its entry 1 (robot on), the full run, then base price `base`.
    TradeManagerEntry& startSwr(double base, double price = 100, bool robot = true) {
        loadSwrLeg(legA, QStringLiteral("NIFTYCE"), price);
        TradeManagerEntry& e = bindSwrEntry(legA, 1, robot);
        swrFull(legA);
        swr(legA).sSwR_InitiateEntryPrice = base;
        return e;
    }
};

class SwingReversalTest : public SwrSingleChart, public ::testing::Test {};

TEST_F(SwingReversalTest, FullRunReadsTheSettingsOnceAndOnlyResets) {
    writeSwrIni("[Swing Reversal]\r\nEntry Type=1\r\nEntry Point=2.5pts\r\nSL Reversal Point=12\r\n"
                "Strategy Type=2\r\nIncrmnt Pattern=3\r\nIncrmnt Based Exit=1\r\nStrickPrice Type=NIFTY23DEC21000PE\r\n");
    loadSwrLeg(legA, QStringLiteral("NIFTYCE"), 100);
    bindSwrEntry(legA, 1);
    swrSignal(legA).StockTrend = QStringLiteral("SELL");
    swrSignal(legA).CurrentSignal = QStringLiteral("SELL");
    swrSignal(legA).CurrentSignalRecord = 2;
    swr(legA).sSwR_InitiateEntryPrice = 99;
    swr(legA).sSwR_EntryPrice = 98;
    swr(legA).sSwR_HighPrice = 101;
    swr(legA).sSwR_SignalType = QStringLiteral("BUY");
    swr(legA).sSwR_ChngOfTrend = 1;
    swrFull(legA);

    const SwingReversalParams& p = swr(legA);
    EXPECT_EQ(p.sSwR_EntryType, 1);
    EXPECT_DOUBLE_EQ(p.sSwR_EntryVal, 2.5);
    EXPECT_DOUBLE_EQ(p.sSwR_SLReversalVal, 12);
    EXPECT_EQ(p.sSwR_StrategyType, 2);
    EXPECT_EQ(p.sSwR_IncrmntStartNo, 1);
    EXPECT_EQ(p.sSwR_IncrmntMaxNo, 10);
    EXPECT_EQ(p.sSwR_IncrmntBasedExitStageNo, 15);
    EXPECT_EQ(p.sSwR_IncrmntBasedExit, 1);
    EXPECT_EQ(p.sSwR_StrickPriceType, QStringLiteral("NIFTY23DEC21000PE"));
    EXPECT_NE(p.sSwR_TmLoaded, 0);
    EXPECT_EQ(p.sSwR_EntryPrice, 0);
    EXPECT_EQ(p.sSwR_HighPrice, 0);
    EXPECT_TRUE(p.sSwR_SignalType.isEmpty());
    EXPECT_EQ(p.sSwR_ChngOfTrend, 0);
    // Neither the trend, the last signal nor the trader's base price change; nothing is drawn.
    expectSwrSignal(legA, "SELL", "SELL", 2);
    EXPECT_DOUBLE_EQ(p.sSwR_InitiateEntryPrice, 99);
    EXPECT_EQ(legA.window->StockChart.objects().size(), 0u);
    EXPECT_TRUE(orders.calls.empty());

    // Only the first full run of the window reads the file.
    writeSwrIni("[Swing Reversal]\r\nEntry Point=9\r\n");
    swrFull(legA);
    EXPECT_DOUBLE_EQ(swr(legA).sSwR_EntryVal, 2.5);
}

TEST_F(SwingReversalTest, DefaultsWithoutAFile) {
    startSwr(0);
    const SwingReversalParams& p = swr(legA);
    EXPECT_DOUBLE_EQ(p.sSwR_EntryVal, 5);
    EXPECT_DOUBLE_EQ(p.sSwR_SLReversalVal, 10);
    EXPECT_EQ(p.sSwR_StrickPriceType, QStringLiteral("-"));
    // Without a base price nothing starts.
    swrTick(legA, 120);
    EXPECT_EQ(p.sSwR_EntryPrice, 0);
    EXPECT_EQ(swrObject(legA, 604, QStringLiteral("SwR-UP")), nullptr);
    expectSwrSignal(legA, "", "", 0);
}

struct SwrBandCase {
    const char* name;
    QByteArray ini;
    double base;
    double up;
    double down;
};

TEST_F(SwingReversalTest, BalancingBandsOnTheTick) {
    const SwrBandCase cases[] = {
        {"points", "", 100, 102.5, 97.5},
        {"points, rounded down to the tick", "", 100.03, 102.5, 97.5},
        {"percent of the base", "[Swing Reversal]\r\nEntry Type=1\r\nEntry Point=2\r\n", 250, 252.5, 247.5},
        {"odd width", "[Swing Reversal]\r\nEntry Point=3.33\r\n", 100, 101.65, 98.3},
    };
    for (const SwrBandCase& k : cases) {
        SCOPED_TRACE(k.name);
        SwrSingleChart t;
        t.writeSwrIni(k.ini);
        t.startSwr(k.base);
        t.swrTick(t.legA, k.base);
        t.expectSwrBand(t.legA, "SwR-UP", k.up, kSwrGreen);
        t.expectSwrBand(t.legA, "SwR-DOWN", k.down, kSwrRed);
        EXPECT_EQ(t.swr(t.legA).sSwR_EntryCandle, 3);
        t.expectSwrSignal(t.legA, "", "", 0);
    }
}

TEST_F(SwingReversalTest, BreaksBeyondABandThenReversals) {
    TradeManagerEntry& e = startSwr(100);
    const std::uint32_t colour = legA.window->StockChart.LineColor;
    swrTick(legA, 102.5);  // on the band: nothing
    expectSwrSignal(legA, "", "", 0);
    EXPECT_TRUE(orders.calls.empty());
    swrTick(legA, 102.55);  // 0.05 above it: BUY at the bar's low
    expectSwrSignal(legA, "BUY", "BUY", 3);
    expectSwrMark(legA, QStringLiteral("BUY1"), 3, 100, QStringLiteral("Buy NIFTYCE @ 100"));
    EXPECT_EQ(swrObject(legA, 505, QStringLiteral("BUY1"))->picture, temp.path(QStringLiteral("\\Image\\BtBuy.bmp")));
    ASSERT_EQ(orders.calls.size(), 1u);
    EXPECT_EQ(orders.calls[0].side, QStringLiteral("BUY"));
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_FALSE(swrSignal(legA).MultipleExOnSameTrend);

    // No position yet: the reversal band below the base at the reversal distance.
    swrTick(legA, 103);
    expectSwrBand(legA, "SwR-UP", 0, kSwrGreen);
    expectSwrBand(legA, "SwR-DOWN", 90, kSwrRed);
    EXPECT_EQ(legA.window->StockChart.LineColor, colour);
    // The BUY is not repeated, and ticks add nothing.
    const auto objects = legA.window->StockChart.objects().size();
    for (double p : {104.0, 105.0, 104.5}) swrTick(legA, p);
    EXPECT_EQ(legA.window->StockChart.objects().size(), objects);
    EXPECT_EQ(popups.size(), 1u);

    swrBar(legA, 95, 90);  // on the band: nothing
    expectSwrSignal(legA, "BUY", "BUY", 3);
    swrTick(legA, 89.95);
    expectSwrSignal(legA, "SELL", "SELL", 4);
    expectSwrMark(legA, QStringLiteral("SELL2"), 4, 95, QStringLiteral("Sell NIFTYCE @ 95"));
    swrTick(legA, 89);
    expectSwrBand(legA, "SwR-UP", 110, kSwrGreen);
    expectSwrBand(legA, "SwR-DOWN", 0, kSwrRed);
    swrBar(legA, 110, 110.05);
    expectSwrSignal(legA, "BUY", "BUY", 5);
    expectSwrMark(legA, QStringLiteral("BUY3"), 5, 110, QStringLiteral("Buy NIFTYCE @ 110"));
    (void)e;
}

TEST_F(SwingReversalTest, AnOpenPositionGivesTheBaseAndTheReversalBandAtOnce) {
    TradeManagerEntry& e = startSwr(0, 205);
    e.PositionOpen = true;
    e.NetSide = QStringLiteral("BUY");
    e.NetPrice = 200;
    swrTick(legA, 205);
    EXPECT_DOUBLE_EQ(swr(legA).sSwR_EntryPrice, 200);
    EXPECT_DOUBLE_EQ(swr(legA).sSwR_InitiateEntryPrice, 200);
    expectSwrBand(legA, "SwR-UP", 0, kSwrGreen);
    expectSwrBand(legA, "SwR-DOWN", 190, kSwrRed);
    // The base follows the fills.
    e.NetPrice = 201.5;
    swrTick(legA, 205);
    expectSwrBand(legA, "SwR-DOWN", 191.5, kSwrRed);
    // A long is not bought again, even with a close above everything.
    swrTick(legA, 260);
    expectSwrSignal(legA, "", "", 0);
    swrTick(legA, 191.45);
    expectSwrSignal(legA, "SELL", "SELL", 3);
}

TEST_F(SwingReversalTest, AStoppedEntryDrawsBandsButNeitherSignalsNorTrades) {
    TradeManagerEntry& e = startSwr(100);
    e.TradingStopped = true;
    swrTick(legA, 110);
    expectSwrBand(legA, "SwR-UP", 102.5, kSwrGreen);
    expectSwrSignal(legA, "", "", 0);
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(SwingReversalTest, MarksAreNumberedAfterEverySymbolObject) {
    startSwr(100);
    ZentorChartX& s = legA.window->StockChart;
    s.AddSymbolObject(0, 100, 1, QStringLiteral("x.bmp"), QStringLiteral("USER1"), QString());
    s.AddSymbolObject(0, 100, 2, QStringLiteral("x.bmp"), QStringLiteral("BUY3"), QString());
    swrTick(legA, 103);
    // Two symbol objects make this the third; "BUY3" is taken, so it is the next free number.
    EXPECT_NE(swrObject(legA, 505, QStringLiteral("BUY4")), nullptr);
    EXPECT_EQ(swrObject(legA, 505, QStringLiteral("BUY3"))->record1, 2);
}

TEST_F(SwingReversalTest, TheEntryTakesTheIncrementSettingsOnce) {
    writeSwrIni("[Swing Reversal]\r\nIncrmnt Pattern=2\r\nIncrmnt StartStageNo=3\r\nIncrmnt MaxStageNo=7\r\n"
                "Incrmnt Based Exit=1\r\nIncrmnt Based Exit StageNo=9\r\nOrder Directions=1\r\n");
    TradeManagerEntry& e = startSwr(0);
    // The full run loaded the settings; the next run copies them.
    swrTick(legA, 100);
    EXPECT_TRUE(e.IncrementOn);
    EXPECT_EQ(e.IncrementType, 3);
    EXPECT_EQ(e.IncrementPattern, 2);
    EXPECT_EQ(e.IncrementStartNo, 3);
    EXPECT_EQ(e.IncrementMaxStage, 7);
    EXPECT_TRUE(e.IncrementStopOn);
    EXPECT_EQ(e.IncrementStopStage, 9);
    EXPECT_EQ(e.OrderDirections, 1);
    // The trader's later change in the trade manager stays.
    e.IncrementPattern = 5;
    swrTick(legA, 100);
    EXPECT_EQ(e.IncrementPattern, 5);
}

TEST_F(SwingReversalTest, AChartWithoutAnEntrySignalsAndNeverWritesEntryZero) {
    writeSwrIni("[Swing Reversal]\r\nIncrmnt Pattern=2\r\nOrder Directions=2\r\n");
    loadSwrLeg(legA, QStringLiteral("NIFTYCE"), 100);
    swrFull(legA);
    swr(legA).sSwR_InitiateEntryPrice = 100;
    swrTick(legA, 103);
    expectSwrSignal(legA, "BUY", "BUY", 3);
    EXPECT_TRUE(orders.calls.empty());
    const TradeManagerEntry& zero = tradeManager.TradeManagerEntries[0];
    EXPECT_FALSE(zero.IncrementOn);
    EXPECT_EQ(zero.IncrementPattern, 0);
    EXPECT_EQ(zero.OrderDirections, 0);
    // A paired chart whose link names no entry reads a blank partner and writes nothing.
    swr(legA).sSwR_OptionSpread = 1;
    swrFull(legA);
    swrTick(legA, 100);
    EXPECT_EQ(tradeManager.upperBound(), 0);
    EXPECT_FALSE(zero.PairArmed);
    EXPECT_EQ(zero.PairActiveID, 0);
}

TEST_F(SwingReversalTest, AFailingStepEndsTheRunWithoutOrderAndIsLoggedOncePerMinute) {
    startSwr(100);
    legA.window->scrip.TradeManagerID = 7;  // beyond the table
    for (double p : {110.0, 111.0, 112.0}) swrTick(legA, p);
    expectSwrSignal(legA, "", "", 0);
    EXPECT_TRUE(orders.calls.empty());
    EXPECT_TRUE(popups.empty());
    const QString log = swrErrorLog();
    EXPECT_EQ(log.count(QStringLiteral("Chart>>SwingReversalStrategy... : ")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(",ErrNo: 9")));
    clock.advance(std::chrono::minutes(1));
    swrTick(legA, 113);
    EXPECT_EQ(swrErrorLog().count(QStringLiteral("Chart>>SwingReversalStrategy... : ")), 2);
}

}  // namespace
}  // namespace zentor::test
