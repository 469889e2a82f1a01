// The data points of a symbol: the timeframe bars, the wave tracker's rules (up waves and their
// mirror) and the trend tracker's legs, on small candle sequences worked by hand.

#include "marketdata/MdlStockDataPoints.h"
#include "platform/BasicError.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zentor;
using MdlStockDataPoints::DataPointInput;

namespace {

// Prices in the order open, high, low, close, so test rows can be written as plain brace lists.
struct DataPointsCandle {
    double o, h, l, c;
};

// Drives the trackers for symbol 1 of a two-symbol store. The lists keep a placeholder at element
// 0, so a size of 1 means nothing has been recorded and the first real wave or leg is at index 1.
class DataPointsTest : public ::testing::Test {
protected:
    DataPointsTest() {
        store.Recreate(2);
        MdlStockDataPoints::ResetDataPoints(store, 1);
    }
    // Feeds the candles as bars 1, 2, ... of symbol 1, each of volume 10 and timed a minute apart.
    void feed(std::initializer_list<DataPointsCandle> candles) {
        for (const DataPointsCandle& k : candles) {
            // The count carries over between calls, so a second feed continues the bar numbers. A
            // test that resets the data points and wants bar 1 again must set fed back to 0.
            ++fed;
            DataPointInput in;
            in.Open = k.o;
            in.High = k.h;
            in.Low = k.l;
            in.Close = k.c;
            in.Volume = 10;
            in.BarNo = fed;
            in.FirstBarNo = 1;
            // The time is a number read as yyyymmddhhmmss, where 100 is one minute: bar 1 is
            // 09:16:00. There is no carry into the hour, so this stays a real time up to bar 44
            // (09:59:00).
            in.BarTime = 20231215091500.0 + fed * 100;
            MdlStockDataPoints::UpdateDataPoints(store, 1, in);
        }
    }
    // Returns a live reference into the store. A reference taken before another feed shows the
    // later state, so a test that needs a snapshot must copy.
    const DataPointsRecord& points() { return *store.DataPointsFor(1); }
    double timeOf(int bar) const { return 20231215091500.0 + bar * 100; }

    QuoteStore store;
    int fed = 0;
};

// Every field of a wave, so "no change" is checked whole.
void expectSameWave(const WavePoint& a, const WavePoint& b) {
    EXPECT_EQ(a.Dir, b.Dir);
    EXPECT_EQ(a.StartNo, b.StartNo);
    EXPECT_EQ(a.StartTime, b.StartTime);
    EXPECT_EQ(a.StartPrice, b.StartPrice);
    EXPECT_EQ(a.ExtNo, b.ExtNo);
    EXPECT_EQ(a.ExtTime, b.ExtTime);
    EXPECT_EQ(a.ExtPrice, b.ExtPrice);
    EXPECT_EQ(a.StopPrice, b.StopPrice);
    EXPECT_EQ(a.RefClose, b.RefClose);
    EXPECT_EQ(a.InPullback, b.InPullback);
    EXPECT_EQ(a.PullHighNo, b.PullHighNo);
    EXPECT_EQ(a.PullHigh, b.PullHigh);
    EXPECT_EQ(a.PullLowNo, b.PullLowNo);
    EXPECT_EQ(a.PullLow, b.PullLow);
    EXPECT_EQ(a.Resumed, b.Resumed);
    EXPECT_EQ(a.Volume, b.Volume);
    EXPECT_EQ(a.PullVolume, b.PullVolume);
}

}  // namespace

