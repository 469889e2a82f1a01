/*
 * Tests the browser window on two levels. The first tests pass commands directly to a window in
 * this process and check its address box, bar, layout and error message without a working browser.
 * The last fixture starts the real host program on a temporary data root and drives it through a
 * link whose server name is derived from that root. There a market simulator plays the broker's
 * site, and since pages load in their own time, the tests poll the address box until the expected
 * address appears.
 */
#include "tests/support/MarketSim.h"
#include "webview/BrowserLayout.h"
#include "webview/WebViewLink.h"
#include "webview/frmBrowser.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QLocalServer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace zentor;
using namespace zentor::webview;
using std::chrono::milliseconds;

namespace {

// The window without its browser: commands, the address box and the layout.
class HostWindow : public ::testing::Test {
protected:
    // Declared before the window, which takes its path as the data root while being built.
    QTemporaryDir root;
    QStringList messages;
    // Messages are collected as "caption|text" instead of being shown, so a test can also check
    // that none appeared.
    frmBrowser window{root.path(), [this](const QString& caption, const QString& text) {
                          messages << caption + QLatin1Char('|') + text;
                      }};
};

TEST_F(HostWindow, CommandsSetTheAddressBoxBeforeTheBrowserExists) {
    EXPECT_EQ(window.LinkItemText(QStringLiteral("txtAddress")), frmBrowser::DefaultStartAddress());

    window.Form_LinkExecute(QStringLiteral("openURL#https://login.example/?a=1#frag"));
    EXPECT_EQ(window.RequestedAddress(), QStringLiteral("https://login.example/?a=1#frag"));
    EXPECT_EQ(window.LinkItemText(QStringLiteral("txtAddress")),
              QStringLiteral("https://login.example/?a=1#frag"));
    // No browser yet: the navigation waits for it.
    EXPECT_TRUE(window.binding().navigationPending);
    // The address is kept whole, with query and fragment; only the first # separates the command
    // from its argument.
    EXPECT_EQ(window.binding().pendingAddress, QStringLiteral("https://login.example/?a=1#frag"));

    // Names are matched exactly, including case, and the # is required: "openURL" alone is
    // ignored, while "openURL#" further down is a valid command with an empty address and clears
    // the box.
    for (const char* ignored : {"OPENURL#https://other.example/", "Open", "openURL", "Navigate#x"}) {
        window.Form_LinkExecute(QString::fromUtf8(ignored));
        EXPECT_EQ(window.RequestedAddress(), QStringLiteral("https://login.example/?a=1#frag")) << ignored;
    }

    window.Form_LinkExecute(QStringLiteral("openURL#"));
    EXPECT_EQ(window.LinkItemText(QStringLiteral("txtAddress")), QString());
    EXPECT_EQ(window.LinkItemText(QStringLiteral("other")), QString());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(HostWindow, WorkstationModeShowsTheBarAtTheNextLayoutPass) {
    // The mode carries over from step to step, so the order matters. "maybe" comes after True and
    // the empty value after 0, so these two steps show that the mode does not flip. Any case of
    // true works, and 7 counts as true.
    const std::pair<const char*, bool> steps[] = {{"Workstation#True", true}, {"Workstation#maybe", true},
                                                  {"Workstation#0", false},   {"Workstation#", false},
                                                  {"Workstation#true", true}, {"Workstation#False", false},
                                                  {"Workstation#7", true}};
    for (const auto& [command, mode] : steps) {
        window.Form_LinkExecute(QString::fromUtf8(command));
        EXPECT_EQ(window.WorkstationMode(), mode) << command;
    }

    auto* bar = window.findChild<QWidget*>(QStringLiteral("PicBox"));
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("txtAddress"));
    auto* go = window.findChild<QPushButton*>(QStringLiteral("cmdNavigate"));
    auto* panel = window.findChild<QWidget*>(QStringLiteral("PicWv"));
    ASSERT_TRUE(bar && box && go && panel);
    // Runs a layout pass by hand, as the window is never shown in this test. For the same reason
    // visibility is asked relative to the window.
    window.Form_Resize();
    EXPECT_TRUE(bar->isVisibleTo(&window));
    const QRect screen = window.screen()->geometry();
    // The layout works in twips, so the screen size is converted on the way in and each expected
    // value back to pixels.
    const BrowserLayout expected =
        LayOutBrowser(screen.width() * kTwipsPerPixel, screen.height() * kTwipsPerPixel, 0, 0, true);
    EXPECT_EQ(window.width(), TwipsToPixels(expected.outer.width));
    EXPECT_EQ(box->width(), TwipsToPixels(expected.addressBoxWidth));
    EXPECT_EQ(go->x(), TwipsToPixels(expected.goButtonLeft));
    EXPECT_EQ(panel->y(), TwipsToPixels(560));

    window.Form_LinkExecute(QStringLiteral("Workstation#False"));
    EXPECT_TRUE(bar->isVisibleTo(&window));  // unchanged until the next pass
    window.Form_Resize();
    EXPECT_FALSE(bar->isVisibleTo(&window));
    // The panel starts at 560 twips below the bar and at 60 without it, so hiding the bar gives
    // its 500 twips to the page.
    EXPECT_EQ(panel->y(), TwipsToPixels(60));
}

TEST_F(HostWindow, AResizeByTheUserIsUndone) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Taken once the window is exposed, when its own placement is done; the resize below must end
    // at exactly this geometry.
    const QRect placed = window.geometry();
    window.resize(200, 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.geometry(), placed);
    const QRect screen = window.screen()->geometry();
    EXPECT_EQ(placed.center().x(), screen.center().x());
}

