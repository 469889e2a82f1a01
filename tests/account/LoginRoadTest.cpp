/*
 * Drives a whole login through LoginRoad, with fakes for the network, the message boxes and the
 * window, and checks how the attempt ends and what the road called on the way. The fixture hands
 * the road its services, many of which write a line into one shared Journal, so calls to different
 * services can be compared by order. A test sets the typed values, the server's answer or a switch
 * such as serverAnswers, calls Run, then reads the ending, the journal and the flags. Session and
 * flags outlive a run, so a second run in one test starts from what the first left.
 */
#include "account/AccountPrompts.h"
#include "account/LoginRoad.h"
#include "base/BlockingFetch.h"
#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "platform/Clock.h"
#include "settings_store/MdlINIReader.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace zentor {
namespace {

// Every call out of the road, in order, in one list.
struct Journal {
    QStringList calls;
    void add(const QString& call) { calls << call; }
    // Gives the position of the first match, or -1 when the call was not made; has() relies on
    // that -1.
    qsizetype at(const QString& call) const { return calls.indexOf(call); }
};

struct JournalLog final : EventLog {
    explicit JournalLog(Journal& j) : journal(j) {}
    Journal& journal;
    void LogEvent(const QString& text, std::uint32_t) override { journal.add(QStringLiteral("log:") + text); }
};

struct JournalPrompts final : AccountPrompts {
    explicit JournalPrompts(Journal& j) : journal(j) {}
    Journal& journal;
    // Text, icon number and title go into one entry, so a test that looks for a box must match all
    // three.
    void MsgBox(const QString& text, MsgIcon icon, const QString& title) override {
        journal.add(QStringLiteral("box:%1|%2|%3").arg(text).arg(static_cast<int>(icon)).arg(title));
    }
    int MsgCstm(const QString&, const QString&, const QStringList&, int) override { return 0; }
};

struct ScriptedFetch final : BlockingFetch {
    explicit ScriptedFetch(Journal& j) : journal(j) {}
    Journal& journal;
    QString answer;
    QStringList urls;
    std::function<void()> whileWaiting;
    // The journal gets the key and not the address, which goes to urls. The order list therefore
    // stays free of request details, and a test can check the address by itself.
    QString GetDownloadURL(const QString& url, const QString& key) override {
        urls << url;
        journal.add(QStringLiteral("fetch:") + key);
        // Runs while the road is still inside its request, which lets a test change the window or
        // call Run again at that moment. The answer is read afterwards, so the hook could change
        // that too.
        if (whileWaiting) whileWaiting();
        return answer;
    }
};

struct FakeWindow final : LoginWindowFace {
    explicit FakeWindow(Journal& j) : journal(j) {}
    Journal& journal;
    QString userId = QStringLiteral("demo");
    QString password = QStringLiteral("secret1");
    int remember = 1;
    bool open = true;
    bool busy = false;
    QString UserIdText() const override { return userId; }
    QString PasswordText() const override { return password; }
    LoginMemory Memory() const override { return {remember, userId, password}; }
    void FocusBox(Box box, bool selectAll) override {
        journal.add(QStringLiteral("focus:%1%2")
                        .arg(box == Box::UserId ? "user" : "password", selectAll ? "+all" : ""));
    }
    // Kept as a state and not journaled, so it does not show up in the expected call order; tests
    // read busy after Run to see that it was lowered.
    void SetBusy(bool b) override { busy = b; }
    void CloseWindow() override {
        // The window stays closed until a test sets open again, as the tests that repeat a login
        // after a closing do.
        open = false;
        journal.add(QStringLiteral("closeWindow"));
    }
    bool IsOpen() const override { return open; }
};

QString answerFor(const QString& user, const QString& password, const QString& admin = {},
                  const QString& latest = QStringLiteral("4.00"), const QString& updateDate = {}) {
    // The server's answer is 31 fields joined by '|', and the code finds them by position. Index
    // 30 is the last, so the list must keep this length even where fields stay empty.
    QStringList f(31, QString());
    f[5] = admin;
    f[6] = QStringLiteral("02/01/2026 10:30:00");
    f[7] = user;
    f[8] = password;
    f[14] = latest;
    f[15] = QStringLiteral("1");
    f[16] = updateDate;
    f[23] = QStringLiteral("AAAAA-BBBBB-CCCCC-DDDDD-77");
    f[30] = QStringLiteral("USR");
    return f.join(QLatin1Char('|'));
}

class LoginRoadTest : public ::testing::Test {
protected:
    LoginRoadTest()
        : clock(QDateTime(QDate(2026, 1, 20), QTime(9, 15, 0))),
          errorLogs(root.root().root()),
          settings(root.root(), clock, errorLogs),
          log(journal),
          prompts(journal),
          fetch(journal),
          window(journal),
          road(services(), window) {
        // Matches the window's default demo/secret1 once case is ignored, so an untouched fixture
        // logs in and each test changes just what it is about.
        fetch.answer = answerFor(QStringLiteral("DEMO"), QStringLiteral("SECRET1"));
    }

