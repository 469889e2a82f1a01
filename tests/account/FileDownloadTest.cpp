// The file download against the local simulator's test routes.

#include "account/FileDownload.h"
#include "components/requests/http/TransferControls.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "tests/account/AccountFakes.h"
#include "tests/support/MarketSim.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace zentor {
namespace {

using accounttest::AdvancingPump;
using accounttest::ScriptedPrompts;

// Keeps what the dialog would show; a hook runs on every percentage report.
struct RecordedProgress final : DownloadProgress {
    void ShowProgress() override { ++shows; }
    void HideProgress() override { ++hides; }
    void SetFileName(const QString& t) override { fileName = t; }
    void SetStatus(const QString& t) override { status = t; }
    QString Status() const override { return status; }
    void SetFileSize(const QString& t) override { fileSize = t; }
    void SetRate(const QString&) override {}
    void SetPercent(int p) override {
        percent = p;
        // The hook runs after the value is stored and inside the download's own call, so it can
        // act on a download in progress.
        if (onPercent) onPercent();
    }
    void SetCaption(const QString& t) override { caption = t; }
    // A percent of -1 tells "not reported" apart from a reported 0.
    int shows = 0, hides = 0, percent = -1;
    QString fileName, status, fileSize, caption;
    std::function<void()> onPercent;
};

// One simulator serves the whole suite, while every test gets its own folder, prompts, clock, view
// and downloader. The order of the members matters: pump is built from clock, download from
// prompts, clock and pump, and target from root.
class FileDownloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sim = new test::MarketSim;
        ASSERT_TRUE(sim->start()) << sim->errorText().toStdString();
    }
    static void TearDownTestSuite() {
        delete sim;
        sim = nullptr;
    }
    static test::MarketSim* sim;

    test::TempRoot root;
    ScriptedPrompts prompts;
    ManualClock clock;
    AdvancingPump pump{clock};
    RecordedProgress view;
    // The callback supplies the text that follows "For support: " in the failure messages, and the
    // string after it becomes their title.
    FileDownload download{std::make_shared<TransferControls>(),
                          prompts,
                          [] { return QStringLiteral("call us"); },
                          QStringLiteral("Zentor"),
                          clock,
                          pump};
    QString target = root.path(QStringLiteral("\\Help.pdf"));

    // Domain and path are handed over separately. The file name is what the view shows, while the
    // save location is the full path that gets written.
    DownloadRequest request(const QString& path) const {
        DownloadRequest r;
        r.strDomain = sim->httpBase();
        r.strURL = path;
        r.strFileName = QStringLiteral("Help.pdf");
        r.strSaveLocation = target;
        return r;
    }
    // The downloader gets the address of view, which is declared before it and so is destroyed
    // after it.
    void SetUp() override { download.setView(&view); }
};
test::MarketSim* FileDownloadTest::sim = nullptr;

