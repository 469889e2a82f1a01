#include "platform/IniFile.h"

#include "platform/Basic.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace zentor {

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

struct FileText {
    QString text;
    bool bom = false;
};

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; }

QStringView trimBlanks(QStringView s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.sliced(b, e - b);
}

QString decode(const QByteArray& bytes) {
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(bytes);
}

// Nothing when the file is missing or cannot be read.
std::optional<FileText> load(const QString& path) {
    if (!fileio::fileExists(path)) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    FileText out;
    if (bytes.startsWith(kUtf8Bom)) {
        out.bom = true;
        bytes.remove(0, 3);
    }
    out.text = decode(bytes);
    return out;
}

// Where a key is, or where a new one would go, in the text of a file.
struct Location {
    bool sectionFound = false;
    bool keyFound = false;
    // Key found: the value's trimmed range within the text.
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
    // Key not found but section found: the last key line of the section (or its header line).
    qsizetype lastLineEnd = 0;   // end of that line's content
    qsizetype lastLineNext = 0;  // start of the line after it
    bool lastLineTerminated = false;
};

Location locate(QStringView text, QStringView section, QStringView key) {
    Location loc;
    bool inSection = false;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        const qsizetype nl = text.indexOf(u'\n', pos);
        const bool terminated = nl >= 0;
        const qsizetype end = terminated ? nl : size;
        const qsizetype next = terminated ? nl + 1 : size;
        const QStringView line = text.sliced(pos, end - pos);
        const qsizetype contentEnd = line.endsWith(u'\r') ? end - 1 : end;
        const QStringView t = trimBlanks(line);
        if (t.startsWith(u'[')) {
            if (inSection) break;  // only the first occurrence of a section counts
            const qsizetype close = t.indexOf(u']');
            const QStringView name = trimBlanks(close < 0 ? t.sliced(1) : t.sliced(1, close - 1));
            if (basic::equalsNoCase(name, section)) {
                inSection = true;
                loc.sectionFound = true;
                loc.lastLineEnd = contentEnd;
                loc.lastLineNext = next;
                loc.lastLineTerminated = terminated;
            }
        } else if (inSection) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq >= 0) {
                const QStringView name = trimBlanks(line.first(eq));
                if (basic::equalsNoCase(name, key)) {
                    loc.keyFound = true;
                    // The stored range runs from after the blanks that follow "=" (a CR of the line
                    // end is never skipped, so an empty value is replaced before it) to the end of
                    // the value; a stray CR before the value lies inside it and is trimmed on reads
                    // and replaced on writes.
                    qsizetype b = eq + 1;
                    while (b < line.size() && (line[b] == u' ' || line[b] == u'\t')) ++b;
                    const QStringView stored = trimBlanks(line.sliced(b));
                    loc.valueBegin = pos + b;
                    loc.valueEnd = stored.isEmpty() ? loc.valueBegin
                                                    : pos + (stored.data() - line.data()) + stored.size();
                    return loc;
                }
                loc.lastLineEnd = contentEnd;
                loc.lastLineNext = next;
                loc.lastLineTerminated = terminated;
            }
        }
        pos = next;
    }
    return loc;
}

QString unquoted(QStringView v) {
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.sliced(1, v.size() - 2).toString();
    return v.toString();
}

QString lineEndOf(QStringView text) {
    // The file's own line end, taken from its first line; CR LF for a new or one-line file.
    const qsizetype nl = text.indexOf(u'\n');
    if (nl < 0 || (nl > 0 && text[nl - 1] == u'\r')) return QStringLiteral("\r\n");
    return QStringLiteral("\n");
}

bool hasLineBreak(QStringView s) { return s.contains(u'\n') || s.contains(u'\r'); }

}  // namespace

QString IniFile::capped(QString text) {
    if (text.size() <= kMaxValueLength) return text;
    qsizetype n = kMaxValueLength;
    if (text[n - 1].isHighSurrogate()) --n;
    text.truncate(n);
    return text;
}

std::optional<QString> IniFile::value(QAnyStringView section, QAnyStringView key) const {
    const auto file = load(path_);
    if (!file) return std::nullopt;
    const QString sectionText = section.toString();
    const QString keyText = key.toString();
    const Location loc = locate(file->text, trimBlanks(sectionText), trimBlanks(keyText));
    if (!loc.keyFound) return std::nullopt;
    const QStringView text = file->text;
    return capped(unquoted(trimBlanks(text.sliced(loc.valueBegin, loc.valueEnd - loc.valueBegin))));
}

QString IniFile::readString(QAnyStringView section, QAnyStringView key, const QString& defaultValue) const {
    if (auto v = value(section, key)) return *std::move(v);
    return capped(defaultValue);
}

bool IniFile::write(QAnyStringView section, QAnyStringView key, const QString& value,
                    fileio::Access access) const {
    const QString sectionText = section.toString();
    const QString keyText = key.toString();
    const QStringView sectionName = trimBlanks(sectionText);
    const QStringView keyName = trimBlanks(keyText);
    if (keyName.isEmpty() || hasLineBreak(sectionName) || hasLineBreak(keyName) || keyName.contains(u'=') ||
        keyName.startsWith(u'[') || sectionName.contains(u']'))
        return false;
    qsizetype cut = value.size();
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\r' || value[i] == u'\n') {
            cut = i;
            break;
        }
    }
    const QStringView storedValue = QStringView(value).first(cut);

    FileText file;
    const QFileInfo info(path_);
    if (info.exists()) {
        // An existing file that cannot be read or written is left alone rather than replaced; a
        // file that nobody may write counts as read-only even for the superuser.
        const auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (info.isDir() || !info.isWritable() || !(info.permissions() & anyWrite)) return false;
        auto loaded = load(path_);
        if (!loaded) return false;
        file = *std::move(loaded);
    }

    QString& text = file.text;
    const QString eol = lineEndOf(text);
    const Location loc = locate(text, sectionName, keyName);
    if (loc.keyFound) {
        text.replace(loc.valueBegin, loc.valueEnd - loc.valueBegin, storedValue.toString());
    } else {
        const QString line = keyName + u'=' + storedValue;
        if (loc.sectionFound) {
            if (loc.lastLineTerminated)
                text.insert(loc.lastLineNext, line + eol);
            else
                text.insert(loc.lastLineEnd, eol + line);
        } else {
            if (!text.isEmpty() && !text.endsWith(u'\n')) text += eol;
            text += u'[' + sectionName + u']' + eol + line + eol;
        }
    }

    QByteArray bytes = text.toUtf8();
    if (file.bom) bytes.prepend(kUtf8Bom);
    return fileio::writeAtomically(path_, bytes, access);
}

}  // namespace zentor
