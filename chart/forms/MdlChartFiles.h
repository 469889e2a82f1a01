#pragma once

// The chart file commands of the chart module: saving the active chart as a chart file or a
// picture, opening a chart file, printing the active chart with the program's notice, exporting its
// bars as text, and saving and opening named templates. Each acts on the desk's active chart
// through the main window's common file dialog (ChartShell::fileDialog) and the folders "Chart",
// "Template" and "ExportData" of the data root, each made when missing just before its dialog.
//
// A cancelled dialog ends the command silently. A file that cannot be written, or a file that is
// refused (damaged, foreign, of another kind), is reported in a message box and in the event log;
// a refused file leaves the chart as it was, and a failed save leaves any earlier file whole.

#include <QString>

namespace zentor {

class ChartDesk;

namespace MdlChart {

enum class FileOutcome { Done, Cancelled, Failed, NoChart };

// "Save Chart!": a chart file (".zvc", the second filter) or a picture (the first filter): a GIF when
// the first filter is chosen without another picture extension or the name ends in ".gif" in any
// letter case, else a PNG bitmap. The printed notice is never part of a saved picture.
FileOutcome SaveChart(ChartDesk& desk, const QString& proposedName);
// "Open Chart!": loads a chart file into the active chart.
FileOutcome OpenChart(ChartDesk& desk);
// Prints the active chart (nothing for a chart without a scrip) with the notice keyed "Copyright"
// on it while it prints; the printer comes from ChartShell::choosePrinter.
FileOutcome PrintActiveChart(ChartDesk& desk);
// "Export <name>_Data": the bars as "DateTime,Open,High,Low,Close,Volume" text.
FileOutcome ExporeVaduvData(ChartDesk& desk, const QString& caption);
// "Open Template!" / "Save Template!": named templates (".zvp", the chart file format). Opening
// one takes its layout; the chart keeps its bars and drawings.
FileOutcome OpenTemplate(ChartDesk& desk);
FileOutcome SaveTemplate(ChartDesk& desk, const QString& proposedName);
// Rewrites the picture file `source` as a GIF at `target` (they may be the same); raises BasicError.
bool ConvereVaduvImage(const QString& source, const QString& target);

// Tells the trader that a chart command failed: a message box with the critical icon (title, text)
// and the same text in the event log in the "Others Text" colour.
void ReportChartFileFailure(ChartDesk& desk, const QString& title, const QString& text);

}  // namespace MdlChart
}  // namespace zentor