    LoginRoadServices services() {
        // Makes a callback that journals its own name. It keeps the bare pointer, which is fine
        // for string literals because they live as long as the program.
        const auto call = [this](const char* name) {
            return [this, name] { journal.add(QString::fromLatin1(name)); };
        };
        // The values are matched to the members by position. Several neighbours are callbacks of
        // the same shape, so two swapped lines would still compile and would show up only as wrong
        // journal entries.
        return LoginRoadServices{
            log,
            prompts,
            fetch,
            settings,
            session,
            productId,
            flags,
            QStringLiteral("Zentor Platform"),
            QStringLiteral("Zentor Platform"),
            [this] {
                journal.add(QStringLiteral("openMasterDatabase"));
                return databaseOpens;
            },
            [this] {
                journal.add(QStringLiteral("discoverServer"));
                // The fake sets ClockSet itself but leaves ServerReached alone, so a change in
                // ServerReached seen by a test is the road's own work.
                flags.ClockSet = serverAnswers;
                return serverAnswers;
            },
            [] { return QStringLiteral("http://127.0.0.1:1"); },
            [this] { return serverClock; },
            [this](const QString& t) { journal.add(QStringLiteral("panel12:") + t); },
            call("startClockTimer"),
            call("showLoginWindow"),
            call("showLoginWindowUnowned"),
            call("hideSplashAndLoginWindow"),
            call("showUpdateWindow"),
            [this] {
                journal.add(QStringLiteral("verifyScripMaster"));
                return true;
            },
            [this] {
                journal.add(QStringLiteral("downloadScripMaster"));
                return true;
            },
            call("loadSymbolMaster"),
            [this](const QString& t) { journal.add(QStringLiteral("menuCaption:") + t); },
            call("getLoginMenu"),
            call("enterTab"),
            call("hideSplash"),
            call("showEventLogPane"),
            [this](const QString& t) { journal.add(QStringLiteral("link:") + t); },
        };
    }

    // Reads the stored login status from Users.ini. The fallback "-" means that no status was
    // written, which tells an untouched file from one holding a result.
    QString status() const {
        return MdlINIReader::ReadIniString(QStringLiteral("LOGIN"), QStringLiteral("Status"),
                                           settings.settingsFile(QStringLiteral("Users.ini")),
                                           QStringLiteral("-"));
    }
    bool has(const QString& call) const { return journal.at(call) >= 0; }

