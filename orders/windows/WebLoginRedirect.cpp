/*
 * Decides whether a page address is the broker's return and takes the login code out of it.
 * MemberName turns the configured key into a query member name, which both IsCaught and CodeOf
 * use. The two answers are separate: an address can be caught on its path and still carry no code.
 */
#include "orders/windows/WebLoginRedirect.h"

#include "orders/BrokerTable.h"

#include <QUrl>
#include <QUrlQuery>

namespace zentor::WebLoginRedirect {

namespace {

bool carriesMember(const QUrl& url, const QString& name) {
    // Without this an empty key would match a nameless member such as the one in "?=x".
    if (name.isEmpty()) return false;
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& item : items) {
        if (item.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

bool onReturnPath(const QUrl& url, const QString& brokerName, const QString& vendorWebHost) {
    if (vendorWebHost.trimmed().isEmpty()) return false;
    // The scheme is added only so that "host:8080" splits into host and port; the scheme of the
    // page address is not compared.
    const QUrl vendor(QStringLiteral("http://") + vendorWebHost.trimmed());
    if (!vendor.isValid() || vendor.host().isEmpty()) return false;
    if (url.host().compare(vendor.host(), Qt::CaseInsensitive) != 0) return false;
    if (vendor.port() != -1 && url.port() != vendor.port()) return false;
    const QString path = url.path().toLower();
    const QString returnPath = (QStringLiteral("/api/login/") + brokerName).toLower();
    // The added slash keeps the name whole: "/api/login/flattrade/x" matches,
    // "/api/login/flattrade2" does not.
    return path == returnPath || path.startsWith(returnPath + QLatin1Char('/'));
}

}  // namespace

QString MemberName(const QString& redirectKey) {
    QString name = redirectKey.trimmed();
    if (name.endsWith(QLatin1Char('='))) name.chop(1);
    return name;
}

// With the key "code=" and the query "?Code=a%20b" this gives "a b". The first matching member
// wins, even if its value is empty.
QString CodeOf(const QString& address, const QString& redirectKey) {
    const QString name = MemberName(redirectKey);
    if (name.isEmpty()) return {};
    const auto items = QUrlQuery(QUrl(address)).queryItems(QUrl::FullyDecoded);
    for (const auto& item : items) {
        if (item.first.compare(name, Qt::CaseInsensitive) == 0) return item.second;
    }
    return {};
}

bool IsCaught(std::int16_t brokerId, const QString& address, const QString& brokerName,
              const QString& vendorWebHost, const QString& redirectKey) {
    const QUrl url(address);
    if (!url.isValid()) return false;
    const QString member = MemberName(redirectKey);
    if (brokerId == BrokerIds::Flattrade) {
        return onReturnPath(url, brokerName, vendorWebHost) || carriesMember(url, member);
    }
    if (brokerId == BrokerIds::Nuvama) return carriesMember(url, member);
    return false;
}

}  // namespace zentor::WebLoginRedirect
