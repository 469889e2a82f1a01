// The broker account connection: the connect's questions, disclaimer and two login steps for a
// credentials broker and a web-login broker (in two calls), the reuse of the session stored today,
// the rebuild of the trade-manager table on connect (open positions kept) and the disconnect.

#include "orders/ApiBridgeOrderControl.h"
#include "orders/BrokerTable.h"
#include "tests/orders/ScriptedBridge.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "trademanager/MdlRobotManager.h"
#include "tradewindow/windows/BrokerAccountConnection.h"

#include <gtest/gtest.h>
#include <QFile>
#include <deque>

#include "tests/support/PrintQString.h"

namespace zentor::test {
namespace {

using orderstest::ScriptedBridge;

// The tests look this text up by exact match in the event log, always together with colour 255. It
// marks a web login that ended without a page to wait for.
const QString kFailed =
    QStringLiteral("Authentication failed. Api-Key | SecretKey |User credentials are incorrect");
// The date part of the fixture's server clock. A stored session counts as today's when its key
// starts with exactly this text.
const QString kToday = QStringLiteral("05/01/2026");

// Chart windows held in a plain list. The rebuild on connect reads them through OpenCharts and
// reports back through SetTradeManagerID, so a test fills the list first and then compares the
// ids.
class Charts final : public ChartWindows {
public:
    std::vector<ChartWindowInfo> OpenCharts() override { return charts; }
    void SetChartTag(std::int32_t hwnd, const QString& tag) override {
        for (ChartWindowInfo& c : charts)
            if (c.Hwnd == hwnd) c.Tag = tag;
    }
    // Only windows that were really told an id appear in the map. A test can therefore tell a
    // chart that was given 0 from one that was passed over.
    void SetTradeManagerID(std::int32_t hwnd, std::int32_t id) override { ids[hwnd] = id; }
    void PreparePriceBox(std::int32_t) override {}
    bool ShowChartPane(std::int32_t) override { return false; }
    QString StockTrend(std::int32_t) override { return {}; }
    void ProcessEvents() override {}

