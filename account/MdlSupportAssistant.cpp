/*
 * Fetches help documents, support tools and the upgrade installer into the program folder and
 * hands them to the launcher. Each operation works out a server path and a save path, reads the
 * server's base address once, and downloads through the file fetcher. The saved file must then
 * match its published checksum and the user must agree before it is opened or started; a
 * downloaded program must also have come from a base address accepted as verified TLS. Help files
 * and tools are reused while the server has nothing newer, whereas the installer is fetched afresh
 * each time. The upgrade also sets the shared AppHalted flag and closes the application.
 */
#include "account/MdlSupportAssistant.h"

#include "base/BlockingFetch.h"
#include "base/EventLog.h"
#include "base/MdlCommFunction.h"
#include "base/PublishedCode.h"
#include "base/ShellState.h"
#include "platform/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zentor {

namespace {

// The result uses forward slashes, which is why verify converts the path before showing it to the
// user.
QString joinPath(const QString& folder, const QString& file) { return QDir(folder).filePath(file); }

}  // namespace

// The fetchers, prompts, launcher, log, shell state, clock and pump are kept as references, so
// they must outlive this object. The configuration, the address callback and the hooks are held by
// value.
MdlSupportAssistant::MdlSupportAssistant(SupportConfig config, std::function<QString()> serverBaseUrl,
                                         FileFetcher& files, BlockingFetch& fetch, AccountPrompts& prompts,
                                         ProgramLauncher& launcher, EventLog& eventLog, ShellState& shell,
                                         UpgradeHooks hooks, const Clock& clock, EventPump& pump)
    : config_(std::move(config)),
      serverBaseUrl_(std::move(serverBaseUrl)),
      files_(files),
      fetch_(fetch),
      prompts_(prompts),
      launcher_(launcher),
      eventLog_(eventLog),
      shell_(shell),
      hooks_(std::move(hooks)),
      clock_(clock),
      pump_(pump) {}

// Two brand codes select the default edition. The choice switches the help folder, the installer's
// server path and its saved name together.
bool MdlSupportAssistant::DefaultEdition() const {
    return config_.brandCode == QStringLiteral("ZENTORPLATFORM") || config_.brandCode == QStringLiteral("0");
}

QString MdlSupportAssistant::HelpFileName(std::int32_t kind) {
    switch (kind) {
        case 2:
            return QStringLiteral("Help.pdf");
        case 3:
            return QStringLiteral("Help.mp4");
        default:
            return QStringLiteral("Help.chm");
    }
}

QString MdlSupportAssistant::SupportToolName(std::int32_t kind) {
    switch (kind) {
        case 1:
            return QStringLiteral("TeamViewerQS.exe");
        case 2:
            return QStringLiteral("UltraViewer.exe");
        case 3:
            return QStringLiteral("AnyDesk.exe");
        case 4:
            return QStringLiteral("ShowMyPc.exe");
        default:
            // The empty name tells RunSupportTool to stop before it creates a folder or contacts
            // the server.
            return {};
    }
}

QString MdlSupportAssistant::HelpServerPath(const QString& file) const {
    return (DefaultEdition() ? QStringLiteral("/download/Help/")
                             : QStringLiteral("/download/MervoVersion/Help/")) +
           file;
}

QString MdlSupportAssistant::UpgradeServerPath() const {
    if (DefaultEdition()) return QStringLiteral("/Download/Zentor_Platform/Zentor_Platform_Upgrade.exe");
    // Spaces become underscores in both the folder and the file name: "My App" gives
    // "/Download/MervoVersion/My_App/My_App_Upgrade.exe", which UpgradeSaveName stores as
    // "My_App_AutoUpgrade.exe".
    const QString n = QString(config_.appName).replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("/Download/MervoVersion/") + n + QLatin1Char('/') + n +
           QStringLiteral("_Upgrade.exe");
}

