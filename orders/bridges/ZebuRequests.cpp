/*
 * Builds the login body in three nested steps: credentials become members, members become JSON
 * text, and that text becomes the form body.
 */
#include "orders/bridges/ZebuRequests.h"

#include "orders/bridges/JDataDialect.h"

namespace zentor::ZebuRequests {

QString LoginBody(const QString& apiKey, const QString& secretKey, const QString& userId,
                  const QString& password) {
    return jdata::FormBody(jdata::JsonObjectText(jdata::CredentialLoginMembers(
        apiKey, secretKey, userId, password, QString::fromLatin1(kApkVersion))));
}

}  // namespace zentor::ZebuRequests
