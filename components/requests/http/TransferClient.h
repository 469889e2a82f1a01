#pragma once

#include "components/requests/http/TransferControls.h"

#include <QObject>
#include <QString>
#include <memory>

namespace zentor {

// What HttpConnector and HTTPRequest have in common: the address and connection fields they hand to
// their transfer controls, the last error fields of their requests, and the set of controls.
class TransferClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString GetLastErrorCode READ GetLastErrorCode)
    Q_PROPERTY(QString GetLastErrorText READ GetLastErrorText)
    Q_PROPERTY(QString GetURL READ GetURL)

public:
    QString GetLastErrorCode() const { return QString::number(lastErrorCode_); }
    QString GetLastErrorText() const { return lastErrorText_; }
    QString GetURL() const { return url_; }

    void setProxyAddress(const QString& proxy) { login_.proxy = proxy; }
    // The URL field, read back by GetURL.
    void setURL(const QString& value) { url_ = value; }
    void setDomain(const QString& value) { domain_ = value; }
    void setUrlPath(const QString& value) { urlPath_ = value; }
    void setUserName(const QString& value) { login_.userName = value; }
    void setPassword(const QString& value) { login_.password = value; }
    // Only a port that fits 16 bits reaches the transfer; the address's own port decides anyway.
    void setPort(qint32 value) { login_.port = value; }

protected:
    // Null controls give the object a set of its own (with the system clock and the Qt pump).
    explicit TransferClient(std::shared_ptr<TransferControls> controls, QObject* parent);

    std::shared_ptr<TransferControls> controls_;
    QString url_;
    QString domain_;
    QString urlPath_;
    TransferLogin login_;
    QString lastErrorText_;
    qint32 lastErrorCode_ = 0;
};

}  // namespace zentor
