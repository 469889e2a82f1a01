// The Nuvama bridge against the broker of marketsim, through the broker dispatch: the web login with
// a stand-in for the login window, the two-step login, orders placed and polled to completion, the
// kept-session check, and every kind of refusal and unreadable answer with its log lines.

#include "base/ClsErrorLogs.h"
#include "orders/ApiBridgeOrderControl.h"
#include "orders/BrokerTable.h"
#include "orders/bridges/ApiBridgeNuvama.h"
#include "tests/orders/ScriptedBridge.h"
#include "tests/support/ClockPump.h"
#include "tests/support/MarketSim.h"
#include "tests/support/TempRoot.h"
#include "tests/tools/marketsim/SimClient.h"

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QTimer>

#include "tests/support/PrintQString.h"

namespace zentor {
namespace {

const QString kKey = "KEY1";
const QString kSecret = "S3cret\"pw";
const QString kAppId = "eyJhbGciOiJIUzI1NiJ9.eyJhcHAiOiJ6ZW50b3IifQ.c2lnbmF0dXJl";

// The login window as the bridge sees it: records what it is told to open and close.
struct FakeLoginWindow : nuvama::WebLoginOpener {
    QList<nuvama::WebLoginPage> opened;
    int closed = 0;
    void CloseLoginWindow() override { ++closed; }
    void OpenLoginWindow(const nuvama::WebLoginPage& page) override { opened.push_back(page); }
};

class NuvamaBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start({"--clock", "2024-03-05 10:00:00"})) << sim.errorText().toStdString();
        client = std::make_unique<test::Client>(sim);
        writeSettings(sim.httpBase(), sim.httpBase(), kAppId);
        config.PerSecondOn = false;
        config.PerMinuteOn = false;
        common.LoadBrokerTable();
        common.SetBridge(BrokerIds::Nuvama, &bridge);
        common.Session().BrokerId = BrokerIds::Nuvama;
        common.Session().UserId = "U1";
    }

    void writeSettings(const QString& web, const QString& api, const QString& appId) {
        test::TempRoot::writeAll(
            root.path("\\settings\\Brokers.ini"),
            ("[NUVAMA]\r\nLogin Host=" + web + "\r\nAPI Host=" + api + "\r\nAppIdKey=" + appId + "\r\n")
                .toUtf8());
    }
    bool control(const QString& query) {
        return client->fetch("/sim/nuvama/" + query, "POST", "{}").status == 200;
    }
    QJsonObject last(const QString& step) {
        const test::Answer a = client->fetch("/sim/nuvama/last?step=" + step);
        return a.status == 200 ? QJsonDocument::fromJson(a.body).object() : QJsonObject();
    }
    static QJsonObject headersOf(const QJsonObject& request) { return request.value("headers").toObject(); }

    // What the login window does when the broker returns: records the address and connects again.
    void returnFromLoginPage() {
        ASSERT_FALSE(window.opened.isEmpty());
        const QString page = window.opened.last().UrlAddress;
        ASSERT_TRUE(page.startsWith(sim.httpBase()));
        const test::Answer a = client->fetch(page.mid(sim.httpBase().size()));
        ASSERT_EQ(a.status, 302);
        BrokerSession& s = common.Session();
        s.WebAuthAddress = sim.httpBase() + QString::fromUtf8(a.header("Location"));
        s.WebAuthRedirected = true;
        s.WebAuthState = 3;
        common.GetAuthKey(BrokerIds::Nuvama, kKey, "pw");
    }
    void login() {
        common.GetAuthKey(BrokerIds::Nuvama, kKey, "pw");
        returnFromLoginPage();
        common.LoginAuth(BrokerIds::Nuvama, kKey, kSecret, "U1", "pw");
        ASSERT_TRUE(common.Session().LoggedIn);
    }
    bool place(const QString& exchange, const QString& priceType = "MARKET") {
        const auto instrument =
            MakeInstrumentDetails(7, "NIFTY", "NIFTY-API", exchange, "OPTIDX", "CE", "21000", "25JAN2024");
        return common.PlaceOrder(BrokerIds::Nuvama, "U1", 1001, exchange, "NIFTY-API", instrument, "BUY", 75,
                                 101.5, priceType, "NRML", common.Session().SessionToken, "12", 0, 0, 0);
    }
    bool status(const QString& orderNo, const QString& exchange = "NFO") {
        const auto instrument =
            MakeInstrumentDetails(7, "NIFTY", "NIFTY-API", exchange, "OPTIDX", "CE", "21000", "25JAN2024");
        return common.OrderStatus(BrokerIds::Nuvama, "U1", common.Session().SessionToken, orderNo,
                                  instrument);
    }
    QString errorLog() { return QString::fromUtf8(test::TempRoot::readAll(root.path("\\Logs\\Error.txt"))); }

    test::MarketSim sim;
    std::unique_ptr<test::Client> client;
    test::TempRoot root;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    test::ClockPump pump{clock, 1};
    ApiLimitConfig config;
    ApiBridgeOrderControl limiter{*clock, config};
    orderstest::RecordingEventLog events;
    ClsErrorLogs errors{root.path(QString())};
    FakeLoginWindow window;
    ApiBridgeNuvama bridge{root.root(), *clock, pump, events, errors, window};
    ApiBridgeCommon common{limiter, events, errors, *clock};
};

