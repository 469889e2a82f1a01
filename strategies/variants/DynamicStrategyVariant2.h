#pragma once

// Dynamic strategy variant 2 (a strategy variant, no menu item): the ATR-band trend of
// DynamicBandRun.h with a narrower, faster band (1.0 average true range over 6 bars) and a filter
// on every flip. Beside the swing range it keeps an inner swing point: the extreme of a counter-leg
// that stayed inside the swing range. Each flip classifies the last legs into a level type:
//
//   "1LT1"  the swing range's ends are the last two leg extremes
//   "1LT2"  the inner point lies in the swing range's first two tenths from its older end
//   "2LT1"  the inner point is the last leg extreme against the trend, after the last one with it
//   "3LT1"  the inner point is the last leg extreme against the trend, before the last one with it
//   "3LT2"  an inner point that is neither of the last two leg extremes
//
// (a flip that matches none keeps the level type before it), and from the level type and the tenth
// of the signal price decides BUY, SELL or an avoided entry (EXIT): BUY in the lower tenths of the
// range that matters on an up flip, SELL in the upper ones on a down flip, EXIT otherwise and always
// for "3LT2"; a range one of whose ends is the missing inner point places no price, so the entry is
// avoided. The decision is marked ("BUY|", "Sell|", "Avd.Buy|" at the bar's low, "Avd.Sell|" at its
// high, each with the level type) and published as the chart's signal: a BUY or SELL unless the
// chart is on that side already, an avoided entry as "EXIT" with the flip's side as the trend.
// Flips on a day's first bar count like any other. The series "DynamicTrend" as variant 1.

#include "strategies/framework/StrategyChart.h"

#include <QString>

namespace zentor {

struct DynamicBandState;

// The level type of a flip from the members as the flip left them; empty when no type matches.
QString DynamicLevelType(const DynamicBandState& s);
// The decision of a flip under the level type in `s.DynLevelType`: "BUY", "SELL" or "EXIT".
QString DynamicFlipDecision(const DynamicBandState& s, bool upFlip);

void DynamicStrategyVariant2(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
