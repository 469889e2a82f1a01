// The Zebu and B N Rathi bridges on marketsim's dialect broker, through the broker dispatch.

#include "orders/ApiBridgeOrderControl.h"
#include "orders/BrokerTable.h"
#include "orders/bridges/ApiBridgeBNRathi.h"
#include "orders/bridges/ApiBridgeZebu.h"
#include "orders/bridges/JDataDialect.h"
#include "tests/orders/bridges/DialectTestSupport.h"
#include "tests/support/ClockPump.h"

#include <gtest/gtest.h>

#include "tests/support/PrintQString.h"

namespace zentor {
namespace {

using namespace bridgetest;

// Runs orders from login to cancel against a simulated broker and checks three things: the session
// fields, the logged lines and the requests the broker received. The fixture starts a simulator,
// builds both bridges and registers them with one dispatcher, whose single session carries the
// token from login into later calls. Tests switch the simulator's behaviour just before the call
// it should affect, because many switches last for one answer. Two tests run without the simulator
// and feed scripted replies straight to a bridge.
class DialectOnSim : public ::testing::Test {
protected:
    // The simulator starts first because its start writes the broker hosts into Brokers.ini under
    // the same data root the bridges are then given. A failed start is a fatal failure here, so
    // the test body does not run.
    void SetUp() override {
        ASSERT_TRUE(sim.start(logs.root)) << sim.sim.errorText().toStdString();
        // The local limits are off, so the quick runs of calls below are not meant to be held back
        // here; the request-limit refusals in these tests are the simulator's own.
        config.PerSecondOn = false;
        config.PerMinuteOn = false;
        zebu = std::make_unique<ApiBridgeZebu>(services, logs.root.root());
        bnrathi = std::make_unique<ApiBridgeBNRathi>(services, logs.root.root());
        // The dispatcher gets raw pointers; the fixture keeps ownership, so both bridges must stay
        // alive as long as calls go through common.
        common.SetBridge(BrokerIds::Zebu, zebu.get());
        common.SetBridge(BrokerIds::BNRathi, bnrathi.get());
    }

    // The result is read from the session, not from the call. Both brokers share that session, so
    // a second login replaces the token that place and status send.
    bool login(std::int16_t id, const QString& password = kPassword) {
        common.LoginAuth(id, kApiKey, kApiSecret, kUser, password);
        return common.Session().LoggedIn;
    }
    // The order is fixed apart from its symbol: buy 10 at market, MIS, tagged "17". The body,
    // history and order-book checks repeat these values, so a change here must be made there too.
    // The token is taken from the session at the moment of the call.
    bool place(std::int16_t id, const QString& symbol = QStringLiteral("RELIANCE-EQ")) {
        const BrokerSession& s = common.Session();
        return common.PlaceOrder(id, kUser, 1, "NSE", symbol, {}, "BUY", 10, 0, "MARKET", "MIS",
                                 s.SessionToken, "17", 0, 0, 0);
    }
    // True means a history record was taken; the order's state itself is then in the session's
    // LastOrderStatus.
    bool status(std::int16_t id, const QString& orderNo) {
        return common.OrderStatus(id, kUser, common.Session().SessionToken, orderNo, {});
    }
    QStringList errApiLines() const { return logs.events.lines.filter(QStringLiteral("Err-Api: ")); }

    // Members are built in this order and the later ones use the earlier: services needs logs and
    // sim, limiter needs config, and common needs limiter and logs. Reordering them would hand out
    // objects not yet constructed.
    BridgeLogs logs;
    SimBrokers sim;
    // The bridges receive the manual clock from logs, while the transport inside sim waits on the
    // system clock.
    BridgeServices services = logs.services(sim.http);
    ApiLimitConfig config;
    ApiBridgeOrderControl limiter{logs.clock, config};
    ApiBridgeCommon common{limiter, logs.events, logs.errors, logs.clock};
    std::unique_ptr<ApiBridgeZebu> zebu;
    std::unique_ptr<ApiBridgeBNRathi> bnrathi;
};

// Login, an order, its history read OPEN and then COMPLETE at the market's price, and the session check.
TEST_F(DialectOnSim, ZebuMainPath) {
    // One open poll means the first history read finds the order working and the second finds it
    // filled.
    ASSERT_TRUE(sim.control("/sim/broker/mode?open_polls=1"));
    ASSERT_TRUE(login(BrokerIds::Zebu));
    const QString token = common.Session().SessionToken;
    EXPECT_EQ(token.size(), 64);
    EXPECT_EQ(logs.events.lines.last(), "ZEBU Trading account login successful.");

    const QJsonArray sent = sim.requests();
    // The control call above is not counted: the simulator lists only broker requests, so the
    // login stands alone here.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].toObject()["path"].toString(), "/NorenWClientTP/QuickAuth");
    const QString loginBody = sent[0].toObject()["body"].toString();
    // The login carries no jKey, since the session token sent under that name is only gained from
    // this answer.
    EXPECT_FALSE(loginBody.contains("jKey"));
    // The text is compared whole, so field order matters too. The password travels as its SHA-256
    // hex, the API secret goes as factor2, and appkey is the hash of user and API key joined by a
    // bar.
    EXPECT_EQ(formValue(loginBody, "jData"),
              R"({"uid":"SIMUSER1","pwd":")" + jdata::Sha256Hex(kPassword) +
                  R"(","factor2":"SIMSECRET1","apkversion":"1.0.8","imei":"mac","vc":"SIMUSER1","appkey":")" +
                  jdata::Sha256Hex("SIMUSER1|SIMAPIKEY1") + R"(","source":"API"})");

