#include "tests/support/PrintQString.h"

#include <gtest/gtest.h>
#include <QDir>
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

// "--help" and "-h" on either program print its usage and end: nothing starts, no data root is
// made (the default one would be in the home folder), no window shows.
TEST(ProgramStart, HelpPrintsTheUsageAndStartsNothing) {
    struct Program {
        const char* binary;
        const char* name;
    };
    for (const Program& program : {Program{ZENTOR_PLATFORM_PROGRAM, "ZentorPlatform"}, Program{ZENTOR_DEMO_PROGRAM, "zentor_demo"}}) {
        for (const char* option : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(program.name) + " " + option);
            QTemporaryDir home;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.insert("HOME", home.path());
            for (const char* name : {"ZENTOR_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) env.remove(name);
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(program.binary, {option});
            const bool ended = p.waitForFinished(10000);
            if (!ended) {
                p.kill();
                p.waitForFinished(5000);
            }
            EXPECT_TRUE(ended);
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 0);
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: ") + program.name + QStringLiteral(" [--home DIR]"))) << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("--home DIR, --home=DIR"))) << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("-h, --help"))) << out.toStdString();
            EXPECT_FALSE(out.contains(QStringLiteral("started"))) << out.toStdString();
            EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
                << "the program made something in the home folder";
        }
    }
}
