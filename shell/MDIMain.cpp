#include "shell/MDIMain.h"

#include "base/Trapped.h"

#include "account/DownloadQueue.h"
#include "account/LoginSession.h"
#include "account/MdlSupportAssistant.h"
#include "account/UpdateCheck.h"
#include "account/windows/FrmDownloadManager.h"
#include "base/ClsRegistry.h"
#include "base/Main.h"
#include "base/MdlCommFunction.h"
#include "base/QuitSignals.h"
#include "chart/forms/ChartColourPicker.h"
#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/FrmIndicators.h"
#include "chart/forms/FrmSettingsChart.h"
#include "chart/forms/FrmToolbarChart.h"
#include "chart/forms/FrmToolbarColors.h"
#include "chart/forms/FrmToolbarPeriod.h"
#include "chart/forms/FrmToolbarStandard.h"
#include "chart/forms/FrmToolbarStudies.h"
#include "chart/forms/MdlChart.h"
#include "chart/forms/MdlChartFiles.h"
#include "chart/view/ChartView.h"
#include "chart/window/BarArray.h"
#include "chart/window/ChartSettings.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/DrawingTools.h"
#include "chart/window/SignalAlert.h"
#include "components/controls/popup/ClassPopup.h"
#include "components/controls/popup/PopupHost.h"
#include "components/services/thread/Thread.h"
#include "marketdata/ContractLookup.h"
#include "marketdata/MdlStockDataStatus.h"
#include "marketdata/TickHistory.h"
#include "monitors/panes/windows/FrmIndexWatch.h"
#include "monitors/panes/windows/FrmMarketStrategy.h"
#include "monitors/panes/windows/FrmMultiplechart.h"
#include "monitors/panes/windows/FrmSpanMargin.h"
#include "monitors/panes/windows/FrmWeightageChart.h"
#include "platform/DateTime.h"
#include "platform/RegistryStore.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridColor.h"
#include "program/Program.h"
#include "settings_store/RobotSettingsForm.h"
#include "settings_store/SettingsStore.h"
#include "settings_store/windows/FrmSettingDayPL.h"
#include "settings_store/windows/FrmSettingsRobotic.h"
#include "shell/AccountServices.h"
#include "shell/BrokerDesk.h"
#include "shell/CloseAllCharts.h"
#include "shell/DockChartPane.h"
#include "shell/DockFrame.h"
#include "shell/FrmManageWorkspace.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MainMenu.h"
#include "shell/MainTray.h"
#include "shell/MarketFeed.h"
#include "shell/MarketWatchDesk.h"
#include "shell/MdlReports.h"
#include "shell/MdlStatusbar.h"
#include "shell/MenuCommands.h"
#include "shell/MenuIcons.h"
#include "shell/MonitorsDesk.h"
#include "shell/MouseWheelHook.h"
#include "shell/RobotTrading.h"
#include "shell/ShellWindows.h"
#include "shell/StatusPanelHandler.h"
#include "shell/TAVODesk.h"
#include "shell/WindowHelpers.h"
#include "shell/WindowLayouts.h"
#include "shell/frmMsgBox.h"
#include "shell/rules/StatusbarRules.h"
#include "shell/rules/WorkspaceStore.h"
#include "strategies/StrategyCatalog.h"
#include "strategies/windows/FrmCustomStrategy.h"
#include "tavo/windows/FrmTAVOPortfolioManager.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/OpenPositionEntries.h"
#include "trademanager/HeldAtQuit.h"
#include "tradewindow/windows/FrmToolbarRoboticTrade.h"
#include "tradewindow/windows/FrmTradeManager.h"
#include "tradewindow/windows/ManualOrderBar.h"
#include "tradewindow/windows/OrderConfigEditing.h"
#include "tradewindow/windows/TradeManagerMenus.h"

#ifdef ZENTOR_HAS_BROWSER
#include "monitors/windows/FrmBrowser.h"
#endif

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <array>

namespace zentor {

MDIMain::MDIMain(Program& program, QWidget* parent)
    : QMainWindow(parent), program_(program), mdiArea_(new QMdiArea(this)) {
    setObjectName(QStringLiteral("MDIMain"));
#ifdef ZENTOR_HAS_BROWSER
    FrmBrowser::PrepareHostWindow(*this);
#endif
    mdiArea_->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(mdiArea_);
    // Every window of the program is a pane: the client area holds none, and at its own height it
    // would stand as an empty grey band between the charts and the panes at the bottom, taking
    // height both need. It keeps the width between the side bands and takes no height.
    mdiArea_->setMinimumHeight(0);
    mdiArea_->setMaximumHeight(0);

    // The image array `imgIcon` keeps the product icon at 16, 32 and 48 pixels for the windows and
    // the tray that take their pictures from the main window.
    for (int i = 0; i < 3; ++i) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("imgIcon"));
        image->setProperty("index", i);
        image->hide();
    }

    // The three main timers stay stopped until the login starts the clock timer; their work
    // belongs to the clock, the status and the robot cycles.
    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("ClockTimer"));
    clockTimer_->setInterval(1000);
    appStatusTimer_ = new QTimer(this);
    appStatusTimer_->setObjectName(QStringLiteral("Timer_AppStatus"));
    appStatusTimer_->setInterval(1000);
    roboTradeTimer_ = new QTimer(this);
    roboTradeTimer_->setObjectName(QStringLiteral("Timer_RoboTrade"));
    roboTradeTimer_->setInterval(500);

    // Initialisation: the caption is the program name and the version.
    ShellState& shell = program_.shell();
    shell.AppCaption = program_.appCaption();
    shell.RunningInIDE = false;
    setWindowTitle(shell.AppCaption);

    Form_Load();
    // The size the window comes back to from maximised: 1280 x 800 where the screen has room for it
    // with its title bar and the index ticker, else the screen's free area less that room.
    const QRect free = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    constexpr int kTickerAndTitleBar = 64;
    resize(std::min(1280, free.width()), std::min(800, free.height() - kTickerAndTitleBar));
}

MDIMain::~MDIMain() {
    // The market watch, the group manager and the trade manager go before the stores, the robot
    // trading and the wheel hook they use.
    if (windows_) {
        if (ShellWindow* watch = windows_->Find(FrmMarketWatch::WindowName())) windows_->Close(watch);
        for (const char* name : {"FrmTradeManager", "FrmToolbarRoboticTrade"}) {
            if (ShellWindow* w = windows_->Find(QString::fromLatin1(name))) windows_->Close(w);
        }
    }
    if (marketWatch_) delete marketWatch_->groups().window();
    if (indexWatch_) indexWatch_->removeEventFilter(this);
    delete indexWatch_.data();
    delete spanMargin_.data();
    delete orderEntry_;
    orderEntry_ = nullptr;
    brokers_.reset();
    // The event log window goes with the main window; notices after that stay in the program.
    program_.attachEventLog(nullptr);
}

void MDIMain::Form_Load() {
    ShellState& shell = program_.shell();
    const IdentityStrings& ids = program_.identity();

    QString name = objectName();
    MdlWhiteLable::LoadFormPictures(name);

    shell.SupportPhone = ids.GetResString(105);
    shell.SupportWebSite = ids.GetResString(103);
    shell.ProductName = ids.GetResString(102);
    shell.AppName = ids.GetResString(101);
    shell.BrandCode = ids.GetResString(106);
    shell.DefaultWorkspaceName = ids.GetResString(101);
    shell.DisclaimerEnabled = ids.GetResString(107).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;

    // The docking frame and the program's dockable windows; the layouts and the workspaces work
    // on them.
    dockFrame_ = std::make_unique<DockFrame>(*this, program_.registry());
    windows_ = std::make_unique<ShellWindows>(*dockFrame_);
    workspaces_ = std::make_unique<WorkspaceStore>(program_.registry(), shell, *windows_);

    BuildMenu();

    // The event log: docked at the bottom and shown before any login; it takes over the notices
    // logged so far.
    wheelHook_ = std::make_unique<MouseWheelHook>();
    messageEvents_ = new FrmMessageEvents(
        program_.clock(), [this] { return program_.serverClock().ServerClock(); }, program_.root());
    messageEvents_->setWheelHook(wheelHook_.get());
    messageEvents_->setReportSaver(
        [this](const QString& title, const grid::FlexGridModel& grid) { SaveGridReport(title, grid); });
    windows_->RegisterFactory(QStringLiteral("FrmMessageEvents"), QStringLiteral("Message Events"),
                              [this] { return static_cast<QWidget*>(messageEvents_); });
    if (ShellWindow* events = windows_->Reference(QStringLiteral("FrmMessageEvents"))) {
        events->pane()->InitDockStyle(DockStyle::DockToBottom);
        events->pane()->InitDockHW(250);
        events->Show();
        QAction* item = mainMenu_->action(QStringLiteral("mnuMessageLogs"));
        connect(events->pane(), &DockPane::OnShown, this, [item] { MainMenu::setCheckMark(item, true); });
        connect(events->pane(), &DockPane::OnHidden, this, [item] { MainMenu::setCheckMark(item, false); });
        MainMenu::setCheckMark(item, true);
    }
    program_.attachEventLog(messageEvents_);

    pThread_ = new Thread(this, std::shared_ptr<Clock>(program_.clockShared()));
    pThread_->setObjectName(QStringLiteral("pThread"));
    shell.ReceiverThreaded = true;

    statusBar_ = new StatusBar(this);
    setStatusBar(statusBar_);
    MdlStatusbar::Sources sources;
    sources.appHalted = [this] { return program_.shell().AppHalted; };
    sources.liveNetPL = [this] { return program_.tradeManager().LiveNetPL; };
    sources.dayNetPL = [this] { return program_.tradeManager().DayNetPL; };
    sources.commandLineIsOne = statusbar::IsCommandLineOne(program_.commandLine());
    statusbar_ = std::make_unique<MdlStatusbar>(*statusBar_, std::move(sources));
    statusbar_->CreateStatusPanels();
    statusbar_->LoadPanelPictures();

    msgBox_ = std::make_unique<frmMsgBox>(this, shell.AppName);

    account_ = std::make_unique<AccountServices>(program_, *this);
    readTradingSettings = [this] { account_->ReadTradingSettings(); };

    // The trade manager starts with an empty table; the robot timer ticks once it is enabled
    // (after login, or when the trade service starts).
    program_.tradeManager().resetEntries();
    robotTrading_ = std::make_unique<RobotTrading>(
        program_, RobotTrading::Links{*statusbar_, *msgBox_, account_->master().MasterDB(),
                                      [this] { roboTradeTimer_->start(); }});
    connect(roboTradeTimer_, &QTimer::timeout, this, [this] { robotTrading_->robotTimer().Timer(); });

    // The live market data; the login starts the clock timer, which switches on the other two once
    // the trader is logged in.
    marketFeed_ = std::make_unique<MarketFeed>(
        program_, MarketFeed::Links{*statusbar_,
                                    *msgBox_,
                                    [this]() -> ClassPopup& { return PopupMessages(); },
                                    [this] { return account_->productId().value(); },
                                    [this] {
                                        showMaximized();
                                        raise();
                                        activateWindow();
                                    },
                                    [this]() -> ChartWindow* {
                                        FrmChart* active =
                                            chartDesk_ ? chartDesk_->ActiveChartForm() : nullptr;
                                        return active ? &active->chartWindow() : nullptr;
                                    },
                                    [this] { return monitors_ ? monitors_->NavigatorScrip() : QString(); }});
    connect(clockTimer_, &QTimer::timeout, this, &MDIMain::ClockTimer_Timer);
    connect(appStatusTimer_, &QTimer::timeout, this, &MDIMain::Timer_AppStatus_Timer);
    layouts_ = std::make_unique<WindowLayouts>(
        *windows_, *dockFrame_, program_.errorLogs(), program_.clock(),
        [this] { return mainMenu_->members(QStringLiteral("mnuChartList")).size() > 1; });
    windows_->setChartEntriesRemover([this] { mainMenu_->RemoveAllChartEntries(); });
    BuildChartDesk();
    BuildMarketWatch();
    BuildMonitors();
    BuildTAVO();
    BuildTradeManagerWindow();
    BuildMonitorPanes();
    BuildChartToolbars();
    WireMenuCommands();
    BuildDeveloperCommands();
    MenuIconList();
    MenuItemShow(0);

    // The tray icon is in place before the login window shows.
    tray_ = std::make_unique<MainTray>(
        *this, MainTray::Identity{shell.AppName, shell.ProductName, shell.SupportWebSite},
        MainTray::Callbacks{[this] { account_->ShowAbout(); }, [this] { Form_Unload(0); }, nullptr});
    StatusPanelHandler::Sources panelSources;
    panelSources.totalDownloadBytes = [this] {
        return std::int64_t{account_->downloads().TotalDownloadBytes()};
    };
    panelSources.broadcastByteCount = [this] { return std::int64_t{marketFeed_->feed().BroadcastBytes()}; };
    panelSources.downloadManager = [this]() -> QWidget* { return &account_->downloadManager(); };
    panelSources.daySettings = [this]() -> QWidget* {
        return new FrmSettingDayPL(
            program_.settings(), program_.clock(), program_.errorLogs(), program_.robotSettings(),
            &account_->robotForm(), [this](const QString& text) { ShowNotice(text, 1); }, this);
    };
    // The trading-server panel works the robot-trade toolbar's account button.
    panelSources.brokerButton = [this] {
        if (FrmToolbarRoboticTrade* toolbar = RobotTradeToolbar())
            brokers_->ApiTradingAccount(toolbar->buttonTag(1), 1);
    };
    panelHandler_ = std::make_unique<StatusPanelHandler>(*statusBar_, this, std::move(panelSources));

    // A start-up step that fails is skipped; the next one runs.
    RunTrapped([this] { program_.settings().LoadMarketTimes(); });
    RunTrapped([this] { program_.settings().LoadTaxTable(); });
    shell.QtyInLots = 1;
}

void MDIMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isMaximized()) maximisedFrame_ = frameGeometry();
    Form_Resize();
    if (indexWatch_) indexWatch_->PlaceAgain();
    KeepMenuBarClearOfTicker();
    KeepRestoredWindowOnScreen();
}

void MDIMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (isMaximized()) maximisedFrame_ = frameGeometry();
    KeepRestoredWindowOnScreen();
    if (indexWatch_) indexWatch_->PlaceAgain();
    KeepMenuBarClearOfTicker();
}

void MDIMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const Qt::WindowStates was = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    if (!(was & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
    // The window manager gives the restored size after the state, and may give it after a size
    // of Qt's own, late on a busy machine: for three seconds every size that comes (a resize or a
    // move away from the maximised frame) is fitted, and at once where it came first. The one it
    // restores to can be the maximised frame itself (a window sized to the whole free area before
    // it was maximised, whose frame then lies past the screen's edges): from half a second on that
    // frame is fitted as well.
    restoring_ = true;
    const int round = ++restoreRound_;
    QTimer::singleShot(0, this, [this] { KeepRestoredWindowOnScreen(); });
    QTimer::singleShot(500, this, [this, round] {
        if (!restoring_ || round != restoreRound_) return;
        maximisedFrame_ = QRect();
        KeepRestoredWindowOnScreen();
    });
    QTimer::singleShot(3000, this, [this, round] {
        if (round != restoreRound_) return;
        KeepRestoredWindowOnScreen();
        restoring_ = false;
    });
}

void MDIMain::KeepRestoredWindowOnScreen() {
    if (!restoring_ || !isVisible() || !screen()) return;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
        restoring_ = false;
        return;
    }
    QRect area = screen()->availableGeometry();
    if (indexWatch_ && indexWatch_->isVisible() && !indexWatch_->UserMoved()) {
        const QRect strip = indexWatch_->frameGeometry();
        if (strip.intersects(area) && strip.top() <= area.top() + area.height() / 4)
            area.setTop(std::max(area.top(), strip.bottom() + 1));
    }
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    // Still the maximised frame: the restored one is yet to come.
    if (frame == maximisedFrame_) return;
    QRect fitted = frame;
    fitted.setWidth(std::min(frame.width(), area.width()));
    fitted.setHeight(std::min(frame.height(), area.height()));
    fitted.moveLeft(std::clamp(frame.left(), area.left(), area.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(frame.top(), area.top(), area.bottom() + 1 - fitted.height()));
    if (fitted == frame) return;
    const QMargins border(client.left() - frame.left(), client.top() - frame.top(),
                          frame.right() - client.right(), frame.bottom() - client.bottom());
    setGeometry(fitted.marginsRemoved(border));
}

bool MDIMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == indexWatch_.data()) {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::Move:
            case QEvent::Resize:
                KeepMenuBarClearOfTicker();
                break;
            default:
                break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QRect MDIMain::TickerPlace() const {
    // At the screen's top edge the strip would lie over the maximised window's title bar, its
    // caption and, on a narrower screen, its close button, which the trader cannot move out of its
    // way: the strip stands at the top of the client area instead, and the menu bar moves down
    // below it (KeepMenuBarClearOfTicker). A window of the trader's own size and place keeps it.
    if (!isVisible() || !(isMaximized() || isFullScreen()) || !screen()) return {};
    const QRect desktop = screen()->availableGeometry();
    const QPoint client = mapToGlobal(QPoint(0, 0));
    return QRect(client, QSize(width(), std::max(1, desktop.bottom() - client.y())));
}

QRect MDIMain::FullScreenChartPlace(const QScreen& screen) const {
    // The ticker stays above every window: a chart filling the screen starts below it, or the
    // ticker would hide the chart's top, its last price among it.
    QRect place = screen.geometry();
    if (indexWatch_ && indexWatch_->isVisible()) {
        const QRect strip = indexWatch_->frameGeometry();
        if (strip.intersects(place) && strip.top() <= place.top() + place.height() / 4)
            place.setTop(std::max(place.top(), strip.bottom() + 1));
    }
    return place;
}

void MDIMain::KeepMenuBarClearOfTicker() {
    int top = 0;
    if (indexWatch_ && indexWatch_->isVisible() && !isMinimized()) {
        const QRect strip = indexWatch_->frameGeometry();
        const QPoint client = mapToGlobal(QPoint(0, 0));
        const int menuHeight = menuBar() ? menuBar()->sizeHint().height() : 0;
        const bool across = strip.left() < client.x() + width() && strip.right() >= client.x();
        if (across && strip.top() < client.y() + menuHeight && strip.bottom() >= client.y())
            top = strip.bottom() + 1 - client.y();
    }
    if (contentsMargins().top() != top) setContentsMargins(0, top, 0, 0);
}

void MDIMain::Form_Resize() {
    if (statusbar_) statusbar_->LayoutPanelWidths(width() * statusbar::kTwipsPerPixel);
    ShellState& shell = program_.shell();
    if (shell.IsLoggedIn && marketFeed_) marketFeed_->layoutCheck().Schedule();
}

void MDIMain::closeEvent(QCloseEvent* event) {
    // Closing always goes through the question; the window stays unless the trader confirms.
    event->ignore();
    if (closing_ || shutDownAfterWait_) return;
    Form_Unload(0);  // on confirmation applicationEnded ends the process
}

bool MDIMain::Form_Unload(int requestCode) {
    // Confirmed already: the program ends once the wait under way returns.
    if (shutDownAfterWait_) return true;
    ShellState& shell = program_.shell();
    std::int32_t alignment = 1;
    std::int32_t defaultButton = 1;
    std::int32_t answer = 0;
    if (requestCode == 5) {
        answer = msgBox_->MsgCstm(
            QStringLiteral("Are you sure to Logout?"), QStringLiteral("Logout!"), 4, alignment, defaultButton,
            false, 0, {QStringLiteral("Logout"), QStringLiteral("Cancel"), QStringLiteral("Exit")});
    } else {
        // The trader quits knowing what stays at the broker: it is taken in again at the next connect.
        atBrokerAtQuit_ = AtTheBrokerAtQuit();
        QString question = QStringLiteral("Are you sure to Quit?") + StillAtTheBroker(atBrokerAtQuit_);
        // What is held on paper is taken back at the next start of the day (the paper day).
        if (robotTrading_) question += robotTrading_->orders().PaperAtQuit();
        answer = msgBox_->MsgCstm(question, QStringLiteral("Quit!"), 4, alignment, defaultButton, false, 0,
                                  {QStringLiteral("Quit"), QStringLiteral("Cancel")});
    }
    if (answer != 1) {
        shell.AppHalted = false;
        return false;
    }
    if (program_.InsideAWait()) {
        ShutDownAfterTheWait();
        return true;
    }
    ShutDown();
    return true;
}

void MDIMain::ShutDownAfterTheWait() {
    if (shutDownAfterWait_) return;
    shutDownAfterWait_ = new QTimer(this);
    connect(shutDownAfterWait_, &QTimer::timeout, this, [this] {
        if (closing_ || program_.InsideAWait()) return;
        shutDownAfterWait_->stop();
        atBrokerAtQuit_ = AtTheBrokerAtQuit();
        ShutDown();
    });
    shutDownAfterWait_->start(10);
}

QStringList MDIMain::AtTheBrokerAtQuit() const {
    QStringList atBroker = robotTrading_ ? robotTrading_->orders().AtTheBrokerNow() : QStringList();
    // What an earlier quit left at the broker stays named until a connect has read the broker's book.
    for (const QString& line : program_.tradeManager().HeldAtBrokerAtQuit)
        if (!atBroker.contains(line)) atBroker << line;
    return atBroker;
}

void MDIMain::ShutDown() {
    program_.shell().AppHalted = true;
    // A run started again and not connected still tells the trader what stays at the broker.
    RememberHeldAtQuit(heldAtQuitPath(), program_.clock().now().date(), atBrokerAtQuit_);
    closing_ = true;
    hide();
    if (indexWatch_) indexWatch_->hide();
    Close_Application();
    Q_EMIT applicationEnded();
}

void MDIMain::QuitOnSignal(int signal) {
    if (closing_ || quitOnSignalBy_ || shutDownAfterWait_) return;
    program_.eventLog().LogEvent(
        QuitSignals::Name(signal) + QStringLiteral(": the system asked the program to end; it quits without asking."),
        0);
    quitOnSignalBy_ = program_.clock().monotonic() + std::chrono::milliseconds(kQuitOnSignalWaitMs);
    // The signal may arrive inside a question's own event loop, or inside a wait of some step that
    // pumps events: the shutdown waits for the loop at the top, which announces each wait.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
    quitOnSignalWait_ =
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &MDIMain::QuitOnSignalStep);
    QuitOnSignalStep();
    dispatcher->wakeUp();
}

void MDIMain::QuitOnSignalStep() {
    if (!quitOnSignalBy_ || closing_) return;
    const bool late = program_.clock().monotonic() >= *quitOnSignalBy_;
    QWidget* waiting = QApplication::activePopupWidget();
    if (waiting == nullptr) waiting = QApplication::activeModalWidget();
    if (!late) {
        if (waiting != nullptr) {
            // Its event loop ends, and its caller returns as on Cancel, before the next wait here.
            waiting->close();
            return;
        }
        // Only the loop at the top (QApplication::exec, level 1) is where no caller waits below.
        if (QThread::currentThread()->loopLevel() != 1) return;
    }
    if (program_.InsideAWait()) {
        // However late, the teardown never runs under a step that waits: it goes once it returns.
        disconnect(quitOnSignalWait_);
        quitOnSignalBy_.reset();
        ShutDownAfterTheWait();
        return;
    }
    disconnect(quitOnSignalWait_);
    quitOnSignalBy_.reset();
    atBrokerAtQuit_ = AtTheBrokerAtQuit();
    ShutDown();
}

void MDIMain::waitUntil(const std::function<bool()>& done, int limitMs) {
    const auto deadline = program_.clock().monotonic() + std::chrono::milliseconds(limitMs);
    while (!done() && program_.clock().monotonic() <= deadline) program_.pump().pump(10);
}

