// The login road through the main window against the local simulator: from the login window's
// automatic login to the logged-in menus with the symbol master loaded.

#include "account/DownloadQueue.h"
#include "account/LoginSession.h"
#include "account/windows/FrmLogin.h"
#include "base/ClsRegistry.h"
#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/FrmToolbarPeriod.h"
#include "chart/forms/MdlChart.h"
#include "chart/window/ChartTimer.h"
#include "marketdata/TickHistory.h"
#include "orders/OrderPipeline.h"
#include "platform/IniFile.h"
#include "platform/grid/FlexGrid.h"
#include "program/Program.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/SettingsStore.h"
#include "shell/AccountServices.h"
#include "shell/BrokerDesk.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/MarketFeed.h"
#include "shell/MdlStatusbar.h"
#include "shell/RobotTrading.h"
#include "tests/shell/LoginFixture.h"
#include "tradewindow/windows/FrmToolbarRoboticTrade.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

using namespace zentor;

using test::LoginFixture;

TEST(LoginEndToEnd, KeepMeSignedInLogsInAndLoadsTheSymbolMaster) {
    LoginFixture f;
    ASSERT_NO_FATAL_FAILURE(f.start({1, QStringLiteral("DEMO"), QStringLiteral("DEMO123")}));
    MDIMain main(*f.program);
    f.answerBoxes(&main);
    main.show();
    EXPECT_FALSE(main.ClockTimer()->isActive());  // the login starts it
    main.account().ShowLogin();

    ASSERT_TRUE(f.waitFor([&] { return f.program->shell().IsLoggedIn; }))
        << f.boxes.join(u'\n').toStdString();
    EXPECT_TRUE(f.boxes.isEmpty()) << f.boxes.join(u'\n').toStdString();
    EXPECT_EQ(f.program->server().ServerBaseUrl, f.sim.httpBase());
    EXPECT_TRUE(f.program->sessionFlags().ClockSet);
    EXPECT_TRUE(main.ClockTimer()->isActive());
    EXPECT_EQ(main.menu().action("mnuLogin")->text(), QStringLiteral("&Logout"));
    EXPECT_TRUE(main.menu().action("mnuWindow")->isVisible());
    EXPECT_EQ(f.program->quotes().SymbolCount(), 680);
    EXPECT_EQ(IniFile(f.root.path("settings/Users.ini")).readString("LOGIN", "Status", QString()),
              QStringLiteral("OK"));
    ASSERT_NE(main.account().loginWindow(), nullptr);
    EXPECT_FALSE(main.account().loginWindow()->isVisible());  // closed after the success
    // The logged-in workspace shows the market watch and the main chart window.
    for (const char* dock : {"FrmMarketWatch", "FrmChart"}) {
        auto* pane = main.findChild<QDockWidget*>(QString::fromLatin1(dock));
        ASSERT_NE(pane, nullptr) << dock;
        EXPECT_TRUE(pane->isVisible()) << dock;
    }

    // The login ends by connecting the broadcast feed; its ticks reach the quote store.
    ASSERT_TRUE(f.waitFor([&] { return main.marketFeed().feed().IsBroadcastConnected(); }));
    const auto ticked = [&] {
        for (const SymbolRecord& s : f.program->quotes().Symbols())
            if (s.LastPrice > 0) return true;
        return false;
    };
    EXPECT_TRUE(f.waitFor(ticked));
    // A look at the logged-in main window, kept beside the test (not committed).
    main.grab().save(QStringLiteral("main_window_logged_in.png"));

    // "&Data Backfill" (answered Yes) queues one-minute history of the enabled symbols; an answer
    // collected from the queue fills that symbol's candle list with minute bars.
    QAction* backfill = main.menu().action("mnuRTDataBackFill");
    ASSERT_TRUE(backfill->isEnabled());
    backfill->trigger();
    EXPECT_TRUE(backfill->isEnabled());
    const DownloadQueue& queue = main.account().downloads();
    auto history = std::find_if(queue.Entries().begin(), queue.Entries().end(), [](const auto& e) {
        return e.key.contains(QLatin1String("/api/tickdata.asp")) && e.key.contains(QLatin1String("&i=60&"));
    });
    ASSERT_NE(history, queue.Entries().end());
    const QString url = history->key;
    const QString caption = history->caption;
    QString answer;
    const auto collected = [&] { return answer.size() > 2; };
    ASSERT_TRUE(f.waitFor([&] {
        // Collecting takes the answer off the queue: ask until it is there, then keep it.
        if (!collected()) answer = main.account().downloads().GetFromDownload(url, caption);
        return collected();
    })) << url.toStdString()
        << " -> " << answer.left(200).toStdString();
    std::int32_t n = 0;
    for (std::int32_t i = 1; i <= f.program->quotes().SymbolCount(); ++i) {
        const SymbolRecord& s = *f.program->quotes().SymbolAt(i);
        if (url.contains(QLatin1String("scripname=") + QUrl::toPercentEncoding(s.MySymbol) + u'&')) n = i;
    }
    ASSERT_GT(n, 0);
    ASSERT_TRUE(MdlStockQuote::UpdateTickToinMemery(f.program->quotes(), f.program->errorLogs(), *f.clock, n,
                                                    answer));
    const std::vector<TickBar>& bars = f.program->quotes().BarsAt(n)->Bars;
    ASSERT_GT(bars.size(), 2u);
    // Whole minutes in time order, with one-minute steps (yyyymmddhhmm00).
    bool minuteStep = false;
    for (std::size_t i = 2; i < bars.size(); ++i) {
        EXPECT_LT(bars[i - 1].BarTime, bars[i].BarTime);
        EXPECT_EQ(std::fmod(bars[i].BarTime, 100.0), 0.0);
        minuteStep = minuteStep || bars[i].BarTime - bars[i - 1].BarTime == 100;
    }
    EXPECT_TRUE(minuteStep);
}

