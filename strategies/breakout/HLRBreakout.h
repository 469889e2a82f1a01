#pragma once

// HLR Breakout (strategy 15, "HLR Breakout"): every trading day on the chart by itself. The day's
// opening candle gives the range (its high and low) and, by its colour, the armed side: rising
// arms BUY, falling arms SELL, open = close arms nothing ("NOTRADE"). A bar that closed or traded
// beyond the armed side's level (its close, high or low beyond it) signals. In the two candles
// after the opening candle a candle against the signal moves the other level to itself and arms
// that side (a reversal); later such a candle, and in any case the fifth record after the opening
// candle, puts the day in the exit state: no new entry, and an open signal is closed with an exit
// mark when a bar breaks the other level. A full recompute replays every day on the chart; no
// settings.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void HLRBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
