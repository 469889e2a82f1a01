/*
 * Checks how a browser window is driven from outside: command texts are split into verb and
 * argument, boolean texts and addresses are read, the window is laid out in twips, and a client
 * talks to a host over a named local link. The first four tests are plain calls on values. The
 * link tests share a fixture that derives the server name from a temporary directory; they start a
 * host, or leave it out, and judge the link by what the client's calls return.
 */
#include "tests/webview/StandInHost.h"
#include "webview/BrowserLayout.h"
#include "webview/HostCommands.h"
#include "webview/WebViewLink.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLocalServer>
#include <QStringList>
#include <QTemporaryDir>

using namespace zentor;
using namespace zentor::webview;
using std::chrono::milliseconds;

namespace {

struct CommandCase {
    const char* command;
    HostVerb verb;
    const char* argument;
};

TEST(HostCommandReading, VerbBeforeTheFirstHashExactlyArgumentAfterIt) {
    // The cut is at the first hash, so the fragment in the first row stays in the argument. Verbs
    // match by exact case and untrimmed: OPEN and a leading space both give None, yet the argument
    // is still read. A bare Open has no hash and is None too.
    const CommandCase cases[] = {
        {"Open#https://a.example/x#frag", HostVerb::Open, "https://a.example/x#frag"},
        {"openURL#http://b.example/?code=1", HostVerb::OpenUrl, "http://b.example/?code=1"},
        {"Workstation#True", HostVerb::Workstation, "True"},
        {"openURL#  spaced ", HostVerb::OpenUrl, "  spaced "},
        {"OPEN#http://c.example/", HostVerb::None, "http://c.example/"},
        {"openurl#http://c.example/", HostVerb::None, "http://c.example/"},
        {" Open#x", HostVerb::None, "x"},
        {"Open", HostVerb::None, ""},
        {"#x", HostVerb::None, "x"},
        {"", HostVerb::None, ""},
    };
    for (const CommandCase& c : cases) {
        const HostCommand parsed = ParseHostCommand(QString::fromUtf8(c.command));
        EXPECT_EQ(parsed.verb, c.verb) << c.command;
        EXPECT_EQ(parsed.argument, QString::fromUtf8(c.argument)) << c.command;
    }
}

TEST(HostCommandReading, BooleanTexts) {
    // A number must fill the whole text and is true unless zero, so 2.5 is true while 1x has no
    // value. No value is kept apart from false, so a caller can tell an unreadable text from a
    // "no".
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"True", true},     {"true", true},        {"TRUE", true},       {"False", false}, {"false", false},
        {"0", false},       {"1", true},           {"-1", true},         {"2.5", true},    {"0.0", false},
        {"", std::nullopt}, {"yes", std::nullopt}, {"1x", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ReadBooleanText(QString::fromUtf8(text)), expected) << text;
    }
}

TEST(HostCommandReading, SchemeRule) {
    EXPECT_EQ(NavigationAddress(QStringLiteral("HTTP://X.EXAMPLE/")), QStringLiteral("HTTP://X.EXAMPLE/"));
    EXPECT_EQ(NavigationAddress(QStringLiteral("https://x.example/")), QStringLiteral("https://x.example/"));
    EXPECT_EQ(NavigationAddress(QStringLiteral("x.example/a")), QStringLiteral("http://x.example/a"));
    // Only http and https count as a scheme here: an ftp address gets the prefix like a bare host
    // name, and so does an empty text.
    EXPECT_EQ(NavigationAddress(QStringLiteral("ftp://x.example/")),
              QStringLiteral("http://ftp://x.example/"));
    EXPECT_EQ(NavigationAddress(QString()), QStringLiteral("http://"));
}

