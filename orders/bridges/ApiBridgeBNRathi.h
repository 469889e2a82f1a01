#pragma once

// The B N Rathi bridge (broker id 11): a credentials login and the jData/jKey dialect on the
// broker's API base address from "settings\Brokers.ini" [BNRATHI]. Plug it in with
// ApiBridgeCommon::SetBridge(BrokerIds::BNRathi, &bridge).

#include "orders/bridges/JDataBridge.h"

namespace zentor {

class DataRoot;

class ApiBridgeBNRathi final : public CredentialDialectBridge {
public:
    ApiBridgeBNRathi(const BridgeServices& services, const DataRoot& root);

    void BNR_LoginAuth(BrokerSession& session, const QString& apiKey, const QString& secretKey,
                       const QString& userId, const QString& password);
    bool BNR_PlaceOrder(BrokerSession& session, const BrokerOrder& order);
    bool BNR_OrderStatus(BrokerSession& session, const QString& userId, const QString& orderNo,
                         const QString& sessionToken);
    bool BNR_SessionKey(const QString& userId, const QString& sessionToken);
    CancelOutcome BNR_CancelOrder(BrokerSession& session, const QString& userId, const QString& orderNo,
                                 const QString& sessionToken);
    QString ErrMsg(const QString& text, std::int32_t code);

protected:
    void Login(BrokerSession& session, const QString& apiKey, const QString& secretKey, const QString& userId,
               const QString& password) override;
};

}  // namespace zentor
