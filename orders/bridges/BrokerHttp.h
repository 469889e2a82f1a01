#pragma once

// The one road of the broker bridges to a broker's web API: a POST with a time-out whose wait keeps
// the thread's events running, so the robot timer's per-second management goes on while a broker
// takes its time. A call never throws; what happened is in the reply.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>

namespace zentor {

class Clock;
class EventPump;

struct BrokerReply {
    enum class Outcome {
        Answered,  // an HTTP answer came, whatever its status
        TimedOut,  // nothing complete came within the time-out; the request was aborted
        NoAnswer,  // the connection failed or closed without an answer
        NoAddress  // no usable address: nothing was sent
    };
    Outcome outcome = Outcome::NoAnswer;
    int status = 0;      // the HTTP status of an answer
    QString statusText;  // its reason phrase
    QString body;        // the answer's body as UTF-8 text, whatever the status
};

class BrokerTransport {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    virtual ~BrokerTransport() = default;
    // One request: "GET", "POST" or "PUT"; a GET without a body sends no content headers.
    virtual BrokerReply Send(const QByteArray& method, const QString& url, const QByteArray& contentType,
                             const QByteArray& body, const Headers& headers = {}) = 0;
    BrokerReply Post(const QString& url, const QByteArray& contentType, const QByteArray& body,
                     const Headers& headers = {}) {
        return Send(QByteArrayLiteral("POST"), url, contentType, body, headers);
    }
};

// The transport on a socket of its own per request (TLS for "https", with the peer's certificate
// checked). Qt's network access manager is not used because it sends a request again by itself when
// a connection closes before the answer. Used from the thread that made it.
class BrokerHttp final : public BrokerTransport {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    // The wait pumps `pump` in slices and measures the time-out on the clock's monotonic time.
    BrokerHttp(const Clock& clock, EventPump& pump, std::chrono::milliseconds timeout = kDefaultTimeout);
    ~BrokerHttp() override;
    BrokerHttp(const BrokerHttp&) = delete;
    BrokerHttp& operator=(const BrokerHttp&) = delete;

    BrokerReply Send(const QByteArray& method, const QString& url, const QByteArray& contentType,
                     const QByteArray& body, const Headers& headers = {}) override;

private:
    const Clock& clock_;
    EventPump& pump_;
    std::chrono::milliseconds timeout_;
};

}  // namespace zentor