    // Members are built in the order they are declared here, not in the order of the initializer
    // list. The folder comes before the settings that live in it, the journal before the fakes
    // that refer to it, and the road last, since it is given all of them.
    test::TempRoot root;
    ManualClock clock;
    ClsErrorLogs errorLogs;
    MdlSettings settings;
    Journal journal;
    JournalLog log;
    JournalPrompts prompts;
    ScriptedFetch fetch;
    FakeWindow window;
    LoginSession session;
    ProductId productId;
    ServerSessionFlags flags;
    // This switch, serverAnswers and serverClock are read when the callbacks run, so a test may
    // change them between two runs of the same road.
    bool databaseOpens = true;
    bool serverAnswers = true;
    dt::OleDate serverClock = 46042.5;  // 20/01/2026 12:00:00
    LoginRoad road;
};

// The account's first login: the server has no earlier one to tell (an empty field), and the log
// says so instead of showing the zero date as a time in 1899.
TEST_F(LoginRoadTest, AFirstLoginHasNoLastLoginTime) {
    // Splitting keeps empty parts, so after the join the answer still has 31 fields and differs
    // from the normal one in field 6 alone.
    QStringList f = answerFor(QStringLiteral("DEMO"), QStringLiteral("SECRET1")).split(QLatin1Char('|'));
    f[6].clear();
    fetch.answer = f.join(QLatin1Char('|'));
    window.userId = QStringLiteral("demo");
    ASSERT_EQ(road.Run(), LoginEnding::LoggedIn);
    EXPECT_TRUE(journal.calls.contains(QStringLiteral("log:Last Login Time: none")))
        << journal.calls.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LoginRoadTest, SuccessRunsEveryStepInOrder) {
    window.userId = QStringLiteral("demo");  // typed in lower case elsewhere; both sides upper-cased
    EXPECT_EQ(road.Run(), LoginEnding::LoggedIn);

    // The times come from the server's 12:00:00 and not from the local clock's 09:15:00. The
    // product ID is masked down to its last four letters or digits, and the login window closes
    // before the symbol files are handled.
    const QStringList expected{
        "log:Request for login verification",
        "openMasterDatabase",
        "discoverServer",
        "panel12:12:00:00",
        "startClockTimer",
        "fetch:Login Verification...",
        "log:Product ID: XXXXX-XXXXX-XXXXX-XXXDD-77",
        "log:Application versions 4.00",
        "log:Login Successful",
        "log:Last Login Time: 02/01/2026 10:30:00",
        "log:Login Date/Time: 20/01/2026 12:00:00",
        "menuCaption:&Logout",
        "closeWindow",
        "verifyScripMaster",
        "downloadScripMaster",
        "loadSymbolMaster",
        "getLoginMenu",
        "enterTab",
        "hideSplash",
        "showEventLogPane",
        "link:DATASERVER#CHANGE SERVER",
    };
    // Comparing the joined lists makes an extra, missing or moved call fail, and the message shows
    // both sequences in full.
    EXPECT_EQ(journal.calls.join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_TRUE(flags.ClockSet);
    EXPECT_TRUE(flags.ServerReached);
    EXPECT_EQ(status(), QStringLiteral("OK"));
    // The login memory was stored before the server was asked.
    EXPECT_EQ(MdlINIReader::ReadIniString("LOGIN", "UserID", settings.settingsFile("Users.ini"), ""),
              QStringLiteral("demo"));
    ASSERT_EQ(fetch.urls.size(), 1);
    // pkey is still 0 because the request goes out before the answer brings a product ID. The user
    // ID is sent as typed, in lower case.
    EXPECT_EQ(
        fetch.urls[0],
        QStringLiteral("http://127.0.0.1:1/api/at_login_v2.asp?pkey=0&userid=demo&pname=Zentor%20Platform"));
    // The password never appears in a log line, a box or a request.
    for (const QString& c : journal.calls)
        EXPECT_FALSE(c.contains(QLatin1String("SECRET1"), Qt::CaseInsensitive)) << c.toStdString();
}

// An unescaped '&' or '=' in a value would start a new parameter: the typed user ID below would
// add a second pkey. The leading space is kept too, as %20, so building the address does not trim.
TEST_F(LoginRoadTest, RequestValuesArePercentEncoded) {
    productId.set(QStringLiteral("A&B=C"));
    EXPECT_EQ(
        road.LoginRequestUrl(QStringLiteral(" a b&pkey=1")),
        QStringLiteral("http://127.0.0.1:1/api/at_login_v2.asp?pkey=A%26B%3DC&userid=%20a%20b%26pkey%3D1"
                       "&pname=Zentor%20Platform"));
}

TEST_F(LoginRoadTest, NoServerLowersTheFlagsAndTellsTheTrader) {
    // Raised beforehand, so that finding it lowered afterwards proves the road cleared it.
    flags.ServerReached = true;
    serverAnswers = false;
    EXPECT_EQ(road.Run(), LoginEnding::NoServer);
    EXPECT_FALSE(flags.ClockSet);
    EXPECT_FALSE(flags.ServerReached);
    EXPECT_TRUE(has("showLoginWindow"));
    EXPECT_TRUE(has("log:Application was unable to connect with server...!"));
    EXPECT_TRUE(has("box:Application was unable to connect with server...|3|Zentor Platform"));
    EXPECT_FALSE(has("startClockTimer"));
    // Without a server the login stops before any request is made.
    EXPECT_TRUE(fetch.urls.isEmpty());
    EXPECT_FALSE(window.busy);
}

// The database is opened before the server is looked for, so a failure there ends the attempt with
// no discovery.
TEST_F(LoginRoadTest, UnopenedDatabaseEndsTheLogin) {
    databaseOpens = false;
    EXPECT_EQ(road.Run(), LoginEnding::NoDatabase);
    EXPECT_FALSE(has("discoverServer"));
    EXPECT_TRUE(has("box:Application was unable to open its master database.|1|Zentor Platform"));
}

TEST_F(LoginRoadTest, ShortOrRefusedAnswersNeverLogInAgainstEarlierValues) {
    // An earlier attempt left matching credentials behind.
    ASSERT_EQ(road.Run(), LoginEnding::LoggedIn);
    // The first run left DEMO and SECRET1 in the session, equal to what is typed. If the road
    // compared credentials after one of these answers, the old values would let the user in.
    for (const char* answer : {"", "OK", "ERROR", "2FA", "IP-2FA", "a|b|c"}) {
        journal.calls.clear();
        window.open = true;
        fetch.answer = QString::fromLatin1(answer);
        const LoginEnding ending = road.Run();
        // Answers of up to five characters count as no real reply, except the word 2FA. So
        // "a|b|c", exactly five long, is short, while "IP-2FA" with six reaches the parser and is
        // rejected.
        const bool isShort = fetch.answer != QLatin1String("2FA") && fetch.answer.size() <= 5;
        EXPECT_EQ(ending, isShort ? LoginEnding::ShortAnswer : LoginEnding::AnswerRejected) << answer;
        EXPECT_FALSE(has("log:Login Successful")) << answer;
        EXPECT_FALSE(has("getLoginMenu")) << answer;
        EXPECT_FALSE(has("closeWindow")) << answer;
        // The flag has to move both ways in this loop: down after the login above, up again at
        // "2FA", and down once more at "a|b|c".
        EXPECT_EQ(flags.ServerReached, !isShort) << answer;
        EXPECT_EQ(has("log:Application was unable to connect with server."), isShort) << answer;
        EXPECT_TRUE(window.open);
        EXPECT_FALSE(window.busy);
    }
}

TEST_F(LoginRoadTest, EmptyBoxesEndWithAWarningAndTheFocusInTheBox) {
    // Blanks alone count as empty, so the user ID is trimmed before the check.
    window.userId = QStringLiteral("   ");
    EXPECT_EQ(road.Run(), LoginEnding::EmptyUserId);
    EXPECT_TRUE(has("box:Please enter username! |2|Zentor Platform"));
    EXPECT_TRUE(has("focus:user"));

    journal.calls.clear();
    window.userId = QStringLiteral("DEMO");
    window.password = QString();
    EXPECT_EQ(road.Run(), LoginEnding::EmptyPassword);
    EXPECT_TRUE(has("box:Please enter password! |2|Zentor Platform"));
    EXPECT_TRUE(has("focus:password"));
    // An attempt stopped at an empty box is not a failed login: the count stays at 0 and no status
    // is written.
    EXPECT_EQ(road.LoginFailureCount(), 0);
    EXPECT_EQ(status(), QStringLiteral("-"));
}

TEST_F(LoginRoadTest, AnswerWithoutCredentialsEndsQuietly) {
    // The answer has the right number of fields but no user or password in it. That gets an ending
    // of its own and is not logged as a failed login.
    fetch.answer = answerFor(QString(), QString());
    EXPECT_EQ(road.Run(), LoginEnding::NoCredentials);
    EXPECT_FALSE(has("log:Login Failed"));
}

TEST_F(LoginRoadTest, EveryThirdWrongCredentialClosesTheWindow) {
    window.password = QStringLiteral("wrong");
    // The third failure closes the window and sets the count back to 0, so the fourth starts again
    // at 1.
    const int expectedCount[] = {1, 2, 0, 1};
    for (int attempt = 0; attempt < 4; ++attempt) {
        journal.calls.clear();
        window.open = true;
        // Other endings in between do not count.
        serverAnswers = false;
        road.Run();
        serverAnswers = true;
        EXPECT_EQ(road.Run(), LoginEnding::WrongCredentials);
        EXPECT_EQ(road.LoginFailureCount(), expectedCount[attempt]);
        EXPECT_EQ(window.open, attempt != 2) << attempt;
        EXPECT_TRUE(has("log:Login Failed"));
        EXPECT_TRUE(has("log:Invalid username/password, use 'Forgot password'"));
        EXPECT_TRUE(has("box:Invalid username/password, use 'Forgot password'|1|Zentor Platform"));
        EXPECT_TRUE(has("focus:password+all"));
        // The run without a server had just lowered both flags; a wrong password still means that
        // the server answered, so they are up again.
        EXPECT_TRUE(flags.ClockSet && flags.ServerReached);
    }
    window.open = true;
    window.password = QStringLiteral("secret1");
    // The password is right this time, but the user is not: both must match.
    window.userId = QStringLiteral("someone");
    EXPECT_EQ(road.Run(), LoginEnding::WrongCredentials);
}

TEST_F(LoginRoadTest, OverdueUpdateEndsTheRoadAfterSevenDays) {
    // Released 01/01/2026 (46023); the server date 46031 is 8 days later, 46030 is 7 days later.
    fetch.answer =
        answerFor("DEMO", "SECRET1", {}, QStringLiteral("4.1"), QStringLiteral("01/01/2026 09:00:00"));
    serverClock = 46031.5;
    EXPECT_EQ(road.Run(), LoginEnding::UpdateOverdue);
    // The update window comes up after the splash and login windows are hidden.
    EXPECT_GT(journal.at("showUpdateWindow"), journal.at("hideSplashAndLoginWindow"));
    EXPECT_TRUE(has("log:New update available  4.1"));
    EXPECT_TRUE(has("showLoginWindowUnowned"));
    EXPECT_FALSE(has("getLoginMenu"));

    journal.calls.clear();
    // Whole days decide. From the release at 46023.375 to 46030.99 is about 7.6 days, which still
    // counts as 7, so the login goes through and the update is merely offered.
    serverClock = 46030.99;
    EXPECT_EQ(road.Run(), LoginEnding::LoggedIn);
    EXPECT_TRUE(has("showUpdateWindow"));
}

TEST_F(LoginRoadTest, AdminMessageShownAtTheEndOfEveryAttempt) {
    fetch.answer = answerFor("DEMO", "SECRET1", QStringLiteral("  Holiday tomorrow "));
    window.password = QStringLiteral("wrong");
    EXPECT_EQ(road.Run(), LoginEnding::WrongCredentials);
    // The message is trimmed and shown in a box without a title, after everything else the attempt
    // did, whether the login failed or succeeded.
    EXPECT_EQ(journal.calls.last(), QStringLiteral("box:Holiday tomorrow|3|"));
    EXPECT_EQ(journal.calls[journal.calls.size() - 2], QStringLiteral("log:Admin Message: Holiday tomorrow"));

    journal.calls.clear();
    window.password = QStringLiteral("secret1");
    EXPECT_EQ(road.Run(), LoginEnding::LoggedIn);
    EXPECT_EQ(journal.calls.last(), QStringLiteral("box:Holiday tomorrow|3|"));
}

TEST_F(LoginRoadTest, ClosingTheWindowWhileWaitingAbandonsTheLogin) {
    // The window is closed from inside the request, and the answer that then arrives is a valid
    // one. The road must look at the window again after waiting, or it would log in a user who has
    // gone.
    fetch.whileWaiting = [this] {
        window.open = false;
        // The button is disabled while the road runs; a second click does nothing.
        EXPECT_EQ(road.Run(), LoginEnding::AlreadyRunning);
    };
    EXPECT_EQ(road.Run(), LoginEnding::Abandoned);
    EXPECT_FALSE(has("log:Login Successful"));
    EXPECT_FALSE(has("getLoginMenu"));
}

}  // namespace
}  // namespace zentor
