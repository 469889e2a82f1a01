/*
 * Builds the account-side services once, in dependency order, and ties them to the main window and
 * the program's state through callbacks that capture this object. ShowLogin hands the login code
 * its steps as such callbacks: open the master database, find the server, download the scrip
 * master, load it. DownloadScripMaster leaves symbols in downloadedMaster_ for LoadSymbolMaster,
 * which swaps in the new numbering and then rebinds what holds symbols by number. Windows that can
 * be deleted or closed on their own are held in QPointers, so the code tests them before use.
 * Messages pass through MsgBox and MsgCstm, which put the application name in place of an empty
 * title.
 */
#include "shell/AccountServices.h"

#include "chart/window/ChartTimer.h"

#include "account/DownloadQueue.h"
#include "account/FileDownload.h"
#include "account/LoginRoad.h"
#include "account/LoginSession.h"
#include "account/MdlSupportAssistant.h"
#include "account/PasswordRequests.h"
#include "account/UpdateCheck.h"
#include "account/windows/FrmAbout.h"
#include "account/windows/FrmAutoUpdate.h"
#include "account/windows/FrmChangePassword.h"
#include "account/windows/FrmDownloadManager.h"
#include "account/windows/FrmFileDownload.h"
#include "account/windows/FrmForgotPassword.h"
#include "account/windows/FrmLogin.h"
#include "account/windows/FrmSplash.h"
#include "account/windows/SupportLauncher.h"
#include "base/ClsRegistry.h"
#include "base/MdlCommFunction.h"
#include "base/ServerDiscovery.h"
#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "components/requests/http/TransferControls.h"
#include "marketdata/MdlStockQuote.h"
#include "marketdata/ScripMaster.h"
#include "marketdata/SymbolRenumbering.h"
#include "orders/BrokerTable.h"
#include "orders/MasterRenumbering.h"
#include "orders/OrderPipeline.h"
#include "platform/Basic.h"
#include "platform/DateTime.h"
#include "program/Program.h"
#include "settings_store/RobotSettingsForm.h"
#include "settings_store/RoboticReader.h"
#include "settings_store/SettingsStore.h"
#include "shell/DockFrame.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/MarketFeed.h"
#include "shell/MarketWatchDesk.h"
#include "shell/MdlStatusbar.h"
#include "shell/MonitorsDesk.h"
#include "shell/RobotTrading.h"
#include "shell/ShellWindows.h"
#include "shell/WindowHelpers.h"
#include "shell/frmMsgBox.h"
#include "tavo/TAVOState.h"
#include "trademanager/MasterRebinding.h"
#include "zentor/Version.h"

#include <QAction>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <utility>
#include <vector>

