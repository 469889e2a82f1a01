#include "strategies/framework/CandleHelpers.h"

#include "chart/window/ChartWindowState.h"
#include "tests/strategies/ErrorNumber.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

using testing::errorOf;

struct Ohlc {
    double open, high, low, close;
};

class CandleHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { requests.ChartInterval = 5; }

    // Puts a candle and the one before it into a slot, as the calling strategies do.
    void candle(int slot, Ohlc prev, Ohlc cur) {
        CandleAttrib& e = helpers.CandleAttribs[static_cast<std::size_t>(slot)];
        e.PrevOpen = prev.open;
        e.PrevHigh = prev.high;
        e.PrevLow = prev.low;
        e.PrevClose = prev.close;
        e.Open = cur.open;
        e.High = cur.high;
        e.Low = cur.low;
        e.Close = cur.close;
        e.CurPrice = cur.close;
    }

    ChartSignalState signal;
    ChartRequests requests;
    CandleHelpers helpers{signal, requests};
};

TEST_F(CandleHelpersTest, TrendActionStatusFromTrendAndSignal) {
    const struct {
        const char* trend;
        const char* current;
        int status;
    } cases[] = {{"BUY", "BUY", 1},  {"BUY", "EXIT", 2}, {"SELL", "SELL", 3}, {"SELL", "EXIT", 4},
                 {"BUY", "SELL", 0}, {"", "", 0},        {"buy", "buy", 0},   {"DLTNTRL", "EXIT", 0}};
    for (const auto& c : cases) {
        signal.StockTrend = QLatin1String(c.trend);
        signal.CurrentSignal = QLatin1String(c.current);
        EXPECT_EQ(helpers.GetTrendActionStatus(), c.status) << c.trend << "/" << c.current;
    }
}

