/*
 * Holds the server's calendar time as one OLE date, serverClock_. A readable server text sets date
 * and time and raises ClockSet in the session flags shared with the caller; a later tick replaces
 * only the time of day, and the date tag reads only the date.
 */
#include "marketdata/MdlServerClock.h"

#include "base/ClsErrorLogs.h"
#include "marketdata/LogText.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"

#include <optional>

namespace zentor {

std::int16_t MdlServerClock::MonthNumber(QStringView text) {
    return static_cast<std::int16_t>(dt::serverMonthNumber(text));
}

dt::OleDate MdlServerClock::ParseServerDate(QStringView text) {
    return dt::parseServerDate(text).value_or(dt::kZeroDate);
}

bool MdlServerClock::SetServerClock(const QString& text) {
    // The optional keeps a failed read apart from a real zero date, which ParseServerDate cannot
    // do.
    const std::optional<dt::OleDate> parsed = dt::parseServerDate(text);
    if (!parsed) {
        logUnreadable(text);
        return false;
    }
    serverClock_ = *parsed;
    flags_.ClockSet = true;
    return true;
}

void MdlServerClock::ClockTick(const QTime& pcTimeOfDay) {
    if (!pcTimeOfDay.isValid()) return;
    // Integer division drops the milliseconds: 13:05:07.900 gives 47107 seconds after midnight of
    // the held date.
    const dt::OleDate joined =
        dt::addSeconds(dt::datePart(serverClock_), pcTimeOfDay.msecsSinceStartOfDay() / 1000);
    if (dt::isValid(joined)) serverClock_ = joined;
}

QString MdlServerClock::GetServerDateTag() const {
    if (!dt::isValid(serverClock_)) return {};
    const dt::DateParts parts = dt::toParts(dt::datePart(serverClock_));
    return QString::number(parts.year) + u'_' + QString::number(parts.month) + u'_' +
           QString::number(parts.day);
}

void MdlServerClock::logUnreadable(const QString& text) const {
    // The log call dereferences clock_, so both pointers are needed.
    if (!errorLogs_ || !clock_) return;
    const BasicError error = BasicError::typeMismatch();
    errorLogs_->LogFailure(
        *clock_, QStringLiteral("MdlServerClock>SetServerClock>> : "),
        error.description() + QStringLiteral(" (server date \"") + logSafeText(text) + QStringLiteral("\")"),
        error.number());
}

}  // namespace zentor
