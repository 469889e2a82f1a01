/*
 * Turns typed settings values into text and back through an IniFile built afresh in each call. The
 * number, check-state and truth writers format their value and hand it to the text overload, the
 * one place that picks the access mode and calls IniFile::write. Reads go straight to IniFile, and
 * whole numbers are parsed here digit by digit.
 */
#include "settings_store/MdlINIReader.h"

#include "platform/Basic.h"
#include "platform/IniFile.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace zentor::MdlINIReader {

// Matches the file name alone and ignores case, so the folder plays no part. Another file that
// holds credentials must be added here, or it is written with default access.
bool HoldsSecrets(const QString& filePath) {
    const QString name = QFileInfo(filePath).fileName();
    return basic::equalsNoCase(name, u"Users.ini") || basic::equalsNoCase(name, u"Robotic.ini");
}

std::int32_t WriteIniValue(const QString& section, const QString& key, const QString& value,
                           const QString& filePath) {
    const auto access = HoldsSecrets(filePath) ? fileio::Access::OwnerOnly : fileio::Access::Default;
    return IniFile(filePath).write(section, key, value, access) ? 1 : 0;
}

std::int32_t WriteIniValue(const QString& section, const QString& key, std::int32_t value,
                           const QString& filePath) {
    return WriteIniValue(section, key, basic::numberToText(std::int64_t{value}), filePath);
}

std::int32_t WriteIniValue(const QString& section, const QString& key, double value,
                           const QString& filePath) {
    return WriteIniValue(section, key, basic::numberToText(value), filePath);
}

std::int32_t WriteIniValue(const QString& section, const QString& key, Qt::CheckState value,
                           const QString& filePath) {
    // The stored form is the check box's value of the design: 1 ticked, 2 greyed.
    const char* text = value == Qt::Checked ? "1" : value == Qt::PartiallyChecked ? "2" : "0";
    return WriteIniValue(section, key, QString::fromLatin1(text), filePath);
}

std::int32_t WriteIniTruth(const QString& section, const QString& key, bool value, const QString& filePath) {
    return WriteIniValue(section, key, value ? QStringLiteral("True") : QStringLiteral("False"), filePath);
}

QString ReadIniString(const QString& section, const QString& key, const QString& filePath,
                      const QString& defaultText) {
    return IniFile(filePath).readString(section, key, defaultText);
}

std::int32_t ReadIniInt(const QString& section, const QString& key, const QString& filePath,
                        std::int32_t defaultValue) {
    const auto stored = IniFile(filePath).value(section, key);
    if (!stored || stored->isEmpty()) return defaultValue;
    const QString& v = *stored;
    qsizetype i = 0;
    const bool negative = v[0] == u'-';
    if (negative) ++i;
    // One more than the largest 32-bit value, because the negative range reaches one further:
    // 2147483648 is valid only after a minus sign.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i) {
        // Clamping at each digit keeps the 64-bit product from overflowing on long digit runs:
        // "99999999999" ends as 2147483647 and "-99999999999" as -2147483648. A lone "-" stays 0.
        magnitude = std::min(magnitude * 10 + (v[i].unicode() - u'0'), limit);
    }
    const std::int64_t n = negative ? -magnitude : std::min(magnitude, limit - 1);
    return static_cast<std::int32_t>(n);
}

}  // namespace zentor::MdlINIReader
