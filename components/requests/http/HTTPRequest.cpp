/*
 * Fetches text in one blocking call and turns the outcome into the last error code and text. The
 * request methods build an address and pass it to request, which loads the control before fetch
 * opens it; GetURLSession sets the control itself and goes straight to fetch. An empty address
 * ends in badRequest before anything is opened.
 */
#include "components/requests/http/HTTPRequest.h"

#include <QUrl>

namespace zentor {

namespace {

constexpr int kSessionTimeoutSeconds = 30;
constexpr int kQuickTimeoutSeconds = 10;

}  // namespace

HTTPRequest::HTTPRequest(std::shared_ptr<TransferControls> controls, QObject* parent)
    : TransferClient(std::move(controls), parent) {}

// Both parts are encoded before they are joined, so a separator inside them stays data: "a b" with
// "c&d" adds a%20b=c%26d.
void HTTPRequest::AddParam(const QString& Argument, const QString& sValue) {
    if (!query_.isEmpty()) query_ += u'&';
    query_ += QString::fromLatin1(QUrl::toPercentEncoding(Argument)) + u'=' +
              QString::fromLatin1(QUrl::toPercentEncoding(sValue));
}

QString HTTPRequest::badRequest() {
    lastErrorCode_ = 400;
    lastErrorText_ = QStringLiteral("Bad Request");
    return {};
}

// An error page is not the answer the caller asked for: only a 200 with text counts.
QString HTTPRequest::fetch(Transfer& transfer) {
    // The header is read after OpenURL, so that the status judged belongs to this answer.
    const QString text = transfer.OpenURL();
    const bool good = !text.isEmpty() && transferStatusCode(transfer.GetHeader()) == 200;
    lastErrorCode_ = good ? 200 : 400;
    lastErrorText_ = good ? QStringLiteral("Success") : QStringLiteral("Failed");
    return text;
}

QString HTTPRequest::request(Transfer& transfer, const QString& url, int timeoutSeconds) {
    transfer.Prepare(login_, url, timeoutSeconds);
    if (transfer.URL().isEmpty()) return badRequest();
    controls_->pump().pump(0);
    return fetch(transfer);
}

QString HTTPRequest::ReqGetStr() {
    return request(controls_->Inet_ReqGetStr(), domain_ + urlPath_, kSessionTimeoutSeconds);
}

QString HTTPRequest::ReqQuickGetStr(const QString& sURL) {
    return request(controls_->Inet_ReqQuickGetStr(), sURL, kQuickTimeoutSeconds);
}

QString HTTPRequest::ReqQuickPostStr() {
    QString url = domain_ + urlPath_;
    // An address that already has a query is extended: "/q?x=1" with "a=2" becomes "/q?x=1&a=2".
    if (!query_.isEmpty()) url += QChar(url.contains(u'?') ? u'&' : u'?') + query_;
    return request(controls_->Inet_ReqQuickPostStr(), url, kQuickTimeoutSeconds);
}

// Reuses the connection fields the control already holds; only the address and time-out are set.
QString HTTPRequest::GetURLSession() {
    Transfer& transfer = controls_->Inet_ReqGetStr();
    transfer.setURL(url_);
    transfer.setRequestTimeout(kSessionTimeoutSeconds);
    if (url_.isEmpty()) return badRequest();
    return fetch(transfer);
}

}  // namespace zentor
