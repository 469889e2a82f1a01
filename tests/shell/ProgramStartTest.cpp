#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// The workstation program itself, started as the trader starts it (offscreen).

namespace {

QProcess* startProgram(const QString& home) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->start(ZENTOR_PLATFORM_PROGRAM, {"--home", home});
    return p;
}

}  // namespace

TEST(ProgramStart, ASecondCopyHandsOverItsCommandAndEnds) {
    QTemporaryDir home;
    std::unique_ptr<QProcess> first(startProgram(home.path()));
    ASSERT_TRUE(first->waitForStarted(10000));
    // The first copy says so once its window is up and it listens for commands.
    QByteArray out;
    while (!out.contains("started") && first->waitForReadyRead(10000)) out += first->readAllStandardOutput();
    ASSERT_TRUE(out.contains("started")) << out.toStdString();

    std::unique_ptr<QProcess> second(startProgram(home.path()));
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(second->readAllStandardOutput().contains("started"));  // it showed no window
    EXPECT_EQ(first->state(), QProcess::Running);

    // Another data root is another workstation: both run side by side.
    QTemporaryDir otherHome;
    std::unique_ptr<QProcess> other(startProgram(otherHome.path()));
    QByteArray otherOut;
    while (!otherOut.contains("started") && other->waitForReadyRead(10000))
        otherOut += other->readAllStandardOutput();
    EXPECT_TRUE(otherOut.contains("started"));

    for (QProcess* p : {first.get(), other.get()}) {
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}
