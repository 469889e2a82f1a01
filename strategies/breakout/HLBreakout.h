#pragma once

// H/L Breakout (strategy 7, "H/L Breakout"): today's opening candle is the band, its high the
// upper and its low the lower band. A close above the upper band buys, below the lower band
// sells, while the close stays short of the target (a percent of the candle's range beyond the
// band; "Target" 50 by default) and of the stop side ("StopLoss" 25). A break that already reaches
// the target stops trading on the chart. Target and stop loss go into the chart's trade-manager
// entry at the entry and follow the band while the position is open; once the entry has hit one
// target and one stop loss the chart takes no further trade. No signal alert: the signals reach
// the trade manager through the order manager only. Settings: [H/L Breakout] of Strategy.ini.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void HLBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