void MDIMain::Close_Application() {
    // Every shutdown step runs; one that fails is skipped.
    const auto step = [](const std::function<void()>& f) { RunTrapped(f); };

    step([&] {
        program_.eventLog().LogEvent(QStringLiteral("The application was requested to shut down."), 0);
    });
    step([&] {
        // The default workspace is stored again from scratch: the new chart list is written before
        // the old layout's rest is removed, so an interrupted shutdown still leaves one.
        workspaces_->ReplaceDefaultWorkspace();
    });
    step([&] {
        clockTimer_->stop();
        appStatusTimer_->stop();
        roboTradeTimer_->stop();
    });
    step([&] { marketFeed_->feed().Shutdown(); });
    step([&] {
        waitUntil([this] { return !pThread_ || !pThread_->IsThreadRunning(); }, 5000);
        if (pThread_ && pThread_->IsThreadRunning()) {
            MdlCommFunction::WaitMs(10, program_.clock(), program_.pump());
            pThread_->TerminateWin32Thread(0);
        }
    });
    step([&] { MdlCommFunction::WaitMs(100, program_.clock(), program_.pump()); });
    step([&] {
        popupMessages_.reset();
        popupHost_.reset();
        tray_.reset();  // takes the icon off the tray
    });
    step([&] {
        // Every other window of the program unloads: the charts and monitors are dock panes of the
        // window collection. A chart's refresh timer stops before its window unloads, so no cycle
        // runs on a chart that is going. The main window itself stays until the end, and the event
        // log last of all, which saves the run's notices as it unloads.
        std::vector<std::uint64_t> handles;
        for (const ShellWindow* w : windows_->Loaded())
            if (w->widget() != messageEvents_) handles.push_back(w->handle());
        for (const std::uint64_t handle : handles) {
            ShellWindow* w = windows_->FindByHandle(handle);
            if (!w) continue;  // gone with a window unloaded before it
            RunTrapped([&] {
                if (w->Name() != ShellWindows::ChartName()) return;
                if (FrmChart* form = chartDesk_->FormByHandle(handle)) {
                    form->timTimer()->stop();
                    form->Form_Unload();
                }
            });
            RunTrapped([&] { windows_->Close(windows_->FindByHandle(handle)); });
            MdlCommFunction::WaitMs(10, program_.clock(), program_.pump());
        }
        if (messageEvents_) messageEvents_->Unload();
    });
    step([&] {
        // The chart control's temporary drawing files.
        const QStringList names =
            Main::ListFiles(program_.root().path(QStringLiteral("Template")) + QStringLiteral("/*.zvc"));
        for (const QString& n : names) {
            if (n.isEmpty()) continue;
            QFile::remove(program_.root().path(QStringLiteral("Template/") + n));
            MdlCommFunction::WaitMs(10, program_.clock(), program_.pump());
        }
    });
    // The day's last finished minutes go into the price history.
    step([&] { if (monitors_) monitors_->StoreCandleLists(); });
    step([&] { account_->master().CloseMasterDatabase(); });
}

namespace {

// View-menu items that toggle or show the pane of one window.
struct PaneItem {
    const char* item;
    const char* window;
    bool toggles;  // false: only shows the pane
};

constexpr PaneItem kPaneItems[] = {
    {"mnuMessageLogs", "FrmMessageEvents", true},
    {"mnuChart", "FrmChart", false},
    {"mnumultiplechart", "FrmMultiplechart", true},
    {"mnuWeightageChart", "FrmWeightageChart", true},
    {"mnuMarketStrategy", "FrmMarketStrategy", true},
    {"mnuMarketWatch", "FrmMarketWatch", true},
    {"mnuMarketScan", "FrmMarketScan", false},
    {"mnuTAVOPortfolioManager", "FrmTAVOPortfolioManager", true},
    {"mnuTradeManager", "FrmTradeManager", true},
    {"mnuEventTracker", "FrmEventTracker", false},
    {"mnuActionWatch", "FrmActionWatch", false},
    {"mnuStockPanel", "FrmStockPanel", false},
    {"mnuBrowser", "FrmBrowser", false},
    {"mnuToolbarStandard", "FrmToolbarStandard", true},
    {"mnuToolbarStudies", "FrmToolbarStudies", true},
    {"mnuToolbarChart", "FrmToolbarChart", true},
    {"mnuToolbarPeriod", "FrmToolbarPeriod", true},
    {"mnuToolbarRoboticTrade", "FrmToolbarRoboticTrade", true},
};

// Commands whose window or service the program does not have yet; each stays greyed until the
// part of the program it starts is in place (and is then wired in WireMenuCommands).
struct WaitingItem {
    const char* item;
    int member;  // the member of a menu array; -1: the item, or every member of an array
};
constexpr std::array<WaitingItem, 0> kWaitingItems{};

// A toolbar window's pane is one toolbar high, so the toolbars make a thin band, and as long as its
// buttons whatever width the window was designed at: the toolbars share the band's rows by their
// buttons' lengths (ToolbarRows), and a wider window would take room a neighbour's buttons need.
void FitToToolbar(QWidget& window, QToolBar& toolbar) {
    window.setMinimumWidth(0);
    window.setMaximumWidth(QWIDGETSIZE_MAX);
    window.setFixedHeight(toolbar.sizeHint().height());
}

// For a window that follows its pane: the pane's shown and hidden events call the window's own.
template <class Window>
ShellWindows::PaneHook FollowPane() {
    return [](QWidget* widget, DockPane& pane) {
        auto* window = static_cast<Window*>(widget);
        QObject::connect(&pane, &DockPane::OnShown, window, [window] { window->FDPane1_OnShown(); });
        QObject::connect(&pane, &DockPane::OnHidden, window, [window] { window->FDPane1_OnHidden(); });
    };
}

}  // namespace

void MDIMain::BuildMenu() {
    mainMenu_ = new MainMenu(menuBar(), this);
    mainMenu_->setChildWindows([this] { return MainMenu::openChildWindows(this); },
                               &MainMenu::activateChildWindow);
}

QIcon MDIMain::MenuPicture(const QString& key) {
    if (!imageListMenu_) imageListMenu_ = std::make_unique<ImageListMenu>(ImageListMenu::standardKeys());
    return imageListMenu_->Picture(imageListMenu_->Index(key));
}

void MDIMain::BuildTradeManagerWindow() {
    // Made on its first reference, which the login's window steps make before any chart attaches:
    // its load empties the table of entries.
    windows_->RegisterFactory(
        QStringLiteral("FrmTradeManager"), QStringLiteral("Trade Manager"),
        [this]() -> QWidget* {
            auto* window = new FrmTradeManager(FrmTradeManagerServices{
                robotTrading_->services(), robotTrading_->orders(),
                [this] { return program_.shell().AppHalted; },
                [this](QWidget* w, QTableView* grid) { wheelHook_->WheelHook(w, grid); },
                [this] { wheelHook_->WheelUnHook(); },
                [this](const QString& key) { return MenuPicture(key); },
                [this](bool checked) {
                    MainMenu::setCheckMark(mainMenu_->action(QStringLiteral("mnuTradeManager")), checked);
                },
                [] { QCoreApplication::processEvents(); }});
            new OrderConfigEditing(*window, OrderConfigEditingServices{
                                                 program_.shell().QtyInLots,
                                                 [this](const QString& name, bool modeless) {
                                                     OpenStrategyParameters(name, modeless);
                                                 }});
            auto* menus = new TradeManagerMenus(
                *window,
                TradeManagerMenusServices{
                    [this](const QString& text, const QString& title, TradeCommandHost::Icon,
                           bool defaultNo) {
                        const auto buttons = QMessageBox::Yes | QMessageBox::No;
                        return QMessageBox::question(this, title, text, buttons,
                                                     defaultNo ? QMessageBox::No : QMessageBox::Yes) ==
                               QMessageBox::Yes;
                    },
                    [this](const QString& text, const QString& title) {
                        MdlMessageBox::Show(this, QMessageBox::Critical, title, text);
                    },
                    [this](std::int32_t scripId, const QString& side, std::int32_t mode) {
                        OrderEntry().RequestOrder(scripId, side, QStringLiteral("FrmTradeManager"), mode, {},
                                                  0);
                    },
                    [this](std::int32_t hwnd) { MdlTradeManager::ShowChartPane(*robotTrading_, hwnd); },
                    [this] { chartDesk_->AppStatusStep(); },
                    [this](const QString& title, grid::FlexGrid& grid) {
                        SaveGridReport(title, grid.gridModel());
                    }});
            robotTrading_->setTradeView(window);
            robotTrading_->refreshTradeManagerTab = [window] { window->tbsTradeManager_Click(); };
            robotTrading_->enableStartAll = [menus] { menus->EnableStartAll(); };
            connect(window, &QObject::destroyed, this, [this] {
                robotTrading_->setTradeView(nullptr);
                robotTrading_->refreshTradeManagerTab = {};
                robotTrading_->enableStartAll = {};
            });
            return window;
        },
        FollowPane<FrmTradeManager>());

    // The robot-trade toolbar: account mode, broker connection, trading type, the trade manager
    // and the trading settings. The trade service's start and stop set its broker button.
    windows_->RegisterFactory(
        QStringLiteral("FrmToolbarRoboticTrade"), QStringLiteral("Robot Trade"),
        [this]() -> QWidget* {
            auto* toolbar = new FrmToolbarRoboticTrade(FrmToolbarRoboticTradeServices{
                program_.tradeManager(), program_.robotSettings(),
                program_.root().path(QStringLiteral("\\settings\\Robotic.ini")), *robotTrading_,
                [this](const QString& tag, std::int32_t index) { brokers_->ApiTradingAccount(tag, index); },
                [this] {
                    if (ShellWindow* w = windows_->Reference(QStringLiteral("FrmTradeManager"))) w->Show();
                },
                [this] { SettingsRobotic().ShowSettings(); },
                [this](bool checked) {
                    MainMenu::setCheckMark(mainMenu_->action(QStringLiteral("mnuToolbarRoboticTrade")),
                                           checked);
                },
                [this](const QString& text) { msgBox_->MsgOk(text, QString(), 0); }});
            robotTrading_->setBrokerButton = [toolbar](const QString& tag, std::int32_t icon,
                                                       const QString& tip, bool dropDown) {
                toolbar->SetBrokerButton(tag, icon, tip, dropDown);
            };
            connect(toolbar, &QObject::destroyed, this, [this] { robotTrading_->setBrokerButton = {}; });
            FitToToolbar(*toolbar, *toolbar->ToolbarRobotTrade());
            // Its four buttons stay on the toolbar: an overflow would hold them as empty entries.
            toolbar->setMinimumWidth(toolbar->ToolbarRobotTrade()->sizeHint().width());
            return toolbar;
        },
        FollowPane<FrmToolbarRoboticTrade>());

    brokers_ = std::make_unique<BrokerDesk>(
        program_, *robotTrading_,
        BrokerDesk::Links{*this, *msgBox_, [this] { SettingsRobotic().ShowSettings(true); },
                          [this] { robotTrading_->EnableRobotTimer(); },
                          [this] {
                              workspaces_->SaveRestoreWorkspaceLayout(program_.shell().DefaultWorkspaceName,
                                                                      WorkspaceStore::kStore);
                          },
                          [this](std::int32_t index) {
                              auto* toolbar = RobotTradeToolbar();
                              return toolbar ? toolbar->buttonTag(index) : QString();
                          }});
}

FrmToolbarRoboticTrade* MDIMain::RobotTradeToolbar() const {
    ShellWindow* w = windows_->Find(QStringLiteral("FrmToolbarRoboticTrade"));
    return w ? qobject_cast<FrmToolbarRoboticTrade*>(w->widget()) : nullptr;
}

