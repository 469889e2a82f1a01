#pragma once

// The server's calendar: all trading logic runs on the server's date, not the PC's. ServerClock is
// an OLE date (0 until a server date sets it); its date comes from the vendor's server.
//
// Server date text: day, separator, month, separator, four-digit year, then the time of day
// ("01:50 AM", "13:05:07"), with or without blanks before it. The separator is "/" when the text
// holds a "/" anywhere, else "-". The month is a number or "JAN" to "DEC" in any letter case.
// Dates are written and read in the fixed "dd/MM/yyyy" form everywhere (platform/DateTime.h), so the
// machine's regional settings are never changed.

#include "marketdata/ServerSession.h"
#include "platform/DateTime.h"

#include <QString>
#include <QStringView>
#include <cstdint>

namespace zentor {

class MdlServerClock {
public:
    explicit MdlServerClock(ServerSessionFlags& flags) : flags_(flags) {}
    MdlServerClock(const MdlServerClock&) = delete;
    MdlServerClock& operator=(const MdlServerClock&) = delete;

    // Sets ServerClock from a server date text and marks the clock set, also when the text cannot
    // be read (the clock is then the zero date).
    void SetServerClock(const QString& text);

    dt::OleDate ServerClock() const { return serverClock_; }

    // The date of a server date text with its time of day; the zero date when it cannot be read
    // (a text without a time of day included). Parts out of range carry over: month 0 is December
    // of the year before.
    static dt::OleDate ParseServerDate(QStringView text);

    // 1 to 12 for "JAN" to "DEC" (any case); a number's own value (rounded half to even); else 0.
    static std::int16_t MonthNumber(QStringView text);

private:
    ServerSessionFlags& flags_;
    dt::OleDate serverClock_ = dt::kZeroDate;
};

}  // namespace zentor
