#pragma once

// The trade support that every strategy runs on each evaluated record in automatic trading, in
// this order: the signal list with its band (SignalList), the trailing stop loss
// (TrailingStopLoss), the dynamic target (DynamicTarget). `record` is the record the strategy has
// just evaluated; `lastRecordOnly` is the strategy's mode flag, handed on.

#include "strategies/framework/StrategyChart.h"

#include <cstdint>

namespace zentor {

// Keeps the chart's signal list and sets the band of a new trend. Its failures end it with one
// error-log line; the run goes on.
void GetDataDynTargetAndTrailSL(StrategyChart& c, std::int32_t record, bool lastRecordOnly);

// The trailing stop loss of the current trade (TrailSL_Price). Its failures end it silently.
void TrailingStopLoss(StrategyChart& c, std::int32_t record, bool lastRecordOnly);
// The earlier form that keeps every value in the series "TRAILING STOPLOSS".
void TrailingStopLossSeries(StrategyChart& c, std::int32_t record, bool lastRecordOnly);
// Projects TrailSL_Price the way the dynamic target is projected.
void GetStopLossLine(StrategyChart& c, std::int32_t record, bool lastRecordOnly);

// The dynamic target of the current trade (DynamicTGT_Price).
void DynamicTarget(StrategyChart& c, std::int32_t record, bool lastRecordOnly);

// The chart's swing record (SwingList) moved on from the newest signal-list entry. Failures reach
// the caller.
void GetSwingLevels(StrategyChart& c);
// The swing record's level lines: "L1C", "L2C", "L3C" in cyan, "L1P", "L2P" in magenta, each only
// when its far point is set; the chart's LineColor is left magenta. Nothing without a record.
void DrawSwingLevels(StrategyChart& c);
// The same once, on the record the developer command chose (SwingLevelRecord), which is cleared.
void DrawSwingLevelsAt(StrategyChart& c, std::int32_t record);

// Whether option leg `legRow` should move to a strike whose price lies nearer its reference
// premium. Any failure gives false.
bool IsStrikeShiftRequired(StrategyChart& c, std::int32_t legRow);

}  // namespace zentor
