#pragma once

// Starts the local simulator (tools/marketsim) on free loopback ports for tests that talk to a
// server, and stops it when the test is done:
//     MarketSim sim;
//     ASSERT_TRUE(sim.start());
//     fetch(sim.httpBase() + "/api/GetDate.asp");

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace zentor::test {

class MarketSim {
public:
    MarketSim() = default;
    ~MarketSim();
    MarketSim(const MarketSim&) = delete;
    MarketSim& operator=(const MarketSim&) = delete;

    // Launches it with "--http-port 0 --feed-port 0" and the extra arguments (such as --clock) and
    // waits up to 10 s for it to say it is ready; false (with errorText()) when it does not.
    bool start(QStringList extraArgs = {});
    // The same, with the HTTPS port as well: its certificate, made by the simulator at start, is
    // written to certificateFile() for the test to trust.
    bool startWithTls(QStringList extraArgs = {});
    // Asks it to end and waits a bounded time, then kills it; true when it ended by itself, cleanly.
    bool stop();

    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    int httpPort() const { return httpPort_; }
    int feedPort() const { return feedPort_; }
    QString httpBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(httpPort_); }
    int httpsPort() const { return httpsPort_; }
    QString httpsBase() const { return QStringLiteral("https://127.0.0.1:%1").arg(httpsPort_); }
    QString certificateFile() const;
    QString errorText() const { return error_; }

private:
    bool fail(const QString& why);

    QProcess process_;
    int httpPort_ = 0;
    int feedPort_ = 0;
    int httpsPort_ = 0;
    std::unique_ptr<QTemporaryDir> certificateDir_;
    QString error_;
};

}  // namespace zentor::test