// "&Data Backfill" asks for the period the period toolbar shows, as a chart does: with "2 Weeks"
// chosen (two weeks of minutes for each of the demo's enabled symbols), a chart of a backfilled symbol finds its request already queued under the same address
// and builds from that answer, and nothing of the symbol is left waiting in the queue.
TEST(LoginEndToEnd, DataBackfillAsksForThePeriodToolbarsPeriodAndTheChartCollectsIt) {
    LoginFixture f;
    ASSERT_NO_FATAL_FAILURE(f.start({1, QStringLiteral("DEMO"), QStringLiteral("DEMO123")}));
    MDIMain main(*f.program);
    f.answerBoxes(&main);
    main.show();
    main.account().ShowLogin();
    ASSERT_TRUE(f.waitFor([&] { return f.program->shell().IsLoggedIn; }));

    QAction* toolbarItem = main.menu().action("mnuToolbarPeriod");
    ASSERT_NE(toolbarItem, nullptr);
    if (!toolbarItem->isChecked()) toolbarItem->trigger();
    auto* period = main.findChild<FrmToolbarPeriod*>();
    ASSERT_NE(period, nullptr);
    const QAction* weeks = period->buttonMenuItem(FrmToolbarPeriod::kPeriodButton, QStringLiteral("2W"));
    ASSERT_NE(weeks, nullptr);
    ASSERT_NE(period->ChartPeriod(), 14);
    period->Toolbar1_ButtonMenuClick(weeks);
    ASSERT_EQ(period->ChartPeriod(), 14);

    QAction* backfill = main.menu().action("mnuRTDataBackFill");
    ASSERT_TRUE(backfill->isEnabled());
    backfill->trigger();
    const DownloadQueue& queue = main.account().downloads();
    const auto queuedOf = [&](const QString& mySymbol) {
        QStringList keys;
        const QString name = QLatin1String("scripname=") + QUrl::toPercentEncoding(mySymbol) + u'&';
        for (const auto& e : queue.Entries())
            if (e.key.contains(QLatin1String("/api/tickdata.asp")) && e.key.contains(name)) keys << e.key;
        return keys;
    };
    // The first enabled symbol with a plain name.
    std::int32_t n = 0;
    for (std::int32_t i = 1; i <= f.program->quotes().SymbolCount() && n == 0; ++i) {
        const SymbolRecord& s = *f.program->quotes().SymbolAt(i);
        if (s.SegmentEnabled && !queuedOf(s.MySymbol).isEmpty()) n = i;
    }
    ASSERT_GT(n, 0);
    const QString mySymbol = f.program->quotes().SymbolAt(n)->MySymbol;
    const QStringList asked = queuedOf(mySymbol);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().endsWith(QLatin1String("&i=60&p=15d"))) << asked.first().toStdString();

    MdlChart::OpenChartWindow(main.chartDesk(), ChartDesk::FormName(), n, false);
    FrmChart* form = main.chartDesk().ActiveChartForm();
    ASSERT_NE(form, nullptr);
    ChartLiveWindow* live = main.chartCycle().liveOf(form);
    ASSERT_NE(live, nullptr);
    ASSERT_TRUE(f.waitFor([&] { return live->backfill.BackfillApplied; }))
        << live->backfill.BackfillUrl.toStdString();
    EXPECT_EQ(live->backfill.BackfillUrl, asked.first());
    EXPECT_TRUE(queuedOf(mySymbol).isEmpty()) << queuedOf(mySymbol).join(u' ').toStdString();
    EXPECT_GT(form->chartWindow().StockChart.RecordCount(), 1);
}

