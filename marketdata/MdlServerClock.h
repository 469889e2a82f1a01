#pragma once

// The server's calendar: all trading logic runs on the server's date, not the PC's. ServerClock is
// an OLE date (0 until a server date sets it); its date comes from the vendor's server.
//
// Server date text: day, separator, month, separator, four-digit year, then the time of day
// ("01:50 AM", "13:05:07"), with or without blanks before it. The separator is "/" when the text
// holds a "/" anywhere, else "-". The month is a number or "JAN" to "DEC" in any letter case.
// Dates are written and read in the fixed "dd/MM/yyyy" form everywhere (platform/DateTime.h), so the
// machine's regional settings are never changed.
//
// A server date text that cannot be read never moves the clock: a bad answer or command would
// otherwise put every signal, order stamp and report name of the day on 30 December 1899 (or, for
// a month word that is no month, a month back). The text is logged instead, the clock keeps what
// it held, and a clock that was never set stays unset, so the status tick does not work the feed
// on a date the server never gave.

#include "marketdata/ServerSession.h"
#include "platform/DateTime.h"

#include <QString>
#include <QStringView>
#include <QTime>
#include <cstdint>

namespace zentor {

class ClsErrorLogs;
class Clock;

class MdlServerClock {
public:
    // errorLogs and clock (both or neither) receive the line of an unreadable server date.
    explicit MdlServerClock(ServerSessionFlags& flags, ClsErrorLogs* errorLogs = nullptr,
                            const Clock* clock = nullptr)
        : flags_(flags), errorLogs_(errorLogs), clock_(clock) {}
    MdlServerClock(const MdlServerClock&) = delete;
    MdlServerClock& operator=(const MdlServerClock&) = delete;

    // Sets ServerClock from a server date text and marks the clock set. An unreadable text leaves
    // ServerClock and its mark as they were and writes one line to the error log; the result tells
    // whether the text was read.
    bool SetServerClock(const QString& text);

    dt::OleDate ServerClock() const { return serverClock_; }

    // The clock timer's second: ServerClock keeps its date and takes the PC's time of day to the
    // whole second (at local midnight the time wraps while the date waits for the server). An
    // invalid time leaves the clock unchanged. The caller shows dt::formatTime(ServerClock()).
    void ClockTick(const QTime& pcTimeOfDay);

    // The date of ServerClock as "year_month_day" without leading zeros ("2000_1_1"); empty when
    // the clock holds no valid date.
    QString GetServerDateTag() const;

    // The date of a server date text with its time of day (dt::parseServerDate); the zero date when
    // it cannot be read (a text without a time of day, a month word that is no month). Numbers out
    // of range carry over: month 0 is December of the year before.
    static dt::OleDate ParseServerDate(QStringView text);

    // 1 to 12 for "JAN" to "DEC" (any case); a number's own value (rounded half to even); else 0.
    static std::int16_t MonthNumber(QStringView text);

private:
    void logUnreadable(const QString& text) const;

    ServerSessionFlags& flags_;
    ClsErrorLogs* errorLogs_;
    const Clock* clock_;
    dt::OleDate serverClock_ = dt::kZeroDate;
};

}  // namespace zentor
