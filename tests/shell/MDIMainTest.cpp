#include "account/LoginSession.h"
#include "account/windows/FrmDownloadManager.h"
#include "base/ClsRegistry.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartTimer.h"
#include "components/services/thread/Thread.h"
#include "marketwatch/windows/FrmGroups.h"
#include "monitors/panes/IndexTicker.h"
#include "monitors/panes/windows/FrmIndexWatch.h"
#include "platform/grid/FlexGrid.h"
#include "program/Program.h"
#include "settings_store/SettingsStore.h"
#include "settings_store/windows/FrmSettingsRobotic.h"
#include "shell/AccountServices.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/MainTray.h"
#include "shell/MarketFeed.h"
#include "shell/MarketWatchDesk.h"
#include "shell/MdlStatusbar.h"
#include "shell/RobotTrading.h"
#include "shell/ShellWindows.h"
#include "shell/StatusPanelHandler.h"
#include "shell/frmMsgBox.h"
#include "shell/frmSysTray.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/support/ClockPump.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TempRoot.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"
#include "tradewindow/windows/FrmToolbarRoboticTrade.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include "trademanager/OpenPositionEntries.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <csignal>

using namespace zentor;

namespace {

using test::ClockPump;

using Fixture = test::ProgramFixture;

// Presses the button with this caption in the custom message box as soon as it shows.
void answerWith(const QString& caption) { test::pressInCustomBox(caption); }

// One symbol, SBIN on NSE at 800, and a paper-trading entry of 10 on it, with no order yet.
SymbolRecord& paperEntryOf10Sbin(Fixture& f) {
    QuoteStore& quotes = f.program->quotes();
    quotes.Recreate(1);
    SymbolRecord& symbol = *quotes.SymbolAt(1);
    symbol.TradingSymbol = QStringLiteral("SBIN");
    symbol.Exchange = QStringLiteral("NSE");
    symbol.LotSize = 1;
    symbol.LotMultiplier = 1;
    symbol.LastPrice = 800;
    TradeManagerState& state = f.program->tradeManager();
    state.TradingState = TradingStates::Paper;
    TradeManagerEntry entry;
    entry.ScripID = 1;
    entry.TradingSymbol = symbol.TradingSymbol;
    entry.Exchange = symbol.Exchange;
    entry.LotSize = entry.LotMultiplier = 1;
    entry.Quantity = 10;
    entry.InUse = true;
    state.TradeManagerEntries.push_back(entry);
    return symbol;
}

// The trader's BUY of scrip 1's entry, queued with the order pipeline and filled on paper by the
// main window's robot timer; the request's number.
std::int32_t buyOnTheRobotTimer(MDIMain& main) {
    const std::int32_t n = main.robotTrading().orders().OrderInitiation(1, QStringLiteral("BUY"), OrderKinds::Entry,
                                                                        OrderInitiators::Customer);
    QMetaObject::invokeMethod(main.Timer_RoboTrade(), "timeout", Qt::DirectConnection);
    return n;
}

}  // namespace

TEST(MDIMain, StartUpReadsIdentityStatusBarThreadAndSettings) {
    Fixture f;
    MDIMain main(*f.program);

    EXPECT_EQ(main.objectName(), QStringLiteral("MDIMain"));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Zentor Platform 4.0.0"));
    EXPECT_NE(main.findChild<QMdiArea*>("MDIClient"), nullptr);
    EXPECT_FALSE(main.windowIcon().isNull());
    EXPECT_EQ(main.findChildren<QLabel*>("imgIcon").size(), 3);

    const ShellState& shell = f.program->shell();
    EXPECT_EQ(shell.AppCaption, QStringLiteral("Zentor Platform 4.0.0"));
    EXPECT_EQ(shell.AppName, QStringLiteral("Zentor Platform"));
    EXPECT_EQ(shell.BrandCode, QStringLiteral("ZENTORPLATFORM"));
    EXPECT_EQ(shell.DefaultWorkspaceName, QStringLiteral("Zentor Platform"));
    EXPECT_TRUE(shell.DisclaimerEnabled);
    EXPECT_TRUE(shell.ReceiverThreaded);
    EXPECT_EQ(shell.QtyInLots, 1);
    EXPECT_FALSE(shell.IsLoggedIn);

    ASSERT_NE(main.pThread(), nullptr);
    EXPECT_FALSE(main.pThread()->IsThreadRunning());
    EXPECT_NE(main.findChild<QStatusBar*>("StatusBar"), nullptr);
    // The three timers wait for the login, which starts the clock.
    for (QTimer* t : {main.ClockTimer(), main.Timer_AppStatus(), main.Timer_RoboTrade()})
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();

    // Until a login answer brings the account's own, failure messages name the support telephone
    // and orders carry the brand code as the dealer id.
    EXPECT_EQ(main.account().session().SupportText, QStringLiteral("+91 00000 00000"));
    EXPECT_EQ(main.account().session().DealerId, QStringLiteral("ZENTORPLATFORM"));

    // The market times and the tax table were read: a first start writes MktTimes.ini.
    EXPECT_TRUE(QFile::exists(f.root.path("settings/MktTimes.ini")));
    EXPECT_EQ(f.program->settings().marketTimes().NseOpenTime, QStringLiteral("09:15:00 AM"));
}

TEST(MDIMain, CancelKeepsTheProgramRunning) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    answerWith("Cancel");
    EXPECT_FALSE(main.Form_Unload(0));
    EXPECT_FALSE(f.program->shell().AppHalted);
    EXPECT_TRUE(main.isVisible());

    answerWith("Exit");  // the logout box's third button returns like Cancel
    EXPECT_FALSE(main.Form_Unload(5));
    EXPECT_TRUE(main.isVisible());
}