void MDIMain::BuildMarketWatch() {
    auto messageBox = [this](const QString& text, const QString& title, int icon) {
        msgBox_->MsgOk(text, title, icon);
    };
    marketWatch_ = std::make_unique<MarketWatchDesk>(
        program_,
        MarketWatchDesk::Links{
            account_->master().MasterDB(), account_->downloads(),
            [this] { return account_->productId().value(); }, messageBox,
            [this](std::int32_t panel, const QString& text) { statusbar_->SetPanelText(panel, text); },
            [this] { return marketFeed_->feed().IsBroadcastConnected(); },
            [this] {
                marketFeed_->dayQuotes().ReloadRequested();
                program_.quotes().SetDayQuotesReceived(false);
            },
            [this](std::int32_t symbol) { windows_->OpenChart(symbol); },
            [this](std::int32_t symbol, const QString& side, const QString& caller, std::int32_t mode,
                   const QString& editName, double editPrice) {
                OrderEntry().RequestOrder(symbol, side, caller, mode, editName, editPrice);
            },
            [this](QWidget* window, QTableView* grid) { wheelHook_->WheelHook(window, grid); },
            [this] { wheelHook_->WheelUnHook(); }, [this](const QString& key) { return MenuPicture(key); },
            [this]() -> FrmMarketWatch* {
                ShellWindow* w = windows_->Find(FrmMarketWatch::WindowName());
                return w ? qobject_cast<FrmMarketWatch*>(w->widget()) : nullptr;
            }});
    windows_->RegisterFactory(
        FrmMarketWatch::WindowName(), QStringLiteral("Market Watch"), [this]() -> QWidget* {
            QWidget* watch = marketWatch_->CreateMarketWatch();
            // The pane's title follows the window's caption ("Market Watch(n)").
            connect(watch, &QWidget::windowTitleChanged, this, [this](const QString& title) {
                if (ShellWindow* w = windows_->Find(FrmMarketWatch::WindowName());
                    w && w->pane() && w->pane()->dock())
                    w->pane()->dock()->setWindowTitle(title);
            });
            return watch;
        },
        // "&Market Watch" carries the pane's state.
        [this](QWidget* widget, DockPane& pane) {
            QAction* item = mainMenu_->action(QStringLiteral("mnuMarketWatch"));
            connect(&pane, &DockPane::OnShown, widget, [item] { MainMenu::setCheckMark(item, true); });
            connect(&pane, &DockPane::OnHidden, widget, [item] { MainMenu::setCheckMark(item, false); });
        });
}

void MDIMain::BuildMonitors() {
    monitors_ = std::make_unique<MonitorsDesk>(program_, *this, [this](const QString& key) { return MenuPicture(key); });
    // The market watch's one-minute alert goes to the action watch.
    marketWatch_->setActionWatch([this](std::int32_t symbol, const QString& text) { monitors_->ActionWatch(symbol, text); });
}

void MDIMain::BuildTAVO() {
    tavo_ = std::make_unique<TAVODesk>(program_, *this, [this](const QString& key) { return MenuPicture(key); },
                                       FollowPane<FrmTAVOPortfolioManager>());
}

void MDIMain::OpenStockPanel() { ShowPane(QStringLiteral("FrmStockPanel")); }
std::optional<FileDialogAnswer> MDIMain::CommonDialog(const FileDialogRequest& request) {
    FileDialogRequest shown = request;
    if (shown.filterIndex == 0) shown.filterIndex = commonDialogFilter_;
    std::optional<FileDialogAnswer> answer = RunFileDialog(this, shown);
    if (answer) commonDialogFilter_ = answer->filterIndex;
    return answer;
}

void MDIMain::SaveGridReport(const QString& title, const grid::FlexGridModel& grid) {
    MdlReports::SaveGridReportHooks hooks;
    hooks.reportsDir = program_.root().reportsDir();
    hooks.serverDateTag = program_.serverClock().GetServerDateTag();
    hooks.fileDialog = [this](const FileDialogRequest& request) { return CommonDialog(request); };
    hooks.critical = [this](const QString& text, const QString& caption) {
        MdlMessageBox::Show(this, QMessageBox::Critical, caption, text);
    };
    hooks.shellOpen = shellOpen ? shellOpen : std::function<void(const QString&)>(MdlCommFunction::ShellOpen);
    MdlReports::SaveGridReport(title, grid, hooks);
}

void MDIMain::OpenActionWatch() { ShowPane(QStringLiteral("FrmActionWatch")); }
void MDIMain::OpenMarketScan() { ShowPane(QStringLiteral("FrmMarketScan")); }
void MDIMain::OpenBrowser() { ShowPane(QStringLiteral("FrmBrowser")); }
void MDIMain::OpenMarketSummary() { ShowPane(QStringLiteral("FrmMarketsummary")); }
void MDIMain::OpenEventTracker() { ShowPane(QStringLiteral("FrmEventTracker")); }
void MDIMain::OpenMarketDepth(double symbol) { monitors_->LoadMarketDepth(symbol); }

// ---- The monitor panes -------------------------------------------------------------------------

void MDIMain::BuildMonitorPanes() {
    db::Database* masterDb = &account_->master().MasterDB();
    // Each pane's View menu item carries the pane's last reported state.
    const auto followPane = [this](const char* item) -> ShellWindows::PaneHook {
        return [this, item](QWidget* widget, DockPane& pane) {
            QAction* action = mainMenu_->action(QString::fromLatin1(item));
            connect(&pane, &DockPane::OnShown, widget, [action] { MainMenu::setCheckMark(action, true); });
            connect(&pane, &DockPane::OnHidden, widget, [action] { MainMenu::setCheckMark(action, false); });
            pane.InitDockStyle(DockStyle::DockToLeft);
            SendEscapeOnActivate(*widget);
        };
    };
    windows_->RegisterFactory(
        QStringLiteral("FrmMultiplechart"), QStringLiteral("Multiple Chart"),
        [] { return static_cast<QWidget*>(new FrmMultiplechart); }, followPane("mnumultiplechart"));
    windows_->RegisterFactory(
        QStringLiteral("FrmWeightageChart"), QStringLiteral("Weightage Chart"),
        [this, masterDb]() -> QWidget* {
            return new FrmWeightageChart(FrmWeightageChartServices{
                *masterDb, program_.quotes(), program_.clock(),
                [this] { return program_.serverClock().ServerClock(); },
                [this] { return marketFeed_->feed().IsBroadcastConnected(); },
                [this] { return program_.shell().AppHalted; },
                [this](const QString& text, const QString& title) { msgBox_->MsgOk(text, title, 2); },
                [] { QCoreApplication::processEvents(); }});
        },
        followPane("mnuWeightageChart"));
    windows_->RegisterFactory(
        QStringLiteral("FrmMarketStrategy"), QStringLiteral("Market Strategies[+]"),
        [this, masterDb]() -> QWidget* {
            return new FrmMarketStrategy(FrmMarketStrategyServices{
                *masterDb, [this] { return program_.serverClock().ServerClock(); },
                program_.root().path(QStringLiteral("\\settings\\Strategy.ini")),
                [this](const QString& symbol, const QString& tag) {
                    ZentorChartX* chart = chartDesk_ ? chartDesk_->ActiveChartControl() : nullptr;
                    if (!chart) throw BasicError(91, QStringLiteral("Object variable or With block variable not set"));
                    chart->Symbol = symbol;
                    chart->Tag = tag;
                },
                [this](const QString& text, const QString& title) { msgBox_->MsgOk(text, title, 3); },
                [] { QCoreApplication::processEvents(); }});
        },
        followPane("mnuMarketStrategy"));
}

void MDIMain::ToggleMultipleChart() { TogglePane(QStringLiteral("FrmMultiplechart")); }
void MDIMain::ToggleWeightageChart() { TogglePane(QStringLiteral("FrmWeightageChart")); }
void MDIMain::ToggleMarketStrategy() { TogglePane(QStringLiteral("FrmMarketStrategy")); }

void MDIMain::ShowSpanMargin() {
    if (!spanMargin_) {
        ClsRegistry registry(program_.registry());
        const QString key = QStringLiteral("Software\\VB and VBA Program Settings\\") + program_.shell().AppName +
                            QStringLiteral("\\SpanMargin");
        spanMargin_ = new FrmSpanMargin(
            FrmSpanMarginServices{
                account_->master().MasterDB(), account_->downloads(),
                [this] { return program_.server().ServerBaseUrl; },
                [this, key] {
                    return ClsRegistry(program_.registry())
                        .GetRegValue(HKEY_CURRENT_USER, key, QStringLiteral("LastUpdate"))
                        .toString();
                },
                [this, key](const QString& text) {
                    ClsRegistry(program_.registry())
                        .WriteRegValue(HKEY_CURRENT_USER, key, QStringLiteral("LastUpdate"), text);
                },
                [this] { return dt::formatDateTime(program_.serverClock().ServerClock()); },
                [this](const QString& text, const QString& title) {
                    return QMessageBox::question(spanMargin_, title, text, QMessageBox::Yes | QMessageBox::No) ==
                           QMessageBox::Yes;
                },
                [this](const QString& text, const QString& title) {
                    MdlMessageBox::Show(spanMargin_, QMessageBox::Information, title, text);
                }},
            this);
    }
    spanMargin_->show();
    spanMargin_->raise();
    spanMargin_->activateWindow();
}

FrmSpanMargin* MDIMain::SpanMarginWindow() const { return spanMargin_; }
FrmIndexWatch* MDIMain::IndexWatchWindow() const { return indexWatch_; }

void MDIMain::ShowIndexWatch() {
    QAction* item = mainMenu_->action(QStringLiteral("mnuIndexWatch"));
    if (!indexWatch_) {
        auto* strip = new FrmIndexWatch(FrmIndexWatchServices{
            program_.quotes(), [this] { return program_.tradeManager().DayNetPL; },
            [this] { return program_.shell().AppHalted; },
            program_.root().path(QStringLiteral("\\settings\\Others.ini")),
            [item](bool checked) { MainMenu::setCheckMark(item, checked); },
            [this] { return TickerPlace(); }});
        if (!strip->Form_Load()) {
            // Closed by its setting, or the program is closing: it never shows.
            delete strip;
            return;
        }
        indexWatch_ = strip;
        strip->installEventFilter(this);
        // The ticker's Net P/L and the status bar's day panel are one figure: the pass that draws
        // the day's figure on the status bar (the robot timer's) shows it in the ticker at once,
        // so the two never stand a price apart until the ticker's own second comes round.
        constexpr int kDayNetPLPanel = 6;
        connect(statusBar_, &StatusBar::panelChanged, strip, [this, strip](int panel) {
            if (panel == kDayNetPLPanel) strip->ShowDayNetPL(program_.tradeManager().DayNetPL);
        });
    }
    indexWatch_->show();
}

void MDIMain::UnloadIndexWatch() {
    if (indexWatch_) indexWatch_->close();
}

