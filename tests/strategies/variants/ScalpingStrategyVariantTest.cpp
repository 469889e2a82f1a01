// The scalping variant: the swing-leg state machine worked bar by bar (the day's start, the
// widened bar range, the swing updates, a leg raised, broken, mended and reversed, a new day), and
// the variant over a chart: Zivazera Zaz's band and signals on the shared members, its series with
// "L1:" and "L2:", and every bar evaluated once, the forming one only after it has closed.

#include "strategies/swing/ZivazeraZaz.h"
#include "strategies/variants/ScalpingStrategyVariant.h"
#include "strategies/variants/ScalpingSwingLegs.h"
#include "strategies/variants/VariantFrame.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

struct LegStep {
    SwingBar bar;
    double swingHigh, swingLow;
    std::int32_t swingDirection;
    const char* barBreak;
    const char* closeBreak;
    std::size_t legs;  // legs in the list
    double l1, l2;
    bool broken;
};

TEST(ScalpingSwingLegsTest, LegRaisedBrokenMendedAndReversedThenANewDay) {
    const LegStep steps[] = {
        // The chart's first bar: the swing range is the bar's; no leg; its own close and open drawn.
        {{1, 100, 101, 99, 100.5, 0, false}, 101, 99, 1, "", "", 0, 100.5, 100, false},
        // A higher high closing above the swing: the day's first leg, up from the swing low.
        {{2, 100.5, 102, 100, 101.5, 100.5, false}, 102, 100, 1, "HB", "HB", 1, 102, 100, false},
        // An inside bar changes nothing.
        {{3, 101.5, 101.8, 100.5, 101, 101.5, false}, 102, 100, 1, "NB", "NB", 1, 102, 100, false},
        // A low and a close below the swing: a down swing crosses the guard; the leg is broken.
        {{4, 101, 101.2, 99.5, 99.6, 101, false}, 101.2, 99.5, -1, "LB", "LB", 1, 102, 99.5, true},
        // A new swing high above the extreme before the break low goes: the break is cleared.
        {{5, 99.6, 102.5, 99.6, 102.3, 99.6, false}, 102.5, 99.6, 1, "HB", "HB", 1, 102.5, 99.6, false},
        {{6, 102.3, 102.4, 99, 99.2, 102.3, false}, 102.4, 99, -1, "LB", "LB", 1, 102.5, 99, true},
        // Below the break low: a down leg from the up leg's extreme.
        {{7, 99.2, 99.3, 98, 98.2, 99.2, false}, 99.3, 98, -1, "LB", "LB", 2, 98, 99.3, false},
        // A new day starts without legs and with its first bar's range.
        {{8, 97, 97.5, 96.5, 97.2, 98.2, true}, 97.5, 96.5, 1, "", "", 0, 97.2, 97, false},
    };
    ScalpingSwingLegsState s;
    for (const LegStep& step : steps) {
        UpdateScalpingSwing(s, step.bar);
        const int r = step.bar.record;
        EXPECT_EQ(s.SwingHigh, step.swingHigh) << r;
        EXPECT_EQ(s.SwingLow, step.swingLow) << r;
        EXPECT_EQ(s.SwingDirection, step.swingDirection) << r;
        EXPECT_EQ(s.SwingBarBreak, QLatin1String(step.barBreak)) << r;
        EXPECT_EQ(s.SwingCloseBreak, QLatin1String(step.closeBreak)) << r;
        ASSERT_EQ(s.SwingLegs.size(), step.legs + 1) << r;
        const auto [l1, l2] = ScalpingSwingLevels(s, step.bar);
        EXPECT_EQ(l1, step.l1) << r;
        EXPECT_EQ(l2, step.l2) << r;
        if (step.legs > 0) {
            EXPECT_EQ(s.SwingLegs.back().Broken, step.broken) << r;
        }
    }
}

TEST(ScalpingSwingLegsTest, LegFieldsOfTheFirstLegsAndTheReversal) {
    ScalpingSwingLegsState s;
    UpdateScalpingSwing(s, {1, 100, 101, 99, 100.5, 0, false});
    UpdateScalpingSwing(s, {2, 100.5, 102, 100, 101.5, 100.5, false});
    const SwingLeg first = s.SwingLegs[1];
    EXPECT_EQ(first.Direction, 1);
    EXPECT_EQ(first.StartRecord, 2);
    EXPECT_EQ(first.StartPrice, 100);
    EXPECT_EQ(first.ExtremePrice, 102);
    EXPECT_EQ(first.GuardLevel, 100);
    EXPECT_EQ(first.PrevGuardLevel, 0);
    UpdateScalpingSwing(s, {3, 101.5, 103, 101.4, 102.8, 101.5, false});
    EXPECT_EQ(s.SwingLegs[1].ExtremeRecord, 3);
    EXPECT_EQ(s.SwingLegs[1].PrevGuardLevel, 100);
    UpdateScalpingSwing(s, {4, 102.8, 102.9, 99, 99.2, 102.8, false});
    EXPECT_TRUE(s.SwingLegs[1].Broken);
    EXPECT_EQ(s.SwingLegs[1].BreakRecord, 4);
    UpdateScalpingSwing(s, {5, 99.2, 99.3, 98.5, 98.6, 99.2, false});
    ASSERT_EQ(s.SwingLegs.size(), 3u);
    const SwingLeg& down = s.SwingLegs[2];
    EXPECT_EQ(down.Direction, -1);
    EXPECT_EQ(down.StartRecord, 3);
    EXPECT_EQ(down.StartPrice, s.SwingLegs[1].ExtremePrice);
    EXPECT_EQ(down.PrevGuardLevel, s.SwingLegs[1].ExtremePrice);
    EXPECT_EQ(down.ExtremeRecord, 5);
    EXPECT_EQ(down.ExtremePrice, 98.5);
}

