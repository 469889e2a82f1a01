// The trade manager window offscreen: its load, the tab strips and the views they lay out and
// load, the refresh step, the column widths on resize, the edit-button hook, and a picture of the
// window with paper positions filled through the order pipeline.

#include "orders/OrderPipeline.h"
#include "platform/grid/FlexGrid.h"
#include "tests/support/Sides.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "trademanager/MdlTradeManagerProfitAndLoss.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

namespace zentor::test {
namespace {

using ::zentor::test::kBuy;
using ::zentor::test::kSell;

// Drives a real trade manager window over a prepared world, with orders going through a real
// pipeline in paper mode. A test adds a symbol, makes a table entry for it, sets the entry's
// quantity and then calls fill(), in that order, because the order takes its quantity from the
// entry. Selecting a tab or calling the timer step then lays out and loads the one grid that the
// views share, and the checks read its cells. Prices are moved directly in the quotes, and timer
// steps are called by hand instead of waiting for the interval.
class FrmTradeManagerTest : public ::testing::Test {
protected:
    FrmTradeManagerTest() {
        w.state.TradingState = TradingStates::Paper;
        w.robot.ApiFailedRequestCount = 1;
        w.robot.PositiveTextColor = 0x008000;
        w.robot.NegativeTextColor = 0x0000FF;
        w.robot.StartRobotColor = 0xC0FFC0;
        w.robot.StopRobotColor = 0xC0C0FF;
        w.robot.OpenRobotColor = 0xFFFFE0;
        w.serverClock.SetServerClock(QStringLiteral("05/01/2026 09:20:00"));
        pipeline.Identity().UserName = QStringLiteral("DEMO");
        // An entry made before the window: the window's load must drop it.
        w.addEntry(symbol(QStringLiteral("EARLY"), 100));
        window = std::make_unique<FrmTradeManager>(
            FrmTradeManagerServices{w.services,
                                    pipeline,
                                    [this] { return halted; },
                                    {},
                                    {},
                                    [this](const QString& key) {
                                        // Records the key and hands back an empty icon, so the
                                        // tests need no picture files and can still check which
                                        // pictures were asked for.
                                        pictureKeys.push_back(key);
                                        return QIcon();
                                    },
                                    [this](bool checked) { menuChecked = checked; },
                                    {}});
        window->resize(1200, 420);
    }

    // Returns the symbol's index, which addEntry, fill and SymbolAt take. It is not the entry's
    // number in the trade table; addEntry returns that one.
    std::int32_t symbol(const QString& name, double last, std::int32_t lotSize = 25) {
        SymbolSetup s;
        s.tradingSymbol = name;
        s.lastPrice = last;
        s.lotSize = lotSize;
        return w.addSymbol(s);
    }
    // A paper order filled at the symbol's last price.
    void fill(std::int32_t scrip, const QString& side, std::int32_t kind) {
        // A failed ASSERT leaves this helper but not the calling test, which goes on without the
        // fill. The macro also needs the helper to return void.
        ASSERT_GT(pipeline.OrderInitiation(scrip, side, kind, OrderInitiators::Customer), 0);
        pipeline.PendingOrderExecute(PendingModes::Paper);
        // Moves the clock on so that two fills in a row do not fall on the same time.
        w.clock.advance(std::chrono::seconds(1));
    }
    grid::FlexGridModel& model() { return window->gridModel(); }
    QString subCaption(int i) { return window->tbsConfiguration().tabText(i); }

