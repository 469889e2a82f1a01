#pragma once

// The latest-bar members the band procedures of a chart window share (the second and third band
// trend variants and the level status strategy read and write the same ones): the prices, record
// and time of the newest bar with a range (a bar whose high differs from its low), the day's first
// bar with a range and the close the day before. `SessionDate` is the trading date the band
// procedures last took from the server clock at a full recompute.
//
// The steps each procedure runs over them differ in what else a day change resets, so only the
// common pieces live here: the full-recompute reset, taking a bar with a range, and the calendar
// day test.

#include "strategies/framework/StrategyChart.h"
#include "strategies/variants/VariantFrame.h"

#include <cstdint>

namespace zentor {

namespace VariantSlots {
inline constexpr std::int32_t BandLatestBar = -251;
}  // namespace VariantSlots

struct BandLatestBar final : StrategyMemory {
    std::int32_t sBT_LastRecord = 0;      // loop record last processed
    std::int32_t sBT_DayFirstRecord = 0;  // the day's first bar with a range; 0 until it comes
    double sBT_PrvDayClose = 0;           // close of the previous day's last bar with a range
    double sBT_Open = 0;
    double sBT_High = 0;
    double sBT_Low = 0;
    double sBT_Close = 0;
    std::int32_t sBT_Record = 0;
    double sBT_BarTime = 0;  // the bar's date and time to the whole minute
    double SessionDate = 0;  // date part of the server clock at the last full recompute
};

BandLatestBar& BandLatestBarOf(ChartStrategyState& state);

// A full recompute: every member 0, but the bar time, which becomes the computer's date, and the
// session date, the server clock's.
void BandLatestBarReset(const VariantFrame& f, BandLatestBar& b);

// Takes bar n as the latest bar with a range when it has one (the four prices, the record and the
// bar time); the day's first bar with a range is n when none is known yet. True when it had a range.
bool BandLatestBarTake(const VariantFrame& f, BandLatestBar& b, int n);

// Whether bar n (n > 1) lies on another calendar date than bar n - 1.
bool BandLatestBarNewDay(const VariantFrame& f, int n);

// The bar's date and time without its seconds.
double BandLatestBarTime(const VariantFrame& f, int n);

}  // namespace zentor
