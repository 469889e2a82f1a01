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
};

// The rules judge the bar in progress at every trade live, and each bar once at its close in a
// full run; their state swings with the trades of a bar (a stop exit, the reversal back, the next
// stop exit), and the exit history decides all day long whether a reversal orders. What a live
// run makes of the bar in progress holds for that bar: once it has completed, the state becomes
// what the rules make of the completed bar from the state it started with, as a full run makes it.
// A chart rebuilt in the day then starts each bar as a chart never rebuilt does.
struct ZigZagState final : StrategyMemory, ZigZagRules {
    indicator::IndicatorSignalState walk;  // SignalSide is the strategy's position side
    indicator::ChannelStudy channel;
    // The state the record `record` started with, at its first pass.
    struct BarStart {
        std::int32_t record = 0;
        ZigZagRules rules;
        QString side;
        std::int32_t pending = 0;
        std::int32_t signalRecord = 0;
        QString stockTrend;
        QString currentSignal;
        std::int32_t currentSignalRecord = 0;
        bool multipleExOnSameTrend = false;
    } barStart;
};

inline constexpr std::int32_t kZigZagStrategyId = 25;

void ZigZagStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
