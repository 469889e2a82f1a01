#pragma once

// PHL Breakout (strategy 32, "PHL Breakout"): the break of the previous bar's range within the
// day. Each bar's levels are the previous bar's high plus the entry distance and its low minus it,
// as whole numbers (halves to even); a close above the upper level buys, below the lower level
// sells, a direction is not repeated until the other has come, and each day starts flat (its first
// bar never signals). The levels show as "PHL-UP" (while flat or short) and "PHL-DOWN" (while flat
// or long), redrawn only when they change. Settings: "Entry Point" and "NoofTrade" of
// [PHL Breakout] in Strategy.ini, into the breakout family's block on a full run. A signal source
// of the option spreads.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void PHLBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
