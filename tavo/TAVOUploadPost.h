#pragma once

// The program's transport of the portfolio upload: one form POST, waited for in 50 ms steps of the
// event pump so the user interface (and the robot timer that runs on its thread) goes on while the
// server answers, and abandoned after a time-out measured on the clock. Only one upload waits at a
// time: a second one asked for meanwhile is refused at once.

#include "components/requests/TlsTrust.h"
#include "tavo/TAVOPortfolioExchange.h"

#include <QNetworkAccessManager>
#include <chrono>

namespace zentor {

class Clock;
class EventPump;

class TAVOUploadPost final : public TAVOUploadPort {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    TAVOUploadPost(const Clock& clock, EventPump& pump, TlsTrust trust = {},
                   std::chrono::milliseconds timeout = kDefaultTimeout);

    // The server's answer for any HTTP status; empty when the connection failed, no answer came
    // within the time-out, or another upload is still waiting.
    QString PostForm(const QString& url, const QByteArray& form) override;

    bool busy() const { return busy_; }
    std::chrono::milliseconds timeout() const { return timeout_; }
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

private:
    const Clock& clock_;
    EventPump& pump_;
    TlsTrust trust_;
    std::chrono::milliseconds timeout_;
    QNetworkAccessManager network_;
    bool busy_ = false;
};

}  // namespace zentor
