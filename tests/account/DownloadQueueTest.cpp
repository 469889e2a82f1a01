/*
 * Exercises a queue that reads URLs through an asynchronous download control, tracks the reads as
 * entries and hands over the answers when they are collected. Some tests run whole fetches against
 * a local simulator while the pump moves a manual clock, so long time-outs pass quickly. Others
 * queue a URL on a route that hangs and emit the control's progress and completion signals by
 * hand, which puts an entry into a chosen state without depending on network timing. Results are
 * judged by returned text, remaining entries, byte total and exact log lines, and steps within a
 * test build on the state left by earlier ones.
 */
#include "account/DownloadQueue.h"
#include "tests/support/ClockPump.h"
#include "tests/support/MarketSim.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zentor {
namespace {

using namespace std::chrono_literals;

// Keeps the lines in the order logged, so comparing the whole vector also proves that nothing
// extra was written. Every line must arrive with colour 0 or the running test fails.
struct QueueRecordingLog : EventLog {
    std::vector<QString> lines;
    void LogEvent(const QString& text, std::uint32_t colour) override {
        EXPECT_EQ(colour, 0u);
        lines.push_back(text);
    }
};

class DownloadQueueTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim_.start()) << sim_.errorText().toStdString(); }

    QString url(const QString& pathAndQuery) const { return sim_.httpBase() + pathAndQuery; }

    // Pumps (moving the clock with real time) until the entry's status is `status`; at most 5 s.
    bool pumpUntilStatus(const QString& u, std::int32_t status) {
        // The status is checked before each pass, so an entry already in the wanted state costs no
        // pumping.
        for (int i = 0; i < 5000 && queue_.GetDownLoadStatus(u, {}) != status; ++i) pump_.pump(1);
        // Asks again after the loop, so a status reached in the very last pass still counts as
        // success.
        return queue_.GetDownLoadStatus(u, {}) == status;
    }

    AsyncProperty report(const QString& key, int statusCode, const QByteArray& value, qint32 bytesRead = -1) {
        AsyncProperty x;
        x.key = key;
        x.value = value;
        // A negative bytesRead means "use the size of value". An explicit 0 is kept, which lets a
        // test report a read that has started without any bytes.
        x.bytesRead = bytesRead >= 0 ? bytesRead : static_cast<qint32>(value.size());
        x.statusCode = statusCode;
        return x;
    }
    // Stands in for the control: the queue receives the same signal a real read would raise, with
    // a byte count but no data.
    void progress(const QString& key, qint32 bytesRead) {
        Q_EMIT queue_.AsyDownload().DownloadProgress(
            report(key, AsyncProperty::kStatusReading, {}, bytesRead), 0);
    }
    void complete(const QString& key, int statusCode, const QByteArray& value) {
        Q_EMIT queue_.AsyDownload().DownloadComplete(report(key, statusCode, value));
    }

    // Members are built in this order and destroyed in reverse. The pump needs the clock, and the
    // queue needs clock, pump and log, so queue_ has to stay last; the simulator outlives them
    // all.
    test::MarketSim sim_;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    test::ClockPump pump_{clock_, 1};  // a moment of real time per pass, for the simulator's answers
    QueueRecordingLog log_;
    DownloadQueue queue_{clock_, pump_, log_};
};

