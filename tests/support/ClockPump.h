#pragma once

#include "platform/Clock.h"
#include "platform/EventPump.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <memory>

namespace zentor::test {

// An event pump that moves the manual clock by each wait (`scale` times over) instead of waiting,
// so time-outs pass at once. `sleepMs` lets real time pass too, for tests whose answers come from
// another process.
struct ClockPump : EventPump {
    std::shared_ptr<ManualClock> clock;
    int sleepMs = 0;
    int scale = 1;
    explicit ClockPump(std::shared_ptr<ManualClock> c, int sleep = 0) : clock(std::move(c)), sleepMs(sleep) {}
    void pump(int ms) override {
        clock->advance(std::chrono::milliseconds(ms * scale));
        QCoreApplication::processEvents();
        if (sleepMs > 0) QThread::msleep(static_cast<unsigned long>(sleepMs));
    }
};

}  // namespace zentor::test
