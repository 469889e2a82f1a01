#pragma once

// The chart-window commands of the chart module: opening a chart window for a symbol and closing
// one by its handle. They act through the desk that owns the chart windows.

#include <QString>
#include <cstdint>

namespace zentor {

class ChartDesk;

namespace MdlChart {

// The caption of a new chart's Window-menu entry, until the chart has loaded its scrip.
inline constexpr const char* kNewChartEntryCaption = "&New REVaduv";

// Opens a chart window for the symbol (0: an empty chart). With no chart listed in the Window
// menu the main chart window takes it; otherwise a new chart window is docked against the main
// one's pane. The window's chart control is asked for the symbol (its Tag), the window is listed in
// the Window menu and the open charts are registered with the trade manager. `formName` is not
// used (callers pass "FrmChart"). Every step that fails is skipped.
void OpenChartWindow(ChartDesk& desk, const QString& formName, std::int32_t symbol, bool hidden);

// Removes the chart's Window-menu entry, unloads the chart window with that handle and reports
// the entry's caption followed by " closed successfully." in status panel 1 and the event log. A
// handle that no loaded chart window has does nothing.
void CloseChartWindow(ChartDesk& desk, std::uint64_t hWnd);

}  // namespace MdlChart
}  // namespace zentor
