#include "tests/strategies/framework/TradeSupportFixture.h"

#include <vector>

namespace zentor::test {
namespace {

class DynamicTargetTest : public TradeSupportFixture {
protected:
    struct Step {
        int record;
        double target;
        bool frozen;
    };

    void expectSteps(const std::vector<Step>& steps) {
        StrategyChart c = chart();
        for (const Step& s : steps) {
            DynamicTarget(c, s.record, false);
            EXPECT_NEAR(dyn().DynamicTGT_Price, s.target, 1e-9) << "record " << s.record;
            EXPECT_EQ(dyn().DynamicProjFreeze, s.frozen) << "record " << s.record;
        }
    }
};

// BUY at record 5 from the swing low 95 of record 3, band level 108. Each bar at or above the last
// projection projects three steps ahead; a bar below it leaves the target; a projection above the
// band is capped without freezing, and a bar reaching the band freezes the target there.
TEST_F(DynamicTargetTest, ABuyTargetProjectsCapsAndFreezesAtTheBand) {
    loadBars({{95, 96, 94, 95},
              {95, 96, 94, 95},
              {95, 96, 94, 95},
              {95, 96, 94, 95},
              {99, 100.05, 98, 100},
              {100, 101.5, 99, 101},
              {100, 101, 99, 100.5},
              {100, 101.5, 99, 101},
              {101, 110, 100, 109},
              {109, 112, 108, 111}});
    dyn().DynamicBndLowPrice = 95;
    dyn().DynamicBndLowRecord = 3;
    dyn().DynamicBndHighPrice = 108;
    signal(kBuy, 5);
    expectSteps({
        {5, 107.61, false},  // 5.05 / 2 bars = 2.525, to even 2.52
        {6, 108, false},     // 101.5 + 3 * 2.17 = 108.01, capped
        {7, 108, false},     // high below the last projection
        {8, 105.4, false},   // high equal to it: projects again, below the band
        {9, 108, true},      // reaches the band
        {10, 108, true},
    });
    EXPECT_EQ(state().DynamicProjPrice, 101.5);
}

TEST_F(DynamicTargetTest, ASellTargetIsTheMirror) {
    loadBars({{115, 116, 114, 115},
              {115, 120, 114, 115},
              {115, 116, 114, 115},
              {112, 113, 110, 111},
              {111, 112, 110, 111},
              {112, 113, 111, 112},
              {101, 102, 99.5, 100}});
    dyn().DynamicBndHighPrice = 120;
    dyn().DynamicBndHighRecord = 2;
    dyn().DynamicBndLowPrice = 100;
    signal(kSell, 4);
    expectSteps({
        {4, 100, false},     // 110 - 3 * 5 = 95, capped at the band
        {5, 100.01, false},  // low equal to the last projection: 110 - 3 * 3.33
        {6, 100.01, false},  // low above it
        {7, 100, true},
    });
}

// The cases that leave the target alone, and the projection without a band.
TEST_F(DynamicTargetTest, EdgeCases) {
    struct Case {
        const char* name;
        QString trend, current;
        int signalRecord, record;
        double bandLow;
        int bandLowRecord;
        bool settingOn;
        double target;  // 55: unchanged
    };
    loadBars({{99, 100, 98, 99}, {99, 100, 98, 99}, {99, 100, 98, 99}, {99, 100, 98, 99}, {99, 100, 98, 99}});
    const QString exit = StrategySignalKind::Exit;
    const std::vector<Case> cases = {
        // No band: the bars are counted from record 0, so the step is the high over the record.
        {"NoBand", kBuy, kBuy, 4, 4, 0, 0, true, 175},
        {"SwingOnTheSameRecord", kBuy, kBuy, 4, 4, 90, 4, true, 130},
        {"NoDataAtTheRecord", kBuy, kBuy, 4, 6, 90, 3, true, 55},
        {"RecordBeforeTheSignal", kBuy, kBuy, 4, 3, 90, 3, true, 55},
        {"ExitWhileTheTrendIsBuy", kBuy, exit, 4, 4, 90, 3, true, 55},
        {"SignalAgainstTheTrend", kSell, kBuy, 4, 4, 90, 3, true, 55},
        {"SettingOff", kBuy, kBuy, 4, 4, 90, 3, false, 55},
    };
    StrategyChart c = chart();
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        robot.DynamicTargetOn = t.settingOn;
        dyn().DynamicTGT_Price = 55;
        dyn().DynamicBndLowPrice = t.bandLow;
        dyn().DynamicBndLowRecord = t.bandLowRecord;
        state().DynamicProjPrice = 0;
        signal(t.trend, t.current, t.signalRecord);
        DynamicTarget(c, t.record, false);
        EXPECT_DOUBLE_EQ(dyn().DynamicTGT_Price, t.target);
        EXPECT_FALSE(dyn().DynamicProjFreeze);
    }
}

// A reversal: the signal list sets the new band and clears the projection, so the SELL target is
// projected at once on its signal bar, overwriting the BUY target.
TEST_F(DynamicTargetTest, AReversalProjectsTheNewSideOnItsSignalBar) {
    loadBars(
        {{100, 101, 99, 100}, {100, 102, 99.5, 101.8}, {101.8, 104, 101, 103.5}, {103.5, 103.8, 100, 100.2}});
    StrategyChart c = chart();
    const auto run = [&](int r) {
        GetDataDynTargetAndTrailSL(c, r, false);
        DynamicTarget(c, r, false);
    };
    run(1);
    signal(kBuy, 2);
    run(2);
    run(3);
    EXPECT_GT(dyn().DynamicTGT_Price, 104);
    signal(kSell, 4);
    run(4);
    // Band 104 (record 3) to 99.5: 100 - 3 * 4 = 88, capped at 99.5.
    EXPECT_EQ(dyn().DynamicTGT_Price, 99.5);
    EXPECT_EQ(state().DynamicProjPrice, 100);
    EXPECT_FALSE(dyn().DynamicProjFreeze);
}

}  // namespace
}  // namespace zentor::test
