#pragma once

// Zivazera Zaz (strategy 14, "&Zivazera Zaz", shown as "Scalping"): a two-level band per day. The
// band starts from the day's first bar with a body (its open and close are levels A and B); a table
// of bar rules moves the levels while the bars extend the move or turn against it; a close beyond
// the band gives a signal (a break against the band's last direction always, one in its direction
// only as the day's first signal), marked under a numbered "USER" key. The levels are plotted as
// "Scalping-Up" (A) and "Scalping-Down" (B); on one-minute charts every evaluated bar feeds the
// scrip's data status; the chart's swing record is kept and, at the record the developer command
// chose, drawn. A pair source of the option spreads strategy; an entry of the option spreads
// strategy (strategy 20) gets no order hand-off from it.
//
// Every bar is evaluated once, as a completed bar: a full run evaluates the records before the
// newest (still forming) one, and each newest-bar run the bar that has just closed.

#include "strategies/framework/StrategyChart.h"

#include <QString>
#include <cstdint>

namespace zentor {

namespace StrategyIds {
inline constexpr std::int32_t ZivazeraZaz = 14;
}  // namespace StrategyIds

// Band directions.
namespace ScalpDirections {
inline constexpr std::int16_t Waiting = 0;   // for a close beyond the band
inline constexpr std::int16_t Up = 1;        // A is the lower, B the upper level
inline constexpr std::int16_t Down = -1;     // A is the upper, B the lower level
inline constexpr std::int16_t NoBand = -2;   // for a bar with a body to start the day's band
}  // namespace ScalpDirections

// What Zivazera Zaz keeps of a chart between runs (`c.state.Own<ZivazeraZazState>(14)`); a full
// run starts it afresh (the swing record is the chart's `SwingList`).
struct ZivazeraZazState final : StrategyMemory {
    // The newest-bar runs' loop index already evaluated: a run with this many records evaluates
    // nothing more.
    std::int32_t sScalp_LastIndex = 0;
    double sScalp_LevelA = 0;
    double sScalp_LevelB = 0;
    std::int16_t sScalp_Direction = ScalpDirections::Waiting;
    QString sScalp_SignalText;  // "EXIT" until the day's first signal, then "BUY" or "SELL"
    std::int32_t sScalp_SignalRecord = 0;
    std::int32_t sScalp_SignalPending = 0;  // 1: raised, not marked yet
    bool sScalp_NewDay = false;
    bool sScalp_DayOpening = false;
    QString sScalp_State;  // the last band rule applied: "INIT", "UIS" ... "DNP"
};

void ZivazeraZazStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

class ProcedureFrame;

// The band of one evaluated bar (its open and close), shared with the scalping variant over the
// same members: the day's start (the chart's first record starts the band and takes no rule; the
// first bar of a day empties StockTrend and CurrentSignal and starts the band from a bar with a
// body, or waits for one while the day opens), then the break test and the up or down rules.
void ScalpBandStep(ZivazeraZazState& s, ChartSignalState& signal, int r, double open, double close);

// The mark of a signal raised on bar r and not marked yet ("USER" keys, at the bar's low for BUY,
// its high for SELL); on a newest-bar run (loop index i past r) the signal is the newest record's.
void ScalpMarkSignal(ProcedureFrame& f, ZivazeraZazState& s, int r, int i, double high, double low);

}  // namespace zentor
