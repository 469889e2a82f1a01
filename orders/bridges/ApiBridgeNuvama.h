#pragma once

// The bridge of the Nuvama broker (broker id 12, web login, return key "request_id="): the web
// login through the broker web login window, the two-step login, order placement, the status of one
// order and the check of a kept session, over the broker's JSON web API. It keeps nothing between
// calls: what a call learns goes into the BrokerSession and the logs. Refusals are logged as
// "NUVAMAError-Api: " lines; unreadable answers as "NUVAMA>>HTTPErrMsg>>: " lines.

#include "orders/BrokerBridge.h"
#include "orders/bridges/NuvamaAnswers.h"
#include "orders/bridges/NuvamaHttp.h"
#include "orders/bridges/NuvamaLogin.h"

#include <chrono>

namespace zentor {

class ClsErrorLogs;
class Clock;
class DataRoot;
class EventLog;
class EventPump;

class ApiBridgeNuvama final : public BrokerBridge {
public:
    // `pump` runs the program's events while a request waits (the Qt pump in the program).
    ApiBridgeNuvama(const DataRoot& root, const Clock& clock, EventPump& pump, EventLog& events,
                    ClsErrorLogs& errors, nuvama::WebLoginOpener& opener,
                    std::chrono::milliseconds timeout = NuvamaHttp::kDefaultTimeout);

    void GetAuthKey(BrokerSession& session, std::int16_t brokerId, const QString& apiKey) override;
    // Once the web login is done: the vendor session, then, when it was granted, the login data.
    void LoginAuth(BrokerSession& session, const QString& apiKey, const QString& apiSecret,
                   const QString& userId, const QString& password) override;
    bool PlaceOrder(BrokerSession& session, const BrokerOrder& order) override;
    bool OrderStatus(BrokerSession& session, const QString& userId, const QString& sessionToken,
                     const QString& orderNo, const InstrumentDetails& instrument) override;
    // The kept tokens are already split into the session (token, vendor token, login API key).
    bool SessionKey(BrokerSession& session, const QString& userId, const QString& keptTokens) override;

    // The operations under their own names, with the arguments the dispatch hands over.
    bool NU_PlaceOrder(BrokerSession& session, const BrokerOrder& order, const QString& loginApiKey,
                       const QString& vendorToken);
    bool NU_OrderStatus(BrokerSession& session, const QString& userId, const QString& loginApiKey,
                        const QString& vendorToken, const QString& sessionToken, const QString& orderNo,
                        const InstrumentDetails& instrument);
    bool NU_SessionKey(const QString& userId, const QString& sessionToken, const QString& vendorToken,
                       const QString& loginApiKey);

private:
    const DataRoot& root_;
    NuvamaHttp http_;
    nuvama::ErrorLines lines_;
    nuvama::NuvamaLogin login_;
};

}  // namespace zentor
