#include "chart/forms/ChartFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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

QString FilterExtension(const QString& filter, int filterIndex) {
    const QStringList parts = filter.split(u'|');
    const qsizetype at = 2 * static_cast<qsizetype>(filterIndex) - 1;
    if (filterIndex < 1 || at >= parts.size()) return {};
    const QString pattern = parts[at].split(u';').constFirst().trimmed();
    const qsizetype dot = pattern.lastIndexOf(u'.');
    if (dot < 0) return {};
    const QString extension = pattern.mid(dot);
    if (extension.size() < 2 || extension.contains(u'*') || extension.contains(u'?')) return {};
    return extension;
}

QString WithFilterExtension(const QString& fileName, const QString& filter, int filterIndex) {
    const QString extension = FilterExtension(filter, filterIndex);
    if (extension.isEmpty() || fileName.isEmpty()) return fileName;
    const QString name = QFileInfo(QDir::fromNativeSeparators(fileName)).fileName();
    if (name.isEmpty() || name.contains(u'.')) return fileName;
    return fileName + extension;
}

namespace {

// The common dialog whose save takes the chosen filter's extension as it is accepted, so that the
// question before replacing a file asks about the file that will be written; its open takes a name
// typed without an extension as the save wrote it (unless a file of that very name is there), so
// the dialog does not answer "File not found" to the name the trader saved under.
class ChartCommonDialog final : public QFileDialog {
public:
    ChartCommonDialog(QWidget* owner, const FileDialogRequest& request)
        : QFileDialog(owner, request.title, request.initDir, QtFileFilter(request.filter)), request_(request) {}

    int chosenFilter() const {
        const int index = static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1;
        return index < 1 ? 1 : index;
    }
    void accept() override {
        const QString suffix = FilterExtension(request_.filter, chosenFilter()).mid(1);
        if (request_.save) {
            setDefaultSuffix(suffix);
        } else {
            // The name as typed (the files the dialog reports take the default suffix).
            setDefaultSuffix(QString());
            const QStringList typed = selectedFiles();
            const bool asTyped = !typed.isEmpty() && QFileInfo::exists(typed.constFirst());
            setDefaultSuffix(asTyped ? QString() : suffix);
        }
        QFileDialog::accept();
    }

private:
    const FileDialogRequest& request_;
};

}  // namespace

std::optional<FileDialogAnswer> RunFileDialog(QWidget* owner, const FileDialogRequest& request) {
    ChartCommonDialog dialog(owner, request);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    const QStringList filters = dialog.nameFilters();
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    FileDialogAnswer answer{QDir::toNativeSeparators(dialog.selectedFiles().constFirst()), dialog.chosenFilter()};
    if (request.save) answer.fileName = WithFilterExtension(answer.fileName, request.filter, answer.filterIndex);
    return answer;
}

}  // namespace zentor
