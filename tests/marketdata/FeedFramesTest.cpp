#include "FeedFixture.h"

#include <gtest/gtest.h>

#include <functional>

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

// The half frame a dropped connection leaves behind is never completed by the next connection:
// glued to its first frame, a half "~PM~" would turn the ticks into an admin message.
TEST(FeedFrames, AnUnfinishedFrameDiesWithItsConnection) {
    const std::pair<const char*, std::function<void(FeedFixture&)>> drops[] = {
        {"closed by the server", [](FeedFixture& f) { f.feed->OnClosed(); }},
        {"socket error", [](FeedFixture& f) { f.feed->OnError(10053, "reset"); }},
        {"host switch", [](FeedFixture& f) { f.feed->ChangeNewServer(); }},
    };
    for (const auto& [name, drop] : drops) {
        SCOPED_TRACE(name);
        FeedFixture f;
        f.connectInline();
        f.arrive("~HB~~E~~PM~");
        drop(f);
        f.feed->OnConnected();
        EXPECT_EQ(f.feed->PendingFrameText(), "");
        f.arrive("~RT~1,100,0,0,5,20260105101500|~E~");
        EXPECT_TRUE(f.view.adminMessages.isEmpty());
        EXPECT_EQ(f.store.SymbolAt(1)->LastPrice, 100.0);
    }
}

// Each frame's payload ends its last record, "|" or not: two tick frames in one arrival give two
// ticks, not one record run together.
TEST(FeedFrames, TickFramesKeepTheirRecordsApart) {
    FeedFixture f;
    f.connectInline();
    f.arrive("~RT~1,100,0,0,5,20260105101500~E~~TD~2,200,0,0,7,20260105101500|~E~");
    EXPECT_EQ(f.store.SymbolAt(1)->LastPrice, 100.0);
    EXPECT_EQ(f.store.SymbolAt(2)->LastPrice, 200.0);
    EXPECT_EQ(f.store.QuoteAt(2)->BarVolume, 7);
}

// Text without a frame end is bounded: past 1 MB the frame is dropped (up to and with the
// terminator that ends it) and one line goes to the error log, however long the text runs.
TEST(FeedFrames, AFrameWithoutEndIsBounded) {
    FeedFixture f;
    f.connectInline();
    const std::string megabyte(std::size_t{1} << 20, 'x');
    f.arrive("~HB~~E~~PM~");
    for (int i = 0; i < 256; ++i) {
        f.arrive(megabyte);
        ASSERT_LE(f.feed->PendingFrameText().size(), FrameCutter::kMaxPending) << i;
    }
    // The end of the dropped frame is no frame of its own; the next one is taken again.
    f.arrive("tail~E~~RT~1,100,0,0,5,20260105101500|~E~");
    EXPECT_TRUE(f.view.adminMessages.isEmpty());
    EXPECT_EQ(f.store.SymbolAt(1)->LastPrice, 100.0);
    const QStringList lines = QString::fromUtf8(TempRoot::readAll(f.errorLogs.logsFolder() + "/Error.txt"))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(
        QStringLiteral("MDIMain..>>DataArrival>> : A frame without its end grew past 1048576 bytes")))
        << lines[0].toStdString();
}

}  // namespace
}  // namespace zentor::test