    TradeManagerWorld w;
    // Built from w.services, so it must stay declared after w.
    OrderPipeline pipeline{w.services};
    bool halted = false;
    bool menuChecked = false;
    QStringList pictureKeys;
    // Declared last and therefore destroyed first, while the world, the pipeline and the flags its
    // callbacks use still exist.
    std::unique_ptr<FrmTradeManager> window;
};

TEST_F(FrmTradeManagerTest, LoadEmptiesTheTableAndStartsOnTheStockManager) {
    // The constructor added the entry "EARLY" before it built the window, so 0 here shows that the
    // load emptied the table.
    EXPECT_EQ(w.state.upperBound(), 0);
    EXPECT_TRUE(window->OneClickFeatures);
    EXPECT_EQ(window->SelectedTradeManagerTab(), QStringLiteral("StockManager"));
    EXPECT_EQ(window->SelectedConfigurationTab(), QStringLiteral("Basic"));
    EXPECT_EQ(model().cols(), 20);
    EXPECT_EQ(model().text(0, 10), QStringLiteral("Net Qty"));
    EXPECT_TRUE(window->timTimer_RoboTrade().isActive());
    EXPECT_EQ(window->timTimer_RoboTrade().interval(), 1000);
    for (const char* name : {"mnuBuyOrder", "mnuSellBulkOrder", "mnuPlaceOrders", "mnuSellOrder1", "mnubar2"})
        EXPECT_TRUE(window->menuItem(QString::fromLatin1(name))->isVisible()) << name;
    EXPECT_EQ(window->menuItem(QStringLiteral("mnuSquareOffAll"))->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_FALSE(window->menuItem(QStringLiteral("mnuWeeklyReport"))->isEnabled());
    EXPECT_TRUE(window->menuItem(QStringLiteral("mnuDailyReport"))->isChecked());
    EXPECT_TRUE(pictureKeys.contains(QStringLiteral("MARKET_STRATEGY")));
    EXPECT_EQ(window->mnuNetPostion()->objectName(), QStringLiteral("mnuNetPostion"));
}

TEST_F(FrmTradeManagerTest, TabsSetTheSubTabsAndLayOutTheirView) {
    struct Case {
        const char* key;
        const char* caption1;
        const char* caption2;
        bool subEnabled;
        int columns;
    };
    // The window starts on StockManager, so that case comes last: selecting it is then a real
    // change back from another view and its layout.
    const Case cases[] = {
        {"OrderBook", "Completed", "Rejected", true, 17},
        {"NetPositions", "Intraday", "Holding", false, 20},
        {"PLReports", "Intraday", "Holding", false, 19},
        {"StockManager", "Basic", "Advance", true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        window->selectMainTab(QString::fromLatin1(c.key));
        EXPECT_EQ(window->SelectedTradeManagerTab(), QLatin1String(c.key));
        EXPECT_EQ(subCaption(0), QLatin1String(c.caption1));
        EXPECT_EQ(subCaption(1), QLatin1String(c.caption2));
        EXPECT_EQ(window->tbsConfiguration().isEnabled(), c.subEnabled);
        // Whatever the captions say, a change of the main tab puts the sub-tab back on the key
        // "Basic".
        EXPECT_EQ(window->SelectedConfigurationTab(), QStringLiteral("Basic"));
        EXPECT_EQ(model().cols(), c.columns);
    }
    // The sub-tab keys never change with the captions.
    EXPECT_EQ(window->tbsConfiguration().tabData(1).toString(), QStringLiteral("Advance"));
    // P/L always ends with its total row.
    window->selectMainTab(QStringLiteral("PLReports"));
    // One heading row and the total row: the total is there even with no positions.
    EXPECT_EQ(model().rows(), 2);
    EXPECT_EQ(model().text(1, 14), QStringLiteral("TOTAL (Rs.)"));
}

TEST_F(FrmTradeManagerTest, ClickingATabRunsItsView) {
    const std::int32_t s = symbol(QStringLiteral("NIFTY"), 200);
    w.addEntry(s);
    // The entry is number 1 because the window's load dropped the earlier one. Its Quantity has to
    // be set before fill(), which passes no quantity of its own.
    w.state.at(1).Quantity = 50;
    fill(s, kBuy, OrderKinds::Entry);
    window->show();
    QTabBar& tabs = window->tbsTradeManager();
    // The net positions tab is at index 2. The press is sent straight to the tab bar at that tab's
    // centre, so the window's own click handling runs, not the selectMainTab shortcut.
    const QPoint netTab = tabs.tabRect(2).center();
    QMouseEvent press(QEvent::MouseButtonPress, netTab, tabs.mapToGlobal(netTab), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tabs, &press);
    EXPECT_EQ(window->SelectedTradeManagerTab(), QStringLiteral("NetPositions"));
    EXPECT_EQ(model().text(0, 15), QStringLiteral("MtoM"));
    // The heading row and one position, whose 50 is the quantity set on the entry.
    ASSERT_EQ(model().rows(), 2);
    EXPECT_EQ(model().text(1, 9), QStringLiteral("50"));
}

TEST_F(FrmTradeManagerTest, OrderBookSubTabsAndARefreshThatKeepsTheSelection) {
    const std::int32_t s = symbol(QStringLiteral("NIFTY"), 200);
    w.addEntry(s);
    w.state.at(1).Quantity = 25;
    fill(s, kBuy, OrderKinds::Entry);
    fill(s, kSell, OrderKinds::Exit);
    // Both orders were filled, so one is marked as rejected by hand to have a row for each
    // sub-tab. It is the order that the book shows in row 2.
    pipeline.Requests().request(1).Status = QStringLiteral("REJECTED");
    window->selectMainTab(QStringLiteral("OrderBook"));
    // The heading and both orders. The sub-tabs hide rows instead of removing them, so row numbers
    // stay the same when the sub-tab changes.
    ASSERT_EQ(model().rows(), 3);
    EXPECT_FALSE(model().rowHidden(1));
    EXPECT_TRUE(model().rowHidden(2));
    // Sub-tabs are chosen by key, not by caption: "Advance" is the tab that reads "Rejected" in
    // this view.
    window->selectSubTab(QStringLiteral("Advance"));
    EXPECT_TRUE(model().rowHidden(1));
    EXPECT_FALSE(model().rowHidden(2));
    // The robot timer's refresh names no sub-tab: the shown one is brought up to date.
    window->Load_OrderBooks(0);
    EXPECT_EQ(window->SelectedConfigurationTab(), QStringLiteral("Advance"));
    EXPECT_TRUE(model().rowHidden(1));
    EXPECT_FALSE(model().rowHidden(2));
}

TEST_F(FrmTradeManagerTest, RefreshStepServesTheShownViewOnly) {
    const std::int32_t s = symbol(QStringLiteral("NIFTY"), 200);
    w.addEntry(s);
    w.state.at(1).Quantity = 25;
    fill(s, kBuy, OrderKinds::Entry);

    // Stock Manager: reloaded every tick; a foreign layout is replaced first.
    window->timTimer_RoboTrade_Timer();
    ASSERT_EQ(model().rows(), 2);
    // Puts the order book's columns on the grid while the Stock Manager is still the selected tab.
    // The next tick has to restore its own columns before it writes rows, or the values would land
    // under the wrong headings.
    window->Design_FlxOrderBook();
    window->timTimer_RoboTrade_Timer();
    EXPECT_EQ(model().text(0, 10), QStringLiteral("Net Qty"));
    EXPECT_EQ(model().text(1, 10), QStringLiteral("25"));

    // Order Book: the tick leaves it alone.
    window->selectMainTab(QStringLiteral("OrderBook"));
    // A reload would overwrite this text, so finding it after the tick shows that the order book
    // was left alone.
    model().setText(1, 2, QStringLiteral("marker"));
    window->timTimer_RoboTrade_Timer();
    EXPECT_EQ(model().text(1, 2), QStringLiteral("marker"));

    // Net Positions: the live cells follow the price.
    window->selectMainTab(QStringLiteral("NetPositions"));
    w.quotes.SymbolAt(s)->LastPrice = 204;
    window->timTimer_RoboTrade_Timer();
    EXPECT_EQ(model().text(1, 11), QStringLiteral("204"));
    // The position was bought at 200, so a price of 204 gives (204 - 200) x 25 = 100.
    EXPECT_EQ(model().text(1, 15), QStringLiteral("100"));

    // While the program halts nothing is reloaded.
    halted = true;
    w.quotes.SymbolAt(s)->LastPrice = 206;
    window->timTimer_RoboTrade_Timer();
    EXPECT_EQ(model().text(1, 11), QStringLiteral("204"));
}

TEST_F(FrmTradeManagerTest, AdvanceSubTabRunsTheConfigurationLoader) {
    int loads = 0;
    // The hook is looked up when the view is loaded, so it can be set after the window exists, but
    // it must be set before the sub-tab is selected for the first load to count.
    window->hooks().loadOrderConfiguration = [&] { ++loads; };
    window->selectSubTab(QStringLiteral("Advance"));
    EXPECT_EQ(model().cols(), 32);
    EXPECT_EQ(loads, 1);
    window->timTimer_RoboTrade_Timer();
    // The tick reloads the selected sub-tab: one load from selecting it and one from the tick make
    // 2. Going back to "Basic" below adds none.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(model().cols(), 32);
    window->tbsTradeManager_Click();  // back to "Basic"
    EXPECT_EQ(model().cols(), 20);
    EXPECT_EQ(loads, 2);
}

TEST_F(FrmTradeManagerTest, ResizeSetsWidthsOnlyAboveTheLimits) {
    window->show();
    // Sizes are given in twips, the unit of the grid's column widths and row heights, and turned
    // into the pixels Qt expects.
    window->resize(grid::twipsToPixels(24000), grid::twipsToPixels(4000));
    QApplication::processEvents();
    EXPECT_EQ(model().colWidth(17), 1200);
    EXPECT_EQ(model().rowHeight(0), 300);
    // Taken while the window is tall enough, as the place the grid has to keep when the window
    // becomes too low.
    const QRect placed = window->FlxOrders().geometry();
    // Too low a window keeps the grid where it was.
    window->resize(grid::twipsToPixels(24000), grid::twipsToPixels(1200));
    QApplication::processEvents();
    EXPECT_EQ(window->FlxOrders().geometry(), placed);

    window->resize(grid::twipsToPixels(24000), grid::twipsToPixels(4000));
    window->selectMainTab(QStringLiteral("NetPositions"));
    // Slightly wider than before on purpose. Qt sends no resize event for an unchanged size, and
    // the widths of the newly selected view are set by the resize. At 15 twips to the pixel, 24015
    // is one pixel more than 24000.
    window->resize(grid::twipsToPixels(24015), grid::twipsToPixels(4000));
    QApplication::processEvents();
    EXPECT_TRUE(model().colHidden(1));  // "Code" of Net Positions
    EXPECT_EQ(model().colWidth(19), 1200);
}

TEST_F(FrmTradeManagerTest, TheLastButtonColumnEndsInsideTheGrid) {
    window->show();
    window->selectMainTab(QStringLiteral("NetPositions"));
    for (const int width : {16000, 24000}) {
        window->resize(grid::twipsToPixels(width), grid::twipsToPixels(4000));
        QApplication::processEvents();
        int right = 0;
        // Hidden columns take no room on the screen, so they count as 0 whatever width they hold.
        for (int c = 0; c < model().cols(); ++c) right += model().colHidden(c) ? 0 : model().colWidth(c);
        // The viewport is the grid's inner area without its frame. The 30 twips allow for rounding
        // between twips and pixels.
        EXPECT_LE(right, grid::pixelsToTwips(window->FlxOrders().viewport()->width()) + 30) << width;
    }
}

TEST_F(FrmTradeManagerTest, EditButtonsReachTheEditorHookUnlessRefused) {
    const std::int32_t s = symbol(QStringLiteral("NIFTY"), 200);
    w.addEntry(s);
    // Loads the entry into the grid, so that row 1 exists for the cells used below.
    window->Load_StockManager();
    std::vector<std::pair<int, int>> clicks;
    window->hooks().cellButtonClicked = [&](int row, int col) { clicks.emplace_back(row, col); };
    bool refuse = false;
    QObject::connect(&window->FlxOrders(), &grid::FlexGrid::beforeEdit,
                     [&](int, int, bool& cancel) { cancel = refuse; });
    EXPECT_TRUE(window->columnHasEditButton(13));
    EXPECT_FALSE(window->columnHasEditButton(12));
    // Emitting the signal names the cell directly and needs no mouse position. Column 13 has an
    // edit button and reaches the hook, column 12 has none and does not.
    Q_EMIT window->FlxOrders().cellDoubleClicked(1, 13);
    Q_EMIT window->FlxOrders().cellDoubleClicked(1, 12);
    // F2 carries no cell of its own, so the current cell decides what is edited: this gives the
    // pair {1, 9}.
    window->FlxOrders().setCurrentCell(1, 9);
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(&window->FlxOrders(), &f2);
    refuse = true;
    Q_EMIT window->FlxOrders().cellDoubleClicked(1, 14);
    // Four attempts leave two entries: column 12 has no button, and column 14 was refused through
    // beforeEdit.
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, 13}, {1, 9}}));

