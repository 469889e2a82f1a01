#pragma once

// Live ticks into bars (AppendTickValue): the chart timer hands every trade of the loaded scrip
// since its last run to the chart, one at a time. On time-bar charts the tick extends the newest
// bar or opens a new one, and a Heikin-Ashi chart rewrites the bar that has just closed; on a Renko
// chart the live Renko step builds bricks. Then the trailing stop-loss line, the trade-manager
// lines, the price-grid texts, the price box, the strategy on the newest record, the hourly lines
// and the scroll follow.
//
// Every step is trapped: a failure writes "AppendTick>>Err.Decr: " description "Err.No: " number
// to the event log and the next step runs.

#include "chart/window/BarArray.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace zentor {

class ChartLiveWindow;
class ChartWindow;
struct HeldTrade;

// What the window keeps of the live ticks (private members of the window).
struct LiveTickState {
    bool ChartBusy = false;  // the chart control is busy: no tick is applied
    double LastAppliedPrice = 0;
    std::int32_t LastAppliedQty = 0;
    double LastAppliedTradeTime = 0;  // yyyymmddhhmmss
    // The monotonic clock's time (Clock::monotonic) before which no tick is applied: a pause
    // measured on the wall clock's time of day would last until the next day when set just
    // before midnight.
    std::chrono::milliseconds TickPauseUntil{0};
    // The strategy's full run found a chart without records (opened before the scrip's first
    // tick, or a Heikin-Ashi chart over the whole history in its first bar, which it draws not) and
    // judged nothing: its first run on the bars the ticks build is a full one, as on a chart
    // loaded then.
    bool StrategyFullRunOwed = false;
};

// The name of the trailing stop-loss series.
inline constexpr const char* kTrailingStopLossSeries = "TRAILING STOPLOSS";

// Applies the scrip's newest quote, or with `journaled` a trade of the quote store's journal of the
// scrip, older than the newest quote when the feed brought several between two timer runs;
// `newestOfRun` when no later trade follows in the timer's run (the screen is painted for it
// alone). False when the chart took it not (being edited or busy, or another scrip pending).
bool AppendTickValue(ChartLiveWindow& chart, std::int32_t scripId, const HeldTrade* journaled = nullptr,
                     bool newestOfRun = true);

// The chart's bar dated `barDate` as the quote store's minutes of the scrip make it, as a rebuild
// groups them (the finished minutes of its step and the minute the feed is forming): the feed may
// bring several trades between two runs of the chart timer, and the store holds them all. None when
// the store holds no minute of it, or when its forming minute is not that of the trade at
// `tradeTime` (yyyymmddhhmmss) that the chart applies (a chart fed otherwise keeps its ticks).
std::optional<ChartBar> StoreMinutesBar(ChartWindow& window, std::int32_t scripId, double tradeTime, double barDate);

}  // namespace zentor
