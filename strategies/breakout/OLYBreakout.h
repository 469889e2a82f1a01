#pragma once

// OLY Breakout (strategy 17, "OLY Breakout"): the day's opening candle decides. Opened at its low
// (and not at its high): a BUY day, banded by the previous trading day's high and low, bought
// when two closes in a row stand above the previous day's high. Any other opening candle: a NO
// TRADE day, marked "Rule not match" at the opening candle, with a stop-trading mark and the
// signal "-Exit-" on every new bar. It only buys, has no settings and takes over no position.
// The opening candle and the previous day come from S/R Breakout's scan.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void OLYBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
