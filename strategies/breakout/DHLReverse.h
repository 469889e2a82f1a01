#pragma once

// DHL Reverse (strategy 16, "DHL Reverse"): reversals away from the day's extremes. A bar that
// begins at the day's high arms a SELL; once the price has fallen back from that high by the
// reverse distance ("Reverse", percent) it sells, unless the fall already passed the further
// threshold ("Threshold"), which only marks "THRESHOLD REACHED". A bar at the day's low arms a
// BUY the same way. A stop-trading price (set in the parameters dialog only) stops the trading
// when passed as a band is due, with an exit signal on every following bar. The target ("Target",
// percent of the entry price) and a stop loss at the day's extreme go into the chart's own
// trade-manager entry, which then manages them as its own per-order target and stop loss; the
// program's per-order settings stay as the trader set them. Settings: [DHL Reverse] of Strategy.ini.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void DHLReverseStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
