#include "FeedFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

TEST(FeedFrames, HeartbeatNowTickFrameOnItsSecondArrival) {
    FeedFixture f;
    f.connectInline();
    f.arrive("~HB~~E~~RT~1,100,0,0,5,2026010510");
    EXPECT_EQ(f.store.SymbolAt(1)->LastPrice, 0.0);
    EXPECT_EQ(f.feed->PendingFrameText(), "~RT~1,100,0,0,5,2026010510");
    f.arrive("1500|~E~");
    EXPECT_EQ(f.store.SymbolAt(1)->LastPrice, 100.0);
    EXPECT_EQ(f.store.QuoteAt(1)->BarVolume, 5);  // applied once
    EXPECT_TRUE(f.feed->Receiver().Buffer().IsEmpty());
    EXPECT_EQ(f.feed->BroadcastBytes(), 41);  // both arrivals held a terminator
}

TEST(FeedFrames, ArrivalWithoutTerminatorCountsNothing) {
    FeedFixture f;
    f.connectInline();
    const auto deadline = f.feed->NextCheckTime();
    f.advance(3);
    f.arrive("~RT~1,100,0,0,5,20260105101500|");
    EXPECT_EQ(f.feed->BroadcastBytes(), 0);
    EXPECT_EQ(f.feed->NextCheckTime(), deadline);
    EXPECT_EQ(f.store.SymbolAt(1)->LastPrice, 0.0);
}

TEST(FeedFrames, ShortAndEmptyFramesAreSkipped) {
    FeedFixture f;
    f.connectInline();
    const auto deadline = f.feed->NextCheckTime();
    f.advance(2);
    f.arrive("~E~~E~~R~E~");
    EXPECT_EQ(f.feed->NextCheckTime(), deadline);  // no frame of four or more characters
    EXPECT_EQ(f.feed->BroadcastBytes(), 11);
    f.arrive("~SY~~E~");  // recognised, nothing done, but it is data
    EXPECT_EQ(f.feed->NextCheckTime(), f.clock.monotonic() + std::chrono::seconds(60));
    EXPECT_EQ(f.view.panelStates.back(), 10);
}

TEST(FeedFrames, AnswersTheServersQuestions) {
    FeedFixture f;
    f.connectInline();
    f.arrive("~EX~~E~~PI~~E~~UM~x~E~~TI~~E~");
    EXPECT_EQ(f.socket->sent,
              (std::vector<std::string>{"~EX~_NSE_NFO_OPT_MCX~E~", "~PI~PID-7~E~", "~UM~~E~"}));
}

TEST(FeedFrames, MessagesGoToTheLogAndAdminMessagesAfterTheLoop) {
    FeedFixture f;
    f.connectInline();
    f.log.lines.clear();
    f.arrive("~AM~market opens~E~~PM~please update~E~~RT~1,100,0,0,5,20260105101500|~E~");
    EXPECT_EQ(f.log.lines, (QStringList{"market opens", "please update"}));
    EXPECT_EQ(f.view.adminMessages, QStringList{"please update"});
    // The frame after the admin message was handled in the same arrival.
    EXPECT_EQ(f.store.SymbolAt(1)->LastPrice, 100.0);
}

TEST(FeedFrames, DayQuoteFrameReachesTheSnapshot) {
    FeedFixture f;
    f.connectInline();
    f.arrive("~DQ~2,SYM2,55.5,20260105101500,1,2,50,56,49,55,1000,54.5|~E~");
    EXPECT_EQ(f.store.SymbolAt(2)->LastPrice, 55.5);
    EXPECT_TRUE(f.store.DayQuotesReceived());
}

TEST(FeedFrames, HaltedFeedIgnoresArrivals) {
    FeedFixture f;
    f.connectInline();
    f.halted = true;
    f.arrive("~RT~1,100,0,0,5,20260105101500|~E~");
    EXPECT_EQ(f.feed->BroadcastBytes(), 0);
    EXPECT_EQ(f.store.SymbolAt(1)->LastPrice, 0.0);
}

TEST(FeedFrames, ByteCounterStopsAtOverflow) {
    FeedFixture f;
    f.feed->AddBroadcastBytes(2147483600);
    f.feed->AddBroadcastBytes(100);
    EXPECT_EQ(f.feed->BroadcastBytes(), 2147483600);
    f.feed->AddBroadcastBytes(47);
    EXPECT_EQ(f.feed->BroadcastBytes(), 2147483647);
}

TEST(FeedFrames, ConnectAndCloseEvents) {
    FeedFixture f;
    f.feed->SetDayQuotes(nullptr);
    f.connectInline();
    EXPECT_TRUE(f.feed->IsBroadcastConnected());
    EXPECT_TRUE(f.log.lines.contains("Broadcast server connected"));
    EXPECT_EQ(f.view.statusTexts.back(), "Broadcast server connected");
    f.feed->OnClosed();
    EXPECT_FALSE(f.feed->IsBroadcastConnected());
    EXPECT_EQ(f.log.lines.back(), "Broadcast server disconnected");
    EXPECT_EQ(f.view.panelStates.back(), 8);
    // Ticks wait in the buffer while disconnected and are parsed after the next connect.
    f.arrive("~RT~1,100,0,0,5,20260105101500|~E~");
    EXPECT_EQ(f.store.SymbolAt(1)->LastPrice, 0.0);
    f.feed->OnConnected();
    f.arrive("~HB~~E~");
    EXPECT_EQ(f.store.SymbolAt(1)->LastPrice, 100.0);
}

}  // namespace
}  // namespace zentor::test
