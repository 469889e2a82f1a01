#pragma once

// The simulator's clock: a civil date and time that starts where the command line says and then
// advances at a whole multiple of real time (1 by default; the demo run speeds it up). It counts civil
// (local) seconds directly, without a time zone, so that the clock a test sets is the clock the client reads,
// whatever the machine's zone or daylight saving.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marketsim {

struct CivilTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class SimClock {
public:
    // The machine's steady clock; tests give one of their own, so that no test has to sleep.
    using SteadySource = std::function<std::chrono::steady_clock::time_point()>;

    // `rate`: simulated seconds per real second (a whole number, 1 and up).
    explicit SimClock(const CivilTime& start, int rate = 1, SteadySource steady = {});

    CivilTime now() const;
    // Where the clock started: the day the deterministic data (expiries, release dates) count from.
    CivilTime start() const;

    // The machine's local time now (the default start).
    static CivilTime machineLocalNow();
    // "yyyy-MM-dd hh:mm:ss" with a 24-hour clock; nothing else is accepted.
    static std::optional<CivilTime> parse(std::string_view text);
    // The vendor server's form: "dd/MM/yyyy hh:mm:ss".
    static std::string formatVendor(const CivilTime& time);

    // The same time of day, days later (earlier when negative).
    static CivilTime addDays(const CivilTime& time, int days);
    // 0 Sunday, 1 Monday ... 6 Saturday.
    static int weekday(const CivilTime& time);
    // The number of days in the month of the time.
    static int daysInMonth(int year, int month);

    int rate() const { return rate_; }

private:
    std::chrono::sys_seconds start_;
    int rate_;
    SteadySource steady_;  // called from any thread; it must be safe to call concurrently
    std::chrono::steady_clock::time_point startedAt_;
};

}  // namespace marketsim
