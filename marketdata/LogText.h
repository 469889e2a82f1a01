#pragma once

#include <QString>
#include <QStringView>

namespace zentor {

// A text from outside (a server answer, a command of another program) as a log line may show it:
// at most `limit` characters, control and line-break characters shown as "?", so it can neither
// forge further lines nor flood the log.
inline QString logSafeText(QStringView text, qsizetype limit = 80) {
    QString shown = text.left(limit).toString();
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u'?';
    return shown;
}

}  // namespace zentor
