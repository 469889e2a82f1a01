#pragma once

// What a wait does between its sleeps: the Qt pump lets timers, socket events and clicks run inside
// the wait; headless tests use the null pump (or a pump that moves a ManualClock).

#include <memory>

namespace zentor {

class EventPump {
public:
    virtual ~EventPump() = default;
    // Handles what is pending, then sleeps up to `sleepMs` milliseconds unless told otherwise.
    virtual void pump(int sleepMs) = 0;
};

class NullEventPump final : public EventPump {
public:
    void pump(int) override {}
};

// Processes the pending events of the calling thread's event loop, then waits for new ones for at
// most `sleepMs` milliseconds, so a wait burns no core.
class QtEventPump final : public EventPump {
public:
    void pump(int sleepMs) override;
};

// Another pump that knows whether a wait is under way: each of its passes is a wait's. What must not
// run inside a wait (the program's teardown, which frees what the waiting step stands on) asks it.
class WaitAwarePump final : public EventPump {
public:
    explicit WaitAwarePump(std::shared_ptr<EventPump> inner) : inner_(std::move(inner)) {}
    void pump(int sleepMs) override;
    bool InsideAWait() const { return depth_ > 0; }

private:
    std::shared_ptr<EventPump> inner_;
    int depth_ = 0;
};

}  // namespace zentor
