#pragma once

// Band trend (a strategy variant, no menu item): follows each trading day's range, widened at the
// day's first bar with a range to the previous day's close, and keeps a band ("BH" and "BL") that
// widens whenever the day's range breaks out of it. At a day's first bar with a range the band first
// snaps one side back to the day just closed (the side that day did not set), then widens with the
// new day. Every change of the band is labelled with its width, rounded to a whole number (halves to
// even), under the key "Dbw" + record, below the band after an upward change, above it after a
// downward one; a change on the very next bar replaces the label of the bar before.
//
// It gives no trade signal: its trend and signal are "EXIT" from a full run on and again at every
// new day. No trade support and no price lines; the alert and the order manager as every variant.
//
// Every completed bar is evaluated once, in order (a newest-bar run evaluates every bar completed
// since the run before), so that a day's first bar is never rolled twice; the forming bar carries
// the band as it stands. A chart whose first bars have no range draws nothing until a bar has one.

#include "strategies/framework/StrategyChart.h"

#include <QString>
#include <cstdint>

namespace zentor {

// The variant's members of a chart window; a full run starts them afresh.
struct BandTrendState final : StrategyMemory {
    std::int32_t BandLastRecord = 0;  // highest loop index already processed
    // The current day's first bar with a range; 0 from a day change until that bar.
    std::int32_t DayFirstRecord = 0;
    double PrevDayClose = 0;  // close of the last bar with a range before the day change
    // The last evaluated bar whose low differs from its high.
    double CurBarOpen = 0;
    double CurBarHigh = 0;
    double CurBarLow = 0;
    double CurBarClose = 0;
    std::int32_t CurBarRecord = 0;
    double PrevDayHigh = 0;  // both 0 until the first day change
    double PrevDayLow = 0;
    double DayHigh = 0;
    double DayLow = 0;
    double BandHigh = 0;
    double BandLow = 0;
    std::int32_t BandDirection = 0;  // 1 last widened upwards, -1 downwards, 0 not yet
    std::int32_t BandLabelRecord = 0;
};

void BandTrendStrategyVariant1(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
