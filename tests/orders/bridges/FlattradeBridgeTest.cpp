// The Flattrade bridge: the web-login steps with a stand-in for the broker web login window, the
// token exchange and the trading API on marketsim, through the broker dispatch.

#include "orders/ApiBridgeOrderControl.h"
#include "orders/BrokerTable.h"
#include "orders/bridges/ApiBridgeflattrade.h"
#include "orders/bridges/FlattradeAnswers.h"
#include "orders/bridges/FlattradeRequests.h"
#include "orders/bridges/JDataDialect.h"
#include "tests/orders/bridges/DialectTestSupport.h"

#include <gtest/gtest.h>

#include "tests/support/PrintQString.h"

namespace zentor {
namespace {

using namespace bridgetest;

// Records what the bridge asks of the login window.
struct FakeWindow final : ApiBrowserPort {
    BrokerSession* redirectsAtOnce = nullptr;  // a page that returns before the open call ends
    bool loaded = false;
    int unloads = 0;
    QStringList opened;  // "address | broker id | name | caption"
    bool IsLoaded() const override { return loaded; }
    void Unload() override {
        loaded = false;
        ++unloads;
    }
    void Open(const QString& url, std::int16_t id, const QString& name, const QString& caption) override {
        loaded = true;
        opened.push_back(url + " | " + QString::number(id) + " | " + name + " | " + caption);
        if (redirectsAtOnce) {
            redirectsAtOnce->WebAuthAddress = "http://h/api/login/flattrade?code=FT0123456789abcdef";
            redirectsAtOnce->WebAuthRedirected = true;
            redirectsAtOnce->WebAuthState = 3;
        }
    }
};

// What the window does when it sees the broker's return page.
void redirected(BrokerSession& s, const QString& address) {
    s.WebAuthAddress = address;
    s.WebAuthRedirected = true;
    s.WebAuthState = 3;
}

class FlattradeWebLogin : public ::testing::Test {
protected:
    void SetUp() override {
        MdlINIReader::WriteIniValue("FLATTRADE", "Login Host", "https://auth.example.test/",
                                    logs.root.path("\\settings\\Brokers.ini"));
        bridge = std::make_unique<ApiBridgeflattrade>(logs.services(transport), logs.root.root(), &window);
    }
    BridgeLogs logs;
    FixtureTransport transport;
    FakeWindow window;
    std::unique_ptr<ApiBridgeflattrade> bridge;
    BrokerSession s;
};

TEST_F(FlattradeWebLogin, OpensThePageThenTakesTheCode) {
    window.loaded = true;  // a window left from an earlier login goes first
    bridge->FLT_WebAuthKey(s, 4, "KEY 1&x=2");
    EXPECT_EQ(window.unloads, 1);
    EXPECT_EQ(window.opened,
              QStringList({"https://auth.example.test/?app_key=KEY%201%26x%3D2 | 4 | FLATTRADE | "
                           "Api Authentication | FLATTRADE"}));
    EXPECT_EQ(s.WebAuthState, 2);
    EXPECT_FALSE(s.WebAuthRedirected);
    EXPECT_EQ(logs.events.lines.last(),
              "Waiting for the FLATTRADE Web API authentication process to complete");

    redirected(s, "http://127.0.0.1/api/login/flattrade?client=SIMCLIENT&code=FT0123456789abcdef");
    bridge->FLT_WebAuthKey(s, 4, "KEY 1&x=2");
    EXPECT_EQ(s.WebAuthCode, "FT0123456789abcdef");
    EXPECT_TRUE(s.WebAuthDone);
    EXPECT_EQ(s.WebAuthState, 0);
    EXPECT_EQ(window.opened.size(), 1);
    EXPECT_TRUE(transport.urls.isEmpty());
}

// A return address without a usable code ends that web login and says so; the next connect opens
// the page anew.
TEST_F(FlattradeWebLogin, NoUsableCodeResetsTheConnect) {
    for (const char* address : {"http://h/api/login/flattrade?code=FT012345&client=X",
                                "http://h/api/login/flattrade?error=access_denied",
                                "http://h/api/login/flattrade/xcode=FT0123456789abcdef"}) {
        SCOPED_TRACE(address);
        bridge->FLT_WebAuthKey(s, 4, "KEY1");
        redirected(s, address);
        bridge->FLT_WebAuthKey(s, 4, "KEY1");
        EXPECT_FALSE(s.WebAuthDone);
        EXPECT_EQ(s.WebAuthState, 0);
        EXPECT_FALSE(s.WebAuthRedirected);
        EXPECT_TRUE(s.WebAuthCode.isEmpty());
        EXPECT_EQ(logs.events.lines.last(),
                  "FLATTRADE web login returned no usable code; please connect again");
    }
    EXPECT_EQ(window.opened.size(), 3);
}

TEST_F(FlattradeWebLogin, AReturnSeenWhileOpeningIsTakenAtOnce) {
    window.redirectsAtOnce = &s;
    bridge->FLT_WebAuthKey(s, 4, "KEY1");
    EXPECT_EQ(logs.events.lines.last(), "FLATTRADE Web API authentication process is completed");
    EXPECT_TRUE(s.WebAuthDone);
    EXPECT_EQ(s.WebAuthCode, "FT0123456789abcdef");
    EXPECT_EQ(s.WebAuthState, 0);
}

// The code of an earlier login, still held with no return page pending, is spent: the next web
// login drops it and opens the page on its first call.
TEST_F(FlattradeWebLogin, ASpentCodeDoesNotHoldUpTheNextLogin) {
    s.WebAuthCode = "FT0123456789abcdef";
    bridge->FLT_WebAuthKey(s, 4, "KEY1");
    EXPECT_EQ(window.opened.size(), 1);
    EXPECT_TRUE(s.WebAuthCode.isEmpty());
    EXPECT_EQ(s.WebAuthState, 2);
    // A return page that is pending keeps its place: the code is taken from it, not dropped.
    redirected(s, "http://h/api/login/flattrade?code=FT99887766554433");
    bridge->FLT_WebAuthKey(s, 4, "KEY1");
    EXPECT_EQ(s.WebAuthCode, "FT99887766554433");
    EXPECT_TRUE(s.WebAuthDone);
}

TEST(FlattradeSettingsMissing, NothingOpensWithoutALoginHostOrWindow) {
    BridgeLogs logs;
    FixtureTransport transport;
    FakeWindow window;
    BrokerSession s;
    ApiBridgeflattrade noHost(logs.services(transport), logs.root.root(), &window);
    noHost.FLT_WebAuthKey(s, 4, "KEY1");
    EXPECT_TRUE(window.opened.isEmpty());
    EXPECT_EQ(s.WebAuthState, 0);
    EXPECT_EQ(logs.events.lines.last(),
              "Err-Api: The FLATTRADE web login address is not set in settings\\Brokers.ini [FLATTRADE]");
    noHost.FLT_LoginAuth(s, "KEY1", "SECRET", "FT0123456789abcdef");
    EXPECT_FALSE(s.LoggedIn);
    EXPECT_EQ(logs.events.lines.last(),
              "Err-Api: The FLATTRADE address is not set in settings\\Brokers.ini [FLATTRADE]");
    EXPECT_TRUE(transport.urls.isEmpty());
}

// Recorded token answers: client compared without letter case, token kept even on a mismatch.
TEST_F(FlattradeWebLogin, TokenAnswersFromFixtures) {
    MdlINIReader::WriteIniValue("FLATTRADE", "Token Host", "https://token.example.test",
                                logs.root.path("\\settings\\Brokers.ini"));
    ApiBridgeflattrade withToken(logs.services(transport), logs.root.root(), &window);
    struct Case {
        const char* fixture;
        const char* userId;
        bool loggedIn;
        const char* token;
        const char* line;
    };
    const Case cases[] = {
        {"flattrade/token_ok.json", "fz12345", true, "a1b2c3d4e5",
         "FLATTRADE Trading account login successful."},
        {"flattrade/token_ok.json", "FZ99999", false, "a1b2c3d4e5",
         "FLATTRADE Invalid login id, API key mismatch."},
        {"flattrade/token_refused.json", "FZ12345", false, "", "Err-Api: Invalid Api Key"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fixture);
        transport.answerFixture(k.fixture);
        s.UserId = k.userId;
        s.SessionToken = "old";
        withToken.FLT_LoginAuth(s, "KEY1", "SECRET1", "FT0123456789abcdef");
        EXPECT_EQ(s.LoggedIn, k.loggedIn);
        EXPECT_EQ(s.SessionToken, k.token);
        EXPECT_EQ(logs.events.lines.last(), k.line);
        EXPECT_EQ(transport.urls.last(), "https://token.example.test/trade/apitoken");
        EXPECT_EQ(transport.bodies.last(),
                  R"({"api_key":"KEY1","request_code":"FT0123456789abcdef","api_secret":")" +
                      jdata::Sha256Hex("KEY1FT0123456789abcdefSECRET1") + R"("})");
    }
    EXPECT_TRUE(logs.events.lines.contains("FLATTRADE account login failed."));
}

