#pragma once

// Dynamic system strategy (a strategy variant, no menu item): a version of the dynamic trend
// strategy over its own average-true-range bands (period and multiplier of DynamicAtrParameters.h,
// 21 and 1.5), with
//   - the band trend and its flips (a close beyond the band turns it), the swing range that a flip
//     to a new swing extreme moves, the running high-low range since the first breakout, and the
//     trading band that forms when flips fail to make new swing extremes (`sDynSys_BandCount`);
//   - the day's gap zone, from the day's first bar and the previous day's last close, which takes
//     precedence over the trend while the gap is undecided or on the first return into the zone;
//   - the overlay series "DynamicTrend" and "DynamicTrend2" drawn from these levels;
//   - three signal rules, each placing a price in tenths of a range (CandleHelpers::
//     GetBandStepPosition): "Gap| " (once a day, against the gap), "Band| " (a change of candle
//     colour at the far side of the trading band) and "ST| " (a flip that made a new swing
//     extreme, away from the end of the running range);
//   - BUY and SELL marks under numbered "USER" keys, the trade support of automatic trading and the
//     "DYNAMIC TARGET" and "TRAILING STOPLOSS" lines in the system P/L mode.
//
// Evaluation index i reads two completed bars, record i - 1 and record i - 2, and places series
// values and marks at record i; each index is evaluated once (a newest-bar run evaluates every
// index appended since the last run). Every member of the run is kept in `DynamicSysState`; with
// `TraceOn` each evaluation appends a copy of them to `Trace`.

#include "strategies/framework/StrategyChart.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace zentor {

// Gap types of the day's zone.
namespace DynamicSysGap {
inline constexpr std::int32_t None = 0;
inline constexpr std::int32_t UpWithTrend = 1;      // or without a trend
inline constexpr std::int32_t UpAgainstTrend = 2;   // against a down trend
inline constexpr std::int32_t DownAgainstTrend = 3; // against an up trend
inline constexpr std::int32_t DownWithTrend = 4;    // or without a trend
// Gap states.
inline constexpr std::int32_t Undecided = 0;
inline constexpr std::int32_t Failed = 1;
inline constexpr std::int32_t Continued = 2;  // also a day without a gap
}  // namespace DynamicSysGap

// Rules of a signal.
namespace DynamicSysRule {
inline constexpr std::int32_t None = 0;
inline constexpr std::int32_t Gap = 1;
inline constexpr std::int32_t Band = 2;
inline constexpr std::int32_t ST = 3;
}  // namespace DynamicSysRule

// The strategy's members of a chart window. Records are chart records (evaluation indices where
// so noted), prices two decimals.
struct DynamicSysMembers {
    std::int32_t sDynSys_LastRecord = 0;     // evaluation index last processed
    std::int32_t sDynSys_SignalPending = 0;  // 1 from a new signal until its mark is drawn
    double sDynSys_ATR = 0;
    double sDynSys_TrueRange = 0;
    double sDynSys_TRSum = 0;  // running sum of true ranges until the first average
    double sDynSys_UpperBand = 0;
    double sDynSys_LowerBand = 0;
    double sDynSys_TrendValue = 0;   // "DynamicTrend" at the evaluated record
    double sDynSys_Trend2Value = 0;  // "DynamicTrend2" at the evaluated record
    std::int32_t sDynSys_CandleDir = 0;  // colour of record i - 1: 1 up, 2 down, 0 none yet
    std::int32_t sDynSys_PrevCandleDir = 0;
    double sDynSys_GapHigh = 0;
    double sDynSys_GapLow = 0;
    double sDynSys_SecondBarHigh = 0;
    double sDynSys_SecondBarLow = 0;
    bool sDynSys_NewDay = false;  // from a new day's detection to the next evaluation inside it
    std::int32_t sDynSys_DayStartRecord = 0;
    std::int32_t sDynSys_SecondBarRecord = 0;
    std::int32_t sDynSys_GapState = 0;    // DynamicSysGap states
    std::int32_t sDynSys_GapType = 0;     // DynamicSysGap types
    std::int32_t sDynSys_InsideCount = 0; // returns of a whole bar into the zone this day
    bool sDynSys_Inside = false;
    std::int32_t sDynSys_TrendDir = 0;  // 0 none yet, 1 up, 2 down
    bool sDynSys_Flip = false;          // at the evaluation where the trend flipped
    std::int32_t sDynSys_ExtremeRecord = 0;
    double sDynSys_ExtremePrice = 0;
    std::int32_t sDynSys_PrevHighRecord = 0;
    double sDynSys_PrevHighPrice = 0;
    std::int32_t sDynSys_PrevLowRecord = 0;
    double sDynSys_PrevLowPrice = 0;
    std::int32_t sDynSys_SwingHighRecord = 0;
    double sDynSys_SwingHighPrice = 0;
    std::int32_t sDynSys_SwingLowRecord = 0;
    double sDynSys_SwingLowPrice = 0;
    std::int32_t sDynSys_RangeHighRecord = 0;
    double sDynSys_RangeHighPrice = 0;
    std::int32_t sDynSys_RangeLowRecord = 0;
    double sDynSys_RangeLowPrice = 0;
    std::int32_t sDynSys_BandHighRecord = 0;
    double sDynSys_BandHighPrice = 0;
    std::int32_t sDynSys_BandLowRecord = 0;
    double sDynSys_BandLowPrice = 0;
    std::int32_t sDynSys_StepPosition = 0;  // 0 to 10, of the last signal test
    std::int32_t sDynSys_BandCount = 0;     // flips since the last one that made a new swing extreme
    std::int32_t sDynSys_FlipCount = 0;     // flips since the full recompute
    QString sDynSys_Signal;                 // "BUY", "SELL" or empty
    std::int32_t sDynSys_SignalKind = 0;    // DynamicSysRule
    std::int32_t sDynSys_SignalRecord = 0;  // evaluation index of the last signal
    std::int32_t sDynSys_SignalFlipCount = 0;

    bool operator==(const DynamicSysMembers&) const = default;
};

// One evaluation: its index, the raw bands it worked with, the tag of a signal it raised (empty
// when none) and the members as the evaluation left them.
struct DynamicSysTraceRow {
    std::int32_t Index = 0;
    double RawUpperBand = 0;
    double RawLowerBand = 0;
    QString Tag;
    DynamicSysMembers Members;
};

struct DynamicSysState final : StrategyMemory, DynamicSysMembers {
    bool TraceOn = false;  // not touched by a full recompute
    std::vector<DynamicSysTraceRow> Trace;  // emptied by a full recompute
};

DynamicSysState& DynamicSysStateOf(ChartStrategyState& state);

void DynamicSysStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
