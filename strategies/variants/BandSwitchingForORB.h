#pragma once

// Band switching for the opening range (a variant, no menu item): follows each trading day from
// its opening range, the high and low of the day's first bar and the next bar with a range. A bar
// whose high and close both pass above the band (low and close below it) breaks out to the long
// (short) side; on that side a stop level follows the price: it moves at most twice on new
// extremes whose move from the reference price reaches the instrument's momentum threshold, then
// only on bars that close against the side. A bar that passes the stop level with its extreme and
// its close switches to the other side.
//
// Every band, break, switch and stop level is drawn: a white box for the opening range, cyan boxes
// and "HSL" lines on the long side, magenta boxes and "LSL" lines on the short side, a BookBUY or
// BookSELL picture at each break and switch. It raises no alert, hands nothing to the order manager
// and leaves the chart's trend and signal alone; the caller gets the current band.
//
// Its members are the opening-range band members (OpeningRangeBandState) that the momentum band
// procedure shares, so the two continue each other's band on one chart.

#include "strategies/breakout/OpeningRangeBand.h"
#include "strategies/framework/StrategyChart.h"

#include <optional>

namespace zentor {

// One run: `lastRecordOnly` false recomputes every record (the forming one included), true
// evaluates the bar before the newest once per new bar. Empty when the run ended on a failure.
std::optional<OrbBandResult> BandSwitchingForORB(StrategyChart& c, bool lastRecordOnly);

// As a strategy run of the catalog: draws only.
void BandSwitchingForORBStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
