/*
 * Sends orders, logins, status reads and cancels through ApiBridgeCommon to a scripted bridge, and
 * checks how a broker id selects a table row, a trading symbol or the bridge plugged in for it. An
 * order or status read has to pass the rate limiter before the bridge sees it. Results are then
 * read from the shared session, the limiter's counters and the recorded event lines. Bridges are
 * plugged in first, and limits or scripted answers are changed between calls, so the order of
 * steps inside a test matters.
 */
#include "orders/BrokerTable.h"

#include "base/ClsErrorLogs.h"
#include "orders/ApiBridgeOrderControl.h"
#include "tests/orders/ScriptedBridge.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include "tests/support/PrintQString.h"

namespace zentor {
namespace {

using orderstest::RecordingEventLog;
using orderstest::ScriptedBridge;

class Dispatch : public ::testing::Test {
protected:
    // Members are constructed in the order declared, and later ones take earlier ones as
    // arguments: the limiter needs clock and config, and common needs limiter, events, errors and
    // clock. Keep each declaration below the ones it uses.
    test::TempRoot root;
    ManualClock clock;
    // Tests write to this after the limiter is built and expect the next call to obey the new
    // value, so the limiter has to keep reading this object, not a copy.
    ApiLimitConfig config;
    ApiBridgeOrderControl limiter{clock, config};
    RecordingEventLog events;
    ClsErrorLogs errors{root.path(QString())};
    ApiBridgeCommon common{limiter, events, errors, clock};
    ScriptedBridge bridge;

