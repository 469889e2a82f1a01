#pragma once

// OHOL (strategy 8, "[OHOL]"): the open-high / open-low test on the forming bar. While the last
// trade time lies inside the bar's window (after its first minute and before its last minute), a
// bar whose open is its high gives SELL and one whose open is its low gives BUY, unless the chart's
// entry holds a position. With the program's "Dynamic Exit" on, a held signal gets one EXIT once
// the last trade time passes the window. Bars under 5 minutes and charts under 10 bars are left
// alone; a full run only resets. Marks accumulate under numbered "USER" keys, one per signal.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void OHOLStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
