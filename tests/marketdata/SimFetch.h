#pragma once

// A plain blocking fetch for the tests that talk to the local simulator: the answer of a GET, or
// the empty text on any failure.

#include "account/BlockingFetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>
#include <QUrl>

namespace zentor::test {

class SimFetch final : public BlockingFetch {
public:
    QString GetDownloadURL(const QString& xURL, const QString& mKey) override {
        return QString::fromUtf8(GetDownloadBytes(xURL, mKey));
    }
    QByteArray GetDownloadBytes(const QString& xURL, const QString&) override {
        requests << xURL;
        QNetworkRequest request{QUrl(xURL)};
        request.setTransferTimeout(5000);
        QNetworkReply* reply = network_.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        QByteArray answer = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        reply->deleteLater();
        return answer;
    }
    QStringList requests;

private:
    QNetworkAccessManager network_;
};

}  // namespace zentor::test
