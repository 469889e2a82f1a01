// scripts/run and scripts/test as the trader types them, in what they do before they build: their
// usage, and scripts/run's refusal to start beside a run on the same data root. Each script runs
// with its data root, build trees and home folder in a temporary folder, in a session of its own,
// so that whatever a faulty script starts ends with it.

#include "tests/support/PrintQString.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// Kills every process of the session `session` (the script's own, made at its start): the compile
// jobs a build starts take process groups of their own, but none leaves the session.
void killSession(pid_t session) {
    for (int round = 0; round < 10; ++round) {
        bool found = false;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t pid = static_cast<pid_t>(entry.toInt(&number));
            if (!number) continue;
            QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly)) continue;
            // pid (name) state ppid pgrp session ...: the name may hold blanks and parentheses.
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 3 && fields[3].toInt() == session && fields[0] != "Z") {
                ::kill(pid, SIGKILL);
                found = true;
            }
        }
        if (!found) return;  // else again: a process may have forked while the list was read
    }
}

struct ScriptEnd {
    bool ended = false;  // by itself, within the time given
    int exitCode = -1;
    QString out;
    QString err;
};

class ScriptsFixture : public ::testing::Test {
protected:
    QString dataRoot() const { return tmp_.path() + QStringLiteral("/root"); }
    QString buildDir() const { return tmp_.path() + QStringLiteral("/build"); }
    QString sanitizerBuildDir() const { return tmp_.path() + QStringLiteral("/build-san"); }
    QString home() const { return tmp_.path() + QStringLiteral("/home"); }

    // Runs scripts/<name>; whatever still runs after `ms` is killed, the script with all it started.
    ScriptEnd runScript(const QString& name, const QStringList& arguments, int ms = 20000) {
        QDir().mkpath(home());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("ZENTOR_HOME"), dataRoot());
        env.insert(QStringLiteral("ZENTOR_BUILD_DIR"), buildDir());
        env.insert(QStringLiteral("ZENTOR_SAN_BUILD_DIR"), sanitizerBuildDir());
        QProcess script;
        script.setProcessEnvironment(env);
        script.setChildProcessModifier([] { ::setsid(); });
        script.start(QStringLiteral(ZENTOR_SOURCE_DIR "/scripts/") + name, arguments);
        ScriptEnd end;
        if (!script.waitForStarted(5000)) return end;
        end.ended = script.waitForFinished(ms);
        if (!end.ended) {
            killSession(static_cast<pid_t>(script.processId()));
            script.waitForFinished(5000);
        }
        end.exitCode = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
        end.out = QString::fromUtf8(script.readAllStandardOutput());
        end.err = QString::fromUtf8(script.readAllStandardError());
        return end;
    }

    static QStringList entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir tmp_;
};

}  // namespace

// "--help" and "-h" print the usage before anything is installed, built or started.
TEST_F(ScriptsFixture, HelpPrintsTheUsageAndStartsNothing) {
    for (const char* name : {"run", "test"}) {
        for (const char* option : {"--help", "-h"}) {
            SCOPED_TRACE(std::string("scripts/") + name + " " + option);
            const ScriptEnd end = runScript(QString::fromLatin1(name), {QString::fromLatin1(option)});
            EXPECT_TRUE(end.ended);
            EXPECT_EQ(end.exitCode, 0) << end.err.toStdString();
            EXPECT_TRUE(end.out.startsWith(QStringLiteral("Usage: scripts/") + QString::fromLatin1(name)))
                << end.out.toStdString();
            EXPECT_TRUE(end.out.contains(QStringLiteral("-h, --help"))) << end.out.toStdString();
            EXPECT_FALSE(QFileInfo::exists(dataRoot()));
            EXPECT_FALSE(QFileInfo::exists(buildDir()));
            EXPECT_FALSE(QFileInfo::exists(sanitizerBuildDir()));
            EXPECT_EQ(entries(home()), QStringList());
        }
    }
}

// A run holds its data root's lock for its life. A second scripts/run on that data root says that
// one runs, naming its process, and ends with a failure before it builds, starts a simulator or
// rewrites the first run's settings.
TEST_F(ScriptsFixture, ASecondRunBesideARunningOneSaysSoAndTouchesNothing) {
    ASSERT_TRUE(QDir().mkpath(dataRoot() + QStringLiteral("/settings")));
    const QByteArray settings = "[SERVER]\r\nCandidate1=http://127.0.0.1:40001\r\n";
    {
        QFile others(dataRoot() + QStringLiteral("/settings/Others.ini"));
        ASSERT_TRUE(others.open(QIODevice::WriteOnly));
        others.write(settings);
    }
    // The first run's lock, taken as scripts/run takes it, with its process number in the file.
    QFile lock(dataRoot() + QStringLiteral("/run.lock"));
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);
    const QByteArray pid = QByteArray::number(::getpid());
    lock.write(pid + '\n');
    lock.flush();

    const ScriptEnd end = runScript(QStringLiteral("run"), {});
    EXPECT_TRUE(end.ended);
    EXPECT_NE(end.exitCode, 0);
    EXPECT_TRUE(end.err.contains(QStringLiteral("another scripts/run is running on ") + dataRoot() +
                                 QStringLiteral(" (pid ") + QString::fromLatin1(pid) + u')'))
        << end.err.toStdString();
    EXPECT_EQ(entries(dataRoot()), (QStringList{QStringLiteral("run.lock"), QStringLiteral("settings")}));
    QFile others(dataRoot() + QStringLiteral("/settings/Others.ini"));
    ASSERT_TRUE(others.open(QIODevice::ReadOnly));
    EXPECT_EQ(others.readAll(), settings);
    lock.seek(0);
    EXPECT_EQ(lock.readAll(), pid + '\n');
    EXPECT_FALSE(QFileInfo::exists(buildDir()));
}
