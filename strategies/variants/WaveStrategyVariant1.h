#pragma once

// Wave variant 1 (a strategy variant, no menu item): keeps the scrip's data points up to date from
// its minute bars and draws the newest wave extreme of 1, 5 and 15 bars as "1M" (yellow), "5M"
// (cyan) and "15M" (magenta); the trend is "EXIT" from the first bar of each day. No entry of its
// own; the trade support, the price lines, the alert and the order manager as every strategy.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void WaveStrategyVariant1(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
