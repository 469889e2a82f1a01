/*
 * Opens the master database, compacting a large file first and creating missing tables last, and
 * handles a file that turns out to be no database. Damage can show at the compaction or at the
 * open, and both lead to the same repair, after which the open still reports false. The repair
 * needs the server first, then prefers a verified updater on disk and otherwise downloads the
 * upgrade. The shared halt flag is raised before either program is started.
 */
#include "base/MasterDatabase.h"

#include "base/EventLog.h"
#include "base/MasterSchema.h"
#include "base/MdlWhiteLable.h"
#include "base/PublishedCode.h"
#include "base/ServerDiscovery.h"
#include "platform/Basic.h"
#include "platform/DataRoot.h"
#include "platform/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zentor {

namespace {

constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kRed = 0x0000FF;  // 0x00BBGGRR

const QString kMasterFile = QStringLiteral("Data/VostanMaster.mdb");

}  // namespace

MasterDatabase::MasterDatabase(const DataRoot& root, const IdentityStrings& identity, Services services)
    : root_(root), identity_(identity), services_(services) {}

// The size is rounded before the strict comparison: 1229312 bytes are 1200.5 KB, which rounds to
// the even 1200 and is left alone, while 1229313 bytes round to 1201 and are compacted. A size of
// zero or less counts as 0.
bool MasterDatabase::NeedsCompaction(qint64 bytes) {
    const double kb = bytes > 0 ? basic::roundHalfEven(static_cast<double>(bytes) / 1024.0) : 0.0;
    return kb > kCompactAboveKb;
}

// Two brand codes select the fixed name; with others the name follows the application, so "My
// Trader" gives "My_Trader_AutoUpgrade.exe". The copy is needed because replace changes the text
// in place.
QString MasterDatabase::UpdaterName(const QString& appName101, const QString& brandCode106) {
    if (brandCode106 != QLatin1String("ZENTORPLATFORM") && brandCode106 != QLatin1String("0"))
        return QString(appName101).replace(u' ', u'_') + QStringLiteral("_AutoUpgrade.exe");
    return QStringLiteral("ZentorPlatform_AutoUpgrade.exe");
}

bool MasterDatabase::OpenMasterDatabase(const QString& text) {
    // Set before the early return, because a call with an argument exists just to fill in this
    // path.
    masterDBPath_ = root_.path(kMasterFile);
    if (!text.isEmpty()) return false;
    // The compaction below replaces the file, so a connection from an earlier call must not still
    // hold it.
    masterDB_.close();

    const QString appName = identity_.GetResString(101);
    // SQLite creates a missing file but not a missing folder, so only the folder is made here; the
    // open below creates the file.
    if (!fileio::fileExists(masterDBPath_)) {
        // A fresh installation: the empty database with every table.
        QDir().mkpath(QFileInfo(masterDBPath_).absolutePath());
    } else if (NeedsCompaction(QFileInfo(masterDBPath_).size())) {
        services_.eventLog.LogEvent(QStringLiteral("Master DB - Performance analysis process initiated..."),
                                    kBlack);
        const std::int32_t error = CompactMasterDatabase(masterDBPath_);
        if (error == kErrNotADatabase) {
            AutoRepairStartup();
            return false;
        }
        // A failed compaction leaves the file as it was, so it is only logged and the open is
        // still tried.
        if (error == 0)
            services_.eventLog.LogEvent(QStringLiteral("Master DB - Performance analysis process completed."),
                                        kBlack);
        else
            services_.eventLog.LogEvent(QStringLiteral("Master DB - Performance analysis process failed."),
                                        kRed);
    }

    if (!masterDB_.open(masterDBPath_, db::OpenMode::CreateIfMissing)) {
        // A file small enough to skip the compaction has its damage noticed here for the first
        // time.
        if (masterDB_.lastErrorKind() == db::ErrorKind::NotADatabase) {
            AutoRepairStartup();
            return false;
        }
        services_.host.ShowCriticalMessage(QStringLiteral("The master database could not be opened.\r\n") +
                                               masterDBPath_ + QStringLiteral("\r\n") + masterDB_.lastError(),
                                           appName);
        return false;
    }
    if (!MasterSchema::ensure(masterDB_)) {
        // Copied before the close, so that the message shows the error of the failed step whatever
        // closing does to it.
        const QString why = masterDB_.lastError();
        masterDB_.close();
        services_.host.ShowCriticalMessage(QStringLiteral("The master database could not be prepared.\r\n") +
                                               masterDBPath_ + QStringLiteral("\r\n") + why,
                                           appName);
        return false;
    }
    return true;
}

