#pragma once

// Band trend, second variant (a strategy variant, no menu item): swing boxes over the latest-bar
// members the band procedures share (BandLatestBar.h). At each day's second bar a white box is
// built from the day's first two bars (four cases: the second bar above, below or inside the first,
// by the first bar's colour); after that, a bar that turns against the bar before it, once a swing
// of at least 0.15 % of the close (or enough new extremes) has run, draws a magenta box (upward
// turn) or a cyan box (downward turn) with a blue swing line "Sw", when the box before admits it.
// Keys are the object's name followed by the record evaluated ("H1", "H2", "V1", "V2", "Sw").
//
// It gives no trade signal: its trend and signal are "EXIT" from a full run on and again at every
// new day. No trade support and no price lines; the alert and the order manager as every variant.
//
// Every completed bar is evaluated once, in order (a newest-bar run evaluates every bar completed
// since the run before). The day start and the box carry from bar to bar in the window, so the
// newest-bar runs draw the boxes a full run would; a newest-bar run on a window no full run has
// built yet builds it first.

#include "strategies/framework/StrategyChart.h"

#include <cstdint>

namespace zentor {

namespace VariantSlots {
inline constexpr std::int32_t BandTrend2 = -255;
}  // namespace VariantSlots

// The swing box kept between bars; a full run starts it afresh.
struct BandTrend2State final : StrategyMemory {
    bool Built = false;            // a full run has built the window's members
    std::int32_t DayStart = 0;     // first bar of the current day (1 for a ranged first chart bar)
    double HighLevel = 0;          // upper edge of the current box and its record
    std::int32_t HighRecord = 0;
    double LowLevel = 0;           // lower edge and its record
    std::int32_t LowRecord = 0;
    // 0 no box yet; 1 set by cases A and C or a downward-turn box; 2 by cases B and D or an
    // upward-turn box.
    std::int32_t BoxState = 0;
};

void BandTrendStrategyVariant2(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

// The walk limit and the turn count of a bar interval in minutes (1: 5 and 4, 3: 3 and 3, any
// other: 2 and 2).
struct BandTrend2Walk {
    int walkLimit;
    int turnCount;
};
BandTrend2Walk BandTrend2WalkOf(int barInterval);

}  // namespace zentor
