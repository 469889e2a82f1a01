#pragma once

// Grid reports: any grid of the program saved as a CSV file or an HTML page in the Reports folder.
// The save dialog, the message box and the desktop's opening of the written file come in as hooks,
// so the whole save runs in tests without a desktop.

#include "chart/forms/ChartFileDialog.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace zentor::grid {
class FlexGridModel;
}

namespace zentor::MdlReports {

// The filter of the save dialog: filter 1 writes CSV, filter 2 HTML, whatever extension is typed.
inline constexpr auto kReportFilter = "Microsoft Excel Report(*.csv)|*.csv|HTML Report (*.html)|*.html";

// Every row and column of the grid (hidden and fixed ones too), as the grid shows them: cells joined
// by "," and each line ending in CR LF, one byte per character in windows-1252, the code page the
// HTML report declares ("€", "–", "’" keep their meaning; a character beyond it becomes "?"). A cell holding a comma, a double quote or a line break is quoted with its quotes doubled,
// so an event-log line keeps its columns; every other cell is written as it stands.
QByteArray GridCsv(const grid::FlexGridModel& grid);

struct WriteError {
    int number = 0;       // the caption of the message box, in decimal
    QString description;  // its text
};

// Replaces the file at `path` with GridCsv(grid). An empty path writes nothing. On failure the
// file keeps what was written of it and the error says why.
std::optional<WriteError> WriteGridCSV(const grid::FlexGridModel& grid, const QString& path);

// "<server date tag>_<title>", no extension: 2025_4_8_Action Watch.
QString ProposedReportName(const QString& serverDateTag, const QString& title);

struct SaveGridReportHooks {
    QString reportsDir;     // the Reports folder of the data root; made when missing
    QString serverDateTag;  // MdlServerClock::GetServerDateTag
    // The main window's common dialog (it keeps the filter its last use left selected).
    std::function<std::optional<FileDialogAnswer>(const FileDialogRequest&)> fileDialog;
    // A message box with the critical icon: text, caption.
    std::function<void(const QString& text, const QString& caption)> critical;
    // The desktop opens the written file with the program registered for its kind.
    std::function<void(const QString& path)> shellOpen;
};

// The whole save: the dialog proposes the dated name in the Reports folder, the chosen filter picks
// the writer, and the written path is handed to the desktop. A cancelled dialog does nothing; a
// Reports folder that cannot be made or an HTML page that cannot be written ends the save without a
// message; a CSV write that fails shows its message box and the path is still opened.
void SaveGridReport(const QString& title, const grid::FlexGridModel& grid, const SaveGridReportHooks& hooks);

}  // namespace zentor::MdlReports
