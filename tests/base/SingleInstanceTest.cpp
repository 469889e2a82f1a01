/*
 * Checks that only one copy of the program runs per data root and that a later copy passes its
 * command to the first. Two tests start a separate probe program through Copy, because a killed
 * process or an exit code can't be shown within the test itself; the last uses SingleInstance
 * objects directly and turns the event loop by hand.
 */
#include "base/SingleInstance.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>

using namespace zentor;

namespace {

// Starts a copy of the probe program and waits until it has said which copy it is.
class Copy {
public:
    explicit Copy(const QString& serverName) {
        process_.start(QStringLiteral(ZENTOR_SINGLE_INSTANCE_PROBE), {serverName});
        QDeadlineTimer deadline(30000);
        // Ends on a full line, on the probe's exit or after 30 seconds. In the last two cases
        // role_ may be empty, which the role checks in the tests report.
        while (!process_.canReadLine() && process_.state() != QProcess::NotRunning &&
               !deadline.hasExpired()) {
            process_.waitForReadyRead(100);
        }
        role_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~Copy() {
        // A first copy that gets no command would live on for 30 seconds and keep its server name,
        // so it is ended and waited for here.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    const QString& role() const { return role_; }
    QProcess& process() { return process_; }

private:
    QProcess process_;
    QString role_;
};

// The server name is derived from a fresh folder, so runs side by side do not meet. home must be
// declared before name, whose initialiser reads its path.
class SingleInstanceStart : public ::testing::Test {
protected:
    // Copies killed by a test leave their sockets in the shared run-time folder.
    void TearDown() override { QLocalServer::removeServer(name); }

    QTemporaryDir home;
    QString name = SingleInstance::serverNameFor(QStringLiteral("ZentorTest"), home.path());
};

}  // namespace

TEST_F(SingleInstanceStart, ASecondCopyRaisesTheFirstAndEnds) {
    Copy first(name);
    ASSERT_EQ(first.role(), QStringLiteral("FIRST"));

    Copy second(name);
    EXPECT_EQ(second.role(), QStringLiteral("SECOND"));
    ASSERT_TRUE(second.process().waitForFinished(30000));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);

    ASSERT_TRUE(first.process().waitForFinished(30000));
    // The constructor of Copy already took the FIRST line, so only the command line is left to
    // read.
    EXPECT_EQ(QString::fromUtf8(first.process().readAll()),
              QStringLiteral("COMMAND SHOW_ZENTOR_PLATFORM#\n"));
    EXPECT_EQ(first.process().exitCode(), 0);
}

TEST_F(SingleInstanceStart, ACopyThatDiedLeavesNoRunningCopyBehind) {
    {
        Copy killed(name);
        ASSERT_EQ(killed.role(), QStringLiteral("FIRST"));
        killed.process().kill();  // no clean-up: its socket stays behind
        // The process must be gone before the next copy starts, or that copy could still find it
        // alive.
        killed.process().waitForFinished();
    }
    Copy next(name);
    // The probe prints "FIRST UNHEARD" when it can't listen, so this exact text also proves that
    // the leftover socket was replaced.
    EXPECT_EQ(next.role(), QStringLiteral("FIRST"));
}

TEST_F(SingleInstanceStart, CopiesOnOtherDataRootsDoNotMeet) {
    QTemporaryDir otherHome;
    const QString otherName = SingleInstance::serverNameFor(QStringLiteral("ZentorTest"), otherHome.path());
    EXPECT_NE(otherName, name);
    // A slash at the end of the folder must not change the name, or two copies on one data root
    // would miss each other.
    EXPECT_EQ(SingleInstance::serverNameFor(QStringLiteral("ZentorTest"), home.path() + "/"), name);

    SingleInstance first(name);
    ASSERT_EQ(first.start(), SingleInstance::Role::First);
    EXPECT_TRUE(first.isListening());
    SingleInstance other(otherName);
    EXPECT_EQ(other.start(), SingleInstance::Role::First);

    QStringList received;
    QObject::connect(&first, &SingleInstance::commandReceived, [&](const QString& c) { received << c; });
    SingleInstance second(name);
    EXPECT_EQ(second.start(QStringLiteral("SHOW_ZENTOR_PLATFORM#")), SingleInstance::Role::Second);
    EXPECT_FALSE(second.isListening());
    QDeadlineTimer deadline(10000);
    // first lives in this thread and gets the command only while its event loop runs, so the loop
    // is turned here for up to 10 seconds.
    while (received.isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(received, QStringList{QStringLiteral("SHOW_ZENTOR_PLATFORM#")});
}
