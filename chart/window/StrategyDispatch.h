#pragma once

// The strategy dispatch of a chart window (GetIndicator_crossover): the one place where the chart's
// strategy is chosen and run, for a full recompute (cLastRecrod 0) after every build and for the
// newest record (cLastRecrod -1) after every applied live tick.
//
// The strategies are not part of the chart window: each registers its procedure under its ID in
// the program's `StrategyRegistry`. A listed strategy that has not registered yet shows its text
// and ticks its menu item but runs nothing, and an ID without a row (0, 31, 33 and up) falls back
// to Dynamic (ID 6), which likewise runs nothing until it registers.

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <span>

namespace zentor {

class ChartLiveWindow;
class ChartWindow;

// The chart's strategy menu as the dispatch sees it: the items by control name.
class StrategyMenuItems {
public:
    virtual ~StrategyMenuItems() = default;
    // Visible and enabled.
    virtual bool IsAvailable(const QString& item) const = 0;
    virtual bool IsChecked(const QString& item) const = 0;
    virtual void SetChecked(const QString& item, bool checked) = 0;
};

// A strategy procedure: the chart, cLastRecrod (0 every record, -1 the newest record; handed on
// unchanged) and the signal-only flag (true: signals without alert and order; the dispatch always
// passes false). A strategy traps its own failures.
using StrategyProcedure =
    std::function<void(ChartLiveWindow& chart, std::int16_t& cLastRecrod, bool signalsOnly)>;

namespace StrategyIds {
inline constexpr std::int32_t Robotic = 1;
inline constexpr std::int32_t RenkoPro = 4;
inline constexpr std::int32_t Dynamic = 6;
inline constexpr std::int32_t OptionSpreads = 20;
}  // namespace StrategyIds

// One row of the strategy table: ID, the menu item, the chart's strategy text (Renko Pro and
// Option Spreads build theirs) and whether the procedure takes the signal-only flag.
struct StrategyRow {
    std::int32_t id;
    const char* menuItem;
    const char* text;
    bool takesSignalsOnlyFlag;
};

std::span<const StrategyRow> StrategyTable();
// The row of an ID; null for an ID the table does not list.
const StrategyRow* FindStrategyRow(std::int32_t id);

// The strategy text of a chart: the row's text, "RenkoPro(<box>)" for Renko Pro and
// "Pair: <base>" or "Sprd: <spread>" for Option Spreads.
QString StrategyText(const ChartWindow& window, const StrategyRow& row);

// The procedures of the strategies that exist, by ID. The program owns one.
class StrategyRegistry {
public:
    void Register(std::int32_t id, StrategyProcedure procedure);
    // Null when no procedure is registered under the ID.
    const StrategyProcedure* Find(std::int32_t id) const;

private:
    std::map<std::int32_t, StrategyProcedure> procedures_;
};

// The event-log line of a dispatch failure.
QString StrategyCrossoverErrorLine(const QString& description, int number);

// Chooses and runs the chart's strategy (see the file comment). A failure of the dispatch's own
// steps stops it at once with one event-log line; ChartStrategy keeps what was set before.
void GetIndicator_crossover(ChartLiveWindow& chart, std::int16_t& cLastRecrod);

}  // namespace zentor