TEST(BrowserLayoutRule, SeventyPercentCentredWithAndWithoutTheBar) {
    // A 1920 x 1080 screen: 28800 x 16200 twips; a frame of 8 px across and 31 px down.
    const BrowserLayout bare = LayOutBrowser(28800, 16200, 120, 465, false);
    // 70% of 28800 is 20160 and of 16200 is 11340. Half of the remainder centres the window:
    // (28800 - 20160) / 2 = 4320 and (16200 - 11340) / 2 = 2430.
    EXPECT_EQ(bare.outer.width, 20160);
    EXPECT_EQ(bare.outer.height, 11340);
    EXPECT_EQ(bare.outer.left, 4320);
    EXPECT_EQ(bare.outer.top, 2430);
    EXPECT_FALSE(bare.addressBarShown);
    EXPECT_EQ(bare.viewPanel.left, 60);
    EXPECT_EQ(bare.viewPanel.top, 60);
    EXPECT_EQ(bare.viewPanel.width, 20160 - 120 - 120);
    EXPECT_EQ(bare.viewPanel.height, 11340 - 465 - 100);

    // The bar moves the page down by 500 twips, from 60 to 560, and takes the same 500 from its
    // height, 10775 to 10275, so the bottom edge stays put. The button's 18850 is 1200 plus the
    // box width of 17600 plus 50.
    const BrowserLayout bar = LayOutBrowser(28800, 16200, 120, 465, true);
    EXPECT_TRUE(bar.addressBarShown);
    EXPECT_EQ(bar.viewPanel.top, 560);
    EXPECT_EQ(bar.viewPanel.height, 11340 - 465 - 600);
    EXPECT_EQ(bar.addressBoxWidth, 20160 - 2560);
    EXPECT_EQ(bar.goButtonLeft, 1200 + 20160 - 2560 + 50);

    // A size that would come out negative keeps the old one.
    const BrowserLayout tiny = LayOutBrowser(100, 100, 0, 0, true);
    // 70% of 100 is 70, less than the 120 and the 2560 taken off, so both widths would be negative
    // and come back as the marker -1.
    EXPECT_EQ(tiny.viewPanel.width, -1);
    EXPECT_EQ(tiny.addressBoxWidth, -1);
}

class CommandLink : public ::testing::Test {
protected:
    // Runs after the hosts in the test body are destroyed. On Unix a crashed server can leave its
    // socket file behind, which would block the name.
    void TearDown() override { QLocalServer::removeServer(name); }
    QTemporaryDir root;
    // Must stay below root: members are built in order, and the name is made from root's path.
    QString name = HostServerName(root.path());
};

TEST_F(CommandLink, ExecutesArriveInOrderAndRequestsAnswerTheItem) {
    test::StandInHost host(name);
    ASSERT_EQ(host.listened(), LinkServer::ListenResult::Listening);
    EXPECT_TRUE(LinkClient::HostAnswers(name, milliseconds(1000)));

    LinkClient client;
    ASSERT_TRUE(client.Link(name, milliseconds(1000)));
    EXPECT_EQ(client.Request(QString::fromLatin1(kAddressItem), milliseconds(2000)),
              std::optional<QString>(QStringLiteral("https://start.example/")));
    ASSERT_TRUE(client.Execute(QStringLiteral("Workstation#True"), milliseconds(1000)));
    ASSERT_TRUE(client.Execute(QStringLiteral("openURL#http://x.example/a#b"), milliseconds(1000)));
    // The answer comes after both executes were handled.
    EXPECT_EQ(client.Request(QString::fromLatin1(kAddressItem), milliseconds(2000)),
              std::optional<QString>(QStringLiteral("http://x.example/a#b")));
    EXPECT_EQ(host.commands(), (QStringList{QStringLiteral("Workstation#True"),
                                            QStringLiteral("openURL#http://x.example/a#b")}));
    // An unknown item still gets an answer, which keeps it apart from the empty result of a lost
    // link.
    EXPECT_EQ(client.Request(QStringLiteral("other"), milliseconds(2000)),
              std::optional<QString>(QStringLiteral("?")));

    // A line end inside a command would make two commands of one: it is not sent.
    EXPECT_FALSE(client.Execute(QStringLiteral("openURL#a\nOpen#b"), milliseconds(1000)));
    EXPECT_EQ(host.commands().size(), 2);
}

TEST_F(CommandLink, ASecondHostLeavesTheServingOneInCharge) {
    test::StandInHost first(name);
    ASSERT_EQ(first.listened(), LinkServer::ListenResult::Listening);
    LinkServer second({}, {});
    EXPECT_EQ(second.listen(name), LinkServer::ListenResult::AlreadyServed);
    EXPECT_FALSE(second.isListening());
}

TEST_F(CommandLink, NoHostNoLink) {
    EXPECT_FALSE(LinkClient::HostAnswers(name, milliseconds(200)));
    LinkClient client;
    EXPECT_FALSE(client.Link(name, milliseconds(200)));
    EXPECT_FALSE(client.IsLinked());
    EXPECT_FALSE(client.Execute(QStringLiteral("openURL#x"), milliseconds(200)));
    EXPECT_FALSE(client.Request(QString::fromLatin1(kAddressItem), milliseconds(200)).has_value());
}

TEST_F(CommandLink, AHostThatGoesAwayDropsTheLink) {
    LinkClient client;
    {
        // The inner scope destroys the host while the client, declared outside, lives on with its
        // link.
        test::StandInHost host(name);
        ASSERT_TRUE(client.Link(name, milliseconds(1000)));
    }
    EXPECT_FALSE(client.Request(QString::fromLatin1(kAddressItem), milliseconds(1000)).has_value());
    EXPECT_FALSE(client.IsLinked());
}

}  // namespace
