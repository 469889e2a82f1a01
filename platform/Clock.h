#pragma once

// The one source of "now". The wall clock gives the local exchange date and time; the monotonic
// clock measures waits and deadlines, so that nothing breaks when the wall clock passes midnight or
// is set. Tests use ManualClock and move it instead of sleeping.

#include "platform/DateTime.h"

#include <QDateTime>
#include <atomic>
#include <chrono>
#include <mutex>

namespace zentor {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;                        // local wall-clock time
    virtual std::chrono::milliseconds monotonic() const = 0;  // since an arbitrary start
    dt::OleDate nowOle() const { return dt::fromQDateTime(now()); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override;
};

// A clock that moves only when told; safe to read from several threads.
class ManualClock final : public Clock {
public:
    explicit ManualClock(const QDateTime& start = QDateTime(QDate(2026, 1, 5), QTime(9, 15, 0)));
    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override;

    void setNow(const QDateTime& value);           // moves the wall clock only
    void advance(std::chrono::milliseconds step);  // moves both clocks

private:
    mutable std::mutex mutex_;
    QDateTime now_;
    std::chrono::milliseconds monotonic_{0};
};

}  // namespace zentor
