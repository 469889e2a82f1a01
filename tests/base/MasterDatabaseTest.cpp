/*
 * Drives the opening, compaction and repair of the master database against real SQLite files in a
 * temporary folder. The log, the host and the fetcher only record what they are asked, and the
 * order of host.calls is the main evidence of which repair path was taken. The fetcher's table
 * decides whether discovery finds a server, and the appHalted flag is shared by discovery,
 * database and test. Recordings and flag last for a whole test, so a test that runs the repair
 * several times resets what it checks between runs.
 */
#include "base/MasterDatabase.h"

#include "base/EventLog.h"
#include "base/MasterSchema.h"
#include "base/MdlWhiteLable.h"
#include "base/ServerDiscovery.h"
#include "tests/base/DiscoveryFakes.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zentor {
namespace {

class RecordingMasterDbLog final : public EventLog {
public:
    void LogEvent(const QString& description, std::uint32_t) override { lines << description; }
    QStringList lines;
};

// Writes each request down as one tagged line. EndProgramNow returns here instead of ending the
// process, so code after it still runs, and anything it asked of the host would show up in calls.
class RecordingMasterDbHost final : public MasterDatabaseHost {
public:
    void ShowCriticalMessage(const QString& text, const QString& title) override {
        calls << "message:" + text + "|" + title;
    }
    bool AskYesNo(const QString& text, const QString&) override {
        calls << "ask:" + text;
        return answerYes;
    }
    void HideStartWindows() override { calls << "hide"; }
    bool RunUpgrade() override {
        calls << "upgrade";
        return upgradeSucceeds;
    }
    void OpenUpdater(const QString& path) override { calls << "open:" + path; }
    void Wait(int ms) override { calls << "wait:" + QString::number(ms); }
    void EndProgramNow() override { calls << "end"; }

    // By default the trader agrees and the upgrade fails, so a test that sets nothing sees the
    // repair run on to the support message.
    bool answerYes = true;
    bool upgradeSucceeds = false;
    QStringList calls;
};

const QString kServer = QStringLiteral("https://vendor.test");
// This is the whole line the recording host builds: the tag, the text, a bar and the title.
const QString kSupport = QStringLiteral(
    "message:Issue cannot repair this computer automatically.\r\nFor support: "
    "+91 00000 00000|Zentor Platform");

class MasterDatabaseTest : public ::testing::Test {
protected:
    // The marker is no candidate address, so any address found here later must have been put there
    // by discovery.
    MasterDatabaseTest() { server.ServerBaseUrl = "unset"; }

    QString dbPath() const { return root.path("Data/VostanMaster.mdb"); }
    QString updaterPath() const { return root.path("ZentorPlatform_AutoUpgrade.exe"); }
    // Only the first candidate gets an answer. Without this call every candidate fails and the
    // repair has no server.
    void serverAnswers() { fetch.answers[kServer + "/api/GetDate.asp"] = "25/03/2024 09:15:00"; }

