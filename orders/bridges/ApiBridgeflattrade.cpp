/*
 * Joins a web login and a trading dialect behind the common bridge interface. The browser step
 * comes first and leaves its code in the session, the token exchange then takes that code from
 * there, and orders, status reads and cancels go to the dialect. The interface overrides mostly
 * route through the FLT_ methods, reordering arguments where the two signatures differ.
 */
#include "orders/bridges/ApiBridgeflattrade.h"

#include "orders/bridges/FlattradeAnswers.h"
#include "orders/bridges/FlattradeSettings.h"

namespace zentor {

// Loads the settings once and delegates, so that the dialect's address and both login addresses
// come from the same read of the file. The temporary settings object lives until the delegated
// constructor has finished.
ApiBridgeflattrade::ApiBridgeflattrade(const BridgeServices& services, const DataRoot& root,
                                       ApiBrowserPort* window)
    : ApiBridgeflattrade(services, FlattradeSettings::Load(root), window) {}

// The login is given the dialect object, so dialect_ must stay declared before login_ in the
// class: members are built in declaration order, whatever the order written here.
ApiBridgeflattrade::ApiBridgeflattrade(const BridgeServices& services, const FlattradeSettings& settings,
                                       ApiBrowserPort* window)
    : dialect_(FlattradeAnswers::Profile(), services, settings.ApiBase),
      login_(dialect_, services, settings.LoginBase, settings.TokenAddress, window) {}

void ApiBridgeflattrade::FLT_WebAuthKey(BrokerSession& session, std::int16_t brokerId,
                                        const QString& apiKey) {
    login_.FLT_WebAuthKey(session, brokerId, apiKey);
}

void ApiBridgeflattrade::FLT_LoginAuth(BrokerSession& session, const QString& apiKey,
                                       const QString& secretKey, const QString& requestCode) {
    login_.FLT_LoginAuth(session, apiKey, secretKey, requestCode);
}

bool ApiBridgeflattrade::FLT_PlaceOrder(BrokerSession& session, const BrokerOrder& order) {
    return dialect_.PlaceOrder(session, order);
}

bool ApiBridgeflattrade::FLT_OrderStatus(BrokerSession& session, const QString& userId,
                                         const QString& orderNo, const QString& sessionToken) {
    return dialect_.OrderStatus(session, userId, orderNo, sessionToken);
}

bool ApiBridgeflattrade::FLT_SessionKey(const QString& userId, const QString& sessionToken) {
    return dialect_.SessionKey(userId, sessionToken);
}

CancelOutcome ApiBridgeflattrade::FLT_CancelOrder(BrokerSession& session, const QString& userId,
                                                  const QString& orderNo, const QString& sessionToken) {
    return dialect_.CancelOrder(session, userId, orderNo, sessionToken);
}

QString ApiBridgeflattrade::ErrMsg(const QString& text, std::int32_t code) {
    return dialect_.ErrMsg(text, code);
}

void ApiBridgeflattrade::GetAuthKey(BrokerSession& session, std::int16_t brokerId, const QString& apiKey) {
    FLT_WebAuthKey(session, brokerId, apiKey);
}

// The user id and password are ignored, since this login rests on the web code. GetAuthKey has to
// come first, and the code is passed on as it stands, even when empty.
void ApiBridgeflattrade::LoginAuth(BrokerSession& session, const QString& apiKey, const QString& apiSecret,
                                   const QString&, const QString&) {
    FLT_LoginAuth(session, apiKey, apiSecret, session.WebAuthCode);
}

bool ApiBridgeflattrade::PlaceOrder(BrokerSession& session, const BrokerOrder& order) {
    return FLT_PlaceOrder(session, order);
}

// The interface gives the token before the order number and FLT_OrderStatus takes them the other
// way round. Both are QString, so a mix-up would still compile.
bool ApiBridgeflattrade::OrderStatus(BrokerSession& session, const QString& userId,
                                     const QString& sessionToken, const QString& orderNo,
                                     const InstrumentDetails&) {
    return FLT_OrderStatus(session, userId, orderNo, sessionToken);
}

bool ApiBridgeflattrade::SessionKey(BrokerSession&, const QString& userId, const QString& keptTokens) {
    return FLT_SessionKey(userId, keptTokens);
}

BookRead ApiBridgeflattrade::ReadOrderBook(BrokerSession& session, const QString& userId,
                                           const QString& sessionToken,
                                           std::vector<BrokerBookOrder>& orders) {
    return dialect_.ReadOrderBook(session, userId, sessionToken, orders);
}

// Swaps the token and the order number for FLT_CancelOrder, just as OrderStatus does.
CancelOutcome ApiBridgeflattrade::CancelOrder(BrokerSession& session, const QString& userId,
                                              const QString& sessionToken, const QString& orderNo) {
    return FLT_CancelOrder(session, userId, orderNo, sessionToken);
}

}  // namespace zentor
