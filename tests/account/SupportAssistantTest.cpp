// Help documents, support tools and the upgrade: downloads from a fake, checksums from a table,
// and a launcher that only records; then the real downloads from the simulator, over HTTPS with
// its certificate trusted, and over plain HTTP.

#include "account/DownloadQueue.h"
#include "account/MdlSupportAssistant.h"
#include "base/PublishedCode.h"
#include "base/ShellState.h"
#include "components/requests/http/TransferControls.h"
#include "components/services/encrypt/SHA256.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "tests/account/AccountFakes.h"
#include "tests/support/ClockPump.h"
#include "tests/support/MarketSim.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zentor {
namespace {

using accounttest::AdvancingPump;
using accounttest::RecordingEventLog;
using accounttest::RecordingLauncher;
using accounttest::ScriptedPrompts;
using accounttest::TableFetch;

const QString kSupportBase = QStringLiteral("https://127.0.0.1:9");

// Serves files by server path: writes the content and answers "Success", or "Failed" when none.
class FakeFiles final : public FileFetcher {
public:
    bool CheckNewFile(const DownloadRequest& r) override {
        checked.push_back(r.strURL);
        return serverDiffers;
    }
    QString GetDownload(const DownloadRequest& r) override {
        downloaded.push_back(r.strURL);
        EXPECT_EQ(r.strDomain, domain);
        EXPECT_EQ(r.strPort, QStringLiteral("80"));
        if (!content.contains(r.strURL)) return QStringLiteral("Failed");
        test::TempRoot::writeAll(r.strSaveLocation, content.value(r.strURL));
        return QStringLiteral("Success");
    }
    QMap<QString, QByteArray> content;
    QString domain = kSupportBase;
    bool serverDiffers = false;
    QStringList checked;
    QStringList downloaded;
};

QString digestOf(const QByteArray& bytes) { return SHA256().Digest(QString::fromLatin1(bytes)); }

class SupportAssistantTest : public ::testing::Test {
protected:
    test::TempRoot root;
    QString folder = root.path(QStringLiteral("\\"));
    FakeFiles files;
    TableFetch fetch;
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
    RecordingEventLog log;
    ShellState shell;
    ManualClock clock;
    AdvancingPump pump{clock};
    int closed = 0;
    int ended = 0;

    MdlSupportAssistant make(const QString& brand = QStringLiteral("ZENTORPLATFORM"),
                             const QString& appName = QStringLiteral("Zentor Platform"),
                             QString teamViewer = {}) {
        SupportConfig config{folder, appName, brand, std::move(teamViewer), {}};
        return MdlSupportAssistant(
            config, [this] { return files.domain; }, files, fetch, prompts, launcher, log, shell,
            UpgradeHooks{[this] { ++closed; }, [this] { ++ended; }}, clock, pump);
    }
    // The file on the server with its checksum published beside it (or not).
    void publish(const QString& path, const QByteArray& bytes, bool withChecksum = true) {
        files.content[path] = bytes;
        if (withChecksum)
            fetch.answers[kSupportBase + path + QStringLiteral(".sha256")] = digestOf(bytes) + "  file\n";
    }
};

TEST_F(SupportAssistantTest, AVerifiedConfirmedHelpDocumentOpens) {
    publish(QStringLiteral("/download/Help/Help.pdf"), "pdf bytes");
    prompts.replies = {1};
    make().ShowHelpFile(2);
    EXPECT_EQ(files.downloaded, QStringList{QStringLiteral("/download/Help/Help.pdf")});
    EXPECT_EQ(launcher.opened, QStringList{QDir(folder).filePath(QStringLiteral("Help.pdf"))});
    EXPECT_EQ(prompts.shown.back().buttons, (QStringList{QStringLiteral("Open"), QStringLiteral("Cancel")}));
}

TEST_F(SupportAssistantTest, KindsEditionsAndInstallerNames) {
    EXPECT_EQ(MdlSupportAssistant::HelpFileName(0), QStringLiteral("Help.chm"));
    EXPECT_EQ(MdlSupportAssistant::HelpFileName(9), QStringLiteral("Help.chm"));
    EXPECT_EQ(MdlSupportAssistant::HelpFileName(3), QStringLiteral("Help.mp4"));
    const MdlSupportAssistant plain = make(QStringLiteral("0"));
    EXPECT_EQ(plain.UpgradeServerPath(),
              QStringLiteral("/Download/Zentor_Platform/Zentor_Platform_Upgrade.exe"));
    EXPECT_EQ(plain.UpgradeSaveName(), QStringLiteral("Zentor_Platform_AutoUpgrade.exe"));
    const MdlSupportAssistant branded = make(QStringLiteral("ACME"), QStringLiteral("Acme Trader"));
    EXPECT_EQ(branded.HelpServerPath(QStringLiteral("Help.chm")),
              QStringLiteral("/download/MervoVersion/Help/Help.chm"));
    EXPECT_EQ(branded.UpgradeServerPath(),
              QStringLiteral("/Download/MervoVersion/Acme_Trader/Acme_Trader_Upgrade.exe"));
    EXPECT_EQ(branded.UpgradeSaveName(), QStringLiteral("Acme_Trader_AutoUpgrade.exe"));
}

TEST_F(SupportAssistantTest, ChecksumRules) {
    const QString tool = QStringLiteral("/download/Support/AnyDesk.exe");
    const QString saved = QDir(folder).filePath(QStringLiteral("Support/AnyDesk.exe"));

    // No checksum published: saved, the trader told where, nothing started.
    publish(tool, "tool v1", false);
    make().RunSupportTool(3);
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_TRUE(prompts.lastText().contains(QDir::toNativeSeparators(saved)));
    EXPECT_TRUE(launcher.started.isEmpty());

    // A checksum of other bytes: the file is deleted and nothing started.
    fetch.answers[kSupportBase + tool + QStringLiteral(".sha256")] = digestOf("something else");
    files.serverDiffers = true;
    make().RunSupportTool(3);
    EXPECT_FALSE(QFile::exists(saved));
    EXPECT_EQ(prompts.shown.back().icon, MsgIcon::Critical);
    EXPECT_TRUE(launcher.started.isEmpty());

    // A matching checksum, declined: kept, not started; confirmed: started.
    publish(tool, "tool v1");
    prompts.replies = {2, 1};
    make().RunSupportTool(3);
    EXPECT_TRUE(launcher.started.isEmpty());
    make().RunSupportTool(3);
    EXPECT_EQ(launcher.started, QStringList{saved});
    // Upper-case digests and a bare digest are read alike; anything else is no checksum.
    EXPECT_EQ(PublishedCode::ChecksumOf(digestOf("x").toUpper()), digestOf("x"));
    EXPECT_TRUE(PublishedCode::ChecksumOf(QStringLiteral("<html>")).isEmpty());
}

TEST_F(SupportAssistantTest, AFileFoundOnDiskIsVerifiedBeforeItRuns) {
    const QString saved = QDir(folder).filePath(QStringLiteral("Support/UltraViewer.exe"));
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("Support")));
    test::TempRoot::writeAll(saved, "planted");
    publish(QStringLiteral("/download/Support/UltraViewer.exe"), "genuine");
    files.content.clear();  // the server is not asked for the file: the sizes agree
    prompts.replies = {1};
    make().RunSupportTool(2);
    EXPECT_TRUE(files.downloaded.isEmpty());
    EXPECT_TRUE(launcher.started.isEmpty());
    EXPECT_FALSE(QFile::exists(saved));

    // Offline (no checksum answer): the saved copy is not run either.
    test::TempRoot::writeAll(saved, "genuine");
    fetch.answers.clear();
    make().RunSupportTool(2);
    EXPECT_TRUE(launcher.started.isEmpty());
    EXPECT_TRUE(QFile::exists(saved));
}

