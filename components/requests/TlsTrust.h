#pragma once

// The certificate authorities a request trusts: the system's, plus those given here. The shipped
// program gives none; a test gives the certificate of its local simulator. There is deliberately
// no way to switch verification off: a server whose certificate does not verify is never read.

#include <QList>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

namespace zentor {

struct TlsTrust {
    QList<QSslCertificate> extraAuthorities;

    // The certificates of a PEM file; none when the path is empty or the file holds none.
    static TlsTrust fromFile(const QString& pemPath) {
        TlsTrust trust;
        if (!pemPath.isEmpty()) trust.extraAuthorities = QSslCertificate::fromPath(pemPath, QSsl::Pem);
        return trust;
    }

    // Puts the extra authorities beside the system's into the request's TLS configuration; without
    // any the request keeps Qt's default.
    void applyTo(QNetworkRequest& request) const {
        if (extraAuthorities.isEmpty()) return;
        QSslConfiguration tls = request.sslConfiguration();
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraAuthorities);
        request.setSslConfiguration(tls);
    }
};

}  // namespace zentor
