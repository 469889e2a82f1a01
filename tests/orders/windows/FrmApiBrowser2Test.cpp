#include "components/services/messagelog/MessageLog.h"
#include "orders/BrokerBridge.h"
#include "orders/BrokerTable.h"
#include "orders/windows/FrmApiBrowser2.h"
#include "orders/windows/MdlAppsTaskExcluding.h"
#include "orders/windows/WebLoginRedirect.h"
#include "tests/support/ClockPump.h"
#include "tests/support/MarketSim.h"
#include "tests/support/TempRoot.h"
#include "tests/webview/StandInHost.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

using namespace zentor;

namespace {

const QString kDate = QStringLiteral("13/12/2026 10:00:00");
const QString kLogin = QStringLiteral("https://auth.example/?app_key=KEY");

// The window's world: a session, the broker table, a data root, a manual clock and what the window
// hands back (connect calls and notices).
class WebLoginWindow : public ::testing::Test {
protected:
    WebLoginWindow() {
        table.RedirectKey[BrokerIds::Flattrade] = QStringLiteral("code=");
        table.RedirectKey[BrokerIds::Nuvama] = QStringLiteral("request_id=");
        session.WebAuthState = 2;
    }
    void TearDown() override { QLocalServer::removeServer(webview::HostServerName(root.root().root())); }

    std::unique_ptr<FrmApiBrowser2> window(const QString& hostProgram,
                                           std::int16_t broker = BrokerIds::Flattrade) {
        auto made = std::make_unique<FrmApiBrowser2>(FrmApiBrowser2::Services{
            session, table, root.root().root(), hostProgram, QStringLiteral("vendor.example"), *clock, pump,
            messages, [] { return kDate; },
            [this](const QString& command, std::int16_t key) {
                connects << command + QLatin1Char('/') + QString::number(key);
                if (onConnect) onConnect();
            },
            [this](const QString& text) { notices << text; }});
        made->UrlAddress = kLogin;
        made->Auth_BrokerID = broker;
        made->Auth_BrokerName =
            broker == BrokerIds::Nuvama ? QStringLiteral("NUVAMA") : QStringLiteral("FLATTRADE");
        return made;
    }
    QStringList events() {
        const QString text =
            QString::fromUtf8(test::TempRoot::readAll(root.path(QStringLiteral("Logs/Eventes.txt"))));
        return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    test::TempRoot root;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    test::ClockPump pump{clock};
    MessageLog messages{root.root().root()};
    BrokerSession session;
    BrokerTable table;
    QStringList connects;
    QStringList notices;
    std::function<void()> onConnect;
};

TEST_F(WebLoginWindow, OpensTheLoginPageAndHandsTheRedirectBack) {
    test::StandInHost host(webview::HostServerName(root.root().root()));
    auto login = window(QStringLiteral("/bin/true"));
    QSignalSpy unloaded(login.get(), &FrmApiBrowser2::unloaded);
    login->Form_Load();
    EXPECT_TRUE(login->TimerRunning());
    EXPECT_FALSE(login->isVisible());

    // Still on the login page (and on the broker's other pages): nothing is taken. The tick's
    // request is answered after the commands before it were handled.
    login->Timer_Webview_Timer();
    EXPECT_EQ(host.commands(),
              (QStringList{QStringLiteral("Workstation#True"), QStringLiteral("openURL#") + kLogin}));
    EXPECT_EQ(login->Address(), kLogin);
    host.setAddress(QStringLiteral("https://auth.example/step2?qrcode=123456789012"));
    login->Timer_Webview_Timer();
    EXPECT_EQ(session.WebAuthState, 2);
    EXPECT_FALSE(session.WebAuthRedirected);
    EXPECT_TRUE(connects.isEmpty());

    const QString back =
        QStringLiteral("https://vendor.example/api/login/flattrade?code=ABCDEFGHIJKLMN&client=C1");
    host.setAddress(back);
    onConnect = [this] {
        // What the bridge finds when the connect comes back.
        EXPECT_EQ(session.WebAuthState, 3);
        session.WebAuthDone = true;
        session.WebAuthState = 0;
    };
    login->Timer_Webview_Timer();
    EXPECT_EQ(connects, QStringList{QStringLiteral("connect/1")});
    EXPECT_TRUE(session.WebAuthRedirected);
    EXPECT_EQ(session.WebAuthAddress, back);
    EXPECT_FALSE(login->TimerRunning());
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_TRUE(notices.isEmpty());
    // The host is ended before the connect and again at the unload; neither finds one left.
    EXPECT_EQ(events(),
              QStringList(2, kDate + QStringLiteral(": ZentorWebView - Target process not run in task.")));
}

TEST_F(WebLoginWindow, AReturnWithoutACodeResetsTheConnectAndTellsTheTrader) {
    test::StandInHost host(webview::HostServerName(root.root().root()));
    auto login = window(QStringLiteral("/bin/true"));
    login->Form_Load();
    login->Timer_Webview_Timer();
    host.setAddress(QStringLiteral("https://vendor.example/api/login/flattrade?error=access_denied"));
    login->Timer_Webview_Timer();
    EXPECT_TRUE(connects.isEmpty());
    EXPECT_EQ(session.WebAuthState, 0);
    EXPECT_FALSE(session.WebAuthRedirected);
    EXPECT_TRUE(session.WebAuthAddress.isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.front().startsWith(QStringLiteral("FLATTRADE web login returned no login code")));
    EXPECT_FALSE(login->TimerRunning());
}

TEST_F(WebLoginWindow, ACodeTheBridgeCannotUseResetsTheConnect) {
    test::StandInHost host(webview::HostServerName(root.root().root()));
    auto login = window(QStringLiteral("/bin/true"), BrokerIds::Nuvama);
    login->Form_Load();
    login->Timer_Webview_Timer();
    host.setAddress(QStringLiteral("https://nuvama.example/cb?request_id=R1"));
    onConnect = [this] { session.WebAuthCode = QStringLiteral("R1"); };  // taken, but not good enough
    login->Timer_Webview_Timer();
    EXPECT_EQ(connects, QStringList{QStringLiteral("connect/1")});
    EXPECT_EQ(session.WebAuthState, 0);
    EXPECT_TRUE(session.WebAuthCode.isEmpty());
    EXPECT_FALSE(session.WebAuthRedirected);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.front().startsWith(QStringLiteral("NUVAMA web login returned no usable login code")));
}

TEST_F(WebLoginWindow, ALostLinkIsOpenedAgainOnTheNextTick) {
    const QString name = webview::HostServerName(root.root().root());
    auto host = std::make_unique<test::StandInHost>(name);
    auto login = window(QStringLiteral("/bin/true"));
    login->Form_Load();
    login->Timer_Webview_Timer();
    host.reset();
    login->Timer_Webview_Timer();
    EXPECT_FALSE(login->Linked());

    host = std::make_unique<test::StandInHost>(name);
    host->setAddress(QStringLiteral("https://vendor.example/api/login/flattrade?code=ABCDEFGHIJKLMN"));
    login->Timer_Webview_Timer();
    EXPECT_EQ(connects, QStringList{QStringLiteral("connect/1")});
}

TEST_F(WebLoginWindow, AHostThatNeverAnswersGetsNoCommands) {
    auto login = window(QStringLiteral("/bin/true"));
    const auto started = clock->monotonic();
    login->Form_Load();
    // Ten looks with a pause after each, then the three command pauses.
    const auto waited = clock->monotonic() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(10 * 500 + 3 * 100));
    EXPECT_LT(waited, std::chrono::milliseconds(10 * 500 + 3 * 100 + 100));
    EXPECT_FALSE(login->Linked());
    EXPECT_TRUE(login->TimerRunning());
    login->Timer_Webview_Timer();
    EXPECT_TRUE(connects.isEmpty());
    EXPECT_TRUE(notices.isEmpty());
}