TEST_F(SupportAssistantTest, AnInstalledTeamViewerIsPreferredOnlyOverACurrentDownload) {
    const QString installed = root.path(QStringLiteral("\\TeamViewer.exe"));
    test::TempRoot::writeAll(installed, "installed");
    publish(QStringLiteral("/download/Support/TeamViewerQS.exe"), "qs");
    prompts.replies = {1};
    make({}, {}, installed).RunSupportTool(1);  // nothing saved yet: fetched and started
    const QString saved = QDir(folder).filePath(QStringLiteral("Support/TeamViewerQS.exe"));
    EXPECT_EQ(launcher.started, QStringList{saved});
    make(QStringLiteral("0"), {}, installed).RunSupportTool(1);
    EXPECT_EQ(launcher.started, (QStringList{saved, installed}));
}

TEST_F(SupportAssistantTest, UpgradeRunsOnlyAVerifiedConfirmedInstaller) {
    const QString path = QStringLiteral("/Download/Zentor_Platform/Zentor_Platform_Upgrade.exe");
    const QString saved = QDir(folder).filePath(QStringLiteral("Zentor_Platform_AutoUpgrade.exe"));
    test::TempRoot::writeAll(saved, "earlier installer");

    // Download fails: the earlier installer is gone and the program goes on.
    EXPECT_FALSE(make().RunUpgrade());
    EXPECT_FALSE(QFile::exists(saved));

    // Declined: nothing closes, AppHalted is lowered again.
    publish(path, "installer");
    prompts.replies = {2};
    EXPECT_FALSE(make().RunUpgrade());
    EXPECT_FALSE(shell.AppHalted);
    EXPECT_EQ(closed, 0);

    prompts.replies = {1};
    EXPECT_TRUE(make().RunUpgrade());
    EXPECT_TRUE(shell.AppHalted);
    EXPECT_EQ(prompts.shown.back().text,
              QStringLiteral("Application now restart for install important updates."));
    EXPECT_EQ(log.lines.back(), QStringLiteral("Application now restart for install important updates."));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(launcher.started, QStringList{saved});
    EXPECT_EQ(ended, 1);

    // No checksum: the installer stays where the trader is told, and is not run.
    publish(path, "installer2", false);
    fetch.answers.clear();
    EXPECT_FALSE(make().RunUpgrade());
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(launcher.started.size(), 1);
}

