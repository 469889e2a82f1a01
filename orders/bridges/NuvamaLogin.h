#pragma once

// The Nuvama login: the web-login step (the trader signs in on the broker's page in the web login
// window, which catches the return address with its "request_id"), then the vendor session (API key
// and secret give the vendor token) and the login data (vendor token and request id give the session
// token). Everything the steps learn goes into the BrokerSession.

#include "orders/BrokerBridge.h"

#include <QString>
#include <cstdint>

namespace zentor {

class DataRoot;
class NuvamaHttp;

namespace nuvama {

class ErrorLines;

// What the web login window is given to open the broker's page.
struct WebLoginPage {
    QString UrlAddress;  // the login page, the API key in its query
    std::int16_t BrokerId = 0;
    QString BrokerName;
    QString Caption;
};

// The broker web login window as the bridge drives it; the window plugs in here.
class WebLoginOpener {
public:
    virtual ~WebLoginOpener() = default;
    // Unloads the window (and ends its web-view host) when it is loaded; nothing otherwise.
    virtual void CloseLoginWindow() = 0;
    // Loads the window without showing it: it starts the web-view host on the page and watches the
    // address until the broker returns, then records it in the session and connects again.
    virtual void OpenLoginWindow(const WebLoginPage& page) = 0;
};

class NuvamaLogin {
public:
    NuvamaLogin(const DataRoot& root, NuvamaHttp& http, ErrorLines& lines, WebLoginOpener& opener);

    // `NU_GetAuthKey`: phase 1 opens the login page, phase 2 takes the request id from the return
    // address; any other state of the web-login values goes back to idle.
    void GetAuthKey(BrokerSession& session, std::int16_t brokerId, const QString& apiKey);
    // `NU_LoginVendorSessionKey`: sets the vendor token and VendorSessionOk.
    void LoginVendorSessionKey(BrokerSession& session, const QString& apiKey, const QString& apiSecret);
    // `NU_LoginAuth`: sets the session token and LoggedIn.
    void LoginAuth(BrokerSession& session, const QString& vendorToken, const QString& requestId);

private:
    void openLoginPage(BrokerSession& session, std::int16_t brokerId, const QString& apiKey);
    void takeRequestId(BrokerSession& session);

    const DataRoot& root_;
    NuvamaHttp& http_;
    ErrorLines& lines_;
    WebLoginOpener& opener_;
};

}  // namespace nuvama
}  // namespace zentor
