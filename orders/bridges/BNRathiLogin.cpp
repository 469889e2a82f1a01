/*
 * Turns the four credentials into a request body and lets the shared dialect carry out the login
 * on the given session.
 */
#include "orders/bridges/BNRathiLogin.h"

#include "orders/bridges/BNRathiRequests.h"
#include "orders/bridges/JDataBridge.h"

namespace zentor::BNRathiLogin {

void LoginAuth(JDataBridge& dialect, BrokerSession& session, const QString& apiKey, const QString& secretKey,
               const QString& userId, const QString& password) {
    dialect.CredentialLogin(session, BNRathiRequests::LoginBody(apiKey, secretKey, userId, password));
}

}  // namespace zentor::BNRathiLogin
