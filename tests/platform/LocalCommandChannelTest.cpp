/*
 * Checks the text commands passed between local processes: splitting a command into verb and
 * argument, and sending it through a named local socket. The fixture runs a real server in the
 * test's own thread, so commands show up in its list as events are processed. Clients are either
 * sendLocalCommand, which checks a command before sending it, or a raw socket that can send what
 * that function would refuse. Tests wait for the expected count, then let the server settle so
 * that surplus commands would show.
 */
#include "platform/LocalCommandChannel.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>

using namespace zentor;

// The verb is turned to upper case; the argument keeps its case and any later hashes. "#arg" has a
// verb that is empty, while a text without a hash has none and leaves both parts empty.
TEST(LinkCommand, VerbBeforeTheFirstHash) {
    struct Case {
        const char* text;
        bool hasVerb;
        const char* verb;
        const char* argument;
    };
    const Case cases[] = {
        {"SHOW_ZENTOR_PLATFORM#", true, "SHOW_ZENTOR_PLATFORM", ""},
        {"dataserver#CHANGE SERVER", true, "DATASERVER", "CHANGE SERVER"},
        {"DateTime#05/01/2026 09:15:00#x", true, "DATETIME", "05/01/2026 09:15:00#x"},
        {"#arg", true, "", "arg"},
        {"QUOTES", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        const LinkCommand command = parseLinkCommand(QString::fromLatin1(c.text));
        EXPECT_EQ(command.hasVerb, c.hasVerb) << c.text;
        EXPECT_EQ(command.verb, QString::fromLatin1(c.verb)) << c.text;
        EXPECT_EQ(command.argument, QString::fromLatin1(c.argument)) << c.text;
    }
}

namespace {

class CommandChannel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(name));
        QObject::connect(&server, &LocalCommandServer::commandReceived,
                         [this](const QString& c) { received << c; });
    }
    // Running out of time is not reported here; the comparison that follows in the test then fails
    // on the short list.
    void waitFor(int count) {
        QDeadlineTimer deadline(10000);
        while (received.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    }
    // Lets the server take whatever is pending without waiting for a given count.
    static void settle() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The order matters: members are initialised from top to bottom, and the name is made from the
    // path of home.
    QTemporaryDir home;
    QString name = localCommandServerName(QStringLiteral("ZentorTest"), home.path());
    LocalCommandServer server;
    QStringList received;
};

}  // namespace

TEST_F(CommandChannel, CommandsArriveOneLineEach) {
    EXPECT_EQ(sendLocalCommand(name, QStringLiteral("SHOW_ZENTOR_PLATFORM#")), LocalSendResult::Sent);
    EXPECT_EQ(sendLocalCommand(name, QStringLiteral("CHART#NIFTY ₹")), LocalSendResult::Sent);

    // A client writing several lines in pieces, with CR LF line ends.
    QLocalSocket raw;
    raw.connectToServer(name);
    ASSERT_TRUE(raw.waitForConnected(5000));
    raw.write("QUOTES#\r\nEOD");
    raw.waitForBytesWritten(5000);
    // Makes the server read the unfinished "EOD" by itself. It has to keep that piece until
    // "CHART#" and the line end arrive, and then deliver one command, "EODCHART#".
    settle();
    raw.write("CHART#\nCLOSED#");  // the last line never ends: it is not a command
    raw.waitForBytesWritten(5000);
    raw.disconnectFromServer();

    waitFor(4);
    settle();
    EXPECT_EQ(received, (QStringList{"SHOW_ZENTOR_PLATFORM#", QString::fromUtf8("CHART#NIFTY ₹"), "QUOTES#",
                                     "EODCHART#"}));
}

TEST_F(CommandChannel, OnlyTheOwnerMayConnect) {
    // Here the full server name is the path of a socket file, so its access rights can be read
    // like those of a file.
    const QFileInfo socket(server.fullServerName());
    ASSERT_TRUE(socket.exists());
    EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
}

TEST_F(CommandChannel, RefusedCommands) {
    // A line end inside a command would smuggle a second command in.
    EXPECT_EQ(sendLocalCommand(name, QStringLiteral("CHART#\nDATASERVER#")), LocalSendResult::NotDelivered);
    EXPECT_EQ(sendLocalCommand(name, QString(LocalCommandServer::kMaxLineBytes, QLatin1Char('A'))),
              LocalSendResult::NotDelivered);

    // A client that never ends its line is dropped once it has sent more than any command.
    QLocalSocket flood;
    flood.connectToServer(name);
    ASSERT_TRUE(flood.waitForConnected(5000));
    // The raw socket goes around the length check of sendLocalCommand, so the server's own limit
    // is tested.
    flood.write(QByteArray(LocalCommandServer::kMaxLineBytes + 10, 'B'));
    flood.waitForBytesWritten(5000);
    QDeadlineTimer deadline(10000);
    // Both ends live in this thread: processEvents lets the server read and drop the client,
    // waitForDisconnected lets the client notice it.
    while (flood.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        flood.waitForDisconnected(10);
    }
    EXPECT_NE(flood.state(), QLocalSocket::ConnectedState);

    // Dropping one client must not stop the server for others. The list then holds this command
    // alone, so nothing of the refused or flooding input came through.
    EXPECT_EQ(sendLocalCommand(name, QStringLiteral("QUOTES#")), LocalSendResult::Sent);
    waitFor(1);
    settle();
    EXPECT_EQ(received, QStringList{QStringLiteral("QUOTES#")});
}

TEST_F(CommandChannel, NoServerNoDelivery) {
    server.close();
    EXPECT_EQ(sendLocalCommand(name, QStringLiteral("QUOTES#"), std::chrono::milliseconds(500)),
              LocalSendResult::NoServer);
    QTemporaryDir other;
    // The name depends on the home folder, so a program with another data folder does not reach
    // this server.
    EXPECT_EQ(sendLocalCommand(localCommandServerName(QStringLiteral("ZentorTest"), other.path()),
                               QStringLiteral("QUOTES#"), std::chrono::milliseconds(500)),
              LocalSendResult::NoServer);
}