TEST(LoginEndToEnd, AWrongPasswordKeepsTheProgramLoggedOut) {
    LoginFixture f;
    ASSERT_NO_FATAL_FAILURE(f.start({1, QStringLiteral("DEMO"), QStringLiteral("WRONG")}));
    MDIMain main(*f.program);
    f.answerBoxes(&main);
    main.show();
    main.account().ShowLogin();

    ASSERT_TRUE(f.waitFor([&] { return !f.boxes.isEmpty(); }));
    EXPECT_TRUE(f.boxes.first().contains(QStringLiteral("Invalid username/password")))
        << f.boxes.first().toStdString();
    EXPECT_FALSE(f.program->shell().IsLoggedIn);
    EXPECT_EQ(main.menu().action("mnuLogin")->text(), QStringLiteral("&Login"));
    EXPECT_EQ(f.program->quotes().SymbolCount(), 0);
}

// Over HTTPS, the simulator verified with the certificate the test trusts: a login the server
// refuses ends in a message that names the support telephone, as no answer has brought the
// account's own support text yet.
TEST(LoginEndToEnd, ARefusedLoginOverHttpsNamesTheSupportTelephone) {
    LoginFixture f;
    ASSERT_NO_FATAL_FAILURE(f.start({1, QStringLiteral("DEMO"), QStringLiteral("DEMO123")},
                                    {QStringLiteral("--login-answer"), QStringLiteral("2fa")}, true));
    MDIMain main(*f.program);
    f.answerBoxes(&main);
    main.show();
    main.account().ShowLogin();

    ASSERT_TRUE(f.waitFor([&] { return !f.boxes.isEmpty(); }));
    EXPECT_EQ(f.program->server().ServerBaseUrl, f.sim.httpsBase());
    EXPECT_TRUE(f.boxes.first().contains(QStringLiteral("Access denied.")));
    EXPECT_TRUE(f.boxes.first().contains(QStringLiteral("For support: +91 00000 00000")))
        << f.boxes.first().toStdString();
    EXPECT_FALSE(f.program->shell().IsLoggedIn);
}

TEST(LoginEndToEnd, StartUpShowsTheLoginWindowUnlessTheRegistryRemembers) {
    LoginFixture f;
    // "Keep me signed in" clear: nothing logs in by itself here.
    ASSERT_NO_FATAL_FAILURE(f.start({0, QStringLiteral("DEMO"), QString()}));
    {
        MDIMain main(*f.program);
        main.show();
        main.account().StartUpLogin();
        ASSERT_NE(main.account().loginWindow(), nullptr);
        EXPECT_TRUE(main.account().loginWindow()->isVisible());
        // The splash window is loaded but never shown.
        QWidget* splash = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FrmStartup")) splash = w;
        ASSERT_NE(splash, nullptr);
        EXPECT_FALSE(splash->isVisible());
    }
    ClsRegistry(f.program->registry())
        .WriteRegValue(HKEY_CURRENT_USER,
                       QStringLiteral("Software\\VB and VBA Program Settings\\Zentor Platform\\Login"),
                       QStringLiteral("Remember"), QStringLiteral("1"));
    MDIMain main(*f.program);
    main.show();
    main.account().StartUpLogin();
    ASSERT_NE(main.account().loginWindow(), nullptr);
    EXPECT_FALSE(main.account().loginWindow()->isVisible());
}

