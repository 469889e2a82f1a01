// The feed against the simulator's broadcast server, over real sockets: connect, ticks reach the
// store, and a host switch once the server goes silent; the feed's minutes are the history's candles.

#include "FeedFixture.h"
#include "marketdata/TickHistory.h"
#include "tests/marketdata/SimFetch.h"
#include "tests/support/MarketSim.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <array>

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


// The feed and the history are one market: on a fast simulated clock every symbol ticks each
// second, and the minutes its ticks make in the candle list are the history's candles of those
// minutes, price and volume alike.
TEST(FeedSim, TheFeedsMinutesAreTheHistorysCandlesOfTheSameMinutes) {
    MarketSim sim;
    ASSERT_TRUE(sim.start({"--seed", "7", "--clock", "2026-01-05 10:00:00", "--clock-rate", "30"}))
        << sim.errorText().toStdString();
    SimFetch fetch;
    // The master's walk key and exchange of an equity, the NIFTY index and its near future.
    const QString master =
        fetch.GetDownloadURL(sim.httpBase() + QStringLiteral("/api/at_ScripMaster_v1.asp?Exchange=ALL&pkey=x"), {});
    struct Watched {
        std::int32_t id;
        QString mySymbol;
        QString exchange;
    };
    std::vector<Watched> watched;
    for (const QString& record : master.split(u'|', Qt::SkipEmptyParts)) {
        const QStringList f = record.split(u',');
        if (f.size() > 10 && (f[0] == QLatin1String("1") || f[0] == QLatin1String("21") || f[0] == QLatin1String("23")))
            watched.push_back({f[0].toInt(), f[3], f[6]});
    }
    ASSERT_EQ(watched.size(), 3u) << master.left(300).toStdString();

    TempRoot temp;
    ManualClock clock{QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0))};
    QuoteStore store;
    seedStore(store, 200);
    ServerSessionFlags flags;
    MdlServerClock serverClock{flags};
    RecordingLog log;
    ClsErrorLogs errorLogs{temp.path(QStringLiteral("\\"))};
    BroadcastFeed feed(
        BroadcastFeedContext{clock, store, serverClock, log, errorLogs, [] { return false; },
                             [] { return QStringLiteral("PID-7"); }, nullptr},
        BroadcastHosts{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), sim.feedPort()});
    feed.ChangeNewServer();
    // The first minute is cut by the connection; four whole minutes after it.
    const auto finished = [&](std::int32_t id) { return static_cast<int>(store.SymbolBars()[static_cast<std::size_t>(id)].Bars.size()) - 1; };
    ASSERT_TRUE(pumpUntil([&] {
        for (const Watched& w : watched)
            if (finished(w.id) < 5) return false;
        return true;
    }));
    feed.Shutdown();

    for (const Watched& w : watched) {
        SCOPED_TRACE(w.mySymbol.toStdString());
        BarList history;
        ASSERT_TRUE(MdlStockQuote::ReadTickHistory(
            history, errorLogs, clock,
            fetch.GetDownloadURL(MdlStockQuote::BuildTickDataUrl(sim.httpBase(), w.mySymbol, w.exchange, 1), {})));
        const std::vector<TickBar>& live = store.SymbolBars()[static_cast<std::size_t>(w.id)].Bars;
        for (std::size_t i = 2; i < live.size(); ++i) {
            const TickBar& b = live[i];
            const auto same = std::find_if(history.Bars.begin() + 1, history.Bars.end(),
                                           [&](const TickBar& h) { return h.BarTime == b.BarTime; });
            ASSERT_NE(same, history.Bars.end()) << QString::number(b.BarTime, 'f', 0).toStdString();
            EXPECT_EQ((std::array{b.Open, b.High, b.Low, b.Close}), (std::array{same->Open, same->High, same->Low, same->Close}))
                << QString::number(b.BarTime, 'f', 0).toStdString();
            EXPECT_EQ(b.Volume, same->Volume) << QString::number(b.BarTime, 'f', 0).toStdString();
        }
    }
}

}  // namespace
}  // namespace zentor::test