    ASSERT_TRUE(place(BrokerIds::Zebu));
    const QString orderNo = common.Session().LastOrderNo;
    EXPECT_EQ(orderNo.size(), 14);
    // The raw body is compared to pin the percent-encoding as well as the values. BUY becomes B,
    // MARKET becomes MKT and MIS becomes I; numbers are sent as strings, and the token follows
    // outside the encoded JSON.
    EXPECT_EQ(
        sim.lastBody(),
        "jData=%7B%22uid%22%3A%22SIMUSER1%22%2C%22actid%22%3A%22SIMUSER1%22%2C%22exch%22%3A%22NSE%22%2C"
        "%22tsym%22%3A%22RELIANCE-EQ%22%2C%22trantype%22%3A%22B%22%2C%22qty%22%3A%2210%22%2C%22prc%22%3A"
        "%220%22%2C%22prctyp%22%3A%22MKT%22%2C%22prd%22%3A%22I%22%2C%22ret%22%3A%22DAY%22%2C%22remarks%22"
        "%3A%2217%22%2C%22ordersource%22%3A%22API%22%7D&jKey=" +
            token);

    ASSERT_TRUE(status(BrokerIds::Zebu, orderNo));
    EXPECT_EQ(common.Session().LastOrderStatus, "OPEN");
    EXPECT_EQ(formValue(sim.lastBody(), "jData"), R"({"uid":"SIMUSER1","norenordno":")" + orderNo + R"("})");
    ASSERT_TRUE(status(BrokerIds::Zebu, orderNo));
    const BrokerSession& s = common.Session();
    EXPECT_EQ(s.LastOrderStatus, "COMPLETE");
    EXPECT_EQ(s.LastOrderNo, orderNo);
    // Side and product come back in the application's words, BUY and MIS, although the order was
    // sent with B and I.
    EXPECT_EQ(s.LastOrderSide, "BUY");
    EXPECT_EQ(s.LastOrderProduct, "MIS");
    EXPECT_EQ(s.LastOrderSymbol, "RELIANCE-EQ");
    EXPECT_EQ(s.LastOrderExchange, "NSE");
    EXPECT_EQ(s.LastOrderFilledQty, "10");
    // The fill price comes from the simulated market, so only its being positive can be checked.
    EXPECT_GT(s.LastOrderAvgPrice.toDouble(), 0.0);

    // The session check is made by asking for the account's limits with the token; an accepted
    // answer proves the key.
    EXPECT_TRUE(common.SessionKey(BrokerIds::Zebu, kUser, token, kApiKey));
    EXPECT_EQ(formValue(sim.lastBody(), "jData"), R"({"uid":"SIMUSER1","actid":"SIMUSER1"})");
    EXPECT_EQ(sim.requests().last().toObject()["path"].toString(), "/NorenWClientTP/Limits");
    EXPECT_EQ(logs.events.lines.last(), "The session key has been verified successfully");
    EXPECT_TRUE(errApiLines().isEmpty());
    // No secret reaches a log.
    const QString logged = logs.events.lines.join('\n') + logs.errorLog();
    // The password's hash is on the list as well, because the login sends it in place of the
    // password.
    for (const QString& secret : {token, kPassword, kApiSecret, jdata::Sha256Hex(kPassword)})
        EXPECT_FALSE(logged.contains(secret));
}

