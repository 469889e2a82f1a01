#include "FeedFixture.h"

#include <gtest/gtest.h>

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
