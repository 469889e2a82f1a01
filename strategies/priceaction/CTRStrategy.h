#pragma once

// CTR (strategy 29, "CTR"): a candle trend followed inside the forming bar. A close more than 1.0
// above the previous bar's high turns the trend BUY, more than 1.0 below its low SELL (once per
// bar); while the chart's entry holds a position, a close falling back more than 1.0 below the
// previous high (in a BUY from an upward breakout) or rising more than 1.0 above the previous low
// (in a SELL from a downward one) reverses it at once. Every change is marked under the one key
// "USER" and becomes the chart's signal. After the order hand-off the trend is kept only while the
// position is open, so that a flat chart signals the next breakout again. Charts under 10 bars are
// left alone; a full run only resets.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void CTRStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
