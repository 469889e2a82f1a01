/*
 * Runs one GET at a time and turns network events into state that callers can poll. Starting a
 * request creates the reply, the reply's signals fill the header text while the caller pumps, and
 * the body is then read in chunks or as one text. A wait remembers the ticket that was current
 * when it began and compares it after each pump, because a nested handler may have replaced the
 * request. An explicit port must be set after the URL, since an accepted URL overwrites it.
 */
#include "components/requests/http/Transfer.h"

#include "platform/Basic.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace zentor {

namespace {

// Each pass of a wait sleeps this long in the pump, so a wait never spins a core.
constexpr int kWaitSliceMs = 5;

QNetworkProxy proxyFromText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QNetworkProxy(QNetworkProxy::DefaultProxy);
    const QUrl url(trimmed.contains(QStringLiteral("://")) ? trimmed : QStringLiteral("http://") + trimmed);
    if (!url.isValid() || url.host().isEmpty()) return QNetworkProxy(QNetworkProxy::DefaultProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), static_cast<quint16>(url.port(80)));
}

int defaultPort(const QUrl& url) {
    return url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
}

}  // namespace

Transfer::Transfer(std::shared_ptr<Clock> clock, std::shared_ptr<EventPump> pump, TlsTrust trust)
    : clock_(std::move(clock)), pump_(std::move(pump)), trust_(std::move(trust)) {}

// Runs while the watcher and the manager still exist; dropReply needs the watcher to disconnect
// the signals.
Transfer::~Transfer() { dropReply(); }

void Transfer::setRequestTimeout(int seconds) { timeoutSeconds_ = seconds < 1 ? 1 : seconds; }

std::chrono::milliseconds Transfer::deadlineFromNow() const {
    return clock_->monotonic() + std::chrono::seconds(timeoutSeconds_);
}

// The ticket advances even when nothing runs, so a wait further up the call stack sees that its
// request is gone. The time-out flag keeps its value until the next start.
void Transfer::Cancel() {
    dropReply();
    ++ticket_;
    headerText_.clear();
}

void Transfer::Prepare(const TransferLogin& login, const QString& url, int timeoutSeconds) {
    Cancel();
    url_.clear();
    setUserName(login.userName);
    setPassword(login.password);
    // Stored before the URL is set, so this port survives only when the URL is refused.
    if (login.port >= -32768 && login.port <= 32767) setRemotePort(static_cast<std::int16_t>(login.port));
    setProxy(login.proxy);
    setURL(url);
    setRequestTimeout(timeoutSeconds);
}

void Transfer::setURL(const QString& url) {
    url_.clear();
    const QUrl parsed(url, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        parsed.host().isEmpty())
        return;
    url_ = url;
    remotePort_ = parsed.port(defaultPort(parsed));
}

// Deleting the reply here is safe: it is never called from one of the reply's own signals, whose
// handlers below only record what arrived.
void Transfer::dropReply() {
    if (!reply_) return;
    QNetworkReply* reply = reply_;
    // Cleared and disconnected before the abort, which can emit finished at once: captureHeaders
    // must not record anything from a request that is being dropped.
    reply_ = nullptr;
    QObject::disconnect(reply, nullptr, watcher_.get(), nullptr);
    reply->abort();
    delete reply;
}

// A time-out ends the request but keeps its ticket: its waiter learns of it through TimedOut.
void Transfer::timeOut() {
    dropReply();
    headerText_.clear();
    timedOut_ = true;
}

void Transfer::start() {
    Cancel();
    timedOut_ = false;
    authAnswered_ = false;
    // The ticket has already advanced, so Execute still returns a current one; StillExecuting is
    // then false at once and the header text is empty.
    if (url_.isEmpty()) return;
    // Created on the first start and kept, so the challenge handler is connected only once and
    // serves later requests too.
    if (!manager_) {
        manager_ = std::make_unique<QNetworkAccessManager>();
        watcher_ = std::make_unique<QObject>();
        QObject::connect(manager_.get(), &QNetworkAccessManager::authenticationRequired, manager_.get(),
                         [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                             // A second challenge for the same request means the server refused the
                             // credentials; leaving the authenticator empty lets the 401 through.
                             if (reply != reply_ || authAnswered_ || userName_.isEmpty()) return;
                             authAnswered_ = true;
                             authenticator->setUser(userName_);
                             authenticator->setPassword(password_);
                         });
    }
    QUrl target(url_, QUrl::TolerantMode);
    if (remotePort_ > 0) target.setPort(remotePort_);
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A redirect never leaves HTTPS for plain HTTP: what was asked for over TLS arrives over TLS.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    trust_.applyTo(request);
    // Set again on each start because the proxy text may have changed since the last request.
    manager_->setProxy(proxyFromText(proxy_));
    reply_ = manager_->get(request);
    // The first signal brings the headers while the body is still on its way. The second repeats
    // the capture, since a redirect passed over earlier is accepted only once the reply has
    // finished.
    QObject::connect(reply_, &QNetworkReply::metaDataChanged, watcher_.get(), [this] { captureHeaders(); });
    QObject::connect(reply_, &QNetworkReply::finished, watcher_.get(), [this] { captureHeaders(); });
    deadline_ = deadlineFromNow();
}