    // The grid's keys go to the key hook first.
    int keys = 0;
    // The comma counts the key before the result is worked out, so each key that arrives is
    // counted, while the result is true for F2 alone.
    window->hooks().gridKeyDown = [&](QKeyEvent& e) { return ++keys, e.key() == Qt::Key_F2; };
    QApplication::sendEvent(&window->FlxOrders(), &f2);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(FrmTradeManagerTest, PaneEventsKeepTheMenuCheck) {
    window->FDPane1_OnShown();
    EXPECT_TRUE(menuChecked);
    window->FDPane1_OnHidden();
    EXPECT_FALSE(menuChecked);
}

TEST_F(FrmTradeManagerTest, PictureOfLivePaperPositions) {
    const char* names[] = {"NIFTY26JANFUT", "BANKNIFTY26JANFUT", "RELIANCE", "TCS"};
    const double prices[] = {24150.5, 51230, 2890.4, 4120};
    const QString sides[] = {kBuy, kSell, kBuy, kSell};
    std::vector<std::int32_t> scrips;
    for (int i = 0; i < 4; ++i) {
        // The two futures have a lot size of 25 and trade 50, which is two lots; the two shares
        // have a lot size of 1 and trade 10.
        const std::int32_t s = symbol(QString::fromLatin1(names[i]), prices[i], i < 2 ? 25 : 1);
        scrips.push_back(s);
        const std::int32_t id = w.addEntry(s);
        w.state.at(id).Quantity = i < 2 ? 50 : 10;
        w.state.at(id).RobotTradeOn = i % 2 == 0;
        fill(s, sides[i], OrderKinds::Entry);
    }
    // The market moves after the fills.
    const double moved[] = {24190, 51180.25, 2875, 4135.6};
    // Prices change after all fills, so each position keeps its entry price and the difference
    // becomes its profit or loss.
    for (int i = 0; i < 4; ++i) w.quotes.SymbolAt(scrips[static_cast<std::size_t>(i)])->LastPrice = moved[i];

    window->resize(1800, 360);
    window->show();
    window->selectMainTab(QStringLiteral("NetPositions"));
    // The heading and four positions. Rows follow the order of the entries, so names[0] is in row
    // 1.
    ASSERT_EQ(model().rows(), 5);
    EXPECT_EQ(model().text(1, 15), QStringLiteral("1975"));  // (24190 - 24150.5) x 50
    EXPECT_EQ(model().text(2, 15), QStringLiteral("2488"));  // (51230 - 51180.25) x 50, half to even
    // The losses are (2875 - 2890.4) x 10 = -154 and, for the sold share, (4120 - 4135.6) x 10 =
    // -156. The total of 4153 adds the rounded amounts: unrounded, the second row is 2487.5 and
    // the sum would be 4152.5.
    EXPECT_EQ(w.state.LiveNetPL, 1975 + 2488 - 154 - 156);

    // A second later: the engine marks the entries to the new prices, the window's tick follows.
    const double later[] = {24195.5, 51170, 2878.1, 4131};
    for (int i = 0; i < 4; ++i) w.quotes.SymbolAt(scrips[static_cast<std::size_t>(i)])->LastPrice = later[i];
    MdlTradeManager::GetLiveNetPLDetails(w.services, false, 0);
    window->timTimer_RoboTrade_Timer();
    QApplication::processEvents();
    EXPECT_EQ(model().backColor(1, 11), views::kPriceUp);
    // The colour follows the move of the price, not the result. This position was sold, so the
    // fall from 51180.25 to 51170 raises its profit from 2488 to 3000 and still shows as down.
    EXPECT_EQ(model().backColor(2, 11), views::kPriceDown);
    EXPECT_EQ(model().text(2, 15), QStringLiteral("3000"));  // (51230 - 51170) x 50
    // The picture goes next to the test program. save() returns false when the file can't be
    // written, so the test needs a writable folder there.
    EXPECT_TRUE(window->grab().save(QCoreApplication::applicationDirPath() +
                                    QStringLiteral("/FrmTradeManager_NetPositions.png")));
}

}  // namespace
}  // namespace zentor::test
