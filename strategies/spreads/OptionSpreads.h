#pragma once

// Option Spreads (strategy 20, "&Option Spreads"): a chart of NIFTY or BANKNIFTY (the index or its
// index future) trades index option legs instead of the underlying. Every full recompute builds the
// underlying's option chain from the symbol store; on the newest bar the strategy chooses call and
// put strikes from the live premiums, keeps the spread's leg table (each leg on a trade-manager
// entry of its own), takes entry signals (delta-neutral for the butterflies, a candle break for
// the directional types, a paired base strategy for Pair Strategies), trails up/down reversal
// bands, books and adjusts Butterfly Pro legs, shifts strikes when premiums drift and hands each
// leg's order to the chart's order manager. The chart's own entry stays stopped (stop code 5)
// while the legs trade.
//
// Settings: "Option Spreads:" + the chart's scrip id in Strategy.ini, read by every full
// recompute into the chart window's `optionSpreads` block. The run itself is
// strategies/spreads/OptionSpreadsRun.h.

#include "chart/window/StrategyDispatch.h"
#include "strategies/framework/StrategyChart.h"

#include <cstdint>

namespace zentor {

// The strategy procedure, registered under StrategyIds::OptionSpreads (chart/window/StrategyDispatch.h).
// The option spreads strategy is never a signal source itself, so
// `asSignalSource` is ignored.
void OptionSpreadsStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
