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
    QString fileName;     // used unchanged: no extension is added
    int filterIndex = 1;  // FilterIndex
};

// The filter text in Qt's form: "Text (pattern);;Text (pattern)"; a text that already names its
// pattern in brackets keeps it once.
QString QtFileFilter(const QString& filter);
// Shows the dialog modally over `owner`; nothing when the trader cancelled.
std::optional<FileDialogAnswer> RunFileDialog(QWidget* owner, const FileDialogRequest& request);

}  // namespace zentor