TEST(MDIMain, QuitShutsDownInOrder) {
    Fixture f;
    test::TempRoot::writeAll(f.root.path("Template/NIFTY.zvc"), "x");
    test::TempRoot::writeAll(f.root.path("Template/Template.zvt"), "keep");
    MDIMain main(*f.program);
    main.show();
    main.ClockTimer()->start();
    f.program->serverClock().SetServerClock("25/03/2026 10:07:00");  // the PC says 14/12/2026 09:00
    bool ended = false;
    QObject::connect(&main, &MDIMain::applicationEnded, [&] { ended = true; });

    // A chart window and the trade manager are open: the shutdown unloads them (every chart and
    // monitor is a dock pane).
    main.windows().OpenChart(0);
    ASSERT_FALSE(main.windows().LoadedCharts().empty());
    QPointer<FrmChart> chart = main.chartDesk().FormByHandle(main.windows().LoadedCharts().back().handle);
    ASSERT_FALSE(chart.isNull());
    main.menu().action("mnuTradeManager")->trigger();
    ASSERT_NE(main.windows().Find(QStringLiteral("FrmTradeManager")), nullptr);

    answerWith("Quit");
    EXPECT_TRUE(main.Form_Unload(0));
    EXPECT_TRUE(chart.isNull());
    EXPECT_TRUE(main.windows().LoadedCharts().empty());
    EXPECT_EQ(main.windows().Find(QStringLiteral("FrmTradeManager")), nullptr);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(f.program->shell().AppHalted);
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(main.ClockTimer()->isActive());
    EXPECT_FALSE(QFile::exists(f.root.path("Template/NIFTY.zvc")));
    EXPECT_TRUE(QFile::exists(f.root.path("Template/Template.zvt")));
    // The shutdown notice is the newest line, and the event log saved the run's notices.
    const EventLogBook& book = main.messageEvents().book();
    ASSERT_GE(book.notices(), 1);
    EXPECT_EQ(book.data(book.index(1, 1)).toString(),
              QStringLiteral("The application was requested to shut down."));
    EXPECT_EQ(QDir(f.root.path("Logs/MessageEvent")).entryList(QDir::Files),
              QStringList{QStringLiteral("20260325_1007.txt")});  // named from the server clock
}

TEST(MDIMain, TheEventLogIsDockedAndTakesOverEarlierNotices) {
    Fixture f;
    f.program->eventLog().LogEvent("before the window", 0);
    MDIMain main(*f.program);
    auto* dock = main.findChild<QDockWidget*>("FrmMessageEvents");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->widget(), &main.messageEvents());
    f.program->eventLog().LogEvent("after", 0);
    const EventLogBook& book = main.messageEvents().book();
    ASSERT_EQ(book.notices(), 2);
    EXPECT_EQ(book.data(book.index(1, 1)).toString(), QStringLiteral("after"));
    EXPECT_EQ(book.data(book.index(2, 1)).toString(), QStringLiteral("before the window"));
}

TEST(MDIMain, LogoutConfirmedEndsTheProgramToo) {
    Fixture f;
    MDIMain main(*f.program);
    answerWith("Logout");
    EXPECT_TRUE(main.Form_Unload(5));
    EXPECT_TRUE(f.program->shell().AppHalted);
}

TEST(MDIMain, ResizeAsksForARelayoutOnlyWhileLoggedInAndTheStatusTickDoesItASecondLater) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    main.resize(900, 700);
    QCoreApplication::processEvents();
    LayoutCheck& check = main.marketFeed().layoutCheck();
    EXPECT_FALSE(check.Pending());
    f.program->shell().IsLoggedIn = true;
    main.resize(1000, 700);
    QCoreApplication::processEvents();
    ASSERT_TRUE(check.Pending());
    main.Timer_AppStatus_Timer();  // not yet due
    EXPECT_TRUE(check.Pending());
    f.clock->advance(std::chrono::seconds(1));
    main.Timer_AppStatus_Timer();
    EXPECT_FALSE(check.Pending());
}

TEST(MDIMain, TheClockTickShowsTheServerTimeAndStartsTheLoopOnceLoggedIn) {
    Fixture f;
    MDIMain main(*f.program);
    main.ClockTimer_Timer();
    EXPECT_FALSE(main.Timer_AppStatus()->isActive());
    EXPECT_FALSE(main.Timer_RoboTrade()->isActive());
    f.program->serverClock().SetServerClock("12/03/2026 10:00:00");
    f.program->shell().IsLoggedIn = true;
    main.ClockTimer_Timer();
    EXPECT_TRUE(main.Timer_AppStatus()->isActive());
    EXPECT_TRUE(main.Timer_RoboTrade()->isActive());
    // The server's date with the PC's time of day.
    EXPECT_EQ(dt::formatTime(f.program->serverClock().ServerClock()),
              f.clock->now().time().toString("hh:mm:ss"));
    main.Timer_AppStatus()->stop();
    main.Timer_RoboTrade()->stop();
}

TEST(MDIMain, LinkCommandsAreLoggedAndShowMaximises) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    main.Form_LinkExecute("SHOW_ZENTOR_PLATFORM#");
    EXPECT_TRUE(main.isMaximized());
    main.Form_LinkExecute("nothing");
    const EventLogBook& book = main.messageEvents().book();
    ASSERT_EQ(book.notices(), 2);
    EXPECT_EQ(book.data(book.index(1, 1)).toString(), QStringLiteral("Application link successfully"));
    EXPECT_EQ(book.data(book.index(2, 1)).toString(), QStringLiteral("Application link successfully"));
}

// The companion program's "CHART" reaches the active chart through the main window: with no scrip
// chosen in a navigator the active chart reloads; "EODCHART" writes its status and keeps the symbol.
TEST(MDIMain, ChartLinkCommandsReachTheActiveChart) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    main.Form_LinkExecute("CHART#");  // no chart window yet: nothing but the first line
    main.menu().action("mnuChart")->trigger();
    FrmChart* active = main.chartDesk().ActiveChartForm();
    ASSERT_NE(active, nullptr);
    ChartWindow& chart = active->chartWindow();
    chart.StockChart.Symbol = QStringLiteral("NIFTY");
    chart.requests.ReqChartReLoading = false;
    StatusBar* bar = main.findChild<StatusBar*>("StatusBar");
    ASSERT_NE(bar, nullptr);

    main.Form_LinkExecute("chart#");
    EXPECT_TRUE(chart.requests.ReqChartReLoading);
    EXPECT_EQ(chart.StockChart.Symbol, QStringLiteral("NIFTY"));
    EXPECT_EQ(bar->panel(1)->text(), QStringLiteral("NIFTY download completed."));

    main.Form_LinkExecute("EODCHART#");
    EXPECT_EQ(bar->panel(1)->text(), QStringLiteral("Historical data Download."));
    EXPECT_EQ(chart.StockChart.Symbol, QStringLiteral("NIFTY"));
}

