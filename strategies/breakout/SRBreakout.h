#pragma once

// S/R Breakout (strategy 13, "S/R Breakout"): support and resistance from the previous trading
// day's high, low and close, traded on a candle break. The levels are set on the first new bar
// after today's opening candle is found: X = (high + low + close) x 0.67 (two decimals),
// resistance X - low (the upper band), support X - high (the lower band). A close beyond a level
// arms the break at the high (BUY) or low (SELL) of that record; a later close beyond that price
// fires. No settings, no target or stop of its own.
//
// The opening-candle and previous-day scan is shared with OLY Breakout.

#include "strategies/breakout/BreakoutFamily.h"

#include <QString>

namespace zentor {

// The opening-candle and previous-day scan (while no opening candle is known): today's first
// record (never record 1), the previous trading day's closing candle and close, and that day's
// highest high and lowest low, all at two decimals. The high and low only widen what is stored.
void ScanOpeningAndPreviousDay(breakout::BreakoutRun& run);

// The state both strategies start afresh on a full recompute: the opening candle and open, the
// previous day, the BUY candle break and the band colours (green up, red down).
void ResetOpeningAndPreviousDay(breakout::BreakoutRun& run);

// The key of the next numbered mark of `type`: a number followed by `suffix` ("3BUY", "4USER"),
// counting from one above the marks of that type already on the chart and past every key a mark
// of the chart holds, so that no mark replaces another.
QString NumberedMarkKey(breakout::BreakoutRun& run, int type, const QString& suffix);

void SRBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
