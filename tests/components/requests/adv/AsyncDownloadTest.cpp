/*
 * Tests AsyncDownload against a local test server and records its signals as a list of events in
 * order of arrival. Download enters the URL in the list of current reads and starts the read;
 * counts, progress, completions and refusals arrive later, while the Qt event loop runs, so tests
 * call waitFor or settle before they judge the events. Network traffic and waiting take real time,
 * while the control's timeout and Duration follow a manual clock that the tests advance. A read
 * has a URL, which the list holds, and a key, by default the URL, under which it reports.
 */
#include "components/requests/adv/AsyncDownload.h"
#include "tests/support/MarketSim.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace zentor {
namespace {

using namespace std::chrono_literals;

// One event as the host saw it.
struct Event {
    // The handlers in SetUp fill an event by position, so a new or moved field here changes what
    // their braces mean.
    enum Kind { Progress, Complete, Failed, Count } kind;
    AsyncProperty record;
    float percent = 0;
    qint32 number = 0;
    QString text;
    bool currentDuringEvent = false;  // GetURLCurDownloads(record.key) inside the handler
};

QByteArray pattern(int length) {
    // The test server sends the same digits for a given length, so bodies can be compared whole.
    // The text grows in tens and is then cut: 12 gives 012345678901.
    QByteArray bytes;
    while (bytes.size() < length) bytes += "0123456789";
    return bytes.left(length);
}

class AsyncDownloadTest : public ::testing::Test {
protected:
    // ASSERT_TRUE leaves the function with a plain return, which a constructor does not allow, so
    // the set-up is done here.
    void SetUp() override {
        ASSERT_TRUE(sim_.start());
        // The control shares the clock with the fixture, so advancing clock_ in a test moves the
        // control's time.
        control_ = std::make_unique<AsyncDownload>(nullptr, clock_);
        AsyncDownload* control = control_.get();
        QObject::connect(control, &AsyncDownload::DownloadProgress,
                         [this](const AsyncProperty& x, float percent) {
                             events_.push_back({Event::Progress, x, percent});
                         });
        QObject::connect(control, &AsyncDownload::DownloadComplete, [this, control](const AsyncProperty& x) {
            // Asks the control while the signal is still being raised. The read is in the list at
            // that moment and leaves it afterwards, so the same question after the handler would
            // get another answer.
            events_.push_back({Event::Complete, x, 0, 0, {}, control->GetURLCurDownloads(x.key)});
        });
        QObject::connect(control, &AsyncDownload::DownloadFailed, [this](qint32 number, const QString& text) {
            events_.push_back({Event::Failed, {}, 0, number, text});
        });
        QObject::connect(control, &AsyncDownload::DownloadCount, [this](qint32 count) {
            events_.push_back({Event::Count, {}, 0, count});
        });
    }

    QString url(const QString& pathAndQuery) const { return sim_.httpBase() + pathAndQuery; }