// Both brokers are given the same refusal, "Invalid Input : Invalid Vendor code". The leading part
// is dropped for both, but Zebu's line adds "or ApiKey Expired" while BNRathi's does not.
TEST_F(DialectOnSim, BNRathiLoginVersionAndVendorCodeText) {
    ASSERT_TRUE(login(BrokerIds::BNRathi));
    EXPECT_EQ(logs.events.lines.last(), "BNRATHI Trading account login successful.");
    EXPECT_TRUE(formValue(sim.lastBody(), "jData").contains(R"("apkversion":"1.0.9.0")"));

    ASSERT_TRUE(
        sim.control("/sim/broker/mode?op=QuickAuth&answer=not-ok&times=1"
                    "&emsg=Invalid%20Input%20%3A%20Invalid%20Vendor%20code"));
    EXPECT_FALSE(login(BrokerIds::BNRathi));
    // The first login left a token in the session, so an empty one here shows that a refused login
    // clears it.
    EXPECT_TRUE(common.Session().SessionToken.isEmpty());
    EXPECT_EQ(logs.events.lines.last(), "Err-Api: Invalid Vendor code");
    EXPECT_TRUE(logs.errorLog().contains("Err-Api: Invalid Vendor code\r\n"));

    // The earlier switch was good for one answer and is used up, so it is set again for Zebu.
    ASSERT_TRUE(
        sim.control("/sim/broker/mode?op=QuickAuth&answer=not-ok&times=1"
                    "&emsg=Invalid%20Input%20%3A%20Invalid%20Vendor%20code"));
    EXPECT_FALSE(login(BrokerIds::Zebu));
    EXPECT_EQ(logs.events.lines.last(), "Err-Api: Invalid Vendor code or ApiKey Expired");
}

// The wrong password is refused by the simulator's own check; the expired one needs a forced
// answer, since the account's password is otherwise accepted.
TEST_F(DialectOnSim, LoginRefusals) {
    EXPECT_FALSE(login(BrokerIds::Zebu, "wrong"));
    EXPECT_EQ(logs.events.lines.last(), "Err-Api: Wrong Password");

    ASSERT_TRUE(sim.control("/sim/broker/mode?op=QuickAuth&answer=password-reset&times=1"));
    EXPECT_FALSE(login(BrokerIds::Zebu));
    EXPECT_TRUE(common.Session().SessionToken.isEmpty());
    EXPECT_EQ(logs.events.lines.last(), "Password expired.");
}

// Each way an answer can fail gives one clear line and a false result; nothing is taken.
TEST_F(DialectOnSim, BrokenAnswersAreTold) {
    // A valid session comes first, so that the failures below come from the forced answers and not
    // from a missing token.
    ASSERT_TRUE(login(BrokerIds::Zebu));
    // The op both tells the simulator which request to spoil and selects the dispatcher call made
    // in the loop; line is the exact event text expected.
    struct Case {
        const char* op;
        const char* answer;
        const char* line;
    };
    const Case cases[] = {
        {"PlaceOrder", "html-503",
         "Err-Api: The server is temporarily unable to service your request due to maintenance downtime"},
        {"PlaceOrder", "cut", "Err-Api: Unreadable answer from the broker"},
        {"PlaceOrder", "list", "Err-Api: Unreadable answer from the broker"},
        {"PlaceOrder", "drop", "Err-Api: No answer from the broker"},
        {"PlaceOrder", "not-ok", "Err-Api: Error Occurred : simulated refusal"},
        {"SingleOrdHist", "cut", "Err-Api: Unreadable answer from the broker"},
        {"SingleOrdHist", "html-503",
         "Err-Api: The server is temporarily unable to service your request due to maintenance downtime"},
        {"SingleOrdHist", "not-ok", "Err-Api: Error Occurred : simulated refusal"},
        {"Limits", "drop", "Err-Api: No answer from the broker"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.op) + " " + k.answer);
        ASSERT_TRUE(
            sim.control(QStringLiteral("/sim/broker/mode?times=1&op=") + k.op + "&answer=" + k.answer));
        // Counting the lines before and after proves that a failure is told once, not repeated by
        // a second handler.
        const int before = logs.events.lines.size();
        // Starting from true makes an op that matches none of the branches below fail the check
        // instead of passing unnoticed.
        bool result = true;
        if (QLatin1String(k.op) == QLatin1String("PlaceOrder")) result = place(BrokerIds::Zebu);
        // Order "1" was not placed here; the lines expected are those of the forced answers, not
        // the "No Data" an unknown order gets.
        if (QLatin1String(k.op) == QLatin1String("SingleOrdHist")) result = status(BrokerIds::Zebu, "1");
        if (QLatin1String(k.op) == QLatin1String("Limits"))
            result = common.SessionKey(BrokerIds::Zebu, kUser, common.Session().SessionToken, kApiKey);
        EXPECT_FALSE(result);
        ASSERT_EQ(logs.events.lines.size(), before + 1);
        EXPECT_EQ(logs.events.lines.last(), k.line);
    }
    // No failed placement in the table may leave an order number behind that a later step could
    // take for a live order.
    EXPECT_TRUE(common.Session().LastOrderNo.isEmpty());
}

