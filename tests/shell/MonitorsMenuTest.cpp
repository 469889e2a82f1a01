// The market monitors in the main window: the View menu's items show their panes and the check
// marks follow the panes; the market summary opens from its own function while its menu item stays
// greyed; the chart menu's "&Market Depth" hook opens the one depth card; the action watch takes
// the charts' signal alerts; the navigator's shortcut keys.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartTimer.h"
#include "monitors/windows/FrmActionWatch.h"
#include "monitors/windows/FrmMarketDepth.h"
#ifdef ZENTOR_HAS_BROWSER
#include "monitors/windows/FrmBrowser.h"
#include "platform/WebEngineSandbox.h"
#endif
#include "base/MasterDatabase.h"
#include "marketdata/PriceHistoryStore.h"
#include "marketdata/QuoteStore.h"
#include "monitors/windows/FrmStockPanel.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "shell/AccountServices.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/MonitorsDesk.h"
#include "tests/shell/ProgramFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace zentor;

TEST(MonitorsMenu, EachViewItemShowsItsPaneAndTheCheckMarkFollowsThePane) {
    test::ProgramFixture f;
    MDIMain main(*f.program);
    main.show();
    main.menu().ShowFullWorkspaceItems();  // as the login shows them ("&Market Scaning" among them)
    std::vector<std::pair<const char*, const char*>> items = {
        {"mnuActionWatch", "FrmActionWatch"}, {"mnuStockPanel", "FrmStockPanel"}, {"mnuMarketScan", "FrmMarketScan"}};
#ifdef ZENTOR_HAS_BROWSER
    items.emplace_back("mnuBrowser", "FrmBrowser");
#endif
    for (const auto& [item, window] : items) {
        QAction* action = main.menu().action(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        EXPECT_TRUE(action->isEnabled()) << item;
        action->trigger();
        auto* dock = main.findChild<QDockWidget*>(QString::fromLatin1(window));
        ASSERT_NE(dock, nullptr) << window;
        EXPECT_TRUE(dock->isVisible()) << window;
        EXPECT_TRUE(action->isChecked()) << item;
        dock->close();
        QCoreApplication::processEvents();  // the pane reports its hiding after the close
        EXPECT_FALSE(dock->isVisible()) << window;
        EXPECT_FALSE(action->isChecked()) << item;
        action->trigger();  // shows the pane again, never hides it
        EXPECT_TRUE(dock->isVisible()) << window;
        EXPECT_TRUE(action->isChecked()) << item;
    }

    // The market summary: its menu item stays greyed; the toolbar's function opens the pane.
    QAction* summary = main.menu().action(QStringLiteral("mnuMarketSummery"));
    ASSERT_NE(summary, nullptr);
    EXPECT_FALSE(summary->isEnabled());
    main.OpenMarketSummary();
    auto* summaryDock = main.findChild<QDockWidget*>(QStringLiteral("FrmMarketsummary"));
    ASSERT_NE(summaryDock, nullptr);
    EXPECT_TRUE(summaryDock->isVisible());
}

TEST(MonitorsMenu, TheChartDepthItemAndTheSignalAlertsReachTheirWindows) {
    test::ProgramFixture f;
    MDIMain main(*f.program);
    main.show();
    ASSERT_TRUE(main.chartDesk().shell().loadMarketDepth);
    main.chartDesk().shell().loadMarketDepth(0);
    FrmMarketDepth* depth = main.monitors().marketDepthWindow();
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(depth->isVisible());
    main.OpenMarketDepth(0);
    EXPECT_EQ(main.findChildren<FrmMarketDepth*>().size(), 1);

    // A chart's signal alert becomes a row of the action watch (loaded, not shown, on first use).
    ASSERT_TRUE(main.chartLive().actionWatch);
    main.chartLive().actionWatch(17, QStringLiteral("BUY @ 101.5"));
    FrmActionWatch* watch = main.monitors().actionWatchWindow();
    ASSERT_NE(watch, nullptr);
    ASSERT_EQ(watch->grid().gridModel().rows(), 2);
    EXPECT_EQ(watch->grid().gridModel().text(1, 4), QStringLiteral("BUY @ 101.5"));
    EXPECT_EQ(watch->grid().gridModel().text(1, 5), QStringLiteral("17"));
}

#ifdef ZENTOR_HAS_BROWSER
// Run as root, the web engine cannot start sandboxed and would end the whole program at the docked
// browser's first page. Go keeps the failure inside the pane; once the program has set what a root
// run needs (as it does at start), the same Go makes the browser and shows the page.
TEST(MonitorsMenu, TheBrowsersGoNeverEndsTheProgram) {
    if (::geteuid() != 0) GTEST_SKIP() << "the sandbox refuses root runs only";
    const QByteArray disabled = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");

    test::ProgramFixture f;
    MDIMain main(*f.program);
    main.show();
    main.menu().action(QStringLiteral("mnuBrowser"))->trigger();
    auto* browser = main.findChild<FrmBrowser*>();
    ASSERT_NE(browser, nullptr);
    browser->addressList().setEditText(QStringLiteral("about:blank"));
    auto* go = browser->findChild<QPushButton*>(QStringLiteral("Cmdgo"));
    ASSERT_NE(go, nullptr);
    go->click();
    EXPECT_FALSE(browser->hasBrowser());
    EXPECT_TRUE(browser->faultText().contains(QLatin1String("root"))) << browser->faultText().toStdString();
    auto* fault = browser->findChild<QLabel*>(QStringLiteral("lblBrowserFault"));
    ASSERT_NE(fault, nullptr);
    EXPECT_TRUE(fault->isVisible());

    WebEngineSandbox::PrepareForRootRun();
    EXPECT_EQ(WebEngineSandbox::StartRefusal(), QString());
    go->click();
    ASSERT_TRUE(browser->hasBrowser());
    QElapsedTimer waited;
    waited.start();
    while (browser->addressList().findText(QStringLiteral("about:blank")) < 0 && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GE(browser->addressList().findText(QStringLiteral("about:blank")), 0);
    EXPECT_EQ(browser->faultText(), QString());

    if (disabled.isNull()) {
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    } else {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", disabled);
    }
    if (!flags.isNull()) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}
#endif
// The navigator's shortcut keys work in the main window with the menu closed: Ctrl+N loads the
// chosen scrip's chart, Ctrl+F runs "Add To Favorites", Ctrl+D on the Favorites tab runs "Remove
// From Favorites".
TEST(MonitorsMenu, TheNavigatorsShortcutKeysActOnTheChosenScrip) {
    test::ProgramFixture f;
    MDIMain main(*f.program);
    ASSERT_TRUE(main.account().master().OpenMasterDatabase());
    db::Database& master = main.account().master().MasterDB();
    ASSERT_TRUE(master.exec(QStringLiteral("INSERT INTO Stock_Name (ID, ScripType, ScripName, IndustryName, "
                                           "TradingSymbol, Status, CompanyName) VALUES (7, 'EQUITY', 'SBIN', "
                                           "'STOCK', 'SBIN-EQ', 'A', 'State Bank')")));
    main.show();
    main.menu().action(QStringLiteral("mnuStockPanel"))->trigger();
    FrmStockPanel* panel = main.monitors().stockPanel();
    ASSERT_NE(panel, nullptr);
    panel->Enter_tab();
    const grid::FlexGridModel& m = panel->grid().gridModel();
    int scripRow = -1;
    for (int r = 0; r < m.rows(); ++r)
        if (m.text(r, 1) == QLatin1String("7")) scripRow = r;
    ASSERT_GT(scripRow, 0);

    // The navigator's window (the main window, or its own while its pane floats) has the keyboard.
    panel->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel->window()));
    const auto press = [&](int row, Qt::Key key) {
        panel->grid().setCurrentCell(row, 0);
        panel->grid().setFocus();
        ASSERT_TRUE(panel->grid().hasFocus());
        QTest::keyClick(&panel->grid(), key, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    const std::size_t chartsBefore = main.chartDesk().Forms().size();
    press(scripRow, Qt::Key_N);
    EXPECT_EQ(main.chartDesk().Forms().size(), chartsBefore + 1);

    QSignalSpy added(panel->menuItem(QStringLiteral("mnuAddFavorites")), &QAction::triggered);
    press(scripRow, Qt::Key_F);
    EXPECT_EQ(added.size(), 1);

    // On the Favorites tab Ctrl+D is the key that acts, Ctrl+F does nothing.
    panel->tabs().setCurrentIndex(2);  // "&Favorites"
    ASSERT_EQ(panel->selectedTabKey(), QStringLiteral("Favorites"));
    QSignalSpy removed(panel->menuItem(QStringLiteral("mnuRemoveFavorites")), &QAction::triggered);
    press(0, Qt::Key_D);
    EXPECT_EQ(removed.size(), 1);
    press(0, Qt::Key_F);
    EXPECT_EQ(added.size(), 1);
}

// A new symbol master binds the price history's scrip ids (and starts its daily history) once the
// events of the moment have run: at login that is after the road, up to the feed's connection.
// Asked twice meanwhile, it runs once; an id the new master gives another scrip loses its bars then.
TEST(MonitorsMenu, ANewMasterRebindsThePriceHistoryOnceTheEventsHaveRun) {
    test::ProgramFixture f;
    MDIMain main(*f.program);
    QuoteStore& quotes = f.program->quotes();
    quotes.Recreate(2);
    quotes.Symbols()[1].ScripName = QStringLiteral("ACC");
    quotes.Symbols()[2].ScripName = QStringLiteral("SBIN");
    PriceHistoryStore& history = main.monitors().history();
    ASSERT_TRUE(history.IsOpen());
    ASSERT_EQ(history.SyncScripNames(quotes), 0);
    const PriceBar day{20240322000000, 100, 110, 95, 105, 1000};
    for (std::int32_t id : {1, 2}) ASSERT_EQ(history.StoreBars(id, PriceHistoryStore::kDaily, {&day, 1}), 1);

    quotes.Symbols()[1].ScripName = QStringLiteral("TCS");  // the new master numbers another scrip 1
    main.monitors().AfterSymbolMaster();
    main.monitors().AfterSymbolMaster();
    EXPECT_TRUE(main.monitors().HistoryBindPending());
    EXPECT_EQ(history.ReadBars(1, PriceHistoryStore::kDaily).size(), 1u);

    QCoreApplication::processEvents();
    EXPECT_FALSE(main.monitors().HistoryBindPending());
    EXPECT_TRUE(history.ReadBars(1, PriceHistoryStore::kDaily).empty());
    EXPECT_EQ(history.ReadBars(2, PriceHistoryStore::kDaily).size(), 1u);
}
