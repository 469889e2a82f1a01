#include "FeedFixture.h"
#include "marketdata/TickParser.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

using std::chrono::seconds;

class DayQuoteSnapshot : public ::testing::Test {
protected:
    void SetUp() override { seedStore(store, 3); }
    ManualClock clock;
    QuoteStore store;
    DayQuotes dayQuotes{clock, store};
    SymbolRecord& s(int n) { return *store.SymbolAt(n); }
    QuoteRecord& q(int n) { return *store.QuoteAt(n); }
};

TEST_F(DayQuoteSnapshot, WritesEveryFieldAsSent) {
    dayQuotes.ParseQuoteSnapshot(
        " 1 , SYM1 ,101.255,20260105101500,1.5,1.2,100,102,99,101,5000,100.5,100.7,3.5,1200,1100|");
    EXPECT_EQ(s(1).LastPrice, 101.255);  // not rounded
    EXPECT_EQ(s(1).LastTradeTime, 20260105101500.0);
    EXPECT_TRUE(s(1).IsActive);
    EXPECT_EQ(q(1).ChangeRs, 1.5);
    EXPECT_EQ(q(1).ChangePct, 1.2);
    EXPECT_EQ(q(1).Open, 100.0);
    EXPECT_EQ(q(1).DayHigh, 102.0);
    EXPECT_EQ(q(1).DayLow, 99.0);
    EXPECT_EQ(q(1).Close, 101.0);
    EXPECT_EQ(q(1).Volume, 5000);
    EXPECT_EQ(q(1).PrevClose, 100.5);
    EXPECT_EQ(q(1).AvgTradePrice, 100.7);
    EXPECT_EQ(q(1).OIPercent, 3.5);
    EXPECT_EQ(q(1).OpenInterest, 1200.0);
    EXPECT_EQ(q(1).PrevOpenInterest, 1100.0);
    EXPECT_EQ(q(1).TradeDate, 20260105.0);
    EXPECT_EQ(s(1).LastTradeQty, 0);
    EXPECT_EQ(q(1).BarMinuteKey, 0.0);
}

TEST_F(DayQuoteSnapshot, OneSymbolAnswerFillsTheStoreWithoutPuttingOffTheSnapshot) {
    dayQuotes.RequestSent();
    const auto due = dayQuotes.DayQuoteReqTime();
    dayQuotes.SymbolRequestSent();
    dayQuotes.ParseQuoteSnapshot("2,SYM2,20,20260105101500,1,1,19.5,21,19,20,900,19|");
    EXPECT_EQ(q(2).Open, 19.5);
    EXPECT_FALSE(store.DayQuotesReceived());
    EXPECT_EQ(dayQuotes.DayQuoteReqTime(), due);
    // The snapshot of every symbol that follows is a snapshot again.
    dayQuotes.ParseQuoteSnapshot("2,SYM2,20,20260105101500,1,1,19.5,21,19,20,900,19|");
    EXPECT_TRUE(store.DayQuotesReceived());
}

TEST_F(DayQuoteSnapshot, SkipsWhatDoesNotFit) {
    q(2).OpenInterest = 77;
    const int applied = MdlStockQuote::ParseQuoteSnapshot(
        store,
        "1,SYM1,0,20260105101500,1,1,1,1,1,1,1,1|"        // price 0: skipped whole
        "3,OTHER,10,20260105101500,1,1,1,1,1,1,1,1|"      // trading symbol differs
        "4,SYM4,10,20260105101500,1,1,1,1,1,1,1,1|"       // no such symbol
        "1,SYM1,10,20260105101500,1,1,1,1,1,1,1|"         // 11 fields
        "2,SYM2,20,20260105101500,1,1,1,1,1,1,900,1,21|"  // 13 fields: OI figures kept
        "3,SYM3,30,20260105101500,1,1,1,1,1,1,1,1");      // no final "|": lost
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(s(1).LastPrice, 0.0);
    EXPECT_EQ(s(2).LastPrice, 20.0);
    EXPECT_EQ(q(2).AvgTradePrice, 21.0);
    EXPECT_EQ(q(2).OpenInterest, 77.0);
    EXPECT_EQ(s(3).LastPrice, 0.0);
}

// A number beyond a double is unreadable: a price of 1e400 skips the record, any other field of
// 1e400 keeps its target, never an infinity.
TEST_F(DayQuoteSnapshot, NumbersBeyondADoubleAreRefused) {
    q(2).DayHigh = 55;
    const int applied =
        MdlStockQuote::ParseQuoteSnapshot(store,
                                          "1,SYM1,1e400,20260105101500,1,1,1,1,1,1,1,1|"
                                          "2,SYM2,20,20260105101500,1e400,1,1,1e400,1,1,1e400,-1e400,1e400|");
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(s(1).LastPrice, 0.0);
    EXPECT_EQ(s(2).LastPrice, 20.0);
    EXPECT_EQ(q(2).ChangeRs, 0.0);
    EXPECT_EQ(q(2).DayHigh, 55.0);
    EXPECT_EQ(q(2).Volume, 0);
    EXPECT_EQ(q(2).PrevClose, 0.0);
    EXPECT_EQ(q(2).AvgTradePrice, 0.0);
}

TEST_F(DayQuoteSnapshot, TicksAddToTheSnapshotsVolume) {
    dayQuotes.ParseQuoteSnapshot("1,SYM1,100,20260105101500,0,0,100,100,100,100,5000,99|");
    TickBatch batch;
    TickParser::ParseTicks("1,100.5,0,0,25,20260105101600|", batch);
    for (const ParsedTick& t : batch.Ticks) TickParser::ApplyTick(store, t);
    EXPECT_EQ(q(1).Volume, 5025);
}

TEST_F(DayQuoteSnapshot, PacingOfRequests) {
    EXPECT_FALSE(dayQuotes.RequestDue());  // 0 at start: due once the clock is past it
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(dayQuotes.RequestDue());
    dayQuotes.RequestSent();
    clock.advance(seconds(5));
    EXPECT_FALSE(dayQuotes.RequestDue());
    clock.advance(seconds(1));
    EXPECT_TRUE(dayQuotes.RequestDue());
    // An empty frame still counts as a snapshot and delays the next request by 300 s.
    dayQuotes.ParseQuoteSnapshot("");
    EXPECT_TRUE(store.DayQuotesReceived());
    clock.advance(seconds(300));
    EXPECT_FALSE(dayQuotes.RequestDue());
    clock.advance(seconds(1));
    EXPECT_TRUE(dayQuotes.RequestDue());
    // The market watch's reload: a fresh snapshot within about a second.
    dayQuotes.ParseQuoteSnapshot("");
    dayQuotes.ReloadRequested();
    EXPECT_FALSE(store.DayQuotesReceived());
    clock.advance(seconds(2));
    EXPECT_TRUE(dayQuotes.RequestDue());
}

}  // namespace
}  // namespace zentor::test
