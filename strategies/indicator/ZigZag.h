#pragma once

// ZigZag (strategy 25, "ZigZag"): a price channel of the bars before each bar ("ZigZag Upper",
// "ZigZag Average", "ZigZag Lower") and a state machine over it. The previous close against the
// previous midpoint chooses a bullish or a bearish regime; in each, a rule continues the trend with
// a trailing level from the previous bar, reverses it when the close crosses that level after a bar
// of the other colour, or stops out a position at its stop; a trend that reaches its target is
// exited. Entries, exits and exit signals without order are marked; the midpoint, target and stop
// are drawn as lines of their own. Also a signal source of the option spreads.

#include "strategies/framework/StrategyChart.h"
#include "strategies/indicator/IndicatorWalk.h"

#include <cstdint>

namespace zentor {

// What the rules of one pass over a record read and write.
struct ZigZagRules {
    double Upper = 0, Lower = 0, Average = 0;
    double PrevUpper = 0, PrevLower = 0, PrevAverage = 0;  // the channel of the previous record
    QString Phase = QStringLiteral("False");  // "CONTINUE", "REVERSE", "EXIT", "EXIT-SIGNAL"
    QString Trend;                            // the direction the rules follow
    double TrailLevel = 0;                    // 0 until the first continue step
    double TargetLevel = 0;
    double StopLevel = 0;  // set at a reverse step only
    bool ReverseArmed = false;
    QString LastExitSide;  // position side of the last recorded exit
    QString LastExitKind;  // "TGT" or "SL"
    std::int32_t StopExitCount = 0;  // stop exits since the last target exit
    bool MultipleEx = false;         // what the next entry gives MultipleExOnSameTrend
    std::int32_t SignalBar = 0;      // the record whose judging gave the last entry or exit
};

// The rules judge each bar once, at its close, live as in a full run: they read the close, and a
// close the forming bar shows for a moment (a cross of the trail, the stop or the midpoint that the
// bar gives back) is no swing of the chart. Their state swings from bar to bar (a stop exit, the
// reversal back, the next stop exit), and the exit history decides all day long whether a reversal
// orders, so a mark of a moment would also renumber and move every mark after it. A closed bar's
// signal goes to the order manager at the run that saw the bar close.
struct ZigZagState final : StrategyMemory, ZigZagRules {
    indicator::IndicatorSignalState walk;  // SignalSide is the strategy's position side
    indicator::ChannelStudy channel;
    std::int32_t JudgedRecord = 0;  // the last record the rules judged
};

inline constexpr std::int32_t kZigZagStrategyId = 25;

void ZigZagStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