// A host slower to start than the looks (a busy machine, Chromium's first start) still gets the
// login page once it answers: the opening commands wait for it instead of being dropped, which
// left the trader waiting for a login that never came.
TEST_F(WebLoginWindow, AHostThatAnswersAfterTheLooksStillOpensTheLoginPage) {
    auto login = window(QStringLiteral("/bin/true"));
    login->Form_Load();
    EXPECT_FALSE(login->Linked());
    login->Timer_Webview_Timer();

    test::StandInHost host(webview::HostServerName(root.root().root()));
    login->Timer_Webview_Timer();
    login->Timer_Webview_Timer();  // its request is answered after the commands were handled
    EXPECT_EQ(host.commands(),
              (QStringList{QStringLiteral("Workstation#True"), QStringLiteral("openURL#") + kLogin}));
    host.setAddress(QStringLiteral("https://vendor.example/api/login/flattrade?code=ABCDEFGHIJKLMN"));
    login->Timer_Webview_Timer();
    EXPECT_EQ(connects, QStringList{QStringLiteral("connect/1")});
    // Sent once: the next ticks only read the address.
    EXPECT_EQ(host.commands().size(), 2);
}

TEST_F(WebLoginWindow, AMissingHostProgramIsToldToTheTrader) {
    auto login = window(root.path(QStringLiteral("Data/ZentorWebView")));
    login->Form_Load();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.front().contains(root.path(QStringLiteral("Data/ZentorWebView"))));
    EXPECT_FALSE(login->TimerRunning());
    EXPECT_EQ(session.WebAuthState, 0);
}

