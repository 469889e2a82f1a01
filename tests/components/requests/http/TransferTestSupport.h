#pragma once

#include "platform/Clock.h"
#include "platform/EventPump.h"

#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <chrono>
#include <memory>

namespace zentor::test {

// Lets the Qt events run like the program's pump, and moves a manual clock one second on every pass
// that would sleep, so a request time-out of 20 s passes after 20 short passes.
class ClockMovingPump final : public EventPump {
public:
    explicit ClockMovingPump(std::shared_ptr<ManualClock> clock) : clock_(std::move(clock)) {}
    void pump(int sleepMs) override {
        if (sleepMs > 0) clock_->advance(std::chrono::seconds(1));
        qt_.pump(sleepMs);
    }

private:
    std::shared_ptr<ManualClock> clock_;
    QtEventPump qt_;
};

// A loopback address where nothing listens: the port of a server that was just closed.
inline QString closedPortBase() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

}  // namespace zentor::test