namespace zentor {

// The body creates the services from the bottom up, because later ones take references to earlier
// ones: the queue comes before discovery, discovery before the master database, and the file
// download before its window and the support assistant. Moving a block above one it dereferences
// would use a null unique_ptr.
AccountServices::AccountServices(Program& program, MDIMain& main)
    : program_(program),
      main_(main),
      downloads_(std::make_unique<DownloadQueue>(program.clockShared(), program.pump(), program.eventLog())),
      session_(std::make_unique<LoginSession>()),
      productId_(std::make_unique<ProductId>(
          ProductId::FromSettings(program.root().path(QStringLiteral("\\settings\\Others.ini"))))) {
    // Until a login answer brings the account's own: the support telephone after "For support: "
    // in every failure message, and the brand code as the dealer id.
    session_->SupportText = program.shell().SupportPhone;
    session_->DealerId = program.shell().BrandCode;
    // One trust object serves both transfer paths: it is set on the queue here, before the queue
    // is handed to any other service, and passed again to the file download's TransferControls
    // below.
    const TlsTrust trust = TlsTrust::fromFile(program.trustedCertificates());
    downloads_->AsyDownload().setTlsTrust(trust);
    discovery_ = std::make_unique<ServerDiscovery>(
        program.server(), *downloads_, program.shell().AppHalted,
        [this](const QString& text) { program_.serverClock().SetServerClock(text); });
    // The database receives this object as its host while later members such as support_ are still
    // null. Host calls that reach them, RunUpgrade for one, work only once the constructor has
    // finished.
    master_ = std::make_unique<MasterDatabase>(
        program.root(), program.identity(),
        MasterDatabase::Services{program.eventLog(), *this, *discovery_, program.server(), *downloads_,
                                 program.shell().AppHalted});
    RobotSettingsFormHooks hooks;
    hooks.message = [this](const QString& text, bool warning) {
        // The empty title makes MsgBox use the application name. A warning becomes Exclamation,
        // which iconNumber turns into 1; other texts become Information, which gives 2.
        MsgBox(text, warning ? MsgIcon::Exclamation : MsgIcon::Information, QString());
    };
    hooks.isLoggedIn = [this] { return program_.shell().IsLoggedIn; };
    robotForm_ = std::make_unique<RobotSettingsForm>(program.robotSettings(), std::move(hooks));

    // The address is read at each call, not copied now, so a server address set later reaches the
    // update check and the support assistant without rebuilding them.
    const auto baseUrl = [this] { return program_.server().ServerBaseUrl; };
    const ShellState& shell = program.shell();
    updates_ =
        std::make_unique<UpdateCheck>(*session_, *downloads_, program.eventLog(), baseUrl, shell.AppName);
    // TransferControls wants shared ownership of the pump, but the program owns it. The empty
    // deleter lets the shared_ptr be released without destroying the pump, which must therefore
    // outlive this service.
    files_ = std::make_unique<FileDownload>(
        std::make_shared<TransferControls>(
            program.clockShared(), std::shared_ptr<EventPump>(&program.pump(), [](EventPump*) {}), trust),
        *this, [this] { return session_->SupportText; }, shell.AppName, program.clock(), program.pump());
    fileDownloadWindow_ = std::make_unique<FrmFileDownload>(*files_, &main_);
    launcher_ = std::make_unique<DesktopLauncher>();
    UpgradeHooks upgrade;
    upgrade.closeApplication = [this] { main_.Close_Application(); };
    upgrade.endProcess = [this] { EndProgramNow(); };
    support_ = std::make_unique<MdlSupportAssistant>(
        SupportConfig{program.root().root(), shell.AppName, shell.BrandCode, QString(), QString()}, baseUrl,
        *files_, *downloads_, *this, *launcher_, program.eventLog(), program.shell(), std::move(upgrade),
        program.clock(), program.pump());
}

// The body runs before the members are destroyed, so the login and download manager windows go
// while the session, queue and other services they refer to still exist. The splash window has no
// parent, so nothing else here would delete it. Deleting a null pointer does nothing, which covers
// windows never opened.
AccountServices::~AccountServices() {
    delete splash_.data();
    delete login_.data();
    delete downloadManager_.data();
}

FrmLogin& AccountServices::ShowLogin() {
    // Deleting the old window clears the QPointer, so login_ stays null until the new window is
    // assigned near the end.
    delete login_.data();
    ShellState& shell = program_.shell();
    // The callbacks below look up login_ and splash_ when they run, not when they are made. That
    // matters because neither the new login window nor, at start-up, the splash exists yet at this
    // point.
    LoginRoadServices s{program_.eventLog(),     *this,         *downloads_,
                        program_.settings(),     *session_,     *productId_,
                        program_.sessionFlags(), shell.AppName, shell.ProductName};
    s.openMasterDatabase = [this] { return master_->OpenMasterDatabase(); };
    s.discoverServer = [this] { return discovery_->DiscoverServer(); };
    s.serverBaseUrl = [this] { return program_.server().ServerBaseUrl; };
    s.serverClock = [this] { return program_.serverClock().ServerClock(); };
    s.setClockPanelText = [this](const QString& text) { main_.statusbar().SetPanelText(12, text); };
    s.startClockTimer = [this] { main_.ClockTimer()->start(); };
    s.showLoginWindow = [this] { Main::ShowLoginWindow(splash_.data(), login_.data(), &main_); };
    // Both ways of showing the window share one callback here, so the main window is passed in
    // either case.
    s.showLoginWindowUnowned = s.showLoginWindow;
    s.hideSplashAndLoginWindow = [this] {
        if (splash_) splash_->hide();
        if (login_) login_->hide();
    };
    s.showUpdateWindow = [this] { ShowUpdateWindow(); };
    s.hideSplash = [this] {
        if (!splash_) return;
        // The topmost state is taken off before hiding, and the early return keeps a null splash
        // from reaching SetTopMost.
        MdlTopmostWindow::SetTopMost(splash_, false);
        splash_->hide();
    };
    // The scrip navigator refills, and the price history follows the new master's scrip ids.
    s.enterTab = [this] { main_.monitors().AfterSymbolMaster(); };
    s.verifyScripMaster = [this] { return Main::VerifyScripMaster(program_.eventLog()); };
    s.downloadScripMaster = [this] { return DownloadScripMaster(); };
    s.loadSymbolMaster = [this] { LoadSymbolMaster(); };
    s.setLoginMenuCaption = [this](const QString& caption) {
        if (QAction* item = main_.menu().action(QStringLiteral("mnuLogin"))) item->setText(caption);
    };
    s.getLoginMenu = [this] { main_.GetLoginMenu(); };
    s.showEventLogPane = [this] {
        // The window may not be found, or may have no pane yet; in either case the request is
        // dropped.
        if (ShellWindow* w = main_.windows().Find(QStringLiteral("FrmMessageEvents")); w && w->pane())
            w->pane()->PaneVisible(true);
    };
    s.runLinkCommand = [this](const QString& command) { main_.RunLinkCommand(command); };

    FrmLoginHooks hooks;
    hooks.loadFormPictures = [](QString& name) { MdlWhiteLable::LoadFormPictures(name); };
    hooks.isLoggedIn = [this] { return program_.shell().IsLoggedIn; };
    hooks.showForgotPassword = [this] {
        AccountContext context{*session_,
                               *productId_,
                               *downloads_,
                               *this,
                               [this] { return program_.server().ServerBaseUrl; },
                               program_.shell().AppName};
        // This window lives on the stack and exec blocks until it closes, so the context's
        // references need to last only for the call.
        FrmForgotPassword window(std::move(context),
                                 program_.root().path(QStringLiteral("\\settings\\Users.ini")), &main_);
        window.exec();
    };
    login_ = new FrmLogin(std::move(s), std::move(hooks), &main_);
    // Qt hides a widget when its window flags change, so the flag must be set before show.
    login_->setWindowFlag(Qt::Tool);
    login_->show();
    login_->raise();
    return *login_;
}

void AccountServices::StartUpLogin() {
    ShowLogin();
    ClsRegistry registry(program_.registry());
    const QVariant remember = registry.GetRegValue(HKEY_CURRENT_USER,
                                                   QStringLiteral("Software\\VB and VBA Program Settings\\") +
                                                       program_.shell().AppName + QStringLiteral("\\Login"),
                                                   QStringLiteral("Remember"));
    // A missing registry value is not valid and counts as not remembered. The login window has
    // already been made by ShowLogin, so hiding it leaves it available to later callbacks, while
    // splash_ stays null on this path.
    if (remember.isValid() && basic::leadingNumber(remember.toString()) == 1) {
        login_->hide();
        return;
    }
    FrmStartupHooks hooks;
    hooks.loadFormPictures = [](QString& name) { MdlWhiteLable::LoadFormPictures(name); };
    hooks.setTopMost = [](QWidget* window, bool topMost) { MdlTopmostWindow::SetTopMost(window, topMost); };
    splash_ = new FrmStartup(std::move(hooks));
    splash_->Load();
}

FrmLogin* AccountServices::loginWindow() const { return login_.data(); }

// Callers may ask repeatedly and get the same window. If it has been destroyed meanwhile, the
// QPointer reads null and a new one is made.
FrmDownloadManager& AccountServices::downloadManager() {
    if (!downloadManager_) {
        downloadManager_ = new FrmDownloadManager(
            *downloads_, program_.clock(),
            [this] { return qint64{main_.marketFeed().feed().BroadcastBytes()}; },
            [this](const QString& text) { MsgBox(text, MsgIcon::Information, QString()); }, &main_);
    }
    return *downloadManager_;
}

void AccountServices::ReadTradingSettings() {
    GetSettingRobotic(program_.settings(), *robotForm_, program_.robotSettings());
    // While an account is connected its session keeps the values it connected with.
    BrokerSession& session = main_.robotTrading().orders().Broker().Session();
    // The program's settings have been read again by now in every case; only the copy into the
    // broker session is conditional. Either a connected broker or a WebAuthState other than 0 is
    // enough to hold it back, so a login under way also keeps its values.
    if (!program_.tradeManager().BrokerConnected && session.WebAuthState == 0)
        LoadAccountValues(session, program_.robotSettings());
}

bool AccountServices::DownloadScripMaster() {
    if (!master_->isOpen()) return false;
    // The last field points at downloadedMaster_, where the download puts what LoadSymbolMaster
    // later takes. The database must be open, since the links hold a reference to it.
    ScripMasterLinks links{*downloads_, master_->MasterDB(), program_.eventLog(), {}, &downloadedMaster_};
    // True only while no symbols are loaded, as on the first download of a run; with symbols
    // already in the store the arrays are not made ahead.
    links.makeStoreArraysAhead = program_.quotes().SymbolCount() == 0;
    return Main::DownloadScripMaster(links, program_.server().ServerBaseUrl, productId_->value());
}

void AccountServices::LoadSymbolMaster() {
    if (!master_->isOpen()) return;
    // The snapshot must be taken before the load, which replaces the numbering it records. If the
    // instrument numbered 7 becomes 12 in the new master, the old and new lists together are what
    // let a holder of 7 be moved to 12.
    std::vector<QString> before = SymbolRenumbering::Snapshot(program_.quotes());
    if (MdlStockQuote::LoadSymbolMaster(program_.quotes(), master_->MasterDB(), program_.eventLog(),
                                        &downloadedMaster_)) {
        // The new master numbers the symbols afresh: what holds a symbol by number for trading
        // is bound again to its instrument (a refused load left the numbers as they were).
        SymbolRenumbering renumbering(std::move(before), program_.quotes());
        // Trading entries and order tables are moved in the same call as the load, before control
        // returns to the event loop, so queued events do not find them on old numbers.
        RobotTrading& robot = main_.robotTrading();
        MdlTradeManager::RebindEntriesToMaster(robot.services(), renumbering);
        RenumberOrderTables(robot.orders().Requests(), robot.orders().Book(), renumbering);
        // Charts and portfolios after the entries: a chart names a dropped symbol as its entry does.
        main_.chartDesk().RebindToMaster(renumbering);
        main_.chartCycle().RebindToMaster(renumbering);
        main_.marketWatch().RebindToMaster(renumbering);
        // The rebind returns the indexes of portfolios whose underlying has dropped out, and each
        // gets one log line. Its name is still readable from the portfolio, so the message can say
        // which instrument is gone.
        for (const std::int32_t i : program_.tavo().RebindToMaster(renumbering)) {
            program_.eventLog().LogEvent(
                QStringLiteral("Scrip master: ") + program_.tavo().at(i).Underlying +
                    QStringLiteral(" is no longer in the master; TAVO portfolio ") + QString::number(i) +
                    QStringLiteral(" is not stepped and has no live price of its underlying until the master "
                                   "has it again."),
                static_cast<std::uint32_t>(program_.robotSettings().StopLossTextColor));
        }
        program_.tradeManager().TradeViewRefreshRequest = true;
    }
    // The portfolios' option lookup is indexed once per load, on the symbol numbers of this load:
    // once the events of the moment have run (at login, after the feed's connection), or at the
    // first lookup if one comes sooner.
    program_.tavo().OnSymbolMasterLoaded();
    // A zero timer runs from the event loop after the current work returns. Using the main window
    // as context cancels the call if that window is destroyed first, and the lambda captures the
    // program rather than this object.
    QTimer::singleShot(0, &main_, [&program = program_] {
        program.tavo().optionIndex().EnsureBuilt(program.quotes());
    });
    // A new symbol master renumbers the symbols: the charts' backfill record starts afresh.
    main_.chartLive().backfill.Reset();
}

namespace {

// Gives the icon number that MsgOk is called with. None leaves the switch and returns 0. There is
// no default case, so a compiler can warn when a new MsgIcon value is not handled.
std::int32_t iconNumber(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Critical:
            return 3;
        case MsgIcon::Exclamation:
            return 1;
        case MsgIcon::Information:
            return 2;
        case MsgIcon::Question:
            return 4;
        case MsgIcon::None:
            break;
    }
    return 0;
}

}  // namespace

