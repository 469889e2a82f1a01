#pragma once

#include "platform/Clock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

namespace zentor {

// One blocking HTTP request with a fixed verb, shared by HTTPPost and HTTPGet.
//
// The object keeps its URL, body and header values from one SendRequest to the next. Nothing is
// ever thrown: a failure shows only in the returned text and in the error fields, which are written
// on a failed answer only and never cleared by a later success.
//
// SendRequest blocks its caller without processing the caller's events: the request runs on a
// private worker thread with its own network access manager, and the caller waits on a condition
// with a bounded wait until the answer has arrived or the time-out (15 s unless set otherwise,
// measured on the clock's monotonic time) has passed. A timed-out request is aborted and reported
// like a request that got no answer: empty text, every field unchanged.
//
// The body is sent as UTF-8 with every verb. The answer's bytes are decoded as UTF-8, whatever
// character set the answer names; invalid sequences become U+FFFD.
//
// Used from the thread that created the object; it has no lock.
class SyncRequest : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    ~SyncRequest() override;

    // The status code of the last non-200 answer as decimal text ("0" until then).
    Q_INVOKABLE QString GetErrCode() const { return errCode_; }
    // The status text of the last non-200 answer (empty until then).
    Q_INVOKABLE QString GetErrMessage() const { return errMessage_; }
    // The response headers of the last answer, each "Name: value" CR LF, in the order received.
    Q_INVOKABLE QString GetHeaderInfo() const { return headerInfo_; }
    // The "Connection" response header of the last answer.
    Q_INVOKABLE QString GetConnectionStatus() const { return connectionStatus_; }

    Q_INVOKABLE void setURL(const QString& hURL) { url_ = hURL; }
    Q_INVOKABLE void setURLData(const QString& UrlData) { body_ = UrlData; }
    // "Content-type"; "text/plain" is sent while it is empty.
    Q_INVOKABLE void setHeader_ContentType(const QString& hContentType) { contentType_ = hContentType; }
    // The optional headers below are sent only while they are not empty.
    Q_INVOKABLE void setHeader_Authorization(const QString& hAuthorization) {
        authorization_ = hAuthorization;
    }
    Q_INVOKABLE void setHeader_Source(const QString& hSource) { source_ = hSource; }
    Q_INVOKABLE void setHeader_SourceToken(const QString& hSourceToken) { sourceToken_ = hSourceToken; }
    Q_INVOKABLE void setHeader_AppIdKey(const QString& hAppIdKey) { appIdKey_ = hAppIdKey; }

    // Performs the request and returns the answer body: for status 200 and for every other status
    // (which also sets the error fields), empty when no answer arrived in time. A header value that
    // holds a line break or a NUL could smuggle further headers into the request; such a header is
    // left out and the request goes on without it.
    Q_INVOKABLE QString SendRequest();

    // How long SendRequest waits for the whole answer.
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds timeout() const { return timeout_; }

Q_SIGNALS:
    // Raised by the constructor only, before anyone can be connected.
    void StatusMessage(const QString& lpStatus);

protected:
    SyncRequest(const QByteArray& verb, QObject* parent, std::shared_ptr<Clock> clock);

private:
    QByteArray verb_;
    std::shared_ptr<Clock> clock_;
    std::chrono::milliseconds timeout_{kDefaultTimeout};

    QString url_;
    QString body_;
    QString contentType_;
    QString authorization_;
    QString source_;
    QString sourceToken_;
    QString appIdKey_;
    QString connectionStatus_;
    QString headerInfo_;
    QString errMessage_;
    QString errCode_;
};

}  // namespace zentor
