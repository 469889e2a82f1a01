#pragma once

// The Zebu bridge (broker id 9): a credentials login and the jData/jKey dialect on the
// broker's API base address from "settings\Brokers.ini" [ZEBU]. Plug it in with
// ApiBridgeCommon::SetBridge(BrokerIds::Zebu, &bridge).

#include "orders/bridges/JDataBridge.h"

namespace zentor {

class DataRoot;

class ApiBridgeZebu final : public CredentialDialectBridge {
public:
    ApiBridgeZebu(const BridgeServices& services, const DataRoot& root);

    void ZB_LoginAuth(BrokerSession& session, const QString& apiKey, const QString& secretKey,
                      const QString& userId, const QString& password);
    bool ZB_PlaceOrder(BrokerSession& session, const BrokerOrder& order);
    bool ZB_OrderStatus(BrokerSession& session, const QString& userId, const QString& orderNo,
                        const QString& sessionToken);
    bool ZB_SessionKey(const QString& userId, const QString& sessionToken);
    CancelOutcome ZB_CancelOrder(BrokerSession& session, const QString& userId, const QString& orderNo,
                                 const QString& sessionToken);
    QString ErrMsg(const QString& text, std::int32_t code);

protected:
    void Login(BrokerSession& session, const QString& apiKey, const QString& secretKey, const QString& userId,
               const QString& password) override;
};

}  // namespace zentor
