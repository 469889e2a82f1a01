// The options of the end-to-end road and the demo run, through the running simulator: the scenario
// reaches the history answers and the feed's ticks, the clock rate the server's date, the trading
// window the history of any day; bad values end it with exit code 2.

#include "tests/support/MarketSim.h"
#include "tests/tools/marketsim/SimClient.h"
#include "tools/marketsim/FeedMarket.h"
#include "tools/marketsim/Options.h"
#include "tools/marketsim/ScripMaster.h"
#include "tools/marketsim/TickHistory.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <map>

namespace zentor::test {
namespace {

using marketsim::CivilTime;

// The history answer the simulator gives for those candles.
QByteArray historyText(const std::vector<marketsim::WalkCandle>& candles) {
    // The text is comma-separated fields with a "|" after each candle, the last one included, so
    // an empty list gives an empty text. Prices carry two decimals; the volume goes through qint64
    // so that it prints as a whole number.
    QByteArray text;
    for (const marketsim::WalkCandle& c : candles) {
        text += QByteArray::fromStdString(marketsim::stampText(c.start)) + ',' +
                QByteArray::number(c.open, 'f', 2) + ',' + QByteArray::number(c.high, 'f', 2) + ',' +
                QByteArray::number(c.low, 'f', 2) + ',' + QByteArray::number(c.close, 'f', 2) + ',' +
                QByteArray::number(qint64(c.volume)) + '|';
    }
    return text;
}

// The expected values are computed in this process with the simulator's own walk functions and
// compared with what the running simulator sends, so both sides must be given the same seed,
// scenario and trend length.
TEST(RunOptions, TheTrendTurnWalkReachesTheHistoryAndTheFeed) {
    MarketSim sim;
    ASSERT_TRUE(sim.start({"--seed", "4", "--clock", "2026-01-05 11:00:00", "--scenario", "trend-turn",
                           "--trend-minutes", "5", "--feed-tick-rate", "200"}))
        << sim.errorText().toStdString();
    // These three values repeat --seed 4, --scenario trend-turn and --trend-minutes 5 from the
    // start above. Change one side alone and the candles and prices below no longer match.
    const marketsim::Walk walk{4, marketsim::Scenario::TrendTurn, 5};

    // The finished minutes of the history are the walk's candles; the newest one is still running.
    Client client(sim);
    const Answer answer = client.fetch("/api/tickdata.asp?scripname=NIFTY50&x=NSE&i=60&p=1d");
    ASSERT_EQ(answer.status, 200);
    // The time is the last second before the simulator's clock starts, which makes the 10:59
    // candle the newest. One-minute candles from 09:15 to 10:59 are 104 + 1 = 105.
    const auto candles = marketsim::historyCandles(walk, marketsim::Calendar{}, "NIFTY50", "NSE",
                                                   CivilTime{2026, 1, 5, 10, 59, 59}, 1, 60);
    ASSERT_EQ(candles.size(), 105u);
    // A prefix is compared because the answer goes on with the running candle, whose values depend
    // on when the request arrives.
    EXPECT_TRUE(answer.body.startsWith(historyText(candles)));

    // Every tick is the walk's price of its symbol at its second.
    const auto symbols = marketsim::feedSymbols(
        marketsim::scripMasterAnswer(4, CivilTime{2026, 1, 5, 11, 0, 0}, marketsim::MasterMode::Full));
    // A feed record names its symbol by id, while walkPrice() wants the symbol's name, so this map
    // leads from one to the other.
    std::map<int, std::string> walkKeys;
    for (const marketsim::FeedSymbol& s : symbols) walkKeys[s.id] = s.mySymbol;
    QTcpSocket feed;
    feed.connectToHost(QStringLiteral("127.0.0.1"), quint16(sim.feedPort()));
    ASSERT_TRUE(feed.waitForConnected(5000));
    QByteArray text;
    QElapsedTimer timer;
    timer.start();
    // Reading ends at 60 record ends or after ten seconds. The short wait of 100 ms lets the timer
    // be looked at even when the feed is silent.
    while (text.count('|') < 60 && timer.elapsed() < 10000) {
        if (feed.waitForReadyRead(100)) text += feed.readAll();
    }
    int ticks = 0;
    for (const QByteArray& frame : text.split('~')) {
        for (const QByteArray& record : frame.split('|')) {
            const QList<QByteArray> f = record.split(',');
            // Skips what is not a full record of ten fields, such as the empty piece after a
            // separator or a record cut off where the reading stopped.
            if (f.size() != 10) continue;
            // The sixth field is the tick's own second: 20260105110003 becomes 2026-01-05
            // 11:00:03. The price is worked out for that second, so a late arrival of the tick
            // does not matter.
            const QDateTime at = QDateTime::fromString(QString::fromLatin1(f[5]), "yyyyMMddhhmmss");
            ASSERT_TRUE(at.isValid()) << record.toStdString();
            const CivilTime second{at.date().year(), at.date().month(),  at.date().day(),
                                   at.time().hour(), at.time().minute(), at.time().second()};
            // Must come before the lookup below, since operator[] on the map would add an empty
            // name for an unknown id instead of failing.
            ASSERT_TRUE(walkKeys.count(f[0].toInt())) << record.toStdString();
            const double price =
                marketsim::walkPrice(walk, walkKeys[f[0].toInt()], marketsim::civilSeconds(second));
            EXPECT_EQ(f[1], QByteArray::number(price, 'f', 2)) << record.toStdString();
            ++ticks;
        }
    }
    // The checks above run inside the loops and would pass on a silent feed; this count makes sure
    // that ticks were compared. It is lower than the 60 waited for, as pieces without ten fields
    // are not counted.
    EXPECT_GE(ticks, 50);
}

TEST(RunOptions, AFastClockMovesTheServersDate) {
    MarketSim sim;
    ASSERT_TRUE(sim.start({"--clock", "2026-01-05 09:15:00", "--clock-rate", "100"}))
        << sim.errorText().toStdString();
    Client client(sim);
    // Each call sends a new request, so two calls give two readings of the simulated clock.
    const auto served = [&client] {
        return QDateTime::fromString(QString::fromLatin1(client.fetch("/api/GetDate.asp").body),
                                     "dd/MM/yyyy hh:mm:ss");
    };
    const QDateTime first = served();
    QThread::msleep(50);
    const QDateTime second = served();
    ASSERT_TRUE(first.isValid() && second.isValid());
    // The clock is already running when the first request arrives, so the start time is a lower
    // bound and not the expected value.
    EXPECT_GE(QDateTime(QDate(2026, 1, 5), QTime(9, 15, 0)).secsTo(first), 0);
    EXPECT_GE(first.secsTo(second), 4);  // 50 ms at 100 times real time
    // 300 simulated seconds are three real ones, which leaves a slow machine time for the second
    // request.
    EXPECT_LE(first.secsTo(second), 300);
}

TEST(RunOptions, ASessionWindowOpensTheMarketsOnAnyDay) {
    const QString path = "/api/tickdata.asp?scripname=RELIANCE&x=NSE&i=60&p=1d";
    MarketSim usual;
    ASSERT_TRUE(usual.start({"--clock", "2026-01-04 21:30:30"})) << usual.errorText().toStdString();
    EXPECT_EQ(Client(usual).fetch(path).body, "");  // a Sunday

    MarketSim evening;
    // Starting at half past the minute leaves thirty seconds for the request before a 21:31 candle
    // would change the count. From 20:00 to 21:30 there are 91 candles, and the split adds the
    // empty part after the last "|", hence 92.
    ASSERT_TRUE(evening.start({"--clock", "2026-01-04 21:30:30", "--session", "20:00:00-22:00:00"}))
        << evening.errorText().toStdString();
    const QList<QByteArray> records = Client(evening).fetch(path).body.split('|');
    ASSERT_EQ(records.size(), 92);  // 20:00 .. 21:30 and the empty end
    EXPECT_TRUE(records.front().startsWith("20260104200000,"));
    EXPECT_TRUE(records[90].startsWith("20260104213000,"));
}

TEST(RunOptions, BadValuesEndWithExitCodeTwoAndHelpTellsTheOptions) {
    // The values sit at or just past a limit where there is one: a window of no length, an end one
    // second after 24:00:00, rates on either side of 1 to 100. The others lack the window's end or
    // name an unknown scenario.
    for (const QStringList& args : QList<QStringList>{{"--session", "10:00:00-10:00:00"},
                                                      {"--session", "22:00:00-24:00:01"},
                                                      {"--session", "10:00"},
                                                      {"--clock-rate", "0"},
                                                      {"--clock-rate", "101"},
                                                      {"--scenario", "zigzag"},
                                                      {"--trend-minutes", "61"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess process;
        process.start(QStringLiteral(MARKETSIM_BINARY), args);
        // A value wrongly accepted would leave the simulator running, and this wait would then
        // time out.
        ASSERT_TRUE(process.waitForFinished(10000));
        // An exit code has a meaning only after a normal exit, so a crash is told apart here.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 2);
    }
    QProcess help;
    help.start(QStringLiteral(MARKETSIM_BINARY), {"--help"});
    ASSERT_TRUE(help.waitForFinished(10000));
    const QByteArray usage = help.readAllStandardOutput();
    for (const char* option : {"--scenario", "--trend-minutes", "--clock-rate", "--session"})
        EXPECT_TRUE(usage.contains(option)) << option;
}

}  // namespace
}  // namespace zentor::test
