#pragma once

#include "components/requests/TlsTrust.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

namespace zentor {

// One Internet transfer control: a single GET at a time over QNetworkAccessManager, driven from the
// thread that owns it. The request classes work it the way the download and text requests were
// designed around: set the connection fields and the URL, start a GET, poll StillExecuting while the
// thread pumps its messages, read the header text, then pull the body in chunks; or fetch a URL as
// text in one call.
//
// The answer's header text starts with a status line "HTTP/1.1 NNN reason" followed by one
// "Name: value" CR LF line per response header, so the status code always stands in characters 10 to
// 12. When no answer came (unreachable server, time-out, refused TLS certificate) the header text is
// empty.
//
// Waits pump through the EventPump, which must process the thread's Qt events (the network replies
// arrive through them), and measure the request time-out on the Clock's monotonic time: the header
// wait and the one-call fetch are bounded by it from the start of the request, a chunk wait by it
// from the last byte that arrived.
//
// Calls may nest: a handler run by the pump may cancel the control or start a new request on it.
// A wait whose request was replaced that way ends at once with nothing.
// The connection fields a request object hands to its control before each request.
struct TransferLogin {
    QString userName;
    QString password;
    qint32 port = 0;  // handed over only when it fits 16 bits
    QString proxy;
};

class Transfer {
public:
    // Identifies one request started on the control; it stops being current when the control is
    // cancelled or starts another request.
    using Ticket = std::uint64_t;

    Transfer(std::shared_ptr<Clock> clock, std::shared_ptr<EventPump> pump, TlsTrust trust = {});
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Drops the running request, if any, and forgets its answer. The URL and the connection fields stay.
    void Cancel();

    // Cancels whatever runs, clears the URL, hands over the connection fields, then sets the URL
    // (which the control may refuse, leaving it empty) and the time-out.
    void Prepare(const TransferLogin& login, const QString& url, int timeoutSeconds);

    // Takes an http or https address with a host; any other text leaves the URL empty. The remote
    // port becomes the address's own port, or the scheme's default port.
    void setURL(const QString& url);
    QString URL() const { return url_; }

    // The port the next request connects to; 0 or less means the address's default. Setting the URL
    // overwrites it.
    void setRemotePort(std::int16_t port) { remotePort_ = port; }
    int RemotePort() const { return remotePort_; }

    // Credentials answer the server's authentication challenge; they are never written anywhere.
    void setUserName(const QString& userName) { userName_ = userName; }
    void setPassword(const QString& password) { password_ = password; }

    // "host:port" (or "http://host:port") of an HTTP proxy; empty uses the program's default proxy.
    void setProxy(const QString& proxy) { proxy_ = proxy; }

    // Seconds; values below 1 count as 1.
    void setRequestTimeout(int seconds);

    // Starts a GET of the URL (after cancelling whatever ran). With an empty URL nothing starts.
    Ticket Execute();
    bool IsCurrent(Ticket ticket) const { return ticket == ticket_; }

    // True while the started request waits for its answer's headers. Past the time-out the request
    // is dropped and this turns false with no header text.
    bool StillExecuting();

    // True when the last request was dropped for its time-out.
    bool TimedOut() const { return timedOut_; }

    // The whole header text of the answer, or one header's value by name (case-insensitive; empty
    // when missing).
    QString GetHeader() const { return headerText_; }
    QString GetHeader(const QString& name) const;

    // The next bytes of the body, at most `maxBytes`: waits until that many have arrived or the body
    // has ended. Empty once the body is exhausted, after a cancel, or when nothing arrived within the
    // time-out (the request is then dropped and TimedOut turns true).
    QByteArray GetChunk(qsizetype maxBytes);

    // Fetches the URL with a GET and returns the body as UTF-8 text, whatever the status; the header
    // text is kept for GetHeader. Empty with no header text when nothing complete arrived within the
    // time-out, or when the URL is empty.
    QString OpenURL();

private:
    void start();
    void dropReply();
    void timeOut();
    void captureHeaders();
    std::chrono::milliseconds deadlineFromNow() const;

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<EventPump> pump_;
    TlsTrust trust_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::unique_ptr<QObject> watcher_;  // receives the reply's signals
    QNetworkReply* reply_ = nullptr;    // owned; see dropReply
    Ticket ticket_ = 0;
    bool authAnswered_ = false;
    bool timedOut_ = false;
    std::chrono::milliseconds deadline_{0};

    QString url_;
    int remotePort_ = 0;
    QString userName_;
    QString password_;
    QString proxy_;
    int timeoutSeconds_ = 60;
    QString headerText_;
};

// The status code in characters 10 to 12 of a header text ("HTTP/1.1 200 OK" gives 200); 0 when the
// text is shorter than 10 characters or holds no number there.
int transferStatusCode(const QString& headerText);

// Every response header of an answer as "Name: value" CR LF, in the order they arrived: the header
// text both the transfer control and the synchronous requests hand to their callers.
QString responseHeaderLines(const QNetworkReply& reply);

}  // namespace zentor