TEST_F(FileDownloadTest, ACompleteFileSucceedsWithProgress) {
    EXPECT_EQ(download.GetDownload(request(QStringLiteral("/test/status/200?length=3000"))),
              QStringLiteral("Success"));
    EXPECT_EQ(QFileInfo(target).size(), 3000);
    EXPECT_EQ(view.fileName, QStringLiteral("Help.pdf"));
    EXPECT_EQ(view.percent, 100);
    EXPECT_EQ(view.caption, QStringLiteral("[100%] - Downloading..."));
    // 3000 / 1024 is 2.93, and both sides agree once the whole file has arrived.
    EXPECT_EQ(view.fileSize, QStringLiteral("2.93 KB  |  2.93 KB"));
    // Equal counts of one show that the dialog is closed again after a success and not opened
    // twice.
    EXPECT_EQ(view.shows, 1);
    EXPECT_EQ(view.hides, 1);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(FileDownloadTest, FailuresDeleteTheFileAndSayWhy) {
    // No announced length: the saved length cannot match.
    EXPECT_EQ(download.GetDownload(request(QStringLiteral("/test/status/200?length=3000&chunked=1"))),
              QStringLiteral("Failed"));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(prompts.lastText(),
              QStringLiteral("There was a problem runing the download.\nFor support: call us"));
    EXPECT_EQ(prompts.shown.back().title, QStringLiteral("Zentor"));

    EXPECT_EQ(download.GetDownload(request(QStringLiteral("/test/status/404"))), QStringLiteral("Failed"));
    EXPECT_FALSE(QFile::exists(target));
    // A refused request adds "Please try again", unlike the length mismatch above.
    EXPECT_EQ(
        prompts.lastText(),
        QStringLiteral("There was a problem runing the download, Please try again.\nFor support: call us"));
    EXPECT_EQ(prompts.shown.back().icon, MsgIcon::Critical);

    // Not started (no save path): the empty text, nothing shown.
    DownloadRequest unsaved = request(QStringLiteral("/test/status/200?length=10"));
    unsaved.strSaveLocation.clear();
    // The prompts of the two failures are still recorded, so the check compares the count instead
    // of expecting an empty list.
    const size_t before = prompts.shown.size();
    // The empty text is a third result beside "Success" and "Failed", for a download that did not
    // begin.
    EXPECT_EQ(download.GetDownload(unsaved), QString());
    EXPECT_EQ(prompts.shown.size(), before);
}

TEST_F(FileDownloadTest, CancelAsksAndQuitStopsWithoutAMessage) {
    // Presses cancel on each percentage report, from within the running GetDownload. The hook
    // stays in place for the second download too.
    view.onPercent = [this] { download.CmdCancel(); };
    prompts.replies = {2, 2, 2};  // "Continue" each time: the download goes on
    EXPECT_EQ(download.GetDownload(request(QStringLiteral("/test/status/200?length=3000"))),
              QStringLiteral("Success"));
    EXPECT_EQ(prompts.shown.front().text,
              QStringLiteral("Are you sure you want to quit without any download?"));
    // A reply is the position of a button counted from 1, so 1 is "Quit" and 2 is "Continue".
    EXPECT_EQ(prompts.shown.front().buttons,
              (QStringList{QStringLiteral("Quit"), QStringLiteral("Continue")}));

    prompts.shown.clear();
    // One reply is enough, because quitting ends the download at the first question.
    prompts.replies = {1};
    EXPECT_EQ(download.GetDownload(request(QStringLiteral("/test/status/200?length=30000"))),
              QStringLiteral("Failed"));
    EXPECT_FALSE(QFile::exists(target));
    // A cancelled download returns "Failed" like a broken one, but adds no failure message; the
    // view's status is what tells the two apart.
    ASSERT_EQ(prompts.shown.size(), 1u);  // the question only
    EXPECT_EQ(view.status, QStringLiteral("Cancelled"));
}

TEST_F(FileDownloadTest, CheckNewFileComparesTheAnnouncedSize) {
    // The local file has 3000 bytes, so an announced length of 3000 means nothing new and 3001
    // means a new file. A 404 counts as nothing new.
    test::TempRoot::writeAll(target, QByteArray(3000, 'x'));
    EXPECT_FALSE(download.CheckNewFile(request(QStringLiteral("/test/status/200?length=3000"))));
    EXPECT_TRUE(download.CheckNewFile(request(QStringLiteral("/test/status/200?length=3001"))));
    EXPECT_FALSE(download.CheckNewFile(request(QStringLiteral("/test/status/404"))));
    // The check leaves the dialog closed and the existing file as it was.
    EXPECT_EQ(view.shows, 0);
    EXPECT_EQ(QFileInfo(target).size(), 3000);
}

TEST(FileDownloadTextTest, SizesAndCaption) {
    // Units change at 1024, and whole values carry no decimals: 1536 / 1024 gives 1.5, but 1024
    // gives plain 1. Outside the range the text is empty, as for -1 and for 1073741825, which is
    // 1024^3 + 1.
    EXPECT_EQ(FileDownload::FormatBytes(1023), QStringLiteral("1023 Bytes"));
    EXPECT_EQ(FileDownload::FormatBytes(1024), QStringLiteral("1 KB"));
    EXPECT_EQ(FileDownload::FormatBytes(1536), QStringLiteral("1.5 KB"));
    EXPECT_EQ(FileDownload::FormatBytes(1048576), QStringLiteral("1 MB"));
    EXPECT_EQ(FileDownload::FormatBytes(-1), QString());
    EXPECT_EQ(FileDownload::FormatBytes(1073741825.0), QString());
    // Each side picks its own unit and is formatted by itself: 1572864 / 1048576 = 1.5.
    EXPECT_EQ(FileDownload::SizeText(2 * 1048576, 1572864), QStringLiteral("2 MB  |  1.5 MB"));
    EXPECT_EQ(FileDownload::PercentCaption(42, QStringLiteral("Downloading...")),
              QStringLiteral("[42%] - Downloading..."));
}

}  // namespace
}  // namespace zentor
