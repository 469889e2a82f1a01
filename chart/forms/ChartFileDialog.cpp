#include "chart/forms/ChartFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace zentor {

QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString text = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        // "Image(*.Gif)" names its pattern already; the pattern goes in once, in Qt's brackets.
        QString label = text;
        const qsizetype open = label.lastIndexOf(u'(');
        if (open >= 0 && label.endsWith(u')')) label = label.left(open).trimmed();
        out << label + QStringLiteral(" (") + pattern + u')';
    }
    return out.join(QStringLiteral(";;"));
}

std::optional<FileDialogAnswer> RunFileDialog(QWidget* owner, const FileDialogRequest& request) {
    QFileDialog dialog(owner, request.title, request.initDir, QtFileFilter(request.filter));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    const QStringList filters = QtFileFilter(request.filter).split(QStringLiteral(";;"));
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    return FileDialogAnswer{QDir::toNativeSeparators(dialog.selectedFiles().constFirst()), index < 0 ? 1 : index + 1};
}

}  // namespace zentor
