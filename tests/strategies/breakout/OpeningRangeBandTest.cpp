// The opening-range band: a day's band from its first two bars, the first break, the trailing move,
// the switch, the momentum fade of index instruments, and the band it hands to Time Breakout.

#include "strategies/breakout/OpeningRangeBand.h"
#include "strategies/breakout/TimeBreakout.h"
#include "tests/strategies/breakout/BreakoutTestFixture.h"

namespace zentor::test {
namespace {

const auto kBandRun = &BandNFibStrategy;

// Today's bars from 09:15 (records 3 on; records 1 and 2 are yesterday's).
const std::vector<FixtureBar> kDay = {
    {100, 102, 98, 101},         // 3: first bar, range 4
    {101, 103, 100, 102.5},      // 4: nearer the high: L1 = 103 - 3.5, band (103, 99.5)
    {102.5, 104, 102, 103.5},    // 5: first break up: band collapses to L1 = 104 - 3 = 101
    {103.5, 105, 103, 104.5},    // 6: trailing move: H1 = 105, L1 stays 101
    {104.5, 104.8, 100, 100.5},  // 7: a close below L1 switches down: band at H1 105
    {100.5, 101, 100.5, 100.8},  // 8: forming
};

class OpeningRangeBandTest : public BreakoutTestFixture {
protected:
    std::optional<OrbBandResult> band(bool lastRecordOnly) {
        StrategyChart c = chart();
        return BandSwitchingForORB_Momentum(c, lastRecordOnly);
    }
    double plotted(int record) const { return window->StockChart.GetValue(QStringLiteral("BrkPrc"), record); }
    const OpeningRangeBandState& state() {
        StrategyChart c = chart();
        return c.state.Own<OpeningRangeBandState>(breakout::Ids::BandNFib);
    }
};

TEST_F(OpeningRangeBandTest, DayBandBreakTrailAndSwitch) {
    loadDay(kDay);
    const auto result = band(false);
    ASSERT_TRUE(result);
    // The full run leaves the forming bar 8 alone.
    EXPECT_EQ(*result, (OrbBandResult{7, 104.5, 105, 105}));
    EXPECT_EQ(plotted(3), 100);
    EXPECT_EQ(plotted(4), 99.5);
    EXPECT_EQ(plotted(5), 101);
    EXPECT_EQ(plotted(6), 101);
    EXPECT_EQ(plotted(7), 105);
    ASSERT_NE(object(breakout::kLine, "H14"), nullptr);
    EXPECT_EQ(object(breakout::kLine, "H14")->value1, 103);
    EXPECT_EQ(object(breakout::kLine, "H14")->record1, 3);
    EXPECT_EQ(object(breakout::kLine, "H14")->color, 16777215u);
    ASSERT_NE(object(breakout::kPictureMarker, "5"), nullptr);
    EXPECT_EQ(object(breakout::kPictureMarker, "5")->value1, 102);  // at the breaking bar's low
    EXPECT_EQ(object(breakout::kPictureMarker, "7")->value1, 104.8);
    EXPECT_EQ(state().sORB_Side, -1);
    EXPECT_EQ(state().sORB_State, 1);
    EXPECT_EQ(state().sORB_AvgRange, 3.9);
    // No signal of its own.
    EXPECT_EQ(signal().CurrentSignal, QString());

    // The same record count again: nothing is evaluated; the next bar evaluates bar 8, closed.
    EXPECT_EQ(band(true), result);
    openBar({100.8, 100.8, 100.8, 100.8});
    const auto next = band(true);
    ASSERT_TRUE(next);
    EXPECT_EQ(plotted(8), 105);
    EXPECT_EQ(state().sORB_AvgRange, 3.9);  // an inside bar of a moving band adds no range
}

TEST_F(OpeningRangeBandTest, SecondBarInTheMiddleSetsNoBandAndAFormingHighWithoutCloseChangesNothing) {
    loadDay({{100, 102, 98, 101}, {100, 102, 98, 100}, {100, 103, 99, 101}, {101, 101, 101, 101}});
    const auto result = band(false);
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)[0], 0);
    EXPECT_EQ(plotted(4), 100);  // the second bar's close
    EXPECT_EQ(plotted(5), 100);  // later bars plot the second bar's break price
    EXPECT_EQ(state().sORB_State, 0);
    EXPECT_EQ(state().sORB_RangeCount, 2);  // a high above H1 closing below it adds no range
}

TEST_F(OpeningRangeBandTest, MomentumFadeOnlyForIndexInstruments) {
    std::vector<FixtureBar> bars(kDay.begin(), kDay.begin() + 4);  // up to the trailing move at 6
    for (int i = 0; i < 4; ++i) bars.push_back({104, 104.5, 103.5, 104});  // 7-10: inside, high closes
    bars.push_back({103, 103.5, 102, 102.5});                             // 11: closes in the lower half
    bars.push_back({102.5, 102.5, 102.5, 102.5});                         // 12: forming
    for (const bool index : {false, true}) {
        SCOPED_TRACE(index);
        quotes.BarsAt(1)->Bars.clear();
        window->StockChart.ClearDrawings();
        loadDay(bars);
        TradeManagerEntry& e = bindEntry();
        e.InstName = index ? QStringLiteral("FUTIDX") : QStringLiteral("EQ");
        const auto result = band(false);
        ASSERT_TRUE(result);
        if (index) {
            EXPECT_EQ(*result, (OrbBandResult{11, 103, 105, 101}));
            EXPECT_EQ(object(breakout::kPictureMarker, "11")->value1, 103.5);
            EXPECT_EQ(object(breakout::kLine, "H111")->record1, 9);
        } else {
            EXPECT_EQ(*result, (OrbBandResult{6, 103.5, 101, 101}));
            EXPECT_EQ(object(breakout::kPictureMarker, "11"), nullptr);
        }
    }
}

TEST_F(OpeningRangeBandTest, TimeBreakoutTakesItsBandFromTheResult) {
    loadDay({{100, 102, 98, 101}, {101, 103, 100, 102.5}});
    full(&TimeBreakoutStrategy, breakout::Ids::TimeBreakout);
    p().sOpenFire_BreakOutType = TimeBreakoutTypes::CandleHLORB;
    p().sOpenFire_EntryType = 2;
    bar(&TimeBreakoutStrategy, {102.5, 102.5, 102.5, 102.5});
    EXPECT_EQ(p().sOpenFire_OpenCandle, 4);
    EXPECT_EQ(p().sOpenFire_OpenPrice, 101);
    EXPECT_EQ(p().sOpenFire_HighPrice, 103);
    EXPECT_EQ(p().sOpenFire_LowPrice, 99.5);
    EXPECT_TRUE(object(breakout::kPictureMarker, "Entry")->text.startsWith(QStringLiteral("Open Price : ACME @ 101")));
}

}  // namespace
}  // namespace zentor::test
