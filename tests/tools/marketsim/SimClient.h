/*
 * Sends requests to a running simulator over HTTP or HTTPS and returns what came back as a plain
 * Answer that outlives the reply. fetch() does the whole round: send() builds the request, await()
 * runs a local event loop until the reply finishes or the time is up, and the reply is then
 * deleted. A test that has to act while a request is open calls send() and await() itself. The
 * replies belong to the client's network manager, so the client must outlive them.
 */
#pragma once

// A Qt Network client of the simulator for its tests, fetching as the workstation does.

#include "tests/support/MarketSim.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

namespace zentor::test {

// After a time-out the fields keep these defaults, so error reads NoError there too; check
// finished or status before taking an answer as a success.
struct Answer {
    bool finished = false;  // within the client's time-out
    int status = 0;         // 0: no HTTP answer
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    qint64 elapsedMs = 0;

    bool hasHeader(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) return true;
        }
        return false;
    }
    // Gives the first match, ignoring case as HTTP header names require. A missing header and an
    // empty one both give an empty value; hasHeader() tells them apart.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        }
        return {};
    }
};

// A client of the simulator; a request that is still open when it ends is aborted.
class Client {
public:
    explicit Client(const MarketSim& sim) : base_(sim.httpBase()) {}
    // A client of the HTTPS port that trusts these certificates and no others.
    Client(const QString& base, QList<QSslCertificate> trusted) : base_(base), trusted_(std::move(trusted)) {}

    QNetworkReply* send(const QString& path, const QByteArray& method = "GET", const QByteArray& body = {},
                        const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        QNetworkRequest request(QUrl(base_ + path));
        // Redirects are left to the test, which can then read the 3xx status and its Location
        // header itself.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (base_.startsWith(QLatin1String("https:"))) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            // Replaces the system's list of authorities. With an empty list no certificate is
            // accepted and the handshake fails.
            tls.setCaCertificates(trusted_);
            request.setSslConfiguration(tls);
        }
        for (const auto& [name, value] : headers) request.setRawHeader(name, value);
        if (method == "HEAD") return manager_.head(request);
        return body.isEmpty() && method == "GET" ? manager_.get(request)
                                                 : manager_.sendCustomRequest(request, method, body);
    }

    // Waits for the reply at most timeoutMs and reads what came.
    static Answer await(QNetworkReply* reply, int timeoutMs = 5000) {
        QElapsedTimer clock;
        clock.start();
        // A finished reply does not emit finished() again, so waiting for it would last the whole
        // time-out.
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // The loop is the timer's context object, so a timer still pending when the loop is
            // destroyed goes with it.
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        Answer answer;
        answer.elapsedMs = clock.elapsed();
        answer.finished = reply->isFinished();
        if (answer.finished) {
            answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            answer.error = reply->error();
            answer.body = reply->readAll();
            answer.headers = reply->rawHeaderPairs();
        }
        return answer;
    }

    Answer fetch(const QString& path, const QByteArray& method = "GET", const QByteArray& body = {},
                 const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        // Deleting the reply on return also aborts a request that timed out.
        std::unique_ptr<QNetworkReply> reply(send(path, method, body, headers));
        return await(reply.get());
    }

private:
    QString base_;
    QList<QSslCertificate> trusted_;
    QNetworkAccessManager manager_;
};

}  // namespace zentor::test
