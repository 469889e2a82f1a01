/*
 * Lets the application's events run during a wait and counts the passes under way.
 */
#include "platform/EventPump.h"

#include <QCoreApplication>
#include <QThread>

namespace zentor {

void QtEventPump::pump(int sleepMs) {
    if (sleepMs > 0) QThread::msleep(static_cast<unsigned long>(sleepMs));
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitAwarePump::pump(int sleepMs) {
    // The destructor lowers the count even when the inner pump throws.
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } inside(depth_);
    inner_->pump(sleepMs);
}

}  // namespace zentor
