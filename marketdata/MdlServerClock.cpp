#include "marketdata/MdlServerClock.h"

#include "marketdata/LogText.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "shell/base/ClsErrorLogs.h"

#include <array>
#include <optional>

namespace zentor {

namespace {

constexpr std::array<const char*, 12> kMonths{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::optional<int> wholeNumber(QStringView text) {
    const std::optional<double> value = basic::strictNumber(text);
    if (!value || *value < -32768.5 || *value > 32767.5) return std::nullopt;
    return static_cast<int>(basic::roundHalfEven(*value));
}

}  // namespace

std::int16_t MdlServerClock::MonthNumber(QStringView text) {
    if (const std::optional<int> number = wholeNumber(text)) return static_cast<std::int16_t>(*number);
    const QString upper = text.toString().toUpper();
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (upper == QLatin1String(kMonths[i])) return static_cast<std::int16_t>(i + 1);
    return 0;
}

dt::OleDate MdlServerClock::ParseServerDate(QStringView text) {
    const QChar separator = text.contains(u'/') ? u'/' : u'-';
    const qsizetype first = text.indexOf(separator);
    if (first < 0) return dt::kZeroDate;
    const std::optional<int> day = wholeNumber(text.left(first));
    QStringView rest = text.mid(first + 1);
    const qsizetype second = rest.indexOf(separator);
    if (!day || second < 0) return dt::kZeroDate;
    const int month = MonthNumber(rest.left(second).toString().toUpper());
    rest = rest.mid(second + 1);
    const std::optional<int> year = wholeNumber(rest.left(4));
    const std::optional<dt::OleDate> time = dt::parseTime(rest.mid(4).trimmed());
    if (!year || !time) return dt::kZeroDate;
    const std::optional<dt::OleDate> joined =
        dt::fromParts(*year, month, *day, 0, 0, dt::secondsOfDay(*time));
    return joined ? *joined : dt::kZeroDate;
}

bool MdlServerClock::SetServerClock(const QString& text) {
    const dt::OleDate parsed = ParseServerDate(text);
    const bool read = parsed != dt::kZeroDate;
    if (read)
        serverClock_ = parsed;
    else
        logUnreadable(text);
    flags_.ClockSet = true;
    return read;
}

void MdlServerClock::ClockTick(const QTime& pcTimeOfDay) {
    if (!pcTimeOfDay.isValid()) return;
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
    if (!errorLogs_ || !clock_) return;
    const BasicError error = BasicError::typeMismatch();
    errorLogs_->LogFailure(
        *clock_, QStringLiteral("MdlServerClock>SetServerClock>> : "),
        error.description() + QStringLiteral(" (server date \"") + logSafeText(text) + QStringLiteral("\")"),
        error.number());
}

}  // namespace zentor