TEST(MDIMain, MenuCommandsWaitForTheirWindows) {
    Fixture f;
    MDIMain main(*f.program);
    MainMenu& menu = main.menu();
    ASSERT_EQ(main.menuBar(), menu.bar());

    // What the program has now can be chosen; what waits for a window or service is greyed.
    for (const char* name :
         {"mnuLogin", "Mnuabout", "mnuCheckForUpdates", "mnuSupAnydisk", "mnuExit", "mnuSaveWorkspace",
          "mnuManageWorkspace", "mnuWorkspaceDefault", "mnuCloseAllCharts", "mnuMessageLogs", "mnuStatus_Bar",
          "mnuSysinfo", "mnuChart", "mnuMarketWatch", "mnuGroupManager", "mnuIndexWatch", "mnuSpanMargin"}) {
        ASSERT_NE(menu.action(name), nullptr) << name;
        EXPECT_TRUE(menu.action(name)->isEnabled()) << name;
    }
    // The chart options and the robot settings are there.
    EXPECT_TRUE(menu.members("mnuSettings").value(0)->isEnabled());
    EXPECT_TRUE(menu.members("mnuSettings").value(1)->isEnabled());
    // Items greyed by design stay greyed.
    EXPECT_FALSE(menu.action("mnuVertical")->isEnabled());
}

TEST(MDIMain, TheZentorSettingsItemOpensOneRobotSettingsWindow) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    QAction* item = main.menu().members("mnuSettings").value(1);
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto* window = main.findChild<QDialog*>("FrmSettingsRobotic");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->hide();
    item->trigger();
    EXPECT_EQ(main.findChildren<QDialog*>("FrmSettingsRobotic").size(), 1);
    EXPECT_EQ(&main.SettingsRobotic(), window);
}

TEST(MDIMain, TheRobotTimerTicksTheTradeManagerOnceEnabled) {
    Fixture f;
    MDIMain main(*f.program);
    QTimer* timer = main.Timer_RoboTrade();
    EXPECT_FALSE(timer->isActive());
    main.robotTrading().EnableRobotTimer();
    EXPECT_TRUE(timer->isActive());
    // The first tick is due: it values the open positions (none) and adds the booked figure.
    f.program->tradeManager().LiveNetPL = 120;
    f.program->tradeManager().FixedNetPL = -20;
    f.program->tradeManager().FixedNetPaise = -2000;
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    EXPECT_EQ(f.program->tradeManager().LiveNetPL, 0);
    EXPECT_EQ(f.program->tradeManager().DayNetPL, -20);
    EXPECT_EQ(main.robotTrading().robotTimer().Tag().isEmpty(), false);
    timer->stop();
}

// On paper, a request queued with the order pipeline is filled by the main window's robot timer
// and becomes the entry's position.
TEST(MDIMain, ThePaperOrderOfAnEntryFillsOnTheRobotTimer) {
    Fixture f;
    MDIMain main(*f.program);
    paperEntryOf10Sbin(f);
    TradeManagerState& state = f.program->tradeManager();

    ASSERT_EQ(buyOnTheRobotTimer(main), 1);
    EXPECT_EQ(main.robotTrading().orders().Requests().request(1).Status, QStringLiteral("COMPLETE"));
    EXPECT_EQ(state.at(1).NetQty, 10);
    EXPECT_EQ(state.at(1).NetSide, QStringLiteral("BUY"));
    EXPECT_DOUBLE_EQ(state.at(1).NetPrice, 800);
}

// The book holds a position of a scrip that no entry holds (its entry was freed while its order
// still worked, then the order filled). The entry a chart then sets up for the scrip takes that
// position, so its robot manages it instead of trading from flat beside it; a second entry of the
// same scrip (a reused one) leaves it to the first.
TEST(MDIMain, AnEntrySetUpForAScripTakesThePositionTheBookHoldsOnIt) {
    Fixture f;
    MDIMain main(*f.program);
    paperEntryOf10Sbin(f);
    TradeManagerState& state = f.program->tradeManager();
    ASSERT_EQ(buyOnTheRobotTimer(main), 1);
    ASSERT_EQ(state.at(1).NetQty, 10);
    FreeEntry(state.at(1));

    const std::int32_t t = main.robotTrading().robotManager().AddScripToTradeManager(1, false);
    ASSERT_GT(t, 0);
    EXPECT_EQ(state.at(t).NetQty, 10);
    EXPECT_EQ(state.at(t).NetSide, QStringLiteral("BUY"));
    EXPECT_DOUBLE_EQ(state.at(t).NetPrice, 800);
    EXPECT_TRUE(state.at(t).PositionOpen);

    const std::int32_t second = main.robotTrading().robotManager().AddScripToTradeManager(1, true);
    ASSERT_GT(second, t);
    EXPECT_EQ(state.at(second).NetQty, 0);
    EXPECT_FALSE(state.at(second).PositionOpen);
}

TEST(MDIMain, TheMessageItemTogglesTheEventLogPane) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    QAction* item = main.menu().action("mnuMessageLogs");
    auto* dock = main.findChild<QDockWidget*>("FrmMessageEvents");
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(dock->isVisible());
    EXPECT_TRUE(MainMenu::checkMark(item));

    item->trigger();
    EXPECT_FALSE(dock->isVisible());
    EXPECT_FALSE(MainMenu::checkMark(item));
    item->trigger();
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(MainMenu::checkMark(item));
}

// The chart windows: "&Chart" shows the main chart; opening a symbol's chart lists it in the
// Window menu and makes it the active chart; the saved workspace reads the chart's symbol.
TEST(MDIMain, ChartWindowsOpenFromTheMenuAndTheWindowCollection) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    main.menu().action("mnuChart")->trigger();
    auto* mainChart = main.findChild<QDockWidget*>("FrmChart");
    ASSERT_NE(mainChart, nullptr);
    EXPECT_TRUE(mainChart->isVisible());
    ASSERT_NE(main.chartDesk().ActiveChartForm(), nullptr);

    main.windows().OpenChart(0);
    const auto entries = main.menu().members("mnuChartList");
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](QAction* a) {
        return a->property("index").toInt() >= 1 && a->text() == QLatin1String("&New REVaduv");
    }));
    const auto charts = main.windows().LoadedCharts();
    ASSERT_FALSE(charts.empty());
    FrmChart* form = main.chartDesk().FormByHandle(charts.front().handle);
    ASSERT_NE(form, nullptr);
    form->chartWindow().Tag = QStringLiteral("17");
    EXPECT_EQ(main.windows().LoadedCharts().front().Tag, QStringLiteral("17"));

    // The charts run the program's strategies: Dynamic Trading, Supertrend + and HalfTrend +.
    for (std::int32_t id : {6, 12, 23}) EXPECT_NE(main.chartLive().strategies.Find(id), nullptr) << id;
}