// Paper trading on the simulator's prices: two entries of ticking symbols take a paper order each
// on the robot timer, and the trade manager's net positions show them marked to the feed.
TEST(LoginEndToEnd, PaperPositionsOnTheFeedShowInTheTradeManager) {
    LoginFixture f;
    ASSERT_NO_FATAL_FAILURE(f.start({1, QStringLiteral("DEMO"), QStringLiteral("DEMO123")}));
    MDIMain main(*f.program);
    f.answerBoxes(&main);
    main.show();
    main.account().ShowLogin();
    ASSERT_TRUE(f.waitFor([&] { return f.program->shell().IsLoggedIn; }));
    auto* window = main.findChild<FrmTradeManager*>();
    ASSERT_NE(window, nullptr);  // one of the logged-in windows

    // Two symbols with a price from the feed.
    QuoteStore& quotes = f.program->quotes();
    std::vector<std::int32_t> ticking;
    ASSERT_TRUE(f.waitFor([&] {
        ticking.clear();
        for (std::int32_t i = 1; i <= quotes.SymbolCount() && ticking.size() < 2; ++i)
            if (quotes.SymbolAt(i)->LastPrice > 0) ticking.push_back(i);
        return ticking.size() == 2;
    }));
    TradeManagerState& state = f.program->tradeManager();
    state.TradingState = TradingStates::Paper;
    const QString sides[] = {QStringLiteral("BUY"), QStringLiteral("SELL")};
    for (std::size_t k = 0; k < 2; ++k) {
        const SymbolRecord& s = *quotes.SymbolAt(ticking[k]);
        TradeManagerEntry entry;
        entry.ScripID = ticking[k];
        entry.TradingSymbol = s.TradingSymbol;
        entry.Exchange = s.Exchange;
        entry.LotSize = std::max(1, s.LotSize);
        entry.LotMultiplier = std::max(1, s.LotMultiplier);
        entry.Quantity = entry.LotSize * 2;
        entry.InUse = true;
        state.TradeManagerEntries.push_back(entry);
        ASSERT_GT(main.robotTrading().orders().OrderInitiation(ticking[k], sides[k], OrderKinds::Entry,
                                                               OrderInitiators::Customer),
                  0);
    }
    QMetaObject::invokeMethod(main.Timer_RoboTrade(), "timeout", Qt::DirectConnection);
    for (std::size_t k = 0; k < 2; ++k) {
        const TradeManagerEntry& e =
            state.at(static_cast<std::int32_t>(state.TradeManagerEntries.size() - 2 + k));
        EXPECT_EQ(e.NetSide, sides[k]);
        EXPECT_GT(e.NetPrice, 0);
    }

    window->selectMainTab(QStringLiteral("NetPositions"));
    // The feed moves on; the robot timer marks the positions to it.
    for (int i = 0; i < 300; ++i) f.program->pump().pump(5);
    QMetaObject::invokeMethod(main.Timer_RoboTrade(), "timeout", Qt::DirectConnection);
    EXPECT_GE(window->FlxOrders().model()->rowCount(), 3);  // the heading and the two positions
    // Its tab brought forward; a look at the main window, kept beside the test (not committed).
    auto* pane = main.findChild<QDockWidget*>(QStringLiteral("FrmTradeManager"));
    ASSERT_NE(pane, nullptr);
    pane->raise();
    QApplication::processEvents();
    main.grab().save(QStringLiteral("trade_manager_paper_positions.png"));
}

