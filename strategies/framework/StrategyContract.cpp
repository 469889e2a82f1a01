/*
 * Runs the steps that strategies share around their own signal logic, acting on the chart's live
 * state. Automatic trading first raises the support switches, then each record refreshes the
 * signal list before the trailing stop and dynamic target that depend on those switches. The
 * closing steps turn the resulting prices into chart lines, redraw, and then hand over to the
 * alert and the order manager. Each step goes through the caller's runner when there is one, so
 * the runner decides whether a failure stops the steps after it.
 */
#include "strategies/framework/StrategyContract.h"

#include "settings_store/RobotSettings.h"
#include "strategies/framework/OrderManager.h"
#include "strategies/framework/TradeSupport.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

namespace {

// Object types of the chart: a line object, and the further kind removed with a price line.
constexpr int kLineObject = 604;
constexpr int kLineCompanion = 510;
// The price lines reach this many records past the newest one.
constexpr int kLineReach = 300;

// A step made into a std::function only for a runner: the trade support runs its steps on every
// record, and the plain call costs nothing.
template <typename F>
void run(const StrategyStepRunner& runStep, const F& step) {
    if (runStep) {
        // Steps capture the caller's locals by reference, so a runner must call the step before it
        // returns and must not store it.
        runStep(std::function<void()>(step));
    } else {
        step();
    }
}

}  // namespace

void DrawPriceLine(StrategyChart& c, const QString& name, bool show, double price, std::int32_t colour,
                   std::int32_t style) {
    // Removal comes before the test of `show`, so a hidden line also clears what an earlier run
    // drew.
    c.chart.RemoveObject(kLineObject, name);
    c.chart.RemoveObject(kLineCompanion, name);
    if (!show) return;
    // The line colour is chart-wide state, so it is put back on both the normal and the failing
    // path.
    const std::uint32_t saved = c.chart.LineColor();
    c.chart.SetLineColor(static_cast<std::uint32_t>(colour));
    try {
        // Equal prices at both ends keep the line level; with 1000 records it runs from record 0
        // to 1300.
        c.chart.DrawLineObject(0, price, 0, price, c.chart.RecordCount() + kLineReach, name);
        c.chart.ObjectSelectable(kLineObject, name, false);
        c.chart.ObjectLineStyle(kLineObject, name, style);
        c.chart.SetLineOption(name, kLineObject, 0);
    } catch (...) {
        c.chart.SetLineColor(saved);
        throw;
    }
    c.chart.SetLineColor(saved);
}

// Only raises the switches: one already true stays true when its setting is off, which is why
// later steps test the setting too.
void SetTradeSupportStatus(StrategyChart& c) {
    if (!c.automatic()) return;
    const RobotSettings& rs = c.settings();
    if (rs.TrailingStopLossOn) c.dynamic().TrailSL_Status = true;
    if (rs.DynamicTargetOn) c.dynamic().DynamicTGT_Status = true;
}

void RunTradeSupport(StrategyChart& c, std::int32_t record, bool lastRecordOnly,
                     const std::function<void()>& afterSignalList, const StrategyStepRunner& runStep) {
    if (!c.automatic()) return;
    const RobotSettings& rs = c.settings();
    const ChartDynamicState& d = c.dynamic();
    if ((rs.TrailingStopLossOn && d.TrailSL_Status) || rs.DynamicTargetOn || d.DynamicTGT_Status) {
        run(runStep, [&] { GetDataDynTargetAndTrailSL(c, record, lastRecordOnly); });
        if (afterSignalList) run(runStep, afterSignalList);
    }
    // `d` refers to the live state, so a status changed by the steps above already counts here.
    if (rs.TrailingStopLossOn && d.TrailSL_Status) {
        run(runStep, [&] { TrailingStopLoss(c, record, lastRecordOnly); });
    }
    if (rs.DynamicTargetOn && d.DynamicTGT_Status) {
        run(runStep, [&] { DynamicTarget(c, record, lastRecordOnly); });
    }
}

void RunClosingSteps(StrategyChart& c, bool asSignalSource, bool copyPositionOpen,
                     const StrategyStepRunner& runStep, bool priceLines) {
    ClosingOptions options;
    options.copyPositionOpen = copyPositionOpen;
    options.priceLines = priceLines;
    RunClosingSteps(c, asSignalSource, options, runStep);
}

void RunClosingSteps(StrategyChart& c, bool asSignalSource, const ClosingOptions& options,
                     const StrategyStepRunner& runStep) {
    const RobotSettings& rs = c.settings();
    const ChartDynamicState& d = c.dynamic();
    // When this is false the draw steps still run, and they only remove the old lines.
    const bool lines = c.automatic() && (!options.linesOnlyInSystemPL || rs.PLMode == PLModes::System);
    if (options.priceLines) run(runStep, [&] {
        DrawPriceLine(c, QStringLiteral("DYNAMIC TARGET"), lines && d.DynamicTGT_Price > 0 && rs.DynamicTargetOn,
                      d.DynamicTGT_Price, rs.DynamicTargetLineColor, rs.DynamicTargetLineType);
    });
    if (options.priceLines) run(runStep, [&] {
        DrawPriceLine(c, QStringLiteral("TRAILING STOPLOSS"),
                      lines && d.TrailSL_Price > 0 && rs.TrailingStopLossOn, d.TrailSL_Price,
                      rs.TrailingStopLossLineColor, rs.TrailingStopLossLineType);
    });
    run(runStep, [&] { c.chart.Update(); });
    if (asSignalSource) return;

    ChartSignalState& signal = c.signal();
    run(runStep, [&] {
        if (c.chart.RecordCount() == signal.CurrentSignalRecord) {
            c.live.RaiseSignalAlert(signal.CurrentSignal, QString(), false);
        }
    });
    run(runStep, [&] {
        const std::int32_t id = c.scrip().TradeManagerID;
        // Returning here leaves only this step; ChartPositionOpen then keeps its value.
        if (id < 1) return;
        const TradeManagerEntry& entry = c.entry(id);
        if (!entry.RobotTradeOn || entry.TradingStopped) return;
        if (options.handOffAllowed && !options.handOffAllowed(entry)) return;
        OrderManager(c, 0, false, 0);
        // Read after the order manager has run, so a position it opens or closes in the entry is
        // included.
        if (options.copyPositionOpen) c.state.ChartPositionOpen = c.entry(id).PositionOpen;
    });
}


}  // namespace zentor