void MDIMain::BuildChartDesk() {
    ChartShell hooks;
    hooks.mainChart = [this]() -> QWidget* {
        ShellWindow* w = windows_->MainChart();
        return w ? w->widget() : nullptr;
    };
    hooks.newChart = [this]() -> QWidget* {
        ShellWindow* w = windows_->NewChart();
        return w ? w->widget() : nullptr;
    };
    auto loadedOf = [this](QWidget* window) -> ShellWindow* {
        for (ShellWindow* w : windows_->Loaded())
            if (w->widget() == window) return w;
        return nullptr;
    };
    hooks.handleOf = [loadedOf](QWidget* window) -> std::uint64_t {
        ShellWindow* w = loadedOf(window);
        return w ? w->handle() : 0;
    };
    hooks.paneOf = [this, loadedOf](QWidget* window) -> ChartPane* {
        ShellWindow* w = loadedOf(window);
        if (!w || !w->pane()) return nullptr;
        return DockChartPane::Of(
            *w->pane(),
            [this](const QString& name) -> DockPane* {
                ShellWindow* reference = windows_->Reference(name);
                return reference ? reference->pane() : nullptr;
            },
            [this](const QScreen& screen) { return FullScreenChartPlace(screen); });
    };
    // The chart's own close (CloseChartWindow) ends by unloading its window here.
    hooks.closeWindow = [this](std::uint64_t handle) { windows_->Close(windows_->FindByHandle(handle)); };
    hooks.chartEntries = [this] {
        std::vector<std::pair<QString, QString>> entries;
        const QMap<int, QAction*> list = mainMenu_->members(QStringLiteral("mnuChartList"));
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it.key() >= 1) entries.emplace_back(MainMenu::tagOf(it.value()), it.value()->text());
        return entries;
    };
    hooks.addChartEntry = [this](const QString& handleText, const QString& caption, bool enabled) {
        QAction* entry = mainMenu_->AddChartEntry(handleText, caption);
        if (!entry) return 0;
        entry->setEnabled(enabled);
        return entry->property("index").toInt();
    };
    hooks.updateChartListMenu = [this](const QString& handleText, const QString& caption, std::int32_t mode) {
        mainMenu_->UpdateChartListMenu(handleText, caption, mode);
    };
    hooks.setFileSepVisible = [this](bool visible) {
        if (QAction* sep = mainMenu_->action(QStringLiteral("mnuFileSep"))) sep->setVisible(visible);
    };
    hooks.setChartMenuChecked = [this](bool checked) {
        MainMenu::setCheckMark(mainMenu_->action(QStringLiteral("mnuChart")), checked);
    };
    hooks.layoutApplied = [this] { return LayoutApplied; };
    hooks.appHalted = [this] { return program_.shell().AppHalted; };
    hooks.mainWindowWidth = [this] { return static_cast<std::int32_t>(width()); };
    hooks.setPanelText = [this](std::int32_t panel, const QString& text) {
        statusbar_->SetPanelText(panel, text);
    };
    hooks.othersTextColour = [this] {
        return static_cast<std::uint32_t>(program_.robotSettings().OthersTextColor);
    };
    hooks.attachChartsToTradeManager = [this] { robotTrading_->robotManager().AttachChartsToTradeManager(); };
    hooks.menuPicture = [this](const QString& key) { return MenuPicture(key); };
    // The trade manager's lines take their look from the trading settings; whether the last-price
    // line is on the chart desk keeps from the chart options as last applied.
    hooks.tradeLineLook = [this] { return tradeLineLook(program_.robotSettings(), true); };
    hooks.informationMessage = [this](const QString& text, const QString& title) {
        MdlMessageBox::Show(this, QMessageBox::Information, title, text);
    };
    const auto periodToolbar = [this]() -> FrmToolbarPeriod* {
        ShellWindow* w = windows_->Find(QStringLiteral("FrmToolbarPeriod"));
        return w ? qobject_cast<FrmToolbarPeriod*>(w->widget()) : nullptr;
    };
    hooks.changeMixedState = [periodToolbar] {
        if (FrmToolbarPeriod* toolbar = periodToolbar()) toolbar->Change_MixedState();
    };
    hooks.showChartInterval = [periodToolbar](std::int32_t minutes) {
        if (FrmToolbarPeriod* toolbar = periodToolbar()) toolbar->ShowChartInterval(minutes);
    };
    hooks.criticalMessage = [this](const QString& text, const QString& title) {
        MdlMessageBox::Show(this, QMessageBox::Critical, title, text);
    };
    // The context menu's commands and the chart files.
    hooks.askYesNo = [this](const QString& text, const QString& title, std::int32_t icon) {
        std::int32_t alignment = 1;
        std::int32_t defaultButton = 1;
        return msgBox_->MsgCstm(text, title, icon, alignment, defaultButton, false, 0,
                                {QStringLiteral("&Yes"), QStringLiteral("&No")}) == 1;
    };
    hooks.fileDialog = [this](const FileDialogRequest& request) { return CommonDialog(request); };
    hooks.choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    hooks.productName = [this] { return program_.shell().ProductName; };
    hooks.requestOrder = [this](std::int32_t symbol, const QString& side) {
        OrderEntry().RequestOrder(symbol, side, ChartDesk::FormName(), 0, {}, 0);
    };
    hooks.loadMarketDepth = [this](double symbol) { OpenMarketDepth(symbol); };
    hooks.addScripToFavorites = [this](std::int32_t symbol) {
        if (marketWatch_) marketWatch_->store().AddScripToFavorites(symbol);
    };
    hooks.setPeriodChartInterval = [this](std::int32_t minutes) { chartPeriod_.ChartInterval = minutes; };
    hooks.openStrategyParameters = [this](const QString& page, std::int32_t mode) {
        OpenStrategyParameters(page, mode != 0);
    };
    hooks.showChartOptions = [this] { ChartOptions().ShowOnChartsTab(); };
    hooks.colourPalettes = program_.colourPalettes();
    // The "Please wait" banner writes in the chart options' last-price colour.
    hooks.lastPriceColour = [this] {
        if (chartOptions_) return static_cast<std::uint32_t>(chartOptions_->picker("cPickerLastPrice")->Color());
        return static_cast<std::uint32_t>(ChartsIni(program_.root()).readInt(ChartsIniKey::LastPrice));
    };

    ChartWindowServices services{program_.root(),
                                 program_.clock(),
                                 program_.serverClock(),
                                 program_.quotes(),
                                 program_.tradeManager(),
                                 program_.settings(),
                                 program_.eventLog(),
                                 program_.errorLogs(),
                                 chartPeriod_,
                                 &program_.pump(),
                                 &robotTrading_->robotManager()};
    chartDesk_ = std::make_unique<ChartDesk>(services, std::move(hooks));
    robotTrading_->setCharts(chartDesk_.get());

    // The charts' live path: every chart window's 500 ms cycle loads, backfills and feeds live
    // ticks, runs its strategy and raises its signals.
    chartLive_ = std::make_unique<ChartLiveServices>();
    ChartLiveServices& live = *chartLive_;
    live.robotSettings = &program_.robotSettings();
    live.appHalted = [this] { return program_.shell().AppHalted; };
    live.serverBaseUrl = [this] { return program_.server().ServerBaseUrl; };
    live.reqToDownload = [this](const QString& url, const QString& caption) {
        return account_->downloads().ReqToDownload(url, caption);
    };
    live.getFromDownload = [this](const QString& url, const QString& caption) {
        return account_->downloads().GetFromDownload(url, caption);
    };
    live.answerDate = [this](const QString& url) { return account_->downloads().AnswerDate(url); };
    // The signal log's row: the action watch (the event log's line of the signal is the alert's own).
    live.actionWatch = [this](std::int32_t scripId, const QString& comment) {
        if (monitors_) monitors_->ActionWatch(scripId, comment);
    };
    live.popup = [this](const SignalPopup& signal) {
        ClassPopup& popup = PopupMessages();
        popup.setBackColor(signal.BackColor);
        popup.setTextColor(signal.TextColor);
        popup.setHideIntravel(signal.HideIntravel);
        popup.setTransparency(signal.Transparency);
        popup.setMessageTitle(signal.MessageTitle);
        popup.setMessage(signal.Message);
        popup.setUserTheams(signal.UserTheams);
        popup.SetPopupMessage();
    };
    live.setPanelText = [this](std::int32_t panel, const QString& text) {
        statusbar_->SetPanelText(panel, text);
    };
    // The strategies: signals on the charts, orders through the pipeline within the trading windows.
    strategyOrders_ =
        std::make_unique<PipelineStrategyOrders>(robotTrading_->orders(), program_.tradeManager());
    strategyServices_ = std::make_unique<StrategyServices>();
    strategyServices_->orders = strategyOrders_.get();
    strategyServices_->isStopNewOrderTime = [this](const QString& exchange) {
        return robotTrading_->robotManager().IsStopNewOrderTime(exchange);
    };
    strategyServices_->isTradingTime = [this](const QString& exchange) {
        return robotTrading_->robotManager().IsTradingTime(exchange);
    };
    strategyServices_->signalsRefusedWhy = [this](const QString& exchange) {
        return robotTrading_->robotManager().SignalsRefusedWhy(exchange);
    };
    strategyServices_->requestDayQuote = [this](std::int32_t symbol) {
        return marketFeed_->feed().RequestDayQuote(symbol);
    };
    // Zivazera Zaz keeps the scrip's data status in the quote store from its one-minute bars.
    strategyServices_->initDataStatus = [this](std::int32_t symbol) {
        MdlStockDataStatus::InitDataStatus(program_.quotes(), symbol);
    };
    strategyServices_->updateDataStatus = [this](std::int32_t symbol, const DataStatusBar& bar) {
        MdlStockDataStatus::UpdateDataStatus(program_.quotes(), symbol,
                                             {bar.Open, bar.Close, bar.High, bar.Low, bar.Record, bar.BarTime});
    };
    // The wave variants keep the scrip's data points in the quote store from its minute bars.
    KeepDataPointsIn(*strategyServices_, program_.quotes());
    // The option spreads' legs get and swap their trade-manager entries through the robot manager.
    strategyServices_->addScripToTradeManager = [this](std::int32_t scripId, bool reuse) {
        return robotTrading_->robotManager().AddScripToTradeManager(scripId, reuse);
    };
    strategyServices_->swapScripIdFromTradeManager = [this](std::int32_t scripId, std::int32_t tradeManagerId,
                                                            bool reuse) {
        robotTrading_->robotManager().SwapScripIdFromTradeManager(scripId, tradeManagerId, reuse);
    };
    RegisterStrategies(live.strategies, *strategyServices_);
    live.emptyStrategyLists = [](ChartLiveWindow& chart) { EmptyStrategyLists(chart); };
    chartCycle_ = new ChartCycle(*chartDesk_, live, this);
    chartCycle_->confirmLineModify = [this](std::int32_t scripId, const QString& side, const QString& line,
                                            double price) {
        return OrderEntry().RequestOrder(scripId, side, ChartDesk::FormName(), 3, line, price);
    };

    // The period toolbar: the interval and period that charts are built with.
    windows_->RegisterFactory(
        QStringLiteral("FrmToolbarPeriod"), QStringLiteral("Chart Period"),
        [this]() -> QWidget* {
            auto* toolbar = new FrmToolbarPeriod(PeriodToolbarServices{
                program_.root(), program_.eventLog(), chartPeriod_,
                [this]() -> ChartWindow* {
                    FrmChart* active = chartDesk_->ActiveChartForm();
                    return active ? &active->chartWindow() : nullptr;
                },
                [this](bool checked) {
                    MainMenu::setCheckMark(mainMenu_->action(QStringLiteral("mnuToolbarPeriod")), checked);
                }});
            FitToToolbar(*toolbar, *toolbar->Toolbar1());
            return toolbar;
        },
        FollowPane<FrmToolbarPeriod>());

    // ---- Drawing tools: the studies toolbar and the Insert menu pick a tool on the active chart.
    {
        const auto studiesServices = [this] {
            return StudiesToolbarServices{
                program_.root(),
                program_.clock(),
                program_.serverClock(),
                program_.eventLog(),
                [this]() -> ChartWindow* {
                    FrmChart* active = chartDesk_->ActiveChartForm();
                    return active ? &active->chartWindow() : nullptr;
                },
                [this] { return program_.shell().IsLoggedIn; },
                // The indicator picker (its hook is set with the chart toolbars).
                [this] {
                    if (chartDesk_->shell().showFrmIndicators) chartDesk_->shell().showFrmIndicators();
                },
                // The colour palette toolbar's selected-colour box follows the pen colour.
                [this](std::uint32_t colour) {
                    if (ShellWindow* w = windows_->Find(QStringLiteral("FrmToolbarColors")))
                        if (auto* colours = qobject_cast<FrmToolbarColors*>(w->widget()))
                            colours->SetSelectedColour(colour);
                },
                [this] {
                    if (FrmChart* active = chartDesk_->ActiveChartForm())
                        if (QWidget* view = active->StockChart()) view->setFocus();
                },
                [this](std::uint32_t current) -> std::optional<std::uint32_t> {
                    const QColor chosen = QColorDialog::getColor(
                        QColor(current & 0xFF, (current >> 8) & 0xFF, (current >> 16) & 0xFF), this);
                    if (!chosen.isValid()) return std::nullopt;
                    return static_cast<std::uint32_t>(chosen.red()) |
                           (static_cast<std::uint32_t>(chosen.green()) << 8) |
                           (static_cast<std::uint32_t>(chosen.blue()) << 16);
                },
                [this](bool checked) {
                    MainMenu::setCheckMark(mainMenu_->action(QStringLiteral("mnuToolbarStudies")), checked);
                },
                static_cast<std::uint32_t>(program_.robotSettings().OthersTextColor)};
        };
        const auto studiesToolbar = [this]() -> FrmToolbarStudies* {
            ShellWindow* w = windows_->Find(QStringLiteral("FrmToolbarStudies"));
            return w ? qobject_cast<FrmToolbarStudies*>(w->widget()) : nullptr;
        };
        windows_->RegisterFactory(
            QStringLiteral("FrmToolbarStudies"), QStringLiteral("Studies"),
            [studiesServices]() -> QWidget* { return new FrmToolbarStudies(studiesServices()); },
            FollowPane<FrmToolbarStudies>());
        // A chart applying its settings shows its pen colour in the toolbar's box.
        chartDesk_->windowHooks.GetChartSettings = [studiesToolbar](ChartWindow& w) {
            GetChartSettings(w);
            if (FrmToolbarStudies* toolbar = studiesToolbar()) toolbar->setPenColour(w.StockChart.LineColor);
        };
        mainMenu_->setCommand(QStringLiteral("mnuStudies"), [this, studiesServices](int index) {
            QAction* item = mainMenu_->members(QStringLiteral("mnuStudies")).value(index);
            if (!item) return;
            FrmChart* active = chartDesk_->ActiveChartForm();
            RunInsertMenuItem(active ? &active->chartWindow() : nullptr, item->text(),
                              FrmToolbarStudies::ToolContext(studiesServices(), std::nullopt));
        });
    }

    // A chart pane's close box closes the chart as its "Close Chart" does, never hiding a running one.
    windows_->RegisterFactory(ChartDesk::FormName(), QStringLiteral("Chart"),
                              [this] { return chartDesk_->CreateForm(); },
                              [](QWidget* widget, DockPane& pane) {
                                  QPointer<FrmChart> form = qobject_cast<FrmChart*>(widget);
                                  pane.closeRequest = [form] {
                                      if (form) form->mnuCloseChart_Click();
                                  };
                              });
    windows_->setChartCloser(
        [this](std::uint64_t handle) { MdlChart::CloseChartWindow(*chartDesk_, handle); });
    windows_->setChartCloseWait([this](QWidget* widget) {
        auto* form = qobject_cast<FrmChart*>(widget);
        return form != nullptr && chartCycle_ != nullptr && chartCycle_->KeepWindowForRunningTick(*form);
    });
    // Posted: the tick returns into its own timer's signal, whose window must not go inside it.
    chartCycle_->closedTickReturned = [this] {
        QTimer::singleShot(0, this, [this] { windows_->DestroyClosedCharts(); });
    };
    windows_->setChartReopenHooks([this] { robotTrading_->robotManager().BeginChartReopen(); },
                                  [this](const std::vector<std::int32_t>& reopened) {
                                      robotTrading_->robotManager().EndChartReopen(reopened);
                                  });
    windows_->setOpenChartWindow([this](std::int32_t symbol, std::int32_t interval, std::int32_t strategyId) {
        const std::vector<FrmChart*> before = chartDesk_->Forms();
        MdlChart::OpenChartWindow(*chartDesk_, ChartDesk::FormName(), symbol, false);
        // A chart reopened from a workspace keeps the interval and strategy it was stored with:
        // its first build, on its timer's next tick, takes them.
        for (FrmChart* form : chartDesk_->Forms()) {
            ChartWindow& w = form->chartWindow();
            const bool opened = std::find(before.begin(), before.end(), form) == before.end() ||
                                (w.Tag.isEmpty() && w.StockChart.Tag == QString::number(symbol));
            if (!opened) continue;
            if (interval > 0) w.requests.ChartReqInterval = interval;
            if (strategyId > 0) w.signal.ChartStrategyID = strategyId;
            break;
        }
    });
    // The workspace store reopens only symbols the loaded master holds.
    windows_->setSymbolCount([this] { return program_.quotes().SymbolCount(); });
    windows_->setContracts(
        [this](std::int32_t symbol) { return ContractOfSymbol(program_.quotes(), symbol); },
        [this](const HeldContract& contract) { return FindContract(program_.quotes(), contract); },
        [this](const QString& text) {
            program_.eventLog().LogEvent(text, static_cast<std::uint32_t>(program_.robotSettings().StopLossTextColor));
        });
    windows_->setChartReader([this](std::uint64_t handle) {
        FrmChart* form = chartDesk_->FormByHandle(handle);
        if (form == nullptr) return ChartWindowSet::Chart{};
        const ChartWindow& w = form->chartWindow();
        // A chart still opening (its first build waits for its timer or for a backfill) is what it
        // was opened as: its scrip and interval, not no scrip and the period toolbar's interval, so
        // a workspace stored meanwhile (the default one at a quit too) keeps it as it was.
        const bool built = WorkspaceStore::ChartSymbol(w.Tag) > 0;
        const std::int32_t interval =
            w.requests.ChartPrvInterval > 0 ? w.requests.ChartPrvInterval : w.requests.ChartReqInterval;
        return ChartWindowSet::Chart{handle, built ? w.Tag : w.StockChart.Tag, interval, w.signal.ChartStrategyID};
    });
}

