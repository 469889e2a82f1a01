#include "base/QuitSignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <QCoreApplication>
#include <QList>

using zentor::QuitSignals;

namespace {

struct sigaction dispositionOf(int signal) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now;
}

}  // namespace

// SIGTERM and SIGINT arrive in the event loop of the thread that installed the object, in the order
// they came, and nothing of Qt runs inside the handler; the fatal signals stay the crash landing's,
// and the handlers from before are back once the object goes.
TEST(QuitSignals, TheStopSignalsArriveInTheEventLoop) {
    const struct sigaction termBefore = dispositionOf(SIGTERM);
    const struct sigaction segvBefore = dispositionOf(SIGSEGV);
    {
        QuitSignals quit;
        ASSERT_TRUE(quit.install());
        QuitSignals another;
        EXPECT_FALSE(another.install());  // one object takes them at a time
        QList<int> received;
        QObject::connect(&quit, &QuitSignals::received, [&received](int signal) { received << signal; });

        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(::raise(SIGINT), 0);
        EXPECT_TRUE(received.isEmpty());  // the handlers only wrote to the pipe
        for (int turn = 0; turn < 200 && received.size() < 2; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(received, (QList<int>{SIGTERM, SIGINT}));
        EXPECT_EQ(QuitSignals::Name(SIGTERM), QStringLiteral("SIGTERM"));
        EXPECT_EQ(QuitSignals::Name(SIGINT), QStringLiteral("SIGINT"));

        EXPECT_EQ(dispositionOf(SIGSEGV).sa_handler, segvBefore.sa_handler);
        EXPECT_NE(dispositionOf(SIGTERM).sa_handler, termBefore.sa_handler);
    }
    EXPECT_EQ(dispositionOf(SIGTERM).sa_handler, termBefore.sa_handler);
    // Once it is gone another object may take them.
    QuitSignals later;
    EXPECT_TRUE(later.install());
}
