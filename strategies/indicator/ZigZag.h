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

struct ZigZagState final : StrategyMemory {
    indicator::IndicatorSignalState walk;  // SignalSide is the strategy's position side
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
    indicator::ChannelStudy channel;
};

inline constexpr std::int32_t kZigZagStrategyId = 25;

void ZigZagStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