// Each candle makes a higher high and a higher low, so the wave starts at the first low, 100, and
// its stop follows up to the last candle's low, 104. Its volume is 5 x 10 = 50.
TEST_F(DataPointsTest, FiveRisingBullishCandlesMakeOneUpWaveAndOneFiveCandleBar) {
    feed({{101, 103, 100, 102}, {102, 104, 101, 103}, {103, 105, 102, 104}, {104, 106, 103, 105},
          {105, 107, 104, 106}});
    const DataPointsRecord& p = points();
    ASSERT_EQ(p.Waves1.size(), 2u);
    EXPECT_EQ(p.Waves1[1].Dir, 1);
    EXPECT_EQ(p.Waves1[1].StartPrice, 100);
    EXPECT_EQ(p.Waves1[1].ExtPrice, 107);
    EXPECT_EQ(p.Waves1[1].ExtNo, 5);
    EXPECT_EQ(p.Waves1[1].StopPrice, 104);
    EXPECT_EQ(p.Waves1[1].Volume, 50);

    ASSERT_EQ(p.TimeframeBars.size(), 4u);
    // Element 2 gathers five bars: the open of bar 1 (101), the close of bar 5 (106), the highest
    // high and the lowest low. Being complete, it is passed on as one candle to the five-bar wave
    // list. Element 3 needs fifteen bars, so Waves15 and Trends15 still hold just their
    // placeholder.
    const TimeframeBar& five = p.TimeframeBars[2];
    EXPECT_TRUE(five.Complete);
    EXPECT_EQ(five.BarNo, 5);
    EXPECT_EQ(five.Open, 101);
    EXPECT_EQ(five.High, 107);
    EXPECT_EQ(five.Low, 100);
    EXPECT_EQ(five.Close, 106);
    EXPECT_EQ(five.Volume, 50);
    EXPECT_FALSE(p.TimeframeBars[3].Complete);
    ASSERT_EQ(p.Waves5.size(), 2u);
    EXPECT_EQ(p.Waves5[1].Dir, 1);
    EXPECT_EQ(p.Waves5[1].ExtPrice, 107);
    EXPECT_EQ(p.Waves5[1].Volume, 50);
    EXPECT_EQ(p.Waves15.size(), 1u);
    EXPECT_EQ(p.Trends15.size(), 1u);

    // One up trend of one leg that followed the wave to its high, with all the volume.
    ASSERT_EQ(p.Trends1.size(), 2u);
    EXPECT_EQ(p.Trends1[1].Dir, 1);
    EXPECT_EQ(p.Trends1[1].LegNo, 1);
    EXPECT_EQ(p.Trends1[1].LegStartPrice, 100);
    EXPECT_EQ(p.Trends1[1].ExtPrice, 107);
    EXPECT_EQ(p.Trends1[1].Volume, 50);
}

TEST_F(DataPointsTest, ADojiFirstLeavesEveryListEmptyUntilTheNextBullishCandle) {
    // Open and close are both 100, so the candle gives no direction and no wave can start from it.
    feed({{100, 101, 99, 100}});
    const DataPointsRecord& p = points();
    for (const auto* waves : {&p.Waves1, &p.Waves5, &p.Waves15}) EXPECT_EQ(waves->size(), 1u);
    for (const auto* trends : {&p.Trends1, &p.Trends5, &p.Trends15}) EXPECT_EQ(trends->size(), 1u);
    // This is bar 2, and the wave starts from its own low of 99.5; the doji's lower low of 99 is
    // not taken over.
    feed({{100, 102, 99.5, 101.5}});
    ASSERT_EQ(p.Waves1.size(), 2u);
    EXPECT_EQ(p.Waves1[1].Dir, 1);
    EXPECT_EQ(p.Waves1[1].StartNo, 2);
    EXPECT_EQ(p.Waves1[1].StartPrice, 99.5);
    EXPECT_EQ(p.Waves1[1].ExtPrice, 102);
    EXPECT_EQ(p.Trends1.size(), 2u);
}

TEST_F(DataPointsTest, ACandleInsideTheUpWaveClosingAtItsReferenceChangesNothing) {
    feed({{100, 103, 99, 102}});
    // A copy, because points() would show the state after the next candle. The second candle stays
    // between 99 and 103 and closes at 102, the first candle's close. The comparison includes
    // Volume, so its 10 must not be added to the wave either.
    const WavePoint before = points().Waves1[1];
    feed({{101, 102.5, 100, 102}});
    ASSERT_EQ(points().Waves1.size(), 2u);
    expectSameWave(points().Waves1[1], before);
}