TEST_F(DialectOnSim, OrderHistoryShapes) {
    ASSERT_TRUE(login(BrokerIds::Zebu));
    ASSERT_TRUE(place(BrokerIds::Zebu));
    const QString orderNo = common.Session().LastOrderNo;

    // An unknown order: the broker's one refusal object, "no data".
    EXPECT_FALSE(status(BrokerIds::Zebu, "999"));
    EXPECT_EQ(logs.events.lines.last(), "Err-Api: No Data");
    // The history as a bare object is not a history: nothing is taken, the status stays cleared.
    ASSERT_TRUE(sim.control("/sim/broker/mode?op=SingleOrdHist&answer=object&times=1"));
    EXPECT_FALSE(status(BrokerIds::Zebu, orderNo));
    EXPECT_TRUE(common.Session().LastOrderStatus.isEmpty());
    // The forced shape is spent, so the same order now reads normally. No open polls were asked
    // for, hence COMPLETE at once.
    EXPECT_TRUE(status(BrokerIds::Zebu, orderNo));
    EXPECT_EQ(common.Session().LastOrderStatus, "COMPLETE");
}

TEST_F(DialectOnSim, OrderRefusalsAndExpiredSession) {
    ASSERT_TRUE(login(BrokerIds::Zebu));
    EXPECT_FALSE(place(BrokerIds::Zebu, "NOSUCH-EQ"));
    EXPECT_EQ(logs.events.lines.last(), "Err-Api: Invalid Trading Symbol");

    EXPECT_FALSE(common.SessionKey(BrokerIds::Zebu, kUser, "stale-token", kApiKey));
    // The last two lines are compared together: first the broker's refusal, then the advice to log
    // in again.
    EXPECT_EQ(logs.events.lines.mid(logs.events.lines.size() - 2),
              QStringList({"Err-Api: Invalid Session Key",
                           "Session expired, You will need to login for API authentication"}));
    // The dispatch keeps the token it offered, whatever the answer.
    EXPECT_EQ(common.Session().SessionToken, "stale-token");
    // place sends the session's token, which is now the stale one, so a good order is refused for
    // its key rather than its symbol.
    EXPECT_FALSE(place(BrokerIds::Zebu));
    EXPECT_EQ(logs.events.lines.last(), "Err-Api: Invalid Session Key");
}

// The brokers' order states as their API documents give them. A history newest-first of
// TRIGGER_PENDING over PENDING is an order still working: read as such on every poll until the fill,
// for both credential brokers.
TEST_F(DialectOnSim, TriggerPendingIsPolledAsWorkingUntilItFills) {
    // Two working polls and then the fill give the three reads in the loop. The switch is set
    // once, yet the second broker's order also gets its own two working reads.
    ASSERT_TRUE(sim.control("/sim/broker/mode?working=TRIGGER_PENDING&open_polls=2"));
    for (const std::int16_t id : {BrokerIds::Zebu, BrokerIds::BNRathi}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(login(id));
        ASSERT_TRUE(place(id));
        const QString orderNo = common.Session().LastOrderNo;
        QStringList seen;
        for (int poll = 0; poll < 3; ++poll) {
            ASSERT_TRUE(status(id, orderNo));
            seen << common.Session().LastOrderStatus;
        }
        EXPECT_EQ(seen, QStringList({"TRIGGER_PENDING", "TRIGGER_PENDING", "COMPLETE"}));
        EXPECT_EQ(common.Session().LastOrderFilledQty, "10");
    }
    EXPECT_TRUE(errApiLines().isEmpty());
}

// Statuses in other letters ("complete", "Open") are the same states: taken, upper-cased, so a
// filled order is booked instead of read as no record on every poll.
TEST_F(DialectOnSim, StatusesInAnyLetterCaseAreRead) {
    ASSERT_TRUE(login(BrokerIds::Zebu));
    ASSERT_TRUE(sim.control("/sim/broker/mode?open_polls=1&status_case=lower"));
    ASSERT_TRUE(place(BrokerIds::Zebu));
    const QString orderNo = common.Session().LastOrderNo;
    ASSERT_TRUE(status(BrokerIds::Zebu, orderNo));
    EXPECT_EQ(common.Session().LastOrderStatus, "OPEN");
    // The letter case changes between two polls of one order, so the same order is read first from
    // lower-case and then from title-case text.
    ASSERT_TRUE(sim.control("/sim/broker/mode?status_case=title"));
    ASSERT_TRUE(status(BrokerIds::Zebu, orderNo));
    EXPECT_EQ(common.Session().LastOrderStatus, "COMPLETE");
    EXPECT_EQ(common.Session().LastOrderNo, orderNo);
}

