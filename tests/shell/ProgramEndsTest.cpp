// The workstation's end as a process, against the simulator on a data root prepared as scripts/run
// prepares it: SIGTERM (a shell's trap, a session ending) and SIGINT (Ctrl+C in the terminal) take
// the program through its own quit, without the question, and the event log is on disk as the day
// goes, so a program killed on the spot still leaves it.

#include "base/ClsRegistry.h"
#include "platform/RegistryStore.h"
#include "tests/support/MarketSim.h"
#include "tests/support/PrintQString.h"
#include "tools/runhome/DemoRoot.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTime>
#include <algorithm>
#include <functional>

namespace {

// The simulator, a data root zentor_runhome pointed at it (the demo account remembered, the markets
// open around now) and one of the workstation programs started on it, offscreen.
class SimulatedWorkstation {
public:
    ~SimulatedWorkstation() {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(5000);
        }
    }

    // Started and its window up ("... started; data root ..."); false with the reason in error.
    bool start(const char* binary) {
        const zentor::DemoRoot::Session session = zentor::DemoRoot::SessionAround(QTime::currentTime());
        const QString hours = session.open.toString(QStringLiteral("HH:mm:ss")) + u'-' +
                              session.close.toString(QStringLiteral("HH:mm:ss"));
        if (!sim_.start({QStringLiteral("--scenario"), QStringLiteral("trend-turn"), QStringLiteral("--session"), hours}))
            return failed(QStringLiteral("marketsim: ") + sim_.errorText());
        const int prepared = QProcess::execute(
            QStringLiteral(ZENTOR_RUNHOME_PROGRAM),
            {QStringLiteral("--home"), home(), QStringLiteral("--server"), sim_.httpBase(), QStringLiteral("--product"),
             QStringLiteral("10000-20000-30000-40000-50"), QStringLiteral("--user"), QStringLiteral("DEMO"),
             QStringLiteral("--password"), QStringLiteral("DEMO123"), QStringLiteral("--feed-port"),
             QString::number(sim_.feedPort()), QStringLiteral("--market-hours"), hours});
        if (prepared != 0) return failed(QStringLiteral("zentor_runhome ended with %1").arg(prepared));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program_.setProcessEnvironment(env);
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.start(QString::fromUtf8(binary), {QStringLiteral("--home"), home()});
        if (!program_.waitForStarted(10000)) return failed(QStringLiteral("not started: ") + program_.errorString());
        if (!waitFor([this] { return out_.contains("started; data root"); }, 20000))
            return failed(QStringLiteral("no window within 20 s:\n") + QString::fromUtf8(out_));
        return true;
    }

    // Reads the program's output until `done` holds, up to `ms`; false when it did not.
    bool waitFor(const std::function<bool()>& done, int ms) {
        const QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired() || program_.state() == QProcess::NotRunning) return false;
            program_.waitForReadyRead(100);
            out_ += program_.readAllStandardOutput();
        }
        return true;
    }

    // The run's event-log file under Logs/MessageEvent (empty while there is none) and its text.
    QString runFile() const {
        const QDir folder(home() + QStringLiteral("/Logs/MessageEvent"));
        const QStringList files = folder.entryList(QDir::Files);
        return files.size() == 1 ? folder.filePath(files.front()) : QString();
    }
    QString runFileText() const {
        QFile file(runFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QStringList runFileLines() const { return runFileText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }

    // The default workspace's chart count in the data root's registry file (what the next login
    // reopens); invalid when no workspace was stored.
    QVariant storedChartCount() const {
        zentor::RegistryStore store(home() + QStringLiteral("/registry.json"));
        zentor::ClsRegistry registry(store);
        return registry.GetRegValue(zentor::HKEY_CURRENT_USER,
                                    QStringLiteral("SOFTWARE\\Zentor Platform\\Workspace Layouts\\Zentor Platform"),
                                    QStringLiteral("_CHART"));
    }

    QString home() const { return home_.path(); }
    QProcess& program() { return program_; }
    const QByteArray& out() const { return out_; }
    const QString& error() const { return error_; }

private:
    bool failed(const QString& why) {
        error_ = why;
        return false;
    }

    zentor::test::MarketSim sim_;
    QTemporaryDir home_;
    QProcess program_;
    QByteArray out_;
    QString error_;
};

// The text of a line of the run's file, without its time.
bool endsWithText(const QString& line, const QString& text) { return line.endsWith(QStringLiteral(" | ") + text); }

}  // namespace

