#pragma once

// The Flattrade login: the trader signs in on the broker's web page in the broker web login window,
// the bridge takes the one-time code out of the page's return address and exchanges it, with the
// API key and secret, for the session token.

#include "orders/BrokerBridge.h"
#include "orders/bridges/JDataBridge.h"

#include <QString>
#include <cstdint>

namespace zentor {

// What the web-login step needs of the broker web login window (the window implements it).
class ApiBrowserPort {
public:
    virtual ~ApiBrowserPort() = default;
    virtual bool IsLoaded() const = 0;
    virtual void Unload() = 0;
    // Loads the window on the page (which starts the web-view host showing it to the trader), shown
    // modeless over the main window and hidden at once; returns without waiting for the trader.
    virtual void Open(const QString& urlAddress, std::int16_t brokerId, const QString& brokerName,
                      const QString& caption) = 0;
};

class FlattradeLogin {
public:
    // `window` may be null while no window is wired: the page then cannot open and the step says so.
    FlattradeLogin(JDataBridge& dialect, const BridgeServices& services, QString loginBase,
                   QString tokenAddress, ApiBrowserPort* window);

    // Called once to open the page and once more after the window saw the redirect, to take the code.
    void FLT_WebAuthKey(BrokerSession& session, std::int16_t brokerId, const QString& apiKey);
    // The token exchange; the outcome is session.LoggedIn and session.SessionToken.
    void FLT_LoginAuth(BrokerSession& session, const QString& apiKey, const QString& secretKey,
                       const QString& requestCode);

private:
    void openPage(BrokerSession& session, std::int16_t brokerId, const QString& apiKey);
    void takeCode(BrokerSession& session);

    JDataBridge& dialect_;
    BridgeServices services_;
    QString loginBase_;
    QString tokenAddress_;
    ApiBrowserPort* window_;
};

}  // namespace zentor