// The cancel reaches the broker: "CancelOrder" with the user and the order number; confirmed, the
// order reads CANCELED; a second cancel is refused with the broker's words, told and kept as the reason.
TEST_F(DialectOnSim, CancelConfirmedAndRefused) {
    // The order has to stay open; if it filled after a poll, there would be nothing left to
    // cancel.
    ASSERT_TRUE(sim.control("/sim/broker/mode?working=OPEN&then=stay"));
    for (const std::int16_t id : {BrokerIds::Zebu, BrokerIds::BNRathi}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(login(id));
        const QString token = common.Session().SessionToken;
        ASSERT_TRUE(place(id));
        const QString orderNo = common.Session().LastOrderNo;
        ASSERT_TRUE(status(id, orderNo));
        EXPECT_EQ(common.Session().LastOrderStatus, "OPEN");

        EXPECT_EQ(common.CancelOrder(id, kUser, token, orderNo), CancelOutcome::Cancelled);
        EXPECT_EQ(sim.requests().last().toObject()["path"].toString(), "/NorenWClientTP/CancelOrder");
        EXPECT_EQ(formValue(sim.lastBody(), "jData"),
                  R"({"uid":"SIMUSER1","norenordno":")" + orderNo + R"("})");
        EXPECT_EQ(formValue(sim.lastBody(), "jKey"), token);
        ASSERT_TRUE(status(id, orderNo));
        EXPECT_EQ(common.Session().LastOrderStatus, "CANCELED");

        // The reason is emptied first, so the text found afterwards must have been written by this
        // second cancel.
        common.Session().LastOrderRejectReason.clear();
        EXPECT_EQ(common.CancelOrder(id, kUser, token, orderNo), CancelOutcome::Failed);
        EXPECT_EQ(common.Session().LastOrderRejectReason, "Rejected : ORA:Order not found to Cancel");
        EXPECT_EQ(logs.events.lines.last(), "Err-Api: Rejected : ORA:Order not found to Cancel");
        // A number that was not placed fails like an order already cancelled; neither counts as a
        // cancellation.
        EXPECT_EQ(common.CancelOrder(id, kUser, token, "99999999999999"), CancelOutcome::Failed);
    }
}

// A request-limit refusal marks the session and fails the call without taking anything; the next
// answer clears the mark, and the call sent again goes through. Placement, history and cancel alike.
TEST_F(DialectOnSim, RequestLimitRefusalMarksTheSessionUntilARetrySucceeds) {
    ASSERT_TRUE(login(BrokerIds::Zebu));
    // This is a reference to the dispatcher's session, so the checks below see what the latest
    // call left there without fetching it again.
    BrokerSession& s = common.Session();
    ASSERT_TRUE(sim.control("/sim/broker/mode?op=PlaceOrder&answer=rate-limit&times=1"));
    EXPECT_FALSE(place(BrokerIds::Zebu));
    EXPECT_TRUE(s.LastAnswerRateLimited);
    EXPECT_TRUE(s.LastOrderNo.isEmpty());
    EXPECT_EQ(logs.events.lines.last(), "Err-Api: Rate_Limited: too many requests, retry after backoff");
    ASSERT_TRUE(place(BrokerIds::Zebu));
    EXPECT_FALSE(s.LastAnswerRateLimited);
    const QString orderNo = s.LastOrderNo;

    // The history is refused with another form of the limit answer, which must set the same mark.
    ASSERT_TRUE(sim.control("/sim/broker/mode?op=SingleOrdHist&answer=rate-limit-200&times=1"));
    EXPECT_FALSE(status(BrokerIds::Zebu, orderNo));
    EXPECT_TRUE(s.LastAnswerRateLimited);
    ASSERT_TRUE(status(BrokerIds::Zebu, orderNo));
    EXPECT_FALSE(s.LastAnswerRateLimited);

    // The cancel needs an order that is still working, so a new one is placed that will not fill.
    ASSERT_TRUE(sim.control("/sim/broker/mode?working=OPEN&then=stay"));
    ASSERT_TRUE(place(BrokerIds::Zebu));
    const QString open = s.LastOrderNo;
    ASSERT_TRUE(sim.control("/sim/broker/mode?op=CancelOrder&answer=rate-limit&times=1"));
    EXPECT_EQ(common.CancelOrder(BrokerIds::Zebu, kUser, s.SessionToken, open), CancelOutcome::Failed);
    EXPECT_TRUE(s.LastAnswerRateLimited);
    EXPECT_EQ(common.CancelOrder(BrokerIds::Zebu, kUser, s.SessionToken, open), CancelOutcome::Cancelled);
    EXPECT_FALSE(s.LastAnswerRateLimited);

    // Any other refusal is no request-limit refusal.
    ASSERT_TRUE(sim.control("/sim/broker/mode?op=PlaceOrder&answer=rate-limit&times=1"));
    // The mark is set again on purpose: only then does the next refusal, for an unknown symbol,
    // show that it clears the mark rather than finding it already clear.
    EXPECT_FALSE(place(BrokerIds::Zebu));
    EXPECT_FALSE(place(BrokerIds::Zebu, "NOSUCH-EQ"));
    EXPECT_FALSE(s.LastAnswerRateLimited);
}

