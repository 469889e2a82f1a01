#pragma once

#include "chart/forms/ChartFileDialog.h"
#include "chart/window/ChartWindowState.h"

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScreen;
class QMdiArea;
class QTimer;

namespace zentor {

namespace grid {
class FlexGridModel;
}

class AccountServices;
class BrokerDesk;
class ChartCycle;
class ChartDesk;
class FrmSettingsChart;
class FrmIndexWatch;
class FrmSpanMargin;
class FrmIndicators;
struct ChartLiveServices;
class PipelineStrategyOrders;
struct StrategyServices;
class ClassPopup;
class DockFrame;
class FrmMessageEvents;
class FrmSettingsRobotic;
class FrmCustomStrategy;
class FrmOrderEntry;
class FrmToolbarRoboticTrade;
class IconMenu;
class ImageListMenu;
class MainMenu;
class MainTray;
class MarketFeed;
class MarketWatchDesk;
class MenuCommands;
class MonitorsDesk;
class ShellWindows;
class StatusPanelHandler;
class TAVODesk;
class WindowLayouts;
class WorkspaceStore;
class MouseWheelHook;
class MdlStatusbar;
class PopupHost;
struct PopupScreen;
class Program;
class RobotTrading;
class StatusBar;
class Thread;
class frmMsgBox;

// The main frame window: a multiple-document area with the program's caption and icon, its status
// bar, the event log and the custom message box. Start-up is the constructor (the design's
// initialisation and load); every way of closing arrives at Form_Unload.
class MDIMain : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIMain(Program& program, QWidget* parent = nullptr);
    ~MDIMain() override;

    QMdiArea* mdiArea() const { return mdiArea_; }
    MdlStatusbar& statusbar() { return *statusbar_; }
    frmMsgBox& msgBox() { return *msgBox_; }
    FrmMessageEvents& messageEvents() { return *messageEvents_; }
    MouseWheelHook& wheelHook() { return *wheelHook_; }
    Thread* pThread() const { return pThread_; }
    QTimer* ClockTimer() const { return clockTimer_; }
    QTimer* Timer_AppStatus() const { return appStatusTimer_; }
    QTimer* Timer_RoboTrade() const { return roboTradeTimer_; }

    // The desktop notification object, made on first use and released at shutdown.
    ClassPopup& PopupMessages();
    // Where the alert toast stands: the part of the screen it is laid out on.
    PopupScreen PopupRoom() const;

    // The docking frame, the program's dockable windows in load order, the menu bar and the
    // workspace layouts in the registry.
    DockFrame& DockFrame1() { return *dockFrame_; }
    ShellWindows& windows() { return *windows_; }
    MainMenu& menu() { return *mainMenu_; }
    WorkspaceStore& workspaces() { return *workspaces_; }
    MainTray* m_frmSysTray() const { return tray_.get(); }
    StatusPanelHandler& panelHandler() { return *panelHandler_; }
    // The vendor account: downloads, login, master database, symbol master, robot settings.
    AccountServices& account() { return *account_; }
    // The trade manager as this window runs it: the robot manager and Timer_RoboTrade's tick.
    RobotTrading& robotTrading() { return *robotTrading_; }
    // The live market data: feed, day quotes, status tick, re-layout check and link commands.
    MarketFeed& marketFeed() { return *marketFeed_; }
    // The chart windows and the active chart.
    ChartDesk& chartDesk() { return *chartDesk_; }
    // The live path of the charts: the strategy registry, the backfill book, the cycle.
    ChartLiveServices& chartLive() { return *chartLive_; }
    ChartCycle& chartCycle() { return *chartCycle_; }
    // FrmSettingsChart: the one chart options dialog, made (hidden) on first use; the Settings
    // menu's "&Charts" and the charts' "Chart &Settings" (ChartShell::showChartOptions) show it.
    FrmSettingsChart& ChartOptions();
    // The watch-list store, the recommendations, the group manager and the market watch's factory.
    MarketWatchDesk& marketWatch() { return *marketWatch_; }
    // The robot settings window ("&Zentor" of the settings menu), made on first use and kept.
    FrmSettingsRobotic& SettingsRobotic();
    // The robot-trade toolbar while it is loaded; null otherwise.
    FrmToolbarRoboticTrade* RobotTradeToolbar() const;
    // The broker bridges, the web login and the broker account connection.
    BrokerDesk& brokers() { return *brokers_; }
    // The market monitors: the price-history store, the action watch, the scrip navigator, the
    // scanner, the browser, the market summary pane, the market depth card and the movers window.
    MonitorsDesk& monitors() { return *monitors_; }
    // The option-spread portfolios: the portfolio engine, the upload's transport and the portfolio
    // window's factory (its timer drives the engine).
    TAVODesk& tavo() { return *tavo_; }
    // Open (show the pane of) each monitor window: for the View menu and the standard toolbar.
    void OpenStockPanel();
    void OpenActionWatch();
    void OpenMarketScan();
    void OpenBrowser();
    void OpenMarketSummary();
    // The movers window (the View menu's "&Event Tracker" and the standard toolbar): only shows it.
    void OpenEventTracker();
    // FrmMarketDepth.LoadMarketDepth: the card of a symbol number (the chart menu's "&Market Depth").
    void OpenMarketDepth(double symbol);
    // The manual order bar, one for every caller, made on first use and kept.
    FrmOrderEntry& OrderEntry();
    // FrmCustomStrategy.Form_Types: the strategy parameters dialog for a strategy name, acting on
    // the active chart; modal (returns once it has closed) or, for the trade manager's grid, a
    // popup. The open popup, if any, is the dialog the last call showed.
    void OpenStrategyParameters(const QString& strategyName, bool popup);
    FrmCustomStrategy* StrategyParametersDialog() const;