// "&Market Watch" toggles the market watch's pane; "&Group Manager" shows the one group manager.
TEST(MDIMain, MarketWatchAndGroupManagerOpenFromTheMenu) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    main.menu().action("mnuMarketWatch")->trigger();
    auto* dock = main.findChild<QDockWidget*>("FrmMarketWatch");
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_NE(dock->findChild<QWidget*>("FlxMarketWatch"), nullptr);
    main.menu().action("mnuMarketWatch")->trigger();
    EXPECT_FALSE(dock->isVisible());

    main.menu().action("mnuGroupManager")->trigger();
    ASSERT_NE(main.marketWatch().groups().window(), nullptr);
    EXPECT_TRUE(main.marketWatch().groups().window()->isVisible());
    main.menu().action("mnuGroupManager")->trigger();
    EXPECT_EQ(main.findChildren<FrmGroups*>().size(), 1);
}

// "&Trade Manager" toggles the trade manager's pane; once loaded it is the view the robot timer
// refreshes, and a paper fill shows in its net positions.
TEST(MDIMain, TheTradeManagerWindowJoinsTheRobotTimer) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    main.menu().action("mnuTradeManager")->trigger();
    auto* dock = main.findChild<QDockWidget*>("FrmTradeManager");
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_FALSE(main.robotTrading().SelectedTradeManagerTab().isEmpty());
    main.menu().action("mnuTradeManager")->trigger();
    EXPECT_FALSE(dock->isVisible());
}

// The trade manager's commands have their windows: the Stock Manager's "Strategy" and "Target"
// buttons work (its "&Save Report" items: GridReportsTest).
TEST(MDIMain, TheTradeManagersButtonsReachTheirWindows) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    main.menu().action("mnuTradeManager")->trigger();
    auto* window = main.findChild<FrmTradeManager*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->menuItem(QStringLiteral("mnuRefreshTM"))->isEnabled());

    TradeManagerEntry entry;
    entry.InUse = true;
    entry.ChartStrategyID = 24;
    main.robotTrading().services().state.TradeManagerEntries.push_back(entry);
    window->Load_StockManager();
    ASSERT_TRUE(window->columnHasEditButton(15));
    EXPECT_TRUE(window->columnButtonEnabled(15));  // the strategy parameters dialog is built
    EXPECT_TRUE(window->columnButtonEnabled(13));
}

// "&Robotic Trade" shows the robot-trade toolbar; the trade service's start and stop set its
// broker button, and its order-manager button brings the trade manager forward. Both panes keep
// their menu item's check mark.
TEST(MDIMain, TheRobotTradeToolbarFollowsTheTradeServiceAndOpensTheTradeManager) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    QAction* item = main.menu().action("mnuToolbarRoboticTrade");
    item->trigger();
    auto* toolbar = main.findChild<FrmToolbarRoboticTrade*>();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(main.findChild<QDockWidget*>("FrmToolbarRoboticTrade")->isVisible());
    EXPECT_TRUE(item->isChecked());

    main.robotTrading().SetBrokerButton(QStringLiteral("disconnect"), 5, QStringLiteral("Connected"), false);
    EXPECT_EQ(toolbar->buttonTag(1), QStringLiteral("disconnect"));
    EXPECT_EQ(toolbar->button(1)->toolTip(), QStringLiteral("Connected"));

    toolbar->ButtonClick(QStringLiteral("OrderManager"));
    auto* trades = main.findChild<QDockWidget*>("FrmTradeManager");
    ASSERT_NE(trades, nullptr);
    EXPECT_TRUE(trades->isVisible());
    EXPECT_TRUE(main.menu().action("mnuTradeManager")->isChecked());
    main.menu().action("mnuTradeManager")->trigger();
    EXPECT_FALSE(main.menu().action("mnuTradeManager")->isChecked());
    item->trigger();
    EXPECT_FALSE(item->isChecked());
}

TEST(MDIMain, ShutdownStoresTheDefaultWorkspacePerUser) {
    Fixture f;
    ClsRegistry registry(f.program->registry());
    const QString key = QStringLiteral("SOFTWARE\\Zentor Platform\\Workspace Layouts\\Zentor Platform");
    registry.WriteRegValue(HKEY_CURRENT_USER, key, "_CHART", QStringLiteral("2"));
    registry.WriteRegValue(HKEY_CURRENT_USER, key, "1", QStringLiteral("17"));
    MDIMain main(*f.program);
    answerWith("Quit");
    ASSERT_TRUE(main.Form_Unload(0));
    // No chart window was open: the new default workspace stores none, and the old list is gone.
    EXPECT_EQ(registry.GetRegValue(HKEY_CURRENT_USER, key, "_CHART").toString(), QStringLiteral("0"));
    EXPECT_FALSE(registry.GetRegValue(HKEY_CURRENT_USER, key, "1").isValid());
    EXPECT_FALSE(registry.KeyExists(HKEY_LOCAL_MACHINE, key));
}

TEST(MDIMain, TrayAndStatusPanelsAreWired) {
    Fixture f;
    MDIMain main(*f.program);
    ASSERT_NE(main.m_frmSysTray(), nullptr);
    frmSysTray& tray = main.m_frmSysTray()->tray();
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("Zentor Platform!"));
    EXPECT_EQ(tray.DefaultMenuIndex(), 0);

    // Panel 15's click gives the traffic text; nothing has been received yet.
    main.panelHandler().PanelClick(15);
    StatusBar* bar = main.findChild<StatusBar*>("StatusBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->panel(15)->toolTip(), QStringLiteral("Broadcast : 0 KB | BackUp : 0 KB"));

    // What the broadcast feed received reaches the tooltip and the download manager.
    main.marketFeed().feed().AddBroadcastBytes(5 * 1024);
    main.panelHandler().PanelClick(15);
    EXPECT_EQ(bar->panel(15)->toolTip(), QStringLiteral("Broadcast : 5 KB | BackUp : 0 KB"));
    FrmDownloadManager& manager = main.account().downloadManager();
    manager.refreshBytesCount();
    auto* bytes = manager.findChild<QLabel*>("lblBytesCount");
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->text(), QStringLiteral("5 Kb | 0 Kb"));
}

