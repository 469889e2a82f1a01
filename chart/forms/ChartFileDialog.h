#pragma once

// The common file dialog the chart's file commands show (the main window's CommonDialog): what a
// command asks for and what the trader chose. Filters are written as "Text|pattern|Text|pattern";
// the answer's filter index counts the chosen filter from 1. A cancelled dialog answers nothing.

#include <QString>
#include <optional>

class QWidget;

namespace zentor {

struct FileDialogRequest {
    bool save = false;  // the save dialog, else the open dialog
    QString title;      // DialogTitle
    QString fileName;   // FileName proposed
    QString initDir;    // InitDir: a real folder
    QString filter;     // Filter
    int filterIndex = 0;  // FilterIndex to preselect, from 1; 0 leaves the dialog's first filter
};

struct FileDialogAnswer {
    QString fileName;     // a save dialog's name carries the chosen filter's extension
    int filterIndex = 1;  // FilterIndex
};

// The filter text in Qt's form: "Text (pattern);;Text (pattern)"; a text that already names its
// pattern in brackets keeps it once.
QString QtFileFilter(const QString& filter);
// The extension the filter at `filterIndex` (from 1) writes: ".csv" for "*.csv", the first pattern
// of "*.htm;*.html"; empty for a pattern that names none ("*.*", "*") or an index outside the filter.
QString FilterExtension(const QString& filter, int filterIndex);
// A save dialog's answer as the desktop gives it: a file name without an extension of its own gets
// the chosen filter's, so a file saved as "T1" is found again as "T1.zvp".
QString WithFilterExtension(const QString& fileName, const QString& filter, int filterIndex);
// Shows the dialog modally over `owner`; nothing when the trader cancelled.
std::optional<FileDialogAnswer> RunFileDialog(QWidget* owner, const FileDialogRequest& request);

}  // namespace zentor
