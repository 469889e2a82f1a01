/*
 * Builds the two texts that FlattradeLogin sends out: the page address it opens and the body it
 * posts for the token.
 */
#include "orders/bridges/FlattradeRequests.h"

#include "orders/bridges/JDataDialect.h"

#include <QUrl>

namespace zentor::FlattradeRequests {

QString WebLoginAddress(const QString& loginBase, const QString& apiKey) {
    if (loginBase.isEmpty()) return {};
    return loginBase + QStringLiteral("/?app_key=") + QString::fromLatin1(QUrl::toPercentEncoding(apiKey));
}

QString TokenBody(const QString& apiKey, const QString& requestCode, const QString& secretKey) {
    // The digest covers the three texts without separators, so their order matters: "a", "b", "c"
    // hashes "abc".
    return jdata::JsonObjectText(
        {{QStringLiteral("api_key"), apiKey},
         {QStringLiteral("request_code"), requestCode},
         {QStringLiteral("api_secret"), jdata::Sha256Hex(apiKey + requestCode + secretKey)}});
}

}  // namespace zentor::FlattradeRequests
