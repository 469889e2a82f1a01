#pragma once

// Dates are OLE automation dates everywhere: days since 30 December 1899, the time of day as the
// fraction. Texts of dates and times have fixed forms, never the machine's locale:
// "dd/MM/yyyy", "hh:mm:ss" (24-hour), "h:mm:ss AM/PM" and the 14-digit stamp yyyymmddhhmmss.

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace zentor::dt {

using OleDate = double;

// 30 December 1899 00:00:00, the date of a value that holds nothing.
inline constexpr OleDate kZeroDate = 0.0;

struct DateParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Builds a date from parts; parts out of range roll over into the next unit (month 13 is January of
// the next year, minute 60 the next hour, day 0 the last day of the month before). Nothing when the
// result lies outside the years 100 to 9999.
std::optional<OleDate> fromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The parts of a date, to the nearest second.
DateParts toParts(OleDate value);

bool isValid(OleDate value);  // within the years 100 to 9999

OleDate fromQDateTime(const QDateTime& value);  // the wall-clock date and time; the zone is ignored
QDateTime toQDateTime(OleDate value);
OleDate fromQDate(const QDate& value);

// Day part and time part (the time of day as a fraction of a day).
OleDate datePart(OleDate value);
double timePart(OleDate value);
int secondsOfDay(OleDate value);

// Adds whole seconds or minutes.
OleDate addSeconds(OleDate value, qint64 seconds);
OleDate addMinutes(OleDate value, qint64 minutes);

QString formatDate(OleDate value);      // "dd/MM/yyyy"
QString formatTime(OleDate value);      // "hh:mm:ss", 24-hour
QString formatTime12(OleDate value);    // "h:mm:ss AM" / "h:mm:ss PM"
QString formatDateTime(OleDate value);  // "dd/MM/yyyy hh:mm:ss", the general date-and-time text
QString formatStamp(OleDate value);     // "yyyyMMddhhmmss"

// "dd/MM/yyyy" with one- or two-digit day and month; the month may also be a month name or its
// three-letter abbreviation in English, in any letter case ("25/JAN/2024").
std::optional<OleDate> parseDate(QStringView text);
// "h:mm", "h:mm:ss", each optionally followed by AM or PM (with or without a blank); the result is
// a time of day (a fraction below 1).
std::optional<OleDate> parseTime(QStringView text);
// A date, a time, or a date, a blank and a time.
std::optional<OleDate> parseDateTime(QStringView text);

// A date as the vendor's server writes it: day, separator, month, separator, four-digit year, then
// a time of day as parseTime reads it, with or without blanks before it. The separator is "/" when
// the text holds a "/" anywhere, else "-". The month is a number, whose parts out of range carry
// over like fromParts (month 0 is December of the year before), or "JAN" to "DEC" in any letter
// case. Nothing when any part cannot be read: another month word, no time of day, a day or year
// that is no number. The server clock and the server discovery read dates with it alike.
std::optional<OleDate> parseServerDate(QStringView text);
// The month of a server date: 1 to 12 for "JAN" to "DEC" (any case), a number's own value (rounded
// half to even), else 0.
int serverMonthNumber(QStringView text);

// yyyymmddhhmmss read by position: 4 digits of year, then month, day, hour and minute of two
// digits each and the second from what is left; parts roll over like fromParts.
std::optional<OleDate> parseStamp(QStringView text);

}  // namespace zentor::dt
