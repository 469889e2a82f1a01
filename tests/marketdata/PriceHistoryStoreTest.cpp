// The price-history store: bars by scrip id, interval and time; the candle lists' pass with the
// daily bars made of the minutes; scrip ids renumbered by a new master.

#include "marketdata/PriceHistoryStore.h"
#include "marketdata/QuoteStore.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zentor {
namespace {

// Opens a store on a file below a temporary root and names three scrips. The constructor checks
// with EXPECT because the ASSERT macros return from the function, which a constructor does not
// allow.
struct PriceHistoryStoreTest : ::testing::Test {
    PriceHistoryStoreTest() {
        EXPECT_TRUE(history.Open(PriceHistoryStore::DefaultPath(root.root()))) << history.lastError().toStdString();
        quotes.Recreate(3);
        quotes.Symbols()[1].ScripName = QStringLiteral("NIFTY");
        // The apostrophe would end an SQL text early if the name were pasted into a statement, so
        // the names have to pass through the store unharmed.
        quotes.Symbols()[2].ScripName = QStringLiteral("DR. REDDY'S");
        quotes.Symbols()[3].ScripName = QStringLiteral("SBIN");
    }
    static TickBar minute(double time, double open, double high, double low, double close, std::int32_t volume) {
        return TickBar{0, time, open, high, low, close, volume};
    }
    // Declared before the history, so it is destroyed after it: the store is gone before its
    // folder is.
    test::TempRoot root;
    PriceHistoryStore history;
    QuoteStore quotes;
};

TEST_F(PriceHistoryStoreTest, BarsRoundTripByScripIntervalAndTimeAndReplaceOnSameTime) {
    // Five bars go in and the call returns 3, the number stored; a bar passed over does not stop
    // those after it.
    const std::vector<PriceBar> bars = {
        {20240325091500, 10, 12, 9, 11, 100},
        {20240325091600, 11, 13, 10, 12, 200},
        {0, 1, 1, 1, 1, 1},                              // no time: passed over
        {20240325091700, NAN, 1, 1, 1, 1},               // not a price: passed over
        {20240325091700, 12, 14, 11, 13, 3'000'000'000}, // a volume beyond 32 bits is kept
    };
    EXPECT_EQ(history.StoreBars(2, PriceHistoryStore::kIntraday, bars), 3);
    // Scrip 2 gets a second interval and scrip 3 the same minute, so a key lacking any of its
    // three parts would mix them up below.
    EXPECT_EQ(history.StoreBars(2, PriceHistoryStore::kDaily, std::vector<PriceBar>{{20240325000000, 10, 14, 9, 13, 300}}), 1);
    EXPECT_EQ(history.StoreBars(3, PriceHistoryStore::kIntraday, std::vector<PriceBar>{{20240325091500, 5, 5, 5, 5, 5}}), 1);

    const auto read = history.ReadBars(2, PriceHistoryStore::kIntraday);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], bars[0]);
    // The third bar read is the fifth given. Its volume is above 2,147,483,647, the most a signed
    // 32-bit number holds.
    EXPECT_EQ(read[2], bars[4]);
    EXPECT_EQ(history.ReadBars(2, PriceHistoryStore::kDaily).size(), 1u);
    // Both ends of the range count: with equal start and end, the bar at that very time is found.
    EXPECT_EQ(history.ReadBars(2, PriceHistoryStore::kIntraday, 20240325091600, 20240325091600).size(), 1u);
    // The newest two bars are picked but returned oldest first, so the front is 09:16 and not
    // 09:17.
    EXPECT_EQ(history.ReadLastBars(2, PriceHistoryStore::kIntraday, 2).front().Time, 20240325091600);

