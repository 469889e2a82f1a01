/*
 * Chooses and runs the strategy procedure of a chart. A fixed table ties each strategy id to its
 * menu item and display text, and a registry holds the procedures under the same ids. The
 * crossover step settles whether a full run is due, looks up the chart's row, writes the
 * strategy's name into the chart's signal state, runs the procedure and ticks the menu item. A
 * strategy that is unknown or not available on the menu is replaced by Dynamic. Standard
 * exceptions raised on the way end as a line in the window's log.
 */
#include "chart/window/StrategyDispatch.h"

#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "chart/window/LiveRenko.h"
#include "chart/window/Renko.h"
#include "chart/window/StrategyNames.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "trademanager/TradeManagerEntry.h"

#include <algorithm>
#include <exception>
#include <iterator>

namespace zentor {

namespace {

// Rows are found by id, not by position, and ids may have gaps: there is no row 31, so that id
// falls back to Dynamic. The Dynamic row must stay, because the fallback uses it without a null
// check. The empty text of the option spreads row is never shown, since StrategyText builds that
// one.
constexpr StrategyRow kRows[] = {
    {1, "mnuRobotStrategy", "Robotic", false},
    {2, "mnuTimeBreakoutStrategy", "TimeBrkout", true},
    {3, "mnuSwingStrategy", "Swing", true},
    {4, "mnuRenkoStrategy", "RenkoPro", true},
    {5, "mnuOpeFireStrategy", "OpenFire", false},
    {6, "mnuDynamicStrategy", "Dynamic", true},
    {7, "mnuHLBreakoutStrategy", "H/L Breakout", false},
    {8, "mnuOHOLStrategy", "[OHOL]", false},
    {9, "mnuGRBreakoutStrategy", "G/R Breakout", false},
    {10, "mnuBandNFibBaseStratergy", "BandNFib", false},
    {11, "mnuDHLBreakoutStrategy", "DHL Breakout", false},
    {12, "mnuSupertrendStrategy", "SuperTrend", true},
    {13, "mnuSRBreakoutStrategy", "S/R Breakout", false},
    {14, "mnuScalpingStrategy", "Scalping", true},
    {15, "mnuHLRStrategy", "HLR Breakout", false},
    {16, "mnuDHLReverseStrategy", "DHL Reverse", false},
    {17, "mnuOLYBreakoutStrategy", "OLY Breakout", false},
    {18, "mnuORGCandleStrategy", "ORG Candle", true},
    {19, "mnuHTRTrendReverseStrategy", "HTR Reverse", true},
    {20, "mnuOptionSpreads", "", false},
    {21, "mnuSwingReversalStrategy", "Swing Reversal", false},
    {22, "mnuSMAStrategy", "SMA +", false},
    {23, "mnuHalftrendStrategy", "HalfTrend +", true},
    {24, "mnuDonchianChannels", "DnchnChnls", true},
    {25, "mnuZigZagStrategy", "ZigZag", true},
    {26, "mnuADXStrategy", "ADX +", true},
    {27, "mnuVwapStrategy", "Vwap +", false},
    {28, "mnuEMAStrategy", "EMA", false},
    {29, "mnuCTRStrategy", "CTR", false},
    {30, "mnuGANNSquare", "GANNSquare+", true},
    {32, "mnuPHLBreakoutStrategy", "PHL Breakout", true},
};

// A chart without a menu treats each strategy as available.
bool available(const ChartLiveWindow& chart, const StrategyRow& row) {
    return chart.hooks.menu == nullptr || chart.hooks.menu->IsAvailable(QLatin1String(row.menuItem));
}

void tick(ChartLiveWindow& chart, const StrategyRow& row) {
    StrategyMenuItems* menu = chart.hooks.menu;
    if (menu == nullptr) return;
    const QString item = QLatin1String(row.menuItem);
    // The item is set only when it is not ticked yet, which avoids needless menu updates on
    // repeated calls.
    if (!menu->IsChecked(item)) menu->SetChecked(item, true);
}

// Runs the registered procedure of a row; a strategy that has not registered yet runs nothing.
// A full run on a chart that judges completed bricks only runs without the brick in progress, which
// comes back as it was afterwards: the run judges the bricks the live ticks judged, each complete,
// and leaves the state they would have left (see JudgesCompletedBricksOnly).
void run(ChartLiveWindow& chart, std::int32_t id, std::int16_t& cLastRecrod) {
    const StrategyProcedure* procedure = chart.services().strategies.Find(id);
    if (procedure == nullptr || !*procedure) return;
    ChartWindow& window = chart.window();
    // A cLastRecrod of 0 asks for a full run. Incremental runs, and charts whose newest record is
    // not a brick in progress, go straight to the procedure.
    if (cLastRecrod != 0 || !NewestIsBrickInProgress(window)) {
        (*procedure)(chart, cLastRecrod, false);
        return;
    }
    ZentorChartX& c = window.StockChart;
    const int newest = c.RecordCount();
    // The date and the five values must be read before the record is dropped, as they are the only
    // source from which the brick is rebuilt afterwards.
    const double date = c.GetJDate(window.PriceSeriesName(".close"), newest);
    const auto value = [&](const char* suffix) { return c.GetValue(window.PriceSeriesName(suffix), newest); };
    const RenkoBrick inProgress{value(".open"), value(".high"), value(".low"), value(".close"), value(".volume")};
    c.DropNewestRecord();
    // The brick has to return on both paths. Without this handler a failing strategy would leave
    // the chart one record short; the exception then travels on to be logged by
    // GetIndicator_crossover.
    try {
        (*procedure)(chart, cLastRecrod, false);
    } catch (...) {
        AppendRenkoBrick(window, date, inProgress);
        throw;
    }
    AppendRenkoBrick(window, date, inProgress);
}

}  // namespace

std::span<const StrategyRow> StrategyTable() { return kRows; }

const StrategyRow* FindStrategyRow(std::int32_t id) {
    const auto* found = std::find_if(std::begin(kRows), std::end(kRows),
                                     [id](const StrategyRow& row) { return row.id == id; });
    return found == std::end(kRows) ? nullptr : found;
}

// Two strategies have a text that depends on their parameters, so it is worked out anew on each
// call: a Renko box size of 10 gives "RenkoPro(10)". The others use the table's text.
QString StrategyText(const ChartWindow& window, const StrategyRow& row) {
    if (row.id == StrategyIds::RenkoPro) {
        return QStringLiteral("RenkoPro(") + basic::numberToText(window.renko.RenkoBoxSize) +
               QLatin1Char(')');
    }
    if (row.id == StrategyIds::OptionSpreads) {
        const OptionSpreadParams& spreads = window.optionSpreads;
        // Type 5 is named after its sub-strategy, the other types after the spread itself.
        if (spreads.aOptionSpreadsType == 5)
            return QStringLiteral("Pair: ") + MdlChart::GetStrategyShortName(spreads.aOptionSpreadsSubStgy);
        return QStringLiteral("Sprd: ") + MdlChart::GetSpreadShortName(spreads.aOptionSpreadsType);
    }
    return QLatin1String(row.text);
}

// Registering an id again replaces its earlier procedure.
void StrategyRegistry::Register(std::int32_t id, StrategyProcedure procedure) {
    procedures_[id] = std::move(procedure);
}

// Returns a pointer to the registry's own entry, not a copy, and null for an id that was never
// registered. The entry itself may hold an empty function, so a caller must test both before
// calling.
const StrategyProcedure* StrategyRegistry::Find(std::int32_t id) const {
    const auto found = procedures_.find(id);
    return found == procedures_.end() ? nullptr : &found->second;
}

QString StrategyCrossoverErrorLine(const QString& description, int number) {
    return QStringLiteral("StrategyCrossover>>Err.Decr: ") + description + QStringLiteral("Err.No: ") +
           QString::number(number);
}

void GetIndicator_crossover(ChartLiveWindow& chart, std::int16_t& cLastRecrod) {
    ChartWindow& window = chart.window();
    ChartSignalState& signal = window.signal;
    try {
        // A full run on a chart without records has nothing to judge, so it is noted as owed.
        // Example: a call with 0 while RecordCount is 0 sets `owed`; a later call with 12, once
        // records exist, clears it and becomes a full run. cLastRecrod is a reference, so the
        // caller sees the change to 0.
        bool& owed = chart.ticks.StrategyFullRunOwed;
        if (cLastRecrod == 0) {
            owed = window.StockChart.RecordCount() == 0;
        } else if (owed && window.StockChart.RecordCount() > 0) {
            owed = false;
            cLastRecrod = 0;
        }
        const StrategyRow* row = FindStrategyRow(signal.ChartStrategyID);
        // An unavailable strategy is handled exactly like an unknown id.
        if (row != nullptr && !available(chart, *row)) row = nullptr;

        if (row == nullptr) {
            const StrategyRow& dynamic = *FindStrategyRow(StrategyIds::Dynamic);
            // The id and name are changed before the run, so the procedure already finds the chart
            // set to Dynamic. The change stays: later calls look up Dynamic directly.
            signal.ChartStrategyID = StrategyIds::Dynamic;
            signal.ChartStrategy = QLatin1String(dynamic.text);
            run(chart, StrategyIds::Dynamic, cLastRecrod);
            tick(chart, dynamic);
            return;
        }
        if (row->id == StrategyIds::Robotic) {
            // The chart draws bars only.
            signal.ChartStrategy = QLatin1String(row->text);
            tick(chart, *row);
            return;
        }
        // Set before the run, so that the procedure sees the current name in the signal state.
        const QString text = StrategyText(window, *row);
        signal.ChartStrategy = text;
        if (row->id == StrategyIds::OptionSpreads) {
            // The entry's text follows the chart's, written only when it changed. Entry 0 is the
            // table's blank "no entry" and is never written; an ID beyond the table fails the step.
            const std::int32_t id = window.scrip.TradeManagerID;
            TradeManagerState& table = window.services().tradeManager;
            if (id != 0) {
                TradeManagerEntry& entry = table.at(id);
                if (entry.ChartStrategy != text) entry.ChartStrategy = text;
            }
        }
        run(chart, row->id, cLastRecrod);
        // Ticked last: a procedure that throws skips this, and its menu item is left as it was.
        tick(chart, *row);
    } catch (const BasicError& e) {
        // A BasicError keeps its own number in the log line; other standard exceptions are logged
        // with number 5.
        window.logEvent(StrategyCrossoverErrorLine(e.description(), e.number()));
    } catch (const std::exception& e) {
        window.logEvent(StrategyCrossoverErrorLine(QString::fromLocal8Bit(e.what()), 5));
    }
}

}  // namespace zentor
