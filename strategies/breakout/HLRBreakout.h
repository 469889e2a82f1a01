#pragma once

// HLR Breakout (strategy 15, "HLR Breakout"): every trading day on the chart by itself. The day's
// opening candle gives the range (its high and low) and, by its colour, the armed side: rising
// arms BUY, falling arms SELL, open = close arms nothing ("NOTRADE"). A bar that closed or traded
// beyond the armed side's level (its close, high or low beyond it) signals, the newest bar as every
// other: a trade beyond the level that the price came back from before the chart's timer ran shows
// in the bar's high or low only, and judged on its close the newest bar would signal later than a
// rebuild marks it, and later the more trades each timer run brings. In the two candles
// after the opening candle a candle against the signal moves the other level to itself and arms
// that side (a reversal); later such a candle, and in any case the fifth record after the opening
// candle, puts the day in the exit state: no new entry, and an open signal is closed with an exit
// mark when a bar breaks the other level. A full recompute replays every day on the chart; no
// settings.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void HLRBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