    // The same time again replaces the bar.
    EXPECT_EQ(history.StoreBars(2, PriceHistoryStore::kIntraday, std::vector<PriceBar>{{20240325091500, 1, 2, 0.5, 1.5, 7}}), 1);
    EXPECT_EQ(history.ReadBars(2, PriceHistoryStore::kIntraday).size(), 3u);
    EXPECT_EQ(history.ReadBars(2, PriceHistoryStore::kIntraday).front().Close, 1.5);
    EXPECT_EQ(history.LastBar(3, PriceHistoryStore::kIntraday)->Close, 5);
    EXPECT_FALSE(history.LastBar(1, PriceHistoryStore::kIntraday));
    // Strictly before: the bar at 09:17 exists but is not returned for its own time, and the first
    // bar has none before it.
    EXPECT_EQ(history.LastBarBefore(2, PriceHistoryStore::kIntraday, 20240325091700)->Time, 20240325091600);
    EXPECT_FALSE(history.LastBarBefore(2, PriceHistoryStore::kIntraday, 20240325091500));

    // Reopened, the bars are still there.
    history.Close();
    ASSERT_TRUE(history.Open(PriceHistoryStore::DefaultPath(root.root())));
    EXPECT_EQ(history.ReadBars(2, PriceHistoryStore::kIntraday).size(), 3u);
}

TEST_F(PriceHistoryStoreTest, CandleListsGiveMinutesAndDailyBarsAndOnlyNewMinutesLater) {
    auto& bars = quotes.SymbolBars()[1].Bars;
    // The empty bar at position 0 is the filler of the candle lists and must not be stored.
    bars = {TickBar{},
            minute(20240322152800, 100, 101, 99, 100.5, 10),
            minute(20240322152900, 100.5, 102, 100, 101, 20),
            minute(20240325091500, 105, 106, 104, 105.5, 30)};
    // The result counts minutes only: 3, though two daily bars are written as well. That of 22
    // March takes open 100 from the first minute, high 102, low 99, close 101 from the last, and
    // volume 10 + 20 = 30.
    EXPECT_EQ(history.StoreCandleLists(quotes), 3);
    auto days = history.ReadBars(1, PriceHistoryStore::kDaily);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0], (PriceBar{20240322000000, 100, 102, 99, 101, 30}));
    EXPECT_EQ(days[1], (PriceBar{20240325000000, 105, 106, 104, 105.5, 30}));

    // Nothing new: nothing written. A finished live minute: only it, and its date's daily bar grows.
    EXPECT_EQ(history.StoreCandleLists(quotes), 0);
    bars.push_back(minute(20240325091600, 105.5, 108, 103, 107, 40));
    // The daily bar of 25 March keeps open 105 and takes high 108, low 103 and close 107 from the
    // new minute; its volume is 30 + 40 = 70.
    EXPECT_EQ(history.StoreCandleLists(quotes), 1);
    days = history.ReadBars(1, PriceHistoryStore::kDaily);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[1], (PriceBar{20240325000000, 105, 108, 103, 107, 70}));
    EXPECT_EQ(history.ReadBars(1, PriceHistoryStore::kIntraday).size(), 4u);

    // A backfill replaces the list with older history: all of it is written again.
    bars = {TickBar{}, minute(20240321100000, 90, 91, 89, 90, 1), minute(20240321100100, 90, 92, 90, 91, 2)};
    // The new list ends before the last stored minute, so a pass that looked only for later times
    // would write nothing. The four minutes stored earlier stay, which makes six.
    EXPECT_EQ(history.StoreCandleLists(quotes), 2);
    EXPECT_EQ(history.ReadBars(1, PriceHistoryStore::kIntraday).size(), 6u);
    EXPECT_EQ(history.ReadBars(1, PriceHistoryStore::kDaily).size(), 3u);
}

TEST_F(PriceHistoryStoreTest, RenumberedScripLosesTheOtherScripsHistory) {
    // The first sync has no earlier names to compare with, so it drops nothing; the names it
    // records are what later calls compare against.
    EXPECT_EQ(history.SyncScripNames(quotes), 0);
    history.StoreBars(2, PriceHistoryStore::kIntraday, std::vector<PriceBar>{{20240325091500, 5, 5, 5, 5, 5}});
    history.StoreBars(3, PriceHistoryStore::kIntraday, std::vector<PriceBar>{{20240325091500, 6, 6, 6, 6, 6}});
    EXPECT_EQ(history.SyncScripNames(quotes), 0);  // same names: nothing dropped
    // A new master puts another scrip (a name with a quote) at number 3.
    quotes.Symbols()[3].ScripName = QStringLiteral("L'OREAL");
    // The result is the number of scrips whose history was dropped. Only number 3 changed its
    // name, so scrip 2 keeps its bar.
    EXPECT_EQ(history.SyncScripNames(quotes), 1);
    EXPECT_TRUE(history.ReadBars(3, PriceHistoryStore::kIntraday).empty());
    EXPECT_EQ(history.ReadBars(2, PriceHistoryStore::kIntraday).size(), 1u);
}