namespace {

// Entries of scrips 1 to 3 in slots 1 to 3, the one of scrip 2 holding a bought position with its
// target and stop loss, all three with the robot on.
void enterThreeScripsOneWithAPosition(TradeManagerState& state) {
    state.resetEntries();
    for (std::int32_t scrip = 1; scrip <= 3; ++scrip) {
        TradeManagerEntry entry;
        entry.ScripID = scrip;
        entry.InUse = true;
        entry.RobotTradeOn = true;
        entry.Exchange = QStringLiteral("NFO");
        entry.TradingSymbol = QStringLiteral("SCRIP%1").arg(scrip);
        entry.Quantity = 25;
        if (scrip == 2) {
            entry.NetQty = 25;
            entry.NetSide = QStringLiteral("BUY");
            entry.PositionOpen = true;
            entry.TargetPrice = 130;
            entry.StopLossPrice = 110;
        }
        state.TradeManagerEntries.push_back(entry);
    }
}

// A chart window of the main window that shows `scrip` and trades through `entryId`, as its timer
// leaves it after the load; the timer then stands still, so nothing loads over these values.
FrmChart* chartShowing(MDIMain& main, std::int32_t scrip, std::int32_t entryId) {
    main.windows().OpenChart(0);
    const auto charts = main.windows().LoadedCharts();
    if (charts.empty()) return nullptr;
    FrmChart* form = main.chartDesk().FormByHandle(charts.back().handle);
    if (!form) return nullptr;
    form->timTimer()->stop();
    form->chartWindow().Tag = QString::number(scrip);
    form->chartWindow().scrip.ScripID = scrip;
    form->chartWindow().scrip.CompCode = scrip;
    form->chartWindow().scrip.TradeManagerID = entryId;
    return form;
}

// Scrips 1 to n of the NFO, "SCRIP1" and on, in lots of 25 at 120.
void nfoScrips(QuoteStore& quotes, std::int32_t n) {
    quotes.Recreate(n);
    for (std::int32_t scrip = 1; scrip <= n; ++scrip) {
        SymbolRecord& symbol = *quotes.SymbolAt(scrip);
        symbol.TradingSymbol = QStringLiteral("SCRIP%1").arg(scrip);
        symbol.ScripName = symbol.TradingSymbol;
        symbol.Exchange = QStringLiteral("NFO");
        symbol.LotSize = 25;
        symbol.LotMultiplier = 1;
        symbol.LastPrice = 120;
    }
}

// The entry of scrip 2 as a chart's close must leave it: whole, so that the square-off (by
// exchange) and the exits (by scrip) still find it.
void expectHeldWhole(const TradeManagerEntry& e) {
    EXPECT_TRUE(e.InUse);
    EXPECT_EQ(e.ScripID, 2);
    EXPECT_EQ(e.Exchange, QStringLiteral("NFO"));
    EXPECT_EQ(e.TradingSymbol, QStringLiteral("SCRIP2"));
    EXPECT_EQ(e.Quantity, 25);
    EXPECT_EQ(e.NetQty, 25);
    EXPECT_EQ(e.TargetPrice, 130);
    EXPECT_EQ(e.StopLossPrice, 110);
    EXPECT_NE(e.StopCode, StopCodes::Freed);
}

}  // namespace

// "Close &All Charts" closes the charts, drops the trade-manager entries without a position as its
// question says (the one holding a position keeps its number, whole, though its chart closed
// before) and logs in the "Others Text" colour.
TEST(MDIMain, CloseAllChartsKeepsOnlyTheEntriesHoldingAPosition) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    main.menu().action("mnuChart")->trigger();
    TradeManagerState& state = f.program->tradeManager();
    enterThreeScripsOneWithAPosition(state);
    ASSERT_NE(chartShowing(main, 2, 2), nullptr);
    ASSERT_NE(chartShowing(main, 3, 3), nullptr);
    const auto charts = static_cast<int>(main.windows().LoadedCharts().size());
    ASSERT_GE(charts, 2);
    f.program->robotSettings().OthersTextColor = 0x00123456;

    answerWith("Close Charts");
    main.menu().action("mnuCloseAllCharts")->trigger();

    EXPECT_TRUE(main.windows().LoadedCharts().empty());
    ASSERT_EQ(state.upperBound(), 2);
    expectHeldWhole(state.at(2));
    EXPECT_FALSE(state.at(1).InUse);
    EXPECT_EQ(state.at(1).StopCode, StopCodes::Freed);
    EXPECT_TRUE(state.TradeViewRefreshRequest);
    const grid::FlexGridModel& log = main.messageEvents().FlxEvents().gridModel();
    EXPECT_EQ(log.text(1, 1), QString::number(charts) + QStringLiteral(" Charts closed successfully."));
    EXPECT_EQ(log.foreColor(1, 1), 0x00123456u);
}

// A chart's "&Close Chart" frees its entry when it is flat; an entry that holds a position stays
// whole for the square-off and the exits, and is freed by the robot timer once the position is flat.
TEST(MDIMain, ClosingAChartKeepsItsEntryWhileItHoldsAPosition) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    TradeManagerState& state = f.program->tradeManager();
    enterThreeScripsOneWithAPosition(state);
    FrmChart* flat = chartShowing(main, 3, 3);
    ASSERT_NE(flat, nullptr);
    FrmChart* holding = chartShowing(main, 2, 2);
    ASSERT_NE(holding, nullptr);

    for (FrmChart* form : {flat, holding}) {
        answerWith("&Yes");
        form->menu().action(QStringLiteral("mnuCloseChart"))->trigger();
        QApplication::processEvents();  // the window goes once the menu has let go of it
    }

    EXPECT_TRUE(main.windows().LoadedCharts().empty());
    EXPECT_FALSE(state.at(3).InUse);
    EXPECT_EQ(state.at(3).StopCode, StopCodes::Freed);
    expectHeldWhole(state.at(2));
    EXPECT_TRUE(state.at(2).RobotTradeOn);  // its target and stop loss stay at work

    // Flat again (the square-off's exit filled): the robot timer's next whole second frees it.
    state.at(2).NetQty = 0;
    state.at(2).NetSide.clear();
    state.at(2).PositionOpen = false;
    f.clock->advance(std::chrono::seconds(2));
    main.robotTrading().robotTimer().Timer();  // the tick Timer_RoboTrade runs
    EXPECT_FALSE(state.at(2).InUse);
    EXPECT_EQ(state.at(2).StopCode, StopCodes::Freed);
    EXPECT_TRUE(state.at(2).Exchange.isEmpty());
}