    // The monitor panes (the View menu's items and the standard toolbar's buttons call these): the
    // multiple-chart pane, the weightage chart and the market strategy tracker are panes made on
    // first use whose item's check mark follows the pane; the span margin table is a tool window
    // owned by this one (an open one comes to the front); the index ticker is a strip of its own,
    // which opens or stays closed by its setting.
    void ToggleMultipleChart();
    void ToggleWeightageChart();
    void ToggleMarketStrategy();
    void ShowSpanMargin();
    void ShowIndexWatch();
    void UnloadIndexWatch();
    FrmSpanMargin* SpanMarginWindow() const;
    FrmIndexWatch* IndexWatchWindow() const;

    // The standard toolbar's "Stock_Filters": the stock filter window, modal over this one; returns
    // when it closes (MDIMainStockFilter.cpp).
    void ShowStockFilter();
    // The "&Scan Report" command: the trade and day activity of every chart's scrip, then the
    // volume, candle and momentum reports over every scrip; its closing message names what failed.
    void ScanReport();

    // The main window's common file dialog (CommonDialog), shared by the chart files and the grid
    // reports: a request that sets no filter gets the one its last use left selected.
    std::optional<FileDialogAnswer> CommonDialog(const FileDialogRequest& request);
    // MdlReports.SaveGridReport over this window's dialog, message box and the server date: the
    // "Save Report" of the event log and the trade manager.
    void SaveGridReport(const QString& title, const grid::FlexGridModel& grid);
    // Where the desktop is asked to open a written report (MdlCommFunction.ShellOpen by default).
    std::function<void(const QString& path)> shellOpen;
    // An input box over this window (prompt, title, proposed answer), a QInputDialog named
    // "InputBox"; nothing when cancelled.
    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& proposed);

    // False until the first layout after login has run.
    bool LayoutApplied = false;

    // The last step of GetLoginMenu: reads the trading settings into the program's records.
    std::function<void()> readTradingSettings;

    // The three docking layouts; `bformsloaded` is normally LayoutApplied.
    void GeneralLayout(bool bformsloaded);
    void SmartLayout(bool bformsloaded);
    void TAVOLayout(bool bformsloaded);

    // The menu icons: made on the first call, set again on every later one.
    void MenuIconList();

    // The one step after a successful login that turns the fresh window into the trader's
    // workspace: menus, the General layout, the main windows, the default workspace, the icons
    // and the trading settings. Every step is trapped and logged; the next one runs.
    void GetLoginMenu();

    // 0: the logged-out menus (File and Help only); 1 or -1 (true): the logged-in menus. Any other
    // value changes nothing. The only writer of IsLoggedIn.
    void MenuItemShow(int flag);

    // Greys every menu command whose window or service this program does not have yet.
    void DisableWaitingCommands();

    // A close request: 5 asks to log out, anything else to quit. Asks in the custom message box;
    // on the first button shuts the program down and returns true (the caller ends the process).
    bool Form_Unload(int requestCode);

    // The ordered shutdown of everything start-up created; returns to its caller.
    void Close_Application();

    // The system asked the program to end (SIGINT or SIGTERM, base/QuitSignals.h): the shutdown of a
    // confirmed Quit, without the question, within a few seconds. Returns at once: the shutdown runs
    // when the event loop is next idle at its top, after every question, dialog or menu that was
    // waiting for the trader has been closed (each returns to its caller as on Cancel), so that no
    // caller goes on with the windows gone; one that stays open after kQuitOnSignalWaitMs is
    // left, and the shutdown runs all the same. A request while a shutdown is under way is ignored.
    void QuitOnSignal(int signal);
    static constexpr int kQuitOnSignalWaitMs = 3000;

    // A command from another program of this user on the local command channel ("VERB#ARG"),
    // handled by the link commands (LinkCommands.h); "DATETIME" and "DATASERVER" from outside are
    // logged.
    void Form_LinkExecute(const QString& command);
    // The same command run in-process (the login road's "DATASERVER#CHANGE SERVER").
    void RunLinkCommand(const QString& command);

    // The handlers of the three timers of the main loop.
    void ClockTimer_Timer();
    void Timer_AppStatus_Timer();