// An expired session is refused with the broker's words; after a new login the order placed before
// is found still working and can be cancelled.
TEST_F(DialectOnSim, ExpiredSessionThenANewLoginFindsTheWorkingOrder) {
    ASSERT_TRUE(sim.control("/sim/broker/mode?working=OPEN&then=stay"));
    ASSERT_TRUE(login(BrokerIds::Zebu));
    ASSERT_TRUE(place(BrokerIds::Zebu));
    const QString orderNo = common.Session().LastOrderNo;
    ASSERT_TRUE(sim.control("/sim/broker/expire"));
    EXPECT_FALSE(status(BrokerIds::Zebu, orderNo));
    EXPECT_EQ(logs.events.lines.last(), "Err-Api: Invalid Session Key");
    EXPECT_FALSE(common.Session().LastAnswerRateLimited);
    EXPECT_EQ(common.CancelOrder(BrokerIds::Zebu, kUser, common.Session().SessionToken, orderNo),
              CancelOutcome::Failed);
    // The kept reason is the broker's full text with its double space, while the event line
    // carries only the shortened "Invalid Session Key".
    EXPECT_EQ(common.Session().LastOrderRejectReason, "Session Expired :  Invalid Session Key");

    ASSERT_TRUE(login(BrokerIds::Zebu));
    ASSERT_TRUE(status(BrokerIds::Zebu, orderNo));
    EXPECT_EQ(common.Session().LastOrderStatus, "OPEN");
    EXPECT_EQ(common.CancelOrder(BrokerIds::Zebu, kUser, common.Session().SessionToken, orderNo),
              CancelOutcome::Cancelled);
}

// A broker that never answers costs the time-out, not the thread: the wait pumps the events.
TEST_F(DialectOnSim, SilentBrokerTimesOut) {
    // The ten-second limit is measured on a manual clock that the pump moves forward, so the
    // elapsed time can be checked on that clock.
    auto manual = std::make_shared<ManualClock>();
    test::ClockPump pump(manual, 1);
    pump.scale = 500;
    BrokerHttp slow(*manual, pump, std::chrono::seconds(10));
    BridgeServices slowServices = logs.services(slow);
    ApiBridgeZebu bridge(slowServices, logs.root.root());
    ASSERT_TRUE(sim.control("/sim/broker/mode?op=QuickAuth&answer=hang"));
    BrokerSession session;
    // The bridge is called directly because the dispatcher holds the fixture's bridge, which uses
    // the ordinary transport.
    bridge.ZB_LoginAuth(session, kApiKey, kApiSecret, kUser, kPassword);
    EXPECT_FALSE(session.LoggedIn);
    EXPECT_EQ(logs.events.lines.last(), "Err-Api: Request Timeout");
    // Reaching 10000 ms shows the wait did not end early; staying under 12000 ms allows for a
    // coarse last clock step but not for a second full wait.
    EXPECT_GE(manual->monotonic(), std::chrono::milliseconds(10000));
    EXPECT_LT(manual->monotonic(), std::chrono::milliseconds(12000));
}

TEST(DialectSettings, HostNotSetFailsClearlyWithoutARequest) {
    BridgeLogs logs;
    FixtureTransport transport;
    BridgeServices services = logs.services(transport);
    ApiBridgeZebu zebu(services, logs.root.root());
    BrokerSession session;
    zebu.ZB_LoginAuth(session, kApiKey, kApiSecret, kUser, kPassword);
    EXPECT_FALSE(session.LoggedIn);
    // The transport answers even when nothing is scripted, so the empty list of addresses is what
    // proves that no request went out.
    EXPECT_TRUE(transport.urls.isEmpty());
    EXPECT_EQ(logs.events.lines.last(),
              "Err-Api: The ZEBU address is not set in settings\\Brokers.ini [ZEBU]");
}