    // Lets the event loop run until the condition holds; false after 5 s of real time.
    static bool waitFor(const std::function<bool()>& condition) {
        QDeadlineTimer limit(5000);
        // The condition is checked before the limit, so one that already holds succeeds without
        // running the loop. The limit needs real time, as the manual clock stands still here.
        while (!condition()) {
            if (limit.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // Lets the event loop run for a little while (long enough for several watchdog passes).
    static void settle() {
        // Serves to show that something does not happen, so there is no condition to wait for and
        // the full 300 ms go by.
        QDeadlineTimer limit(300);
        while (!limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    std::vector<Event> ofKind(Event::Kind kind) const {
        std::vector<Event> found;
        for (const Event& e : events_)
            if (e.kind == kind) found.push_back(e);
        return found;
    }

    int completions() const { return static_cast<int>(ofKind(Event::Complete).size()); }

    // The events without the progress reports, as "C1" (count 1), "D" (complete), "F" (failed).
    QString outline() const {
        // Progress is left out because the number of reports depends on how the data happens to
        // arrive.
        QString text;
        for (const Event& e : events_) {
            if (e.kind == Event::Count) text += QStringLiteral("C%1 ").arg(e.number);
            if (e.kind == Event::Complete) text += QStringLiteral("D ");
            if (e.kind == Event::Failed) text += QStringLiteral("F ");
        }
        return text.trimmed();
    }

    test::MarketSim sim_;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::unique_ptr<AsyncDownload> control_;
    std::vector<Event> events_;
};

TEST_F(AsyncDownloadTest, AReadReportsItsStartProgressAndCompletionThroughTheEventLoop) {
    const QString target = url(QStringLiteral("/test/status/200?length=20000&rate=200000"));
    ASSERT_TRUE(control_->Download(target));
    EXPECT_TRUE(events_.empty());  // nothing is raised inside the call
    EXPECT_TRUE(control_->GetURLCurDownloads(target));
    EXPECT_EQ(control_->CurrentDownloads(), QStringList{target});

    ASSERT_TRUE(waitFor([&] { return completions() == 1; }));
    // A second wait is needed because the count of 0 comes after the completion.
    ASSERT_TRUE(waitFor([&] { return outline() == QStringLiteral("C1 D C0"); })) << outline().toStdString();
    // The outline does not show progress, so this checks separately that no progress report came
    // before the first count.
    EXPECT_EQ(events_.front().kind, Event::Count);

    const auto progress = ofKind(Event::Progress);
    ASSERT_FALSE(progress.empty());
    // Starts below zero so that a first report of 0 percent passes; after that a percentage may
    // repeat but not fall.
    float lastPercent = -1;
    for (const Event& e : progress) {
        EXPECT_EQ(e.record.key, target);
        EXPECT_EQ(e.record.bytesExpected, 20000);
        EXPECT_FLOAT_EQ(e.percent, static_cast<float>(e.record.bytesRead / 20000.0 * 100.0));
        EXPECT_GE(e.percent, lastPercent);
        lastPercent = e.percent;
    }
    EXPECT_FLOAT_EQ(lastPercent, 100.0f);

    const Event done = ofKind(Event::Complete).front();
    EXPECT_EQ(done.record.key, target);
    EXPECT_EQ(done.record.kind, AsyncProperty::kByteArray);
    EXPECT_EQ(done.record.statusCode, AsyncProperty::kStatusEndOfData);
    EXPECT_EQ(done.record.bytesRead, 20000);
    EXPECT_EQ(done.record.value, pattern(20000));
    EXPECT_TRUE(done.currentDuringEvent);
    EXPECT_FALSE(control_->GetURLCurDownloads(target));
    EXPECT_TRUE(control_->CurrentDownloads().isEmpty());
}

TEST_F(AsyncDownloadTest, AnAnswerWithoutALengthReportsZeroPercent) {
    // A chunked answer does not state its length in advance. The expected size therefore stays 0
    // and so does the percentage, though the completed read still holds all 3000 bytes.
    ASSERT_TRUE(control_->Download(url(QStringLiteral("/test/status/200?length=3000&chunked=1"))));
    ASSERT_TRUE(waitFor([&] { return completions() == 1; }));
    ASSERT_FALSE(ofKind(Event::Progress).empty());
    for (const Event& e : ofKind(Event::Progress)) {
        EXPECT_EQ(e.record.bytesExpected, 0);
        EXPECT_EQ(e.percent, 0.0f);
    }
    const Event done = ofKind(Event::Complete).front();
    EXPECT_EQ(done.record.statusCode, AsyncProperty::kStatusEndOfData);
    EXPECT_EQ(done.record.value, pattern(3000));
}

TEST_F(AsyncDownloadTest, EveryReadAsksTheServerAfresh) {
    ASSERT_TRUE(control_->Download(url(QStringLiteral("/test/echo"))));
    ASSERT_TRUE(waitFor([&] { return completions() == 1; }));
    // The server answers with the request it received, as JSON, so the test sees the headers as
    // they were sent.
    const QJsonObject echo = QJsonDocument::fromJson(ofKind(Event::Complete).front().record.value).object();
    EXPECT_EQ(echo.value("method").toString(), QStringLiteral("GET"));
    const QJsonObject headers = echo.value("headers").toObject();
    QString cacheControl;
    // HTTP header names ignore case but a JSON key lookup does not, so the names are compared one
    // by one.
    for (auto it = headers.begin(); it != headers.end(); ++it)
        if (it.key().compare(QLatin1String("Cache-Control"), Qt::CaseInsensitive) == 0)
            cacheControl = it.value().toString();
    EXPECT_EQ(cacheControl, QStringLiteral("no-cache"));
}

TEST_F(AsyncDownloadTest, ErrorStatusesAndDeadServersEndAsFailedReads) {
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Its number is read while the server still listens,
    // since serverPort() gives 0 after close(); a read from that port then finds nobody listening.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString dead = QStringLiteral("http://127.0.0.1:%1/x").arg(probe.serverPort());
    probe.close();
    struct Case {
        QString url;
        QByteArray value;
    };
    const Case cases[] = {{url(QStringLiteral("/no/such/page")), "Not Found"},
                          {url(QStringLiteral("/test/status/500?body=broken")), "broken"},
                          {dead, QByteArray()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        events_.clear();
        ASSERT_TRUE(control_->Download(c.url));
        // Waiting for the final count keeps late events of this case from arriving after the next
        // case has cleared the list.
        ASSERT_TRUE(waitFor([&] { return outline() == QStringLiteral("C1 D C0"); }))
            << outline().toStdString();
        const Event done = ofKind(Event::Complete).front();
        // A read that fails still ends with DownloadComplete and is told apart by its status code;
        // DownloadFailed reports calls that were refused. The body of an error answer is kept, so
        // "broken" counts 6 bytes and the dead server 0.
        EXPECT_EQ(done.record.statusCode, AsyncProperty::kStatusFailed);
        EXPECT_EQ(done.record.value, c.value);
        EXPECT_EQ(done.record.bytesRead, c.value.size());
    }
}

TEST_F(AsyncDownloadTest, AUrlThatIsStillBeingReadIsRefused) {
    // The delayed answer keeps the first read running while the second call is made.
    const QString target = url(QStringLiteral("/test/status/200?body=first&delay_ms=200"));
    ASSERT_TRUE(control_->Download(target));
    // The list compares URLs without regard to case.
    EXPECT_FALSE(control_->Download(target.toUpper()));
    EXPECT_TRUE(events_.empty());

    ASSERT_TRUE(waitFor([&] { return completions() == 1; }));
    // The refusal brings no count of its own and leaves the running read alone, which goes on to
    // complete with its own body.
    ASSERT_TRUE(waitFor([&] { return outline() == QStringLiteral("C1 F D C0"); })) << outline().toStdString();
    const Event refusal = ofKind(Event::Failed).front();
    EXPECT_EQ(refusal.number, -2147221504);
    EXPECT_EQ(refusal.text, QStringLiteral("Download with this URL already exists. What to do?"));
    EXPECT_EQ(ofKind(Event::Complete).front().record.value, QByteArray("first"));
}

TEST_F(AsyncDownloadTest, DownloadWithCancelReplacesTheRunningRead) {
    const QString target = url(QStringLiteral("/test/status/200?length=4000&rate=8000"));
    ASSERT_TRUE(control_->Download(target));
    // Makes sure the first read is already delivering data when it is replaced.
    ASSERT_TRUE(waitFor([&] { return !ofKind(Event::Progress).empty(); }));
    // Events from this index on come after the replacement, so a late report of the first read
    // would fail the key check below.
    const size_t replacedAt = events_.size();
    // The replacement reads under a key of its own, so that its reports tell apart from the first
    // read's; the list still holds the URL once.
    ASSERT_TRUE(control_->Download(target, true, QStringLiteral("replacement")));
    EXPECT_EQ(control_->CurrentDownloads(), QStringList{target});

    ASSERT_TRUE(waitFor([&] { return completions() == 1; }));
    // The second C1 comes from the replacement's start, and the replaced read gives no completion.
    // The last count stays at 1 because the read finishes under the key "replacement" while the
    // list holds the URL.
    ASSERT_TRUE(waitFor([&] { return outline() == QStringLiteral("C1 C1 D C1"); }))
        << outline().toStdString();
    for (size_t i = replacedAt; i < events_.size(); ++i) {
        if (events_[i].kind == Event::Progress || events_[i].kind == Event::Complete) {
            EXPECT_EQ(events_[i].record.key, QStringLiteral("replacement"));
        }
    }
    const Event done = ofKind(Event::Complete).front();
    EXPECT_EQ(done.record.statusCode, AsyncProperty::kStatusEndOfData);
    // The whole body is there once, with nothing carried over from the first read.
    EXPECT_EQ(done.record.value, pattern(4000));
}

TEST_F(AsyncDownloadTest, CancelForgetsTheUrlWithoutAnyEvent) {
    const QString slow = url(QStringLiteral("/test/status/200?length=2000&rate=20000"));
    ASSERT_TRUE(control_->Download(slow));
    control_->CancelDownload(url(QStringLiteral("/test/status/200?other=1")));  // not current: ignored
    EXPECT_TRUE(control_->GetURLCurDownloads(slow));
    // The event loop has not run since Download, so no event of this read has been delivered yet.
    control_->CancelDownload(slow);
    EXPECT_FALSE(control_->GetURLCurDownloads(slow));
    EXPECT_TRUE(control_->CurrentDownloads().isEmpty());

    // A later read outlasts the cancelled one; only its own events arrive.
    const QString later = url(QStringLiteral("/test/status/200?body=later&delay_ms=400"));
    ASSERT_TRUE(control_->Download(later));
    ASSERT_TRUE(waitFor([&] { return completions() == 1; }));
    // The first C1 is the start of the cancelled read, still delivered after the cancellation,
    // which adds no event. The second C1, D and C0 belong to the later read.
    ASSERT_TRUE(waitFor([&] { return outline() == QStringLiteral("C1 C1 D C0"); }))
        << outline().toStdString();
    for (const Event& e : events_) {
        if (e.kind == Event::Progress || e.kind == Event::Complete) {
            EXPECT_EQ(e.record.key, later);
        }
    }
}

TEST_F(AsyncDownloadTest, AReadWithNoDataForFifteenSecondsFails) {
    const QString target = url(QStringLiteral("/test/status/200?hang=1"));
    ASSERT_TRUE(control_->Download(target));
    // This is 100 ms short of the limit. Settling gives the watchdog real time to run, and it must
    // leave the read alone.
    clock_->advance(14900ms);
    settle();
    EXPECT_EQ(completions(), 0);
    // Brings the silence to exactly 15000 ms, which already counts as too long. The read then ends
    // like other failed ones, with a completion and a count of 0.
    clock_->advance(100ms);
    ASSERT_TRUE(waitFor([&] { return outline() == QStringLiteral("C1 D C0"); })) << outline().toStdString();
    const Event done = ofKind(Event::Complete).front();
    EXPECT_EQ(done.record.key, target);
    EXPECT_EQ(done.record.statusCode, AsyncProperty::kStatusFailed);
    EXPECT_EQ(done.record.bytesRead, 0);
    EXPECT_FALSE(control_->GetURLCurDownloads(target));
}

TEST_F(AsyncDownloadTest, UrlsAndKeysThatCannotBeReadAreRefused) {
    const QString a = url(QStringLiteral("/test/status/200?body=a&delay_ms=100"));
    ASSERT_TRUE(control_->Download(a, false, QStringLiteral("shared key")));
    EXPECT_FALSE(control_->Download(QString()));
    EXPECT_FALSE(control_->Download(QStringLiteral("not a url")));
    // The URL is new, but its key belongs to a read that the delay keeps running, so the call is
    // refused.
    EXPECT_FALSE(control_->Download(url(QStringLiteral("/test/status/200?body=b")), false,
                                    QStringLiteral("shared key")));
    EXPECT_EQ(control_->CurrentDownloads(), QStringList{a});

    ASSERT_TRUE(waitFor([&] { return completions() == 1; }));
    const auto refusals = ofKind(Event::Failed);
    // One refusal each for the empty URL, the text that is no URL and the key in use. None of the
    // three entered the list.
    ASSERT_EQ(refusals.size(), 3u);
    for (const Event& e : refusals) {
        EXPECT_EQ(e.number, 5);
        EXPECT_EQ(e.text, QStringLiteral("Invalid procedure call or argument"));
    }
    // A read under a key of its own completes under that key and leaves its URL in the list.
    EXPECT_EQ(ofKind(Event::Complete).front().record.key, QStringLiteral("shared key"));
    EXPECT_TRUE(control_->GetURLCurDownloads(a));
}

TEST_F(AsyncDownloadTest, SaveAsWritesOnlyByteRecordsWithBytes) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("answer.bin"));
    QFile existing(file);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // Opening the file for writing would empty it, so finding the old contents later shows that a
    // refused save did not touch the file.
    existing.write("old");
    existing.close();

    AsyncProperty empty;
    AsyncProperty otherKind;
    // This record has bytes but a kind other than the byte array; the one before has the right
    // kind but no bytes.
    otherKind.kind = 8;
    otherKind.value = "text";
    EXPECT_FALSE(control_->SaveAs(empty, file));
    EXPECT_FALSE(control_->SaveAs(otherKind, file));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("old"));
    existing.close();

    AsyncProperty bytes;
    bytes.value = pattern(12);
    EXPECT_TRUE(control_->SaveAs(bytes, file));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    // The new bytes replace the old contents and are not added to them.
    EXPECT_EQ(existing.readAll(), pattern(12));
    // Missing folders are not created; the failure comes back as false.
    EXPECT_FALSE(control_->SaveAs(bytes, dir.filePath(QStringLiteral("no/such/folder/x.bin"))));
}

TEST_F(AsyncDownloadTest, DurationWrapsAtThirtyTwoBits) {
    // The elapsed milliseconds are cut to their low 32 bits and read as a signed number, so 2^32 +
    // 5 gives 5. The next advance makes the total 2^32 + 2^31, whose low bits stand for the
    // smallest negative value.
    clock_->advance(std::chrono::milliseconds((1LL << 32) + 5));
    EXPECT_EQ(control_->Duration(), 5);
    clock_->advance(std::chrono::milliseconds((1LL << 31) - 5));
    EXPECT_EQ(control_->Duration(), std::numeric_limits<qint32>::min());
}

TEST_F(AsyncDownloadTest, DestroyingTheControlCancelsItsReads) {
    // One read is still without data and the other has a body to send when the control goes. The
    // event loop has not run since the calls, so even their first counts are still waiting.
    ASSERT_TRUE(control_->Download(url(QStringLiteral("/test/status/200?hang=1"))));
    ASSERT_TRUE(control_->Download(url(QStringLiteral("/test/status/200?length=5000&rate=5000"))));
    control_.reset();
    settle();
    EXPECT_EQ(outline(), QString());  // the posted counts die with the control
}

}  // namespace
}  // namespace zentor