void Transfer::captureHeaders() {
    if (!reply_) return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer was read, and the header text stays empty, which is how
    // callers recognise that case.
    if (!status.isValid()) return;
    // Qt shows a redirect's headers before it follows the redirect; the answer that counts comes
    // after it. A redirect it refuses to follow ends the reply and is kept.
    const int code = status.toInt();
    if (code >= 300 && code < 400 && reply_->hasRawHeader("Location") && !reply_->isFinished()) return;
    // The prefix is fixed whatever protocol was spoken: transferStatusCode counts on exactly nine
    // characters before the code.
    QString text =
        QStringLiteral("HTTP/1.1 ") + QString::number(code) + u' ' +
        QString::fromLatin1(reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()) +
        QStringLiteral("\r\n") + responseHeaderLines(*reply_);
    headerText_ = text;
}

Transfer::Ticket Transfer::Execute() {
    start();
    return ticket_;
}

// Does not pump, so the caller has to do that between calls. The answer is checked before the
// clock, so headers that have already arrived are kept even when the deadline has passed.
bool Transfer::StillExecuting() {
    if (!reply_ || reply_->isFinished() || !headerText_.isEmpty()) return false;
    if (clock_->monotonic() < deadline_) return true;
    timeOut();
    return false;
}

QString Transfer::GetHeader(const QString& name) const {
    const QStringList lines = headerText_.split(QStringLiteral("\r\n"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(u':');
        if (colon > 0 && basic::equalsNoCase(QStringView(lines[i]).left(colon), name))
            return lines[i].mid(colon + 1).trimmed();
    }
    return {};
}

QByteArray Transfer::GetChunk(qsizetype maxBytes) {
    if (!reply_ || maxBytes <= 0) return {};
    const Ticket ticket = ticket_;
    qint64 seen = reply_->bytesAvailable();
    std::chrono::milliseconds deadline = deadlineFromNow();
    while (!reply_->isFinished() && reply_->bytesAvailable() < maxBytes) {
        if (clock_->monotonic() >= deadline) {
            // Taken before timeOut deletes the reply; the caller gets these last bytes now and an
            // empty chunk on the next call.
            QByteArray rest = reply_->read(maxBytes);
            timeOut();
            return rest;
        }
        pump_->pump(kWaitSliceMs);
        // A handler run by the pump may have cancelled or replaced the request, so the reply must
        // not be touched before this check.
        if (ticket != ticket_ || !reply_) return {};
        // New bytes restart the time-out: with 20 seconds, a slow body may take minutes in total
        // as long as no gap lasts that long.
        if (reply_->bytesAvailable() > seen) {
            seen = reply_->bytesAvailable();
            deadline = deadlineFromNow();
        }
    }
    // Reached when enough bytes are waiting or the reply has finished, so the last chunk may be
    // short: a 5000-byte body read by 4096 gives 4096, then 904, then nothing.
    return reply_->read(maxBytes);
}

QString Transfer::OpenURL() {
    start();
    if (!reply_) return {};
    const Ticket ticket = ticket_;
    while (!reply_->isFinished()) {
        // Unlike in GetChunk, progress does not move this deadline, and a body still incomplete
        // when it passes is discarded.
        if (clock_->monotonic() >= deadline_) {
            timeOut();
            return {};
        }
        pump_->pump(kWaitSliceMs);
        if (ticket != ticket_ || !reply_) return {};
    }
    const QByteArray body = reply_->readAll();
    // Releases the reply but leaves the header text and the ticket as they are.
    dropReply();
    return QString::fromUtf8(body);
}

QString responseHeaderLines(const QNetworkReply& reply) {
    QString text;
    for (const auto& [name, value] : reply.rawHeaderPairs())
        text += QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLatin1(value) +
                QStringLiteral("\r\n");
    return text;
}

// In "HTTP/1.1 404 Not Found" the three characters from index 9 are "404".
int transferStatusCode(const QString& headerText) {
    if (headerText.size() < 10) return 0;
    return static_cast<int>(basic::leadingNumber(QStringView(headerText).mid(9, 3)));
}

}  // namespace zentor