TEST(HostWindowStart, AProfileFolderThatCannotBeMadeLeavesTheWindowWithoutABrowser) {
    QStringList messages;
    // No folder can be created under /proc, so preparing the browser's profile fails reliably,
    // whatever rights the test runs with.
    frmBrowser window(QStringLiteral("/proc/no-such-folder"),
                      [&messages](const QString& caption, const QString& text) {
                          messages << caption + QLatin1Char('|') + text;
                      });
    window.Form_Load();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error|Failed to create Edge environment")});
    // Started but not ready records that the attempt was made and failed. The timer call below
    // must not try again, which would add a second message.
    EXPECT_TRUE(window.WebViewStarted());
    EXPECT_FALSE(window.WebViewReady());
    window.Form_LinkExecute(QStringLiteral("openURL#http://127.0.0.1:1/"));
    window.Timer_Webview_Timer();
    EXPECT_EQ(window.LinkItemText(QStringLiteral("txtAddress")), QStringLiteral("http://127.0.0.1:1/"));
    EXPECT_EQ(messages.size(), 1);
}

// The program itself, started for a data root of its own and driven over its link.
class HostProgram : public ::testing::Test {
protected:
    // The simulator starts first, then the host. If an assertion fails here, the test body is
    // skipped but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(sim.start()) << qPrintable(sim.errorText());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Chromium's sandbox often cannot start in containers or under root, so the child process
        // runs without it.
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        host.setProcessEnvironment(environment);
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start(QStringLiteral(ZENTOR_WEBVIEW_PROGRAM), {QStringLiteral("--home"), root.path()});
        ASSERT_TRUE(host.waitForStarted(10000));
        // A started process does not yet listen on its link, so the server is polled for up to 20
        // seconds; the assertion after the loop decides whether it came up.
        const QDeadlineTimer deadline(20000);
        while (!LinkClient::HostAnswers(name, milliseconds(200)) && !deadline.hasExpired()) QTest::qWait(100);
        ASSERT_TRUE(link.Link(name, milliseconds(2000)));
    }
    void TearDown() override {
        link.Unlink();
        host.kill();
        host.waitForFinished(10000);
        // A killed host cannot clean up after itself, so a socket file it may have left is removed
        // here.
        QLocalServer::removeServer(name);
    }

    // A host busy past the time-out drops the link; it is opened again for the next question.
    QString address() {
        if (!link.IsLinked()) link.Link(name, milliseconds(2000));
        // A time-out gives an empty string, so the conditions passed to waitForAddress must treat
        // empty as not there yet.
        return link.Request(QStringLiteral("txtAddress"), milliseconds(3000)).value_or(QString());
    }
    bool execute(const QString& command) {
        if (!link.IsLinked()) link.Link(name, milliseconds(2000));
        return link.Execute(command, milliseconds(2000));
    }

    // Polls the address box until it satisfies the test or 30 s have passed.
    template <typename Test>
    QString waitForAddress(Test test) {
        const QDeadlineTimer deadline(30000);
        QString current = address();
        while (!test(current) && !deadline.hasExpired()) {
            QTest::qWait(200);
            current = address();
        }
        // On a time-out the last address is returned as well, so the caller's own check fails and
        // prints where the browser stopped.
        return current;
    }

    test::MarketSim sim;
    QTemporaryDir root;
    // Derived from the temporary folder, so it must follow root; each test gets a server name of
    // its own.
    QString name = HostServerName(root.path());
    QProcess host;
    LinkClient link;
};

TEST_F(HostProgram, FollowsTheBrokersRedirectAndReportsTheReturnAddress) {
    ASSERT_TRUE(execute(QStringLiteral("Workstation#True")));
    const QString login = sim.httpBase() + QStringLiteral("/flattrade/auth/?app_key=SIMKEY");
    ASSERT_TRUE(execute(QStringLiteral("openURL#") + login));
    // The login address has /auth/ in its path and not /api/login/, so the wait cannot end before
    // the redirect.
    const QString returned =
        waitForAddress([](const QString& a) { return a.contains(QStringLiteral("/api/login/")); });
    EXPECT_TRUE(returned.startsWith(sim.httpBase() + QStringLiteral("/api/login/flattrade?code=FT")))
        << qPrintable(returned);
    EXPECT_TRUE(returned.endsWith(QStringLiteral("&client=SIMCLIENT"))) << qPrintable(returned);
    // The browser keeps its profile in the data root.
    EXPECT_TRUE(QFileInfo(root.path() + QStringLiteral("/userdata")).isDir());

    // An address without a scheme is opened as http.
    const QString bare = sim.httpBase().mid(7) + QStringLiteral("/api/login/plain");
    ASSERT_TRUE(execute(QStringLiteral("openURL#") + bare));
    const QString opened =
        waitForAddress([](const QString& a) { return a.startsWith(QStringLiteral("http://")); });
    EXPECT_EQ(opened.toStdString(), QString(QStringLiteral("http://") + bare).toStdString());
}

TEST_F(HostProgram, ASecondCopyForTheSameRootEndsAtOnce) {
    QProcess second;
    // The same environment and data root as the running host, so both copies want the same server
    // name.
    second.setProcessEnvironment(host.processEnvironment());
    second.start(QStringLiteral(ZENTOR_WEBVIEW_PROGRAM), {QStringLiteral("--home"), root.path()});
    ASSERT_TRUE(second.waitForFinished(20000));
    // Finding a host already running is a normal end and not an error, and the first copy must go
    // on answering.
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(link.Request(QStringLiteral("txtAddress"), milliseconds(3000)).has_value());
}

}  // namespace
