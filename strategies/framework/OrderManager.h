#pragma once

// The one place where a chart strategy's signal becomes an order (OrderManager), and the exits of
// an open position that the order manager hands over to when the signal is not a new one: the
// dynamic exit, the dynamic target and the trailing stop (CheckHitDynamicTGTandSL) and the
// strategy's EXIT signal (CheckDynamicExit). Every order goes to the order pipeline's
// OrderInitiation, which only queues it; an exit is booked on the entry (NetSide emptied,
// PositionOpen false) only when the pipeline queued it.

#include "strategies/framework/StrategyChart.h"

#include <cstdint>

namespace zentor {

// `tradeManagerId` 0 with `legMode` false means the chart's own entry. `kind` 4 in leg mode may
// top up or trim an open position; the chart strategies pass 0.
void OrderManager(StrategyChart& c, std::int32_t tradeManagerId, bool legMode, std::int32_t kind);

// The dynamic exit (a trend against the position) acts while the program's "Dynamic Exit" is on
// or the chart's strategy has turned it on for this chart (ChartStrategyState::ChartDynamicExitOn).
void CheckHitDynamicTGTandSL(StrategyChart& c);
void CheckDynamicExit(StrategyChart& c, std::int32_t tradeManagerId, bool legMode);

// "Find Trend: " + the description, in the event log.
void LogFindTrend(StrategyChart& c, const QString& description);

}  // namespace zentor
