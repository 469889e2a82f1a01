#pragma once

// The settings files of the program are INI files written by hand as often as by the program, so
// they follow the rules of the classic private-profile functions rather than QSettings:
//  - section and key names are found without regard to letter case; blanks around a name, around
//    "=" and at the ends of a value are not part of it;
//  - a value wholly enclosed in double or in single quotation marks is read without them;
//  - a read gives at most 1023 characters (the default is cut the same way);
//  - when a section occurs twice, only its first occurrence counts;
//  - a write to an existing key replaces its value on its own line, a new key goes after the last
//    key line of its section, a new section with its key goes at the end of the file; a missing
//    file is created, a missing folder is not.
// Files are UTF-8; a file that is not valid UTF-8 is read as Latin-1 (an old hand-edited file) and
// written back as UTF-8. Line ends are kept as found; a new file gets CR LF. Nothing is cached: every
// call reads the file as it is on disk, and every write replaces it atomically.

#include "platform/FileIo.h"

#include <QAnyStringView>
#include <QString>
#include <optional>

namespace zentor {

class IniFile {
public:
    static constexpr qsizetype kMaxValueLength = 1023;

    explicit IniFile(QString path) : path_(std::move(path)) {}

    // Section and key names may be given as QString, u"..." or "..." (UTF-8).

    const QString& path() const { return path_; }

    // The stored value, trimmed, unquoted and cut to 1023 characters; nothing when the file cannot
    // be read or the section or key is missing. A key with an empty value gives empty text.
    std::optional<QString> value(QAnyStringView section, QAnyStringView key) const;

    // The stored value, or the default (cut to 1023 characters) when nothing is stored.
    QString readString(QAnyStringView section, QAnyStringView key, const QString& defaultValue) const;

    // Stores one value. False, with the file unchanged, when the folder is missing, the file exists
    // but cannot be read or written, or a name cannot be stored on one line (empty key, a line
    // break in a name, "=" in a key, "]" in a section). A value is stored up to its first line
    // break, so it can never add lines of its own to the file.
    bool write(QAnyStringView section, QAnyStringView key, const QString& value,
               fileio::Access access = fileio::Access::Default) const;

    // Cuts a text to the read limit without splitting a surrogate pair.
    static QString capped(QString text);

private:
    QString path_;
};

}  // namespace zentor
