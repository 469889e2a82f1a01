#include "platform/EventPump.h"

#include <QCoreApplication>
#include <QThread>

namespace zentor {

void QtEventPump::pump(int sleepMs) {
    if (sleepMs > 0) QThread::msleep(static_cast<unsigned long>(sleepMs));
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace zentor
