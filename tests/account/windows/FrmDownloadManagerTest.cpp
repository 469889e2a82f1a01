/*
 * Drives the download window over a real DownloadQueue and checks its list, byte counter, blinking
 * light and messages. Requests go to a local simulator, but progress, completion and connection
 * counts are emitted by hand on the queue's download control, so each arrives at a chosen moment.
 * Time comes from a manual clock shared by queue and window, and the broadcast total is a plain
 * variable read through a lambda. The simulator has to be running before a request address is
 * built.
 */
#include "account/windows/FrmDownloadManager.h"
#include "tests/support/MarketSim.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <memory>
#include <vector>

namespace zentor {
namespace {

using namespace std::chrono_literals;

struct QuietLog : EventLog {
    void LogEvent(const QString&, std::uint32_t) override {}
};

class FrmDownloadManagerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // simulator that did not start.
    void SetUp() override { ASSERT_TRUE(sim_.start()) << sim_.errorText().toStdString(); }

    template <typename T>
    T* child(const char* name) {
        T* found = window_.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Each n gives a different address. The address also serves as the key by which later reports
    // find their queue entry.
    QString hang(int n) const {
        return sim_.httpBase() + QStringLiteral("/test/status/200?hang=1&n=%1").arg(n);
    }
    // Emits the control's signal directly, so the window reacts before this returns and no network
    // data is needed. The key must be the address that was requested.
    void progress(const QString& key) {
        AsyncProperty x;
        x.key = key;
        x.bytesRead = 10;
        Q_EMIT queue_.AsyDownload().DownloadProgress(x, 0);
    }
    // Delivers the activation event at once instead of relying on the window system, which may not
    // activate an offscreen window.
    void activate() {
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(&window_, &activation);
    }

    // Order matters: the queue uses the clock, pump and log, and the window uses the queue, clock
    // and counters. As members are destroyed in reverse, the window goes first, while all it
    // refers to still exists.
    test::MarketSim sim_;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    NullEventPump pump_;
    QuietLog log_;
    DownloadQueue queue_{clock_, pump_, log_};
    qint64 broadcast_ = 0;
    std::vector<QString> messages_;
    FrmDownloadManager window_{queue_, *clock_, [this] { return broadcast_; },
                               [this](const QString& text) { messages_.push_back(text); }};
};

TEST_F(FrmDownloadManagerTest, TheWindowStartsHiddenWithItsControlsAndListsTheQueue) {
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("Download Manager"));
    EXPECT_TRUE(window_.isHidden());
    EXPECT_TRUE(window_.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(window_.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window_.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    auto* list = child<QTreeView>("MyDownloadList");
    ASSERT_NE(list, nullptr);
    QStringList headers;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        headers << list->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Name", "Size & Speed", "Status", "Session Time"}));

    auto* timer = child<QTimer>("tmrTimer");
    // The refresh timer must not run while the window is hidden.
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(child<QGroupBox>("fraNetwork")->title(), QStringLiteral("Network"));
    EXPECT_EQ(child<QPushButton>("CmdClose")->text(), QStringLiteral("&Close"));
    EXPECT_EQ(child<QLabel>("lblTotDownload")->text(), QStringLiteral("Total Bytes: "));
    auto* count = child<QLabel>("lblBytesCount");
    EXPECT_EQ(count->text(), QStringLiteral("0.0 KB"));
    EXPECT_EQ(count->toolTip(), QStringLiteral("Broadcast Bytes | BackUp Bytes "));
    EXPECT_EQ(child<QLabel>("lblTotDownload")->toolTip(), count->toolTip());
    // The two lights fill the same rectangle, so swapping them moves nothing in the frame.
    EXPECT_EQ(child<QLabel>("picNetworkOn")->geometry(), child<QLabel>("picNetworkOFF")->geometry());

    // The row is checked after a request and one progress report, by which time its status reads
    // "Processing...".
    ASSERT_TRUE(queue_.ReqToDownload(hang(1), QStringLiteral("Login Verification...")));
    progress(hang(1));
    ASSERT_EQ(list->model()->rowCount(), 1);
    const QModelIndex name = list->model()->index(0, DownloadQueue::ColName);
    EXPECT_EQ(name.data().toString(), QStringLiteral("Login Verification..."));
    EXPECT_FALSE(name.flags().testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(name.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(list->model()->index(0, DownloadQueue::ColStatus).data().toString(),
              QStringLiteral("Processing..."));
    // The manual clock has not been advanced, so the session time is still 0.
    EXPECT_EQ(list->model()->index(0, DownloadQueue::ColSessionTime).data().toString(), QStringLiteral("0"));
}

TEST_F(FrmDownloadManagerTest, ActivationRefreshesTheCounterAndClosingOnlyHides) {
    // 1536000 / 1024 = 1500, shown with a thousands separator as "1,500 Kb"; the 2048 downloaded
    // bytes give "2 Kb".
    broadcast_ = 1536000;
    queue_.DownloadBytes(QStringLiteral("2048"));
    ASSERT_TRUE(queue_.ReqToDownload(hang(1), QStringLiteral("X")));
    window_.show();
    activate();
    EXPECT_EQ(child<QLabel>("lblBytesCount")->text(), QStringLiteral("1,500 Kb | 2 Kb"));
    // A request on its own leaves the light showing, as the blink test checks; after showing and
    // activating the window it is out.
    EXPECT_TRUE(child<QLabel>("picNetworkOn")->isHidden());
    EXPECT_TRUE(child<QTimer>("tmrTimer")->isActive());

    // A click on the counter refreshes it.
    broadcast_ = 2048 * 1024;
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(child<QLabel>("lblBytesCount"), &release);
    EXPECT_EQ(child<QLabel>("lblBytesCount")->text(), QStringLiteral("2,048 Kb | 2 Kb"));

    // The close box, the Close button and Esc (whatever has the focus) all hide the window.
    window_.close();
    EXPECT_TRUE(window_.isHidden());
    EXPECT_FALSE(child<QTimer>("tmrTimer")->isActive());
    window_.show();
    // The row is still there after closing and showing again, so the close only hid the window and
    // left the queue alone.
    EXPECT_EQ(child<QTreeView>("MyDownloadList")->model()->rowCount(), 1);
    child<QPushButton>("CmdClose")->click();
    EXPECT_TRUE(window_.isHidden());
    window_.show();
    // Activated again so that the Escape below has a running timer to stop.
    activate();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the list and not to the window, to prove that Escape works while a child has the
    // focus.
    QApplication::sendEvent(child<QTreeView>("MyDownloadList"), &escape);
    EXPECT_TRUE(window_.isHidden());
    EXPECT_FALSE(child<QTimer>("tmrTimer")->isActive());
    // After three closings the entry and the 2048 bytes remain, since both belong to the queue and
    // not to the window.
    EXPECT_EQ(queue_.Entries().size(), 1u);
    EXPECT_EQ(queue_.TotalDownloadBytes(), 2048);
}

TEST_F(FrmDownloadManagerTest, TheNetworkLightBlinksAboutOnceASecondWhileDataArrives) {
    auto* on = child<QLabel>("picNetworkOn");
    ASSERT_TRUE(queue_.ReqToDownload(hang(1), QStringLiteral("X")));
    EXPECT_FALSE(on->isHidden());
    progress(hang(1));  // the first report toggles at once
    EXPECT_TRUE(on->isHidden());
    // The limit is exact: 999 ms after the last toggle a report changes nothing, and at 1000 ms
    // the next one toggles. The clock alone does not switch the light; a report has to arrive.
    clock_->advance(999ms);
    progress(hang(1));
    EXPECT_TRUE(on->isHidden());
    clock_->advance(1ms);
    progress(hang(1));
    EXPECT_FALSE(on->isHidden());

    // A read that completes with data puts the light out and refreshes the counter.
    AsyncProperty done;
    // The key names the open request. 4096 / 1024 gives the 4 Kb in the counter, while the
    // untouched broadcast total gives 0 Kb.
    done.key = hang(1);
    done.value = QByteArray(4096, 'x');
    done.bytesRead = 4096;
    done.statusCode = AsyncProperty::kStatusEndOfData;
    Q_EMIT queue_.AsyDownload().DownloadComplete(done);
    // The light was on just before, so this change comes from the completion and not from the
    // blink.
    EXPECT_TRUE(on->isHidden());
    EXPECT_EQ(child<QLabel>("lblBytesCount")->text(), QStringLiteral("0 Kb | 4 Kb"));
}

TEST_F(FrmDownloadManagerTest, TheControlsCountAndRefusalsReachTheFrameAndAMessage) {
    Q_EMIT queue_.AsyDownload().DownloadCount(2);
    EXPECT_EQ(child<QGroupBox>("fraNetwork")->title(), QStringLiteral("Network : (2)"));
    // A count of zero removes the suffix altogether instead of showing "(0)".
    Q_EMIT queue_.AsyDownload().DownloadCount(0);
    EXPECT_EQ(child<QGroupBox>("fraNetwork")->title(), QStringLiteral("Network"));

    // A URL the control cannot read: the request is refused and the trader told.
    EXPECT_FALSE(queue_.ReqToDownload(QStringLiteral("not a url"), QStringLiteral("X")));
    // The refusal is returned at once, but the message may be queued, so pending events run before
    // the list is checked. Its text is the error number, a semicolon and the description.
    QApplication::processEvents();
    EXPECT_EQ(messages_, std::vector<QString>{QStringLiteral("5 ; Invalid procedure call or argument")});
}

}  // namespace
}  // namespace zentor
