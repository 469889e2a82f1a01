// The feed against the simulator's broadcast server, over real sockets: connect, ticks reach the
// store, and a host switch once the server goes silent.

#include "FeedFixture.h"
#include "tests/support/MarketSim.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>

namespace zentor::test {
namespace {

int pricedSymbols(const QuoteStore& store) {
    int count = 0;
    for (const SymbolRecord& s : store.Symbols()) count += s.LastPrice > 0 ? 1 : 0;
    return count;
}

TEST(FeedSim, ConnectsReceivesTicksAndSwitchesHostOnSilence) {
    MarketSim sim;
    ASSERT_TRUE(sim.start({"--seed", "7", "--clock", "2026-01-05 10:00:00", "--feed-tick-rate", "400",
                           "--feed-split", "--feed-silent-after-ms", "1500"}))
        << sim.errorText().toStdString();

    TempRoot temp;
    ManualClock clock{QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0))};
    QuoteStore store;
    seedStore(store, 3000);
    ServerSessionFlags flags;
    MdlServerClock serverClock{flags};
    RecordingLog log;
    ClsErrorLogs errorLogs{temp.path(QStringLiteral("\\"))};
    DayQuotes dayQuotes{clock, store};
    BroadcastFeed feed(
        BroadcastFeedContext{clock, store, serverClock, log, errorLogs, [] { return false; },
                             [] { return QStringLiteral("PID-7"); }, nullptr},
        BroadcastHosts{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), sim.feedPort()});
    feed.SetDayQuotes(&dayQuotes);

    feed.ChangeNewServer();
    ASSERT_TRUE(pumpUntil([&] { return feed.IsBroadcastConnected(); }));
    EXPECT_EQ(feed.CurrentHost(), "127.0.0.1");
    // Ticks, cut at random byte boundaries by the server, reach the store through the worker.
    ASSERT_TRUE(pumpUntil([&] { return pricedSymbols(store) >= 5; }));
    EXPECT_TRUE(flags.ClockSet);  // the date record of the greeting
    EXPECT_EQ(dt::toParts(serverClock.ServerClock()).day, 5);
    EXPECT_TRUE(feed.SendText("~DQ~ALL~E~"));
    ASSERT_TRUE(pumpUntil([&] { return store.DayQuotesReceived(); }));
    EXPECT_GT(feed.BroadcastBytes(), 0);

    // The server goes silent; a minute later the supervision switches to the other host.
    QThread::msleep(1600);
    QCoreApplication::processEvents();
    clock.advance(std::chrono::seconds(61));
    log.lines.clear();
    feed.CheckHeartBeat();
    EXPECT_TRUE(log.lines.contains("Now start troubleshooting network connection problem."));
    EXPECT_EQ(feed.CurrentHost(), "localhost");
    for (SymbolRecord& s : store.Symbols()) s.LastPrice = 0;
    ASSERT_TRUE(pumpUntil([&] { return feed.IsBroadcastConnected() && pricedSymbols(store) >= 1; }));
    feed.Shutdown();
}

}  // namespace
}  // namespace zentor::test
