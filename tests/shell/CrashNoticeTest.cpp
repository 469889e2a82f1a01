#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>

// The crash handler waits for the notice program; without a screen it must end by itself.
TEST(ZentorCrashNotice, EndsAtOnceWithoutAScreen) {
    QProcess notice;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    notice.setProcessEnvironment(environment);
    notice.start(
        QStringLiteral(ZENTOR_CRASH_NOTICE),
        {QStringLiteral("Zentor Platform - Memory Error"),
         QStringLiteral(
             "FATAL error => General Protection Fault (Access Violation)\n\nProgram will terminate")});
    ASSERT_TRUE(notice.waitForFinished(30000));
    EXPECT_EQ(notice.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(notice.exitCode(), 0);
}