// The fetch asks before its first wait, and collects the answer in the pass of the pump that ends
// its read instead of at the end of a step: the login road's requests follow one another.
TEST_F(DownloadQueueTest, AFetchAsksAtOnceAndCollectsTheAnswerWhenItsReadEnds) {
    const QString target = url(QStringLiteral("/test/status/200?body=ok+now&delay_ms=30"));
    // Wraps the fixture's pump and runs a hook before each pass, which gives the test a view of
    // the queue at the moment the fetch starts to wait.
    struct WatchingPump : EventPump {
        test::ClockPump& inner;
        std::function<void()> before;
        explicit WatchingPump(test::ClockPump& p) : inner(p) {}
        void pump(int ms) override {
            if (before) before();
            inner.pump(ms);
        }
    } watching(pump_);
    // A second queue is needed here because queue_ is already bound to the plain pump.
    DownloadQueue queue(clock_, watching, log_);
    std::optional<bool> askedBeforeFirstWait;
    watching.before = [&] {
        // The empty optional marks the first pass; later passes leave the recorded answer alone. A
        // fetch that pumped before asking would record false, and one that did not pump at all
        // would leave it empty.
        if (!askedBeforeFirstWait) askedBeforeFirstWait = queue.FindEntry(target).has_value();
    };
    std::optional<std::chrono::milliseconds> endedAt;
    QObject::connect(&queue, &DownloadQueue::readCompletedWithData, [&] { endedAt = clock_->monotonic(); });

    EXPECT_EQ(queue.GetDownloadURL(target, QStringLiteral("X")), QStringLiteral("ok now"));
    EXPECT_EQ(askedBeforeFirstWait, std::optional<bool>(true));
    ASSERT_TRUE(endedAt);
    // The clock moves while pumping, so equal times show that no further wait moved it between the
    // end of the read and the return of the text.
    EXPECT_EQ(clock_->monotonic(), *endedAt);
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(DownloadQueueTest, AFetchReturnsTheBodyReadAsLatin1AndLeavesNoEntry) {
    const QString target = url(QStringLiteral("/test/status/200?body=%E9t%E9+1"));
    // Each body byte becomes one character: byte E9 is U+00E9, which the expected literal spells
    // in UTF-8 as C3 A9.
    EXPECT_EQ(queue_.GetDownloadURL(target, QStringLiteral("Login Verification...")),
              QString::fromUtf8("\xC3\xA9t\xC3\xA9 1"));
    EXPECT_TRUE(log_.lines.empty());
    EXPECT_FALSE(queue_.FindEntry(target));
    // Counts the five body bytes E9, t, E9, space and 1. Counting the text as UTF-8 would give 7.
    EXPECT_EQ(queue_.TotalDownloadBytes(), 5);

    // The bytes of the same answer are the text's characters one to one.
    EXPECT_EQ(queue_.GetDownloadBytes(target, QStringLiteral("Synchronize stock master...")),
              QByteArray("\xE9t\xE9 1"));
    // A failed byte fetch gives an empty array. The single log line checked next also shows that
    // the successful byte fetch before it logged nothing.
    EXPECT_EQ(queue_.GetDownloadBytes(url(QStringLiteral("/no/such/page")), QStringLiteral("X")), QByteArray());
    EXPECT_EQ(log_.lines, std::vector<QString>{QStringLiteral("Download failed - X")});
}

TEST_F(DownloadQueueTest, AFailedFetchGivesTheEmptyTextAfterOneLogLine) {
    struct Case {
        QString url;
        QString line;
        bool entryStays;  // a URL the control refuses keeps its unreported entry
    };
    // An HTTP 200 is not enough for success: a body of just "OK" fails like a missing page, and so
    // does a 204, which carries no body. The empty URL and the refused one have log lines of their
    // own.
    const Case cases[] = {
        {url(QStringLiteral("/no/such/page")), QStringLiteral("Download failed - X"), false},
        {url(QStringLiteral("/test/status/200?body=OK")), QStringLiteral("Download failed - X"), false},
        {url(QStringLiteral("/test/status/204")), QStringLiteral("Download failed - X"), false},
        {QString(), QStringLiteral("Server not found - X"), false},
        {QStringLiteral("not a url"), QStringLiteral("Server time out - X"), true},
    };
    // A larger scale moves the clock further per real millisecond, so the wait of over 10 s in the
    // last case is short in real time.
    pump_.scale = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // All cases share one log and one queue, so the lines are dropped here while the byte
        // total keeps adding up for the check after the loop.
        log_.lines.clear();
        const auto began = clock_->monotonic();
        EXPECT_EQ(queue_.GetDownloadURL(c.url, QStringLiteral("X")), QString());
        EXPECT_EQ(log_.lines, std::vector<QString>{c.line});
        EXPECT_EQ(queue_.FindEntry(c.url).has_value(), c.entryStays);
        // No report comes for a refused URL, so the fetch ends by its own wait of 10 s instead of
        // by a completion.
        if (c.entryStays) {
            EXPECT_GT(clock_->monotonic() - began, 10000ms);
        }
    }
    EXPECT_EQ(queue_.TotalDownloadBytes(), 2);  // only the two characters "OK" arrived with data
}

