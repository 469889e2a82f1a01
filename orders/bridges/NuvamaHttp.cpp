/*
 * Carries one prepared request over a broker transport and folds whatever happens into a single
 * NuvamaHttpAnswer. A preset Fault, a bad address or an unfit header value ends Send early, with
 * only Failure filled, Status 0 and Sent false. Past those checks the transport is called once,
 * and its outcome decides whether the status and body or a failure text is filled in.
 */
#include "orders/bridges/NuvamaHttp.h"

#include <QUrl>

namespace zentor {

namespace {

// A value with a line break or a NUL could smuggle further headers into the request.
bool safeHeaderValue(const QString& value) {
    return !value.contains(u'\r') && !value.contains(u'\n') && !value.contains(QChar(0));
}

}  // namespace

// transport_ binds to *own_, so own_ must stay declared before transport_ in the class; members
// are initialised in declaration order.
NuvamaHttp::NuvamaHttp(const Clock& clock, EventPump& pump, std::chrono::milliseconds timeout)
    : timeout_(timeout), own_(std::make_unique<BrokerHttp>(clock, pump, timeout)), transport_(*own_) {}

// own_ stays null here: the caller owns the transport and must keep it alive as long as this
// object.
NuvamaHttp::NuvamaHttp(BrokerTransport& transport, std::chrono::milliseconds timeout)
    : timeout_(timeout), transport_(transport) {}

NuvamaHttp::~NuvamaHttp() = default;

NuvamaHttpAnswer NuvamaHttp::Send(const NuvamaHttpRequest& request) {
    NuvamaHttpAnswer answer;
    if (!request.Fault.isEmpty()) {
        answer.Failure = request.Fault;
        return answer;
    }
    // A text such as "/edelmw-eq/x" parses as a valid relative address, so the host needs its own
    // test.
    const QUrl url(request.Url, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        answer.Failure = QStringLiteral("the request address is not valid");
        return answer;
    }
    const std::pair<const char*, const QString*> optional[] = {{"Authorization", &request.Authorization},
                                                               {"Source", &request.Source},
                                                               {"SourceToken", &request.SourceToken},
                                                               {"AppIdKey", &request.AppIdKey}};
    BrokerTransport::Headers headers;
    for (const auto& [name, value] : optional) {
        if (value->isEmpty()) continue;
        if (!safeHeaderValue(*value)) {
            answer.Failure = QStringLiteral("the header \"") + QLatin1String(name) +
                             QStringLiteral("\" holds a line break and was not sent");
            return answer;
        }
        headers.append({QByteArray(name), value->toUtf8()});
    }

    const bool get = request.Method == "GET";
    // A method other than GET or PUT goes out as POST, and a GET drops the Body even when one is
    // set.
    const QByteArray method = get                       ? QByteArrayLiteral("GET")
                              : request.Method == "PUT" ? QByteArrayLiteral("PUT")
                                                        : QByteArrayLiteral("POST");
    const BrokerReply reply = transport_.Send(method, request.Url, QByteArrayLiteral("application/json"),
                                              get ? QByteArray() : request.Body.toUtf8(), headers);
    // A time-out or a broken connection still counts as sent, because the broker may have received
    // the request.
    answer.Sent = reply.outcome != BrokerReply::Outcome::NoAddress;
    switch (reply.outcome) {
        case BrokerReply::Outcome::Answered:
            answer.Status = reply.status;
            answer.StatusText = reply.statusText;
            answer.Body = reply.body;
            break;
        case BrokerReply::Outcome::TimedOut:
            // Dividing by 1000.0 keeps fractions: 10000 ms reads "10 seconds", 2500 ms reads "2.5
            // seconds".
            answer.Failure = QStringLiteral("no answer within ") +
                             QString::number(timeout_.count() / 1000.0) + QStringLiteral(" seconds");
            break;
        case BrokerReply::Outcome::NoAnswer:
            answer.Failure = QStringLiteral("the connection failed or closed without an answer");
            break;
        case BrokerReply::Outcome::NoAddress:
            answer.Failure = QStringLiteral("the request address is not valid");
            break;
    }
    return answer;
}

}  // namespace zentor
