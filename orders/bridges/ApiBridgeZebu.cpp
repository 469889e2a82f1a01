/*
 * Wires one broker's settings and answer wording into the dialect object kept by the base class,
 * then passes requests on to it. The base address is loaded once, while the bridge is built, and
 * handed to the base. Login enters through the override, which uses the same call as a direct
 * login, while orders, status reads, session checks and cancels go straight to the dialect with
 * their results returned unchanged.
 */
#include "orders/bridges/ApiBridgeZebu.h"

#include "orders/bridges/ZebuAnswers.h"
#include "orders/bridges/ZebuLogin.h"
#include "orders/bridges/ZebuSettings.h"

namespace zentor {

ApiBridgeZebu::ApiBridgeZebu(const BridgeServices& services, const DataRoot& root)
    : CredentialDialectBridge(ZebuAnswers::Profile(), services, ZebuSettings::Load(root).ApiBase) {}

void ApiBridgeZebu::ZB_LoginAuth(BrokerSession& session, const QString& apiKey, const QString& secretKey,
                                 const QString& userId, const QString& password) {
    ZebuLogin::LoginAuth(dialect(), session, apiKey, secretKey, userId, password);
}

bool ApiBridgeZebu::ZB_PlaceOrder(BrokerSession& session, const BrokerOrder& order) {
    return dialect().PlaceOrder(session, order);
}

bool ApiBridgeZebu::ZB_OrderStatus(BrokerSession& session, const QString& userId, const QString& orderNo,
                                   const QString& sessionToken) {
    return dialect().OrderStatus(session, userId, orderNo, sessionToken);
}

bool ApiBridgeZebu::ZB_SessionKey(const QString& userId, const QString& sessionToken) {
    return dialect().SessionKey(userId, sessionToken);
}

CancelOutcome ApiBridgeZebu::ZB_CancelOrder(BrokerSession& session, const QString& userId,
                                          const QString& orderNo, const QString& sessionToken) {
    return dialect().CancelOrder(session, userId, orderNo, sessionToken);
}

QString ApiBridgeZebu::ErrMsg(const QString& text, std::int32_t code) { return dialect().ErrMsg(text, code); }

// Keeps one login path: the base class reaches it through this override and direct callers through
// ZB_LoginAuth, so a change made there serves both.
void ApiBridgeZebu::Login(BrokerSession& session, const QString& apiKey, const QString& secretKey,
                          const QString& userId, const QString& password) {
    ZB_LoginAuth(session, apiKey, secretKey, userId, password);
}

}  // namespace zentor
