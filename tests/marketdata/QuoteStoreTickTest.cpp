#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/ServerSession.h"
#include "marketdata/TickParser.h"
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zentor {
namespace {

class QuoteStoreTicks : public ::testing::Test {
protected:
    void SetUp() override {
        store.Recreate(3);
        for (int n = 1; n <= 3; ++n) store.SymbolAt(n)->SegmentEnabled = true;
    }
    // Applies "n,price,0,0,qty,time" records.
    void ticks(const std::string& text) {
        TickBatch batch;
        TickParser::ParseTicks(text, batch);
        TickParser::ApplyBatch(store, serverClock, batch);
    }
    QuoteRecord& q(int n) { return *store.QuoteAt(n); }
    SymbolRecord& s(int n) { return *store.SymbolAt(n); }
    std::vector<TickBar>& bars(int n) { return store.BarsAt(n)->Bars; }

    QuoteStore store;
    ServerSessionFlags flags;
    MdlServerClock serverClock{flags};
};

// The forming candle's change is worked out from its open and close when read.
TEST(QuoteRecordBarChange, FromTheCandlesOpenAndClose) {
    struct Case {
        double open, close, change, pct;
    };
    const Case cases[] = {
        {0, 0, 0, 0},                  // no candle yet
        {0, 100, 0, 0},                // no open
        {100, 0, 0, 0},                // no close
        {100, 100, 0, 0},              // a candle's first tick
        {200, 198, -2, -1.01},         // -1.0101 %
        {100, 100.5, 0.5, 0.5},        // 0.4975 % rounds up
        {99.99, 100.01, 0.02, 0.02},   // cents subtract exactly: 0.019998 %
        {199.99, 200, 0.01, 0.01},     // exactly half a hundredth of a per cent: away from zero
        {200.01, 200, -0.01, -0.01},
        {100.004, 100.016, 0.01, 0.01},  // not whole cents: 0.012 at two decimals, half to even
    };
    for (const Case& c : cases) {
        QuoteRecord q;
        q.BarOpen = c.open;
        q.BarClose = c.close;
        EXPECT_DOUBLE_EQ(q.BarChange(), c.change) << c.open << " " << c.close;
        EXPECT_DOUBLE_EQ(q.BarChangePct(), c.pct) << c.open << " " << c.close;
    }
}

TEST_F(QuoteStoreTicks, VolumeGrowsOnlyAfterASnapshotGaveIt) {
    ticks("1,100,0,0,10,20260105101500|1,101,0,0,5,20260105101510|");
    EXPECT_EQ(q(1).Volume, 0);
    q(1).Volume = 1000;  // as a snapshot leaves it
    ticks("1,102,0,0,7,20260105101520|");
    EXPECT_EQ(q(1).Volume, 1007);
    q(1).Volume = 2147483640;
    ticks("1,102,0,0,100,20260105101521|");
    EXPECT_EQ(q(1).Volume, 2147483640);  // the sum would pass the 32-bit range
}

TEST_F(QuoteStoreTicks, DayHighAndLow) {
    ticks("1,100,0,0,1,20260105101500|");
    EXPECT_EQ(q(1).DayLow, 100.0);  // 0 counted as not yet known
    EXPECT_EQ(q(1).DayHigh, 100.0);
    ticks("1,98.5,0,0,1,20260105101501|1,103,0,0,1,20260105101502|1,99,0,0,1,20260105101503|");
    EXPECT_EQ(q(1).DayLow, 98.5);
    EXPECT_EQ(q(1).DayHigh, 103.0);
    EXPECT_TRUE(s(1).IsActive);
    EXPECT_EQ(s(1).LastPrice, 99.0);
}

TEST_F(QuoteStoreTicks, MinuteCandles) {
    // The first tick starts a candle and appends nothing.
    ticks("2,200,0,0,10,20260105101505|");
    EXPECT_TRUE(bars(2).empty());
    EXPECT_EQ(q(2).BarMinuteKey, 20260105101500.0);
    // Same minute: high, low, close, volume, change.
    ticks("2,203,0,0,5,20260105101520|2,198,0,0,4,20260105101559|");
    EXPECT_EQ(q(2).BarHigh, 203.0);
    EXPECT_EQ(q(2).BarLow, 198.0);
    EXPECT_EQ(q(2).BarClose, 198.0);
    EXPECT_EQ(q(2).BarVolume, 19);
    EXPECT_EQ(q(2).BarChange(), -2.0);
    EXPECT_EQ(q(2).BarChangePct(), -1.01);
    // The next minute appends the finished candle at position 1, position 0 empty.
    ticks("2,199,0,0,3,20260105101600|");
    ASSERT_EQ(bars(2).size(), 2U);
    EXPECT_EQ(bars(2)[0].BarTime, 0.0);
    const TickBar& b = bars(2)[1];
    EXPECT_EQ(b.Seq, 2);
    EXPECT_EQ(b.BarTime, 20260105101500.0);
    EXPECT_EQ(b.Open, 200.0);
    EXPECT_EQ(b.High, 203.0);
    EXPECT_EQ(b.Low, 198.0);
    EXPECT_EQ(b.Close, 198.0);
    EXPECT_EQ(b.Volume, 19);
    EXPECT_EQ(q(2).BarOpen, 199.0);
    EXPECT_EQ(q(2).BarVolume, 3);
    EXPECT_EQ(q(2).BarChange(), 0.0);
    // An earlier minute still closes the forming candle and starts a new one.
    ticks("2,197,0,0,1,20260105101400|");
    ASSERT_EQ(bars(2).size(), 3U);
    EXPECT_EQ(bars(2)[2].BarTime, 20260105101600.0);
    EXPECT_EQ(q(2).BarMinuteKey, 20260105101400.0);
}

TEST_F(QuoteStoreTicks, LiveMinutesFollowBackfilledBars) {
    bars(3).resize(3);  // history at 1..2
    ticks("3,50,0,0,1,20260105101500|3,51,0,0,1,20260105101600|");
    ASSERT_EQ(bars(3).size(), 4U);
    EXPECT_EQ(bars(3)[3].BarTime, 20260105101500.0);
    EXPECT_EQ(bars(3)[3].Seq, 4);
}

TEST_F(QuoteStoreTicks, RejectedTicksChangeNothing) {
    store.SymbolAt(3)->SegmentEnabled = false;
    ticks(
        "0,10,0,0,1,20260105101500|-1,10,0,0,1,20260105101500|4,10,0,0,1,20260105101500|"
        "3,10,0,0,1,20260105101500|1,0,0,0,1,20260105101500|1,10,0,0,1,2026010510150|");
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(s(n).LastPrice, 0.0) << n;
        EXPECT_EQ(q(n).BarMinuteKey, 0.0) << n;
    }
    EXPECT_EQ(store.Symbols()[0].LastPrice, 0.0);
}

TEST_F(QuoteStoreTicks, MissingFieldsKeepTheirTargets) {
    q(1).OpenInterest = 55;
    q(1).ChangeRs = 4;
    ticks("1,10,x,1.5,2,20260105101500|");
    EXPECT_EQ(q(1).ChangeRs, 4.0);
    EXPECT_EQ(q(1).ChangePct, 1.5);
    EXPECT_EQ(q(1).OpenInterest, 55.0);
}

TEST_F(QuoteStoreTicks, DateRecordSetsTheServerClock) {
    ticks("05/01/2026 10:15:07|");
    EXPECT_EQ(serverClock.ServerClock(), *dt::fromParts(2026, 1, 5, 10, 15, 7));
}

TEST_F(QuoteStoreTicks, NewMasterLoadEmptiesLiveFields) {
    ticks("1,10,0,0,1,20260105101500|1,11,0,0,1,20260105101600|");
    store.Recreate(3);
    EXPECT_EQ(s(1).LastPrice, 0.0);
    EXPECT_EQ(q(1).BarMinuteKey, 0.0);
    EXPECT_TRUE(bars(1).empty());
}

// The trades of a scrip a chart has loaded, each as the feed brought it, in order and numbered on
// from the journal's start; other scrips keep none.
TEST_F(QuoteStoreTicks, TradeJournalKeepsEveryTradeOfAJournaledScripInOrder) {
    ticks("2,100,0,0,1,20260105101505|");
    ASSERT_NE(store.BeginTradeJournal(2), nullptr);
    ticks("2,101,0,0,2,20260105101510|1,50,0,0,1,20260105101511|2,102.5,0,0,3,20260105101559|"
          "2,99,0,0,4,20260105101601|");
    EXPECT_EQ(store.FindTradeJournal(1), nullptr);
    const TradeJournal* journal = store.FindTradeJournal(2);
    ASSERT_NE(journal, nullptr);
    ASSERT_EQ(journal->First(), 0U);
    ASSERT_EQ(journal->Next, 3U);
    const HeldTrade expected[] = {{20260105101510.0, 101, 2}, {20260105101559.0, 102.5, 3}, {20260105101601.0, 99, 4}};
    for (std::uint64_t n = 0; n < 3; ++n) {
        EXPECT_EQ(journal->At(n).TradeTime, expected[n].TradeTime) << n;
        EXPECT_EQ(journal->At(n).Price, expected[n].Price) << n;
        EXPECT_EQ(journal->At(n).Qty, expected[n].Qty) << n;
    }
    // A second chart of the scrip reads the same journal: beginning it again loses nothing.
    EXPECT_EQ(store.BeginTradeJournal(2), journal);
    EXPECT_EQ(journal->Next, 3U);
    EXPECT_EQ(store.BeginTradeJournal(4), nullptr);
}

// The newest trades are kept, the oldest given up: a chart further behind than that knows it from
// the numbers.
TEST_F(QuoteStoreTicks, TradeJournalKeepsTheNewestTrades) {
    store.BeginTradeJournal(3);
    const std::uint64_t count = TradeJournal::kKeptTrades + 5;
    std::string text;
    for (std::uint64_t n = 0; n < count; ++n) {
        char record[64];
        std::snprintf(record, sizeof record, "3,%d,0,0,1,20260105%02d%02d%02d|", static_cast<int>(100 + n),
                      static_cast<int>(10 + n / 3600), static_cast<int>(n / 60 % 60), static_cast<int>(n % 60));
        text += record;
    }
    ticks(text);
    const TradeJournal& journal = *store.FindTradeJournal(3);
    EXPECT_EQ(journal.Next, count);
    EXPECT_EQ(journal.First(), 5U);
    EXPECT_EQ(journal.At(5).Price, 105.0);
    EXPECT_EQ(journal.At(count - 1).Price, static_cast<double>(100 + count - 1));
}

// A trade the joined history's candle holds already is no trade for the charts either; a master
// load ends every journal.
TEST_F(QuoteStoreTicks, TradeJournalTakesTheTradesTheMinuteTakes) {
    store.BeginTradeJournal(1);
    store.BeginHistoryWatch(1);
    ticks("1,10,0,0,1,20260105101520|");
    store.FindHistoryWatch(1)->Cut = 20260105101530.0;
    ticks("1,11,0,0,1,20260105101525|1,12,0,0,1,20260105101540|");
    const TradeJournal& journal = *store.FindTradeJournal(1);
    ASSERT_EQ(journal.Next, 2U);
    EXPECT_EQ(journal.At(0).Price, 10.0);
    EXPECT_EQ(journal.At(1).Price, 12.0);
    store.Recreate(3);
    EXPECT_EQ(store.FindTradeJournal(1), nullptr);
    EXPECT_FALSE(q(1).TradeJournaled);
}

}  // namespace
}  // namespace zentor