    // The first text is the scrip the window is tagged with, the second the scrip its chart has
    // loaded. The rebuild test gives "0" as the second to stand for a chart that has not loaded.
    void add(std::int32_t hwnd, const QString& tag, const QString& shown) {
        ChartWindowInfo c;
        c.Hwnd = hwnd;
        c.Tag = tag;
        c.StockChartTag = shown;
        c.ChartStrategyID = QStringLiteral("0");
        charts.push_back(c);
    }
    std::vector<ChartWindowInfo> charts;
    std::map<std::int32_t, std::int32_t> ids;
};

// The toolbar's account button as the trade-service switch leaves it.
class ServiceWindows final : public TradeServiceWindows {
public:
    void EnableRobotTimer() override {}
    void RefreshTradeManagerTab() override {}
    void EnableStartAll() override {}
    // Only the tag is kept. The connection gets it back through its tag callback, so the tag set
    // by one switch decides which command is accepted next.
    void SetBrokerButton(const QString& newTag, std::int32_t, const QString&, bool) override { tag = newTag; }
    void ShowErrorMessage(const QString& text, const QString&) override { boxes << text; }
    QString tag = QStringLiteral("connect");
    QStringList boxes;
};

// Works on the broker's own session by reference, so clearing the flag here is seen by the login
// code and by the assertions.
class SessionView final : public BrokerSessionView {
public:
    explicit SessionView(BrokerSession& s) : session(s) {}
    QString BrokerName() const override { return session.BrokerName; }
    void ClearWebAuthDone() override { session.WebAuthDone = false; }
    BrokerSession& session;
};

// A broker that logs in through its web page: the first call opens the page, the call after the
// redirect takes the code from the caught address, the login exchanges it for a session.
class WebBridge final : public BrokerBridge {
public:
    // One method serves both calls and tells them apart by the session state: 3 with the redirect
    // flag set means the address was caught, anything else opens a page.
    void GetAuthKey(BrokerSession& s, std::int16_t, const QString&) override {
        if (s.WebAuthState == 3 && s.WebAuthRedirected) {
            s.WebAuthCode = s.WebAuthAddress.section(QStringLiteral("code="), 1);
            s.WebAuthDone = !s.WebAuthCode.isEmpty();
            // Back to 0 whether or not a code was found, so a later connect begins with a new
            // page.
            s.WebAuthState = 0;
            return;
        }
        ++pagesOpened;
        // A redirect flag left from an earlier attempt must not let the next call pass as a
        // completion.
        s.WebAuthRedirected = false;
        // State 2 means the page is open and the answer is awaited. The tests read it to tell a
        // pending login from a failed one, which ends in 0.
        s.WebAuthState = 2;
    }
    void LoginAuth(BrokerSession& s, const QString&, const QString&, const QString&,
                   const QString&) override {
        // Counted before the check, so a login attempted without a code shows up in the tests too.
        ++logins;
        if (!s.WebAuthDone || s.WebAuthCode.isEmpty()) return;
        s.LoggedIn = true;
        s.SessionToken = QStringLiteral("ft-token");
        // The code is good for one exchange. Another login needs a new redirect, otherwise the
        // check above returns early.
        s.WebAuthCode.clear();
    }
    bool PlaceOrder(BrokerSession&, const BrokerOrder&) override { return false; }
    bool OrderStatus(BrokerSession&, const QString&, const QString&, const QString&,
                     const InstrumentDetails&) override {
        return false;
    }
    // Records the token offered and gives the scripted answer, but does not touch the session. A
    // token found in the session after a reuse was therefore put there by the calling code.
    bool SessionKey(BrokerSession&, const QString&, const QString& kept) override {
        sessionKeys << kept;
        return sessionAnswer;
    }
    int pagesOpened = 0;
    int logins = 0;
    QStringList sessionKeys;
    bool sessionAnswer = true;
};

// Wires a BrokerAccountConnection to real state, settings store and trade manager, with scripted
// brokers and recording callbacks. A test picks the broker with choose, presses the button through
// connect, redirect or disconnect, and then checks state, log lines, questions and the recorded
// steps.
class BrokerConnect : public ::testing::Test {
protected:
    // Starts on paper trading with the credentials broker chosen. The web-login tests switch
    // broker before their first connect.
    BrokerConnect() {
        w.serverClock.SetServerClock(kToday + QStringLiteral(" 09:20:00"));
        w.state.TradingState = TradingStates::Paper;
        broker.SetBridge(BrokerIds::Zebu, &zebu);
        broker.SetBridge(BrokerIds::Flattrade, &flattrade);
        choose(BrokerIds::Zebu, QStringLiteral("ZEBU"));
    }

    // The id and name stand both in the robot settings and in the broker session, and the two must
    // agree. A test that replaces the session has to call this again.
    void choose(std::int16_t id, const QString& name) {
        w.robot.ApiBrokerId = id;
        w.robot.ApiBrokerName = name;
        broker.Session().BrokerId = id;
        broker.Session().BrokerName = name;
    }
    void connect() { connection.ApiTradingAccount(QStringLiteral("connect"), 1); }
    void disconnect() { connection.ApiTradingAccount(QStringLiteral("disconnect"), 1); }
    // The web-login window caught the broker's return address and calls again.
    void redirect() {
        // The bridge completes the login only if it finds state 3 and the redirect flag together,
        // so all three fields are set before connect runs again.
        BrokerSession& s = broker.Session();
        s.WebAuthRedirected = true;
        s.WebAuthAddress = QStringLiteral("https://127.0.0.1/return?code=0123456789abc");
        s.WebAuthState = 3;
        connect();
    }
    // The first argument selects the direction: 0 reads the stored key, 1 writes it. The read
    // passes an empty text because it has nothing to store.
    QString storedKey() const { return w.settingsStore.SessionKeySetting(0, QString()); }
    void storeKey(const QString& key) { w.settingsStore.SessionKeySetting(1, key); }
    QStringList titles() const {
        QStringList t;
        for (const Question& q : questions) t << q.title;
        return t;
    }
    // Text and colour must match on the same line. The same text in another colour does not count.
    bool logged(const QString& text, std::uint32_t colour) const {
        for (const auto& l : w.eventLog.lines)
            if (l.text == text && l.colour == colour) return true;
        return false;
    }
    // Needs state, trading mode and button tag together, so a connect that stopped halfway fails
    // here. It is not the opposite of untouched: a half-done connect makes both false.
    bool connected() const {
        return w.state.BrokerConnected && w.state.TradeServiceOn &&
               w.state.TradingState == TradingStates::Live && w.state.BrokerAccountActive == 1 &&
               service.tag == QLatin1String("disconnect");
    }
    // Besides the paper state this demands that no main-window step was recorded, so a refused
    // connect that had already cancelled the queue would be caught. Clear calls first if an
    // earlier part of the test filled it.
    bool untouched() const {
        return !w.state.BrokerConnected && !w.state.TradeServiceOn &&
               w.state.TradingState == TradingStates::Paper && w.state.BrokerAccountActive == 0 &&
               service.tag == QLatin1String("connect") && calls.isEmpty();
    }