QString MdlSupportAssistant::UpgradeSaveName() const {
    if (DefaultEdition()) return QStringLiteral("Zentor_Platform_AutoUpgrade.exe");
    return QString(config_.appName).replace(QLatin1Char(' '), QLatin1Char('_')) +
           QStringLiteral("_AutoUpgrade.exe");
}

// Pure assembly with no network access. The same request serves the check for a newer file and the
// download itself, so both refer to one server path and one saved file.
DownloadRequest MdlSupportAssistant::request(const QString& base, const QString& serverPath,
                                             const QString& file, const QString& savePath) const {
    DownloadRequest r;
    r.strDomain = base;
    r.strURL = serverPath;
    r.strPort = QStringLiteral("80");
    r.strFileName = file;
    r.strSaveLocation = savePath;
    return r;
}

// True means the caller must stop. The file is already on disk at this point and stays there, and
// the same text goes to the event log and the message box.
bool MdlSupportAssistant::refusedOverPlainHttp(const QString& base, const QString& savePath) {
    if (PublishedCode::OverVerifiedTls(base)) return false;
    const QString text = PublishedCode::NotRunOverPlainHttp(QFileInfo(savePath).fileName(), savePath);
    eventLog_.LogEvent(text, 0);
    prompts_.MsgBox(text, MsgIcon::Exclamation, config_.appName);
    return true;
}

bool MdlSupportAssistant::verify(const QString& base, const QString& serverPath, const QString& savePath) {
    const QString name = QFileInfo(savePath).fileName();
    // The checksum's address is the file's own address with a suffix, for example the base
    // followed by "/download/Help/Help.pdf.sha256". It is requested again on each call, even for a
    // file saved earlier.
    const QString published = PublishedCode::ChecksumOf(
        fetch_.GetDownloadURL(base + serverPath + QStringLiteral(".sha256"), QStringLiteral("Checksum...")));
    // Must come before the digest comparison: an empty checksum would differ from a real digest,
    // and the file would be deleted as a mismatch instead of being kept.
    if (published.isEmpty()) {
        prompts_.MsgBox(
            name + QStringLiteral(" is saved as ") + QDir::toNativeSeparators(savePath) +
                QStringLiteral(".\nThe server publishes no checksum for it, so it was not started."),
            MsgIcon::Exclamation, config_.appName);
        return false;
    }
    if (PublishedCode::FileDigest(savePath) != published) {
        // Deleting the file also means the next request finds nothing saved and downloads it
        // again, rather than reusing the mismatching copy.
        QFile::remove(savePath);
        eventLog_.LogEvent(name + QStringLiteral(" does not match its published checksum and was deleted."),
                           0);
        prompts_.MsgBox(
            name + QStringLiteral(" does not match the checksum the server publishes and was deleted."),
            MsgIcon::Critical, config_.appName);
        return false;
    }
    return true;
}

bool MdlSupportAssistant::launchVerified(const QString& base, const QString& serverPath,
                                         const QString& savePath, Launch how) {
    const QString name = QFileInfo(savePath).fileName();
    // The && chain fixes the order: the question appears only after the checksum matched, and the
    // launcher is called only when the first button, answer 1, was chosen. Cancelling leaves the
    // verified file in place for a later call. A document skips the transport check that programs
    // go through.
    if (how == Launch::Document)
        return verify(base, serverPath, savePath) &&
               prompts_.MsgCstm(QStringLiteral("Open ") + name + QStringLiteral("?"), config_.appName,
                                {QStringLiteral("Open"), QStringLiteral("Cancel")}, 1) == 1 &&
               launcher_.OpenDocument(savePath);
    // The transport check comes first, so a refused program causes neither a checksum request nor
    // a question.
    return !refusedOverPlainHttp(base, savePath) && verify(base, serverPath, savePath) &&
           prompts_.MsgCstm(QStringLiteral("Start ") + name + QStringLiteral("?"), config_.appName,
                            {QStringLiteral("Start"), QStringLiteral("Cancel")}, 1) == 1 &&
           launcher_.StartProgram(savePath);
}

