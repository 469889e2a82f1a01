#include "components/requests/http/SyncRequest.h"

#include "components/requests/http/Transfer.h"

#include <QEventLoop>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QUrl>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

namespace zentor {

namespace {

// The caller re-reads the clock at least this often while it waits, so a clock moved by a test is
// noticed promptly; the worker wakes it at once when the answer is there.
constexpr std::chrono::milliseconds kWaitSlice{20};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct Outgoing {
    QUrl url;
    QByteArray verb;
    QByteArray body;
    HeaderList headers;
};

struct Answer {
    bool arrived = false;  // an HTTP status was read
    int status = 0;
    QString statusText;
    QByteArray body;
    QString headerInfo;
    QString connection;
};

// Filled once by the worker; read by the caller only after `done`.
struct Exchange {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    Answer answer;
};

bool isSafeHeaderValue(const QString& value) {
    return !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')) &&
           !value.contains(QChar(0));
}

void addHeader(HeaderList& headers, const char* name, const QString& value) {
    if (isSafeHeaderValue(value)) headers.append({QByteArray(name), value.toUtf8()});
}

Answer readAnswer(QNetworkReply& reply) {
    Answer answer;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return answer;
    answer.arrived = true;
    answer.status = status.toInt();
    answer.statusText =
        QString::fromLatin1(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    answer.body = reply.readAll();
    answer.headerInfo = responseHeaderLines(reply);
    answer.connection = QString::fromLatin1(reply.rawHeader("Connection"));
    return answer;
}

// Runs on the worker thread: one request on a manager of its own, in a local event loop that a
// stop request from the caller ends at once (the reply is then aborted with the manager).
void perform(std::stop_token stop, const Outgoing& outgoing, Exchange& exchange) {
    Answer answer;
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(outgoing.url);
        for (const auto& [name, value] : outgoing.headers) request.setRawHeader(name, value);
        // A GET without a body goes out without a Content-Length; every other request carries its body.
        QNetworkReply* reply = outgoing.body.isEmpty() && outgoing.verb == "GET"
                                   ? manager.get(request)
                                   : manager.sendCustomRequest(request, outgoing.verb, outgoing.body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        {
            std::stop_callback onStop(stop, [&loop] {
                QMetaObject::invokeMethod(
                    &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
            });
            if (!reply->isFinished()) loop.exec();
        }
        if (stop.stop_requested()) return;
        answer = readAnswer(*reply);
    }
    std::lock_guard lock(exchange.mutex);
    exchange.answer = std::move(answer);
    exchange.done = true;
    exchange.ready.notify_one();
}

}  // namespace

SyncRequest::SyncRequest(const QByteArray& verb, QObject* parent, std::shared_ptr<Clock> clock)
    : QObject(parent), verb_(verb), clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()) {
    // Nothing here can fail: the request machinery is made per request.
    errCode_ = QStringLiteral("0");
    Q_EMIT StatusMessage(QStringLiteral("Api Post Object initialization successful"));
}

SyncRequest::~SyncRequest() = default;

QString SyncRequest::SendRequest() {
    Outgoing outgoing;
    outgoing.url = QUrl(url_);
    outgoing.verb = verb_;
    outgoing.body = body_.toUtf8();
    addHeader(outgoing.headers, "Connection", QStringLiteral("keep-alive"));
    addHeader(outgoing.headers, "Content-type",
              contentType_.isEmpty() ? QStringLiteral("text/plain") : contentType_);
    if (!authorization_.isEmpty()) addHeader(outgoing.headers, "Authorization", authorization_);
    if (!source_.isEmpty()) addHeader(outgoing.headers, "Source", source_);
    if (!sourceToken_.isEmpty()) addHeader(outgoing.headers, "SourceToken", sourceToken_);
    if (!appIdKey_.isEmpty()) addHeader(outgoing.headers, "AppIdKey", appIdKey_);

    Exchange exchange;
    {
        std::jthread worker(
            [&outgoing, &exchange](std::stop_token stop) { perform(stop, outgoing, exchange); });
        const auto deadline = clock_->monotonic() + timeout_;
        std::unique_lock lock(exchange.mutex);
        while (!exchange.done) {
            const auto now = clock_->monotonic();
            if (now >= deadline) break;
            exchange.ready.wait_for(lock, std::min(deadline - now, kWaitSlice));
        }
        const bool done = exchange.done;
        lock.unlock();
        if (!done) worker.request_stop();
    }  // joins the worker; after a stop it only has to tear its request down

    if (!exchange.done || !exchange.answer.arrived) return {};
    const Answer& answer = exchange.answer;
    if (answer.status != 200) {
        errCode_ = QString::number(answer.status);
        errMessage_ = answer.statusText;
    }
    headerInfo_ = answer.headerInfo;
    connectionStatus_ = answer.connection;
    return QString::fromUtf8(answer.body);
}

}  // namespace zentor
