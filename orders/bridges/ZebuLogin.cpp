/*
 * Joins the two halves of the login: ZebuRequests builds the body, and the dialect's credential
 * login uses it on the caller's session.
 */
#include "orders/bridges/ZebuLogin.h"

#include "orders/bridges/JDataBridge.h"
#include "orders/bridges/ZebuRequests.h"

namespace zentor::ZebuLogin {

void LoginAuth(JDataBridge& dialect, BrokerSession& session, const QString& apiKey, const QString& secretKey,
               const QString& userId, const QString& password) {
    dialect.CredentialLogin(session, ZebuRequests::LoginBody(apiKey, secretKey, userId, password));
}

}  // namespace zentor::ZebuLogin
