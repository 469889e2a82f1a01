#pragma once

// DHL Breakout (strategy 11, "DHL Breakout"): today's opening candle and the candle after it
// (the confirmation candle) set the day's direction: a higher high without a lower low "BUY", a
// lower low without a higher high "SELL", both "NOTRADE"; an inside bar moves the confirmation on
// one bar. On a BUY day the first bar whose high the next bar stays below (on a SELL day, whose
// low the next bar stays above) becomes the band candle. A close beyond the band on the day's side
// enters; the stop is the opposite extreme reached since the band candle and the target lies the
// same distance beyond the band. No settings, no alert; a full recompute only clears the state.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void DHLBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
