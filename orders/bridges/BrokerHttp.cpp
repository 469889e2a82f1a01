/*
 * Sends one HTTP request over a fresh socket and waits for the answer in short slices. The address
 * and content type are checked before anything is sent, then the request is built whole and
 * written once the connection is ready. After each slice the bytes so far are parsed again from
 * the start, until the answer is complete, the connection ends or the deadline passes. Nothing is
 * kept between calls but the clock, the pump and the time-out.
 */
#include "orders/bridges/BrokerHttp.h"

#include "platform/Clock.h"
#include "platform/EventPump.h"

#include <QSslSocket>
#include <QUrl>
#include <optional>

namespace zentor {

namespace {

// Short slices: an answer on loopback is read within a few milliseconds of its arrival.
constexpr int kSliceMs = 2;

bool safeHeaderText(const QByteArray& text) {
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// An HTTP/1.1 answer as far as it has arrived.
struct Received {
    bool headed = false;    // the status line and the headers are complete
    bool complete = false;  // the body is complete too
    int status = 0;
    QString statusText;
    QByteArray body;
};

// The body of a chunked answer; none while it is not complete.
std::optional<QByteArray> dechunked(const QByteArray& raw) {
    QByteArray body;
    qsizetype at = 0;
    for (;;) {
        const qsizetype lineEnd = raw.indexOf("\r\n", at);
        if (lineEnd < 0) return std::nullopt;
        QByteArray sizeText = raw.mid(at, lineEnd - at);
        const qsizetype extension = sizeText.indexOf(';');
        if (extension >= 0) sizeText.truncate(extension);
        bool ok = false;
        const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) return std::nullopt;
        at = lineEnd + 2;
        if (size == 0) return body;
        // Waits for the chunk's data and its closing line break. For "4\r\nabcd\r\n0\r\n" the
        // first size line ends at 1, so the data starts at 3 and 3 + 4 + 2 = 9 bytes are needed;
        // the next size line is read at 9 and its zero ends the body.
        if (raw.size() < at + size + 2) return std::nullopt;
        body += raw.mid(at, size);
        at += size + 2;
    }
}

// Stateless, so it can run on a growing buffer. Until the blank line after the headers has come,
// or when the status line cannot be read, headed stays false and the caller sees no answer yet.
Received parse(const QByteArray& raw, bool closed) {
    Received r;
    const qsizetype headEnd = raw.indexOf("\r\n\r\n");
    if (headEnd < 0) return r;
    const QList<QByteArray> lines = raw.left(headEnd).split('\n');
    const QList<QByteArray> statusParts = lines.value(0).trimmed().split(' ');
    if (statusParts.size() < 2 || !statusParts[0].startsWith("HTTP/")) return r;
    bool ok = false;
    r.status = statusParts[1].toInt(&ok);
    if (!ok) return r;
    // The reason phrase may hold blanks: "HTTP/1.1 404 Not Found" splits into four parts, and
    // those from the third on are joined back to "Not Found".
    r.statusText = QString::fromLatin1(statusParts.mid(2).join(' '));
    r.headed = true;
    std::optional<qlonglong> length;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            const qlonglong n = value.toLongLong(&ok);
            if (ok && n >= 0) length = n;
        } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
            chunked = true;
        }
    }
    const QByteArray rest = raw.mid(headEnd + 4);
    // Chunked framing takes precedence over a content length, whose number would not describe the
    // decoded body.
    if (chunked) {
        if (const auto body = dechunked(rest)) {
            r.body = *body;
            r.complete = true;
        } else {
            r.complete = closed;
        }
    } else if (length) {
        r.body = rest.left(*length);
        r.complete = rest.size() >= *length || closed;
    } else {
        // With neither framing given, only the close marks the end of the body, so the answer
        // cannot be complete earlier.
        r.body = rest;
        r.complete = closed;
    }
    return r;
}

}  // namespace

BrokerHttp::BrokerHttp(const Clock& clock, EventPump& pump, std::chrono::milliseconds timeout)
    : clock_(clock), pump_(pump), timeout_(timeout) {}

BrokerHttp::~BrokerHttp() = default;

// One request on a connection of its own, written once and never sent again: an order the broker
// may already hold must not be placed twice because a connection broke before its answer.
BrokerReply BrokerHttp::Send(const QByteArray& method, const QString& url, const QByteArray& contentType,
                             const QByteArray& body, const Headers& headers) {
    BrokerReply reply;
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    const bool tls = scheme == QLatin1String("https");
    if (!address.isValid() || address.host().isEmpty() || (!tls && scheme != QLatin1String("http")) ||
        !safeHeaderText(contentType) || (method != "GET" && method != "POST" && method != "PUT")) {
        reply.outcome = BrokerReply::Outcome::NoAddress;
        return reply;
    }
    const quint16 port = static_cast<quint16>(address.port(tls ? 443 : 80));
    QByteArray target = address.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (address.hasQuery()) target += '?' + address.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = address.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without its brackets, and the Host header needs them to tell the
    // address from a port: "::1" becomes "[::1]".
    if (host.contains(':')) host = '[' + host + ']';
    if (address.port() != -1) host += ':' + QByteArray::number(port);

    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    // A POST or PUT with an empty body still states a length of 0, so the server does not wait for
    // one.
    if (method != "GET" || !body.isEmpty()) {
        request += "Content-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                   "\r\n";
    }
    request += "Accept: application/json\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers) {
        // A header that could smuggle further headers into the request is left out.
        if (!name.isEmpty() && safeHeaderText(name) && !name.contains(':') && safeHeaderText(value))
            request += name + ": " + value + "\r\n";
    }
    request += "\r\n" + body;

    QSslSocket socket;
    if (tls) {
        socket.connectToHostEncrypted(address.host(), port);
    } else {
        socket.connectToHost(address.host(), port);
    }
    // One deadline covers the connection, the TLS handshake and the answer together.
    const auto deadline = clock_.monotonic() + timeout_;
    bool written = false;
    bool wasConnected = false;
    QByteArray raw;
    Received received;
    for (;;) {
        const bool connected = socket.state() == QAbstractSocket::ConnectedState;
        wasConnected = wasConnected || connected;
        // A TLS socket is already in the connected state before its handshake ends, so the request
        // also waits for encryption. The written flag keeps later rounds from sending it again.
        if (!written && connected && (!tls || socket.isEncrypted())) {
            socket.write(request);
            written = true;
        }
        raw += socket.readAll();
        // A socket still looking up or connecting is not connected either, so a close counts only
        // after a connection was seen. The state was taken before the read above, so the last
        // bytes are already in raw.
        const bool closed = wasConnected && !connected;
        received = parse(raw, closed);
        if (received.complete || (closed && !received.headed)) break;
        if (!wasConnected && socket.state() == QAbstractSocket::UnconnectedState) break;  // refused
        // Tested after the completeness check, so an answer that is already whole is still taken
        // at the deadline.
        if (clock_.monotonic() >= deadline) {
            socket.abort();
            reply.outcome = BrokerReply::Outcome::TimedOut;
            return reply;
        }
        // Other work of this thread can run in here, even another Send; the state of this request
        // is all in locals, so the two do not mix.
        pump_.pump(kSliceMs);
    }
    socket.abort();
    // The outcome still has its initial value NoAnswer here, which covers a refused connection and
    // a close before readable headers.
    if (!received.headed) return reply;  // no answer
    reply.outcome = BrokerReply::Outcome::Answered;
    reply.status = received.status;
    reply.statusText = received.statusText;
    reply.body = QString::fromUtf8(received.body);
    return reply;
}

}  // namespace zentor