TEST(PriceHistoryStoreOpenTest, NotADatabaseIsRefused) {
    test::TempRoot root;
    const QString path = PriceHistoryStore::DefaultPath(root.root());
    // Any file that is no database will do; Open has to refuse it and leave a reason in
    // lastError().
    test::TempRoot::writeAll(path, QByteArray(4096, 'x'));
    PriceHistoryStore history;
    EXPECT_FALSE(history.Open(path));
    EXPECT_FALSE(history.lastError().isEmpty());
    // -1 tells a failure from 0, which means nothing was stored. A read on the closed store simply
    // gives no bars.
    EXPECT_EQ(history.StoreBars(1, 1, std::vector<PriceBar>{{20240325091500, 5, 5, 5, 5, 5}}), -1);
    EXPECT_TRUE(history.ReadBars(1, 1).empty());
}

TEST_F(PriceHistoryStoreTest, SpansGiveCountTimesFirstOpenAndExtremesWithinTheTimes) {
    // Turns a date into midnight of that day: 20240318 becomes 20240318000000. The close equals
    // the open and the volume is 1.
    const auto day = [](std::int64_t date, double open, double high, double low) {
        return PriceBar{date * 1000000, open, high, low, open, 1};
    };
    // The bar of 18 March has the widest extremes, 99 and 0.5, so counting it by mistake would
    // show in the high and the low.
    ASSERT_EQ(history.StoreBars(3, PriceHistoryStore::kDaily,
                                std::vector<PriceBar>{day(20240318, 1, 99, 0.5), day(20240321, 20, 25, 19),
                                                      day(20240322, 22, 30, 21), day(20240325, 28, 29, 18)}),
              4);
    ASSERT_EQ(history.StoreBars(1, PriceHistoryStore::kDaily, std::vector<PriceBar>{day(20240322, 7, 8, 6)}), 1);
    ASSERT_EQ(history.StoreBars(2, PriceHistoryStore::kIntraday,
                                std::vector<PriceBar>{{20240322091500, 5, 5, 5, 5, 5}}),
              1);

    const std::vector<BarSpan> spans = history.Spans(PriceHistoryStore::kDaily, 20240319000000, 20240325235959);
    ASSERT_EQ(spans.size(), 2u);  // the minutes of scrip 2 are another interval
    EXPECT_EQ(spans[0].ScripId, 1);
    EXPECT_EQ(spans[1].ScripId, 3);
    EXPECT_EQ(spans[1].Count, 3);  // the day before the span is left out
    EXPECT_EQ(spans[1].FirstTime, 20240321000000);
    EXPECT_EQ(spans[1].LastTime, 20240325000000);
    // Each value comes from another day: the first open from the 21st, the high from the 22nd, the
    // low from the 25th.
    EXPECT_EQ(spans[1].FirstOpen, 20);
    EXPECT_EQ(spans[1].High, 30);
    EXPECT_EQ(spans[1].Low, 18);

    // From time 0 the bar of the 18th is included, so the first open is 1 and the high 99.
    const std::optional<BarSpan> one = history.Span(3, PriceHistoryStore::kDaily, 0, 20240321235959);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Count, 2);
    EXPECT_EQ(one->FirstOpen, 1);
    EXPECT_EQ(one->High, 99);
    // Scrip 2 has only minutes; without a daily bar the result is empty and not a span with count
    // 0.
    EXPECT_FALSE(history.Span(2, PriceHistoryStore::kDaily, 0, 20991231000000));
}

}  // namespace
}  // namespace zentor