    // The order of the members matters, because the question callback fills the struct by
    // position: text, title, icon, captions.
    struct Question {
        QString text, title;
        std::int32_t icon;
        QStringList captions;
    };

    // The members are built in this order and the later ones refer to the earlier ones: the
    // limiter uses the world's clock, the broker the limiter, the view the broker's session, the
    // manager the charts, service and view. Moving one up would hand out a reference to an object
    // not yet built.
    TradeManagerWorld w;
    ApiLimitConfig limits;
    ApiBridgeOrderControl limiter{w.clock, limits};
    ApiBridgeCommon broker{limiter, w.eventLog, w.errorLogs, w.clock};
    ScriptedBridge zebu;
    WebBridge flattrade;
    Charts charts;
    ServiceWindows service;
    SessionView view{broker.Session()};
    MdlRobotManager manager{w.services, {charts, service, view}, QStringLiteral("Zentor")};
    // The connection sees later changes to this switch, so a test can turn the disclaimer off
    // after the fixture is built.
    bool disclaimerEnabled = true;
    bool acceptDisclaimer = true;
    int disclaimers = 0;
    std::deque<bool> answers;  // answers in turn; none left: the first button
    std::vector<Question> questions;
    QStringList calls;  // the main window's steps in their order
    // When set, replaces the real button tag, so a test can show a tag such as "Click to Backtest"
    // without going through the service switch.
    QString tagOverride;

