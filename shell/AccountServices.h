#pragma once

// The vendor account as the main window runs it: the download queue behind every request to the
// vendor, the login values, the master database, the server discovery, the symbol master and the
// robot settings reader, joined to the main window's status bar, menus, timers and message boxes.
// The main window owns one; the login window is made afresh each time it is opened.

#include "account/AccountPrompts.h"
#include "base/MasterDatabase.h"
#include "marketdata/MdlStockQuote.h"

#include <QPointer>
#include <memory>

namespace zentor {

class DesktopLauncher;
class DownloadQueue;
class FileDownload;
class MdlSupportAssistant;
class UpdateCheck;
class FrmDownloadManager;
class FrmFileDownload;
class FrmLogin;
class FrmStartup;
class LoginSession;
class MDIMain;
class MasterDatabase;
class Program;
class ProductId;
class RobotSettingsForm;
class ServerDiscovery;

class AccountServices final : public AccountPrompts, public MasterDatabaseHost {
public:
    AccountServices(Program& program, MDIMain& main);
    ~AccountServices() override;

    DownloadQueue& downloads() { return *downloads_; }
    LoginSession& session() { return *session_; }
    ProductId& productId() { return *productId_; }
    MasterDatabase& master() { return *master_; }
    RobotSettingsForm& robotForm() { return *robotForm_; }
    UpdateCheck& updates() { return *updates_; }
    MdlSupportAssistant& support() { return *support_; }

    // FrmAutoUpdate, modal over the main window.
    void ShowUpdateWindow();
    // FrmAbout, modeless over the main window (one at a time).
    void ShowAbout();
    // FrmChangePassword, modeless over the main window.
    void ShowChangePassword();

    // The login window, modeless over the main window; a new one each time (its failure count
    // starts again). With "Keep me signed in" it logs in by itself.
    FrmLogin& ShowLogin();

    // The start-up's login: the login window over the main window, hidden again when the per-user
    // setting "Remember" of section "Login" reads 1 (nothing in the program writes it); otherwise
    // the splash window is loaded (hidden; its timer takes it away).
    void StartUpLogin();
    FrmLogin* loginWindow() const;

    // The download manager window, made on first use and kept hidden until shown.
    FrmDownloadManager& downloadManager();

    // MdlSettings.GetSettingRobotic into the program's RobotSettings.
    void ReadTradingSettings();
    // Main.DownloadScripMaster and MdlStockQuote.LoadSymbolMaster over the master database.
    bool DownloadScripMaster();
    void LoadSymbolMaster();

    // AccountPrompts
    void MsgBox(const QString& text, MsgIcon icon, const QString& title) override;
    int MsgCstm(const QString& text, const QString& title, const QStringList& buttons,
                int defaultButton) override;

    // MasterDatabaseHost
    void ShowCriticalMessage(const QString& text, const QString& title) override;
    bool AskYesNo(const QString& text, const QString& title) override;
    void HideStartWindows() override;
    bool RunUpgrade() override;
    void OpenUpdater(const QString& path) override;
    void Wait(int ms) override;
    void EndProgramNow() override;

private:
    Program& program_;
    MDIMain& main_;
    std::unique_ptr<DownloadQueue> downloads_;
    std::unique_ptr<LoginSession> session_;
    std::unique_ptr<ProductId> productId_;
    std::unique_ptr<ServerDiscovery> discovery_;
    std::unique_ptr<MasterDatabase> master_;
    // The symbols the scrip master download leaves for the symbol master load right after it.
    MdlStockQuote::LoadableMaster downloadedMaster_;
    std::unique_ptr<RobotSettingsForm> robotForm_;
    std::unique_ptr<UpdateCheck> updates_;
    std::unique_ptr<FileDownload> files_;
    std::unique_ptr<DesktopLauncher> launcher_;
    std::unique_ptr<MdlSupportAssistant> support_;
    QPointer<FrmDownloadManager> downloadManager_;
    QPointer<FrmLogin> login_;
    QPointer<QWidget> about_;
    QPointer<FrmStartup> splash_;
    std::unique_ptr<FrmFileDownload> fileDownloadWindow_;
};

}  // namespace zentor
