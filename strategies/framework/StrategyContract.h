#pragma once

// The steps every strategy procedure shares: the trade-support switches at the start of a run, the
// per-record trade support in automatic trading, and the closing steps (the dynamic-target and
// trailing-stop lines, the redraw, the signal alert and the order manager).

#include "strategies/framework/StrategyChart.h"

#include <cstdint>
#include <functional>

namespace zentor {

struct TradeManagerEntry;

// How a strategy runs one of the shared steps: empty runs it directly, so that a failure ends the
// strategy's run (its own trap takes it); a strategy that goes on after a failed step passes a
// runner that traps and logs the step its own way.
using StrategyStepRunner = std::function<void(const std::function<void()>& step)>;

// At the start of every run, both modes: in automatic trading TrailSL_Status follows the
// "Trial Stoploss" setting and DynamicTGT_Status the "Dynamic Target" setting.
void SetTradeSupportStatus(StrategyChart& c);

// The trade support of one record, in automatic trading only: the signal list (when the trailing
// stop is active or the dynamic target is on or active), then `afterSignalList` (Dynamic Trading's
// swing levels), then the trailing stop loss and the dynamic target when each is on and active.
void RunTradeSupport(StrategyChart& c, std::int32_t record, bool lastRecordOnly,
                     const std::function<void()>& afterSignalList = {},
                     const StrategyStepRunner& runStep = {});

// One horizontal price line across the chart (the trade support's "DYNAMIC TARGET" and
// "TRAILING STOPLOSS", or a strategy's own): its line and its text removed, then, when `show`,
// drawn afresh at `price` in `colour` and line style `style`, not selectable.
void DrawPriceLine(StrategyChart& c, const QString& name, bool show, double price, std::int32_t colour,
                   std::int32_t style);

// The closing steps of a run. In signal-source mode the run ends after the redraw. Otherwise a
// signal on the newest record raises the chart's alert, and a chart whose entry trades by robot
// (and is not stopped) consults the order manager; `copyPositionOpen` then copies the entry's
// PositionOpen into ChartPositionOpen. A strategy that draws lines of its own instead of the two
// price lines passes `priceLines` false.
void RunClosingSteps(StrategyChart& c, bool asSignalSource, bool copyPositionOpen,
                     const StrategyStepRunner& runStep = {}, bool priceLines = true);

// What a strategy changes in the closing steps.
struct ClosingOptions {
    // Copy the entry's PositionOpen into ChartPositionOpen after the order manager.
    bool copyPositionOpen = false;
    // Draw the two lines only while the robot's P/L mode is the system's dynamic one; otherwise
    // they are only removed.
    bool linesOnlyInSystemPL = false;
    // False for a strategy that draws lines of its own instead of the two price lines.
    bool priceLines = true;
    // A further condition on the chart's entry before the order manager is consulted (an option
    // spreads leg, say, takes no hand-off); empty: none.
    std::function<bool(const TradeManagerEntry& entry)> handOffAllowed;
};
void RunClosingSteps(StrategyChart& c, bool asSignalSource, const ClosingOptions& options,
                     const StrategyStepRunner& runStep = {});

}  // namespace zentor