    BrokerAccountConnection connection{BrokerAccountConnectionServices{
        w.state,
        w.robot,
        broker,
        manager,
        charts,
        w.settingsStore,
        w.serverClock,
        w.eventLog,
        disclaimerEnabled,
        QStringLiteral("Zentor"),
        [this](const QString& text, const QString& title, std::int32_t icon, const QStringList& captions) {
            // Stored before the answer is looked up, so refused questions are recorded as well.
            // With {true, false} the first question is accepted, the second refused and the third
            // accepted again, since the queue is then empty.
            questions.push_back({text, title, icon, captions});
            if (answers.empty()) return true;
            const bool a = answers.front();
            answers.pop_front();
            return a;
        },
        [this] {
            ++disclaimers;
            return acceptDisclaimer;
        },
        [this] { calls << QStringLiteral("settings"); },
        [this] { calls << QStringLiteral("timer"); },
        [this] { calls << QStringLiteral("workspace"); },
        [this](std::int32_t id, const QString& exchange) {
            // The table's upper bound is written into the step itself. That freezes its size at
            // the moment of the call and makes the order of cancelling and clearing visible in the
            // list.
            calls << QStringLiteral("cancel %1 '%2' entries %3")
                         .arg(id)
                         .arg(exchange)
                         .arg(w.state.upperBound());
        },
        [this](std::int32_t ms) {
            calls << QStringLiteral("wait %1 entries %2").arg(ms).arg(w.state.upperBound());
        },
        [this](const QString& text, const QString& title) {
            // Title and text are joined without a separator, so the expected text shows the
            // product name twice in a row.
            calls << QStringLiteral("info ") + title + text;
        },
        [this](std::int32_t index) {
            // Only button 1 has a tag. Other indexes give an empty text, which no command matches.
            return index == 1 ? (tagOverride.isEmpty() ? service.tag : tagOverride) : QString();
        },
    }};
};

const QString kStarted = QStringLiteral(
    "info Zentor Zentor Trading service has been started successfully. \r\n Now ready to start automatic "
    "tradinf system and \r\n You can manually submit a new order by yourself.");

TEST_F(BrokerConnect, CredentialsBrokerConnectsInOneCall) {
    // One entry must exist beforehand, otherwise the table would be empty both at the cancel and
    // at the wait and the order of the steps could not be seen.
    w.addEntry(w.addSymbol({QStringLiteral("OLD")}));
    connect();

    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, "Are you sure to connect in ZEBU trading account? ");
    EXPECT_EQ(questions[0].title, "ZEBU!");
    EXPECT_EQ(questions[0].icon, 2);
    EXPECT_EQ(questions[0].captions, QStringList({"Connect", "Cancel"}));
    EXPECT_EQ(disclaimers, 1);
    EXPECT_TRUE(connection.DisclaimerAccepted);
    EXPECT_EQ(zebu.logins, 1);
    EXPECT_TRUE(zebu.sessionKeys.isEmpty());
    EXPECT_TRUE(connected());
    // The queue is cancelled while the old table still stands; the table is empty before the wait.
    EXPECT_EQ(calls,
              QStringList({"timer", "workspace", "cancel 0 '' entries 1", "wait 10 entries 0", kStarted}));
    // The key is the date, the broker id in two digits and the token, joined by bars. The bridge's
    // first login supplies "token-1".
    EXPECT_EQ(storedKey(), kToday + QStringLiteral("|09|token-1"));
    // The session token lives in Users.ini: only its owner may read it.
    const QFile::Permissions p =
        QFile::permissions(w.settingsStore.settingsFile(QStringLiteral("Users.ini")));
    // Masks out the four group and other bits; a single one left set makes the result non-zero.
    EXPECT_EQ((p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)).toInt(), 0);
    EXPECT_TRUE(p.testFlag(QFile::ReadOwner));
}

TEST_F(BrokerConnect, CredentialsBrokerNeverReusesTheStoredKeyAndSkipsAnOffDisclaimer) {
    disclaimerEnabled = false;
    // The key carries today's date and this broker's id, so neither can be the reason it is passed
    // over. A credentials broker logs in anew, and the new token replaces this one.
    storeKey(kToday + QStringLiteral("|09|yesterdays-token"));
    connect();
    EXPECT_EQ(disclaimers, 0);
    EXPECT_TRUE(connection.DisclaimerAccepted);
    EXPECT_TRUE(zebu.sessionKeys.isEmpty());
    EXPECT_EQ(zebu.logins, 1);
    EXPECT_EQ(storedKey(), kToday + QStringLiteral("|09|token-1"));
    EXPECT_TRUE(connected());
}

TEST_F(BrokerConnect, FailedLoginClearsTheStoredKeyAndStaysOnPaper) {
    storeKey(kToday + QStringLiteral("|09|old"));
    zebu.loginThrows = true;
    connect();
    // A key left behind after a failed login would be offered again on the next connect, so it is
    // emptied.
    EXPECT_EQ(storedKey(), "");
    EXPECT_FALSE(broker.Session().WebAuthDone);
    EXPECT_TRUE(untouched());
}

