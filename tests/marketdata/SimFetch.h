#pragma once

// A plain blocking fetch for the tests that talk to the local simulator: the answer of a GET, or
// the empty text on any failure.

#include "base/BlockingFetch.h"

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
        // The answer is taken as it arrives, into room for its announced length: a master of the
        // exchanges' size (some 20 MB) left in the reply's buffers to the end costs a slow copy
        // out of many small pieces.
        QByteArray answer;
        const auto take = [&] {
            if (answer.isEmpty()) {
                const qlonglong length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                if (length > 0) answer.reserve(static_cast<qsizetype>(length));
            }
            answer += reply->readAll();
        };
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        take();
        if (reply->error() != QNetworkReply::NoError) answer.clear();
        reply->deleteLater();
        return answer;
    }
    QStringList requests;

private:
    QNetworkAccessManager network_;
};

}  // namespace zentor::test