TEST_F(SupportAssistantTest, ProgramsFromAServerReachedOverPlainHttpAreNeverStarted) {
    files.domain = QStringLiteral("http://127.0.0.1:9");
    const QString tool = QStringLiteral("/download/Support/AnyDesk.exe");
    const QString installer = QStringLiteral("/Download/Zentor_Platform/Zentor_Platform_Upgrade.exe");
    for (const QString& path : {tool, installer}) {
        files.content[path] = "program";
        fetch.answers[files.domain + path + QStringLiteral(".sha256")] = digestOf("program");
    }
    prompts.replies = {1, 1, 1, 1};

    make().RunSupportTool(3);
    const QString savedTool = QDir(folder).filePath(QStringLiteral("Support/AnyDesk.exe"));
    EXPECT_TRUE(QFile::exists(savedTool));
    EXPECT_EQ(prompts.shown.size(), 1u);  // no "Start AnyDesk.exe?" was asked
    EXPECT_TRUE(prompts.lastText().contains(QDir::toNativeSeparators(savedTool)));
    EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("plain HTTP")));
    EXPECT_TRUE(log.lines.back().contains(QDir::toNativeSeparators(savedTool)));

    EXPECT_FALSE(make().RunUpgrade());
    const QString savedInstaller = QDir(folder).filePath(QStringLiteral("Zentor_Platform_AutoUpgrade.exe"));
    EXPECT_TRUE(QFile::exists(savedInstaller));
    EXPECT_TRUE(prompts.lastText().contains(QDir::toNativeSeparators(savedInstaller)));
    EXPECT_FALSE(shell.AppHalted);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(ended, 0);

    EXPECT_TRUE(launcher.started.isEmpty());
    EXPECT_TRUE(fetch.urls.isEmpty());  // its checksum would prove nothing
}

// The support tool from the simulator's download site through the real file download and fetch.
class SupportToolFromMarketSim : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(site.filePath(QStringLiteral("Support")));
        test::TempRoot::writeAll(site.filePath(QStringLiteral("Support/AnyDesk.exe")), "the genuine tool");
        ASSERT_TRUE(sim.startWithTls({QStringLiteral("--download-dir"), site.path()}))
            << sim.errorText().toStdString();
    }

    // Runs the tool's command with the program trusting the simulator's certificate or not.
    void runTool(const QString& base, bool trustSimulator) {
        const TlsTrust trust = TlsTrust::fromFile(trustSimulator ? sim.certificateFile() : QString());
        ASSERT_EQ(trust.extraAuthorities.size(), trustSimulator ? 1 : 0);
        DownloadQueue queue(clock, pump, log);
        queue.AsyDownload().setTlsTrust(trust);
        FileDownload files(std::make_shared<TransferControls>(nullptr, nullptr, trust), prompts,
                           [] { return QStringLiteral("call us"); }, QStringLiteral("Zentor"), *clock, pump);
        MdlSupportAssistant assistant(SupportConfig{folder, QStringLiteral("Zentor Platform"),
                                                    QStringLiteral("ZENTORPLATFORM"), {}, {}},
                                      [base] { return base; }, files, queue, prompts, launcher, log, shell,
                                      UpgradeHooks{}, *clock, pump);
        assistant.RunSupportTool(3);
    }

    QTemporaryDir site;
    test::MarketSim sim;
    test::TempRoot root;
    QString folder = root.path(QStringLiteral("\\"));
    QString saved = QDir(folder).filePath(QStringLiteral("Support/AnyDesk.exe"));
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    test::ClockPump pump{clock, 1};  // a moment of real time per pass, for the simulator's answers
    accounttest::ScriptedPrompts prompts;
    accounttest::RecordingLauncher launcher;
    accounttest::RecordingEventLog log;
    ShellState shell;
};

TEST_F(SupportToolFromMarketSim, StartsOnlyWhatCameOverVerifiedHttps) {
    // Plain HTTP: the tool arrives and stays saved; the trader is told where, nothing starts.
    runTool(sim.httpBase(), false);
    EXPECT_EQ(test::TempRoot::readAll(saved), QByteArray("the genuine tool"));
    EXPECT_TRUE(launcher.started.isEmpty());
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_TRUE(prompts.lastText().contains(QDir::toNativeSeparators(saved)));
    QFile::remove(saved);

    // HTTPS to a server whose certificate the program does not trust: nothing arrives at all.
    prompts.shown.clear();
    runTool(sim.httpsBase(), false);
    EXPECT_FALSE(QFile::exists(saved));
    EXPECT_TRUE(launcher.started.isEmpty());

    // HTTPS, verified, checksum matching, the trader agrees: started.
    prompts.shown.clear();
    prompts.replies = {1};
    runTool(sim.httpsBase(), true);
    EXPECT_EQ(test::TempRoot::readAll(saved), QByteArray("the genuine tool"));
    EXPECT_EQ(launcher.started, QStringList{saved});
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back().buttons, (QStringList{QStringLiteral("Start"), QStringLiteral("Cancel")}));
}

}  // namespace
}  // namespace zentor