// A chart closed, by its "&Close Chart" or by "Close &All Charts", while its entry's opening order
// still works: the entry stays whole for the fill that may still come, which it then holds (before,
// the entry was freed and the fill landed on no entry: the square-off sent nothing and the order
// bar did not know the scrip).
TEST(MDIMain, ClosingAChartWhileItsOpeningOrderWorksKeepsTheEntryForTheFill) {
    for (const bool closeAll : {false, true}) {
        SCOPED_TRACE(closeAll ? "Close All Charts" : "Close Chart");
        Fixture f;
        MDIMain main(*f.program);
        main.show();
        nfoScrips(f.program->quotes(), 3);
        TradeManagerState& state = f.program->tradeManager();
        enterThreeScripsOneWithAPosition(state);
        state.TradingState = TradingStates::Paper;
        state.at(3).LotSize = 25;
        state.at(3).LotMultiplier = 1;
        FrmChart* form = chartShowing(main, 3, 3);
        ASSERT_NE(form, nullptr);
        const std::int32_t order = main.robotTrading().orders().OrderInitiation(
            3, QStringLiteral("BUY"), OrderKinds::Entry, OrderInitiators::System);
        ASSERT_NE(order, 0);

        if (closeAll) {
            answerWith("Close Charts");
            main.menu().action("mnuCloseAllCharts")->trigger();
        } else {
            answerWith("&Yes");
            form->menu().action(QStringLiteral("mnuCloseChart"))->trigger();
            QApplication::processEvents();
        }
        EXPECT_TRUE(main.windows().LoadedCharts().empty());
        ASSERT_EQ(state.upperBound(), 3);
        EXPECT_TRUE(state.at(3).InUse);
        EXPECT_EQ(state.at(3).ScripID, 3);
        EXPECT_EQ(state.at(3).Exchange, QStringLiteral("NFO"));
        EXPECT_NE(state.at(3).StopCode, StopCodes::Freed);

        // The robot timer works the order; its fill is the entry's position.
        f.clock->advance(std::chrono::seconds(2));
        QMetaObject::invokeMethod(main.Timer_RoboTrade(), "timeout", Qt::DirectConnection);
        EXPECT_EQ(main.robotTrading().orders().Requests().request(order).Status, QStringLiteral("COMPLETE"));
        EXPECT_TRUE(state.at(3).InUse);
        EXPECT_EQ(state.at(3).NetQty, 25);
        EXPECT_EQ(state.at(3).NetSide, QStringLiteral("BUY"));
    }
}

// The trader shows another scrip on a chart whose entry holds a position (or an order still
// working) and whose robot is off: the entry stays with its position, held as on the chart's close,
// so that its exits and the square-off still find it, and the chart trades the new scrip through an
// entry of its own. Before, the entry was set up afresh for the new scrip and the position was left
// with no entry.
TEST(MDIMain, AChartShowingAnotherScripLeavesItsEntryWithThePosition) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    QuoteStore& quotes = f.program->quotes();
    nfoScrips(quotes, 4);
    for (std::int32_t scrip = 1; scrip <= 4; ++scrip) main.chartLive().backfill.of(quotes, scrip).BackfillDone = true;
    TradeManagerState& state = f.program->tradeManager();
    enterThreeScripsOneWithAPosition(state);
    // The robot is off (while it trades the entry the chart refuses another scrip): the trader
    // opened the position by hand.
    state.at(2).RobotTradeOn = false;
    state.at(3).RobotTradeOn = false;
    FrmChart* form = chartShowing(main, 2, 2);
    ASSERT_NE(form, nullptr);
    ChartWindow& chart = form->chartWindow();
    chart.StockChart.Tag = QStringLiteral("4");
    for (int tick = 0; tick < 5 && chart.Tag != QLatin1String("4"); ++tick) {
        f.clock->advance(std::chrono::seconds(1));
        QMetaObject::invokeMethod(form->timTimer(), "timeout", Qt::DirectConnection);
    }
    ASSERT_EQ(chart.Tag, QStringLiteral("4"));

    expectHeldWhole(state.at(2));
    const std::int32_t now = chart.scrip.TradeManagerID;
    ASSERT_TRUE(state.isEntryId(now));
    EXPECT_NE(now, 2);
    EXPECT_EQ(state.at(now).ScripID, 4);
    EXPECT_EQ(state.at(now).NetQty, 0);

    // A flat entry goes with its chart to the new scrip, as before.
    FrmChart* flat = chartShowing(main, 3, 3);
    ASSERT_NE(flat, nullptr);
    flat->chartWindow().StockChart.Tag = QStringLiteral("1");
    state.at(1) = TradeManagerEntry{};
    for (int tick = 0; tick < 5 && flat->chartWindow().Tag != QLatin1String("1"); ++tick) {
        f.clock->advance(std::chrono::seconds(1));
        QMetaObject::invokeMethod(flat->timTimer(), "timeout", Qt::DirectConnection);
    }
    ASSERT_EQ(flat->chartWindow().Tag, QStringLiteral("1"));
    EXPECT_EQ(flat->chartWindow().scrip.TradeManagerID, 3);
    EXPECT_EQ(state.at(3).ScripID, 1);
}

namespace {

// Visible and enabled as the design means them: Qt reports a hidden action as disabled, so the
// enabled setting is read with the item shown for a moment.
struct ItemState {
    bool visible;
    bool enabled;
};

ItemState stateOf(QAction* a) {
    const bool visible = a->isVisible();
    a->setVisible(true);
    const bool enabled = a->isEnabled();
    a->setVisible(visible);
    return {visible, enabled};
}

}  // namespace

