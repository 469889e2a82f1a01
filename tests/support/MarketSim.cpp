/*
 * Runs the simulator as a child process and learns its ports by reading its standard output line
 * by line until it says "ready". A start first ends an earlier run, and the waits on the process
 * are bounded, so a silent or hung simulator fails the test instead of blocking it. Failures after
 * the launch go through fail(), which keeps the text and kills what still runs.
 */
#include "tests/support/MarketSim.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace zentor::test {

namespace {

constexpr int kStartWaitMs = 10000;
constexpr int kStopWaitMs = 5000;
constexpr int kKillWaitMs = 2000;

}  // namespace

MarketSim::~MarketSim() { stop(); }

bool MarketSim::start(QStringList extraArgs) {
    stop();
    httpPort_ = 0;
    feedPort_ = 0;
    httpsPort_ = 0;
    error_.clear();
    // Asking for a certificate makes the HTTPS port compulsory at "ready"; without it a missing
    // HTTPS port is accepted.
    const bool tls = extraArgs.contains(QStringLiteral("--tls-cert-out"));
    // Its complaints go straight to the test's own output; stdout carries only the ready lines.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(ZENTOR_MARKETSIM_PATH),
                   QStringList{QStringLiteral("--http-port"), QStringLiteral("0"),
                               QStringLiteral("--feed-port"), QStringLiteral("0")} +
                       extraArgs);
    if (!process_.waitForStarted(kStartWaitMs))
        return fail(QStringLiteral("cannot start: ") + process_.errorString());

    const QDeadlineTimer deadline(kStartWaitMs);
    while (true) {
        // Buffered lines are used up before the state is checked, so a process that printed
        // "ready" and then ended still counts as started.
        while (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            // The prefix is 10 characters long, so "http-port=8080" gives 8080; text that is no
            // number gives 0 and is refused at "ready".
            if (line.startsWith("http-port=")) httpPort_ = line.mid(10).toInt();
            if (line.startsWith("feed-port=")) feedPort_ = line.mid(10).toInt();
            if (line.startsWith("https-port=")) httpsPort_ = line.mid(11).toInt();
            if (line == "ready") {
                if (httpPort_ > 0 && feedPort_ > 0 && (!tls || httpsPort_ > 0)) return true;
                return fail(QStringLiteral("ready without its ports"));
            }
        }
        if (process_.state() == QProcess::NotRunning)
            return fail(QStringLiteral("ended before it was ready"));
        if (deadline.hasExpired()) return fail(QStringLiteral("not ready within 10 s"));
        process_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
}

bool MarketSim::startWithTls(QStringList extraArgs) {
    // The folder must exist before the arguments are built, because certificateFile() takes its
    // path from it and is empty without one.
    certificateDir_ = std::make_unique<QTemporaryDir>();
    if (!certificateDir_->isValid()) return fail(QStringLiteral("no folder for the certificate"));
    return start(extraArgs << QStringLiteral("--tls-cert-out") << certificateFile());
}

QString MarketSim::certificateFile() const {
    return certificateDir_ ? certificateDir_->filePath(QStringLiteral("marketsim.pem")) : QString();
}

bool MarketSim::stop() {
    if (process_.state() == QProcess::NotRunning) return true;
    process_.terminate();
    if (process_.waitForFinished(kStopWaitMs)) {
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    process_.kill();
    process_.waitForFinished(kKillWaitMs);
    return false;
}

bool MarketSim::fail(const QString& why) {
    error_ = QStringLiteral("marketsim: ") + why;
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(kKillWaitMs);
    }
    return false;
}

}  // namespace zentor::test