    InstrumentDetails nifty(const QString& inst) {
        return MakeInstrumentDetails(7, "NIFTY", "NIFTY-API", "NFO", inst, "CE", "21000", "25JAN2024");
    }
    // The details say OPTIDX whatever symbol is passed, so for Nuvama the bridge receives a symbol
    // built from the details and not the symbol argument.
    bool place(std::int16_t id, const QString& symbol = "NIFTY-API") {
        return common.PlaceOrder(id, "U1", 26000, "NFO", symbol, nifty("OPTIDX"), "BUY", 50, 101.5, "LIMIT",
                                 "NRML", "tok", "R1", 0, 0, 0);
    }
};

TEST_F(Dispatch, BrokerTableRows) {
    common.LoadBrokerTable();
    const BrokerTable& t = common.Table();
    // Rows are indexed by broker id. Row 0 is blank, so an id of 0 finds no name.
    EXPECT_EQ(t.Name[0], "");
    EXPECT_EQ(t.Name[1], "5PAISA");
    EXPECT_EQ(t.Name[4], "FLATTRADE");
    EXPECT_EQ(t.RedirectKey[4], "code=");
    EXPECT_EQ(t.LoginKind[9], LoginKinds::Credentials);
    EXPECT_EQ(t.Name[12], "NUVAMA");
    EXPECT_EQ(t.LoginKind[12], LoginKinds::Web);
    EXPECT_EQ(t.RedirectKey[12], "request_id=");
    for (std::size_t i = 13; i < BrokerTable::Slots; ++i)
        EXPECT_TRUE(t.Name[i].isEmpty() && t.LoginKind[i] == 0);
}

TEST_F(Dispatch, BrokerTradingSymbols) {
    struct Case {
        std::int16_t id;
        const char* inst;
        const char* expiry;
        const char* expected;
    };
    // Ids 4 and 9 take the API symbol as it is, and id 5 gets an empty answer. Id 12 builds
    // derivatives: NIFTY, 24, JAN, 21000 and CE join to NIFTY24JAN21000CE. With the expiry 2024
    // the future loses its date part and becomes NIFTYFUT, while an option with JAN2024 comes back
    // empty. The instrument name is matched by case, so optidx falls through to the API symbol.
    const Case cases[] = {
        {4, "OPTIDX", "25JAN2024", "API"},
        {9, "FUTIDX", "25JAN2024", "API"},
        {12, "OPTIDX", "25JAN2024", "NIFTY24JAN21000CE"},
        {12, "FUTIDX", "25JAN2024", "NIFTY24JANFUT"},
        {12, "FUTSTK", "2024", "NIFTYFUT"},
        {12, "OPTSTK", "JAN2024", ""},
        {12, "EQ", "", "API"},
        {12, "optidx", "25JAN2024", "API"},
        {5, "OPTIDX", "25JAN2024", ""},
    };
    for (const Case& k : cases) {
        const auto details = MakeInstrumentDetails(1, "NIFTY", "API", "NFO", k.inst, "CE", "21000", k.expiry);
        EXPECT_EQ(ApiBridgeCommon::GetBrokerTradingSymbol(k.id, "API", details), k.expected)
            << k.id << k.inst;
    }
    // An expiry without a day leaves the Day key out rather than storing it blank.
    EXPECT_FALSE(MakeInstrumentDetails(1, "X", "X", "NSE", "EQ", "", "0", "JAN2024").contains("Day"));
}

TEST_F(Dispatch, PlaceOrderGoesToTheBridgeAndCountsATrade) {
    common.SetBridge(BrokerIds::Nuvama, &bridge);
    common.Session().LastOrderNo = "stale";
    ASSERT_TRUE(place(BrokerIds::Nuvama));
    ASSERT_EQ(bridge.placed.size(), 1u);
    EXPECT_EQ(bridge.placed[0].TradingSymbol, "NIFTY24JAN21000CE");
    EXPECT_EQ(bridge.placed[0].Quantity, 50);
    EXPECT_EQ(common.Session().LastOrderNo, "1001");
    EXPECT_EQ(limiter.Counters(1).TradeCount, 1);
    EXPECT_EQ(limiter.Counters(1).DailyOrderCount, 1);

    // A refusal by the bridge leaves TradeCount at 1: a trade is counted when the order is
    // accepted, not when it is sent.
    bridge.acceptOrders = false;
    EXPECT_FALSE(place(BrokerIds::Nuvama));
    EXPECT_EQ(common.Session().LastOrderNo, "");  // cleared before every placement
    EXPECT_EQ(limiter.Counters(1).TradeCount, 1);
}

TEST_F(Dispatch, BrokersWithoutABridgeAnswerFalseWithoutAMessage) {
    EXPECT_FALSE(place(BrokerIds::Zebu));  // a bridge slot with nothing plugged in
    EXPECT_FALSE(place(10));
    EXPECT_FALSE(common.OrderStatus(10, "U1", "tok", "1", {}));
    EXPECT_FALSE(common.SessionKey(10, "U1", "tok", "key"));
    EXPECT_EQ(common.CancelOrder(10, "U1", "tok", "1"), CancelOutcome::NotSupported);
    EXPECT_TRUE(events.lines.isEmpty());
    // Id 10 has no slot to plug into, unlike Zebu, so this throws instead of being ignored.
    EXPECT_THROW(common.SetBridge(10, &bridge), BasicError);
}

TEST_F(Dispatch, LimiterRefusalIsLoggedAndNoBridgeIsCalled) {
    common.SetBridge(BrokerIds::Zebu, &bridge);
    // The test does not advance the clock, so both orders fall in the same second and the second
    // one exceeds the limit of 1.
    config.PerSecondLimit = 1;
    ASSERT_TRUE(place(BrokerIds::Zebu));
    EXPECT_FALSE(place(BrokerIds::Zebu));
    EXPECT_EQ(bridge.placed.size(), 1u);
    ASSERT_EQ(events.lines.size(), 1);
    EXPECT_TRUE(events.lines[0].startsWith("ERROR: Order rate limit per second"));

    // While a block holds the limiter answers empty: nothing is sent and nothing is logged.
    config.FiveMinuteOn = true;
    for (int i = 0; i < 2998; ++i) limiter.ApiRequestAllowed(1, "AuthKey");      // 3000 with the two orders
    EXPECT_FALSE(common.OrderStatus(BrokerIds::Zebu, "U1", "tok", "1001", {}));  // refused, blocks a minute
    // This read falls inside the block and adds no event line. The two lines counted below are the
    // per-second refusal and the start of the block.
    EXPECT_FALSE(common.OrderStatus(BrokerIds::Zebu, "U1", "tok", "1001", {}));
    EXPECT_TRUE(bridge.statusReads.isEmpty());
    EXPECT_EQ(events.lines.size(), 2);
}

TEST_F(Dispatch, SessionKeyKeepsTokens) {
    common.SetBridge(BrokerIds::Flattrade, &bridge);
    common.SetBridge(BrokerIds::Nuvama, &bridge);
    bridge.sessionAnswer = false;
    EXPECT_FALSE(common.SessionKey(BrokerIds::Flattrade, "U1", "kept", "key"));
    EXPECT_EQ(common.Session().SessionToken, "kept");  // whatever the answer

    bridge.sessionAnswer = true;
    // Nuvama needs two tokens parted by a semicolon. Without one the call fails before the bridge
    // is asked, so the count stays at 1, from the Flattrade call above.
    EXPECT_FALSE(common.SessionKey(BrokerIds::Nuvama, "U1", "only-one", "key"));
    EXPECT_EQ(bridge.sessionKeys.size(), 1);
    EXPECT_TRUE(common.SessionKey(BrokerIds::Nuvama, "U1", "sess;vendor", "key"));
    EXPECT_EQ(common.Session().SessionToken, "sess");
    EXPECT_EQ(common.Session().VendorToken, "vendor");
    EXPECT_EQ(common.Session().LoginApiKey, "key");
}

TEST_F(Dispatch, LoginAuthClearsWebLoginAndReportsFailures) {
    common.SetBridge(BrokerIds::Flattrade, &bridge);
    BrokerSession& s = common.Session();
    s.WebAuthState = 3;
    s.WebAuthRedirected = true;
    s.WebAuthAddress = "https://x/?code=abc";
    common.LoginAuth(BrokerIds::Flattrade, "key", "secret", "U1", "pw");
    EXPECT_TRUE(s.LoggedIn);
    EXPECT_EQ(s.LoginApiKey, "key");
    EXPECT_EQ(s.WebAuthState, 0);
    EXPECT_FALSE(s.WebAuthRedirected);
    EXPECT_TRUE(s.WebAuthAddress.isEmpty());

    // An exception from the bridge ends inside LoginAuth. It shows up as LoggedIn false, an event
    // line and an entry in Error.txt, so a caller learns of the failure from the session.
    bridge.loginThrows = true;
    common.LoginAuth(BrokerIds::Flattrade, "key", "secret", "U1", "pw");
    EXPECT_FALSE(s.LoggedIn);
    ASSERT_EQ(events.lines.size(), 1);
    EXPECT_EQ(events.lines[0], " LoginAuth>>: Type mismatch");
    const QString errorLog = QString::fromLatin1(test::TempRoot::readAll(errors.logsFolder() + "/Error.txt"));
    EXPECT_TRUE(errorLog.contains(" LoginAuth>> : Type mismatch,ErrNo: 13")) << errorLog.toStdString();
}

TEST_F(Dispatch, GetAuthKeyOnlyForWebLoginBridges) {
    common.SetBridge(BrokerIds::Zebu, &bridge);
    common.GetAuthKey(BrokerIds::Zebu, "key", "pw");
    // The same bridge object serves both ids, so a count of 0 here and 1 below shows that the
    // broker id decides whether the key is requested.
    EXPECT_EQ(bridge.authKeys, 0);
    common.SetBridge(BrokerIds::Nuvama, &bridge);
    common.GetAuthKey(BrokerIds::Nuvama, "key", "pw");
    EXPECT_EQ(bridge.authKeys, 1);
    EXPECT_EQ(common.Session().WebAuthState, 2);
}

TEST_F(Dispatch, CancelOnlyThroughABridgeThatHasOne) {
    common.SetBridge(BrokerIds::Zebu, &bridge);
    // Whether the bridge can cancel is settled before the limiter is asked, hence the untouched
    // API count.
    EXPECT_EQ(common.CancelOrder(BrokerIds::Zebu, "U1", "tok", "1001"), CancelOutcome::NotSupported);
    EXPECT_EQ(limiter.Counters(1).DailyApiCount, 0);  // no request spent
    bridge.canCancel = true;
    EXPECT_EQ(common.CancelOrder(BrokerIds::Zebu, "U1", "tok", "1001"), CancelOutcome::Cancelled);
    EXPECT_EQ(bridge.cancels, QStringList{"1001"});
    EXPECT_EQ(limiter.Counters(1).DailyOrderCount, 1);  // a cancel counts as an order
}

// Only the bridge's answer to the call at hand says the broker refused it for its request limit:
// an earlier refusal does not linger into a call the own limiter refused or the broker took.
TEST_F(Dispatch, ARequestLimitRefusalIsTheAnswerOfTheCallAtHandOnly) {
    common.SetBridge(BrokerIds::Zebu, &bridge);
    bridge.rateLimitedOrders = 1;
    EXPECT_FALSE(place(BrokerIds::Zebu));
    EXPECT_TRUE(common.Session().LastAnswerRateLimited);
    config.PerSecondLimit = 0;  // the own limiter refuses the next order before the broker sees it
    EXPECT_FALSE(place(BrokerIds::Zebu));
    EXPECT_FALSE(common.Session().LastAnswerRateLimited);
    // The bridge did see the first order, although it refused it; the second stopped at the
    // limiter.
    EXPECT_EQ(bridge.placed.size(), 1u);
    common.Session().LastAnswerRateLimited = true;
    config.PerSecondLimit = 10;
    // Nuvama has no bridge in this test, and the planted flag is still cleared, so clearing does
    // not depend on finding a bridge.
    EXPECT_FALSE(common.OrderStatus(BrokerIds::Nuvama, "U1", "tok", "1001", nifty("OPTIDX")));
    EXPECT_FALSE(common.Session().LastAnswerRateLimited);
}

}  // namespace
}  // namespace zentor