TEST(MDIMain, MenusBeforeAndAfterLogin) {
    Fixture f;
    MDIMain main(*f.program);
    MainMenu& menu = main.menu();
    EXPECT_FALSE(f.program->shell().IsLoggedIn);

    // Before login the menu bar offers File and Help only.
    QStringList shown;
    for (QAction* top : main.menuBar()->actions())
        if (top->isVisible()) shown << top->objectName();
    EXPECT_EQ(shown, QStringList({"mnuFile", "mnuHelp"}));

    struct Row {
        const char* name;
        ItemState loggedOut;
        ItemState loggedIn;
    };
    // mnuUpdateScripMaster and mnuRTDataBackFill are greyed after login too: their services come
    // with the symbol master and the feed.
    const Row rows[] = {
        {"mnuChangePassword", {true, false}, {true, true}},
        {"mnuForgotPassword", {false, true}, {false, true}},
        {"mnuWorkspaceLayout", {true, false}, {true, true}},
        {"mnuChangeServer", {false, false}, {false, true}},
        {"mnuView", {false, false}, {true, true}},
        {"mnuInsert", {false, false}, {false, true}},
        {"mnuResearch", {false, false}, {true, true}},
        {"mnuOptions", {false, false}, {true, true}},
        {"mnuAddIns", {false, false}, {false, false}},
        {"mnuWindow", {false, false}, {true, true}},
        {"mnuHelp", {true, true}, {true, true}},
        {"mnuDeveloper", {false, true}, {true, true}},
        {"mnuMarketScan", {false, true}, {true, true}},  // shown after login; its window is built
        {"mnuMarketSummery", {false, false}, {true, false}},
    };
    for (const Row& r : rows) {
        QAction* a = menu.action(r.name);
        ASSERT_NE(a, nullptr) << r.name;
        const ItemState s = stateOf(a);
        EXPECT_EQ(s.visible, r.loggedOut.visible) << r.name << " logged out";
        EXPECT_EQ(s.enabled, r.loggedOut.enabled) << r.name << " logged out";
    }

    main.GetLoginMenu();
    EXPECT_TRUE(f.program->shell().IsLoggedIn);
    EXPECT_TRUE(main.LayoutApplied);
    for (const Row& r : rows) {
        const ItemState s = stateOf(menu.action(r.name));
        EXPECT_EQ(s.visible, r.loggedIn.visible) << r.name << " logged in";
        EXPECT_EQ(s.enabled, r.loggedIn.enabled) << r.name << " logged in";
    }
    // The event log is shown by the layout; no step of the main window failed on the way (the
    // settings reader logs its own refusals of a fresh Robotic.ini's defaults).
    EXPECT_TRUE(main.findChild<QDockWidget*>("FrmMessageEvents")->isVisibleTo(&main));
    EXPECT_FALSE(test::TempRoot::readAll(f.root.path("Logs/Error.txt")).contains("MDImain>"));

    // A value that is neither true nor false changes nothing.
    main.MenuItemShow(2);
    EXPECT_TRUE(f.program->shell().IsLoggedIn);
    EXPECT_TRUE(menu.action("mnuWindow")->isVisible());
}

TEST(MDIMain, ADoubleClickOnTheDayProfitPanelOpensTheDaySettingsWithTheirValues) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    f.program->robotSettings().NetProfitOn = true;
    f.program->robotSettings().NetProfitAmount = 2500;
    main.panelHandler().PanelDblClick(6);
    auto* window = main.findChild<QDialog*>("FrmSettingDayPL");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    auto* amount = window->findChild<QLineEdit*>("txtNetProfitAmount");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text(), "2500");
    window->close();
}

// The robot timer's status step writes the day's figures to panels 4 and 6; the main window tells
// the bar where to read their sign, so a loss is red and a profit green.
TEST(MDIMain, TheProfitAndLossPanelsAreColouredByTheSignOfTheDaysFigures) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    auto* bar = qobject_cast<StatusBar*>(main.findChild<QStatusBar*>("StatusBar"));
    ASSERT_NE(bar, nullptr);
    const auto holds = [bar](int panel, QRgb colour) {
        const QImage image = bar->panel(panel)->picture().toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
        return false;
    };
    TradeManagerState& state = f.program->tradeManager();
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 192, 0);
    const struct {
        std::int32_t live, day;
        QRgb liveColour, dayColour;
    } cases[] = {{-750, 1200, red, green}, {400, -50, green, red}};
    for (const auto& c : cases) {
        state.LiveNetPL = c.live;
        state.DayNetPL = c.day;
        // What the robot timer's status step writes each second.
        main.statusbar().SetPanelState(11, 4, QString::number(state.LiveNetPL));
        main.statusbar().SetPanelState(12, 6, QString::number(state.DayNetPL));
        EXPECT_TRUE(holds(4, c.liveColour)) << c.live;
        EXPECT_FALSE(holds(4, c.liveColour == red ? green : red)) << c.live;
        EXPECT_TRUE(holds(6, c.dayColour)) << c.day;
        EXPECT_FALSE(holds(6, c.dayColour == red ? green : red)) << c.day;
    }
}