TEST_F(NuvamaBridge, WebLoginAndTwoStepLogin) {
    BrokerSession& s = common.Session();
    common.GetAuthKey(BrokerIds::Nuvama, kKey, "pw");
    ASSERT_EQ(window.opened.size(), 1);
    EXPECT_EQ(window.closed, 1);  // a window left from an earlier login is closed first
    const nuvama::WebLoginPage& page = window.opened[0];
    EXPECT_EQ(page.UrlAddress, sim.httpBase() + "/api-connect/login?api_key=KEY1");
    EXPECT_EQ(page.BrokerId, 12);
    EXPECT_EQ(page.BrokerName, "NUVAMA");
    EXPECT_EQ(page.Caption, "Api Authentication | NUVAMA");
    EXPECT_EQ(s.WebAuthState, 2);
    EXPECT_FALSE(s.WebAuthRedirected);
    EXPECT_EQ(events.lines.last(), "Waiting for the NUVAMA Web API authentication process to complete");

    returnFromLoginPage();
    EXPECT_TRUE(s.WebAuthCode.startsWith("RQ"));
    EXPECT_TRUE(s.WebAuthDone);
    EXPECT_EQ(s.WebAuthState, 0);

    common.LoginAuth(BrokerIds::Nuvama, kKey, kSecret, "U1", "pw");
    EXPECT_TRUE(s.LoggedIn);
    EXPECT_TRUE(s.VendorSessionOk);
    EXPECT_FALSE(s.SessionToken.isEmpty());
    EXPECT_FALSE(s.VendorToken.isEmpty());
    EXPECT_EQ(s.LoginApiKey, kKey);
    EXPECT_TRUE(s.WebAuthAddress.isEmpty());
    EXPECT_EQ(events.lines.mid(events.lines.size() - 2),
              QStringList({"NUVAMA - The vendor session has been successfully generated.",
                           "NUVAMA - Trading account login successful."}));

    const QJsonObject vendor = last("vendor");
    EXPECT_EQ(vendor.value("method").toString(), "POST");
    EXPECT_EQ(vendor.value("path").toString(), "/edelmw-login/login/accounts/loginvendor/KEY1");
    EXPECT_EQ(vendor.value("body").toString(), R"({"pwd":"S3cret\"pw"})");
    QJsonObject h = headersOf(vendor);
    EXPECT_EQ(h.value("Content-Type").toString(), "application/json");
    EXPECT_EQ(h.value("Source").toString(), kKey);
    EXPECT_EQ(h.value("AppIdKey").toString(), kAppId);
    EXPECT_FALSE(h.contains("Authorization") || h.contains("SourceToken"));

    const QJsonObject data = last("logindata");
    EXPECT_EQ(data.value("path").toString(), "/edelmw-login/login/accounts/logindata");
    EXPECT_EQ(data.value("body").toString(), R"({"reqId":")" + s.WebAuthCode + R"("})");
    h = headersOf(data);
    EXPECT_EQ(h.value("SourceToken").toString(), s.VendorToken);
    EXPECT_EQ(h.value("AppIdKey").toString(), kAppId);
    EXPECT_FALSE(h.contains("Authorization") || h.contains("Source"));

    // No secret reaches a log.
    const QString logs = events.lines.join('\n') + errorLog();
    for (const QString& secret : {kSecret, s.SessionToken, s.VendorToken, kAppId})
        EXPECT_FALSE(logs.contains(secret)) << secret.toStdString();
}