TEST(ScalpingSwingLegsTest, TheBarRangeWidensToThePreviousCloseAcrossAGap) {
    struct Gap {
        SwingBar bar;
        double barHigh, barLow;
        std::int32_t barDirection;
    };
    const Gap gaps[] = {
        {{2, 101, 102, 100.8, 101.5, 100, false}, 102, 100, 1},    // rising above the close before
        {{2, 99, 99.2, 98, 98.5, 100, false}, 100, 98, -1},        // falling below it
        {{2, 100.2, 100.6, 99.4, 100, 100, false}, 100.6, 99.4, 1},  // an equal close: no widening
    };
    for (const Gap& gap : gaps) {
        ScalpingSwingLegsState s;
        UpdateScalpingSwing(s, {1, 99.5, 100.5, 99.5, 100, 0, false});
        UpdateScalpingSwing(s, gap.bar);
        EXPECT_EQ(s.SwingBarHigh, gap.barHigh) << gap.bar.open;
        EXPECT_EQ(s.SwingBarLow, gap.barLow) << gap.bar.open;
        EXPECT_EQ(s.SwingBarDirection, gap.barDirection) << gap.bar.open;
    }
}

FixtureBar bodyBar(double open, double close) {
    return {open, std::max(open, close) + 0.5, std::min(open, close) - 0.5, close};
}

class ScalpingVariantTest : public StrategyFixture, public ::testing::Test {
protected:
    void runScalping(bool lastRecordOnly) {
        StrategyChart c = chart();
        ScalpingStrategyVariant(c, lastRecordOnly, false);
    }
    ZivazeraZazState& band() { return StrategyStateOf(live).Own<ZivazeraZazState>(StrategyIds::ZivazeraZaz); }
    double seriesAt(const char* name, int record) const {
        return window->StockChart.GetValue(QLatin1String(name), record);
    }
};

TEST_F(ScalpingVariantTest, DayBandSignalsAndSeriesOnCompletedBarsOnly) {
    // Day 1: band 100/101, a close below 100 sells; day 2 (records 5 on): a doji first bar after a
    // day of four bars waits, the second bar starts the band, a close above it buys.
    loadBars({bodyBar(100, 101), bodyBar(101, 100.5), bodyBar(100.5, 99), bodyBar(99, 99.5), bodyBar(99.5, 99.5),
              bodyBar(99.5, 100), bodyBar(100, 101), bodyBar(101, 101.5)},
             QDateTime(QDate(2023, 12, 14), QTime(9, 15)), 4);
    bindEntry();
    runScalping(false);
    const ZivazeraZazState& z = band();
    // The forming record 8 is not evaluated yet.
    EXPECT_EQ(z.sScalp_LastIndex, 8);
    EXPECT_EQ(pictureMarks(), "USER1@3:101 USER2@7:99.5");
    expectSignal("BUY", "BUY", 7);
    EXPECT_EQ(seriesAt("Scalping-Up", 1), 100);
    EXPECT_EQ(seriesAt("Scalping-Down", 1), 101);
    // The first bar of each day draws its close and its open on the swing overlay.
    EXPECT_EQ(seriesAt("L1:", 1), 101);
    EXPECT_EQ(seriesAt("L2:", 1), 100);
    EXPECT_EQ(seriesAt("L1:", 5), 99.5);
    EXPECT_EQ(seriesAt("L2:", 5), 99.5);
    EXPECT_EQ(seriesAt("L1:", 8), ZentorChartX::NoValue);

    // Record 8 closes: evaluated once, by the newest-bar run that sees record 9.
    openBar(bodyBar(101.5, 101.6));
    runScalping(true);
    runScalping(true);
    EXPECT_EQ(z.sScalp_LastIndex, 9);
    EXPECT_NE(seriesAt("L1:", 8), ZentorChartX::NoValue);
    EXPECT_EQ(seriesAt("L1:", 9), ZentorChartX::NoValue);
    EXPECT_EQ(band().sScalp_LevelA, 101);
    EXPECT_EQ(band().sScalp_LevelB, 101.5);
    EXPECT_EQ(pictureMarks(), "USER1@3:101 USER2@7:99.5");
}

TEST_F(ScalpingVariantTest, SignalOfTheBarJustClosedIsTheNewestRecordsOnANewestRun) {
    loadBars({bodyBar(100, 101), bodyBar(101, 100.5), bodyBar(100.5, 100.8)});
    bindEntry();
    runScalping(false);
    openBar(bodyBar(100.8, 99));
    runScalping(true);  // record 3 closed inside the band
    expectSignal("", "", 0);
    openBar(bodyBar(99, 98.5));
    runScalping(true);  // record 4 closed below the band: SELL, on record 5
    expectSignal("SELL", "SELL", 5);
    EXPECT_EQ(pictureMarks(), "USER1@4:101.3");
    ASSERT_EQ(orders.calls.size(), 1u);
    EXPECT_EQ(orders.calls[0].side, QStringLiteral("SELL"));
}

}  // namespace
}  // namespace zentor::test