// The robot-trade toolbar's account button connects the Zebu account on the simulator's broker:
// the connect question, the credentials login, live trading with the trade service on; the
// status-bar panel disconnects it again.
TEST(LoginEndToEnd, TheToolbarConnectsAndDisconnectsTheBrokerAccount) {
    LoginFixture f;
    ASSERT_NO_FATAL_FAILURE(f.start({1, QStringLiteral("DEMO"), QStringLiteral("DEMO123")}));
    const QString brokers = f.root.path("settings/Brokers.ini");
    IniFile(brokers).write(QStringLiteral("ZEBU"), QStringLiteral("API Host"), f.sim.httpBase());
    MDIMain main(*f.program);
    f.answerBoxes(&main);
    main.show();
    main.account().ShowLogin();
    ASSERT_TRUE(f.waitFor([&] { return f.program->shell().IsLoggedIn; }));
    FrmToolbarRoboticTrade* toolbar = main.RobotTradeToolbar();
    ASSERT_NE(toolbar, nullptr);  // one of the logged-in windows
    // The trading-server panel says what the orders do: on paper they fill without a broker, and
    // the panel neither shows the red "disconnected" picture nor says so alone.
    StatusBar* bar = main.findChild<StatusBar*>("StatusBar");
    ASSERT_NE(bar, nullptr);
    StatusPanel* server = bar->panel(13);
    ASSERT_NE(server, nullptr);
    const auto shows = [&](statusbar::Picture picture) {
        const QImage wanted(QStringLiteral(":/statusbar/") + statusbar::PictureName(picture) +
                            QStringLiteral(".png"));
        return server->picture().toImage().convertToFormat(QImage::Format_ARGB32) ==
               wanted.convertToFormat(QImage::Format_ARGB32);
    };
    EXPECT_TRUE(shows(statusbar::Picture::ImgSemiConnect24));
    EXPECT_EQ(server->toolTip(), QStringLiteral("Paper trading: orders fill without a broker"));

    RobotSettings& settings = f.program->robotSettings();
    settings.ApiBrokerId = 9;
    settings.ApiBrokerName = QStringLiteral("Zebu");
    settings.ApiUserId = QStringLiteral("SIMUSER1");
    settings.ApiPassword = QStringLiteral("sim-pass-1");
    settings.ApiKey = QStringLiteral("SIMAPIKEY1");
    settings.ApiSecretKey = QStringLiteral("SIMSECRET1");
    f.program->shell().DisclaimerEnabled = false;
    ASSERT_EQ(toolbar->buttonTag(1), QStringLiteral("connect"));

    f.boxes.clear();
    main.brokers().ApiTradingAccount(toolbar->buttonTag(1), 1);
    const TradeManagerState& state = f.program->tradeManager();
    EXPECT_TRUE(state.BrokerConnected);
    EXPECT_TRUE(state.TradeServiceOn);
    EXPECT_EQ(state.TradingState, TradingStates::Live);
    EXPECT_EQ(toolbar->buttonTag(1), QStringLiteral("disconnect"));
    EXPECT_TRUE(shows(statusbar::Picture::Imgconnect24));
    EXPECT_EQ(server->toolTip(), QStringLiteral("Zebu Account Connected"));
    // The session carries the account of the settings: its user id goes with every order.
    EXPECT_EQ(main.robotTrading().orders().Broker().Session().UserId, QStringLiteral("SIMUSER1"));
    EXPECT_EQ(main.robotTrading().orders().Identity().BrokerUserId, QStringLiteral("SIMUSER1"));
    const QString asked = f.boxes.join(u'\n');
    EXPECT_TRUE(asked.contains(QStringLiteral("Are you sure to connect in Zebu trading account?")))
        << asked.toStdString();
    // The session key of the day is kept for the next connect, never in the event log.
    const QString kept =
        IniFile(f.root.path("settings/Users.ini")).readString("LOGIN", "SessionKey", QString());
    EXPECT_FALSE(kept.isEmpty());

    // The account button again: the disconnect.
    main.brokers().ApiTradingAccount(toolbar->buttonTag(1), 1);
    EXPECT_FALSE(state.BrokerConnected);
    EXPECT_EQ(state.TradingState, TradingStates::Paper);
    EXPECT_EQ(toolbar->buttonTag(1), QStringLiteral("connect"));
    EXPECT_TRUE(main.robotTrading().orders().Identity().BrokerUserId.isEmpty());
    EXPECT_TRUE(shows(statusbar::Picture::ImgSemiConnect24));
    EXPECT_EQ(server->toolTip(), QStringLiteral("Zebu Account Disconnected: paper trading, orders fill without a broker"));
}

// Help > "Check for &Updates..." against the simulator's update answer: the window asks whether to
// download only when the answer offers a newer version.
TEST(LoginEndToEnd, CheckForUpdatesAsksToDownloadOnlyWhenAVersionIsOffered) {
    struct Case {
        QStringList simArgs;
        bool offered;
    };
    for (const Case& c : {Case{{}, false},
                          Case{{QStringLiteral("--latest-version"), QStringLiteral("9.01")}, true}}) {
        LoginFixture f;
        ASSERT_NO_FATAL_FAILURE(f.start({1, QStringLiteral("DEMO"), QStringLiteral("DEMO123")}, c.simArgs));
        MDIMain main(*f.program);
        main.show();
        f.program->server().ServerBaseUrl = f.sim.httpBase();
        QString title;
        bool question = !c.offered;
        bool seen = false;
        // The window shows once both answers are in.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* window = main.findChild<QWidget*>(QStringLiteral("FrmAutoUpdate"));
            if (seen || !window || !window->isVisible()) return;
            seen = true;
            title = window->findChild<QLabel*>(QStringLiteral("lblTitileMessage"))->text();
            question = window->findChild<QLabel*>(QStringLiteral("Label4"))->isVisible();
            window->close();
        });
        look.start(10);
        main.menu().action("mnuCheckForUpdates")->trigger();
        ASSERT_TRUE(seen);
        EXPECT_EQ(title.endsWith(QStringLiteral(" update is avilable!")), c.offered) << title.toStdString();
        EXPECT_EQ(title.endsWith(QStringLiteral(" update is not avilable!")), !c.offered) << title.toStdString();
        EXPECT_EQ(question, c.offered) << title.toStdString();
    }
}
