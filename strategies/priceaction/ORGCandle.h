#pragma once

// ORG Candle (strategy 18, "ORG Candle"): entries inside the forming candle. Within a window that
// opens a set time after the candle's start ("EntryTime") and closes a set time before its end
// ("ExitTime"), a candle that has risen above its open by more than the entry distance but less
// than the threshold distance buys, the mirror sells, up to "No Of Trade" entries per candle; exits
// come on a small counter-move, on a counter-move in a later candle ("Exit Type" 1) or at the
// candle's exit moment ("Exit Type" 0). The dynamic exit of the order manager is on for this
// chart (never the program's setting). Settings: [ORG Candle] of Strategy.ini, read on a full run
// when "Set Default" is on or the chart holds no entry distance yet.
//
// Marks and event-log lines are written once per change of state: an exit mark and its line once
// per exit, the trade-limit mark once per candle and its line once per candle past the exit
// moment, the candle diagnostics once per candle.

#include "platform/DateTime.h"
#include "strategies/framework/StrategyChart.h"

#include <QString>
#include <cstdint>

namespace zentor {

void ORGCandleStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

// What ORG Candle shares with its variant (strategies/variants/ORGCandleStrategyVariant.h).
namespace priceaction {

// The [ORG Candle] settings of Strategy.ini into the chart's sOHOL_ members, when "Set Default" is
// on or the chart holds no entry distance yet; `withTradeCount` also reads "No Of Trade". A time
// key that is no time keeps the member's value and is logged under `logPrefix`.
void LoadOrgCandleSettings(StrategyChart& c, const QString& logPrefix, bool withTradeCount);

// The minutes and seconds of a time setting, in seconds; its hours do not count.
int OrgMinuteSeconds(dt::OleDate time);

// A distance from the candle's open: type 1 a percentage of the open (to two decimals, halves to
// even), any other type the points themselves.
double OrgCandleDistance(std::int32_t type, double value, double open);

}  // namespace priceaction

}  // namespace zentor