Q_SIGNALS:
    // Shutdown confirmed and done: the process is to end.
    void applicationEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString heldAtQuitPath() const;
    // What the Quit question names as staying at the broker: the open orders and positions now, and
    // what an earlier quit left there that no connect has read since.
    QStringList AtTheBrokerAtQuit() const;
    // The confirmed Quit's shutdown: the program halts, what stays at the broker is remembered,
    // the window hides, Close_Application runs and applicationEnded is emitted.
    void ShutDown();
    // The Quit confirmed inside a wait of the program (a click or a signal handled while it waits for
    // the broker): the teardown would free the windows and tables the waiting step stands on, so it
    // runs once that wait has returned, with what stays at the broker read then.
    void ShutDownAfterTheWait();
    // QuitOnSignal's step at each turn of the event loop before it waits: closes what waits for the
    // trader, and shuts down once the loop at the top is about to wait with nothing open.
    void QuitOnSignalStep();
    void tellHeldAtLastQuit();
    // The index ticker floats at the top edge of the screen: where it lies over the menu bar, the
    // menu bar moves down below it, so each keeps a row of its own.
    void KeepMenuBarClearOfTicker();
    // Un-maximised, the window lies whole on the screen's free area, below the index ticker that
    // stands at its top edge: its title bar and its status bar in reach.
    void KeepRestoredWindowOnScreen();
    // Where the index ticker stands: empty for the screen's top edge.
    QRect TickerPlace() const;
    // The part of the screen a chart takes in full screen: the whole screen below the index ticker.
    QRect FullScreenChartPlace(const QScreen& screen) const;
    void Form_Load();
    void Form_Resize();
    void BuildMenu();
    void WireMenuCommands();
    void BuildChartDesk();
    void BuildMarketWatch();
    void BuildMonitors();
    void BuildTAVO();
    // The picture of a key of ImageListMenu (the list made on first use).
    QIcon MenuPicture(const QString& key);
    void BuildTradeManagerWindow();
    void BuildMonitorPanes();
    // The standard, chart and colour palette toolbars and the indicator picker.
    void BuildChartToolbars();
    // The Developer menu's chart commands and the chart desk's hooks of the trend-line tool
    // (MDIMainDeveloper.cpp).
    void BuildDeveloperCommands();
    void ShowWorkspaceDialog(const QString& mode);
    void LoadNamedWorkspace(const QString& name);
    void TogglePane(const QString& windowName);
    void ShowPane(const QString& windowName);
    void waitUntil(const std::function<bool()>& done, int limitMs);
    // A notice in the custom message box with one OK button; `icon` as MsgCstm takes it.
    void ShowNotice(const QString& text, int icon);
    // File menu "&Data Backfill": asks, then queues the history of every enabled symbol.
    void DataBackfill();
    // The deferred re-layout after a resize (the status tick's second step).
    void LayoutCheckStep();

    Program& program_;
    QMdiArea* mdiArea_;
    StatusBar* statusBar_ = nullptr;
    std::unique_ptr<MdlStatusbar> statusbar_;
    std::unique_ptr<frmMsgBox> msgBox_;
    std::unique_ptr<MouseWheelHook> wheelHook_;
    FrmMessageEvents* messageEvents_ = nullptr;
    Thread* pThread_ = nullptr;
    QTimer* clockTimer_ = nullptr;
    QTimer* appStatusTimer_ = nullptr;
    QTimer* roboTradeTimer_ = nullptr;
    std::unique_ptr<PopupHost> popupHost_;
    std::unique_ptr<ClassPopup> popupMessages_;
    MainMenu* mainMenu_ = nullptr;
    std::unique_ptr<MenuCommands> menuCommands_;
    std::unique_ptr<ImageListMenu> imageListMenu_;
    std::unique_ptr<IconMenu> cIconMenu_;
    std::unique_ptr<MainTray> tray_;
    std::unique_ptr<StatusPanelHandler> panelHandler_;
    std::unique_ptr<AccountServices> account_;
    std::unique_ptr<RobotTrading> robotTrading_;
    std::unique_ptr<MarketFeed> marketFeed_;
    std::unique_ptr<MarketWatchDesk> marketWatch_;
    std::unique_ptr<MonitorsDesk> monitors_;
    std::unique_ptr<TAVODesk> tavo_;
    int commonDialogFilter_ = 0;  // the filter the common dialog's last use left selected
    std::unique_ptr<BrokerDesk> brokers_;
    FrmSettingsRobotic* settingsRobotic_ = nullptr;
    QPointer<FrmCustomStrategy> strategyDialog_;
    // The chart options ("&Charts"); made on first use, gone after its close box.
    QPointer<FrmSettingsChart> chartOptions_;
    // The indicator picker; "&Ok" hides it, its close box destroys it.
    QPointer<FrmIndicators> indicatorPicker_;
    FrmOrderEntry* orderEntry_ = nullptr;
    QPointer<FrmSpanMargin> spanMargin_;
    QPointer<FrmIndexWatch> indexWatch_;
    // Declared last: they go first, before QMainWindow deletes the docks they manage.
    std::unique_ptr<DockFrame> dockFrame_;
    std::unique_ptr<ShellWindows> windows_;
    std::unique_ptr<WindowLayouts> layouts_;
    std::unique_ptr<WorkspaceStore> workspaces_;
    // The period toolbar's choice of interval and period, which new charts are built with.
    ChartPeriodSelection chartPeriod_{5, 7, QStringLiteral("1Week")};
    // The strategies' road to the order pipeline and the trading windows; the registered
    // strategies in chartLive_ use them.
    std::unique_ptr<PipelineStrategyOrders> strategyOrders_;
    std::unique_ptr<StrategyServices> strategyServices_;
    // What the charts' live path needs program-wide (strategies, backfill book, alert outlets).
    std::unique_ptr<ChartLiveServices> chartLive_;
    // Goes first of all: chart windows unload through it while the robot manager and the docks are
    // still there.
    std::unique_ptr<ChartDesk> chartDesk_;
    ChartCycle* chartCycle_ = nullptr;  // the charts' 500 ms cycle; a child of this window
    bool closing_ = false;
    QTimer* shutDownAfterWait_ = nullptr;  // runs while a confirmed Quit waits for a wait to return
    bool restoring_ = false;      // left maximised or full screen; the restored size is still to come
    int restoreRound_ = 0;        // the leaving of maximised or full screen the watch is for
    QRect maximisedFrame_;        // the frame the window had maximised
    QStringList atBrokerAtQuit_;  // the Quit question's lines of what stays at the broker
    // QuitOnSignal's wait for the event loop's top: its connection and its deadline (the clock's
    // monotonic time); unset while no signal's quit waits.
    QMetaObject::Connection quitOnSignalWait_;
    std::optional<std::chrono::milliseconds> quitOnSignalBy_;
};

}  // namespace zentor