// The Flattrade bridge on marketsim's broker, through the dispatch, with a stand-in login window.
class FlattradeOnSim : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start(logs.root)) << sim.sim.errorText().toStdString();
        MdlINIReader::WriteIniValue("FLATTRADE", "Login Path", "/flattrade/auth",
                                    logs.root.path("\\settings\\Brokers.ini"));
        bridge = std::make_unique<ApiBridgeflattrade>(logs.services(sim.http), logs.root.root(), &window);
        config.PerSecondOn = false;
        config.PerMinuteOn = false;
        common.SetBridge(BrokerIds::Flattrade, bridge.get());
        common.Session().UserId = kUser;
    }

    BridgeLogs logs;
    SimBrokers sim;
    FakeWindow window;
    std::unique_ptr<ApiBridgeflattrade> bridge;
    ApiLimitConfig config;
    ApiBridgeOrderControl limiter{logs.clock, config};
    ApiBridgeCommon common{limiter, logs.events, logs.errors, logs.clock};
};

// The whole road on marketsim: the page, the redirect, the token exchange, an order polled from
// OPEN to COMPLETE, and the kept token checked on the trading API.
TEST_F(FlattradeOnSim, ConnectOrderAndSessionCheck) {
    BrokerSession& s = common.Session();

    common.GetAuthKey(BrokerIds::Flattrade, kApiKey, QString());
    ASSERT_EQ(window.opened.size(), 1);
    EXPECT_TRUE(
        window.opened[0].startsWith(sim.sim.httpBase() + "/flattrade/auth/?app_key=SIMAPIKEY1 | 4 |"));
    redirected(s, sim.sim.httpBase() + "/api/login/flattrade?code=FT00112233aabbccdd&client=SIMCLIENT");
    common.GetAuthKey(BrokerIds::Flattrade, kApiKey, QString());
    ASSERT_TRUE(s.WebAuthDone);
    common.LoginAuth(BrokerIds::Flattrade, kApiKey, kApiSecret, kUser, QString());
    ASSERT_TRUE(s.LoggedIn);
    EXPECT_EQ(s.WebAuthState, 0);
    EXPECT_TRUE(s.WebAuthAddress.isEmpty());
    EXPECT_EQ(s.WebAuthCode, "FT00112233aabbccdd");
    EXPECT_EQ(sim.requests().last().toObject()["path"].toString(), "/trade/apitoken");
    const QString token = s.SessionToken;

    // The code is good once.
    common.LoginAuth(BrokerIds::Flattrade, kApiKey, kApiSecret, kUser, QString());
    EXPECT_FALSE(s.LoggedIn);
    EXPECT_EQ(
        logs.events.lines.mid(logs.events.lines.size() - 2),
        QStringList({"FLATTRADE account login failed.", "Err-Api: Invalid Input : Invalid request code"}));
    s.SessionToken = token;

    ASSERT_TRUE(sim.control("/sim/broker/mode?open_polls=2"));
    ASSERT_TRUE(common.PlaceOrder(BrokerIds::Flattrade, kUser, 2, "NSE", "TCS-EQ", {}, "SELL", 5, 0, "MARKET",
                                  "CNC", token, "4", 0, 0, 0));
    EXPECT_EQ(sim.requests().last().toObject()["path"].toString(), "/PiConnectAPI/PlaceOrder");
    const QString orderNo = s.LastOrderNo;
    QStringList seen;
    for (int poll = 0; poll < 3; ++poll) {
        ASSERT_TRUE(common.OrderStatus(BrokerIds::Flattrade, kUser, token, orderNo, {}));
        seen.push_back(s.LastOrderStatus);
    }
    EXPECT_EQ(seen, QStringList({"OPEN", "OPEN", "COMPLETE"}));
    EXPECT_EQ(s.LastOrderSide, "SELL");
    EXPECT_EQ(s.LastOrderProduct, "CNC");
    EXPECT_EQ(s.LastOrderFilledQty, "5");

    EXPECT_TRUE(common.SessionKey(BrokerIds::Flattrade, kUser, token, kApiKey));
    EXPECT_FALSE(common.SessionKey(BrokerIds::Flattrade, kUser, "expired", kApiKey));
    EXPECT_EQ(logs.events.lines.last(),
              "Session expired, You will need to re-login for API authentication on the broker website");
    EXPECT_FALSE(logs.errorLog().contains(token));
}