TEST_F(DownloadQueueTest, AHungServerEndsWhenTheControlGivesTheReadUp) {
    // The fetch keeps waiting while the read is open (not for 10 s only); the control ends a read
    // without data after its time-out, and the fetch fails with it.
    pump_.scale = 20;
    const auto began = clock_->monotonic();
    EXPECT_EQ(queue_.GetDownloadURL(url(QStringLiteral("/test/status/200?hang=1")),
                                    QStringLiteral("span margin...")),
              QString());
    // The line says "Download failed" because the control reported the end of the read. A fetch
    // that gives up by itself logs "Server time out" instead.
    EXPECT_EQ(log_.lines, std::vector<QString>{QStringLiteral("Download failed - span margin...")});
    EXPECT_GE(clock_->monotonic() - began, AsyncDownload::kDefaultTimeout);
}

TEST_F(DownloadQueueTest, AReadLongerThanTenSecondsIsStillCollected) {
    // Moves the control's own time-out far out, so that it cannot end the slow read before the
    // answer comes.
    queue_.AsyDownload().setTimeout(300s);
    pump_.scale = 40;  // every real millisecond is at least 200 ms of the clock
    const auto began = clock_->monotonic();
    // The delay is 500 real milliseconds; at 200 ms of clock or more for each, the read lasts at
    // least 100 s by the clock, well past the 20 s checked below.
    EXPECT_EQ(queue_.GetDownloadURL(url(QStringLiteral("/test/status/200?body=late&delay_ms=500")),
                                    QStringLiteral("X")),
              QStringLiteral("late"));
    EXPECT_GT(clock_->monotonic() - began, 20s);
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(DownloadQueueTest, NoFetchOutlastsItsOverallLimit) {
    queue_.AsyDownload().setTimeout(300s);
    // With the control's time-out at 300 s, this 20 s limit is what ends the hanging fetch.
    queue_.setFetchLimit(20s);
    pump_.scale = 40;
    const QString target = url(QStringLiteral("/test/status/200?hang=1"));
    EXPECT_EQ(queue_.GetDownloadURL(target, QStringLiteral("X")), QString());
    EXPECT_EQ(log_.lines, std::vector<QString>{QStringLiteral("Server time out - X")});
    // Giving up has to clean up both sides: the queue's entry and the control's open read. A read
    // left behind could still report for a URL nobody waits for.
    EXPECT_FALSE(queue_.FindEntry(target));
    EXPECT_FALSE(queue_.AsyDownload().GetURLCurDownloads(target));
}

TEST_F(DownloadQueueTest, CollectingAndStatusFollowTheEntryState) {
    // prepare brings a URL into one state; result is what collecting then returns, status is the
    // number seen before collecting, and kept tells whether the entry survives it. Status 1 covers
    // both no entry and a failed read, 2 is still pending and 3 is ready. The text "-1" means
    // nothing can be collected, "00" means no report yet, and an empty text means reading.
    struct Case {
        const char* name;
        std::function<void(const QString&)> prepare;
        QString result;
        std::int32_t status;
        bool kept;
    };
    // The case without an entry must stay first, because the loop expects an entry for every case
    // with n above 1.
    const Case cases[] = {
        {"no entry", [](const QString&) {}, QStringLiteral("-1"), 1, false},
        {"not reported yet", [&](const QString& u) { queue_.ReqToDownload(u, QStringLiteral("X")); },
         QStringLiteral("00"), 2, true},
        {"reading",
         [&](const QString& u) {
             queue_.ReqToDownload(u, QStringLiteral("X"));
             progress(u, 10);
         },
         QString(), 2, true},
        {"read lost",
         [&](const QString& u) {
             queue_.ReqToDownload(u, QStringLiteral("X"));
             progress(u, 10);
             // The steps match the "reading" case up to this cancel, yet the status drops from 2
             // to 1 and collecting removes the entry. An entry marked as reading therefore counts
             // as pending only while its read is alive.
             queue_.AsyDownload().CancelDownload(u);
         },
         QStringLiteral("-1"), 1, false},
        {"downloaded",
         [&](const QString& u) {
             queue_.ReqToDownload(u, QStringLiteral("X"));
             complete(u, AsyncProperty::kStatusEndOfData, "the answer");
         },
         QStringLiteral("the answer"), 3, false},
        {"failed",
         [&](const QString& u) {
             queue_.ReqToDownload(u, QStringLiteral("X"));
             // The data of a failed read is not passed on: collecting gives "-1", not "error
             // page".
             complete(u, AsyncProperty::kStatusFailed, "error page");
         },
         QStringLiteral("-1"), 1, false},
        {"ended without data",
         [&](const QString& u) {
             queue_.ReqToDownload(u, QStringLiteral("X"));
             // A regular end of data with an empty value is treated as a failure.
             complete(u, AsyncProperty::kStatusEndOfData, {});
         },
         QStringLiteral("-1"), 1, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case number makes each URL a separate key, so entries kept by earlier cases cannot
        // affect later ones. The hanging route sends no answer that could interfere with the
        // reports made by hand.
        const QString u = url(QStringLiteral("/test/status/200?hang=1&case=%1").arg(++n));
        c.prepare(u);
        // The status has to be read before collecting, since collecting removes the entry in most
        // of the cases.
        EXPECT_EQ(queue_.GetDownLoadStatus(u, QStringLiteral("X")), c.status);
        EXPECT_EQ(queue_.FindEntry(u).has_value(), n > 1);  // every case but the first has an entry
        EXPECT_EQ(queue_.GetFromDownload(u, QStringLiteral("X")), c.result);
        EXPECT_EQ(queue_.FindEntry(u).has_value(), c.kept);
    }
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(DownloadQueueTest, ASecondRequestIsAnsweredRefusedOrReplacedByTheFirstOnesState) {
    const QString u = url(QStringLiteral("/test/status/200?hang=1"));
    // Not reported yet: the entry is replaced and the read started again.
    ASSERT_TRUE(queue_.ReqToDownload(u, QStringLiteral("first")));
    ASSERT_TRUE(queue_.ReqToDownload(u, QStringLiteral("second")));
    // One entry with the second caption shows a replacement, not an addition.
    ASSERT_EQ(queue_.Entries().size(), 1u);
    EXPECT_EQ(queue_.Entries().front().caption, QStringLiteral("second"));
    EXPECT_TRUE(queue_.AsyDownload().GetURLCurDownloads(u));

    // Reading: refused with the list's duplicate-key error.
    progress(u, 100);
    // The log line carries the caption of the refused request, not that of the entry being read.
    EXPECT_FALSE(queue_.ReqToDownload(u, QStringLiteral("Chart")));
    EXPECT_EQ(log_.lines, std::vector<QString>{QStringLiteral("Chart : Key is not unique in collection")});

    // Failed: replaced.
    complete(u, AsyncProperty::kStatusFailed, {});
    EXPECT_TRUE(queue_.ReqToDownload(u, QStringLiteral("third")));
    // An empty status marks the fresh entry as not reported yet, so nothing of the failed read
    // remains.
    EXPECT_EQ(queue_.FindEntry(u)->status, QString());

    // Downloaded: answered at once, and the waiting answer stays for the collector.
    complete(u, AsyncProperty::kStatusEndOfData, "quotes");
    // Drops the duplicate-key line from the refused request, so that the next comparison sees the
    // new line alone.
    log_.lines.clear();
    EXPECT_TRUE(queue_.ReqToDownload(u, QStringLiteral("Chart")));
    EXPECT_EQ(log_.lines, std::vector<QString>{
                              QStringLiteral("Chart : File from a list already downloaded. What to do?")});
    EXPECT_EQ(queue_.GetFromDownload(u, QStringLiteral("Chart")), QStringLiteral("quotes"));
}

TEST_F(DownloadQueueTest, TheBackfillCollectsAnAnswerTheQueueFetchedEarlier) {
    const QString u = url(QStringLiteral("/test/status/200?length=3000"));
    ASSERT_TRUE(queue_.ReqToDownload(u, QStringLiteral("backfill")));
    EXPECT_EQ(queue_.FindEntry(u)->sessionTime, QStringLiteral("0"));  // the clock's tick count at queueing
    ASSERT_TRUE(pumpUntilStatus(u, 3));

    const DownloadQueue::Entry entry = *queue_.FindEntry(u);
    EXPECT_EQ(entry.caption, QStringLiteral("backfill"));
    // 3000 / 1024 is 2.93, shown as a whole number.
    EXPECT_EQ(entry.sizeSpeed, QStringLiteral("3 Kb"));
    EXPECT_EQ(entry.status, QStringLiteral("Downloaded"));
    EXPECT_EQ(entry.sessionTime, QStringLiteral("0"));
    EXPECT_TRUE(entry.checked);
    EXPECT_EQ(entry.content.size(), 3000);
    EXPECT_EQ(queue_.TotalDownloadBytes(), 3000);

    // A chart's request finds the waiting answer and takes it on its next step.
    EXPECT_TRUE(queue_.ReqToDownload(u, QStringLiteral("chart")));
    EXPECT_EQ(queue_.GetFromDownload(u, QStringLiteral("chart")), QString::fromLatin1(entry.content));
    // The first collection removed the entry, so the second finds nothing.
    EXPECT_EQ(queue_.GetFromDownload(u, QStringLiteral("chart")), QStringLiteral("-1"));
}

TEST_F(DownloadQueueTest, ProgressAndCompletionFillTheColumns) {
    // Queued just before the 32-bit tick count wraps: the elapsed time stays right.
    clock_->advance(std::chrono::milliseconds((1LL << 32) - 500));
    const QString u = url(QStringLiteral("/test/status/200?hang=1"));
    ASSERT_TRUE(queue_.ReqToDownload(u, QStringLiteral("X")));
    // The tick count is 2^32 - 500, which reads as -500 in a signed 32-bit number.
    EXPECT_EQ(queue_.FindEntry(u)->sessionTime, QStringLiteral("-500"));

    progress(u, 0);
    EXPECT_EQ(queue_.FindEntry(u)->sizeSpeed, QStringLiteral("0 Kb (0.0 Kbps)"));
    EXPECT_EQ(queue_.FindEntry(u)->status, QStringLiteral("Processing..."));
    progress(u, 2048);  // no time has passed
    // With zero elapsed time the rate is shown as 0.0 instead of being divided out. The first
    // report writes the unit as "Kbps" and later ones as "kbps".
    EXPECT_EQ(queue_.FindEntry(u)->sizeSpeed, QStringLiteral("2 Kb (0.0 kbps)"));
    clock_->advance(2000ms);
    progress(u, 126976);
    // Size: 126976 / 1024 = 124. Rate: 126976 * 8 bits over 2000 ms is 507904 bits per second, or
    // 507.9 in units of 1000. The tick count went from -500 to 1500, so the difference is still
    // 2000 across the wrap.
    EXPECT_EQ(queue_.FindEntry(u)->sizeSpeed, QStringLiteral("124 Kb (507.9 kbps)"));

    complete(u, AsyncProperty::kStatusEndOfData, QByteArray(1536000, 'a'));
    const DownloadQueue::Entry done = *queue_.FindEntry(u);
    EXPECT_EQ(done.sizeSpeed, QStringLiteral("1,500 Kb"));
    EXPECT_EQ(done.status, QStringLiteral("Downloaded"));
    // Completion sets this column to 0, replacing the start tick of -500.
    EXPECT_EQ(done.sessionTime, QStringLiteral("0"));
    EXPECT_TRUE(done.checked);
    EXPECT_EQ(queue_.TotalDownloadBytes(), 1536000);

    // A successful report for a URL without an entry still counts its bytes.
    complete(url(QStringLiteral("/elsewhere")), AsyncProperty::kStatusEndOfData, "abc");
    EXPECT_EQ(queue_.TotalDownloadBytes(), 1536003);
    EXPECT_EQ(queue_.Entries().size(), 1u);
}

TEST_F(DownloadQueueTest, TheTotalKeepsItsValueWhenASumLeavesThirtyTwoBits) {
    // Each pair is a text to add and the total expected afterwards. 2147483000 + 1000 exceeds
    // 2147483647, so the total stays; adding 647 reaches the maximum exactly, and 1 more is
    // refused again. A negative number is subtracted, and text that is no number leaves the total
    // at 0.
    const std::pair<const char*, std::int32_t> steps[] = {
        {"2147483000", 2147483000}, {"1000", 2147483000}, {"647", 2147483647},
        {"1", 2147483647},          {"-2147483647", 0},   {"many", 0},
    };
    for (const auto& [text, total] : steps) {
        queue_.DownloadBytes(QString::fromLatin1(text));
        EXPECT_EQ(queue_.TotalDownloadBytes(), total) << text;
    }
}

}  // namespace
}  // namespace zentor
