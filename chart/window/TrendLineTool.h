#pragma once

// The trend-line developer tool of a chart window (FrmChart.DrawTrendLines, behind the main
// window's Developer menu "Stock &Data Points"): it shows the stored data points of the chart's
// scrip (marketdata/MdlStockDataPoints.h) on the chart, writes the scrip's data-status report, or
// reruns Dynamic Trading over the whole chart in its analysis mode at a record the developer types.
//
// Modes (IndxTyp): 0 the data-status report; 1, 2, 3 the trend legs of the 1-, 5- and 15-candle
// timeframe as lines ("t<i>" start to extreme, "c<i>" extreme to pullback) in yellow, cyan and
// magenta; 4 and 5 the 5- and 15-candle legs that grew at least as far as the leg before them,
// marked with the Image folder's "Sell.bmp" and "Buy.bmp" ("Trn" at the extreme, "Cor" at the
// pullback); 6 the analysis run. Any other mode does nothing.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace zentor {

class ChartWindow;

struct TrendLineToolHooks {
    // The input box with the prompt "Rec:" and no default text; nothing when cancelled.
    std::function<std::optional<QString>()> askRecord;
    // Dynamic Trading over every record of the chart (no signal source) with the analysis mode on
    // for the run (AnalysisRunOn) and the analysis record set (AnalysisRecord); the mode is off
    // again when it returns.
    std::function<void(std::int32_t record)> runAnalysis;
};

// The tool on the chart window's own chart with the scrip number pScripID (the number in the
// chart control's Tag). A scrip without data points yet, a number outside the quote store, a
// report that cannot be written and a record typed that is not one of the chart's are told in
// the event log; nothing is drawn or run then. A drawn name the chart already holds is replaced,
// and in modes 4 and 5 each name is placed once per call, at the newest leg that earns it.
void DrawTrendLines(ChartWindow& window, const TrendLineToolHooks& hooks, std::int32_t pScripID,
                    std::int16_t IndxTyp);

}  // namespace zentor
