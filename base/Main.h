#pragma once

// Small stateless helpers of the program module: file and folder tests, the file lister, the
// joiner of two texts and the conversions between dates and the 14-digit date-time stamps
// (yyyymmddhhmmss held in a double) that the chart window's data loader uses.

#include "platform/DateTime.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace zentor::Main {

// Never fail: false for a missing, empty or malformed path.
bool FileExists(const QString& path);    // exists and is not a folder
bool FolderExists(const QString& path);  // exists and is a folder

// The names (without folder) of the normal files matching the pattern, a path whose last part may
// hold the wildcards * (any run of characters) and ? (one character), matched ignoring letter
// case; a last part ending in ".*" also matches names without an extension, so "*.*" is every
// file, and an empty last part ("Data/") is every file too. Hidden (dot) files, folders and
// special files are not listed. Sorted by name, so the order does not depend on the file system.
// Nothing matched gives one element holding an empty text. Throws BasicError 76 (path not found)
// when the folder does not exist and 5 for an empty pattern.
QStringList ListFiles(const QString& pattern);

// first + ":" + second when both are non-empty; otherwise second.
QString JoinWithColon(const QString& first, const QString& second);

// "hhmmss", 24-hour ("090507").
QString TimeToText(dt::OleDate value);

// The stamp of the date (20240102090507 for 09:05:07 on 2 January 2024); 0 for an invalid date.
double DateToStamp(dt::OleDate value);

// The date of a stamp text read by position: year (4 characters), month, day, hour, minute (2
// each) and the second from the rest; out-of-range parts roll over (month 13 is January of the
// next year) and a missing part counts 0. The zero date when the text is not a number or gives no
// valid date.
dt::OleDate StampToDate(const QString& text);

// The stamp `minutes` later (earlier when negative); 0 when the stamp is not a number.
double AddMinutesToStamp(std::int32_t minutes, double stamp);

}  // namespace zentor::Main