void MdlSupportAssistant::ShowHelpFile(std::int32_t kind) {
    const QString file = HelpFileName(kind);
    const QString serverPath = HelpServerPath(file);
    const QString savePath = joinPath(config_.programFolder, file);
    const QString base = serverBaseUrl_();
    const DownloadRequest r = request(base, serverPath, file, savePath);
    // A saved copy is reused only when the server has nothing newer, and even then it is verified
    // again before opening. A missing or outdated copy falls through to the download.
    if (fileio::fileExists(savePath) && !files_.CheckNewFile(r)) {
        launchVerified(base, serverPath, savePath, Launch::Document);
        return;
    }
    // A result other than "Success" ends the call here without a message from this method.
    if (files_.GetDownload(r) == QStringLiteral("Success"))
        launchVerified(base, serverPath, savePath, Launch::Document);
}

void MdlSupportAssistant::RunSupportTool(std::int32_t kind) {
    const QString file = SupportToolName(kind);
    if (file.isEmpty()) return;
    const QString folder = joinPath(config_.programFolder, QStringLiteral("Support"));
    // Creates the folder with any missing parents before the download needs it; an existing folder
    // is left as it is.
    QDir().mkpath(folder);
    const QString serverPath = QStringLiteral("/download/Support/") + file;
    const QString savePath = joinPath(folder, file);
    const QString base = serverBaseUrl_();
    const DownloadRequest r = request(base, serverPath, file, savePath);
    if (fileio::fileExists(savePath) && !files_.CheckNewFile(r)) {
        // Only kinds 1 and 2 have a configured installed program; the others get an empty path and
        // go on to the download. The conditional yields a temporary copy, which the const
        // reference keeps alive to the end of this block.
        const QString& installed = kind == 2   ? config_.installedUltraViewer
                                   : kind == 1 ? config_.installedTeamViewer
                                               : QString();
        // The installed program is considered only when the saved download is current. After a new
        // download, the downloaded copy is the one offered.
        if (!installed.isEmpty() && fileio::fileExists(installed)) {
            launcher_.StartProgram(installed);
            return;
        }
        launchVerified(base, serverPath, savePath, Launch::Program);
        return;
    }
    if (files_.GetDownload(r) == QStringLiteral("Success"))
        launchVerified(base, serverPath, savePath, Launch::Program);
}

bool MdlSupportAssistant::RunUpgrade() {
    const QString serverPath = UpgradeServerPath();
    const QString savePath = joinPath(config_.programFolder, UpgradeSaveName());
    const QString base = serverBaseUrl_();
    // An installer left by an earlier attempt is removed first, so a file found at this path after
    // the download is not the old one.
    if (fileio::fileExists(savePath)) QFile::remove(savePath);
    if (files_.GetDownload(request(base, serverPath, UpgradeSaveName(), savePath)) != QStringLiteral("Success"))
        return false;

    // Both checks finish before the halt flag is raised or the application is closed, so a refused
    // or mismatching installer leaves the running session as it was.
    if (refusedOverPlainHttp(base, savePath) || !verify(base, serverPath, savePath)) return false;

    const QString notice = QStringLiteral("Application now restart for install important updates.");
    // Raised before the question, so code that reads the shared flag already sees it while the
    // message is open. Each later way out that keeps the application running has to lower it
    // again, as the cancel branch does.
    shell_.AppHalted = true;
    eventLog_.LogEvent(notice, 0);
    if (prompts_.MsgCstm(notice, config_.appName, {QStringLiteral("OK"), QStringLiteral("Cancel")}, 1) != 1) {
        shell_.AppHalted = false;
        return false;
    }
    // Past this point there is no way back to the running session. The order matters: the
    // application closes before the installer starts, and the process ends last because this code
    // still has to launch the installer and wait 100 ms. Either hook may be unset and is then
    // skipped.
    if (hooks_.closeApplication) hooks_.closeApplication();
    launcher_.StartProgram(savePath);
    MdlCommFunction::WaitMs(100, clock_, pump_);
    if (hooks_.endProcess) hooks_.endProcess();
    return true;
}

}  // namespace zentor