// Recorded answers that end an operation through a failure handler, and a refusal carried by a
// non-200 status.
TEST(DialectFailureLines, RecordedAnswers) {
    BridgeLogs logs;
    // The host must be in the file for a request to leave; the address checked below is this host
    // with the login path joined to it.
    MdlINIReader::WriteIniValue("BNRATHI", "API Host", "https://api.example.test",
                                logs.root.path("\\settings\\Brokers.ini"));
    FixtureTransport transport;
    BridgeServices services = logs.services(transport);
    ApiBridgeBNRathi bridge(services, logs.root.root());
    BrokerSession session;

    // The broker's JSON decides the line even under status 400, unlike the HTML 503 page, which
    // gets the maintenance text.
    transport.answer(R"({"stat":"Not_Ok","emsg":"Invalid Input : Wrong Password"})", 400, "Bad Request");
    bridge.BNR_LoginAuth(session, kApiKey, kApiSecret, kUser, kPassword);
    EXPECT_EQ(transport.urls.last(), "https://api.example.test/NorenWClientTP/QuickAuth");
    EXPECT_EQ(logs.events.lines.last(), "Err-Api: Wrong Password");

    transport.answerFixture("bnrathi/order_history_bad_item.json");
    EXPECT_FALSE(bridge.BNR_OrderStatus(session, kUser, "7", "tok"));
    // The bad record gives two lines in order: the broker's refusal, then the operation's own type
    // failure. The error log words the latter differently and adds error number 13.
    EXPECT_EQ(logs.events.lines.mid(logs.events.lines.size() - 2),
              QStringList({"Err-Api: Invalid Session Key", "BNRATHI BNR_OrderStatus>>: Type mismatch"}));
    EXPECT_TRUE(logs.errorLog().contains("BNRATHI BNR_OrderStatus>> : Type mismatch,ErrNo: 13\r\n"));

    // An Ok status is not enough: the token here is an object where text is needed, so the login
    // ends in the failure handler.
    transport.answer(R"({"stat":"Ok","susertoken":{"nested":1}})");
    bridge.BNR_LoginAuth(session, kApiKey, kApiSecret, kUser, kPassword);
    EXPECT_EQ(logs.events.lines.last(), "BNRATHI LoginAuth>>: Type mismatch");
    EXPECT_FALSE(session.LoggedIn);  // no login without its token

    // Called directly, ErrMsg returns empty text and logs its own failure; that line must not
    // carry the Err-Api mark of a broker refusal.
    EXPECT_EQ(bridge.ErrMsg("Error:", 0), "");
    EXPECT_TRUE(logs.events.lines.last().startsWith("ApiZebu>>ErrMsg>>: "));
    EXPECT_TRUE(logs.errorLog().contains("ApiZebu>>ErrMsg>>:>> : "));
    EXPECT_FALSE(logs.events.lines.last().contains("Err-Api"));
}

// A placement whose answer is lost after the broker booked it: the dispatch says so (not for a
// refusal), and the broker's order book finds the order under the number the broker gave it.
TEST_F(DialectOnSim, ALostPlacementAnswerIsFoundInTheOrderBook) {
    ASSERT_TRUE(login(BrokerIds::Zebu));
    ASSERT_TRUE(sim.control("/sim/broker/mode?op=PlaceOrder&answer=not-ok&emsg=Invalid%20Input&times=1"));
    EXPECT_FALSE(place(BrokerIds::Zebu));
    // A refusal is an answer, so the order is known not to be placed and no search is called for.
    EXPECT_FALSE(common.Session().LastAnswerLost);
    ASSERT_TRUE(sim.control("/sim/broker/mode?op=PlaceOrder&answer=booked-drop&times=1"));
    EXPECT_FALSE(place(BrokerIds::Zebu));
    EXPECT_TRUE(common.Session().LastAnswerLost);
    // The simulator is asked directly for its orders, giving a number independent of the bridge's
    // reading. One order also shows that the refused placement booked nothing.
    const QJsonArray orders =
        QJsonDocument::fromJson(
            sim.http.Post(sim.sim.httpBase() + "/sim/broker/orders", "text/plain", QByteArray())
                .body.toUtf8())
            .array();
    ASSERT_EQ(orders.size(), 1);
    const BrokerSession& s = common.Session();
    std::vector<BrokerBookOrder> book;
    ASSERT_EQ(common.ReadOrderBook(BrokerIds::Zebu, kUser, s.SessionToken, book), BookRead::Read);
    std::string foundNo;
    // Builds the request as place sent it, varying only quantity and tag. The predicate answers
    // false for all numbers, meaning no other request already holds an order, and foundNo is
    // emptied when nothing matches.
    const auto lookUp = [&](std::int32_t quantity, const QString& remarks) {
        OrderRequest r;
        r.PlacedRemarks = remarks;
        r.Exchange = "NSE";
        r.TradingSymbolApi = "RELIANCE-EQ";
        r.BuySell = "BUY";
        r.Quantity = quantity;
        r.ProductType = "MIS";
        const PlacementMatch match = MatchPlacement(r, book, [](double) { return false; });
        foundNo = match.record != nullptr ? match.record->OrderNo.toStdString() : std::string();
        return match.outcome;
    };
    EXPECT_EQ(lookUp(10, "17"), PlacementLookup::Found);
    EXPECT_EQ(foundNo, orders[0].toObject().value("norenordno").toString().toStdString());
    // A different tag alone, or below a different quantity alone, rules the order out, so a
    // similar order is not adopted by mistake.
    EXPECT_EQ(lookUp(10, "18"), PlacementLookup::NotFound);
    EXPECT_EQ(lookUp(20, "17"), PlacementLookup::NotFound);
    // The next answered placement clears the lost mark.
    EXPECT_TRUE(place(BrokerIds::Zebu));
    EXPECT_FALSE(common.Session().LastAnswerLost);
}

}  // namespace
}  // namespace zentor