void AccountServices::MsgBox(const QString& text, MsgIcon icon, const QString& title) {
    main_.msgBox().MsgOk(text, title.isEmpty() ? program_.shell().AppName : title, iconNumber(icon));
}

// The returned button number is counted from 1 in the order of the buttons list, as AskYesNo
// relies on. The default button uses the same count.
int AccountServices::MsgCstm(const QString& text, const QString& title, const QStringList& buttons,
                             int defaultButton) {
    std::int32_t alignment = 1;
    std::int32_t chosen = defaultButton;
    return main_.msgBox().MsgCstm(text, title.isEmpty() ? program_.shell().AppName : title, 4, alignment,
                                  chosen, false, 0, buttons);
}

void AccountServices::ShowCriticalMessage(const QString& text, const QString& title) {
    MsgBox(text, MsgIcon::Critical, title);
}

bool AccountServices::AskYesNo(const QString& text, const QString& title) {
    // Yes is button 1 and No is button 2, the default. Any result other than 1 counts as No, so a
    // caller goes ahead only on an explicit Yes.
    return MsgCstm(text, title, {QStringLiteral("Yes"), QStringLiteral("No")}, 2) == 1;
}

void AccountServices::HideStartWindows() {
    if (splash_) splash_->hide();
    if (login_) login_->hide();
}

