/*
 * Saves a grid as a report: it asks for a file name, writes CSV or an HTML page depending on the
 * filter chosen, and hands the file to be opened. SaveGridReport steers this through the hooks it
 * is given. GridCsv and WriteGridCSV both build their rows with csvLine, so the text in memory and
 * the file have the same format.
 */
#include "shell/MdlReports.h"

#include "platform/Basic.h"
#include "platform/grid/FlexGridModel.h"
#include "shell/MdlFlexGridHTML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zentor::MdlReports {

namespace {

constexpr int kErrPathNotFound = 76;  // the run-time's "Path not found"
constexpr int kErrDeviceIo = 57;      // "Device I/O error"

// A comma, quote or line break inside a bare cell would be read as the end of a field or row.
bool needsQuotes(const QString& cell) {
    for (const QChar c : cell)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') return true;
    return false;
}

void appendCell(QByteArray& line, const QString& cell) {
    if (!needsQuotes(cell)) {
        line += basic::toWindows1252Bytes(cell);
        return;
    }
    QString quoted = cell;
    // Inner quotes are doubled before the outer pair is added, so the cell 5" bar is written as
    // "5"" bar".
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    line += '"';
    line += basic::toWindows1252Bytes(quoted);
    line += '"';
}

QByteArray csvLine(const grid::FlexGridModel& grid, int row) {
    QByteArray line;
    const int cols = grid.cols();
    for (int col = 0; col < cols; ++col) {
        appendCell(line, grid.text(row, col));
        // Commas go between cells only, so a row of three columns has two and no empty field at
        // its end.
        if (col < cols - 1) line += ',';
    }
    line += "\r\n";
    return line;
}

}  // namespace

QByteArray GridCsv(const grid::FlexGridModel& grid) {
    QByteArray text;
    const int rows = grid.rows();
    for (int row = 0; row < rows; ++row) text += csvLine(grid, row);
    return text;
}

std::optional<WriteError> WriteGridCSV(const grid::FlexGridModel& grid, const QString& path) {
    // An empty path counts as success with nothing written.
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    // Opened without the Text flag, so the line ends from csvLine reach the disk unchanged.
    // Truncate empties an existing file before the first row is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return WriteError{kErrPathNotFound, QStringLiteral("Path not found: ") + QDir::toNativeSeparators(path)};
    // Line by line, as the grid stands when writing begins; a failed write leaves the lines before it.
    const int rows = grid.rows();
    for (int row = 0; row < rows; ++row) {
        const QByteArray line = csvLine(grid, row);
        // Catches both a short write and the -1 that QFile returns on an error.
        if (file.write(line) != line.size())
            return WriteError{kErrDeviceIo, QStringLiteral("Device I/O error: ") + QDir::toNativeSeparators(path)};
    }
    // QFile buffers its output, so a failure such as a full disk may show up only here.
    if (!file.flush())
        return WriteError{kErrDeviceIo, QStringLiteral("Device I/O error: ") + QDir::toNativeSeparators(path)};
    return std::nullopt;
}

QString ProposedReportName(const QString& serverDateTag, const QString& title) {
    return serverDateTag + u'_' + title;
}

void SaveGridReport(const QString& title, const grid::FlexGridModel& grid, const SaveGridReportHooks& hooks) {
    const QFileInfo folder(hooks.reportsDir);
    // The folder is made before the dialog that starts in it. mkdir creates just the last level,
    // so the parent must exist; if that fails, the save ends without a message.
    if (!folder.isDir() && !QDir().mkdir(hooks.reportsDir)) return;
    if (!hooks.fileDialog) return;
    FileDialogRequest request;
    request.save = true;
    request.fileName = ProposedReportName(hooks.serverDateTag, title);
    request.title = QStringLiteral("Save ") + title;
    request.initDir = hooks.reportsDir;
    // The index tests below depend on the order of entries in kReportFilter: first CSV, second the
    // HTML page.
    request.filter = QString::fromLatin1(kReportFilter);
    const std::optional<FileDialogAnswer> answer = hooks.fileDialog(request);
    if (!answer) return;  // cancelled: nothing written, nothing opened
    const QString& path = answer->fileName;
    if (!path.isEmpty() && answer->filterIndex == 1) {
        // The error test precedes the hook test, so a missing critical hook leaves a failed write
        // unreported.
        if (const std::optional<WriteError> error = WriteGridCSV(grid, path); error && hooks.critical)
            hooks.critical(error->description, QString::number(error->number));
    } else if (!path.isEmpty() && answer->filterIndex == 2) {
        // The page writer reports no failure of its own: a page that cannot be written ends the save.
        if (!MdlFlexGridHTML::SaveGridAsHTML(grid, path)) return;
    }
    if (answer->filterIndex >= 1 && hooks.shellOpen) hooks.shellOpen(path);
}

}  // namespace zentor::MdlReports
