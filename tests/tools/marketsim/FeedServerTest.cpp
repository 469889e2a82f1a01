// The simulator's broadcast feed as a client sees it: frames over a plain TCP socket.

#include "tests/support/MarketSim.h"
#include "tests/tools/marketsim/SimClient.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <map>
#include <string>
#include <utility>

namespace zentor::test {
namespace {

// Reads from the feed until `done(text)` holds or 10 s pass; returns everything read.
template <class Done>
QByteArray readUntil(QTcpSocket& socket, Done done) {
    // An unconnected socket ends the loop after one pass, and a closed one as soon as the close is
    // seen, so only a feed that stays connected but quiet can use up the 10 s.
    QByteArray text;
    QElapsedTimer timer;
    timer.start();
    while (!done(text) && timer.elapsed() < 10000) {
        // Waiting in slices of 100 ms brings the loop back to the clock and the connection state
        // even while no bytes come.
        if (socket.waitForReadyRead(100)) text += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState) {
            // Bytes that arrived together with the close are still in the socket's buffer; without
            // this read the end of the stream would be lost.
            text += socket.readAll();
            break;
        }
    }
    return text;
}

// Cuts the text at each "~E~" and leaves that terminator out. Text after the last terminator is
// dropped, so a frame the read stopped in the middle of is not judged: "~EX~~E~~PI~~E~~RT~05"
// gives "~EX~" and "~PI~".
QList<QByteArray> framesOf(const QByteArray& text) {
    QList<QByteArray> out;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf("~E~"); end >= 0; end = text.indexOf("~E~", start)) {
        out << text.mid(start, end - start);
        start = end + 3;
    }
    return out;
}

// Members are destroyed in reverse order, so the socket goes before the simulator it is connected
// to.
class FeedServer : public ::testing::Test {
protected:
    // The seed and the clock are fixed for every test here, which is why the tests can name the
    // date 5 January 2026; a test's own options follow them. Must run before the socket is used.
    void startWith(QStringList args) {
        ASSERT_TRUE(sim.start(QStringList{"--seed", "3", "--clock", "2026-01-05 10:00:00"} + args))
            << sim.errorText().toStdString();
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(sim.feedPort()));
        ASSERT_TRUE(socket.waitForConnected(5000));
    }
    MarketSim sim;
    QTcpSocket socket;
};

TEST_F(FeedServer, GreetsAsksAndSendsTheDate) {
    startWith({"--feed-tick-rate", "0"});
    const QByteArray text = readUntil(socket, [](const QByteArray& t) { return t.count("~E~") >= 4; });
    const QList<QByteArray> frames = framesOf(text);
    ASSERT_GE(frames.size(), 4);
    EXPECT_EQ(frames[0], "~EX~");
    EXPECT_EQ(frames[1], "~PI~");
    EXPECT_EQ(frames[2], "~UM~");
    // The seconds are left open because the simulated clock has been running since the start: any
    // time within the first minute passes.
    EXPECT_TRUE(frames[3].startsWith("~RT~05/01/2026 10:00:")) << frames[3].toStdString();
    EXPECT_TRUE(frames[3].endsWith("|"));
}

TEST_F(FeedServer, TicksHeartbeatsAndDayQuotes) {
    startWith({"--feed-tick-rate", "200", "--feed-heartbeat-ms", "100"});
    // Two frames in one write, so the feed has to split its input at the terminators too. The
    // "~DQ~" looked for below can only be the feed's, as the text holds just what was received.
    socket.write("~EX~_NSE_NFO_OPT_MCX~E~~DQ~ALL~E~");
    const QByteArray text = readUntil(socket, [](const QByteArray& t) {
        return t.contains("~HB~~E~") && t.contains("~DQ~") && t.count("~RT~") >= 3;
    });
    int ticks = 0;
    bool snapshot = false;
    for (const QByteArray& frame : framesOf(text)) {
        if (frame.startsWith("~DQ~")) {
            snapshot = true;
            // The first four characters are the frame's tag; the records after it are separated by
            // '|'.
            const QList<QByteArray> records = frame.mid(4).split('|');
            ASSERT_GT(records.size(), 10);
            const QList<QByteArray> f = records[0].split(',');
            ASSERT_EQ(f.size(), 16);
            EXPECT_EQ(f[0], "1");
            EXPECT_GT(f[2].toDouble(), 0.0);
            EXPECT_EQ(f[3].size(), 14);
        }
        // The date is sent under the same tag as the ticks. Its slashes tell it apart, as a tick's
        // stamp is digits only.
        if (!frame.startsWith("~RT~") || frame.contains('/')) continue;
        for (const QByteArray& record : frame.mid(4).split('|')) {
            // A '|' that ends the last record leaves an empty piece after the split.
            if (record.isEmpty()) continue;
            const QList<QByteArray> f = record.split(',');
            ASSERT_EQ(f.size(), 10) << record.toStdString();
            EXPECT_GT(f[0].toInt(), 0);
            EXPECT_GT(f[1].toDouble(), 0.0);
            // Fourteen digits from the year down to the second, such as 20260105100003.
            EXPECT_EQ(f[5].size(), 14);
            EXPECT_TRUE(f[5].startsWith("20260105"));
            ++ticks;
        }
    }
    EXPECT_TRUE(snapshot);
    EXPECT_GE(ticks, 3);
}

TEST_F(FeedServer, BurstRightAfterConnect) {
    startWith({"--feed-tick-rate", "0", "--feed-burst", "5000"});
    // Counts '|' rather than "~E~", since one frame can carry many records.
    const QByteArray text = readUntil(socket, [](const QByteArray& t) { return t.count('|') >= 5001; });
    EXPECT_GE(text.count('|'), 5001);  // the date record and the burst
}

