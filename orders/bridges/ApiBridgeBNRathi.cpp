/*
 * Hands each broker call to the shared dialect object and the credentials login to BNRathiLogin.
 * Nothing is parsed, logged or stored here, so a change in how a request is built or an answer is
 * read belongs in those classes.
 */
#include "orders/bridges/ApiBridgeBNRathi.h"

#include "orders/bridges/BNRathiAnswers.h"
#include "orders/bridges/BNRathiLogin.h"
#include "orders/bridges/BNRathiSettings.h"

namespace zentor {

// The settings are loaded during construction and only ApiBase goes to the base class. The root is
// not stored, so this class has no later point at which it picks up an edited address.
ApiBridgeBNRathi::ApiBridgeBNRathi(const BridgeServices& services, const DataRoot& root)
    : CredentialDialectBridge(BNRathiAnswers::Profile(), services, BNRathiSettings::Load(root).ApiBase) {}

// The dialect object is passed along, so the login works through the same object that the order
// calls below use.
void ApiBridgeBNRathi::BNR_LoginAuth(BrokerSession& session, const QString& apiKey, const QString& secretKey,
                                     const QString& userId, const QString& password) {
    BNRathiLogin::LoginAuth(dialect(), session, apiKey, secretKey, userId, password);
}

bool ApiBridgeBNRathi::BNR_PlaceOrder(BrokerSession& session, const BrokerOrder& order) {
    return dialect().PlaceOrder(session, order);
}

bool ApiBridgeBNRathi::BNR_OrderStatus(BrokerSession& session, const QString& userId, const QString& orderNo,
                                       const QString& sessionToken) {
    return dialect().OrderStatus(session, userId, orderNo, sessionToken);
}

bool ApiBridgeBNRathi::BNR_SessionKey(const QString& userId, const QString& sessionToken) {
    return dialect().SessionKey(userId, sessionToken);
}

CancelOutcome ApiBridgeBNRathi::BNR_CancelOrder(BrokerSession& session, const QString& userId,
                                          const QString& orderNo, const QString& sessionToken) {
    return dialect().CancelOrder(session, userId, orderNo, sessionToken);
}

QString ApiBridgeBNRathi::ErrMsg(const QString& text, std::int32_t code) {
    return dialect().ErrMsg(text, code);
}

// The base class's login hook leads into the named operation, so a login through either entry runs
// the same code.
void ApiBridgeBNRathi::Login(BrokerSession& session, const QString& apiKey, const QString& secretKey,
                             const QString& userId, const QString& password) {
    BNR_LoginAuth(session, apiKey, secretKey, userId, password);
}

}  // namespace zentor