TEST_F(NuvamaBridge, OrdersArePlacedAndPolledToCompletion) {
    login();
    BrokerSession& s = common.Session();
    ASSERT_TRUE(control("mode?step=status&answer=open&polls=1"));
    ASSERT_TRUE(place("NFO"));
    const QString orderNo = s.LastOrderNo;
    EXPECT_FALSE(orderNo.isEmpty());

    const QJsonObject placed = last("place");
    EXPECT_EQ(placed.value("path").toString(), "/edelmw-eq/eq/trade/placetrade/v1/U1");
    EXPECT_EQ(placed.value("body").toString(),
              R"({"trdSym":"NIFTY24JAN21000CE","sym":"1001_NFO","exc":"NFO","action":"BUY","dur":"DAY",)"
              R"("ordTyp":"MARKET","qty":"75","lmPrc":"0","prdCode":"NRML","posSqr":"N","minQty":"0",)"
              R"("flqty":"0","rmk":"12","ordSrc":"API","algoid":"","AlgoCategory":""})");
    const QJsonObject h = headersOf(placed);
    EXPECT_EQ(h.value("Authorization").toString(), s.SessionToken);
    EXPECT_EQ(h.value("Source").toString(), kKey);
    EXPECT_EQ(h.value("SourceToken").toString(), s.VendorToken);
    EXPECT_EQ(h.value("AppIdKey").toString(), kAppId);
    EXPECT_EQ(h.value("Content-Type").toString(), "application/json");

    s.LastOrderFilledQty = "25";  // an earlier order's
    ASSERT_TRUE(status(orderNo));
    EXPECT_EQ(s.LastOrderStatus, "OPEN");
    EXPECT_EQ(s.LastOrderFilledQty, "0");  // this order's, never the earlier one's
    EXPECT_EQ(last("status").value("query").toString(), "nOID=" + orderNo);
    EXPECT_EQ(last("status").value("method").toString(), "GET");
    ASSERT_TRUE(status(orderNo));
    EXPECT_EQ(s.LastOrderStatus, "COMPLETE");
    EXPECT_EQ(s.LastOrderNo, orderNo);
    EXPECT_EQ(s.LastOrderUserId, "U1");
    EXPECT_EQ(s.LastOrderSymbol, "NIFTY-API");
    EXPECT_EQ(s.LastOrderExchange, "NFO");
    EXPECT_EQ(s.LastOrderProduct, "NRML");
    EXPECT_EQ(s.LastOrderSide, "BUY");
    EXPECT_EQ(s.LastOrderQuantity, "75");
    EXPECT_GT(s.LastOrderAvgPrice.toDouble(), 0);  // filled at the market's last price
    EXPECT_EQ(s.LastOrderFilledQty, "75");

    // Commodity orders take the commodity paths.
    ASSERT_TRUE(place("MCX", "LIMIT"));
    EXPECT_EQ(last("place").value("path").toString(), "/edelmw-comm/comm/trade/placetrade/U1");
    EXPECT_TRUE(
        last("place").value("body").toString().contains(R"("ordTyp":"LIMIT","qty":"75","lmPrc":"101.5",)"));
    ASSERT_TRUE(status(s.LastOrderNo, "MCX"));
    EXPECT_EQ(last("status").value("path").toString(), "/edelmw-comm/comm/orderdetails/U1");

    // An order the broker does not know is no record.
    EXPECT_FALSE(status("999"));
    EXPECT_EQ(s.LastOrderStatus, "");
    EXPECT_EQ(events.lines.last(), "NUVAMAError-Api: No data available");
}

