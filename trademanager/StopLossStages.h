#pragma once

// The stop-loss management stages: as profit grows past set levels, the risk of a robot position
// (order level), of a scrip (stock level) and of the whole day (day level) is raised in stages,
// turning a loss limit into a floor above the entry price or above zero profit. A stage only ever
// moves up while it is in force; each move is announced in the event log and on status panel 1.

#include <cstdint>

namespace zentor {
struct RobotSettings;
struct TradeManagerServices;
}  // namespace zentor

namespace zentor::MdlTradeManager {

// The stage that a profit reaches on a scale with first level l1, second level l2 and a step inf
// that repeats above l2, from the stage reached so far; 0 when the stage does not move. Throws
// BasicError 11 when the profit passes l2 + inf with a step of 0.
std::int32_t NextStage(double profit, double l1, double l2, double inf, std::int32_t stage);

// Order level of entry `index`: moves its StopLossPrice and TargetPrice by the entry's own order
// levels, measured in percent of the distance from the net price to the target (or stop loss) first
// computed for the position. `robot` is written only to raise an "Order-SL Lvl1" below 1 to 1.
void SL_Management_in_Order(const TradeManagerServices& services, RobotSettings& robot, std::int32_t index);

// Stock level of entry `index`: moves its StockRiskAmount by the entry's own stock levels, measured
// in rupees of the open position's live profit.
void SL_Management_in_Stock(const TradeManagerServices& services, std::int32_t index);

// Day level: moves the day's risk in force (RobotSettings.DayTrailRiskAmount) and the day stage
// (RobotSettings.DayTrailLevel) by the day levels of the settings, measured in rupees of DayNetPL.
void SL_Management_in_Day(const TradeManagerServices& services, RobotSettings& robot);

}  // namespace zentor::MdlTradeManager
