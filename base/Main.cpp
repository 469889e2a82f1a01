/*
 * Tests for files and folders, lists the names that fit a wildcard pattern, and converts between
 * dates and 14-digit stamps. The lister splits its path at the last slash, reads the folder
 * unsorted, filters with a matcher of its own and then sorts. Stamp arithmetic goes from number to
 * text to date and back, so calendar carries are worked out on a date, not on digits. Nothing is
 * kept between calls.
 */
#include "base/Main.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/FileIo.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace zentor::Main {

namespace {

// * is any run of characters, ? exactly one; letters match in either case.
bool wildcardMatch(QStringView name, QStringView pattern) {
    // On a mismatch the scan returns to the last star and lets it take one character more. "aXbXc"
    // against "a*Xc": the star first takes nothing, X matches, b fails against c; the star then
    // grows to "Xb" and the rest fits.
    qsizetype n = 0, p = 0;
    qsizetype starP = -1, starN = 0;
    while (n < name.size()) {
        // Tested before the literal case, so that a star in the file name cannot use up the
        // pattern's star as an ordinary character.
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

bool nameMatches(QStringView name, QStringView pattern) {
    if (wildcardMatch(name, pattern)) return true;
    // "name.*" also names the file without an extension, as the design's file system had it.
    return pattern.endsWith(u".*") && !name.contains(u'.') && wildcardMatch(name, pattern.chopped(2));
}

QString two(int value) { return QString::number(value).rightJustified(2, u'0'); }

}  // namespace

bool FileExists(const QString& path) { return fileio::fileExists(path); }

bool FolderExists(const QString& path) { return fileio::folderExists(path); }

QStringList ListFiles(const QString& pattern) {
    if (pattern.isEmpty()) throw BasicError::invalidProcedureCall();
    const qsizetype slash = pattern.lastIndexOf(u'/');
    // A slash at position 0 needs its own case: the text left of it is empty and would not name
    // the root.
    const QString folder = slash < 0    ? QStringLiteral(".")
                           : slash == 0 ? QStringLiteral("/")
                                        : pattern.left(slash);
    QString namePattern = pattern.mid(slash + 1);
    if (namePattern.isEmpty()) namePattern = QStringLiteral("*");
    if (!QFileInfo(folder).isDir()) throw BasicError::pathNotFound();

    // Without QDir::Hidden and QDir::System, dot-files and special files stay out.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList names;
    for (const QString& entry : entries)
        if (nameMatches(entry, namePattern)) names.append(entry);
    // QString's order compares character codes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    if (names.isEmpty()) names.append(QString());
    return names;
}

QString JoinWithColon(const QString& first, const QString& second) {
    if (!first.isEmpty() && !second.isEmpty()) return first + u':' + second;
    return second;
}

QString TimeToText(dt::OleDate value) {
    const dt::DateParts p = dt::toParts(dt::isValid(value) ? value : dt::kZeroDate);
    return two(p.hour) + two(p.minute) + two(p.second);
}

double DateToStamp(dt::OleDate value) {
    if (!dt::isValid(value)) return 0;
    return dt::formatStamp(value).toDouble();
}

dt::OleDate StampToDate(const QString& text) {
    const QString t = text.trimmed();
    if (!basic::strictNumber(t)) return dt::kZeroDate;
    // A part that is missing or does not read as a whole number counts 0.
    const auto part = [&t](qsizetype from, qsizetype length) {
        const QStringView p = length < 0 ? QStringView(t).mid(from) : QStringView(t).mid(from, length);
        return basic::strictWholeNumber(p).value_or(0);
    };
    // The text is cut by position: "20240102090507" gives 2024, 1, 2, 9, 5 and 7.
    const auto date =
        dt::fromParts(part(0, 4), part(4, 2), part(6, 2), part(8, 2), part(10, 2), part(12, -1));
    return date.value_or(dt::kZeroDate);
}

double AddMinutesToStamp(std::int32_t minutes, double stamp) {
    if (!std::isfinite(stamp)) return 0;
    // 20240102235900 plus 2 minutes becomes 20240103000100; adding to the number itself would
    // leave the day unchanged.
    const dt::OleDate date = StampToDate(basic::numberToText(stamp));
    return DateToStamp(dt::addMinutes(date, minutes));
}

}  // namespace zentor::Main