// Order states as the broker sends them: an order waiting for its trigger is polled as working
// until it fills; a cancelled one reads CANCELED whatever its spelling.
TEST_F(NuvamaBridge, TriggerPendingThenFillAndCancelledSpelling) {
    login();
    ASSERT_TRUE(control("mode?step=status&answer=trigger&polls=2"));
    ASSERT_TRUE(place("NFO"));
    const QString orderNo = common.Session().LastOrderNo;
    QStringList seen;
    for (int poll = 0; poll < 3; ++poll) {
        ASSERT_TRUE(status(orderNo));
        seen << common.Session().LastOrderStatus;
    }
    EXPECT_EQ(seen, QStringList({"TRIGGER PENDING", "TRIGGER PENDING", "COMPLETE"}));
}

// The cancel reaches the broker: a PUT naming the order by number, exchange, product and order
// type on the exchange's path; confirmed, the order reads CANCELED; a second cancel is refused
// with the broker's text, kept as the reason.
TEST_F(NuvamaBridge, CancelConfirmedAndRefused) {
    login();
    ASSERT_TRUE(control("mode?step=status&answer=stay"));
    BrokerSession& s = common.Session();
    for (const char* exchange : {"NFO", "MCX"}) {
        SCOPED_TRACE(exchange);
        ASSERT_TRUE(place(exchange, "LIMIT"));
        const QString orderNo = s.LastOrderNo;
        ASSERT_TRUE(status(orderNo, exchange));
        EXPECT_EQ(s.LastOrderStatus, "OPEN");
        EXPECT_EQ(common.CancelOrder(BrokerIds::Nuvama, "U1", s.SessionToken, orderNo), CancelOutcome::Cancelled);
        const QJsonObject sent = last("cancel");
        EXPECT_EQ(sent.value("method").toString(), "PUT");
        EXPECT_EQ(sent.value("path").toString(), QLatin1String(exchange) == QLatin1String("MCX")
                                                     ? "/edelmw-comm/comm/trade/canceltrade/v1/U1"
                                                     : "/edelmw-eq/eq/trade/canceltrade/v1/U1");
        EXPECT_EQ(sent.value("body").toString(), R"({"nstOID":")" + orderNo + R"(","exc":")" +
                                                     QLatin1String(exchange) +
                                                     R"(","prdCode":"NRML","ordTyp":"LIMIT"})");
        EXPECT_EQ(headersOf(sent).value("Authorization").toString(), s.SessionToken);
        ASSERT_TRUE(status(orderNo, exchange));
        EXPECT_EQ(s.LastOrderStatus, "CANCELED");

        EXPECT_EQ(common.CancelOrder(BrokerIds::Nuvama, "U1", s.SessionToken, orderNo), CancelOutcome::Failed);
        EXPECT_EQ(s.LastOrderRejectReason, "Order is not open: CANCELLED");
        EXPECT_EQ(events.lines.last(), "NUVAMAError-Api: Order is not open: CANCELLED");
    }
    // An order this run never placed nor read cannot be named to the broker: nothing is sent.
    const QJsonObject before = last("cancel");
    EXPECT_EQ(common.CancelOrder(BrokerIds::Nuvama, "U1", s.SessionToken, "999"), CancelOutcome::Failed);
    EXPECT_EQ(last("cancel"), before);
    EXPECT_TRUE(s.LastOrderRejectReason.startsWith("The order 999 was not placed or read in this run"));
}

// A request-limit refusal marks the session and fails the call; the call sent again goes through
// and clears the mark. An expired session is refused without the mark.
TEST_F(NuvamaBridge, RequestLimitRefusalAndExpiredSession) {
    login();
    BrokerSession& s = common.Session();
    ASSERT_TRUE(control("mode?step=place&answer=rate-limit&times=1"));
    EXPECT_FALSE(place("NFO"));
    EXPECT_TRUE(s.LastAnswerRateLimited);
    EXPECT_EQ(events.lines.last(), "NUVAMAError-Api: Too Many Requests");
    ASSERT_TRUE(place("NFO"));
    EXPECT_FALSE(s.LastAnswerRateLimited);
    const QString orderNo = s.LastOrderNo;
    ASSERT_TRUE(control("mode?step=status&answer=rate-limit&times=1"));
    EXPECT_FALSE(status(orderNo));
    EXPECT_TRUE(s.LastAnswerRateLimited);
    ASSERT_TRUE(status(orderNo));
    EXPECT_FALSE(s.LastAnswerRateLimited);

    ASSERT_TRUE(control("expire"));
    EXPECT_FALSE(status(orderNo));
    EXPECT_FALSE(s.LastAnswerRateLimited);
    EXPECT_EQ(events.lines.last(), "NUVAMAError-Api: Invalid Source Token. Session Expired");
}