void MasterDatabase::CloseMasterDatabase() { masterDB_.close(); }

std::int32_t MasterDatabase::CompactMasterDatabase(const QString& path) {
    services_.eventLog.LogEvent(QStringLiteral("Clering cache data..."), kBlack);
    const db::CompactResult result = db::compactFile(path);
    if (result.ok) return 0;
    // The caller acts on one of these numbers alone: kErrNotADatabase starts the repair, the
    // others are reported as a failed compaction.
    switch (result.kind) {
        case db::ErrorKind::NotADatabase:
            return kErrNotADatabase;
        case db::ErrorKind::Missing:
            return kErrFileNotFound;
        default:
            return kErrCompactFailed;
    }
}

QString MasterDatabase::supportMessage() const {
    return QStringLiteral("Issue cannot repair this computer automatically.\r\nFor support: ") +
           identity_.GetResString(105);
}

// Callers return right after this, since a host that only records the calls comes back from
// EndProgramNow.
void MasterDatabase::endWithSupportMessage() {
    services_.host.ShowCriticalMessage(supportMessage(), identity_.GetResString(101));
    services_.host.EndProgramNow();
}

bool MasterDatabase::updaterIsVerified(const QString& path, const QString& name) {
    const QString base = services_.server.ServerBaseUrl;
    // The checksum vouches for a program about to be run, so it counts only when it came over a
    // verified connection. Otherwise the trader is told and the updater is treated as unverified.
    if (!PublishedCode::OverVerifiedTls(base)) {
        services_.host.ShowCriticalMessage(PublishedCode::NotRunOverPlainHttp(name, path),
                                           identity_.GetResString(101));
        return false;
    }
    const QString published = PublishedCode::ChecksumOf(services_.fetch.GetDownloadURL(
        base + QStringLiteral("/download/") + name + QStringLiteral(".sha256"),
        QStringLiteral("Updater checksum...")));
    // Without the test for an empty checksum, two empty texts would count as a match.
    return !published.isEmpty() && PublishedCode::FileDigest(path) == published;
}

void MasterDatabase::AutoRepairStartup() {
    services_.eventLog.LogEvent(QStringLiteral("Automatic will now start and attempt to statup problem..."),
                                kBlack);
    const QString name = UpdaterName(identity_.GetResString(101), identity_.GetResString(106));
    const QString updaterPath = root_.path(name);

    // The repair needs the server both for the download and to vouch for an updater on disk.
    if (!services_.discovery.DiscoverServer()) {
        endWithSupportMessage();
        return;
    }

    // An updater found on disk runs only when its checksum matches the server's and the trader agrees.
    if (fileio::fileExists(updaterPath) && updaterIsVerified(updaterPath, name)) {
        if (!services_.host.AskYesNo(
                QStringLiteral("The master database is damaged. Run the verified updater ") + name +
                    QStringLiteral(" now?"),
                identity_.GetResString(101))) {
            endWithSupportMessage();
            return;
        }
        // Raised before the wait, which keeps handling events: code run by those events must
        // already see the program as halted.
        services_.appHalted = true;
        services_.host.OpenUpdater(updaterPath);
        services_.host.Wait(100);
        services_.host.EndProgramNow();
        return;
    }

    // Reached when there is no updater on disk or its checksum did not match; a trader who
    // declines a verified one does not get here.
    services_.appHalted = true;
    services_.host.HideStartWindows();
    if (!services_.host.RunUpgrade()) {
        endWithSupportMessage();
        return;
    }
    // Only a successful upgrade that did not end the program gets here. The flag is cleared so
    // that the program is not left halted.
    services_.appHalted = false;
}

}  // namespace zentor
