#pragma once

// Dynamic V0 (a strategy variant, no menu item): a supertrend the variant computes itself, a Wilder
// average true range of the completed bars (period and multiplier the dynamic variants' sDyn_
// parameters, 21 and 1.5) with bands that many averages above and below each bar's middle. A close
// above the upper band turns the trend to "BUY", one below the lower band to "SELL"; each flip is
// marked ("Buy " at the bar's low, "Sell " at its high) and published. The line is drawn as the
// series "Supertrend +". Its members are the Supertrend + strategy's (SuperTrendState).
//
// Bar i is evaluated once, on the bar before it (complete): a newest-bar run evaluates every bar
// appended since the last run. A flip whose mark is not drawn (the chart's trend already shows its
// side) is not left pending past its bar, so later flips are still found.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void DynamicV0Strategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
