#include "FeedFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zentor::test {
namespace {

TEST(FeedReceiver, WorkerParsesWhileConnectedThenInlineForTheRestOfTheRun) {
    FeedFixture f;
    f.feed->ChangeNewServer();
    f.feed->OnConnected();
    EXPECT_EQ(f.log.lines.count("Request to create new thread in a broadcast receiver..."), 1);
    ASSERT_TRUE(pumpUntil([&] { return f.log.lines.contains("Broadcast receiver Started."); }));
    EXPECT_TRUE(f.feed->Receiver().ReceiverThreaded());

    f.arrive("~RT~1,100,0,0,5,20260105101500|2,50,0,0,1,20260105101500|~E~");
    ASSERT_TRUE(pumpUntil([&] { return f.store.SymbolAt(2)->LastPrice == 50.0; }));
    EXPECT_EQ(f.store.SymbolAt(1)->LastPrice, 100.0);
    // The status tick asks again every second: a running worker is not started twice.
    f.feed->StartReceiverThread();
    EXPECT_EQ(f.log.lines.count("Request to create new thread in a broadcast receiver..."), 1);

    f.feed->OnClosed();
    ASSERT_TRUE(pumpUntil([&] { return f.log.lines.contains("Broadcast receiver stopped."); }));
    ASSERT_TRUE(pumpUntil([&] { return f.log.lines.filter("Thread has finished").size() == 1; }));
    EXPECT_FALSE(f.feed->Receiver().ReceiverThreaded());
    EXPECT_FALSE(f.feed->Receiver().ReceiverBusy());

    f.feed->OnConnected();
    f.feed->StartReceiverThread();
    EXPECT_EQ(f.log.lines.count("Request to create new thread in a broadcast receiver..."), 1);
    f.arrive("~RT~1,101,0,0,5,20260105101501|~E~");
    EXPECT_EQ(f.store.SymbolAt(1)->LastPrice, 101.0);  // inline, at once
}

// Payloads queue in chunks of whole records; taken, they read back in order, each payload's last
// record closed, whether as one text or chunk by chunk.
TEST(TickBuffer, QueuesPayloadsInChunksOfWholeRecordsAndGivesThemBackInOrder) {
    const std::string a(40000, 'a'), b(40000, 'b'), c(3 * TickBuffer::kChunkBytes, 'c');
    const std::string expected = a + "|" + b + "|" + c + "|" + "1,2|";
    TickBuffer buffer;
    EXPECT_TRUE(buffer.IsEmpty());
    for (int round = 0; round < 2; ++round) {  // the second round runs on recycled chunks
        buffer.Append(a + "|");
        buffer.Append(b);  // no "|": the buffer closes the record
        buffer.Append(c);
        buffer.Append("1,2|");
        buffer.Append("");
        EXPECT_FALSE(buffer.IsEmpty());
        if (round == 0) {
            std::string text = "left over";
            buffer.Take(text);
            EXPECT_EQ(text, expected);
        } else {
            std::vector<std::string> chunks{"left over"};
            buffer.TakeChunks(chunks);
            ASSERT_EQ(chunks.size(), 4u);  // a and b do not fit one chunk; c fills one of its own
            std::string joined;
            for (const std::string& chunk : chunks) {
                EXPECT_EQ(chunk.back(), '|');
                EXPECT_TRUE(chunk.size() <= TickBuffer::kChunkBytes || chunk.size() == c.size() + 1);
                joined += chunk;
            }
            EXPECT_EQ(joined, expected);
            buffer.Recycle(chunks);
            EXPECT_TRUE(chunks.empty());
        }
        EXPECT_TRUE(buffer.IsEmpty());
    }
}

// A frame of some 200 KB reaches the worker as one take, which it reads a slice at a time: every
// tick must land in the store in order, as an inline pass over the same records leaves it, with
// a date record in the middle still setting the server clock.
TEST(FeedReceiver, AWorkerReadingALargeTakeInSlicesLeavesWhatAnInlinePassLeaves) {
    constexpr int kSymbols = 7;
    std::string records;
    char record[96];
    for (int i = 0; i < 6000; ++i) {
        if (i == 3000) records += "05/01/2026 10:07:30|";
        const int symbol = 1 + i % kSymbols;
        const int second = i / 20;  // five minutes: candles close along the way
        const int length = std::snprintf(record, sizeof record, "%d,%d.%02d,0.5,0.1,%d,20260105%02d%02d%02d,101.5|",
                                         symbol, 100 + (i * 7) % 13, (i * 31) % 100, 1 + i % 9, 10,
                                         5 + second / 60, second % 60);
        records.append(record, static_cast<std::size_t>(length));
    }
    ASSERT_GT(records.size(), 3 * FeedReceiver::kSliceBytes);

    FeedFixture threaded(kSymbols);
    threaded.feed->ChangeNewServer();
    threaded.feed->OnConnected();
    ASSERT_TRUE(pumpUntil([&] { return threaded.feed->Receiver().ReceiverBusy(); }));
    threaded.arrive("~RT~" + records + "~E~");
    ASSERT_TRUE(pumpUntil([&] {
        return threaded.feed->Receiver().Buffer().IsEmpty() && threaded.feed->Receiver().BatchesInFlight() == 0 &&
               threaded.store.SymbolAt(1 + 5999 % kSymbols)->LastTradeTime == 20260105100959.0;
    }));

    FeedFixture inlined(kSymbols);
    inlined.connectInline();
    inlined.arrive("~RT~" + records + "~E~");

    EXPECT_EQ(threaded.serverClock.ServerClock(), inlined.serverClock.ServerClock());
    EXPECT_NE(threaded.serverClock.ServerClock(), dt::kZeroDate);
    for (int n = 1; n <= kSymbols; ++n) {
        SCOPED_TRACE(n);
        const SymbolRecord& a = *threaded.store.SymbolAt(n);
        const SymbolRecord& b = *inlined.store.SymbolAt(n);
        EXPECT_EQ(a.LastPrice, b.LastPrice);
        EXPECT_EQ(a.LastTradeTime, b.LastTradeTime);
        EXPECT_EQ(a.LastTradeQty, b.LastTradeQty);
        const QuoteRecord& qa = *threaded.store.QuoteAt(n);
        const QuoteRecord& qb = *inlined.store.QuoteAt(n);
        EXPECT_EQ(qa.DayHigh, qb.DayHigh);
        EXPECT_EQ(qa.DayLow, qb.DayLow);
        EXPECT_EQ(qa.AvgTradePrice, qb.AvgTradePrice);
        EXPECT_EQ(qa.BarOpen, qb.BarOpen);
        EXPECT_EQ(qa.BarHigh, qb.BarHigh);
        EXPECT_EQ(qa.BarLow, qb.BarLow);
        EXPECT_EQ(qa.BarClose, qb.BarClose);
        EXPECT_EQ(qa.BarVolume, qb.BarVolume);
                const auto& barsA = threaded.store.BarsAt(n)->Bars;
        const auto& barsB = inlined.store.BarsAt(n)->Bars;
        ASSERT_EQ(barsA.size(), barsB.size());
        EXPECT_GE(barsA.size(), 5u);  // position 0 and four finished minutes
        for (std::size_t i = 1; i < barsA.size(); ++i) {
            EXPECT_EQ(barsA[i].BarTime, barsB[i].BarTime);
            EXPECT_EQ(barsA[i].Open, barsB[i].Open);
            EXPECT_EQ(barsA[i].High, barsB[i].High);
            EXPECT_EQ(barsA[i].Low, barsB[i].Low);
            EXPECT_EQ(barsA[i].Close, barsB[i].Close);
            EXPECT_EQ(barsA[i].Volume, barsB[i].Volume);
        }
    }
}

TEST(FeedReceiver, ShutdownEndsTheWorker) {
    FeedFixture f;
    f.feed->ChangeNewServer();
    f.feed->OnConnected();
    ASSERT_TRUE(pumpUntil([&] { return f.feed->Receiver().ReceiverBusy(); }));
    f.feed->Shutdown();
    EXPECT_FALSE(f.feed->IsBroadcastConnected());
    ASSERT_TRUE(pumpUntil([&] { return !f.feed->Receiver().ReceiverBusy(); }));
}

}  // namespace
}  // namespace zentor::test
