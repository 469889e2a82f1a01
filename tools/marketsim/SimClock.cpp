/*
 * Holds the calendar arithmetic of the simulated clock by mapping a civil time onto a plain count
 * of seconds, as if it were UTC, and back. The constructor keeps the start as such a count with a
 * first reading of the steady source; now() adds the scaled steady time since then and converts
 * the sum. The static helpers share no state. Input is checked in parse(), while the conversions
 * take the date they are given.
 */
#include "SimClock.h"

#include <cstdio>
#include <ctime>
#include <utility>

namespace marketsim {

namespace {

using namespace std::chrono;

sys_seconds toSeconds(const CivilTime& t) {
    const sys_days day = year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)},
                                        std::chrono::day{static_cast<unsigned>(t.day)}};
    return day + hours{t.hour} + minutes{t.minute} + seconds{t.second};
}

CivilTime fromSeconds(sys_seconds s) {
    // Floor, not truncation: before 1970 the count is negative, and rounding towards zero would
    // leave a negative time of day.
    const sys_days day = floor<days>(s);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> hms{s - day};
    return CivilTime{static_cast<int>(ymd.year()),
                     static_cast<int>(static_cast<unsigned>(ymd.month())),
                     static_cast<int>(static_cast<unsigned>(ymd.day())),
                     static_cast<int>(hms.hours().count()),
                     static_cast<int>(hms.minutes().count()),
                     static_cast<int>(hms.seconds().count())};
}

// The caller makes sure that from + count lies within the text. Signs and blanks are refused, and
// value may hold a partial number after a failure.
bool digitsAt(std::string_view text, std::size_t from, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

// The steady source is declared before startedAt_, so it is already set when it gives the first
// reading. A rate below 1 becomes 1.
SimClock::SimClock(const CivilTime& start, int rate, SteadySource steady)
    : start_(toSeconds(start)),
      rate_(rate < 1 ? 1 : rate),
      steady_(steady ? std::move(steady) : SteadySource([] { return steady_clock::now(); })),
      startedAt_(steady_()) {}

// At rate 60, half a real second is 30 simulated seconds.
CivilTime SimClock::now() const {
    // Scaled in the steady clock's own ticks before cutting to whole seconds, so a fast clock
    // does not jump by the rate at every real second.
    return fromSeconds(start_ + floor<seconds>((steady_() - startedAt_) * rate_));
}

CivilTime SimClock::start() const { return fromSeconds(start_); }

CivilTime SimClock::machineLocalNow() {
    const std::time_t raw = std::time(nullptr);
    std::tm local{};
    // Fills the caller's own struct, so concurrent calls share no buffer.
    localtime_r(&raw, &local);
    return CivilTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::optional<CivilTime> SimClock::parse(std::string_view text) {
    // yyyy-MM-dd hh:mm:ss
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    CivilTime t;
    if (!digitsAt(text, 0, 4, t.year) || !digitsAt(text, 5, 2, t.month) || !digitsAt(text, 8, 2, t.day) ||
        !digitsAt(text, 11, 2, t.hour) || !digitsAt(text, 14, 2, t.minute) ||
        !digitsAt(text, 17, 2, t.second)) {
        return std::nullopt;
    }
    const year_month_day ymd{year{t.year}, month{static_cast<unsigned>(t.month)},
                             day{static_cast<unsigned>(t.day)}};
    // Digits alone do not make a date: 2023-02-29 and month 13 fail ok().
    if (!ymd.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return t;
}

std::string SimClock::formatVendor(const CivilTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour,
                  t.minute, t.second);
    return text;
}

CivilTime SimClock::addDays(const CivilTime& time, int count) {
    return fromSeconds(toSeconds(time) + days{count});
}

int SimClock::weekday(const CivilTime& time) {
    return static_cast<int>(std::chrono::weekday{floor<days>(toSeconds(time))}.c_encoding());
}

// Leap years are counted: 2024 and 2 give 29, 2023 and 2 give 28.
int SimClock::daysInMonth(int yearNumber, int monthNumber) {
    const year_month_day_last last{year{yearNumber} / month{static_cast<unsigned>(monthNumber)} /
                                   std::chrono::last};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

}  // namespace marketsim
