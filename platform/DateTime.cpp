/*
 * Converts between automation dates, calendar parts and fixed texts. Before day 0 such a date is
 * not linear: its whole part counts days backwards while its fraction still runs forward from
 * midnight, so -1.25 is 06:00 on 29 December 1899. split and join undo and restore that rule, and
 * arithmetic runs on a plain count of seconds between them. The parsers give nothing for text they
 * cannot read; some refuse parts out of range, others let fromParts roll them over.
 */
#include "platform/DateTime.h"

#include "platform/Basic.h"

#include <array>
#include <cmath>

namespace zentor::dt {

namespace {

constexpr qint64 kSecondsPerDay = 86400;

// Julian day number of 30 December 1899, day 0 of the OLE automation dates.
constexpr qint64 baseJulianDay() { return 2415019; }

// Splits into whole days since the base and seconds of the day (0 to 86399), to the nearest second.
void split(OleDate value, qint64* days, qint64* seconds) {
    // Truncation, not floor, fits the sign rule: -1.25 gives day -1 and 0.25, which is 21600
    // seconds; floor would give day -2 and 0.75.
    double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    qint64 secs = static_cast<qint64>(std::llround(frac * kSecondsPerDay));
    qint64 d = static_cast<qint64>(whole);
    // Rounding can reach a full day: 1.999999 leaves 86399.91 seconds, which rounds to 86400 and
    // becomes second 0 of day 2.
    if (secs >= kSecondsPerDay) {
        secs -= kSecondsPerDay;
        d += value < 0 ? -1 : 1;
    }
    *days = d;
    *seconds = secs;
}

// Expects seconds from 0 to 86399. Before day 0 the fraction is subtracted, so day -1 with 21600
// seconds becomes -1.25, which split reads back.
OleDate join(qint64 days, qint64 seconds) {
    const double frac = static_cast<double>(seconds) / kSecondsPerDay;
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

// Days and seconds counted linearly (negative dates store their time as a positive fraction).
qint64 linearSeconds(OleDate value) {
    qint64 d = 0, s = 0;
    split(value, &d, &s);
    return d * kSecondsPerDay + s;
}

OleDate fromLinearSeconds(qint64 total) {
    // The division rounds down rather than towards zero, so the remaining seconds stay between 0
    // and 86399 as join needs: a total of -1 gives day -1 and second 86399.
    qint64 days = total >= 0 ? total / kSecondsPerDay : -((-total + kSecondsPerDay - 1) / kSecondsPerDay);
    qint64 secs = total - days * kSecondsPerDay;
    return join(days, secs);
}

QString two(int v) { return QString::number(v).rightJustified(2, u'0'); }

// Returns 1 to 12, or 0 for an unknown name, which parseDate then refuses by its range check. A
// short form must have exactly three letters.
int monthFromName(QStringView name) {
    static constexpr const char16_t* kNames[] = {u"january",   u"february", u"march",    u"april",
                                                 u"may",       u"june",     u"july",     u"august",
                                                 u"september", u"october",  u"november", u"december"};
    const QString lower = name.toString().toLower();
    for (int i = 0; i < 12; ++i) {
        const QString full = QString::fromUtf16(kNames[i]);
        if (lower == full || (lower.size() == 3 && full.startsWith(lower))) return i + 1;
    }
    return 0;
}

// Accepts ASCII digits alone, so signs, blanks and empty text are refused before the callers
// convert with toInt.
bool allDigits(QStringView t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c.unicode() < u'0' || c.unicode() > u'9') return false;
    return true;
}

}  // namespace

std::optional<OleDate> fromParts(int year, int month, int day, int hour, int minute, int second) {
    // Roll months over into years, then count days from the first of the month.
    qint64 m0 = static_cast<qint64>(month) - 1;
    // The year carry rounds down so that m0 ends between 0 and 11. Month 0 starts as -1, carries
    // -1 and ends as 11, December of the year before; month 13 carries 1 and ends as 0, January.
    qint64 y = year + (m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12));
    m0 -= (y - year) * 12;
    if (y < 100 || y > 9999) return std::nullopt;
    const QDate first(static_cast<int>(y), static_cast<int>(m0) + 1, 1);
    const qint64 days = first.toJulianDay() - baseJulianDay() + (static_cast<qint64>(day) - 1);
    const qint64 total =
        days * kSecondsPerDay + static_cast<qint64>(hour) * 3600 + static_cast<qint64>(minute) * 60 + second;
    const OleDate v = fromLinearSeconds(total);
    // Day and time can still carry the result out of range after the year check above, as day 32
    // of December 9999 does.
    if (!isValid(v)) return std::nullopt;
    return v;
}