// Candles from the reversal table, each with its previous candle: kinds, tails and body, the
// buyer/seller side, the status, the harami test and the reversal code.
TEST_F(CandleHelpersTest, CandleClassificationGoldenTable) {
    const struct {
        const char* what;
        Ohlc prev, cur;
        int kind, prevKind;
        double upper, lower, body;
        int buyerSeller, status;
        bool harami;
        int reversal;
    } cases[] = {
        {"bearish engulfing", {100, 104, 99, 103}, {104, 105, 98, 99}, 3, 2, 1, 1, 5, 3, 2, false, 1},
        {"bullish engulfing", {103, 104, 99, 100}, {99, 106, 98.5, 105}, 2, 3, 1, 0.5, 6, 3, 2, false, 2},
        {"bearish harami", {100, 106, 99, 105}, {104, 104.5, 101, 102}, 3, 2, 0.5, 1, 2, 3, 2, true, 1},
        {"bullish harami", {103, 103.5, 99, 100}, {100.5, 104, 100.2, 101}, 2, 3, 3, 0.3, 0.5, 2, 3, true, 2},
        {"bullish run",
         {100, 102, 99.5, 101.5},
         {101.5, 104, 101, 103.75},
         2,
         2,
         0.25,
         0.5,
         2.25,
         3,
         2,
         false,
         8},
        {"bullish inside", {100, 106, 99, 105}, {101, 103, 100.5, 102}, 2, 2, 1, 0.5, 1, 3, 1, true, 5},
        {"bearish run", {105, 105.5, 101, 102}, {102, 102.2, 97, 98}, 3, 3, 0.2, 1, 4, 3, 2, false, 9},
        {"bearish inside", {106, 107, 99, 100}, {104, 104.5, 101.5, 102}, 3, 3, 0.5, 0.5, 2, 3, 2, true, 6},
        {"doji after bullish", {100, 102, 99, 101}, {101, 103, 98, 101}, 1, 2, 2, 3, 0, 1, 4, true, 7},
        {"two doji", {100, 101, 99, 100}, {100, 100.5, 99.8, 100}, 1, 1, 0.5, 0.2, 0, 2, 4, true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        helpers.CandleAttribs[2] = CandleAttrib{};
        candle(2, c.prev, c.cur);
        helpers.GetCandleToUpperLowerTail(2);
        helpers.GetCandleToBuyerSeller(2);
        helpers.GetCandleStatusFromAttrib(2);
        helpers.TrendReversalStatus(2);
        const CandleAttrib& e = helpers.CandleAttribs[2];
        EXPECT_EQ(e.Kind, c.kind);
        EXPECT_EQ(e.PrevKind, c.prevKind);
        EXPECT_DOUBLE_EQ(e.UpperTail, c.upper);
        EXPECT_DOUBLE_EQ(e.LowerTail, c.lower);
        EXPECT_DOUBLE_EQ(e.Body, c.body);
        EXPECT_EQ(e.BuyerSeller, c.buyerSeller);
        EXPECT_EQ(e.Status, c.status);
        EXPECT_EQ(e.IsHarami, c.harami);
        EXPECT_EQ(e.ReversalStatus, c.reversal);
    }
    // The previous candle goes through the same table: the last one, a doji, has absolute tails.
    const CandleAttrib& last = helpers.CandleAttribs[2];
    EXPECT_DOUBLE_EQ(last.PrevUpperTail, 1);
    EXPECT_DOUBLE_EQ(last.PrevLowerTail, 1);
    EXPECT_DOUBLE_EQ(last.PrevBody, 0);

    // A slot without a close is left alone; a slot outside 0 to 4 is an error for the caller.
    helpers.CandleAttribs[3] = CandleAttrib{};
    candle(3, {100, 101, 99, 100}, {100, 101, 99, 0});
    helpers.GetCandleToUpperLowerTail(3);
    EXPECT_EQ(helpers.CandleAttribs[3].Kind, 0);
    EXPECT_EQ(helpers.CandleAttribs[3].PrevKind, 0);
    EXPECT_EQ(errorOf([&] { helpers.GetCandleToUpperLowerTail(5); }), 9);
    EXPECT_EQ(errorOf([&] { helpers.TrendReversalStatus(-1); }), 9);
}

TEST_F(CandleHelpersTest, PositionOfACloseInTenthsOfABand) {
    // Band 100 to 110: ten steps of 1 counted down from the high.
    const struct {
        double close;
        int position, steps;
    } cases[] = {
        {110, 5, 1},                                 // on the high
        {108, 1, 2},    {107, 1, 3}, {106.5, 2, 4},  // 3.5 rounds to the even 4
        {105.5, 2, 4},                               // 4.5 rounds to the even 4
        {103, 2, 7},    {102, 3, 8}, {101, 3, 9},
        {100.5, 5, 10}, {99, 5, 11}, {98.5, 4, 12},  // more than 11 steps below the high
        {109.5, 5, 0},                               // 0.5 rounds to 0
        {110.5, 5, 0},                               // -0.5 rounds to 0
        {111, 5, -1},                                // one step above the high
        {111.5, 4, -2},                              // more than one step above it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(helpers.GetLTPPositionInBand(110, 100, c.close, 4), c.position) << c.close;
        EXPECT_EQ(helpers.PriceBands[4].Position, c.position) << c.close;
        EXPECT_EQ(helpers.PriceBands[4].StepCount, c.steps) << c.close;
    }
    EXPECT_DOUBLE_EQ(helpers.PriceBands[4].Height, 10);
    EXPECT_DOUBLE_EQ(helpers.PriceBands[4].Step, 1);

    // A band whose height rounds to 0.04 steps by 0.004.
    EXPECT_EQ(helpers.GetLTPPositionInBand(100.043, 100.001, 100.03, 0), 1);  // 0.01 / 0.004 = 2.5 -> 2
    EXPECT_DOUBLE_EQ(helpers.PriceBands[0].Height, 0.04);
    EXPECT_DOUBLE_EQ(helpers.PriceBands[0].Step, 0.004);
    EXPECT_EQ(helpers.PriceBands[0].StepCount, 2);

    // An empty band gives 0 and keeps its last position.
    EXPECT_EQ(helpers.GetLTPPositionInBand(100, 100, 100, 4), 0);
    EXPECT_EQ(helpers.PriceBands[4].Position, 4);
    EXPECT_EQ(errorOf([&] { helpers.GetLTPPositionInBand(110, 100, 105, 6); }), 9);
}

TEST_F(CandleHelpersTest, BandsWidenAndBandOneMovesIntoBandTwo) {
    const struct {
        double high, low;
        int record;
    } candles[] = {{105, 100, 10}, {106, 101, 11}, {104, 99, 12}, {105.5, 99.5, 13}};
    for (const auto& c : candles) helpers.GetBandHighLowAll(c.high, c.low, c.record, 1);
    PriceBand& one = helpers.PriceBands[1];
    EXPECT_EQ(one.High, 106);
    EXPECT_EQ(one.HighRecord, 11);
    EXPECT_EQ(one.Low, 99);
    EXPECT_EQ(one.LowRecord, 12);

    // Type 2 takes band 1 over; band 1's prices empty but its records stay.
    helpers.GetBandHighLowAll(200, 1, 14, 2);
    const PriceBand& two = helpers.PriceBands[2];
    EXPECT_EQ(two.High, 106);
    EXPECT_EQ(two.HighRecord, 11);
    EXPECT_EQ(two.Low, 99);
    EXPECT_EQ(two.LowRecord, 12);
    EXPECT_EQ(one.High, 0);
    EXPECT_EQ(one.Low, 0);
    EXPECT_EQ(one.HighRecord, 11);
    EXPECT_EQ(one.LowRecord, 12);

    // The next widening of band 1 starts from the next candle.
    helpers.GetBandHighLowAll(103, 102, 15, 1);
    EXPECT_EQ(one.High, 103);
    EXPECT_EQ(one.HighRecord, 15);
    EXPECT_EQ(one.Low, 102);
    EXPECT_EQ(one.LowRecord, 15);
    EXPECT_EQ(errorOf([&] { helpers.GetBandHighLowAll(1, 1, 1, 6); }), 9);

    // The signal band starts only from a candle with both prices, then widens.
    helpers.GetSignalHHLLBand(0, 98, 20);
    EXPECT_EQ(helpers.SignalHH, 0);
    helpers.GetSignalHHLLBand(104, 100, 21);
    helpers.GetSignalHHLLBand(103, 99, 22);
    helpers.GetSignalHHLLBand(105, 101, 23);
    EXPECT_EQ(helpers.SignalHH, 105);
    EXPECT_EQ(helpers.SignalHHRecord, 23);
    EXPECT_EQ(helpers.SignalLL, 99);
    EXPECT_EQ(helpers.SignalLLRecord, 22);

    // The trade band and the run band widen together; a cleared trade band starts again alone.
    helpers.GetBandHighLow(104, 100, 30);
    helpers.GetBandHighLow(106, 101, 31);
    helpers.TradeBandHigh = helpers.TradeBandLow = 0;
    helpers.GetBandHighLow(103, 102, 32);
    EXPECT_EQ(helpers.TradeBandHigh, 103);
    EXPECT_EQ(helpers.TradeBandLow, 102);
    EXPECT_EQ(helpers.TradeBandHighRecord, 32);
    EXPECT_EQ(helpers.RunBandHigh, 106);
    EXPECT_EQ(helpers.RunBandHighRecord, 31);
    EXPECT_EQ(helpers.RunBandLow, 100);
    EXPECT_EQ(helpers.RunBandLowRecord, 30);
}

TEST_F(CandleHelpersTest, NearestTargetAndStopLossMoveOnlyTowardsThePrice) {
    const struct {
        bool target;
        const char* trend;
        double start;
        double candidates[5];
        double level;
    } cases[] = {
        // BUY target: the lowest candidate above the price, below the projection.
        {true, "BUY", 110, {105, 99, 108, 0, 103}, 103},
        {true, "BUY", 0, {105, 99, 108, 0, 103}, 0},  // no projection: nothing can replace it
        {true, "BUY", 104, {105, 99, 108, -1, 106}, 104},
        // SELL target: the highest candidate below the price, above the projection.
        {true, "SELL", 90, {95, 101, 92, 0, 97}, 97},
        // Stop losses: the nearest level on the losing side.
        {false, "BUY", 95, {97, 101, 98.5, 0, -1}, 98.5},
        {false, "SELL", 105, {103, 99, 102, 0, 104}, 102},
        {false, "SELL", 0, {103, 99, 102, 0, 104}, 0},
        {true, "EXIT", 110, {105, 99, 108, 0, 103}, 0},
        {false, "", 95, {97, 101, 98.5, 0, 99}, 0},
    };
    for (const auto& c : cases) {
        const QString trend = QLatin1String(c.trend);
        const double* x = c.candidates;
        const double level =
            c.target
                ? CandleHelpers::GetNearestTargetPrice(100, trend, c.start, x[0], x[1], x[2], x[3], x[4])
                : CandleHelpers::GetNearestStoplossPrice(100, trend, c.start, x[0], x[1], x[2], x[3], x[4]);
        EXPECT_EQ(level, c.level) << (c.target ? "target " : "stop ") << c.trend << " from " << c.start;
    }
}

TEST_F(CandleHelpersTest, RetracementKeepsTheDeepestPerSlot) {
    EXPECT_EQ(helpers.GetSignalRetracement(QStringLiteral("BUY"), 105, 1), 0);  // no signal band yet
    helpers.SignalHH = 110;
    helpers.SignalLL = 100;
    helpers.RetracementSlot = 3;
    EXPECT_DOUBLE_EQ(helpers.GetSignalRetracement(QStringLiteral("BUY"), 107.5, 5), 25);
    EXPECT_DOUBLE_EQ(helpers.GetSignalRetracement(QStringLiteral("BUY"), 108, 6), 20);  // shallower
    EXPECT_DOUBLE_EQ(helpers.RetracementMax[3], 2.5);
    EXPECT_EQ(helpers.RetracementClose[3], 107.5);
    EXPECT_EQ(helpers.RetracementRecord[3], 5);
    EXPECT_DOUBLE_EQ(helpers.RetracementPct[3], 25);

    helpers.RetracementSlot = 4;
    EXPECT_DOUBLE_EQ(helpers.GetSignalRetracement(QStringLiteral("SELL"), 104, 7), 40);
    EXPECT_EQ(helpers.RetracementRecord[4], 7);
    EXPECT_EQ(helpers.GetSignalRetracement(QStringLiteral("EXIT"), 104, 8), 0);
    EXPECT_EQ(helpers.RetracementRecord[4], 7);

    helpers.RetracementSlot = 6;
    EXPECT_EQ(errorOf([&] { helpers.GetSignalRetracement(QStringLiteral("BUY"), 107, 9); }), 9);
}

TEST_F(CandleHelpersTest, TradeStrengthAgainstTheRunBand) {
    helpers.RunBandHigh = 110;
    helpers.RunBandLow = 100;
    const struct {
        double range;
        int strength;
    } cases[] = {{9, 1}, {8, 2}, {4.5, 2}, {4, 3}, {1.5, 3}, {1, 4}, {0, 4}};
    for (const auto& c : cases) {
        candle(1, {}, {100, 100 + c.range, 100, 100});
        helpers.CandleTradeStrength(1);
        EXPECT_EQ(helpers.CandleAttribs[1].TradeStrength, c.strength) << c.range;
    }
    helpers.RunBandLow = 110;
    EXPECT_EQ(errorOf([&] { helpers.CandleTradeStrength(1); }), 11);
}

TEST_F(CandleHelpersTest, ReferenceRangePositionAttributesAndVolatility) {
    CandleAttrib& e = helpers.CandleAttribs[0];
    EXPECT_EQ(helpers.GetCandleToLTPPosition(0, 105), 0);  // no reference range yet
    e.RefHigh = 110;
    e.RefLow = 100;
    const struct {
        double close, position;
    } positions[] = {{110, 1}, {108, 2}, {105.5, 4}, {100, 10}, {99, 10}, {111, 1}};
    for (const auto& p : positions)
        EXPECT_EQ(helpers.GetCandleToLTPPosition(0, p.close), p.position) << p.close;
    EXPECT_DOUBLE_EQ(e.RefStep, 1);

    // The current range against the reference range.
    e = CandleAttrib{};
    const struct {
        double rangeHigh, rangeLow;
        int attribute;
        double refHigh, refLow;
    } steps[] = {
        {0, 0, 2, 105, 100},      // empty reference: the candle's own range becomes it (outside)
        {104, 101, 1, 105, 100},  // inside
        {106, 101, 3, 106, 101},  // above
        {105, 99, 4, 105, 99},    // below
        {107, 98, 2, 107, 98},    // outside on both sides
    };
    for (const auto& s : steps) {
        e.High = 105;
        e.Low = 100;
        e.RangeHigh = s.rangeHigh;
        e.RangeLow = s.rangeLow;
        EXPECT_EQ(helpers.GetCandleAttributes(0), 0);
        EXPECT_EQ(e.RangeAttribute, s.attribute) << s.rangeHigh << "/" << s.rangeLow;
        EXPECT_EQ(e.RefHigh, s.refHigh);
        EXPECT_EQ(e.RefLow, s.refLow);
    }
    e.High = 0;
    e.RangeAttribute = 0;
    helpers.GetCandleAttributes(0);
    EXPECT_EQ(e.RangeAttribute, 0);

    // Smallest and largest candle range seen.
    for (const Ohlc c :
         {Ohlc{0, 103, 100.5, 0}, Ohlc{0, 104, 100, 0}, Ohlc{0, 101.25, 100, 0}, Ohlc{0, 0, 0, 0}}) {
        e.High = c.high;
        e.Low = c.low;
        helpers.GetCandleVolatile(0);
    }
    EXPECT_DOUBLE_EQ(e.MinRange, 1.25);
    EXPECT_DOUBLE_EQ(e.MaxRange, 4);
}

TEST_F(CandleHelpersTest, ProjectedLineAndItsTime) {
    const dt::OleDate t14 = *dt::fromParts(2026, 3, 2, 10, 25);
    EXPECT_DOUBLE_EQ(helpers.ProjectLinePrice(10, 14, 16, 100, 102, t14), 103);
    EXPECT_DOUBLE_EQ(helpers.ProjSlope, 0.5);
    EXPECT_DOUBLE_EQ(helpers.ProjPrice, 103);
    EXPECT_EQ(helpers.ProjRecord, 16);
    EXPECT_EQ(dt::formatDateTime(helpers.ProjTime),
              QStringLiteral("02/03/2026 10:35:00"));  // two 5-minute bars

    // Equal records divide by 1; the slope rounds its half to even.
    EXPECT_DOUBLE_EQ(helpers.ProjectLinePrice(10, 10, 12, 100, 101.5, t14), 103);
    EXPECT_DOUBLE_EQ(helpers.ProjectLinePrice(1, 3, 5, 100, 100.05, t14), 100.08);  // slope 0.025 -> 0.02
    EXPECT_EQ(dt::formatDateTime(helpers.ProjTime), QStringLiteral("02/03/2026 10:35:00"));
    // A point behind the newest one lies back in time.
    helpers.ProjectLinePrice(5, 6, 3, 98.5, 107.5, t14);
    EXPECT_DOUBLE_EQ(helpers.ProjPrice, 80.5);
    EXPECT_EQ(dt::formatDateTime(helpers.ProjTime), QStringLiteral("02/03/2026 10:10:00"));
}

TEST_F(CandleHelpersTest, StepOfAPriceInsideABand) {
    const struct {
        double price, bottom, top;
        int step;
    } cases[] = {
        {110, 100, 110, 10},     {109, 100, 110, 10},  // a shared end goes to the higher step
        {108.5, 100, 110, 9},    {101, 100, 110, 2},   {100.5, 100, 110, 1}, {100, 100, 110, 1},
        {110.01, 100, 110, 0},   {99.99, 100, 110, 0}, {105, 110, 100, 0},  // bottom above top: inverted
        {99.83, 99.2, 99.9, 10},  // on the lower end of step 10, where 99.9 - 0.07 is not exact in binary
        {99.5, 99.2, 99.9, 5},   {100, 100, 100, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CandleHelpers::GetBandStepPosition(c.price, c.bottom, c.top), c.step)
            << c.price << " in " << c.bottom << ".." << c.top;
    }
}

// A candle-attribute strategy stepping through slot 0: a bullish engulfing candle opens a BUY, a
// bullish run on it projects from band 1's low and turns the signal to EXIT, and nothing further
// happens while the exit stands; a SELL run projects from band 1's high.
TEST_F(CandleHelpersTest, StrategyStatusStepGoldenWalk) {
    const dt::OleDate t5 = *dt::fromParts(2026, 3, 2, 9, 40);
    const dt::OleDate t6 = *dt::fromParts(2026, 3, 2, 9, 45);
    CandleAttrib& e = helpers.CandleAttribs[0];
    auto step = [&](Ohlc prev, Ohlc cur, int record, dt::OleDate time) {
        candle(0, prev, cur);
        e.Record = record;
        e.CandleTime = time;
        helpers.GetCandleToUpperLowerTail(0);
        helpers.GetStatergyInitStatus(0);
    };

    // A reversal code 7 leaves the trend and widens band 3 only.
    step({100, 102, 99, 101}, {101, 103, 98, 101}, 4, t5);
    EXPECT_EQ(e.ReversalStatus, 7);
    EXPECT_TRUE(signal.StockTrend.isEmpty());
    EXPECT_EQ(helpers.PriceBands[3].High, 103);
    EXPECT_EQ(helpers.PriceBands[1].High, 0);

    step({103, 104, 99, 100}, {99, 106, 98.5, 105}, 5, t5);
    EXPECT_EQ(e.ReversalStatus, 2);
    EXPECT_EQ(signal.StockTrend, QStringLiteral("BUY"));
    EXPECT_EQ(signal.CurrentSignal, QStringLiteral("BUY"));
    EXPECT_EQ(helpers.PriceBands[1].High, 106);
    EXPECT_EQ(helpers.PriceBands[1].Low, 98.5);
    EXPECT_EQ(helpers.PriceBands[1].LowRecord, 5);

    step({99, 106, 98.5, 105}, {105, 108, 104.5, 107.5}, 6, t6);
    EXPECT_EQ(e.ReversalStatus, 8);
    EXPECT_DOUBLE_EQ(helpers.ProjSlope, 9);
    EXPECT_DOUBLE_EQ(helpers.ProjPrice, 80.5);
    EXPECT_EQ(helpers.ProjRecord, 3);
    EXPECT_EQ(signal.StockTrend, QStringLiteral("BUY"));
    EXPECT_EQ(signal.CurrentSignal, QStringLiteral("EXIT"));
    EXPECT_EQ(helpers.PriceBands[1].High, 108);
    EXPECT_EQ(helpers.PriceBands[1].HighRecord, 6);
    EXPECT_EQ(helpers.PriceBands[3].High, 108);

    // With the exit standing the step only classifies slot 0.
    step({105, 108, 104.5, 107.5}, {107.5, 112, 107, 111}, 7, t6);
    EXPECT_EQ(helpers.PriceBands[1].High, 108);
    EXPECT_EQ(signal.CurrentSignal, QStringLiteral("EXIT"));

    signal.StockTrend = signal.CurrentSignal = QStringLiteral("SELL");
    helpers.ProjRecord = 0;
    step({105, 105.5, 101, 102}, {102, 102.2, 97, 98}, 8, t6);
    EXPECT_EQ(e.ReversalStatus, 9);
    EXPECT_EQ(helpers.ProjRecord, 2);
    // From band 1's high (108 at record 6) to the close 98 at record 8.
    EXPECT_DOUBLE_EQ(helpers.ProjSlope, -5);
    EXPECT_DOUBLE_EQ(helpers.ProjPrice, 128);
    EXPECT_EQ(signal.StockTrend, QStringLiteral("SELL"));
    EXPECT_EQ(signal.CurrentSignal, QStringLiteral("EXIT"));
    EXPECT_EQ(helpers.PriceBands[1].Low, 97);

    // A slot outside 0 to 4 fails only once the step needs it.
    EXPECT_EQ(errorOf([&] { helpers.GetStatergyInitStatus(5); }), 0);  // SELL/EXIT: nothing to do
    signal.StockTrend.clear();
    EXPECT_EQ(errorOf([&] { helpers.GetStatergyInitStatus(5); }), 9);
}

}  // namespace
}  // namespace zentor
