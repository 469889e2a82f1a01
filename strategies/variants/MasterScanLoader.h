#pragma once

// The master scan of a chart window: fills the master scan record of the window's scrip (the quote
// store's MasterScanFor, marketdata/MasterScan.h) from the chart's bars and from the study variant's
// signal history (`ChartStrategyState::SignalHistory`, strategies/variants/StudyStrategyVariant.h).
// No menu item and no strategy reaches it; the scan reports (stockfilter/ScanReports.h) write what
// it leaves.
//
// Every scan starts from a cleared record (the scrip's name and the five period lengths), so a
// record always describes the chart as it stands, never a mix with an earlier scan. The bars are
// walked once, newest first:
//   - the newest 60 bars: the minute table (bar 1 the newest), the trend and change of the 5-, 15-,
//     30- and 60-bar blocks, the bar volume sums and averages, and five period candles of the
//     newest 1, 5, 15, 30 and 60 bars (open of the period's oldest bar, close of its newest, time of
//     its oldest) with their body and wick measures, ranges and the opening gaps of bars 1 to 5;
//   - every bar: the day table of the newest ten days (each day over all of its bars, dated with
//     its own date) and the day volumes (1 day: the newest day; 5 and 10 days: the sums of the
//     newest days, averaged only when the chart holds that many days).
// The chart's oldest bar has no bar before it: its change, trend and opening gap are 0.
// Then each BUY or SELL of the signal history opens a trade (at most eleven); an entry of the same
// trend with another signal closes the newest trade, whose success and maximum points become the
// distance from its entry price to the closing entry's extreme (while that extreme is known).
//
// Failures: a step that fails writes "LoadMasterScan>>" + the description to the event log in
// colour 0 and the scan goes on; a figure that cannot be computed keeps its cleared value. A
// window whose Tag names no scrip (empty, not a number, 0 or below) is left alone without a line.

namespace zentor {

class StrategyChart;

void LoadMasterScan(StrategyChart& c);

}  // namespace zentor