// A second web login in the same run, as the connect runs it: the first login's session is kept;
// after a disconnect the broker refuses the kept session, and the very first web-login call opens
// the page again (the first login's spent code is not offered); the new code logs in. The cancel of
// a working order goes to the trading API.
TEST_F(FlattradeOnSim, SecondWebLoginAfterARefusedKeptSessionOpensThePageAtOnce) {
    BrokerSession& s = common.Session();

    const auto webLogin = [&](const QString& code) {
        common.GetAuthKey(BrokerIds::Flattrade, kApiKey, QString());
        if (s.WebAuthState != 2) return false;  // the page did not open
        redirected(s, sim.sim.httpBase() + "/api/login/flattrade?code=" + code + "&client=SIMCLIENT");
        common.GetAuthKey(BrokerIds::Flattrade, kApiKey, QString());
        if (!s.WebAuthDone) return false;
        common.LoginAuth(BrokerIds::Flattrade, kApiKey, kApiSecret, kUser, QString());
        return s.LoggedIn;
    };
    ASSERT_TRUE(webLogin("FT00112233aabbccdd"));
    const QString kept = s.SessionToken;

    // A working order, then the disconnect: the connect's flags drop, the broker keeps the order.
    ASSERT_TRUE(sim.control("/sim/broker/mode?working=OPEN&then=stay"));
    ASSERT_TRUE(common.PlaceOrder(BrokerIds::Flattrade, kUser, 2, "NSE", "TCS-EQ", {}, "BUY", 5, 0, "MARKET",
                                  "MIS", kept, "1", 0, 0, 0));
    const QString orderNo = s.LastOrderNo;
    s.WebAuthDone = false;
    s.LoggedIn = false;
    ASSERT_TRUE(sim.control("/sim/broker/expire"));

    // The next connect offers the kept session; the broker refuses it.
    EXPECT_FALSE(common.SessionKey(BrokerIds::Flattrade, kUser, kept, kApiKey));
    const int opened = window.opened.size();
    ASSERT_TRUE(webLogin("FT99aabbccddeeff00"));
    EXPECT_EQ(window.opened.size(), opened + 1);
    EXPECT_EQ(s.WebAuthCode, "FT99aabbccddeeff00");
    EXPECT_NE(s.SessionToken, kept);

    ASSERT_TRUE(common.OrderStatus(BrokerIds::Flattrade, kUser, s.SessionToken, orderNo, {}));
    EXPECT_EQ(s.LastOrderStatus, "OPEN");
    EXPECT_EQ(common.CancelOrder(BrokerIds::Flattrade, kUser, s.SessionToken, orderNo), CancelOutcome::Cancelled);
    EXPECT_EQ(sim.requests().last().toObject()["path"].toString(), "/PiConnectAPI/CancelOrder");
    ASSERT_TRUE(common.OrderStatus(BrokerIds::Flattrade, kUser, s.SessionToken, orderNo, {}));
    EXPECT_EQ(s.LastOrderStatus, "CANCELED");
    EXPECT_EQ(common.CancelOrder(BrokerIds::Flattrade, kUser, s.SessionToken, orderNo), CancelOutcome::Failed);
    EXPECT_EQ(s.LastOrderRejectReason, "Rejected : ORA:Order not found to Cancel");
}

}  // namespace
}  // namespace zentor