// ---- The chart toolbars and the indicator picker
void MDIMain::BuildChartToolbars() {
    const auto activeChart = [this]() -> ChartWindow* {
        FrmChart* active = chartDesk_->ActiveChartForm();
        return active ? &active->chartWindow() : nullptr;
    };
    const auto checkMark = [this](const char* item) {
        return [this, item](bool checked) {
            MainMenu::setCheckMark(mainMenu_->action(QString::fromLatin1(item)), checked);
        };
    };
    // The standard toolbar: chart files and the monitor panes. A button whose window the program
    // does not have is greyed (its hook stays empty) until that window's factory is registered.
    windows_->RegisterFactory(
        QStringLiteral("FrmToolbarStandard"), QStringLiteral("Standard"),
        [this, checkMark]() -> QWidget* {
            auto* toolbar = new FrmToolbarStandard();
            toolbar->setMenuChecked = checkMark("mnuToolbarStandard");
            toolbar->setAction(StandardAction::NewChart, [this] {
                MdlChart::OpenChartWindow(*chartDesk_, ChartDesk::FormName(), 0, false);
            });
            toolbar->setAction(StandardAction::OpenChart, [this] { MdlChart::OpenChart(*chartDesk_); });
            toolbar->setAction(StandardAction::SaveChart, [this] {
                // Without an active chart there is no name to propose: nothing is saved.
                if (ZentorChartX* chart = chartDesk_->ActiveChartControl())
                    MdlChart::SaveChart(*chartDesk_, chart->Symbol);
            });
            toolbar->setAction(StandardAction::PrintChart, [this] { MdlChart::PrintActiveChart(*chartDesk_); });
            const auto pane = [this](const char* window) -> std::function<void()> {
                const QString name = QString::fromLatin1(window);
                if (!windows_->IsBuilt(name)) return {};
                return [this, name] { ShowPane(name); };
            };
            toolbar->setAction(StandardAction::EventTracker, pane("FrmEventTracker"));
            toolbar->setAction(StandardAction::MarketSummary, pane("FrmMarketsummary"));
            toolbar->setAction(StandardAction::MarketScan, pane("FrmMarketScan"));
            toolbar->setAction(StandardAction::ActionWatch, pane("FrmActionWatch"));
            toolbar->setAction(StandardAction::MainChart, [this] { ShowPane(ChartDesk::FormName()); });
            toolbar->setAction(StandardAction::StockPanel, pane("FrmStockPanel"));
            toolbar->setAction(StandardAction::Browser, pane("FrmBrowser"));
            toolbar->setAction(StandardAction::Groups, [this] { marketWatch_->groups().Show(this); });
            toolbar->setAction(StandardAction::SpanMargin, [this] { ShowSpanMargin(); });
            toolbar->setAction(StandardAction::StockFilters, [this] { ShowStockFilter(); });
            // The strategies tracker has no action of its own.
            FitToToolbar(*toolbar, *toolbar->ToolbarStandard());
            return toolbar;
        },
        FollowPane<FrmToolbarStandard>());

    windows_->RegisterFactory(
        QStringLiteral("FrmToolbarChart"), QStringLiteral("Chart"),
        [this, activeChart, checkMark]() -> QWidget* {
            auto* toolbar = new FrmToolbarChart(ChartToolbarWindowServices{
                ChartToolbarServices{program_.root(), program_.eventLog(), activeChart,
                                     [this](const QString& text) {
                                         MdlMessageBox::Show(this, QMessageBox::Information,
                                                             program_.shell().ProductName, text);
                                     }},
                checkMark("mnuToolbarChart")});
            FitToToolbar(*toolbar, *toolbar->Toolbar1());
            return toolbar;
        },
        FollowPane<FrmToolbarChart>());
    const auto chartToolbar = [this]() -> FrmToolbarChart* {
        ShellWindow* w = windows_->Find(QStringLiteral("FrmToolbarChart"));
        return w ? qobject_cast<FrmToolbarChart*>(w->widget()) : nullptr;
    };
    chartDesk_->shell().chartTypeButtonTag = [chartToolbar]() -> std::int32_t {
        FrmToolbarChart* toolbar = chartToolbar();
        return toolbar ? toolbar->rules().faces.chartType : 0;
    };
    chartDesk_->shell().setChartTypeButton = [chartToolbar](std::int32_t type) {
        if (FrmToolbarChart* toolbar = chartToolbar()) toolbar->SetChartTypeButton(type);
    };

    windows_->RegisterFactory(
        QStringLiteral("FrmToolbarColors"), QStringLiteral("Colors"),
        [this, activeChart, checkMark]() -> QWidget* {
            auto* toolbar = new FrmToolbarColors(ColorsToolbarServices{
                ColourPaletteServices{program_.root(), program_.eventLog(), activeChart,
                                      [this](std::uint32_t colour) {
                                          if (ShellWindow* w = windows_->Find(QStringLiteral("FrmToolbarStudies")))
                                              if (auto* studies = qobject_cast<FrmToolbarStudies*>(w->widget()))
                                                  studies->setPenColour(colour);
                                      }},
                [this](std::uint32_t initial) -> std::optional<std::uint32_t> {
                    const QColor chosen = QColorDialog::getColor(grid::toQColor(initial), this);
                    if (!chosen.isValid()) return std::nullopt;
                    return grid::fromQColor(chosen);
                },
                checkMark("mnuToolbarColors")});
            return toolbar;
        },
        FollowPane<FrmToolbarColors>());

    // The indicator picker: from the chart's context menu and the Insert menu's "&Indicators".
    chartDesk_->shell().showFrmIndicators = [this, activeChart] {
        if (!indicatorPicker_) {
            indicatorPicker_ = new FrmIndicators(
                IndicatorPickerServices{
                    account_->master().MasterDB(), program_.tradeManager(), program_.root(), activeChart,
                    [this](const QString& text, const QString& title) {
                        MdlMessageBox::Show(this, QMessageBox::Critical, title, text);
                    },
                    [this](const QString& text, const QString& title) {
                        MdlMessageBox::Show(this, QMessageBox::Information, title, text);
                    },
                    [this](const QString& text) { program_.eventLog().LogEvent(text, 0); }},
                this);
            indicatorPicker_->adjustSize();
            indicatorPicker_->move(geometry().center() - indicatorPicker_->rect().center());
        }
        indicatorPicker_->show();
        indicatorPicker_->raise();
    };
}