// The event log's lines are on disk while the program runs, and a program killed on the spot (no
// quit path at all) leaves them.
TEST(ProgramEnds, TheEventLogIsOnDiskAsTheDayGoes) {
    SimulatedWorkstation run;
    ASSERT_TRUE(run.start(ZENTOR_PLATFORM_PROGRAM)) << run.error().toStdString();
    // The login's road, logged line by line, reaches the file while the program runs.
    ASSERT_TRUE(run.waitFor([&] { return run.runFileText().contains(QStringLiteral("Broadcast")); }, 30000))
        << "the run's event log file: " << run.runFile().toStdString() << "\n" << run.runFileText().toStdString();
    const QStringList lines = run.runFileLines();
    EXPECT_EQ(run.program().state(), QProcess::Running);

    run.program().kill();
    ASSERT_TRUE(run.program().waitForFinished(5000));
    const QStringList left = run.runFileLines();
    ASSERT_GE(left.size(), lines.size());
    EXPECT_EQ(left.mid(0, lines.size()), lines);
    for (const QString& line : left) EXPECT_FALSE(endsWithText(line, QStringLiteral("The application was requested to shut down.")));
}

// Both programs, both signals: the shutdown of a confirmed Quit within seconds, no question asked.
TEST(ProgramEnds, SigtermAndSigintQuitThroughTheProgramsOwnQuit) {
    struct Case {
        const char* binary;
        int signal;
        const char* signalName;
        int chartsToReopen;  // the demo's hand opens the NIFTY chart; the plain program none
    };
    for (const Case& c : {Case{ZENTOR_DEMO_PROGRAM, SIGTERM, "SIGTERM", 1}, Case{ZENTOR_PLATFORM_PROGRAM, SIGINT, "SIGINT", 0}}) {
        SCOPED_TRACE(std::string(c.binary) + " on " + c.signalName);
        SimulatedWorkstation run;
        ASSERT_TRUE(run.start(c.binary)) << run.error().toStdString();
        // Logged in and streaming; the demo's hand has its chart open and the robot started.
        const auto ready = [&] {
            const QString text = run.runFileText();
            return text.contains(QStringLiteral("Broadcast")) &&
                   (c.chartsToReopen == 0 || text.contains(QStringLiteral("Robot")));
        };
        ASSERT_TRUE(run.waitFor(ready, 60000)) << run.runFileText().toStdString();
        const QString firstLine = run.runFileLines().value(0);
        EXPECT_FALSE(run.storedChartCount().isValid());  // nothing stored before the quit

        QElapsedTimer took;
        took.start();
        ASSERT_EQ(::kill(static_cast<pid_t>(run.program().processId()), c.signal), 0);
        ASSERT_TRUE(run.program().waitForFinished(20000));
        EXPECT_LT(took.elapsed(), 10000);
        EXPECT_EQ(run.program().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.program().exitCode(), 0);

        // The workspace the next login reopens.
        EXPECT_EQ(run.storedChartCount().toString(), QString::number(c.chartsToReopen));
        // The run's notices, each once: the unload wrote none of them again.
        const QStringList lines = run.runFileLines();
        EXPECT_EQ(lines.count(firstLine), 1);
        const auto once = [&lines](const QString& text) {
            return std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return endsWithText(l, text); });
        };
        EXPECT_EQ(once(QString::fromLatin1(c.signalName) +
                       QStringLiteral(": the system asked the program to end; it quits without asking.")),
                  1);
        EXPECT_EQ(once(QStringLiteral("The application was requested to shut down.")), 1);
    }
}
