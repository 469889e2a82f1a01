#pragma once

// The per-second profit-and-loss engine of robot trading. Once a second the robot timer runs one
// pass: for every robot entry with an open position it moves the stop-loss stages, exits on a
// target or stop-loss touch, books a share of the position at a set fraction of the way to the target,
// exits when the scrip's own profit or risk limit is passed and stops the scrip when a count or
// stock limit is reached; then it checks the day's profit and risk limits and, when one is passed,
// cancels the queued orders, squares off every exchange that holds positions and marks the trading
// system stopped. Exits go through the order pipeline with the System as initiator. What the broker
// comes to hold of a position after its hit's exit (the rest of an opening whose cancel did not end
// it) is guarded again by the hit's target and stop loss until the broker holds nothing of it, also
// with the robot turned off.

#include "trademanager/TradeManagerServices.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <map>
#include <utility>

namespace zentor {

class OrderPort;
struct RobotSettings;
struct TradeManagerEntry;

class PLEngine {
public:
    // `robot` is the same settings object as `services.settings`; the stages write the day's risk
    // and stage into it.
    PLEngine(const TradeManagerServices& services, RobotSettings& robot, OrderPort& orders);

    // MdlTradeManager.PLCalculations: one pass. A fault in one entry ends that entry's turn only
    // (logged "P/L calculations>> : ", at most once a minute for the same entry and error), and the
    // day limits are checked in every pass.
    void PLCalculations();

    // How long the same fault of the same entry stays out of the error log after it was written.
    static constexpr std::chrono::seconds kFaultLogInterval{60};

private:
    void ManageEntry(std::int32_t index);
    void CheckDayLimits();
    void StopTradingSystem(double closeTime);
    void LogEntryFault(std::int32_t index, const QString& description, int number);
    // Ends the entry's guard of what a hit's exit may have left to come (`HitLeftRest`) once the
    // broker holds nothing of that position and no opening of it works, or holds the other side.
    void EndHitRestWhenNothingIsLeft(TradeManagerEntry& entry);

    TradeManagerServices services_;
    RobotSettings& robot_;
    OrderPort& orders_;
    // (entry, error number) -> monotonic time of the last line written.
    std::map<std::pair<std::int32_t, int>, std::chrono::milliseconds> faultLogged_;
};

}  // namespace zentor