namespace zentor {
namespace {

using namespace bridgetest;

// The order book of the day from the broker, through the dispatch: every order of the user with its
// tag, quantities and state, newest first (a filled one, one part-filled and still working, one the
// broker rejected); a book the broker cannot give is unreadable, never empty; an expired session
// says so on every order call until a new login.
TEST_F(DialectOnSim, TheOrderBookOfTheDayIsReadFromTheBroker) {
    for (const std::int16_t id : {BrokerIds::Zebu, BrokerIds::BNRathi}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(login(id));
        BrokerSession& s = common.Session();
        // The list starts with a leftover entry, so finding it empty proves that the read clears
        // what the caller passed in.
        std::vector<BrokerBookOrder> orders(1);
        ASSERT_EQ(common.ReadOrderBook(id, kUser, s.SessionToken, orders), BookRead::Read);  // "no data"
        EXPECT_TRUE(orders.empty());

        ASSERT_TRUE(place(id));
        const QString filled = s.LastOrderNo;
        // The next order fills 4 of its 10, so the book must show it OPEN with 4 filled and the
        // full quantity unchanged.
        ASSERT_TRUE(sim.control("/sim/broker/mode?next=part&fill=4"));
        ASSERT_TRUE(place(id));
        const QString part = s.LastOrderNo;
        // A rejected order is still accepted for placement and given a number; the rejection shows
        // only in the book.
        ASSERT_TRUE(sim.control("/sim/broker/mode?next=reject&emsg=RED:Margin%20Shortfall"));
        ASSERT_TRUE(place(id));
        const QString rejected = s.LastOrderNo;

        ASSERT_EQ(common.ReadOrderBook(id, kUser, s.SessionToken, orders), BookRead::Read);
        EXPECT_EQ(sim.requests().last().toObject()["path"].toString(), "/NorenWClientTP/OrderBook");
        ASSERT_EQ(orders.size(), 3u);
        EXPECT_EQ(orders[0].OrderNo, rejected);
        EXPECT_EQ(orders[0].Status, "REJECTED");
        // Refused stays false although the status is REJECTED, so the two fields are not
        // interchangeable.
        EXPECT_FALSE(orders[0].Refused);
        EXPECT_EQ(orders[0].RejectReason, "RED:Margin Shortfall");
        EXPECT_EQ(orders[0].FilledQty, 0);
        EXPECT_EQ(orders[1].OrderNo, part);
        EXPECT_EQ(orders[1].Status, "OPEN");
        EXPECT_EQ(orders[1].FilledQty, 4);
        EXPECT_EQ(orders[2].OrderNo, filled);
        EXPECT_EQ(orders[2].Status, "COMPLETE");
        EXPECT_EQ(orders[2].FilledQty, 10);
        EXPECT_GT(orders[2].AvgPrice, 0.0);
        for (const BrokerBookOrder& o : orders) {
            EXPECT_EQ(o.Remarks, "17");
            EXPECT_EQ(o.Exchange, "NSE");
            EXPECT_EQ(o.TradingSymbol, "RELIANCE-EQ");
            EXPECT_EQ(o.Side, "BUY");
            EXPECT_EQ(o.Product, "MIS");
            EXPECT_EQ(o.Quantity, std::optional<std::int32_t>(10));
            EXPECT_TRUE(o.PlacedAt.isValid());
        }

        ASSERT_TRUE(sim.control("/sim/broker/mode?op=OrderBook&answer=html-503&times=1"));
        // The three earlier entries are dropped too, so callers must go by the result: an empty
        // list with Unreadable does not mean there are no orders.
        EXPECT_EQ(common.ReadOrderBook(id, kUser, s.SessionToken, orders), BookRead::Unreadable);
        EXPECT_TRUE(orders.empty());
        EXPECT_FALSE(s.LastAnswerSessionExpired);

        ASSERT_TRUE(sim.control("/sim/broker/expire"));
        EXPECT_EQ(common.ReadOrderBook(id, kUser, s.SessionToken, orders), BookRead::Unreadable);
        EXPECT_TRUE(s.LastAnswerSessionExpired);
        EXPECT_FALSE(place(id));
        EXPECT_TRUE(s.LastAnswerSessionExpired);
        // The expired session was reported in an answer, so the placement counts as refused, not
        // lost.
        EXPECT_FALSE(s.LastAnswerLost);
        EXPECT_FALSE(status(id, part));
        EXPECT_TRUE(s.LastAnswerSessionExpired);
        EXPECT_EQ(common.CancelOrder(id, kUser, s.SessionToken, part), CancelOutcome::Failed);
        EXPECT_TRUE(s.LastAnswerSessionExpired);

        ASSERT_TRUE(login(id));
        ASSERT_EQ(common.ReadOrderBook(id, kUser, s.SessionToken, orders), BookRead::Read);
        EXPECT_FALSE(s.LastAnswerSessionExpired);
        // Orders belong to the user and not to the session, so all three survive the expiry and
        // the new login.
        EXPECT_EQ(orders.size(), 3u);
        // Without the reset, these orders could remain for the second broker, whose first read
        // expects an empty book.
        ASSERT_TRUE(sim.control("/sim/broker/reset"));
    }
}

}  // namespace
}  // namespace zentor