void MDIMain::WireMenuCommands() {
    MenuCommands::Hooks hooks;
    hooks.messageBox = MenuCommands::standardMessageBox(this);
    hooks.downloadScripMaster = [this] { return account_->DownloadScripMaster(); };
    hooks.loadSymbolMaster = [this] { account_->LoadSymbolMaster(); };
    hooks.refillScripNavigator = [this] { monitors_->AfterSymbolMaster(); };
    hooks.showIndexWatch = [this] { ShowIndexWatch(); };
    hooks.unloadIndexWatch = [this] { UnloadIndexWatch(); };
    hooks.windowForHandle = [this](std::int64_t handle) -> QWidget* {
        ShellWindow* w = windows_->FindByHandle(static_cast<std::uint64_t>(handle));
        return w ? w->widget() : nullptr;
    };
    hooks.showPane = [this](QWidget* widget) {
        for (ShellWindow* w : windows_->Loaded()) {
            if (w->widget() == widget && w->pane()) w->pane()->PaneVisible(true);
        }
    };
    menuCommands_ = std::make_unique<MenuCommands>(*mainMenu_, program_.root(), statusBar_, std::move(hooks));
    menuCommands_->attach();
    MainMenu::setCheckMark(mainMenu_->action(QStringLiteral("mnuStatus_Bar")),
                           statusBar_->isVisible() || !isVisible());

    mainMenu_->setCommand(QStringLiteral("mnuExit"), [this](int) { Form_Unload(1); });
    mainMenu_->setCommand(QStringLiteral("Mnuabout"), [this](int) { account_->ShowAbout(); });
    mainMenu_->setCommand(QStringLiteral("mnuRTDataBackFill"), [this](int) { DataBackfill(); });
    mainMenu_->setCommand(QStringLiteral("mnuSpanMargin"), [this](int) { ShowSpanMargin(); });
    mainMenu_->setCommand(QStringLiteral("mnuScanReport"), [this](int) { ScanReport(); });
    mainMenu_->setCommand(QStringLiteral("mnuGroupManager"),
                          [this](int) { marketWatch_->groups().Show(this); });
    mainMenu_->setCommand(QStringLiteral("mnuSettings"), [this](int index) {
        if (index == 0) ChartOptions().ShowOnChartsTab();
        if (index == 1) SettingsRobotic().ShowSettings();
    });
    mainMenu_->setCommand(QStringLiteral("mnuChangePassword"),
                          [this](int) { account_->ShowChangePassword(); });
    mainMenu_->setCommand(QStringLiteral("mnuCheckForUpdates"), [this](int) {
        account_->updates().CheckForUpdates([this] { account_->ShowUpdateWindow(); });
    });
    const char* supportTools[] = {"mnuSupTeamviewer", "mnuSupUltraViewer", "mnuSupAnydisk", "mnuSupShowMyPc"};
    for (int tool = 1; tool <= 4; ++tool) {
        mainMenu_->setCommand(QString::fromLatin1(supportTools[tool - 1]),
                              [this, tool](int) { account_->support().RunSupportTool(tool); });
    }
    mainMenu_->setCommand(QStringLiteral("mnuLogin"), [this](int) {
        if (mainMenu_->action(QStringLiteral("mnuLogin"))->text() == QLatin1String("&Logout")) {
            Form_Unload(5);
        } else {
            account_->ShowLogin();
        }
    });
    mainMenu_->setCommand(QStringLiteral("mnuSaveWorkspace"),
                          [this](int) { ShowWorkspaceDialog(QStringLiteral("SAVE_WORKSPACE")); });
    mainMenu_->setCommand(QStringLiteral("mnuManageWorkspace"),
                          [this](int) { ShowWorkspaceDialog(QStringLiteral("MANAGE_WORKSPACE")); });
    mainMenu_->setCommand(QStringLiteral("mnuSetAsDefaultWorkspace"),
                          [this](int) { ShowWorkspaceDialog(QStringLiteral("SAVE_DEFAULT")); });
    mainMenu_->setCommand(QStringLiteral("mnuWorkspaceDefault"), [this](int) {
        dockFrame_->ClearLayout();
        GeneralLayout(LayoutApplied);
    });
    mainMenu_->setCommand(QStringLiteral("mnuWorkspaceList"), [this](int index) {
        QAction* item = mainMenu_->action(QStringLiteral("mnuWorkspaceList"), index);
        if (item) LoadNamedWorkspace(MainMenu::tagOf(item));
    });
    mainMenu_->setCommand(QStringLiteral("mnuCloseAllCharts"), [this](int) {
        CloseAllChartsServices services;
        services.charts = windows_.get();
        services.store = workspaces_.get();
        services.msgBox = msgBox_.get();
        services.eventLog = &program_.eventLog();
        services.setPanel1Text = [this](const QString& text) { statusbar_->SetPanelText(1, text); };
        services.othersTextColour = [this] {
            return static_cast<std::uint32_t>(program_.robotSettings().OthersTextColor);
        };
        services.popupMessages = [this]() -> ClassPopup& { return PopupMessages(); };
        // The entries go with their charts; those that still hold a position stay, and the trade
        // manager's view follows on the robot timer's next tick.
        services.dropEntriesWithoutOpenPositions = [this] {
            TradeManagerState& state = program_.tradeManager();
            DropEntriesWithoutOpenPositions(state);
            state.TradeViewRefreshRequest = true;
        };
        CloseAllCharts(services);
    });
    mainMenu_->setCommand(QStringLiteral("mnuSysinfo"), [this](int) {
        ClsRegistry registry(program_.registry());
        MdlSystemInfo::ShowSystemInformation(registry, program_.shell().AppName);
    });
    for (const PaneItem& p : kPaneItems) {
        const QString window = QString::fromLatin1(p.window);
        if (p.toggles) {
            mainMenu_->setCommand(QString::fromLatin1(p.item), [this, window](int) { TogglePane(window); });
        } else {
            mainMenu_->setCommand(QString::fromLatin1(p.item), [this, window](int) { ShowPane(window); });
        }
    }
    DisableWaitingCommands();
}

void MDIMain::DisableWaitingCommands() {
    for (const PaneItem& p : kPaneItems) {
        if (windows_->IsBuilt(QString::fromLatin1(p.window))) continue;
        if (QAction* item = mainMenu_->action(QString::fromLatin1(p.item))) item->setEnabled(false);
    }
    for (const WaitingItem& waiting : kWaitingItems) {
        const QString item = QString::fromLatin1(waiting.item);
        const QMap<int, QAction*> members = mainMenu_->members(item);
        if (waiting.member >= 0) {
            if (QAction* a = members.value(waiting.member)) a->setEnabled(false);
        } else if (!members.isEmpty()) {
            for (QAction* a : members) a->setEnabled(false);
        } else if (QAction* a = mainMenu_->action(item)) {
            a->setEnabled(false);
        }
    }
}

void MDIMain::TogglePane(const QString& windowName) {
    if (ShellWindow* w = windows_->Reference(windowName); w && w->pane()) {
        w->pane()->PaneVisible(!w->pane()->PaneVisible());
    }
}

void MDIMain::ShowPane(const QString& windowName) {
    if (ShellWindow* w = windows_->Reference(windowName); w && w->pane()) w->pane()->PaneVisible(true);
}

void MDIMain::GeneralLayout(bool bformsloaded) { layouts_->GeneralLayout(bformsloaded); }
void MDIMain::SmartLayout(bool bformsloaded) { layouts_->SmartLayout(bformsloaded); }
void MDIMain::TAVOLayout(bool bformsloaded) { layouts_->TAVOLayout(bformsloaded); }

void MDIMain::MenuIconList() {
    if (!imageListMenu_) imageListMenu_ = std::make_unique<ImageListMenu>(ImageListMenu::standardKeys());
    zentor::MenuIconList(cIconMenu_, this, *mainMenu_, *imageListMenu_, program_.errorLogs(),
                         program_.clock());
}

void MDIMain::GetLoginMenu() {
    ShellState& shell = program_.shell();
    const QString prefix = QStringLiteral("MDImain>GetLoginMenu>> : ");
    const auto step = [&](const std::function<void()>& f) {
        RunLogged(program_.errorLogs(), program_.clock(), prefix, f);
    };
    const auto item = [this](const char* name) -> QAction& {
        QAction* a = mainMenu_->action(QString::fromLatin1(name));
        if (!a) throw BasicError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(name));
        return *a;
    };

    for (const char* name :
         {"mnuDeveloper", "mnuResearch", "mnuAddIns", "mnuReport", "mnuTradingStrategy", "mnuBacktesting",
          "mnuChart", "mnuChartPro", "mnuRTDataBackFill", "mnumultiplechart", "mnuWeightageChart",
          "mnuMarketSummery", "mnuMarketScan", "mnuMarketStrategy", "mnuEventTracker", "mnuToolbarColors"}) {
        step([&] { item(name).setVisible(true); });
    }
    step([&] { GeneralLayout(LayoutApplied); });
    LayoutApplied = true;
    for (const char* name :
         {"FrmMarketWatch", "FrmActionWatch", "FrmChart", "FrmTradeManager", "FrmBrowser", "FrmStockPanel",
          "FrmMessageEvents", "FrmIndexWatch", "FrmToolbarChart", "FrmToolbarStandard", "FrmToolbarStudies",
          "FrmToolbarPeriod", "FrmToolbarRoboticTrade", "FrmToolbarPeriod"}) {
        // A window this program does not have yet is left out.
        step([&] {
            if (ShellWindow* w = windows_->Reference(QString::fromLatin1(name))) w->Show();
        });
    }
    // The list shows the browser after the chart windows: its empty tab, stacked on the main chart
    // window's, would stay in front of the chart. The chart comes forward again.
    step([&] {
        if (FrmChart* active = chartDesk_->ActiveChartForm()) {
            if (ChartPane* pane = active->FDPane1()) pane->PaneVisible(true);
        } else if (ShellWindow* chart = windows_->Reference(ChartDesk::FormName())) {
            chart->Show();
        }
    });
    // The windows shown above have the sizes the layout gave them.
    step([&] { dockFrame_->KeepRequestedSizes(); });
    // The index ticker opens, or stays closed, by its own setting.
    step([&] { ShowIndexWatch(); });
    step([&] {
        workspaces_->SaveRestoreWorkspaceLayout(shell.DefaultWorkspaceName, WorkspaceStore::kReopen);
    });
    step([&] { MenuIconList(); });
    step([&] { MenuItemShow(1); });
    if (readTradingSettings) step(readTradingSettings);
    // Today's paper day as the last run left it: its entries take the settings just read.
    step([&] {
        if (robotTrading_) robotTrading_->TakeBackPaperDay();
    });
}

void MDIMain::MenuItemShow(int flag) {
    if (flag != 0 && flag != 1 && flag != -1) return;
    const QString prefix = QStringLiteral("MDImain>MenuItemShow>> : ");
    const auto set = [&](const char* name, void (QAction::*change)(bool), bool value) {
        RunLogged(program_.errorLogs(), program_.clock(), prefix, [&] {
            QAction* a = mainMenu_->action(QString::fromLatin1(name));
            if (!a)
                throw BasicError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(name));
            (a->*change)(value);
        });
    };
    const auto show = [&](const char* name, bool v) { set(name, &QAction::setVisible, v); };
    const auto enable = [&](const char* name, bool v) { set(name, &QAction::setEnabled, v); };
    const char* accountItems[] = {"mnuWorkspaceLayout",
                                  "mnuUpdateScripMaster",
                                  "mnuRTDataBackFill",
                                  "mnuChangeServer",
                                  "mnuOptions",
                                  "mnuPrint",
                                  "mnuView",
                                  "mnuInsert",
                                  "mnuResearch",
                                  "mnuReport"};
    if (flag == 0) {
        for (const char* name : {"mnuView", "mnuInsert", "mnuOptions", "mnuAddIns", "mnuWindow"})
            show(name, false);
        program_.shell().IsLoggedIn = false;
        enable("mnuChangePassword", false);
        enable("mnuForgotPassword", true);
        for (const char* name : accountItems) enable(name, false);
        enable("mnuAddIns", false);
        enable("mnuWindow", false);
        show("mnuDeveloper", false);
        show("mnuAddIns", false);
    } else {
        program_.shell().IsLoggedIn = true;
        // Orders carry the logged-in trader and dealer.
        if (robotTrading_ && account_) {
            OrderIdentity& identity = robotTrading_->orders().Identity();
            identity.UserName = account_->session().UserName;
            identity.DealerId = account_->session().DealerId;
        }
        tellHeldAtLastQuit();
        enable("mnuChangePassword", true);
        enable("mnuForgotPassword", true);
        show("mnuView", true);
        for (const char* name : accountItems) enable(name, true);
        enable("mnuAddIns", false);
        enable("mnuWindow", true);
        show("mnuWindow", true);
        show("mnuOptions", true);
        show("mnuAddIns", false);
        show("mnuWindow", true);
        show("mnuInsert", false);
    }
    // Commands whose windows are not there yet stay greyed in either state.
    DisableWaitingCommands();
}

QString MDIMain::heldAtQuitPath() const {
    return program_.root().path(QStringLiteral("\\settings\\AtTheBrokerAtQuit.txt"));
}

// What the broker held from this system at the last quit (of an earlier day, what it carries
// overnight): said in red at the login, and kept for the square-off until a connect reads the
// broker's book.
void MDIMain::tellHeldAtLastQuit() {
    TradeManagerState& state = program_.tradeManager();
    if (state.BrokerAccountActive == 1) return;
    state.HeldAtBrokerAtQuit = HeldAtLastQuit(heldAtQuitPath(), program_.clock().now().date());
    state.SquareOffToldHeldAtQuit = false;
    for (const QString& line : state.HeldAtBrokerAtQuit) {
        // An order whose fate was unknown at the quit may or may not be at the broker: said so.
        const QString text =
            IsCarriedFromEarlierDay(line)
                ? QStringLiteral("At the last quit the broker still held what this system sent: ") + line +
                      QStringLiteral(". Check it in the broker's positions: the day's order book cannot show it.")
            : IsOfUnknownFate(line)
                ? QStringLiteral("At the last quit the fate at the broker of an order this system sent was unknown: ") +
                      line + QStringLiteral(". Its fate is unknown until the broker account is connected; check it "
                                            "with the broker.")
                : QStringLiteral("At the last quit the broker still held what this system sent: ") + line +
                      QStringLiteral(". Connect the broker account to manage it.");
        program_.eventLog().LogEvent(text, 0x0000FFu);
    }
}

