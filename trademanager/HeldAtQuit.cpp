#include "trademanager/HeldAtQuit.h"

#include <QFile>
#include <QSaveFile>

namespace zentor {

namespace {
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
}

void RememberHeldAtQuit(const QString& path, const QDate& day, const QStringList& lines) {
    if (lines.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return;
    QString text = day.toString(kDayFormat) + u'\n';
    for (const QString& line : lines) text += QString(line).replace(u'\n', u' ') + u'\n';
    file.write(text.toUtf8());
    file.commit();
}

QStringList HeldAtLastQuit(const QString& path, const QDate& day) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || QDate::fromString(lines.first().trimmed(), kDayFormat) != day) return {};
    lines.removeFirst();
    return lines;
}

}  // namespace zentor