TEST_F(FeedServer, SilentAndClosingConnections) {
    startWith({"--feed-silent-after-ms", "0", "--feed-close-after-ms", "300"});
    // The condition never holds, so the read ends when the feed closes the connection. If it never
    // did, the 10 s would run out and the state check below would fail.
    const QByteArray text = readUntil(socket, [](const QByteArray&) { return false; });
    EXPECT_TRUE(text.isEmpty());
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(FeedServer, DropClosesEveryOpenConnectionAndTheFeedServesNewOnes) {
    startWith({"--feed-tick-rate", "50", "--feed-heartbeat-ms", "100"});
    QTcpSocket second;
    second.connectToHost(QStringLiteral("127.0.0.1"), quint16(sim.feedPort()));
    ASSERT_TRUE(second.waitForConnected(5000));
    const auto greeted = [](const QByteArray& t) { return t.count("~E~") >= 4; };
    // A connect can succeed before the server has accepted it. A greeting on both sockets shows
    // that the feed holds both connections, which the exact count of 2 below depends on.
    ASSERT_TRUE(greeted(readUntil(socket, greeted)));
    ASSERT_TRUE(greeted(readUntil(second, greeted)));
    socket.write("~EX~_NSE~E~");  // an answer the feed may not have read yet

    Client client(sim);
    const Answer drop = client.fetch("/sim/feed/drop", "POST", "{}");
    EXPECT_EQ(drop.status, 200);
    EXPECT_EQ(drop.header("Content-Type"), "application/json");
    EXPECT_EQ(drop.body, "{\"dropped\":2}");
    for (QTcpSocket* dropped : {&socket, &second}) {
        // Reading on to the end is what lets each socket notice the close.
        readUntil(*dropped, [](const QByteArray&) { return false; });
        EXPECT_NE(dropped->state(), QAbstractSocket::ConnectedState);
    }

    // The port still listens: a new connection is greeted as any other.
    QTcpSocket again;
    again.connectToHost(QStringLiteral("127.0.0.1"), quint16(sim.feedPort()));
    ASSERT_TRUE(again.waitForConnected(5000));
    const QList<QByteArray> frames = framesOf(readUntil(again, greeted));
    ASSERT_GE(frames.size(), 4);
    EXPECT_EQ(frames[0], "~EX~");
    // One digit shorter than in the greeting test: the clock has run on through the steps above,
    // so 10:00 to 10:09 all pass.
    EXPECT_TRUE(frames[3].startsWith("~RT~05/01/2026 10:0"));
    // Only the newest connection is left to count, and after this call none.
    EXPECT_EQ(client.fetch("/sim/feed/drop").body, "{\"dropped\":1}");
    EXPECT_EQ(client.fetch("/sim/feed/drop").body, "{\"dropped\":0}");
}

// What the feed says it sent is what the client read: after a drop (the client reads to the end),
// every symbol's records and quantities per minute agree with the tick records received.
TEST_F(FeedServer, SentTellsPerSymbolAndMinuteWhatTheClientRead) {
    // At 30 times real time a simulated minute lasts two seconds, so the ticks can fall into more
    // than one minute.
    startWith({"--feed-tick-rate", "300", "--clock-rate", "30"});
    QByteArray all = readUntil(socket, [](const QByteArray& t) { return t.count("~RT~") >= 40; });
    Client client(sim);
    ASSERT_EQ(client.fetch("/sim/feed/drop", "POST", "{}").status, 200);
    // The first read may have stopped inside a frame, so the two texts are joined before they are
    // split.
    all += readUntil(socket, [](const QByteArray&) { return false; });

    // The answer is compared as text, so order matters: the map yields the minutes in ascending
    // order, and stamps of equal length sort by time.
    std::map<int, std::map<QByteArray, std::pair<qint64, qint64>>> read;  // id -> minute -> records, qty
    for (const QByteArray& frame : framesOf(all)) {
        if (!frame.startsWith("~RT~") || frame.contains('/')) continue;
        for (const QByteArray& record : frame.mid(4).split('|')) {
            const QList<QByteArray> f = record.split(',');
            // Skips the empty piece after a closing '|', and keeps the reads of fields 4 and 5
            // within the list.
            if (f.size() < 6) continue;
            // Cuts the stamp to its minute: 20260105100342 is counted under 20260105100300.
            auto& cell = read[f[0].toInt()][f[5].left(12) + "00"];
            ++cell.first;
            cell.second += f[4].toLongLong();
        }
    }
    ASSERT_FALSE(read.empty());
    for (const auto& [id, minutes] : read) {
        const Answer sent = client.fetch(QStringLiteral("/sim/feed/sent?id=") + QString::number(id));
        ASSERT_EQ(sent.status, 200);
        std::string expected = "[";
        for (const auto& [minute, cell] : minutes) {
            // Longer than the opening bracket means an entry is already there and needs a comma.
            if (expected.size() > 1) expected += ',';
            expected += "{\"minute\":\"" + minute.toStdString() +
                        "\",\"records\":" + std::to_string(cell.first) +
                        ",\"qty\":" + std::to_string(cell.second) + "}";
        }
        // Comparing the whole text also catches a minute the feed reports but the client never
        // received.
        EXPECT_EQ(sent.body.toStdString(), expected + "]") << id;
    }
    EXPECT_EQ(client.fetch("/sim/feed/sent?id=x").status, 400);
}

}  // namespace
}  // namespace zentor::test
