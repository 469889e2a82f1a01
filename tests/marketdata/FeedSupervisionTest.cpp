/*
 * Checks when the feed changes hosts, using a scripted socket and a clock moved by hand, so no
 * test waits in real time. ChangeNewServer opens an attempt directly, while CheckHeartBeat does so
 * only once a deadline has passed. A switch shows up as one more entry in the socket's attempts,
 * so a count that stays the same means the check held back.
 */
#include "FeedFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

QStringList hosts(const ScriptedSocket& socket) {
    QStringList list;
    for (const auto& a : socket.attempts) list << a.host;
    return list;
}

// The 61 in the text matches the silence the test builds up: 60 s without a switch, then one more.
const QString kSilence = QStringLiteral(
    "Broadcast channel data not received for more than 61 seconds. Please verify network connection.");
const QString kTrouble = QStringLiteral("Now start troubleshooting network connection problem.");

// The third request wraps round to the first host. CurrentHost names the host last tried, not the
// one that comes next.
TEST(FeedSupervision, HostsAlternateStartingWithTheFirst) {
    FeedFixture f;
    f.feed->ChangeNewServer();
    f.feed->ChangeNewServer();
    f.feed->ChangeNewServer();
    EXPECT_EQ(hosts(*f.socket), (QStringList{"10.0.0.1", "feed.example", "10.0.0.1"}));
    EXPECT_EQ(f.socket->attempts[0].port, 14300);
    EXPECT_EQ(f.feed->CurrentHost(), "10.0.0.1");
}

TEST(FeedSupervision, MenuRequestLogsAndSwitches) {
    FeedFixture f;
    f.feed->ChangeServerFromMenu();
    EXPECT_EQ(f.log.lines, QStringList{"Broadcast server re-connection requested."});
    EXPECT_EQ(hosts(*f.socket), QStringList{"10.0.0.1"});
}

TEST(FeedSupervision, SilenceWhileConnectedLogsAndSwitches) {
    FeedFixture f;
    f.connectInline();
    f.arrive("~HB~~E~");
    f.advance(60);
    f.feed->CheckHeartBeat();
    EXPECT_EQ(f.socket->attempts.size(), 1U);  // 60 s is still alive
    // Drops the lines logged while connecting, so the exact comparison below sees only what the
    // switch wrote.
    f.log.lines.clear();
    f.advance(1);
    f.feed->CheckHeartBeat();
    EXPECT_EQ(f.log.lines, (QStringList{kSilence, kTrouble}));
    EXPECT_EQ(hosts(*f.socket), (QStringList{"10.0.0.1", "feed.example"}));
    EXPECT_FALSE(f.feed->IsBroadcastConnected());
    // The next switch comes 60 s later, without the lines while not connected.
    f.log.lines.clear();
    f.advance(59);
    f.feed->CheckHeartBeat();
    EXPECT_EQ(f.socket->attempts.size(), 2U);
    f.advance(2);
    f.feed->CheckHeartBeat();
    EXPECT_EQ(hosts(*f.socket).back(), "10.0.0.1");
    EXPECT_TRUE(f.log.lines.isEmpty());
}

// The deadline here is much shorter than the 60 s of a feed that has delivered data: the check at
// 1 s keeps the attempt, the one at 6 s opens the second.
TEST(FeedSupervision, ConnectionThatBringsNothingFailsAfterFiveSeconds) {
    FeedFixture f;
    f.feed->ChangeNewServer();
    f.advance(1);
    f.feed->CheckHeartBeat();  // before the first frame only the connect deadline counts
    EXPECT_EQ(f.socket->attempts.size(), 1U);
    f.advance(5);
    f.feed->CheckHeartBeat();
    EXPECT_EQ(f.socket->attempts.size(), 2U);
}

// An error opens no attempt itself; it only decides how long CheckHeartBeat holds back. For 10061
// the check at 10 s does nothing and the one at 11 s switches; for 11001 the same happens at 60 s
// and 61 s, and a fixed text replaces the socket's own.
TEST(FeedSupervision, SocketErrorsSetTheRetryDeadline) {
    struct Case {
        int number;
        int quietSeconds;
        QString line;
    };
    const Case cases[] = {
        {11001, 60,
         "Try again. May be your internet connection is down or Broadcast Server unable to connect."},
        {10061, 10, "Connection refused (10061)"},
    };
    for (const Case& c : cases) {
        FeedFixture f;
        f.connectInline();
        f.arrive("~HB~~E~");
        f.feed->OnError(c.number, QStringLiteral("Connection refused"));
        EXPECT_EQ(f.log.lines.back(), c.line);
        EXPECT_FALSE(f.feed->IsBroadcastConnected());
        EXPECT_EQ(f.view.panelStates.back(), 8);
        f.advance(c.quietSeconds);
        f.feed->CheckHeartBeat();
        EXPECT_EQ(f.socket->attempts.size(), 1U) << c.number;
        f.advance(1);
        f.feed->CheckHeartBeat();
        EXPECT_EQ(f.socket->attempts.size(), 2U) << c.number;
    }
}

TEST(FeedSupervision, NoSwitchInTheFirstHundredSecondsAfterMidnight) {
    FeedFixture f;
    f.clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(23, 59, 0)));
    f.connectInline();
    f.arrive("~HB~~E~");
    // The feed dies at 23:59:00; at 00:00:30 (90 s later) the quiet window holds the switch.
    f.advance(90);
    // Set after advance, so the check sees exactly this time of day. The quiet window goes by time
    // of day, the silence by the monotonic clock.
    f.clock.setNow(QDateTime(QDate(2026, 1, 6), QTime(0, 0, 30)));
    f.feed->CheckHeartBeat();
    EXPECT_EQ(f.socket->attempts.size(), 1U);
    // Past 00:01:40 the monotonic deadline still holds: the dead feed is switched.
    f.advance(80);
    f.clock.setNow(QDateTime(QDate(2026, 1, 6), QTime(0, 1, 50)));
    f.feed->CheckHeartBeat();
    EXPECT_EQ(f.socket->attempts.size(), 2U);
}

// A new attempt needs the old socket closed first, so the second request adds none.
TEST(FeedSupervision, SocketThatWillNotCloseWaitsForTheNextDeadline) {
    FeedFixture f;
    f.feed->ChangeNewServer();
    f.socket->stuckOpen = true;
    f.feed->ChangeNewServer();
    EXPECT_EQ(f.socket->attempts.size(), 1U);
}

// The halt blocks even a direct request, not just the periodic check.
TEST(FeedSupervision, HaltedProgramSwitchesNothing) {
    FeedFixture f;
    f.halted = true;
    f.feed->ChangeNewServer();
    EXPECT_TRUE(f.socket->attempts.empty());
}

}  // namespace
}  // namespace zentor::test