// An environment variable set for a test's length.
class WebLoginEnvironment {
public:
    WebLoginEnvironment(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~WebLoginEnvironment() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// The user's run-time folder deep in a long path (a container's, a desktop's of a long user name):
// a socket path in it passes the 107 bytes a socket's path may hold. The web login still speaks to
// its host, through a short private folder; where no short folder is to be had either, the trader
// is told so in red at once, instead of "Waiting for ... to complete" again and again.
TEST_F(WebLoginWindow, ALongRunTimeFolderStillReachesTheHostOrIsToldInRed) {
    QTemporaryDir deep;
    const QString longFolder = deep.path() + QLatin1Char('/') + QString(100, QLatin1Char('r'));
    ASSERT_TRUE(QDir().mkpath(longFolder));
    ASSERT_TRUE(QFile::setPermissions(longFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const WebLoginEnvironment runtime("XDG_RUNTIME_DIR", QFile::encodeName(longFolder));
    {
        test::StandInHost host(webview::HostServerName(root.root().root()));
        auto login = window(QStringLiteral("/bin/true"));
        login->Form_Load();
        EXPECT_TRUE(login->TimerRunning());
        login->Timer_Webview_Timer();
        EXPECT_EQ(host.commands(),
                  (QStringList{QStringLiteral("Workstation#True"), QStringLiteral("openURL#") + kLogin}));
        EXPECT_TRUE(notices.isEmpty());
        login->Form_Unload();
    }
    const WebLoginEnvironment temporary("TMPDIR", QFile::encodeName(longFolder));
    auto login = window(QStringLiteral("/bin/true"));
    login->Form_Load();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.front().contains(QStringLiteral("longer than 107 bytes"))) << notices.front().toStdString();
    EXPECT_FALSE(login->TimerRunning());
    EXPECT_EQ(session.WebAuthState, 0);
    const QString errors =
        QString::fromUtf8(test::TempRoot::readAll(root.path(QStringLiteral("Logs/Error.txt"))));
    EXPECT_TRUE(errors.contains(QStringLiteral("local socket is longer than 107 bytes"))) << errors.toStdString();
}

#ifdef ZENTOR_WEBVIEW_PROGRAM
// The whole road on the real host program: marketsim's login page sends the browser back to the
// vendor's return address with a code.
TEST(WebLoginOnTheHost, TheRedirectOfTheLoginPageReachesTheConnect) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    test::MarketSim sim;
    ASSERT_TRUE(sim.start()) << qPrintable(sim.errorText());
    test::TempRoot root;
    SystemClock clock;
    QtEventPump pump;
    MessageLog messages(root.root().root());
    BrokerSession session;
    session.WebAuthState = 2;
    BrokerTable table;
    table.RedirectKey[BrokerIds::Flattrade] = QStringLiteral("code=");
    QStringList connects;
    QStringList notices;
    std::vector<std::uint32_t> hostsAtConnect{1};
    FrmApiBrowser2 login({session, table, root.root().root(), QStringLiteral(ZENTOR_WEBVIEW_PROGRAM),
                          sim.httpBase().mid(7), clock, pump, messages, [] { return kDate; },
                          [&](const QString& command, std::int16_t key) {
                              connects << command + QLatin1Char('/') + QString::number(key);
                              hostsAtConnect = MdlAppsTaskExcluding::FindHostProcesses(
                                  QStringLiteral("ZentorWebView"), root.root().root());
                              session.WebAuthDone = true;
                          },
                          [&](const QString& text) { notices << text; }});
    login.UrlAddress = sim.httpBase() + QStringLiteral("/flattrade/auth/?app_key=SIMKEY");
    login.Auth_BrokerID = BrokerIds::Flattrade;
    login.Auth_BrokerName = QStringLiteral("FLATTRADE");
    login.Form_Load();
    ASSERT_TRUE(login.Linked());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !connects.isEmpty() || !notices.isEmpty(); }, 60000));

    EXPECT_EQ(connects, QStringList{QStringLiteral("connect/1")});
    EXPECT_TRUE(notices.isEmpty()) << qPrintable(notices.join(QLatin1Char('\n')));
    EXPECT_EQ(session.WebAuthState, 3);
    EXPECT_TRUE(session.WebAuthRedirected);
    EXPECT_TRUE(session.WebAuthAddress.startsWith(sim.httpBase() + QStringLiteral("/api/login/flattrade?")))
        << qPrintable(session.WebAuthAddress);
    const QString code = WebLoginRedirect::CodeOf(session.WebAuthAddress, QStringLiteral("code="));
    EXPECT_EQ(code.size(), 18);
    EXPECT_TRUE(code.startsWith(QStringLiteral("FT")));
    // The host was ended before the connect was called.
    EXPECT_TRUE(hostsAtConnect.empty());
    const QString events =
        QString::fromUtf8(test::TempRoot::readAll(root.path(QStringLiteral("Logs/Eventes.txt"))));
    EXPECT_TRUE(events.contains(QStringLiteral(": Process terminated - "))) << qPrintable(events);
    EXPECT_TRUE(events.endsWith(QStringLiteral(": ZentorWebView - Target process not run in task.\r\n")));
    QLocalServer::removeServer(webview::HostServerName(root.root().root()));
}
#endif

}  // namespace