TEST_F(BrokerConnect, WebLoginTakesTwoCalls) {
    // Nothing is stored yet, so there is no session to try and the connect goes straight on to the
    // two-step question.
    choose(BrokerIds::Flattrade, QStringLiteral("FLATTRADE"));
    connect();

    // Order matters: the connect question comes first, the login question after it.
    EXPECT_EQ(titles(), QStringList({"FLATTRADE!", " Login authentication!"}));
    EXPECT_EQ(questions[1].text,
              "The security systems use a two-step verification process for API login.    \r\n"
              "Are you sure you want to proceed?");
    EXPECT_EQ(questions[1].icon, 4);
    EXPECT_EQ(questions[1].captions, QStringList({"Login", "Cancel"}));
    // The log gets the question as one line, without the break and the padding spaces shown in the
    // box.
    EXPECT_TRUE(
        logged("The security systems use a two-step verification process for API login. Are you sure "
               "you want to proceed?",
               0));
    EXPECT_TRUE(
        logged("Sign in to FLATTRADE API login for The security systems use a two-step verification "
               "process...",
               0));
    EXPECT_EQ(disclaimers, 1);
    EXPECT_EQ(flattrade.pagesOpened, 1);
    EXPECT_EQ(broker.Session().WebAuthState, 2);
    EXPECT_EQ(flattrade.logins, 0);
    // Waiting for the redirect is not a failure, so the failure line must be missing although the
    // call ended without a login.
    EXPECT_FALSE(logged(kFailed, 255));
    EXPECT_TRUE(untouched());

    redirect();
    EXPECT_EQ(questions.size(), 2u);  // no question and
    EXPECT_EQ(disclaimers, 1);        // no disclaimer on the completion call
    EXPECT_TRUE(logged("You have successfully authenticated on the FLATTRADE website", 65280));
    EXPECT_EQ(flattrade.logins, 1);
    // Saved only now, when the exchange has produced a token. The web broker's id 4 is written as
    // "04".
    EXPECT_EQ(storedKey(), kToday + QStringLiteral("|04|ft-token"));
    EXPECT_TRUE(connected());
}

TEST_F(BrokerConnect, SecondClickWhileThePageIsOpenReopensItAfterTheDisclaimer) {
    choose(BrokerIds::Flattrade, QStringLiteral("FLATTRADE"));
    connect();
    // No redirect came in between, so the state is still 2. The call asks no question again, but
    // shows the disclaimer once more and opens a second page.
    connect();
    EXPECT_EQ(titles(), QStringList({"FLATTRADE!", " Login authentication!"}));
    EXPECT_EQ(disclaimers, 2);
    EXPECT_EQ(flattrade.pagesOpened, 2);
    EXPECT_TRUE(untouched());
}

TEST_F(BrokerConnect, CancelAtTheTwoStepQuestionOnlyLogsTheFailure) {
    choose(BrokerIds::Flattrade, QStringLiteral("FLATTRADE"));
    storeKey(QStringLiteral("kept"));
    // Accepts the connect question and refuses the login question, which stops the flow before the
    // page is opened.
    answers = {true, false};
    connect();
    EXPECT_TRUE(logged(kFailed, 255));
    EXPECT_EQ(flattrade.pagesOpened, 0);
    EXPECT_EQ(flattrade.logins, 0);
    EXPECT_EQ(broker.Session().WebAuthState, 0);
    // Refusing is not a failed login at the broker, so the stored text survives, unlike after a
    // login that throws.
    EXPECT_EQ(storedKey(), "kept");
    EXPECT_TRUE(untouched());
}

TEST_F(BrokerConnect, WebBrokerWithoutWebLoginFailsAtOnce) {
    // No bridge is registered under id 1 in this fixture. The call must end in state 0 with the
    // failure logged, not wait for a redirect that cannot come.
    choose(1, QStringLiteral("5PAISA"));
    connect();
    EXPECT_EQ(broker.Session().WebAuthState, 0);
    EXPECT_TRUE(logged(kFailed, 255));
    EXPECT_TRUE(untouched());
}

