#pragma once

// The robot manager: adding, re-pointing, swapping and freeing trade-manager entries, binding the
// open charts to them, switching the trade service on and off, and the trading windows of the day.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace zentor {

class BrokerSessionView;
class ChartWindows;
class TradeServiceWindows;
struct RobotSettings;
struct TradeManagerEntry;
struct TradeManagerServices;

// The entry's copy of the robot settings (directions, quantity increase, the order and stock
// stop-loss managements, partial booking, the stock limits and the hit-count stops) as adding an
// entry takes it, with the stages reached and the hit counters back at 0. The trader then tunes
// the copy per scrip.
void TakeSettingsSnapshot(TradeManagerEntry& entry, const RobotSettings& settings);

class MdlRobotManager {
public:
    struct Windows {
        ChartWindows& charts;
        TradeServiceWindows& service;
        BrokerSessionView& broker;
    };

    MdlRobotManager(const TradeManagerServices& services, Windows windows, QString appName);

    // The entry of a scrip, set up afresh from the symbol master, the scrip's stored quantity,
    // target and stop loss and the robot settings; the lowest free slot is taken, else one is
    // appended. 0 when the scrip already has an entry and `reuse` is false, or on a failure.
    std::int32_t AddScripToTradeManager(std::int32_t scripId, bool reuse);
    // Points entry `tradeManagerId` at another scrip, set up as by the add but keeping its chart's
    // interval and strategy. 1 when done, 0 when refused or failed.
    std::int32_t ChangeScripToTradeManager(std::int32_t newScripId, std::int32_t tradeManagerId, bool reuse);
    // Replaces only the scrip identity of an entry (a strike shift); sets ScripSwapDone. Refused
    // (ScripSwapDone false) when another entry in use holds the scrip, whatever `reuse` says; with
    // `reuse` false also when the entry itself holds it.
    void SwapScripIdFromTradeManager(std::int32_t newScripId, std::int32_t tradeManagerId, bool reuse);
    // Frees an entry that holds the scrip, unpairs its partner and frees the other legs of the
    // same option-spreads chart. 1 when freed, 0 otherwise. An entry (or leg) that holds an open
    // position is not freed but held whole until it is flat (ChartlessHolds::UntilFlat); between
    // BeginChartReopen and EndChartReopen an entry waits as it is for its reopened chart.
    std::int32_t DeleteScripIdFromTradeManager(std::int32_t scripId, std::int32_t tradeManagerId);
    // A workspace load closes the chart windows and opens those of its layout: the entries of the
    // closed charts wait for the charts of their scrips, so neither a position nor a robot is lost
    // to the load. At the end, the entries of scrips not in `reopened` go as with a chart's close.
    void BeginChartReopen();
    void EndChartReopen(const std::vector<std::int32_t>& reopened);
    // The entry of the scrip held after its chart closed, taken back by a chart of that scrip (the
    // hold ends); 0 when there is none.
    std::int32_t TakeBackChartlessEntry(std::int32_t scripId);
    // Gives every open chart that shows a scrip without an entry its entry, and binds the chart.
    void AttachChartsToTradeManager();

    // Gives entry `t` the position the order book holds on its scrip. An entry set up for a scrip
    // (added, or re-pointed at it) takes it at once: where the book holds a position of its scrip
    // that no entry held (an entry freed while its order still worked), the new one manages it
    // instead of trading from flat beside it.
    void SetBookPositionSource(std::function<void(std::int32_t)> source) { bookPosition_ = std::move(source); }

    // 1 starts the trade service (live trading), 2 stops it (paper trading); others do nothing.
    void SetTradeServiceState(std::int32_t mode);
    // The stop-new-order time of the exchange ("NSE", "NFO", "MCX") is in force.
    bool IsStopNewOrderTime(const QString& exchange) const;
    // The time of day lies inside the exchange's trading window.
    bool IsTradingTime(const QString& exchange) const;
    // Why the robot takes no signals on the exchange now, as the event log tells it, naming the
    // time that refuses them (its stop time, its stop time for new orders, its start time); empty
    // while the two above let it take them.
    QString SignalsRefusedWhy(const QString& exchange) const;

private:
    void fillEntry(TradeManagerEntry& entry, std::int32_t scripId, bool keepChartBinding);
    // Frees entry `tradeManagerId` as its chart's close does, or holds it for its open position;
    // true when freed.
    bool releaseEntry(std::int32_t tradeManagerId);
    std::int32_t nowSeconds() const;
    void logPositionsLeftAtBroker();

    const TradeManagerServices& services_;
    Windows windows_;
    QString appName_;
    std::function<void(std::int32_t)> bookPosition_;
    bool reopening_ = false;  // between BeginChartReopen and EndChartReopen
};

}  // namespace zentor
