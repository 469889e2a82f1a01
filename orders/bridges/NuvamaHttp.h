#pragma once

// One request to the broker and its answer, as the Nuvama bridge needs it: the JSON content type,
// the broker's four optional headers (sent only when not empty), the body as UTF-8, and the answer
// body whatever the HTTP status.
//
// It goes the bridges' one road (BrokerHttp): a connection per request that is never sent again,
// so an order the broker may already hold is not placed twice when a connection breaks before the
// answer. The wait is bounded and never freezes the program: it pumps the thread's events (the
// robot timer's per-second management keeps running; its busy flag keeps a second order pass out)
// and gives up after the time-out, measured on the Clock's monotonic time.

#include "orders/bridges/BrokerHttp.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>

namespace zentor {

class Clock;
class EventPump;

struct NuvamaHttpRequest {
    QByteArray Method;  // "GET", "POST" or "PUT"
    QString Url;
    QString Body;  // POST and PUT only
    QString Authorization;
    QString Source;
    QString SourceToken;
    QString AppIdKey;
    // Set when the request cannot be made (no host in the settings, ...): it is not sent, and the
    // answer's Failure carries this text.
    QString Fault;
};

struct NuvamaHttpAnswer {
    int Status = 0;      // 0: no HTTP answer at all
    QString StatusText;  // the status line's reason text
    QString Body;
    QString Failure;  // why there is no answer (time-out, refused connection, bad address)
    // The request left the program (whatever came back); false when it could not be made.
    bool Sent = false;
};

class NuvamaHttp {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    NuvamaHttp(const Clock& clock, EventPump& pump, std::chrono::milliseconds timeout = kDefaultTimeout);
    // Over another road to the broker (recorded answers in the tests); `timeout` only words its lines.
    explicit NuvamaHttp(BrokerTransport& transport, std::chrono::milliseconds timeout = kDefaultTimeout);
    ~NuvamaHttp();
    NuvamaHttp(const NuvamaHttp&) = delete;
    NuvamaHttp& operator=(const NuvamaHttp&) = delete;

    NuvamaHttpAnswer Send(const NuvamaHttpRequest& request);

    std::chrono::milliseconds timeout() const { return timeout_; }

private:
    std::chrono::milliseconds timeout_;
    std::unique_ptr<BrokerHttp> own_;
    BrokerTransport& transport_;
};

}  // namespace zentor