// The index ticker's Net P/L and the status bar's day figure are one figure from one price, written
// alike: a robot timer's pass that values the position anew shows the new figure in both at once,
// the ticker's own second never brings a figure the status bar does not show, and a figure of
// whole rupees never reads as paise ("126.00" where the price gives 125.50).
TEST(MDIMain, TheTickersNetPLIsTheStatusBarsDayFigureAtEveryStep) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    main.ShowIndexWatch();
    FrmIndexWatch* strip = main.IndexWatchWindow();
    ASSERT_NE(strip, nullptr);
    auto* bar = qobject_cast<StatusBar*>(main.findChild<QStatusBar*>("StatusBar"));
    ASSERT_NE(bar, nullptr);

    // A paper position of 10 SBIN bought at 800.
    SymbolRecord& symbol = paperEntryOf10Sbin(f);
    TradeManagerState& state = f.program->tradeManager();
    ASSERT_EQ(main.robotTrading().orders().OrderInitiation(1, QStringLiteral("BUY"), OrderKinds::Entry,
                                                           OrderInitiators::Customer),
              1);

    // The text the strip draws in its profit-and-loss cell.
    const auto tickerNetPL = [strip] { return IndexTicker::TextsOf(strip->items()[IndexTicker::kProfitCell]).value; };
    // The robot timer passes every half second, the ticker's own timer every second; the price
    // moves before every pass.
    const double prices[] = {800, 812.55, 809, 830, 795.05, 801, 860, 860, 844};
    int step = 0;
    QSet<QString> figures;
    for (const double price : prices) {
        symbol.LastPrice = price;
        f.clock->advance(std::chrono::milliseconds(500));
        QMetaObject::invokeMethod(main.Timer_RoboTrade(), "timeout", Qt::DirectConnection);
        if (step % 2 == 1) QMetaObject::invokeMethod(strip->tmrUpdate(), "timeout", Qt::DirectConnection);
        const QString shown = bar->panel(6)->drawnText();
        EXPECT_EQ(shown, QString::number(state.DayNetPL)) << "step " << step;
        EXPECT_EQ(tickerNetPL(), shown) << "step " << step << " at " << price;
        figures.insert(shown);
        ++step;
    }
    EXPECT_EQ(state.at(1).NetQty, 10);
    EXPECT_GE(figures.size(), 4) << "the figure moved with the price";
}

// The Window menu ticks the active window: the pane last brought forward from the menu's own
// list, or the pane holding the keyboard focus when the trader works in it; one tick at a time.
TEST(MDIMain, TheWindowMenuTicksTheActiveWindow) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    QApplication::setActiveWindow(&main);
    main.menu().action("mnuChart")->trigger();
    main.menu().action("mnuMarketWatch")->trigger();
    auto* chart = main.findChild<QDockWidget*>("FrmChart");
    auto* watch = main.findChild<QDockWidget*>("FrmMarketWatch");
    auto* events = main.findChild<QDockWidget*>("FrmMessageEvents");
    ASSERT_TRUE(chart && watch && events);
    ASSERT_TRUE(chart->isVisible() && watch->isVisible() && events->isVisible());
    QMenu* window = main.menu().menu("mnuWindow");
    const auto entries = [&] {
        Q_EMIT window->aboutToShow();
        QList<QAction*> list;
        for (QAction* a : window->actions())
            if (a->objectName() == QLatin1String("WindowListEntry")) list << a;
        return list;
    };
    const auto entryOf = [&](QDockWidget* pane) -> QAction* {
        for (QAction* a : entries())
            if (a->text().endsWith(u' ' + pane->windowTitle())) return a;
        return nullptr;
    };
    // The captions of the ticked entries, without their numbers (bringing a pane forward may
    // change the order of the list).
    const auto ticked = [&] {
        QStringList texts;
        for (QAction* a : entries())
            if (MainMenu::checkMark(a)) texts << a->text().section(u' ', 1);
        return texts;
    };
    for (QDockWidget* pane : {watch, chart, events, watch}) {
        QAction* entry = entryOf(pane);
        ASSERT_NE(entry, nullptr) << pane->objectName().toStdString();
        const QString text = entry->text().section(u' ', 1);
        entry->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(ticked(), QStringList({text})) << pane->objectName().toStdString();
    }
    // Working in a pane makes it the active one.
    auto* grid = watch->findChild<QWidget*>("FlxMarketWatch");
    ASSERT_NE(grid, nullptr);
    entryOf(events)->trigger();
    grid->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(watch->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(ticked(), QStringList({watch->windowTitle()}));
    // A hidden pane leaves the list and no other pane takes its tick unasked.
    main.menu().action("mnuMarketWatch")->trigger();
    ASSERT_FALSE(watch->isVisible());
    EXPECT_EQ(entryOf(watch), nullptr);
}

// Ctrl+C (SIGINT) or a SIGTERM while the Quit question is open: the question goes as on Cancel and,
// once the event loop at the top is free, the program shuts down as a confirmed Quit does without
// asking again: the workspace the next login reopens is stored and the event log's file holds why
// and the shutdown.
TEST(MDIMain, AStopSignalQuitsWithoutTheQuestion) {
    Fixture f;
    MDIMain main(*f.program);
    main.show();
    ClsRegistry registry(f.program->registry());
    const QString workspace = QStringLiteral("SOFTWARE\\Zentor Platform\\Workspace Layouts\\Zentor Platform");
    ASSERT_FALSE(registry.GetRegValue(HKEY_CURRENT_USER, workspace, QStringLiteral("_CHART")).isValid());

    QEventLoop top;  // where the program's QApplication::exec runs
    bool ended = false;
    QObject::connect(&main, &MDIMain::applicationEnded, &top, [&] {
        ended = true;
        top.quit();
    });
    QString waiting;
    QTimer::singleShot(0, &main, [&] {
        // The trader's close box: the Quit question waits in an event loop of its own, when the
        // signal comes.
        QTimer::singleShot(0, &main, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) waiting = modal->objectName();
            main.QuitOnSignal(SIGTERM);
        });
        main.close();
    });
    // A program that never ends fails here: whatever waits is closed and the loop ends.
    bool timedOut = false;
    QTimer::singleShot(30000, &top, [&] {
        timedOut = true;
        ended = false;
        for (int i = 0; i < 10 && QApplication::activeModalWidget() != nullptr; ++i)
            QApplication::activeModalWidget()->close();
        top.quit();
    });
    top.exec();

    EXPECT_FALSE(timedOut);
    EXPECT_EQ(waiting, QStringLiteral("frmMsgBox"));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(f.program->shell().AppHalted);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(registry.GetRegValue(HKEY_CURRENT_USER, workspace, QStringLiteral("_CHART")).toString(), QStringLiteral("0"));
    const QStringList files = QDir(f.root.path("Logs/MessageEvent")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QStringList lines = QString::fromUtf8(test::TempRoot::readAll(f.root.path("Logs/MessageEvent/" + files[0])))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const auto lineOf = [&lines](const QString& text) {
        return std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.endsWith(" | " + text); }) -
               lines.begin();
    };
    const auto asked = lineOf(QStringLiteral("SIGTERM: the system asked the program to end; it quits without asking."));
    const auto shutdown = lineOf(QStringLiteral("The application was requested to shut down."));
    EXPECT_LT(asked, shutdown);
    EXPECT_LT(shutdown, lines.size());
}