bool AccountServices::RunUpgrade() { return support_->RunUpgrade(); }

void AccountServices::ShowAbout() {
    if (!about_) {
        const ShellState& shell = program_.shell();
        FrmAboutHooks hooks;
        hooks.loadFormPictures = [](QString& name) { MdlWhiteLable::LoadFormPictures(name); };
        hooks.showSystemInformation = [this] {
            ClsRegistry registry(program_.registry());
            MdlSystemInfo::ShowSystemInformation(registry, program_.shell().AppName);
        };
        hooks.shellOpenMaximized = [](const QString& target) { MdlCommFunction::ShellOpenMaximized(target); };
        auto* about = new FrmAbout(FrmAboutTexts{shell.AppName, shell.ProductName, shell.SupportWebSite,
                                                 version::kMajor, version::kMinor, version::kPatch},
                                   std::move(hooks), program_.shell().RobotTimingTrace, &main_);
        // Closing the window also deletes it, which sets about_ to null, so the next call builds a
        // fresh one. While it is open, a further call only shows and raises it.
        about->setAttribute(Qt::WA_DeleteOnClose);
        about_ = about;
    }
    about_->show();
    about_->raise();
}

void AccountServices::ShowChangePassword() {
    AccountContext context{*session_,
                           *productId_,
                           *downloads_,
                           *this,
                           [this] { return program_.server().ServerBaseUrl; },
                           program_.shell().AppName};
    // The window is modeless and outlives this function, so it is made on the heap and the context
    // is moved into it. Its references are to members and program objects, not to locals.
    auto* window = new FrmChangePassword(
        std::move(context), program_.root().path(QStringLiteral("\\settings\\Users.ini")), &main_);
    window->show();
}

void AccountServices::ShowUpdateWindow() {
    AutoUpdateHooks hooks;
    hooks.setCheckForUpdatesEnabled = [this](bool enabled) {
        if (QAction* item = main_.menu().action(QStringLiteral("mnuCheckForUpdates")))
            item->setEnabled(enabled);
    };
    hooks.showLogin = [this] {
        if (login_) login_->show();
    };
    hooks.runUpgrade = [this] { return support_->RunUpgrade(); };
    // The window is on the stack and ShowModal holds this function until it is done, so the hooks
    // are not used after it returns. The login window may be gone by then, hence the test in
    // showLogin.
    FrmAutoUpdate window(*updates_, *this, program_.eventLog(), program_.shell(), std::move(hooks), &main_);
    window.ShowModal();
}

void AccountServices::OpenUpdater(const QString& path) { MdlCommFunction::ShellOpen(path); }

void AccountServices::Wait(int ms) { MdlCommFunction::WaitMs(ms, program_.clock(), program_.pump()); }

// Ends the process at once: no destructors, atexit handlers or static clean-up run, and buffered
// streams may not be flushed. Anything that must be kept has to be written before this call.
void AccountServices::EndProgramNow() { std::_Exit(0); }

}  // namespace zentor