void MDIMain::LoadNamedWorkspace(const QString& name) {
    WorkspaceStore::LayoutHooks hooks;
    hooks.ClearLayout = [this] { dockFrame_->ClearLayout(); };
    hooks.LoadStates = [this](const QString& states) { return dockFrame_->LoadStates(states); };
    hooks.GeneralLayout = [this] { GeneralLayout(LayoutApplied); };
    workspaces_->LoadWorkspace(name, hooks);
}

void MDIMain::ShowWorkspaceDialog(const QString& mode) {
    ClsRegistry registry(program_.registry());
    FrmManageWorkspace::Services services;
    services.store = workspaces_.get();
    services.registry = &registry;
    services.msgBox = msgBox_.get();
    services.shell = &program_.shell();
    services.saveStates = [this](const QString& name) { return dockFrame_->SaveStates(name); };
    services.loadWorkspace = [this](const QString& name) { LoadNamedWorkspace(name); };
    FrmManageWorkspace dialog(std::move(services), this);
    dialog.Form_Types(mode);
}

PopupScreen MDIMain::PopupRoom() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const PopupScreen desktop = primary ? PopupScreen{primary->geometry(), primary->availableGeometry()} : PopupScreen{};
    if (!isVisible() || isMinimized()) return desktop;
    // The toast comes at the moment the trader may act on it: at the screen's corner it would lie
    // over the trade manager's BUY, SELL and Start/Stop buttons. It stands at the bottom left of
    // the charts' band instead, over the oldest bars, clear of the newest bars and the price scale
    // at the right, the chart tabs below, and every pane and toolbar around.
    QRect charts;
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dock->isHidden() || dock->isFloating() || dockWidgetArea(dock) != Qt::TopDockWidgetArea) continue;
        if (dock->objectName().startsWith(QLatin1String("FrmToolbar")) || dock->visibleRegion().isEmpty()) continue;
        charts |= QRect(dock->mapToGlobal(QPoint(0, 0)), dock->size());
    }
    constexpr int kInset = 8;
    const QSize toast(popup::kFormWidth / popup::kTwipsPerPixel, popup::kFormHeight / popup::kTwipsPerPixel);
    if (charts.width() < toast.width() + 2 * kInset || charts.height() < toast.height() + 2 * kInset)
        return desktop;
    // The toast's place is worked out from a screen's right edge and its work area's bottom: the
    // "screen" given is as wide as the toast, at the band's left, and ends at the band's bottom.
    const QRect place(QPoint(charts.left() + kInset, charts.top()),
                      QPoint(charts.left() + kInset + toast.width() - 1, charts.bottom()));
    return {place, place.adjusted(0, 0, 0, -kInset)};
}

ClassPopup& MDIMain::PopupMessages() {
    if (!popupHost_) {
        popupHost_ = std::make_unique<PopupHost>(program_.clock());
        popupHost_->setScreenSource([this] { return PopupRoom(); });
    }
    if (!popupMessages_) popupMessages_ = std::make_unique<ClassPopup>(*popupHost_);
    return *popupMessages_;
}

void MDIMain::ShowNotice(const QString& text, int icon) {
    msgBox_->MsgOk(text, program_.shell().AppName, icon);
}

void MDIMain::DataBackfill() {
    QAction* item = mainMenu_->action(QStringLiteral("mnuRTDataBackFill"));
    MdlStockQuote::DataBackfillContext context{
        program_.quotes(), program_.eventLog(), program_.pump(),
        [this] { return program_.server().ServerBaseUrl; },
        // The period toolbar's choice, as every chart window asks for it.
        [this] { return chartPeriod_.ChartPeriod; },
        [this] {
            std::int32_t alignment = 1;
            std::int32_t defaultButton = 1;
            return msgBox_->MsgCstm(QString::fromLatin1(MdlStockQuote::kBackfillQuestionText),
                                    QString::fromLatin1(MdlStockQuote::kBackfillQuestionTitle), 4, alignment,
                                    defaultButton, false, 0,
                                    {QStringLiteral("Yes"), QStringLiteral("No")}) == 1;
        },
        [item](bool enabled) {
            if (item) item->setEnabled(enabled);
        },
        [this](const QString& text) { statusbar_->SetPanelText(1, text); },
        [this](const QString& url, const QString& caption) {
            return account_->downloads().ReqToDownload(url, caption);
        },
        [this] { return HistoryIntervalOf(chartPeriod_.ChartInterval); }};
    MdlStockQuote::GetBackFill(context);
}

FrmOrderEntry& MDIMain::OrderEntry() {
    if (!orderEntry_) {
        orderEntry_ = new FrmOrderEntry(
            FrmOrderEntryServices{robotTrading_->services(), robotTrading_->orders(),
                                  [this](const QString& windowName) {
                                      if (ShellWindow* w = windows_->Find(windowName); w && w->widget())
                                          w->widget()->setFocus();
                                  },
                                  [this](const QString& text, const QString& title) {
                                      MdlMessageBox::Show(this, QMessageBox::Critical, title, text);
                                  }},
            this);
    }
    return *orderEntry_;
}

FrmSettingsChart& MDIMain::ChartOptions() {
    if (!chartOptions_) {
        ChartOptionsServices services;
        services.root = program_.root();
        services.activeChart = [this]() -> ChartWindow* {
            FrmChart* active = chartDesk_ ? chartDesk_->ActiveChartForm() : nullptr;
            return active ? &active->chartWindow() : nullptr;
        };
        services.robotSettings = &program_.robotSettings();
        services.ltpLineSwitchChanged = [this] {
            if (chartDesk_) chartDesk_->ChartOptionsApplied();
        };
        services.isLoggedIn = [this] { return program_.shell().IsLoggedIn; };
        // The trading settings window's own last-price line controls follow the chart options.
        services.copyLtpToTradingSettings = [this](std::int32_t style, std::int32_t colour) {
            RobotSettingsForm& form = account_->robotForm();
            if (style >= -1 && style < form.cboLTPLineType.entries().size())
                form.setListIndex(form.cboLTPLineType, style);
            form.setColor(form.cPickerLTP, colour);
            SettingsRobotic().refresh();
        };
        services.askDefault = [this](const QString& prompt, const QString& title) {
            std::int32_t alignment = 1;
            std::int32_t preselected = 1;
            return msgBox_->MsgCstm(prompt, title, 4, alignment, preselected, false, 0,
                                    {QStringLiteral("Default"), QStringLiteral("Cancel")}) == 1;
        };
        services.colourPalettes = program_.colourPalettes();
        chartOptions_ = new FrmSettingsChart(std::move(services), this);
    }
    return *chartOptions_;
}

FrmSettingsRobotic& MDIMain::SettingsRobotic() {
    if (!settingsRobotic_) {
        FrmSettingsRoboticServices services{
            program_.settings(),
            account_->robotForm(),
            program_.robotSettings(),
            program_.tradeManager().SquaredOffFlags,
            program_.root(),
            [this](const QString& text, bool failure) { ShowNotice(text, failure ? 3 : 2); },
            [this](std::int32_t lineType, std::int32_t colour) {
                if (!chartOptions_) return;
                if (QComboBox* style = chartOptions_->list(QStringLiteral("cboLTPLineType")))
                    style->setCurrentIndex(lineType >= -1 && lineType < style->count() ? lineType : -1);
                chartOptions_->picker(QStringLiteral("cPickerLTP"))->setColor(colour);
            },
            [this] {
                // Closing the settings ends the trader's editing of the active chart, so its live
                // ticks resume.
                if (FrmChart* active = chartDesk_ ? chartDesk_->ActiveChartForm() : nullptr)
                    active->chartWindow().editing.UserEditing = false;
            },
            program_.colourPalettes()};
        settingsRobotic_ = new FrmSettingsRobotic(std::move(services), this);
    }
    return *settingsRobotic_;
}

FrmCustomStrategy* MDIMain::StrategyParametersDialog() const { return strategyDialog_.data(); }

void MDIMain::OpenStrategyParameters(const QString& strategyName, bool popup) {
    params::StrategyParametersServices services{
        program_.settings(),
        program_.tradeManager(),
        program_.robotSettings(),
        [this]() -> ChartWindow* {
            FrmChart* form = chartDesk_ ? chartDesk_->ActiveChartForm() : nullptr;
            return form ? &form->chartWindow() : nullptr;
        },
        [this](std::int32_t hwnd) -> ChartWindow* {
            FrmChart* form = chartDesk_ ? chartDesk_->FormByHandle(static_cast<std::uint64_t>(hwnd)) : nullptr;
            return form ? &form->chartWindow() : nullptr;
        },
        [this](const QString& text, const QString& title, params::MessageIcon icon) {
            QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
            MdlMessageBox::Show(owner, icon == params::MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::Information,
                                title, text);
        },
        [this](const QString& text, const QString& title) {
            QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
            return MdlMessageBox::Show(owner, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::No) == QMessageBox::Yes;
        },
        // The Open Fire frame turned the robot's exits: the robot settings window's form follows
        // (its rules run), and the window shows it when it is open.
        [this] {
            RobotSettingsForm& form = account_->robotForm();
            form.setValue(form.chkDynamicTarget, 0);
            form.setValue(form.chkTrialStoploss, 0);
            form.setValue(form.ChkDynamicExit, 0);
            form.setValue(form.chkOrderProfit, 1);
            form.setValue(form.chkOrderRisk, 1);
            if (settingsRobotic_) settingsRobotic_->refresh();
        },
        {}};
    // One shared dialog: a popup still open from the trade manager gives way to the new opening.
    if (strategyDialog_) strategyDialog_->close();
    auto* dialog = new FrmCustomStrategy(std::move(services), this, program_.colourPalettes());
    dialog->setAttribute(Qt::WA_DeleteOnClose, true);
    strategyDialog_ = dialog;
    if (!dialog->Form_Types(strategyName, popup)) dialog->deleteLater();
}

void MDIMain::Form_LinkExecute(const QString& command) {
    marketFeed_->linkCommands().LinkExecute(command, LinkOrigin::Outside);
}

void MDIMain::RunLinkCommand(const QString& command) { marketFeed_->linkCommands().RunLinkCommand(command); }

void MDIMain::ClockTimer_Timer() {
    marketFeed_->ClockTick();
    RunTrapped([this] { monitors_->ClockTick(); });
    if (program_.shell().IsLoggedIn) {
        if (!appStatusTimer_->isActive()) appStatusTimer_->start();
        if (!roboTradeTimer_->isActive()) roboTradeTimer_->start();
    }
}

void MDIMain::Timer_AppStatus_Timer() {
    if (program_.shell().AppHalted) return;
    RunTrapped([this] { LayoutCheckStep(); });
    RunTrapped([this] { chartDesk_->AppStatusStep(); });
    RunTrapped([this] { marketFeed_->statusTick().OnSecond(); });
    // A box opened inside the robot's tick holds that tick: its figures are kept up to date here.
    RunTrapped([this] {
        if (robotTrading_) robotTrading_->robotTimer().FiguresWhileHeld();
    });
}

void MDIMain::LayoutCheckStep() {
    LayoutCheck& check = marketFeed_->layoutCheck();
    if (!check.Due(program_.shell().IsLoggedIn)) return;
    constexpr double kTwips = statusbar::kTwipsPerPixel;
    // The first shown of the panes that share the bottom of the window counts.
    double firstPane = -1;
    for (const char* name : {"FrmMessageEvents", "FrmTradeManager", "FrmActionWatch"}) {
        ShellWindow* w = windows_->Find(QString::fromLatin1(name));
        if (w && w->pane() && w->pane()->PaneVisible()) {
            firstPane = w->widget()->height() * kTwips;
            break;
        }
    }
    ShellWindow* toolbar = windows_->Find(QStringLiteral("FrmToolbarStandard"));
    const double toolbarHeight = toolbar && toolbar->widget() ? toolbar->widget()->height() * kTwips : 0;
    const double statusHeight = statusBar_ ? statusBar_->height() * kTwips : 0;
    if (LayoutCheck::Fits(height() * kTwips, firstPane, toolbarHeight, statusHeight)) {
        check.SetBusy(true);
        dockFrame_->ClearLayout();
        GeneralLayout(LayoutApplied);
        check.SetBusy(false);
    }
    check.Done();
}

}  // namespace zentor
