// The pattern swing legs: bar sequences worked by hand, row by row through the state machine (the
// first leg after a doji, a range opened and settled, a reversal from the range, a new leg from a
// bar beyond the last opposite price, the gap bar below a down leg's extreme with its reversed
// range, a close equal to the last close), with the two levels after every bar.

#include "strategies/variants/PatternSwingLegs.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentor {
namespace {

namespace Trend = PatternLegTrends;

struct LegRow {
    const char* what;
    double open, high, low, close;
    PatternLeg leg;
    bool rangeOpen;
    double top, bottom, lastClose, lastOpposite;
    double level1, level2;
};

void walk(const std::vector<LegRow>& rows, PatternLegState& s) {
    std::int32_t r = 0;
    for (const LegRow& row : rows) {
        ++r;
        s.step(r, row.open, row.high, row.low, row.close);
        EXPECT_EQ(s.PtnLeg, row.leg) << r << " " << row.what;
        EXPECT_EQ(s.PtnRangeOpen, row.rangeOpen) << r << " " << row.what;
        EXPECT_DOUBLE_EQ(s.PtnRangeTop, row.top) << r << " " << row.what;
        EXPECT_DOUBLE_EQ(s.PtnRangeBottom, row.bottom) << r << " " << row.what;
        EXPECT_DOUBLE_EQ(s.PtnLastClose, row.lastClose) << r << " " << row.what;
        EXPECT_DOUBLE_EQ(s.PtnLastOpposite, row.lastOpposite) << r << " " << row.what;
        const auto [l1, l2] = s.levels(row.close);
        EXPECT_DOUBLE_EQ(l1, row.level1) << r << " " << row.what;
        EXPECT_DOUBLE_EQ(l2, row.level2) << r << " " << row.what;
    }
}

TEST(PatternSwingLegsTest, UpLegConfirmedReversedAndJumped) {
    const PatternLeg none{};
    const PatternLeg up1{Trend::Up, 2, 99, 2, 102};
    const PatternLeg up3{Trend::Up, 2, 99, 3, 103};
    const PatternLeg up4{Trend::Up, 2, 99, 4, 105};
    const PatternLeg down7{Trend::Down, 4, 105, 7, 102};
    const PatternLeg up8{Trend::Up, 8, 104.4, 8, 106};
    const std::vector<LegRow> rows = {
        {"doji: no leg yet, both levels the close", 100, 100.5, 99.5, 100, none, false, 0, 0, 0, 0, 100, 100},
        {"up bar: first leg, range (high, close)", 100, 102, 99, 101.5, up1, true, 102, 101.5, 101.5, 99, 101.5, 102},
        {"close above the top: settled", 101.5, 103, 101, 102.5, up3, false, 0, 0, 102.5, 101, 101, 103},
        {"whole bar above the extreme, up bar", 103.6, 105, 103.5, 104.8, up4, false, 0, 0, 104.8, 103.5, 103.5, 105},
        {"close below the last close, high inside: range (extreme, low)", 104.5, 104.9, 103.8, 104, up4, true, 105,
         103.8, 104.8, 103.5, 103.8, 105},
        {"close inside the range: nothing", 104, 104.7, 104, 104.5, up4, true, 105, 103.8, 104.8, 103.5, 103.8, 105},
        {"close below the bottom: reversed from the old extreme", 104.2, 104.3, 102, 102.5, down7, false, 0, 0, 102.5,
         104.3, 104.3, 102},
        {"whole bar above the last high, up bar: new up leg", 104.5, 106, 104.4, 105.5, up8, true, 106, 105.5, 105.5,
         104.4, 105.5, 106},
    };
    PatternLegState s;
    walk(rows, s);
    EXPECT_EQ(s.PtnPrevLeg, down7);
    EXPECT_EQ(s.PtnEarlierLeg, up4);
}

TEST(PatternSwingLegsTest, DownLegWithAGapBarBelowItsExtreme) {
    const PatternLeg down1{Trend::Down, 1, 100.5, 1, 98};
    const PatternLeg down2{Trend::Down, 1, 100.5, 2, 97};
    const PatternLeg down3{Trend::Down, 1, 100.5, 3, 94.5};
    const PatternLeg up3{Trend::Up, 3, 94.5, 3, 96.5};
    const PatternLeg down4{Trend::Down, 3, 96.5, 4, 95};
    const std::vector<LegRow> rows = {
        {"down bar: first leg, range (close, low)", 100, 100.5, 98, 98.5, down1, true, 98.5, 98, 98.5, 100.5, 98.5,
         98},
        {"close below the bottom: settled", 98.4, 98.6, 97, 97.2, down2, false, 0, 0, 97.2, 98.6, 98.6, 97},
        // The gap bar's range is its close over its high, the other way round.
        {"up bar wholly below the extreme", 95, 96.5, 94.5, 96, up3, true, 96, 96.5, 96, 94.5, 96.5, 96},
        {"close below the gap bar's high: reversed", 96, 96.2, 95, 95.5, down4, false, 0, 0, 95.5, 96.2, 96.2, 95},
    };
    PatternLegState s;
    walk(rows, s);
    EXPECT_EQ(s.PtnPrevLeg, up3);
    EXPECT_EQ(s.PtnEarlierLeg, down3);
}

TEST(PatternSwingLegsTest, CloseEqualToTheLastCloseMovesTheLevelsWithoutARange) {
    PatternLegState s;
    s.step(1, 100, 102, 99, 101.5);    // up leg, range open
    s.step(2, 101.5, 103, 101, 102.5);  // settled: last close 102.5, opposite 101
    s.step(3, 102, 103.5, 101.5, 102.5);
    EXPECT_FALSE(s.PtnRangeOpen);
    EXPECT_DOUBLE_EQ(s.PtnLastClose, 102.5);
    EXPECT_DOUBLE_EQ(s.PtnLastOpposite, 101.5);
    EXPECT_EQ(s.PtnLeg, (PatternLeg{Trend::Up, 1, 99, 3, 103.5}));
    // The mirror in a down leg.
    PatternLegState d;
    d.step(1, 100, 100.5, 98, 98.5);
    d.step(2, 98.4, 98.6, 97, 97.2);
    d.step(3, 97.5, 98, 96.5, 97.2);
    EXPECT_FALSE(d.PtnRangeOpen);
    EXPECT_DOUBLE_EQ(d.PtnLastOpposite, 98);
    EXPECT_EQ(d.PtnLeg, (PatternLeg{Trend::Down, 1, 100.5, 3, 96.5}));
}

TEST(PatternSwingLegsTest, BarsBeyondTheLastOppositeStartALegInTheirOwnDirection) {
    // Up leg settled at close 102.5, opposite 101; a falling bar wholly below 101 starts a down leg,
    // a rising one an up leg (two up legs in a row).
    for (const auto& [open, close, trend] : {std::tuple{100.5, 100.0, Trend::Down}, std::tuple{99.8, 100.2, Trend::Up}}) {
        PatternLegState s;
        s.step(1, 100, 102, 99, 101.5);
        s.step(2, 101.5, 103, 101, 102.5);
        s.step(3, open, 100.8, 99.5, close);
        EXPECT_EQ(s.PtnLeg.Trend, trend);
        EXPECT_EQ(s.PtnLeg.StartRecord, 3);
        EXPECT_TRUE(s.PtnRangeOpen);
        EXPECT_EQ(s.PtnPrevLeg, (PatternLeg{Trend::Up, 1, 99, 2, 103}));
        EXPECT_EQ(s.PtnEarlierLeg.Trend, Trend::None);
    }
    // A doji there changes nothing.
    PatternLegState s;
    s.step(1, 100, 102, 99, 101.5);
    s.step(2, 101.5, 103, 101, 102.5);
    const PatternLegState before = s;
    s.step(3, 100, 100.8, 99.5, 100);
    EXPECT_EQ(s.PtnLeg, before.PtnLeg);
    EXPECT_FALSE(s.PtnRangeOpen);
}

TEST(PatternSwingLegsTest, DownLegCounterMoveOpensARange) {
    // Settled down leg (extreme 97, last close 97.2, opposite 98.6): a close above the last close
    // with the low below the extreme extends it and opens (high, low); with the low above it,
    // (high, extreme).
    PatternLegState a;
    a.step(1, 100, 100.5, 98, 98.5);
    a.step(2, 98.4, 98.6, 97, 97.2);
    a.step(3, 97, 98, 96.8, 97.6);
    EXPECT_EQ(a.PtnLeg, (PatternLeg{Trend::Down, 1, 100.5, 3, 96.8}));
    EXPECT_TRUE(a.PtnRangeOpen);
    EXPECT_DOUBLE_EQ(a.PtnRangeTop, 98);
    EXPECT_DOUBLE_EQ(a.PtnRangeBottom, 96.8);
    EXPECT_DOUBLE_EQ(a.PtnLastClose, 97.2);
    PatternLegState b;
    b.step(1, 100, 100.5, 98, 98.5);
    b.step(2, 98.4, 98.6, 97, 97.2);
    b.step(3, 97.3, 98.2, 97.1, 97.9);
    EXPECT_EQ(b.PtnLeg, (PatternLeg{Trend::Down, 1, 100.5, 2, 97}));
    EXPECT_DOUBLE_EQ(b.PtnRangeTop, 98.2);
    EXPECT_DOUBLE_EQ(b.PtnRangeBottom, 97);
    // A close above the top reverses the leg from its extreme.
    b.step(4, 98, 99, 97.8, 98.5);
    EXPECT_EQ(b.PtnLeg, (PatternLeg{Trend::Up, 2, 97, 4, 99}));
    EXPECT_FALSE(b.PtnRangeOpen);
    EXPECT_DOUBLE_EQ(b.PtnLastOpposite, 97.8);
}

}  // namespace
}  // namespace zentor
