#pragma once

#include "account/FileDownload.h"

#include <QString>
#include <functional>

namespace zentor {

class BlockingFetch;
class Clock;
class EventLog;
class EventPump;
struct ShellState;

// Where the support assistant works and what it may start besides downloads.
struct SupportConfig {
    QString programFolder;  // downloads go here and into its "Support" folder
    QString appName;        // identity string 101
    QString brandCode;      // identity string 106
    // Installed remote-support programs, preferred over a current download when they exist
    // (settings; empty: none).
    QString installedTeamViewer;
    QString installedUltraViewer;
};

// What the upgrade needs of the main window.
struct UpgradeHooks {
    std::function<void()> closeApplication;  // MDIMain.Close_Application
    std::function<void()> endProcess;        // ends the program once the installer started
};

// Help documents, remote-support tools and the upgrade installer: fetched from the vendor's download
// site when first asked for, then opened or started. Nothing downloaded is opened or started unless
// the SHA-256 of the file matches the checksum the server publishes beside it (the file's address
// followed by ".sha256") and the trader confirms; without a checksum the file stays saved and the
// trader is told where. A program (a support tool, the installer) is started only when the file and
// its checksum came over HTTPS (PublishedCode); over plain HTTP it stays saved and the trader is
// told where.
class MdlSupportAssistant {
public:
    MdlSupportAssistant(SupportConfig config, std::function<QString()> serverBaseUrl, FileFetcher& files,
                        BlockingFetch& fetch, AccountPrompts& prompts, ProgramLauncher& launcher,
                        EventLog& eventLog, ShellState& shell, UpgradeHooks hooks, const Clock& clock,
                        EventPump& pump);

    // 1 "Help.chm", 2 "Help.pdf", 3 "Help.mp4", anything else "Help.chm".
    void ShowHelpFile(std::int32_t kind);
    // 1 TeamViewer QuickSupport, 2 UltraViewer, 3 AnyDesk, 4 ShowMyPC; anything else does nothing.
    void RunSupportTool(std::int32_t kind);
    // False when the installer was not fetched, came over plain HTTP, was not verified or not
    // confirmed; otherwise the application is closed, the installer started and the process ended.
    bool RunUpgrade();

    bool DefaultEdition() const;
    static QString HelpFileName(std::int32_t kind);
    static QString SupportToolName(std::int32_t kind);
    QString HelpServerPath(const QString& file) const;
    QString UpgradeServerPath() const;
    QString UpgradeSaveName() const;

private:
    enum class Launch { Document, Program };
    // Every step of one operation uses the one base address read at its start, so the file and its
    // checksum come from the same server over the same scheme.
    DownloadRequest request(const QString& base, const QString& serverPath, const QString& file,
                            const QString& savePath) const;
    // A program from a server reached over plain HTTP: left where it was saved, the trader told.
    bool refusedOverPlainHttp(const QString& base, const QString& savePath);
    // Checks the saved file against the published checksum; a mismatch deletes it, a missing
    // checksum leaves it and tells the trader where it is.
    bool verify(const QString& base, const QString& serverPath, const QString& savePath);
    // True when the file was verified, confirmed and handed to the launcher.
    bool launchVerified(const QString& base, const QString& serverPath, const QString& savePath, Launch how);

    SupportConfig config_;
    std::function<QString()> serverBaseUrl_;
    FileFetcher& files_;
    BlockingFetch& fetch_;
    AccountPrompts& prompts_;
    ProgramLauncher& launcher_;
    EventLog& eventLog_;
    ShellState& shell_;
    UpgradeHooks hooks_;
    const Clock& clock_;
    EventPump& pump_;
};

}  // namespace zentor
