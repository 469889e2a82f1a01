/*
 * Sends a form by POST and turns Qt's asynchronous reply into a return value by pumping events
 * until the reply finishes or the deadline passes.
 */
#include "tavo/TAVOUploadPost.h"

#include "platform/Clock.h"
#include "platform/EventPump.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace zentor {

TAVOUploadPost::TAVOUploadPost(const Clock& clock, EventPump& pump, TlsTrust trust, std::chrono::milliseconds timeout)
    : clock_(clock), pump_(pump), trust_(std::move(trust)), timeout_(timeout) {}

QString TAVOUploadPost::PostForm(const QString& url, const QByteArray& form) {
    // Events pumped during the wait can call this method again, so the flag is tested first and
    // raised before the request goes out.
    if (busy_) return {};
    const QUrl address(url);
    if (!address.isValid() || address.host().isEmpty()) return {};
    busy_ = true;
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Connection", "keep-alive");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    trust_.applyTo(request);
    // The guarded pointer turns null if a pumped event deletes the reply, which then counts as no
    // answer.
    QPointer<QNetworkReply> reply = network_.post(request, form);
    const auto deadline = clock_.monotonic() + timeout_;
    while (reply && !reply->isFinished() && clock_.monotonic() < deadline) pump_.pump(50);
    QString answer;
    if (reply) {
        if (reply->isFinished()) {
            // Any status counts as an answer; a transport failure has none.
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                answer = QString::fromUtf8(reply->readAll());
        } else {
            reply->abort();
        }
        // Deletion is left to the event loop, since the reply's own signals may still be in
        // progress.
        reply->deleteLater();
    }
    busy_ = false;
    return answer;
}

}  // namespace zentor
