#pragma once

// Renko Pro (strategy 4, "&Renko Pro"): reversals of bar direction. A bar whose close is above its
// open is an up brick, below its open a down brick; when the bars have run one way for the
// confirmation count and that way differs from the last signal, a BUY or SELL mark goes on the open
// of the confirming bar. A live run marks the signal on the new bar with an entry mark beside it,
// or exits at once when the signal bar lies more than the stop count of records back. Marks carry
// numbered keys and accumulate. A pair source of the option spreads strategy.
//
// The settings are the chart window's `renko` members; a full run refreshes them from
// "Strategy.ini" [Renko Pro] when "Set Default" is on, and takes the two counts it uses from them.

#include "strategies/framework/StrategyChart.h"

#include <QString>
#include <cstdint>

namespace zentor {

// What Renko Pro keeps of a chart between runs (`c.state.Own<RenkoProState>(4)`); a full run starts
// it afresh.
struct RenkoProState final : StrategyMemory {
    std::int32_t RenkoConfirmCountInUse = 0;
    std::int32_t RenkoStopCountInUse = 0;
    std::int32_t RenkoBarDirection = 0;  // 1 up, 2 down, 0 not known yet
    std::int32_t RenkoPrevBarDirection = 0;
    std::int32_t RenkoSameDirectionCount = 0;
    QString RenkoPendingSignal;        // "BUY" or "SELL" waiting to be marked
    QString RenkoLastSignalDirection;  // the side of the last pending signal
    std::int32_t RenkoLastRecord = 0;  // last record evaluated; a newest-bar run resumes there
};

void RenkoProStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
