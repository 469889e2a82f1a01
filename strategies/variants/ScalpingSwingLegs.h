#pragma once

// The scalping variant's swing overlay: within one trading day a swing range (high, low and
// direction) follows each bar's range widened to the close before it, and a list of swing legs
// keeps the extreme each leg reached and the opposite swing level that guards it. It draws two
// series: "L1:" the current leg's extreme, "L2:" the level whose break would end the leg. No signal
// rests on it. Each day starts with an empty leg list and the swing range of its first bar; the
// first leg comes with the day's second bar.

#include "strategies/framework/StrategyChart.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace zentor {

// One swing leg.
struct SwingLeg {
    std::int32_t Direction = 0;  // 1 up, -1 down
    std::int32_t StartRecord = 0;
    double StartPrice = 0;  // the leg before's extreme (the day's first leg: its swing low or high)
    std::int32_t ExtremeRecord = 0;
    double ExtremePrice = 0;    // highest swing high of an up leg, lowest swing low of a down leg
    double GuardLevel = 0;      // the opposite swing level when the extreme was last set
    double PrevGuardLevel = 0;  // the guard before that; the leg before's extreme for a new leg
    bool Broken = false;        // the opposite swing has crossed the guard
    std::int32_t BreakRecord = 0;
    double BreakHigh = 0;
    double BreakLow = 0;
};

// The overlay's members of a chart window.
struct ScalpingSwingLegsState final : StrategyMemory {
    std::int32_t SwingBarDirection = 0;  // 1 the last close rose against the one before, -1 fell
    double SwingBarHigh = 0;             // the bar's range widened to the close before
    double SwingBarLow = 0;
    double SwingHigh = 0;  // the swing range
    double SwingLow = 0;
    std::int32_t SwingDirection = 0;  // 1 up swing, -1 down swing
    QString SwingBarBreak;            // "NB", "BB", "HB" or "LB"
    QString SwingCloseBreak;          // "NB", "HB" or "LB"
    std::vector<SwingLeg> SwingLegs = std::vector<SwingLeg>(1);  // element 0 holds no leg

    void reset() { *this = ScalpingSwingLegsState{}; }
};

// One evaluated bar.
struct SwingBar {
    std::int32_t record = 0;
    double open = 0, high = 0, low = 0, close = 0;
    double prevClose = 0;  // the close of the bar before (records after the first)
    bool newDay = false;   // the bar starts a trading day
};

// The overlay's step for a bar: the day's start (the chart's first bar or a day's first bar, whose
// day starts with an empty leg list from the chart's third record on), or the swing range and the
// leg update.
void UpdateScalpingSwing(ScalpingSwingLegsState& s, const SwingBar& bar);

// The leg update of record r from the swing range as it stands.
void UpdateScalpingLevelsVariant(ScalpingSwingLegsState& s, std::int32_t r);

// The values of "L1:" and "L2:" for a bar after its step.
std::pair<double, double> ScalpingSwingLevels(const ScalpingSwingLegsState& s, const SwingBar& bar);

}  // namespace zentor