bool isValid(OleDate value) { return std::isfinite(value) && value >= -657434.0 && value < 2958466.0; }

// Works on the rounded seconds from split, so the parts carry together: 1.999999 gives 1 January
// 1900 00:00:00, not a second 60.
DateParts toParts(OleDate value) {
    qint64 d = 0, s = 0;
    split(value, &d, &s);
    const QDate date = QDate::fromJulianDay(baseJulianDay() + d);
    DateParts p;
    p.year = date.year();
    p.month = date.month();
    p.day = date.day();
    p.hour = static_cast<int>(s / 3600);
    p.minute = static_cast<int>((s / 60) % 60);
    p.second = static_cast<int>(s % 60);
    return p;
}

OleDate fromQDate(const QDate& value) { return static_cast<double>(value.toJulianDay() - baseJulianDay()); }

OleDate fromQDateTime(const QDateTime& value) {
    const QTime t = value.time();
    const qint64 days = value.date().toJulianDay() - baseJulianDay();
    const double frac = (t.msecsSinceStartOfDay() / 1000.0) / kSecondsPerDay;
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

QDateTime toQDateTime(OleDate value) {
    const DateParts p = toParts(value);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

// Goes through split rather than truncating, so it agrees with timePart near midnight: for
// 1.999999 the two give 2 and 0.
OleDate datePart(OleDate value) {
    qint64 d = 0, s = 0;
    split(value, &d, &s);
    return static_cast<double>(d);
}

double timePart(OleDate value) {
    qint64 d = 0, s = 0;
    split(value, &d, &s);
    return static_cast<double>(s) / kSecondsPerDay;
}

int secondsOfDay(OleDate value) {
    qint64 d = 0, s = 0;
    split(value, &d, &s);
    return static_cast<int>(s);
}

OleDate addSeconds(OleDate value, qint64 seconds) {
    return fromLinearSeconds(linearSeconds(value) + seconds);
}

OleDate addMinutes(OleDate value, qint64 minutes) { return addSeconds(value, minutes * 60); }

QString formatDate(OleDate value) {
    const DateParts p = toParts(value);
    return two(p.day) + u'/' + two(p.month) + u'/' + QString::number(p.year).rightJustified(4, u'0');
}

QString formatTime(OleDate value) {
    const DateParts p = toParts(value);
    return two(p.hour) + u':' + two(p.minute) + u':' + two(p.second);
}

QString formatTime12(OleDate value) {
    const DateParts p = toParts(value);
    // Hours 0 and 12 both leave 0 and show as 12; the marker tells midnight (AM) from noon (PM).
    int h = p.hour % 12;
    if (h == 0) h = 12;
    return QString::number(h) + u':' + two(p.minute) + u':' + two(p.second) +
           (p.hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

QString formatDateTime(OleDate value) { return formatDate(value) + u' ' + formatTime(value); }

// The fields have fixed widths, so stamps of valid dates sort as text in time order and parseStamp
// can read them by position.
QString formatStamp(OleDate value) {
    const DateParts p = toParts(value);
    return QString::number(p.year).rightJustified(4, u'0') + two(p.month) + two(p.day) + two(p.hour) +
           two(p.minute) + two(p.second);
}

std::optional<OleDate> parseDate(QStringView text) {
    const QStringView t = text.trimmed();
    const auto parts = t.split(u'/');
    if (parts.size() != 3) return std::nullopt;
    const QStringView d = parts[0].trimmed(), m = parts[1].trimmed(), y = parts[2].trimmed();
    if (!allDigits(d) || d.size() > 2 || !allDigits(y) || y.size() != 4) return std::nullopt;
    int month = 0;
    if (allDigits(m) && m.size() <= 2)
        month = m.toInt();
    else
        month = monthFromName(m);
    const int day = d.toInt();
    const int year = y.toInt();
    // Nothing rolls over here: 31/02/2024 is refused, where fromParts would make it 2 March.
    if (month < 1 || month > 12 || !QDate::isValid(year, month, day) || year < 100) return std::nullopt;
    return fromQDate(QDate(year, month, day));
}

std::optional<OleDate> parseTime(QStringView text) {
    QString t = text.trimmed().toString().toUpper();
    int pmShift = -1;  // -1 no marker, 0 AM, 12 PM
    if (t.endsWith(u"AM") || t.endsWith(u"PM")) {
        pmShift = t.endsWith(u"PM") ? 12 : 0;
        t.chop(2);
        t = t.trimmed();
    }
    const auto parts = QStringView(t).split(u':');
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    int v[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!allDigits(parts[i]) || parts[i].size() > 2) return std::nullopt;
        v[i] = parts[i].toInt();
    }
    int h = v[0];
    if (pmShift >= 0) {
        if (h < 1 || h > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the shift is added, so 12 AM is hour 0 and 12 PM is
        // hour 12.
        h = (h % 12) + pmShift;
    }
    if (h > 23 || v[1] > 59 || v[2] > 59) return std::nullopt;
    return static_cast<double>(h * 3600 + v[1] * 60 + v[2]) / kSecondsPerDay;
}

std::optional<OleDate> parseDateTime(QStringView text) {
    const QStringView t = text.trimmed();
    const qsizetype blank = t.indexOf(u' ');
    if (blank < 0) {
        if (auto d = parseDate(t)) return d;
        return parseTime(t);
    }
    const auto d = parseDate(t.left(blank));
    if (!d) return parseTime(t);  // "9:15:00 AM"
    const auto tm = parseTime(t.mid(blank + 1));
    if (!tm) return std::nullopt;
    return *d + *tm;
}

namespace {

constexpr std::array<const char*, 12> kServerMonths{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// A number of the server date, rounded half to even; nothing when it is none or leaves 16 bits.
std::optional<int> serverDateNumber(QStringView text) {
    const std::optional<double> value = basic::strictNumber(text);
    if (!value || *value < -32768.5 || *value > 32767.5) return std::nullopt;
    return static_cast<int>(basic::roundHalfEven(*value));
}

int serverMonthName(QStringView text) {
    const QString upper = text.toString().toUpper();
    for (std::size_t i = 0; i < kServerMonths.size(); ++i)
        if (upper == QLatin1String(kServerMonths[i])) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace

// A result of 0 is ambiguous: the number 0 gives it as well as an unknown word. parseServerDate
// must tell the two apart, so it calls the two helpers itself.
int serverMonthNumber(QStringView text) {
    if (const std::optional<int> number = serverDateNumber(text)) return *number;
    return serverMonthName(text);
}

std::optional<OleDate> parseServerDate(QStringView text) {
    const QChar separator = text.contains(u'/') ? u'/' : u'-';
    const qsizetype first = text.indexOf(separator);
    if (first < 0) return std::nullopt;
    const std::optional<int> day = serverDateNumber(text.left(first));
    QStringView rest = text.mid(first + 1);
    const qsizetype second = rest.indexOf(separator);
    if (!day || second < 0) return std::nullopt;
    const QStringView monthText = rest.left(second);
    // A month word that is not one of the twelve is no month: read as month 0 it would put the
    // date a month back, in December of the year before.
    std::optional<int> month = serverDateNumber(monthText);
    if (!month) {
        const int named = serverMonthName(monthText);
        if (named == 0) return std::nullopt;
        month = named;
    }
    rest = rest.mid(second + 1);
    // The year is cut at four characters, so the time may follow directly: "202409:30:00" gives
    // 2024 and 09:30:00.
    const std::optional<int> year = serverDateNumber(rest.left(4));
    const std::optional<OleDate> time = parseTime(rest.mid(4).trimmed());
    if (!year || !time) return std::nullopt;
    return fromParts(*year, *month, *day, 0, 0, secondsOfDay(*time));
}

std::optional<OleDate> parseStamp(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.size() < 12 || !allDigits(t)) return std::nullopt;
    // Twelve digits are enough, and the second is then 0. Digits from the thirteenth on form the
    // second, so 75 there carries into the next minute.
    const QStringView secText = t.mid(12);
    return fromParts(t.mid(0, 4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt(), t.mid(8, 2).toInt(),
                     t.mid(10, 2).toInt(), secText.isEmpty() ? 0 : secText.toInt());
}

}  // namespace zentor::dt
