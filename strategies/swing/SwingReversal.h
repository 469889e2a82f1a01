#pragma once

// Swing Reversal ("SwR", strategy 21, "Swing Reversal"): a rule around one base price
// (sSwR_EntryPrice). While the chart holds no trend, two balancing bands sit half the balancing
// width above and below the base price, on the 0.05 tick; a close beyond one gives BUY or SELL.
// From then on one band remains on the losing side at the stop-loss reversal distance, and a close
// beyond it reverses the position. While a position is open the base price follows the entry's
// average price. The increment of the order quantity from one reversal to the next, and the stop
// at a given stage, belong to the order pipeline, from the increment settings this strategy copies
// into the chart's entry. Settings: [Swing Reversal] of Strategy.ini, read by the first full run
// of a chart window; afterwards only the parameters dialog changes them.
//
// Only newest-bar runs evaluate; a full run loads the settings and returns the rule to "not
// started". A chart may be one leg of an option pair (strategies/swing/SwingReversalPairing.h).

#include "strategies/framework/StrategyChart.h"

#include <cstdint>

namespace zentor {

namespace StrategyIds {
inline constexpr std::int32_t SwingReversal = 21;
}  // namespace StrategyIds

// The strategy procedure; the option-spread strategy does not use it as a signal source, so
// `asSignalSource` is ignored.
void SwingReversalStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
