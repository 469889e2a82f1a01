/*
 * Runs the once-a-second tick over a feed with an inline socket and hand-moved clocks, counting
 * the data requests that reach the socket. The fixture brings the session up in its constructor;
 * each simulated second then moves the clocks, feeds a heartbeat and calls the tick, so hours of
 * schedule pass without waiting. A snapshot frame fed in by a test quiets the retries, after which
 * the market-day rule decides whether asking goes on. The rule itself and the layout check are
 * tested without the feed.
 */
#include "FeedFixture.h"
#include "marketdata/StatusTick.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

constexpr std::string_view kRequest = "~DQ~ALL~E~";

struct StatusFixture : FeedFixture {
    StatusTick tick{flags, serverClock, store, *feed, dayQuotes, &view};

    explicit StatusFixture(const QDateTime& start) {
        clock.setNow(start);
        flags.ServerReached = true;
        serverClock.SetServerClock(start.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        connectInline();
        arrive("~HB~~E~");
    }
    // Moves the wall clock, the server clock and the monotonic clock by one second and ticks.
    void second() {
        // The order matters: the server clock is set from the wall clock just advanced, so both
        // show the same second, and the heartbeat arrives before the tick looks at the feed.
        advance(1);
        serverClock.SetServerClock(clock.now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        arrive("~HB~~E~");  // the feed stays alive
        tick.OnSecond();
    }
    // Counts over the whole life of the socket, so a test compares with an earlier count instead
    // of expecting a fresh zero.
    int requests() const {
        return int(std::count(socket->sent.begin(), socket->sent.end(), std::string(kRequest)));
    }
};

TEST(StatusTick, MarketDayRule) {
    struct Case {
        QDateTime at;
        // The answer of the call before. On a weekday outside 09:00:00 to 23:55:00 it is handed
        // back unchanged, which is why 08:59:59 gives false here and 02:00 gives true.
        bool previous;
        bool want;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 1, 5), QTime(8, 59, 59)), false, false},  // Monday before 09:00
        {QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0)), false, true},
        {QDateTime(QDate(2026, 1, 5), QTime(23, 55, 0)), false, true},
        {QDateTime(QDate(2026, 1, 5), QTime(23, 55, 1)), true, true},   // keeps its value
        {QDateTime(QDate(2026, 1, 6), QTime(2, 0, 0)), true, true},     // weekday night
        {QDateTime(QDate(2026, 1, 10), QTime(10, 0, 0)), true, false},  // Saturday
        {QDateTime(QDate(2026, 1, 11), QTime(10, 0, 0)), true, false},  // Sunday
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusTick::MarketDay(dt::fromQDateTime(c.at), c.previous), c.want)
            << c.at.toString().toStdString();
}

TEST(StatusTick, WeekdayMorningAsksEveryFiveSecondsUntilASnapshotThenAtNineEveryFiveMinutes) {
    StatusFixture f(QDateTime(QDate(2026, 1, 5), QTime(8, 0, 0)));
    for (int i = 0; i < 11; ++i) f.second();
    EXPECT_EQ(f.requests(), 2);  // at 1 s and 7 s: the clock must pass the 5 s deadline
    f.arrive("~DQ~~E~");
    const int before = f.requests();
    for (int i = 0; i < 600; ++i) f.second();  // up to 08:10: no market day yet, snapshot in hand
    EXPECT_EQ(f.requests(), before);
    f.clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0)));
    f.second();
    EXPECT_TRUE(f.tick.IsMarketDay());
    const int atNine = f.requests();
    EXPECT_EQ(atNine, before + 1);
    f.arrive("~DQ~~E~");
    // The ask fell at 09:00:01, so these 300 ticks end at 09:05:01, exactly on the deadline, and
    // it has to be passed: the next tick asks.
    for (int i = 0; i < 300; ++i) f.second();
    EXPECT_EQ(f.requests(), atNine);
    f.second();
    EXPECT_EQ(f.requests(), atNine + 1);
}

TEST(StatusTick, SaturdayWithASnapshotAsksNoMore) {
    StatusFixture f(QDateTime(QDate(2026, 1, 10), QTime(11, 0, 0)));
    f.second();
    EXPECT_EQ(f.requests(), 1);
    f.arrive("~DQ~~E~");
    // 400 seconds outlast the five-minute interval, so silence here shows that the interval does
    // not run on a day without a market.
    for (int i = 0; i < 400; ++i) f.second();
    EXPECT_EQ(f.requests(), 1);
}

TEST(StatusTick, NothingBeforeTheSessionIsUpAndPanelShowsTheConnection) {
    StatusFixture f(QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0)));
    f.flags.ServerReached = false;
    f.view.panelStates.clear();
    f.tick.OnSecond();
    EXPECT_EQ(f.requests(), 0);
    EXPECT_TRUE(f.view.panelStates.empty());
    f.flags.ServerReached = true;
    f.tick.OnSecond();
    EXPECT_EQ(f.view.panelStates.back(), 7);
    f.feed->DisconnectServer();
    f.tick.OnSecond();
    EXPECT_EQ(f.view.panelStates.back(), 8);
}

TEST(StatusTick, LayoutCheck) {
    ManualClock clock;
    LayoutCheck check(clock);
    EXPECT_FALSE(check.Due(true));
    check.Schedule();
    EXPECT_FALSE(check.Due(true));
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(check.Due(true));
    EXPECT_FALSE(check.Due(false));
    check.Done();
    EXPECT_FALSE(check.Pending());
    // 7000 for the chart, 2100 for the event log, 4 x 300 + 2 x 250: needed 10800.
    EXPECT_TRUE(LayoutCheck::Fits(11801, 2000, 300, 250));
    EXPECT_FALSE(LayoutCheck::Fits(11800, 2000, 300, 250));
    // A log width of -1 takes the log's whole 2100 out of the sum: 11801 - 2100 = 9701, again one
    // more than the largest width refused.
    EXPECT_TRUE(LayoutCheck::Fits(9701, -1, 300, 250));
}

}  // namespace
}  // namespace zentor::test
