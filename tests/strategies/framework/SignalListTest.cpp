#include "tests/strategies/framework/TradeSupportFixture.h"

#include "platform/DateTime.h"

#include <map>

namespace zentor::test {
namespace {

// Walks records 1..RecordCount as a strategy does: at a record of `signals` the strategy has just
// given that signal; the signal members stay between signals.
void walk(TradeSupportChart& f, const std::map<int, QString>& signals) {
    StrategyChart c = f.chart();
    for (int r = 1; r <= c.chart.RecordCount(); ++r) {
        const auto it = signals.find(r);
        if (it != signals.end()) f.signal(it->second, r);
        GetDataDynTargetAndTrailSL(c, r, false);
    }
}

void markBand(TradeSupportChart& f) {
    f.dyn().DynamicBndHighPrice = 55;
    f.dyn().DynamicBndHighRecord = 77;
    f.dyn().DynamicBndLowPrice = 44;
    f.dyn().DynamicBndLowRecord = 77;
}

class SignalListTest : public TradeSupportFixture {
protected:
    const std::vector<SignalListEntry>& list() { return state().SignalList; }
};

// The list from a load: the blank entry follows the highs, the first signal is appended as it
// stands, later bars raise the high (an outside bar the high only), and only a new BUY or SELL on
// its own record appends.
TEST_F(SignalListTest, RecordsSignalsAndTracksTheNewestEntry) {
    loadBars({{100, 102, 99, 101},
              {101, 104, 100, 103},
              {103, 105, 101, 104},
              {104, 108, 100.5, 107},
              {107, 108, 99, 105},
              {105, 106, 100, 101},
              {101, 103, 98, 99}});
    markBand(*this);
    setPrice(".high", 3, 105.005);
    setPrice(".close", 3, 104.004);
    StrategyChart c = chart();
    GetDataDynTargetAndTrailSL(c, 1, false);
    GetDataDynTargetAndTrailSL(c, 2, false);
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(list()[0].HighPrice, 104);
    EXPECT_EQ(list()[0].HighRecord, 2);
    EXPECT_EQ(list()[0].LowPrice, 0);

    signal(kBuy, 3);
    state().DynamicProjPrice = 5;
    dyn().DynamicProjFreeze = true;
    GetDataDynTargetAndTrailSL(c, 3, false);
    ASSERT_EQ(list().size(), 2u);
    const SignalListEntry& buy = list()[1];
    EXPECT_EQ(buy.Trend, kBuy);
    EXPECT_EQ(buy.Signal, kBuy);
    EXPECT_EQ(buy.SignalRecord, 3);
    EXPECT_EQ(buy.SignalClose, 104.004);  // as the chart holds it
    EXPECT_EQ(dt::formatDateTime(buy.SignalDate), QStringLiteral("15/12/2023 09:17:00"));
    EXPECT_EQ(buy.HighPrice, 105.01);  // two decimals, the half away from zero
    EXPECT_EQ(buy.LowPrice, 101);
    EXPECT_NEAR(buy.Range, 4.01, 1e-9);
    EXPECT_EQ(state().DynamicProjPrice, 0);
    EXPECT_FALSE(dyn().DynamicProjFreeze);
    // The first signal after a load has no predecessor to set a band from.
    EXPECT_EQ(dyn().DynamicBndHighPrice, 55);
    EXPECT_EQ(dyn().DynamicBndLowPrice, 44);

    GetDataDynTargetAndTrailSL(c, 3, false);
    EXPECT_EQ(list().size(), 2u);

    GetDataDynTargetAndTrailSL(c, 4, false);
    EXPECT_EQ(list()[1].HighPrice, 108);
    EXPECT_EQ(list()[1].HighRecord, 4);
    EXPECT_EQ(list()[1].LowPrice, 101);
    EXPECT_EQ(list()[1].Range, 7);

    signal(kBuy, StrategySignalKind::Exit, 5);
    GetDataDynTargetAndTrailSL(c, 5, false);
    ASSERT_EQ(list().size(), 2u);
    EXPECT_EQ(list()[1].HighRecord, 4);  // an equal high is no new high: the low is tracked
    EXPECT_EQ(list()[1].LowPrice, 99);
    EXPECT_EQ(list()[1].LowRecord, 5);

    // Signal and trend apart: appended under the trend, carried over, no band.
    signal(kSell, kBuy, 6);
    GetDataDynTargetAndTrailSL(c, 6, false);
    ASSERT_EQ(list().size(), 3u);
    EXPECT_EQ(list()[2].Trend, kSell);
    EXPECT_EQ(list()[2].Signal, kBuy);
    EXPECT_EQ(list()[2].HighPrice, 108);
    EXPECT_EQ(list()[2].HighRecord, 4);
    EXPECT_EQ(list()[2].LowPrice, 100);
    EXPECT_EQ(dyn().DynamicBndHighPrice, 55);
    EXPECT_EQ(dyn().DynamicBndLowPrice, 44);

    for (const QString& current : {StrategySignalKind::Neutral, QString()}) {
        signal(kSell, current, 7);
        GetDataDynTargetAndTrailSL(c, 7, false);
        EXPECT_EQ(list().size(), 3u) << current.toStdString();
    }
    EXPECT_EQ(list()[2].LowPrice, 98);
}

TEST_F(SignalListTest, TheDynamicTargetSettingOffLeavesListAndBand) {
    robot.DynamicTargetOn = false;
    loadBars(
        {{100, 101, 99, 100}, {100, 102, 99.5, 101.8}, {101.8, 104, 101, 103.5}, {103.5, 103.8, 99, 99.5}});
    markBand(*this);
    state().DynamicProjPrice = 5;
    walk(*this, {{2, kBuy}, {4, kSell}});
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(list()[0].HighPrice, 0);
    EXPECT_EQ(dyn().DynamicBndHighPrice, 55);
    EXPECT_EQ(dyn().DynamicBndLowPrice, 44);
    EXPECT_EQ(state().DynamicProjPrice, 5);
}

TEST_F(SignalListTest, AFailureEndsTheCallWithOneErrorLine) {
    loadBars({{100, 101, 99, 100}});
    state().SignalList.clear();
    signal(kBuy, 1);
    StrategyChart c = chart();
    GetDataDynTargetAndTrailSL(c, 1, false);
    EXPECT_TRUE(list().empty());
    EXPECT_TRUE(errorLog().contains(
        QStringLiteral("Chart>>GetDataDynTargetAndTrailSL : Subscript out of range,ErrNo: 9")))
        << errorLog().toStdString();
}

// ---- The band of a new trend, from the entry before it

TEST(SignalListBandTest, SetsTheBandOfTheNewTrend) {
    struct Case {
        const char* name;
        std::vector<FixtureBar> bars;
        std::map<int, QString> signals;
        double bandHigh;
        std::int32_t bandHighRecord;  // 77: left as it was
        double bandLow;
        std::int32_t bandLowRecord;
        double lastClose = 0;  // a close off the chart's price steps, on the last bar
    };
    const QString B = QStringLiteral("BUY");
    const QString S = QStringLiteral("SELL");
    const std::vector<Case> cases = {
        // The BUY takes the low the SELL leg reached (95 at record 3); its close stays below the
        // SELL leg's high, which becomes the upper level.
        {"BuyAfterSellBelowThePreviousHigh",
         {{100, 101, 99, 100}, {100, 100.5, 97, 98}, {98, 99, 95, 96}, {96, 99.5, 96, 99.2}},
         {{2, S}, {4, B}},
         100.5,
         77,
         95,
         3},
        // Close above the previous high after a reversal: close + the whole range, not rounded.
        {"BuyAfterSellAboveThePreviousHigh",
         {{100, 101, 99, 100}, {100, 100.5, 97, 98}, {98, 99, 95, 96}, {96, 101.5, 96, 101.2}},
         {{2, S}, {4, B}},
         107.737,
         77,
         95,
         3,
         101.237},
        // Close at the previous high after a BUY: close + half the range, 104.125 to even.
        {"BuyAfterBuyAtThePreviousHigh",
         {{100, 101, 99, 100},
          {100, 102, 99.5, 101.5},
          {101.5, 102.5, 100, 101},
          {101, 101.5, 100.75, 101.25},
          {101.25, 102.75, 101.2, 102.5}},
         {{2, B}, {5, B}},
         104.12,
         77,
         99.5,
         2},
        {"SellAfterBuyAboveThePreviousLow",
         {{100, 101, 99, 100}, {100, 102, 99.5, 101.8}, {101.8, 104, 101, 103.5}, {103.5, 103.8, 100, 100.2}},
         {{2, B}, {4, S}},
         104,
         3,
         99.5,
         77},
        {"SellAfterBuyAtThePreviousLow",
         {{100, 101, 99, 100}, {100, 102, 99.5, 101.8}, {101.8, 104, 101, 103.5}, {103.5, 103.8, 99, 99.5}},
         {{2, B}, {4, S}},
         104,
         3,
         94.5,
         77},
        // 97.3 - 3.25 / 2 = 95.675, to even 95.68.
        {"SellAfterSellBelowThePreviousLow",
         {{100, 101, 99, 100}, {100, 100.5, 98, 98.5}, {98.5, 99, 97.5, 97.8}, {97.8, 98.2, 97.25, 97.3}},
         {{2, S}, {4, S}},
         100.5,
         2,
         95.68,
         77},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        TradeSupportChart f;
        f.loadBars(t.bars);
        if (t.lastClose != 0) f.setPrice(".close", static_cast<int>(t.bars.size()), t.lastClose);
        markBand(f);
        walk(f, t.signals);
        EXPECT_DOUBLE_EQ(f.dyn().DynamicBndHighPrice, t.bandHigh);
        EXPECT_EQ(f.dyn().DynamicBndHighRecord, t.bandHighRecord);
        EXPECT_DOUBLE_EQ(f.dyn().DynamicBndLowPrice, t.bandLow);
        EXPECT_EQ(f.dyn().DynamicBndLowRecord, t.bandLowRecord);
    }
}

}  // namespace
}  // namespace zentor::test