    // A real database padded to exactly `bytes`: SQLite reads its size from the header and ignores
    // the bytes after it, so only the compaction makes it smaller.
    void makePaddedDatabase(qint64 bytes) {
        {
            // The inner scope destroys the database object before the file is resized underneath
            // it.
            db::Database db;
            ASSERT_TRUE(db.open(dbPath(), db::OpenMode::CreateIfMissing));
            ASSERT_TRUE(MasterSchema::ensure(db));
        }
        QFile file(dbPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The size must be larger than the fresh database, or resize would cut off real pages
        // instead of padding.
        ASSERT_TRUE(file.resize(bytes));
    }

    // Members are built in the order declared. Discovery takes server, fetch and appHalted, and
    // master takes those plus discovery, so both must stay below what they refer to.
    test::TempRoot root;
    IdentityStrings identity;
    RecordingMasterDbLog log;
    RecordingMasterDbHost host;
    VendorServer server{{kServer, "http://dead1", "http://dead2", "http://dead3", "http://dead4"}};
    test::TableFetch fetch;
    bool appHalted = false;
    QStringList clockTexts;
    ServerDiscovery discovery{server, fetch, appHalted, [this](const QString& text) { clockTexts << text; }};
    MasterDatabase master{root.root(), identity, {log, host, discovery, server, fetch, appHalted}};
};

TEST_F(MasterDatabaseTest, AFreshInstallCreatesTheDatabaseWithItsTables) {
    // With the folder gone as well, opening has to create both the folder and the file.
    QDir(root.path("Data")).removeRecursively();
    ASSERT_TRUE(master.OpenMasterDatabase());
    EXPECT_EQ(master.MasterDBPath(), dbPath());
    EXPECT_TRUE(QFileInfo::exists(dbPath()));
    EXPECT_EQ(master.MasterDB().scalar("SELECT count(*) FROM Group_Master").toInt(), 2);
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(fetch.requests.isEmpty());  // no repair, no server

    master.CloseMasterDatabase();
    EXPECT_FALSE(master.isOpen());
    master.CloseMasterDatabase();  // closing twice is quiet
    ASSERT_TRUE(master.OpenMasterDatabase());
    // Still two groups: reopening runs on the existing file and does not insert the fixed rows
    // again.
    EXPECT_EQ(master.MasterDB().scalar("SELECT count(*) FROM Group_Master").toInt(), 2);
}

TEST_F(MasterDatabaseTest, ANonEmptyArgumentSetsThePathAndOpensNothing) {
    // False is the expected result here, not an error: with an argument the call only works out
    // the path.
    EXPECT_FALSE(master.OpenMasterDatabase("x"));
    EXPECT_EQ(master.MasterDBPath(), dbPath());
    EXPECT_FALSE(master.isOpen());
    EXPECT_FALSE(QFileInfo::exists(dbPath()));
}

TEST_F(MasterDatabaseTest, CompactionThresholds) {
    struct Case {
        qint64 bytes;
        bool compacted;
    };
    // The limit lies between the last two sizes. 1'229'312 bytes is 1200.5 times 1024 and is left
    // alone; one byte more is compacted.
    for (const Case c :
         {Case{0, false}, Case{1'228'800, false}, Case{1'229'312, false}, Case{1'229'313, true}}) {
        EXPECT_EQ(MasterDatabase::NeedsCompaction(c.bytes), c.compacted) << c.bytes;
    }
    for (const Case c : {Case{1'229'312, false}, Case{1'229'313, true}}) {
        // The previous pass left the database open, and it must be closed before its file is
        // rewritten.
        master.CloseMasterDatabase();
        log.lines.clear();
        makePaddedDatabase(c.bytes);
        ASSERT_TRUE(master.OpenMasterDatabase()) << c.bytes;
        const qint64 after = QFileInfo(dbPath()).size();
        if (c.compacted) {
            EXPECT_LT(after, 100'000);
            // The lines are compared whole and in order, so a change of wording in the log has to
            // be made here too.
            EXPECT_EQ(log.lines, (QStringList{"Master DB - Performance analysis process initiated...",
                                              "Clering cache data...",
                                              "Master DB - Performance analysis process completed."}));
        } else {
            EXPECT_EQ(after, c.bytes);
            EXPECT_TRUE(log.lines.isEmpty());
        }
        // The studies must be there either way, which shows that compaction kept the data and
        // dropped only the padding.
        EXPECT_EQ(master.MasterDB().scalar("SELECT count(*) FROM Indicator").toInt(), 23);
    }
}

TEST_F(MasterDatabaseTest, CompactionDeletesALeftoverCopyAndAFailureIsLoggedAsOne) {
    makePaddedDatabase(2'000'000);
    test::TempRoot::writeAll(dbPath() + ".tmp", "half a copy from an interrupted run");
    // 0 means success. The stale copy is neither taken for a finished one nor left behind.
    EXPECT_EQ(master.CompactMasterDatabase(dbPath()), 0);
    EXPECT_FALSE(QFileInfo::exists(dbPath() + ".tmp"));

    // A missing source is reported through the return value, not by an exception.
    EXPECT_EQ(master.CompactMasterDatabase(root.path("Data/absent.mdb")), MasterDatabase::kErrFileNotFound);

    // A compaction that cannot write its copy (something that is no file blocks the name) keeps
    // the file, which still opens; the log says the compaction failed.
    makePaddedDatabase(2'000'000);
    // mkpath makes the .tmp name a folder with another folder inside, so it can neither be opened
    // as a file nor removed by a plain delete.
    ASSERT_TRUE(QDir().mkpath(dbPath() + ".tmp/blocker"));
    log.lines.clear();
    const bool opened = master.OpenMasterDatabase();
    EXPECT_TRUE(opened);
    EXPECT_EQ(QFileInfo(dbPath()).size(), 2'000'000);
    EXPECT_TRUE(log.lines.contains("Master DB - Performance analysis process failed."));
    EXPECT_FALSE(log.lines.contains("Master DB - Performance analysis process completed."));
}

TEST_F(MasterDatabaseTest, AFileThatIsNoDatabaseStartsTheRepair) {
    const QByteArray junk = QByteArray("Standard Jet DB, or anything else ").repeated(50);
    // The junk is 34 characters repeated 50 times, 1700 bytes, which is below the compaction
    // limit, so opening is what fails. The second size is above it, so compaction meets the bad
    // file first.
    for (const qint64 size : {qint64(junk.size()), qint64(1'300'000)}) {  // at opening, and at compaction
        host.calls.clear();
        test::TempRoot::writeAll(dbPath(), junk.leftJustified(size, ' '));
        EXPECT_FALSE(master.OpenMasterDatabase());
        EXPECT_FALSE(master.isOpen());
        // No server: the support message, then the end of the program.
        EXPECT_EQ(host.calls, (QStringList{kSupport, "end"})) << size;
        EXPECT_TRUE(log.lines.contains("Automatic will now start and attempt to statup problem..."));
        EXPECT_EQ(test::TempRoot::readAll(dbPath()).size(), size);  // nothing overwritten
    }
}

TEST_F(MasterDatabaseTest, RepairRunsTheUpgradeDownloadWhenNoUpdaterIsOnDisk) {
    serverAnswers();
    master.AutoRepairStartup();
    // The server is found but the upgrade fails by default, so support and the end follow.
    EXPECT_EQ(host.calls, (QStringList{"hide", "upgrade", kSupport, "end"}));
    EXPECT_TRUE(appHalted);

    host.calls.clear();
    host.upgradeSucceeds = true;
    appHalted = false;
    master.AutoRepairStartup();
    // A successful upgrade ends the repair there: no message, no end of the program, and the flag
    // stays false.
    EXPECT_EQ(host.calls, (QStringList{"hide", "upgrade"}));
    EXPECT_FALSE(appHalted);
}

TEST_F(MasterDatabaseTest, AnUpdaterOnDiskRunsOnlyWhenTheServerVouchesForItAndTheTraderAgrees) {
    serverAnswers();
    // The content matters only for its hash. Nothing is executed, since the host just records the
    // path.
    const QByteArray program = "#!/bin/sh\necho updater\n";
    test::TempRoot::writeAll(updaterPath(), program);
    const QString sumUrl = kServer + "/download/ZentorPlatform_AutoUpgrade.exe.sha256";
    const QString goodSum =
        QString::fromLatin1(QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex());

    // No checksum published, or a wrong one: the updater is passed over for the verified download.
    for (const QString& published : {QString(), QString(64, 'a')}) {
        fetch.answers[sumUrl] = published;
        host.calls.clear();
        appHalted = false;
        master.AutoRepairStartup();
        EXPECT_EQ(host.calls, (QStringList{"hide", "upgrade", kSupport, "end"})) << published.toStdString();
        EXPECT_TRUE(fetch.requests.contains(sumUrl));
    }

    // The published line has upper-case digits, a file name and a line break, so the comparison
    // must ignore case and use only the first word.
    fetch.answers[sumUrl] = goodSum.toUpper() + "  ZentorPlatform_AutoUpgrade.exe\n";
    host.calls.clear();
    appHalted = false;
    host.answerYes = false;
    master.AutoRepairStartup();
    ASSERT_EQ(host.calls.size(), 3);
    EXPECT_TRUE(host.calls[0].startsWith("ask:"));
    EXPECT_EQ(host.calls.mid(1), (QStringList{kSupport, "end"}));
    // A refusal leaves the flag false, unlike the failed upgrade above, although both finish with
    // the support message and the end.
    EXPECT_FALSE(appHalted);

    host.calls.clear();
    host.answerYes = true;
    master.AutoRepairStartup();
    // The updater is opened before the program ends; the other order would leave nobody to start
    // it.
    EXPECT_EQ(host.calls.mid(1), (QStringList{"open:" + updaterPath(), "wait:100", "end"}));
    EXPECT_TRUE(appHalted);
}

TEST_F(MasterDatabaseTest, AnUpdaterOnDiskNeverRunsOnTheWordOfAServerReachedOverPlainHttp) {
    // Only the second candidate answers, and it speaks plain HTTP; its checksum would match.
    fetch.answers["http://dead1/api/GetDate.asp"] = "25/03/2024 09:15:00";
    const QByteArray program = "#!/bin/sh\necho updater\n";
    test::TempRoot::writeAll(updaterPath(), program);
    const QString sumUrl = "http://dead1/download/ZentorPlatform_AutoUpgrade.exe.sha256";
    fetch.answers[sumUrl] = QString::fromLatin1(QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex());

    master.AutoRepairStartup();
    // kServer is not in the table, so discovery moved on to the next candidate. The checksum is
    // not even requested, so the refusal rests on the plain HTTP address and not on a comparison.
    EXPECT_EQ(server.ServerBaseUrl, "http://dead1");
    EXPECT_FALSE(fetch.requests.contains(sumUrl));
    ASSERT_EQ(host.calls.size(), 5);
    EXPECT_TRUE(host.calls[0].startsWith("message:ZentorPlatform_AutoUpgrade.exe is saved as " +
                                         QDir::toNativeSeparators(updaterPath())));
    EXPECT_TRUE(host.calls[0].contains("plain HTTP"));
    // After the notice the repair goes on just as if no updater were on disk.
    EXPECT_EQ(host.calls.mid(1), (QStringList{"hide", "upgrade", kSupport, "end"}));
    EXPECT_TRUE(QFile::exists(updaterPath()));  // kept where the trader was told
}

TEST(MasterDatabaseNames, UpdaterNames) {
    // The second argument decides: ZENTORPLATFORM or 0 gives the fixed name. Anything else builds
    // the name from the first argument with underscores for spaces. The comparison respects case,
    // so zentorplatform in small letters takes the second route.
    EXPECT_EQ(MasterDatabase::UpdaterName("Zentor Platform", "ZENTORPLATFORM"),
              "ZentorPlatform_AutoUpgrade.exe");
    EXPECT_EQ(MasterDatabase::UpdaterName("Anything", "0"), "ZentorPlatform_AutoUpgrade.exe");
    EXPECT_EQ(MasterDatabase::UpdaterName("Acme Trade Pro", "ACME"), "Acme_Trade_Pro_AutoUpgrade.exe");
    EXPECT_EQ(MasterDatabase::UpdaterName("Acme", "zentorplatform"), "Acme_AutoUpgrade.exe");
}

}  // namespace
}  // namespace zentor
