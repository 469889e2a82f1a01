#pragma once

// DHL breakout variant (no menu item): DHL Breakout's day-range breakout (the day's first bar and
// the bar after it decide the day's side, a pullback bar becomes the band, a close beyond the band
// on the day's side enters with a target and a stop one range away, a position the entry already
// holds is taken up again) with its own departures: the band search runs on every newest-bar call,
// and the day's first bar (or the bar before the position's last order) also sets the band
// candle's times.
//
// Levels. Without a trend pair of one side the variant clears only the target and stop it wrote
// into the chart's trade-manager entry itself, and neither while the entry holds a position nor
// when the trader fixed the entry's levels. No trade support, no price lines, no alert; a full
// recompute only clears the state.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

// The levels the variant last wrote into the chart's entry (kept with the chart window).
struct DHLBreakoutVariantState final : StrategyMemory {
    bool targetWritten = false;
    double target = 0;
    bool stopWritten = false;
    double stop = 0;
};

void DHLBreakoutVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