// Below the up wave's stop a bearish candle opens a down wave from the old extreme; a bullish one
// in the same place opens it already in a pullback; a doji changes nothing.
TEST_F(DataPointsTest, BelowTheStopTheCandleDecidesTheNewDownWave) {
    struct Row {
        const char* what;
        DataPointsCandle candle;
        std::size_t waves;
        bool inPullback;
    };
    // The first candle sets the up wave's stop at its low, 99. All three rows have a high of 98.8,
    // so the whole candle lies below the stop and just the relation of open to close differs.
    const Row rows[] = {
        {"bearish", {98.5, 98.8, 96, 97}, 3, false},
        {"bullish", {97, 98.8, 96, 98}, 3, true},
        {"doji", {97, 98.8, 96, 97}, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Reset both the lists and the bar counter for each row; otherwise waves of the row before
        // would remain and the expected StartNo of 1 would be wrong.
        MdlStockDataPoints::ResetDataPoints(store, 1);
        fed = 0;
        feed({{100, 103, 99, 102}, row.candle});
        const DataPointsRecord& p = points();
        ASSERT_EQ(p.Waves1.size(), row.waves);
        // The doji row has no element 2 to look at.
        if (row.waves == 2) continue;
        const WavePoint& w = p.Waves1[2];
        EXPECT_EQ(w.Dir, 2);
        EXPECT_EQ(w.StartNo, 1);
        EXPECT_EQ(w.StartTime, timeOf(1));
        // The down wave begins at the high of bar 1, while its volume holds just the 10 of the
        // candle that opened it. Its stop is that candle's high, the mirror of an up wave's stop
        // at the low.
        EXPECT_EQ(w.StartPrice, 103);
        EXPECT_EQ(w.ExtNo, 2);
        EXPECT_EQ(w.ExtPrice, 96);
        EXPECT_EQ(w.StopPrice, 98.8);
        EXPECT_EQ(w.RefClose, row.candle.c);
        EXPECT_EQ(w.Volume, 10);
        EXPECT_EQ(w.InPullback, row.inPullback);
        if (row.inPullback) {
            EXPECT_EQ(w.PullHighNo, 2);
            EXPECT_EQ(w.PullLowNo, 2);
            EXPECT_EQ(w.PullHigh, 98.8);
            // The pullback low starts from the bullish candle's close, 98, and not from its low of
            // 96, which is already the wave's extreme.
            EXPECT_EQ(w.PullLow, 98);
        } else {
            EXPECT_EQ(w.PullHigh, 0);
            EXPECT_EQ(w.PullLow, 0);
        }
    }
}

TEST_F(DataPointsTest, InAnUpWavesPullbackABearishCandleAboveThePullbackHighExtendsAndStaysInIt) {
    // The second candle closes at 101, below the reference close of 102, without passing the stop,
    // and so starts a pullback. The pullback high is the wave's own extreme, 103 at bar 1.
    feed({{100, 103, 99, 102}, {102, 102.5, 100, 101}});
    const WavePoint& pulled = points().Waves1[1];
    ASSERT_TRUE(pulled.InPullback);
    EXPECT_EQ(pulled.PullHighNo, 1);
    EXPECT_EQ(pulled.PullHigh, 103);
    EXPECT_EQ(pulled.PullLowNo, 2);
    EXPECT_EQ(pulled.PullLow, 100);
    EXPECT_EQ(pulled.Volume, 20);

    // The high of 105 moves both the wave's extreme and the pullback high, but the candle is
    // bearish (104 to 103.5), so the up wave does not resume. The low of 103.2 leaves the pullback
    // low at 100.
    feed({{104, 105, 103.2, 103.5}});
    ASSERT_EQ(points().Waves1.size(), 2u);
    const WavePoint& w = points().Waves1[1];
    EXPECT_TRUE(w.InPullback);
    EXPECT_EQ(w.ExtNo, 3);
    EXPECT_EQ(w.ExtPrice, 105);
    EXPECT_EQ(w.PullHighNo, 3);
    EXPECT_EQ(w.PullHigh, 105);
    EXPECT_EQ(w.PullLow, 100);
    EXPECT_EQ(w.Resumed, 0);
    EXPECT_EQ(w.Volume, 30);
}

TEST_F(DataPointsTest, ADownWaveResumesOutOfItsPullbackWithALowerLowOnABearishCandle) {
    feed({{102, 103, 99, 100}});
    // A bullish close at 101, above the reference close of 100, puts the down wave in a pullback
    // whose low is the wave's extreme, 99.
    feed({{100, 102, 99.5, 101}});
    const WavePoint& pulled = points().Waves1[1];
    ASSERT_EQ(pulled.Dir, 2);
    ASSERT_TRUE(pulled.InPullback);
    EXPECT_EQ(pulled.PullHighNo, 2);
    EXPECT_EQ(pulled.PullHigh, 102);
    EXPECT_EQ(pulled.PullLowNo, 1);
    EXPECT_EQ(pulled.PullLow, 99);

    // The low of 97.5 is under 99 and the candle points the wave's way, so the pullback ends:
    // Resumed goes up by one, the pullback prices return to 0 and the stop moves to this candle's
    // high, 100.5.
    feed({{100, 100.5, 97.5, 98}});
    ASSERT_EQ(points().Waves1.size(), 2u);
    const WavePoint& w = points().Waves1[1];
    EXPECT_FALSE(w.InPullback);
    EXPECT_EQ(w.Resumed, 1);
    EXPECT_EQ(w.ExtNo, 3);
    EXPECT_EQ(w.ExtPrice, 97.5);
    EXPECT_EQ(w.StopPrice, 100.5);
    EXPECT_EQ(w.RefClose, 98);
    EXPECT_EQ(w.PullHigh, 0);
    EXPECT_EQ(w.PullLow, 0);
    EXPECT_EQ(w.Volume, 30);
}

// Up, a down wave that stays above the leg's start (the pullback), a bounce inside the down wave,
// and a bullish break above its pullback high: the up wave that follows makes a new high, and the
// trend gets its second leg from the pullback.
TEST_F(DataPointsTest, AnUpTrendsNewHighAfterAPullbackOpensItsSecondLegAtThePullback) {
    // Bar 2 lifts the stop to 101.5. Bar 3 has its high at 101.4, just under it, and opens the
    // down wave from 105 to 100. That low is above the leg's start of 99, so the trend records it
    // as its pullback.
    feed({{100, 103, 99, 102}, {102, 105, 101.5, 104}, {101.4, 101.4, 100, 100.5}});
    const DataPointsRecord& p = points();
    ASSERT_EQ(p.Waves1.size(), 3u);
    ASSERT_EQ(p.Trends1.size(), 2u);
    EXPECT_EQ(p.Trends1[1].ExtPrice, 105);
    EXPECT_EQ(p.Trends1[1].PullbackNo, 3);
    EXPECT_EQ(p.Trends1[1].PullbackPrice, 100);
    EXPECT_EQ(p.Trends1[1].PullbackVolume, 10);

    // Bar 4 stays within the down wave, so no leg takes its volume yet. Bar 5 passes 105, and the
    // second leg starts at the pullback, bar 3 at 100, while TrendStartPrice stays 99. Its volume
    // is 10 + 10 from bars 4 and 5.
    feed({{100.5, 102.5, 100.2, 102}, {102, 106.5, 101.8, 106}});
    ASSERT_EQ(p.Waves1.size(), 4u);
    const WavePoint& up = p.Waves1[3];
    EXPECT_EQ(up.Dir, 1);
    EXPECT_EQ(up.StartNo, 3);
    EXPECT_EQ(up.StartPrice, 100);
    EXPECT_EQ(up.ExtPrice, 106.5);
    EXPECT_EQ(up.StopPrice, 101.8);

    ASSERT_EQ(p.Trends1.size(), 3u);
    const TrendLeg& leg = p.Trends1[2];
    EXPECT_EQ(leg.Dir, 1);
    EXPECT_EQ(leg.LegNo, 2);
    EXPECT_EQ(leg.TrendStartPrice, 99);
    EXPECT_EQ(leg.LegStartNo, 3);
    EXPECT_EQ(leg.LegStartTime, timeOf(3));
    EXPECT_EQ(leg.LegStartPrice, 100);
    EXPECT_EQ(leg.ExtNo, 5);
    EXPECT_EQ(leg.ExtPrice, 106.5);
    EXPECT_EQ(leg.PullbackPrice, 0);
    EXPECT_EQ(leg.Volume, 20) << "the bounce's pending volume and the new high's";
}

TEST_F(DataPointsTest, AResetEmptiesTheListsAndFeedingTheCandleListStartsFromBarOne) {
    feed({{100, 103, 99, 102}, {102, 105, 101.5, 104}});
    MdlStockDataPoints::ResetDataPoints(store, 1);
    EXPECT_EQ(points().Waves1.size(), 1u);
    EXPECT_EQ(points().TimeframeBars.size(), 1u);

    auto& bars = store.BarsAt(1)->Bars;
    // Keeps one placeholder at index 0 so that bar i lands at index i.
    bars.resize(1);
    for (int i = 1; i <= 15; ++i) bars.push_back(TickBar{i, timeOf(i), 100.0 + i, 102.0 + i, 99.0 + i, 101.0 + i, 5});
    MdlStockDataPoints::FeedCandleList(store, 1);
    ASSERT_EQ(points().Waves15.size(), 2u);
    // Bar 15 has the high 102 + 15 = 117, and the volume is 15 x 5 = 75. The five-bar list reaches
    // the same 75 through three complete candles that extend one wave.
    EXPECT_EQ(points().Waves15[1].ExtPrice, 117);
    EXPECT_EQ(points().Waves15[1].Volume, 75);
    EXPECT_EQ(points().Waves5.size(), 2u);
    EXPECT_EQ(points().Waves5[1].Volume, 75);
}

TEST_F(DataPointsTest, ASymbolOutsideTheStoreAndAVolumeBeyondThirtyTwoBitsFail) {
    // The store was made for two symbols, so 0 and 3 lie just outside both ends.
    EXPECT_THROW(MdlStockDataPoints::ResetDataPoints(store, 3), BasicError);
    EXPECT_THROW(MdlStockDataPoints::UpdateDataPoints(store, 0, DataPointInput{}), BasicError);

    // The largest 32-bit volume is accepted by itself. The next candle extends the same wave, and
    // its volume of 1 takes the sum past the limit, which must raise an error instead of wrapping.
    DataPointInput big{100, 103, 99, 102, std::numeric_limits<std::int32_t>::max(), 1, 1, timeOf(1)};
    MdlStockDataPoints::UpdateDataPoints(store, 1, big);
    big = DataPointInput{102, 105, 101, 104, 1, 2, 1, timeOf(2)};
    EXPECT_THROW(MdlStockDataPoints::UpdateDataPoints(store, 1, big), BasicError);
}
