/*
 * Supplies wall and monotonic time, either from the system or from two stored values guarded by
 * one mutex.
 */
#include "platform/Clock.h"

namespace zentor {

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

std::chrono::milliseconds SystemClock::monotonic() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

ManualClock::ManualClock(const QDateTime& start) : now_(start) {}

QDateTime ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

std::chrono::milliseconds ManualClock::monotonic() const {
    std::lock_guard lock(mutex_);
    return monotonic_;
}

void ManualClock::setNow(const QDateTime& value) {
    std::lock_guard lock(mutex_);
    now_ = value;
}

// One lock covers both moves, but now() and monotonic() lock separately, so a reader calling both
// may see a step fall between them.
void ManualClock::advance(std::chrono::milliseconds step) {
    std::lock_guard lock(mutex_);
    now_ = now_.addMSecs(step.count());
    monotonic_ += step;
}

}  // namespace zentor
