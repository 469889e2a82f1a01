#include "orders/bridges/NuvamaHttp.h"

#include "platform/Clock.h"
#include "platform/EventPump.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace zentor {

namespace {

// Each pass of the wait sleeps this long in the pump, so a wait never spins a core.
constexpr int kWaitSliceMs = 5;

// A value with a line break or a NUL could smuggle further headers into the request.
bool safeHeaderValue(const QString& value) {
    return !value.contains(u'\r') && !value.contains(u'\n') && !value.contains(QChar(0));
}

// Deleting the reply at once is safe: the wait below is never inside one of the reply's own signals.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (!reply->isFinished()) reply->abort();
        delete reply;
    }
};

}  // namespace

NuvamaHttp::NuvamaHttp(const Clock& clock, EventPump& pump, std::chrono::milliseconds timeout)
    : clock_(clock), pump_(pump), timeout_(timeout) {}

NuvamaHttp::~NuvamaHttp() = default;

NuvamaHttpAnswer NuvamaHttp::Send(const NuvamaHttpRequest& request) {
    NuvamaHttpAnswer answer;
    if (!request.Fault.isEmpty()) {
        answer.Failure = request.Fault;
        return answer;
    }
    const QUrl url(request.Url, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        answer.Failure = QStringLiteral("the request address is not valid");
        return answer;
    }
    const std::pair<const char*, const QString*> optional[] = {{"Authorization", &request.Authorization},
                                                               {"Source", &request.Source},
                                                               {"SourceToken", &request.SourceToken},
                                                               {"AppIdKey", &request.AppIdKey}};
    QNetworkRequest wire(url);
    wire.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    wire.setRawHeader("Connection", "keep-alive");
    wire.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : optional) {
        if (value->isEmpty()) continue;
        if (!safeHeaderValue(*value)) {
            answer.Failure = QStringLiteral("the header \"") + QLatin1String(name) +
                             QStringLiteral("\" holds a line break and was not sent");
            return answer;
        }
        wire.setRawHeader(name, value->toUtf8());
    }

    if (!manager_) manager_ = std::make_unique<QNetworkAccessManager>();
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        request.Method == "GET" ? manager_->get(wire) : manager_->post(wire, request.Body.toUtf8()));
    const std::chrono::milliseconds deadline = clock_.monotonic() + timeout_;
    while (!reply->isFinished()) {
        if (clock_.monotonic() >= deadline) {
            reply->abort();
            answer.Failure = QStringLiteral("no answer within ") +
                             QString::number(timeout_.count() / 1000.0) + QStringLiteral(" seconds");
            return answer;
        }
        pump_.pump(kWaitSliceMs);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        answer.Failure = reply->errorString();
        return answer;
    }
    answer.Status = status.toInt();
    answer.StatusText =
        QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    answer.Body = QString::fromUtf8(reply->readAll());
    return answer;
}

}  // namespace zentor
