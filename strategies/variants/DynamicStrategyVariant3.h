#pragma once

// Candle-attribute dynamic strategy, second version (a strategy variant, no menu item): the run of
// the first version (DynamicStrategy.h, CandleAttributeRun.h) with buy and sell signals of its own.
// After an exit (or at the start) a signal is raised, its signal band seeded from the day band the
// first time; it is marked "BUY : " at the bar's low quoting the candle range's high (or "SELL : "
// at the high quoting its low) and published. While the trend's signal holds, the stop lies at the
// candle range and the target on the line from the signal band's extreme through the bar, five bars
// on; they become the trailing stop loss and the dynamic target.
//
// A signal in force is not raised again: a trend is re-entered only after an exit, never on every
// bar of the trend.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void DynamicStrategyVariant3(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
