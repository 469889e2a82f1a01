/*
 * Reads the Nuvama hosts and token from the brokers ini and judges whether a host may be called.
 * Load only cleans the texts and reports nothing; HostFault does the judging, on a host text and
 * the key name to put in its message.
 */
#include "orders/bridges/NuvamaSettings.h"

#include "orders/bridges/BrokersIni.h"

#include <QHostAddress>
#include <QUrl>

namespace zentor {

namespace {

QString read(const DataRoot& root, const char* key) {
    return BrokersIni::Read(root, QString::fromLatin1(nuvama::kSection), QString::fromLatin1(key), QString())
        .trimmed();
}

QString hostValue(const DataRoot& root, const char* key) {
    QString host = read(root, key);
    while (host.endsWith(u'/')) host.chop(1);
    return host;
}

bool isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace

NuvamaSettings NuvamaSettings::Load(const DataRoot& root) {
    NuvamaSettings settings;
    settings.WebHost = hostValue(root, nuvama::kWebHostKey);
    settings.ApiHost = hostValue(root, nuvama::kApiHostKey);
    settings.AppIdKey = read(root, nuvama::kAppIdKeyKey);
    return settings;
}

QString NuvamaSettings::HostFault(const QString& host, const QString& keyName) {
    const QString where = QStringLiteral(" in settings\\Brokers.ini [NUVAMA]");
    if (host.isEmpty()) return QStringLiteral("the \"") + keyName + QStringLiteral("\" is not set") + where;
    const QUrl url(host, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery() || url.hasFragment())
        return QStringLiteral("the \"") + keyName + QStringLiteral("\" is not a host address") + where;
    if (scheme == QLatin1String("https")) return {};
    if (scheme == QLatin1String("http") && isLoopback(url.host())) return {};
    return QStringLiteral("the \"") + keyName + QStringLiteral("\" must be an https address") + where;
}

}  // namespace zentor
