#pragma once

// The Flattrade bridge (broker id 4): the web login and token exchange (FlattradeLogin.h), then the
// jData/jKey dialect on the trading API base address of "settings\Brokers.ini" [FLATTRADE]. Plug it
// in with ApiBridgeCommon::SetBridge(BrokerIds::Flattrade, &bridge).

#include "orders/bridges/FlattradeLogin.h"
#include "orders/bridges/JDataBridge.h"

namespace zentor {

class DataRoot;
struct FlattradeSettings;

class ApiBridgeflattrade final : public BrokerBridge {
public:
    // `window` is the broker web login window (not owned; may be null until one is wired).
    ApiBridgeflattrade(const BridgeServices& services, const DataRoot& root, ApiBrowserPort* window);

    void FLT_WebAuthKey(BrokerSession& session, std::int16_t brokerId, const QString& apiKey);
    void FLT_LoginAuth(BrokerSession& session, const QString& apiKey, const QString& secretKey,
                       const QString& requestCode);
    bool FLT_PlaceOrder(BrokerSession& session, const BrokerOrder& order);
    bool FLT_OrderStatus(BrokerSession& session, const QString& userId, const QString& orderNo,
                         const QString& sessionToken);
    bool FLT_SessionKey(const QString& userId, const QString& sessionToken);
    CancelOutcome FLT_CancelOrder(BrokerSession& session, const QString& userId, const QString& orderNo,
                                  const QString& sessionToken);
    QString ErrMsg(const QString& text, std::int32_t code);

    void GetAuthKey(BrokerSession& session, std::int16_t brokerId, const QString& apiKey) override;
    // The request code is the one the web-login step took (session.WebAuthCode).
    void LoginAuth(BrokerSession& session, const QString& apiKey, const QString& apiSecret,
                   const QString& userId, const QString& password) override;
    bool PlaceOrder(BrokerSession& session, const BrokerOrder& order) override;
    bool OrderStatus(BrokerSession& session, const QString& userId, const QString& sessionToken,
                     const QString& orderNo, const InstrumentDetails& instrument) override;
    bool SessionKey(BrokerSession& session, const QString& userId, const QString& keptTokens) override;
    bool CanCancel() const override { return true; }
    CancelOutcome CancelOrder(BrokerSession& session, const QString& userId, const QString& sessionToken,
                              const QString& orderNo) override;
    BookRead ReadOrderBook(BrokerSession& session, const QString& userId, const QString& sessionToken,
                           std::vector<BrokerBookOrder>& orders) override;

private:
    ApiBridgeflattrade(const BridgeServices& services, const FlattradeSettings& settings,
                       ApiBrowserPort* window);

    JDataBridge dialect_;
    FlattradeLogin login_;
};

}  // namespace zentor