// A placement whose answer never came whole (dropped, cut, a gateway's 502 or 504) may be at the
// broker: the dispatch is told it was lost, so it is looked up instead of sent again; a refusal or
// a 503 of the broker's own is not lost. After the broker expires the session, every order call
// says so.
TEST_F(NuvamaBridge, LostPlacementAnswersAndTheExpiredSessionAreMarked) {
    login();
    BrokerSession& s = common.Session();
    const std::pair<const char*, bool> answers[] = {
        {"answer=drop", true},           {"answer=cut", true},
        {"answer=http&code=502", true},  {"answer=http&code=504", true},
        {"answer=http&code=503", false}, {"answer=error&code=EGN0019", false},
    };
    for (const auto& [answer, lost] : answers) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(control(QStringLiteral("mode?step=place&times=1&") + answer));
        EXPECT_FALSE(place("NFO"));
        EXPECT_EQ(s.LastAnswerLost, lost);
        EXPECT_FALSE(s.LastAnswerSessionExpired);
    }
    ASSERT_TRUE(place("NFO"));
    EXPECT_FALSE(s.LastAnswerLost);
    const QString orderNo = s.LastOrderNo;

    ASSERT_TRUE(control("expire"));
    EXPECT_FALSE(place("NFO"));
    EXPECT_TRUE(s.LastAnswerSessionExpired);
    EXPECT_FALSE(s.LastAnswerLost);
    EXPECT_FALSE(status(orderNo));
    EXPECT_TRUE(s.LastAnswerSessionExpired);
    EXPECT_EQ(common.CancelOrder(BrokerIds::Nuvama, "U1", s.SessionToken, orderNo), CancelOutcome::Failed);
    EXPECT_TRUE(s.LastAnswerSessionExpired);
}

