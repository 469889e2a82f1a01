#pragma once

// G/R Breakout (strategy 9, "G/R Breakout"): a two-candle colour reversal at the day's extreme.
// A red candle followed by a green one whose low reaches the day's recorded low arms a BUY on the
// green candle's band (its high and low); a green candle followed by a red one whose high reaches
// the day's recorded high arms a SELL. The price that the next bar brings fires the armed side
// beyond the band, inside a window of the target and stop distances (percent of the band height,
// "Target" 50 and "StopLoss" 25 of [G/R Breakout] in Strategy.ini). A band that led to no trade
// lives for one new bar. No signal alert; a full recompute only loads settings and clears state.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void GRBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