// A stored key is offered only if it has a date, an id and a token, the date is today and the id
// is the chosen broker's. If it is not offered, or the broker rejects it, the normal page login
// follows.
TEST_F(BrokerConnect, StoredSessionOfTodayAndThisBrokerIsTriedFirst) {
    struct Case {
        const char* name;
        QString stored;
        bool brokerAccepts;
        bool tried;   // offered to the broker
        bool reused;  // connected in one call without the login page
    };
    // "05/01/2026|04|ft-old" passes and offers "ft-old". With "04/01/2026" the date differs, with
    // "|12|" the id differs, and "05/01/2026|04" has no token part. In these cases the bridge is
    // not asked at all.
    const Case cases[] = {
        {"today", kToday + "|04|ft-old", true, true, true},
        {"rejected", kToday + "|04|ft-old", false, true, false},
        {"yesterday", "04/01/2026|04|ft-old", true, false, false},
        {"other broker", kToday + "|12|nu-old;vendor", true, false, false},
        {"too few parts", kToday + "|04", true, false, false},
        {"no date", "|04|ft-old", true, false, false},
        {"empty", "", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start for each case.
        w.state = TradeManagerState();
        // The cases share one fixture, and a reused session leaves it live and connected. Without
        // the reset the next case would start from the result of the one before.
        w.state.TradingState = TradingStates::Paper;
        broker.Session() = BrokerSession();
        choose(BrokerIds::Flattrade, QStringLiteral("FLATTRADE"));
        // After a successful case the tag is "disconnect", and a connect command on that tag does
        // nothing.
        service.tag = QStringLiteral("connect");
        flattrade.pagesOpened = 0;
        flattrade.logins = 0;
        flattrade.sessionKeys.clear();
        flattrade.sessionAnswer = c.brokerAccepts;
        questions.clear();
        calls.clear();
        storeKey(c.stored);

        connect();
        // Compares the whole list, so a token offered twice, or one with date and id still
        // attached, fails as well.
        EXPECT_EQ(flattrade.sessionKeys, c.tried ? QStringList({"ft-old"}) : QStringList());
        EXPECT_EQ(flattrade.pagesOpened, c.reused ? 0 : 1);
        // A case that is not reused ends with the page open, hence one page and no connection yet.
        EXPECT_EQ(connected(), c.reused);
        if (c.reused) {
            EXPECT_EQ(titles(), QStringList({"FLATTRADE!"}));
            EXPECT_EQ(flattrade.logins, 0);
            EXPECT_EQ(storedKey(), c.stored);  // a reused session leaves the key as it was
            // The scripted bridge leaves the session alone, so the token here must have been taken
            // from the stored key.
            EXPECT_EQ(broker.Session().SessionToken, "ft-old");
        }
    }
}

TEST_F(BrokerConnect, SessionKeyForm) {
    // The added 0.75 is a time of 18:00 on that day. The key must keep the date and drop the time,
    // or it would not match later the same day.
    const double day = *dt::parseDate(u"05/01/2026") + 0.75;
    // The id is padded to two digits, 4 becoming "04". The vendor follows the token after a
    // semicolon, and with an empty vendor the semicolon is left out too.
    EXPECT_EQ(BrokerAccountConnection::SessionKeyText(day, 4, "tok", ""), "05/01/2026|04|tok");
    EXPECT_EQ(BrokerAccountConnection::SessionKeyText(day, 12, "tok", "vend"), "05/01/2026|12|tok;vend");
}

TEST_F(BrokerConnect, ReconnectOnTheSameDayReusesTheWebSession) {
    choose(BrokerIds::Flattrade, QStringLiteral("FLATTRADE"));
    connect();
    redirect();
    ASSERT_TRUE(connected());
    // Added after the connect, because the rebuild during a connect would drop an entry that has
    // neither a chart nor a position.
    const std::int32_t entry = w.addEntry(w.addSymbol({QStringLiteral("NIFTY")}));
    w.openPosition(entry, QStringLiteral("BUY"), 50, 100);
    calls.clear();

    // Covers one question only. The second disconnect finds the queue empty and is accepted.
    answers = {false};
    disconnect();
    EXPECT_EQ(questions.back().text, "Are you sure to disconnect in FLATTRADE trading account?");
    EXPECT_EQ(questions.back().title, "Disconnect!");
    EXPECT_EQ(questions.back().icon, 4);
    EXPECT_EQ(questions.back().captions, QStringList({"Disconnect", "Cancel"}));
    // A refused disconnect must leave state, service and button as they were.
    EXPECT_TRUE(connected());

    disconnect();
    EXPECT_FALSE(w.state.BrokerConnected);
    EXPECT_FALSE(w.state.TradeServiceOn);
    EXPECT_EQ(w.state.TradingState, TradingStates::Paper);
    EXPECT_EQ(w.state.BrokerAccountActive, 0);
    EXPECT_FALSE(broker.Session().LoggedIn);
    EXPECT_FALSE(broker.Session().WebAuthDone);
    EXPECT_EQ(service.tag, "connect");
    EXPECT_EQ(w.state.TradeManagerSlotCount, entry);
    // Nothing of the day's trading goes: the entries, the position, the queue, the stored session.
    EXPECT_EQ(w.state.upperBound(), entry);
    EXPECT_EQ(w.state.at(entry).NetQty, 50);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(storedKey(), kToday + QStringLiteral("|04|ft-token"));

    questions.clear();
    // The counter also holds the earlier calls, so the test compares the increase: the disclaimer
    // is shown again even when the session is reused.
    const int disclaimersBefore = disclaimers;
    connect();
    EXPECT_EQ(titles(), QStringList({"FLATTRADE!"}));
    EXPECT_EQ(disclaimers, disclaimersBefore + 1);
    // Still the one page of the first connect. The second connect offered the stored "ft-token"
    // instead, and the bridge accepted it.
    EXPECT_EQ(flattrade.pagesOpened, 1);
    EXPECT_EQ(flattrade.sessionKeys, QStringList({"ft-token"}));
    EXPECT_TRUE(connected());
}

TEST_F(BrokerConnect, NoBrokerOffersToConfigure) {
    choose(0, QString());
    answers = {true};
    connect();
    // The disclaimer is still shown, although there is no broker to connect to and the connect
    // question is left out.
    EXPECT_EQ(disclaimers, 1);
    ASSERT_EQ(questions.size(), 1u);  // no connect question
    EXPECT_EQ(questions[0].text, "Broker API has not been configured correctly!");
    EXPECT_EQ(questions[0].title, "Api Failed!");
    EXPECT_EQ(questions[0].icon, 1);
    EXPECT_EQ(questions[0].captions, QStringList({"Configure", "Cancel"}));
    EXPECT_TRUE(logged("Broker API has not been configured correctly!", 0));
    EXPECT_EQ(calls, QStringList({"settings"}));

    calls.clear();
    // Cancelling the same question must not open the settings, which untouched checks through the
    // empty list of steps.
    answers = {false};
    connect();
    EXPECT_TRUE(untouched());
}

TEST_F(BrokerConnect, RefusalsEndTheConnectWithNothingChanged) {
    // Refuses the connect question. The disclaimer comes after it and is therefore not shown.
    answers = {false};
    connect();
    EXPECT_EQ(disclaimers, 0);
    EXPECT_TRUE(broker.Table().Name[BrokerIds::Zebu].isEmpty());  // the table was not even loaded
    EXPECT_TRUE(untouched());

    // The queue of answers is used up, so the connect question is now accepted and the flow stops
    // one step later, before any login.
    acceptDisclaimer = false;
    connect();
    EXPECT_EQ(disclaimers, 1);
    EXPECT_FALSE(connection.DisclaimerAccepted);
    EXPECT_EQ(zebu.logins, 0);
    EXPECT_TRUE(untouched());
}

TEST_F(BrokerConnect, CommandsRunOnlyOnTheirTag) {
    struct Case {
        const char* command;
        const char* tag;
    };
    // A command runs only if the button shows the same word, and the match is case-sensitive:
    // "Connect" on the tag "connect" does nothing. The backtest tag blocks both commands.
    const Case cases[] = {{"connect", "disconnect"}, {"connect", "Click to Backtest"},
                          {"disconnect", "connect"}, {"disconnect", "Click to Backtest"},
                          {"Connect", "connect"},    {"", "connect"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " / " + c.tag);
        tagOverride = QString::fromLatin1(c.tag);
        connection.ApiTradingAccount(QString::fromLatin1(c.command), 1);
        EXPECT_TRUE(questions.empty());
        EXPECT_EQ(disclaimers, 0);
        EXPECT_EQ(w.state.TradingState, TradingStates::Paper);
    }
    // Another button's tag never counts.
    tagOverride.clear();
    // The button does show "connect" here, but under index 1. Asking for index 2 gets an empty
    // tag, and the command is dropped.
    connection.ApiTradingAccount(QStringLiteral("connect"), 2);
    EXPECT_TRUE(questions.empty());
}

// The rebuild: one entry per scrip of a loaded chart, in window order, except that an entry still
// holding an open position stays under its number and is not attached twice.
TEST_F(BrokerConnect, ReconnectRebuildsTheTableButKeepsOpenPositions) {
    const std::int32_t a = w.addSymbol({QStringLiteral("A")});
    const std::int32_t b = w.addSymbol({QStringLiteral("B")});
    const std::int32_t c = w.addSymbol({QStringLiteral("C")});
    const std::int32_t d = w.addSymbol({QStringLiteral("D")});
    w.addEntry(a);
    w.addEntry(b);  // flat, no chart: goes
    const std::int32_t open = w.addEntry(c);
    w.openPosition(open, QStringLiteral("SELL"), 75, 210.5);
    // Ties the entry to window 15, the chart of C added below, which the rebuild has to find
    // again.
    w.state.at(open).ChartHwnd = 15;
    w.state.at(open).BookedPL = 1234;
    const std::int32_t flatTail = w.addEntry(d);  // flat: goes, the table ends at the open entry
    // Fixes the starting point: entries count from 1, so A, B, C and D hold 1 to 4 and the open
    // position sits at 3.
    ASSERT_EQ(flatTail, 4);

    const auto num = [](std::int32_t n) { return QString::number(n); };
    // The windows are walked in this order. A takes entry 1, D takes 2, the second chart of A adds
    // nothing, and C is already held by entry 3.
    charts.add(11, num(a), num(a));
    charts.add(12, num(d), num(d));
    charts.add(13, num(a), num(a));               // a second chart of A
    charts.add(14, QString(), QString());         // no scrip
    charts.add(16, num(b), QStringLiteral("0"));  // not loaded
    charts.add(15, num(c), num(c));               // the chart of the open position
    connect();

    ASSERT_TRUE(connected());
    // Third step, after the timer and the workspace. All four old entries still stand when the
    // queue is cancelled.
    EXPECT_EQ(calls.at(2), "cancel 0 '' entries 4");
    // Entry 4 was flat and lay behind the open one, so the table ends at 3. D moved to number 2,
    // which B had left free.
    ASSERT_EQ(w.state.upperBound(), 3);
    EXPECT_EQ(w.state.at(1).ScripID, a);
    EXPECT_EQ(w.state.at(2).ScripID, d);
    const TradeManagerEntry& kept = w.state.at(3);
    // The position must keep its number, quantity, side, price and booked result, since it is
    // still running at the broker's side of the table while everything flat is replaced.
    EXPECT_EQ(kept.ScripID, c);
    EXPECT_TRUE(kept.InUse);
    EXPECT_EQ(kept.NetQty, 75);
    EXPECT_EQ(kept.NetSide, "SELL");
    EXPECT_EQ(kept.NetPrice, 210.5);
    EXPECT_EQ(kept.BookedPL, 1234);
    EXPECT_EQ(w.state.TradeManagerSlotCount, 3);
    // Every chart names the entry made or kept for it, or none.
    const std::map<std::int32_t, std::int32_t> expected{{11, 1}, {12, 2}, {13, 0}, {14, 0}, {15, 3}, {16, 0}};
    // The maps must be equal, so windows without an entry need an explicit 0; leaving them out
    // would fail. The second chart of A gets 0, not the number of the first.
    EXPECT_EQ(charts.ids, expected);
}

TEST_F(BrokerConnect, ReconnectWithoutOpenPositionsStartsTheTableAfresh) {
    const std::int32_t a = w.addSymbol({QStringLiteral("A")});
    const std::int32_t b = w.addSymbol({QStringLiteral("B")});
    // Two entries of A and one of B, with no position among them. Only B has a chart, so B moves
    // from number 3 to 1 and the rest goes.
    w.addEntry(a);
    w.addEntry(a);
    w.addEntry(b);
    charts.add(21, QString::number(b), QString::number(b));
    connect();
    ASSERT_EQ(w.state.upperBound(), 1);
    EXPECT_EQ(w.state.at(1).ScripID, b);
    EXPECT_EQ(charts.ids.at(21), 1);
}

}  // namespace
}  // namespace zentor::test