TEST_F(NuvamaBridge, KeptSessionCheck) {
    login();
    const QString kept = common.Session().SessionToken + ";" + common.Session().VendorToken;
    common.Session() = BrokerSession();  // a later run of the program
    const qsizetype before = events.lines.size();
    EXPECT_TRUE(common.SessionKey(BrokerIds::Nuvama, "U1", kept, kKey));
    EXPECT_EQ(events.lines.size(), before);
    const QJsonObject check = last("limits");
    EXPECT_EQ(check.value("method").toString(), "GET");
    EXPECT_EQ(check.value("path").toString(), "/edelmw-eq/eq/limits/rmssublimits/U1");
    EXPECT_EQ(headersOf(check).value("Authorization").toString(), kept.section(';', 0, 0));
    EXPECT_EQ(headersOf(check).value("SourceToken").toString(), kept.section(';', 1, 1));
    EXPECT_EQ(headersOf(check).value("Source").toString(), kKey);

    struct Case {
        const char* mode;
        int scale;
        QStringList lines;
    };
    const Case cases[] = {
        {"answer=error&code=ETRD00036",
         1,
         {"NUVAMAError-Api: Invalid Source Token. Session Expired",
          "Session expired, You will need to re-login for API authentication on the broker website"}},
        {"answer=http&code=401", 1, {"NUVAMAError-Api: 401"}},
        {"answer=none", 200, {"NUVAMAError-Api: No Readable Answer: no answer within 10 seconds"}},
        {"answer=envelope&code=EGN0007", 1, {"NUVAMAError-Api: Invalid AppID"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(control(QStringLiteral("mode?step=limits&") + c.mode));
        pump.scale = c.scale;
        events.lines.clear();
        EXPECT_FALSE(common.SessionKey(BrokerIds::Nuvama, "U1", kept, kKey)) << c.mode;
        EXPECT_EQ(events.lines, c.lines) << c.mode;
    }

    // Kept tokens without the vendor token are refused without a request.
    ASSERT_TRUE(control("reset"));
    const QString lastQuery = last("limits").value("headers").toObject().value("Authorization").toString();
    EXPECT_FALSE(common.SessionKey(BrokerIds::Nuvama, "U1", "only-token", kKey));
    EXPECT_EQ(last("limits").value("headers").toObject().value("Authorization").toString(), lastQuery);
}

TEST_F(NuvamaBridge, RefusalsAndUnreadableAnswers) {
    login();
    struct Case {
        const char* mode;
        int scale;
        const char* line;  // empty: no line
    };
    const Case cases[] = {
        {"answer=error&code=EGN0019", 1, "NUVAMAError-Api: You are not authorized to access this service"},
        {"answer=error&code=RMS77&msg=Margin%20short", 1, "NUVAMAError-Api: Margin short"},
        {"answer=envelope&code=NU_ERR_0", 1, "NUVAMAError-Api: Too Many Requests"},
        {"answer=empty", 1, ""},
        {"answer=http&code=503", 1, "NUVAMA>>HTTPErrMsg>>: Unhandled Status Code: 503 Service Unavailable"},
        {"answer=http&code=500", 1,
         "NUVAMA>>HTTPErrMsg>>: Internal Server Error: The server encountered an unexpected condition."},
        {"answer=cut", 1,
         "NUVAMA>>HTTPErrMsg>>: No Readable Answer: the answer is not a whole JSON object (HTTP 200)"},
        {"answer=none", 200, "NUVAMA>>HTTPErrMsg>>: No Readable Answer: no answer within 10 seconds"},
        {"answer=drop", 1, "NUVAMA>>HTTPErrMsg>>: No Readable Answer: "},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(control(QStringLiteral("mode?step=place&") + c.mode));
        pump.scale = c.scale;
        events.lines.clear();
        common.Session().LastOrderNo = "stale";
        EXPECT_FALSE(place("NFO")) << c.mode;
        EXPECT_EQ(common.Session().LastOrderNo, "") << c.mode;
        if (*c.line == 0) {
            EXPECT_TRUE(events.lines.isEmpty()) << c.mode;
        } else {
            ASSERT_EQ(events.lines.size(), 1) << c.mode;
            EXPECT_TRUE(events.lines[0].startsWith(c.line)) << events.lines[0].toStdString();
        }
    }
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(": NUVAMAError-Api: Margin short\r\n"));
    EXPECT_TRUE(log.contains(": HTTPErrMsg: No Readable Answer: no answer within 10 seconds\r\n"));

    // A broker that rejects the order at the exchange still gives a record.
    ASSERT_TRUE(control("reset"));
    ASSERT_TRUE(control("mode?step=status&answer=reject&msg=RMS%3A%20margin%20exceeds"));
    pump.scale = 1;
    ASSERT_TRUE(place("NFO"));
    ASSERT_TRUE(status(common.Session().LastOrderNo));
    EXPECT_EQ(common.Session().LastOrderStatus, "REJECTED");
    EXPECT_EQ(common.Session().LastOrderRejectReason, "RMS: margin exceeds");

    // A session the broker does not know.
    common.Session().SessionToken = "forged";
    EXPECT_FALSE(place("NFO"));
    EXPECT_EQ(events.lines.last(), "NUVAMAError-Api: Invalid Source Token. Session Expired");
}

TEST_F(NuvamaBridge, FailedVendorStepSkipsTheLoginData) {
    BrokerSession& s = common.Session();
    common.GetAuthKey(BrokerIds::Nuvama, kKey, "pw");
    returnFromLoginPage();
    s.SessionToken = "old";
    ASSERT_TRUE(control("mode?step=vendor&answer=empty&code=EGN0002"));
    common.LoginAuth(BrokerIds::Nuvama, kKey, kSecret, "U1", "pw");
    EXPECT_FALSE(s.VendorSessionOk);
    EXPECT_FALSE(s.LoggedIn);
    EXPECT_TRUE(s.SessionToken.isEmpty());
    EXPECT_EQ(events.lines.last(), "NUVAMAError-Api: Invalid Request Params");
    EXPECT_TRUE(last("logindata").isEmpty());  // never asked

    // A login-data answer without members logs nothing and logs nobody in.
    s.WebAuthDone = true;
    ASSERT_TRUE(control("reset"));
    ASSERT_TRUE(control("mode?step=logindata&answer=empty"));
    events.lines.clear();
    common.LoginAuth(BrokerIds::Nuvama, kKey, kSecret, "U1", "pw");
    EXPECT_TRUE(s.VendorSessionOk);
    EXPECT_FALSE(s.LoggedIn);
    EXPECT_EQ(events.lines, QStringList({"NUVAMA - The vendor session has been successfully generated."}));
}

TEST_F(NuvamaBridge, WebLoginStates) {
    BrokerSession& s = common.Session();
    // Asked again while the page is open: the window is closed and the page opened afresh.
    common.GetAuthKey(BrokerIds::Nuvama, kKey, "pw");
    common.GetAuthKey(BrokerIds::Nuvama, kKey, "pw");
    EXPECT_EQ(window.closed, 2);
    EXPECT_EQ(window.opened.size(), 2);
    EXPECT_EQ(s.WebAuthState, 2);

    // A return page without a request id: the web login starts afresh and the trader is told.
    ASSERT_TRUE(control("mode?step=login&answer=error"));
    returnFromLoginPage();
    EXPECT_TRUE(s.WebAuthCode.isEmpty());
    EXPECT_FALSE(s.WebAuthDone);
    EXPECT_EQ(s.WebAuthState, 0);
    EXPECT_TRUE(s.WebAuthAddress.isEmpty());
    EXPECT_FALSE(s.WebAuthRedirected);
    EXPECT_EQ(events.lines.last(),
              "NUVAMAError-Api: The broker's return page carried no request id; please "
              "connect again to repeat the web login.");
    common.GetAuthKey(BrokerIds::Nuvama, kKey, "pw");
    EXPECT_EQ(window.opened.size(), 3);

    // Any other combination goes back to idle.
    s.WebAuthAddress = "https://x/?request_id=R";
    s.WebAuthState = 2;
    s.WebAuthRedirected = true;
    common.GetAuthKey(BrokerIds::Nuvama, kKey, "pw");
    EXPECT_EQ(s.WebAuthState, 0);
    EXPECT_EQ(window.opened.size(), 3);
}

TEST_F(NuvamaBridge, MissingSettingsFailClearlyWithoutARequest) {
    writeSettings("", "", kAppId);
    common.GetAuthKey(BrokerIds::Nuvama, kKey, "pw");
    EXPECT_TRUE(window.opened.isEmpty());
    EXPECT_EQ(common.Session().WebAuthState, 0);
    EXPECT_EQ(events.lines.last(),
              "NUVAMAError-Api: The login page cannot be opened: the \"Login Host\" is not "
              "set in settings\\Brokers.ini [NUVAMA]");
    EXPECT_FALSE(place("NFO"));
    EXPECT_EQ(events.lines.last(),
              "NUVAMA>>HTTPErrMsg>>: No Readable Answer: the \"API Host\" is not set in "
              "settings\\Brokers.ini [NUVAMA]");
    writeSettings(sim.httpBase(), sim.httpBase(), "");
    EXPECT_FALSE(place("NFO"));
    EXPECT_EQ(events.lines.last(),
              "NUVAMA>>HTTPErrMsg>>: No Readable Answer: the \"AppIdKey\" is not set in "
              "settings\\Brokers.ini [NUVAMA]");
    writeSettings(sim.httpBase(), "http://broker.example", kAppId);
    EXPECT_FALSE(place("NFO"));
    EXPECT_TRUE(
        events.lines.last().endsWith("the \"API Host\" must be an https address in settings\\Brokers.ini "
                                     "[NUVAMA]"));
    EXPECT_TRUE(last("place").isEmpty());
}

TEST_F(NuvamaBridge, AWaitingRequestKeepsTheProgramsEventsRunning) {
    login();
    ASSERT_TRUE(control("mode?step=place&answer=none"));
    pump.scale = 200;
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });  // the robot timer's tick, say
    const auto start = clock->monotonic();
    EXPECT_FALSE(place("NFO"));
    EXPECT_TRUE(ticked);
    EXPECT_GE(clock->monotonic() - start, NuvamaHttp::kDefaultTimeout);
}

}  // namespace
}  // namespace zentor
