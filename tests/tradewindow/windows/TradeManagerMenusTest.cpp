// The trade manager window's mouse actions, context menus and keys offscreen, over the real order
// pipeline: which menu pops up with which items, the button cells, the chart actions, the F-keys,
// and the bulk commands reached from the menus (Square Off ALL queues one exit per open entry).

#include "orders/OrderPipeline.h"
#include "platform/grid/FlexGrid.h"
#include "tests/support/Sides.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "tradewindow/windows/FrmTradeManager.h"
#include "tradewindow/windows/TradeManagerMenus.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTest>

namespace zentor::test {
namespace {

using ::zentor::test::kBuy;
using ::zentor::test::kSell;

// Fixture with the real window, menus and order pipeline, while everything that would ask, report
// or open another window is replaced by a recorder. Three symbols get the entry ids 1 to 3, which
// are also their grid rows, as row 0 holds the headings. ALPHA is thus row 1, id 1 and scrips[0].
class TradeManagerMenusTest : public ::testing::Test {
protected:
    TradeManagerMenusTest() {
        w.state.TradingState = TradingStates::Paper;
        w.serverClock.SetServerClock(QStringLiteral("05/01/2026 09:20:00"));
        window = std::make_unique<FrmTradeManager>(
            FrmTradeManagerServices{w.services, pipeline, [] { return false; }, {}, {}, {}, {}, {}});
        window->resize(1200, 420);
        TradeManagerMenusServices s;
        // The question is recorded before it is answered, so a "No" counts in questions as well.
        // The front of a vector<bool> is a proxy into the vector, hence the copy into a bool
        // before the erase.
        s.confirm = [this](const QString& text, const QString& title, TradeCommandHost::Icon, bool) {
            questions << title + QStringLiteral(": ") + text;
            if (answers.empty()) return answer;
            const bool a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
        s.showError = [this](const QString& text, const QString& title) {
            errors << title + QLatin1Char(' ') + text;
        };
        // Each request for the order bar becomes one string of scrip number, side and mode, so a
        // test can compare several presses as a list.
        s.requestOrder = [this](std::int32_t scrip, const QString& side, std::int32_t mode) {
            bars << QStringLiteral("%1 %2 %3").arg(scrip).arg(side).arg(mode);
        };
        s.showChartPane = [this](std::int32_t hwnd) { shownCharts.push_back(hwnd); };
        s.activateShownChart = [this] { ++activations; };
        s.saveGridReport = [this](const QString& title, grid::FlexGrid&) { reports << title; };
        menus = new TradeManagerMenus(*window, s);
        // Entries come after the window's load, as charts attach them.
        for (const char* name : {"ALPHA", "BETA", "GAMMA"}) {
            SymbolSetup setup;
            setup.tradingSymbol = QString::fromLatin1(name);
            setup.lotSize = 25;
            setup.lastPrice = 200;
            const std::int32_t scrip = w.addSymbol(setup);
            const std::int32_t id = w.addEntry(scrip);
            // A different handle for each entry, 501 to 503, so a recorded chart tells which entry
            // it belongs to.
            w.state.at(id).ChartHwnd = 500 + id;
            scrips.push_back(scrip);
        }
        // The window was built before the entries existed, so the grid is filled now: three
        // entries and the heading row make 4 rows.
        window->Load_StockManager();
    }
    // Some tests end with a popup still open; the menus are hidden while the window that owns them
    // still exists.
    ~TradeManagerMenusTest() override {
        for (QMenu* m : {window->mnuTradeManager(), window->mnuOrderBook(), window->mnuNetPostion(),
                         window->mnuPLReports()})
            m->hide();
    }

    // Sends an entry order through the pipeline and executes it in paper mode, which leaves an
    // open position. A fatal assertion here leaves only this helper, not the calling test, so a
    // declined order shows up as a failure and the test runs on.
    void open(std::int32_t scrip, const QString& side) {
        ASSERT_GT(pipeline.OrderInitiation(scrip, side, OrderKinds::Entry, OrderInitiators::System), 0);
        pipeline.PendingOrderExecute(PendingModes::Paper);
    }
    grid::FlexGrid& grid() { return window->FlxOrders(); }
    grid::FlexGridModel& model() { return window->gridModel(); }
    QAction* item(const char* name) { return window->menuItem(QString::fromLatin1(name)); }
    // Calls the mouse handler directly, without a real mouse event. A current cell is set only
    // when the grid has none; otherwise the handler itself must move to the pressed row.
    void press(int row, int col, Qt::MouseButton button = Qt::LeftButton) {
        if (grid().row() < 1) grid().setCurrentCell(row, col);
        menus->FlxOrders_MouseDown(row, col, button, QPoint(10, 10));
    }
    bool key(int code, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return menus->FlxOrders_KeyDown(code, mods);
    }
    // Collects the queued requests numbered above first, so orders placed to set up a test are
    // left out. The pointers lead into the pipeline's own requests, so read them before placing
    // further orders.
    std::vector<const OrderRequest*> queuedAfter(std::int32_t first) {
        std::vector<const OrderRequest*> out;
        for (std::int32_t n = first + 1; n <= pipeline.Requests().requestUpperBound(); ++n)
            if (pipeline.Requests().request(n).Queued) out.push_back(&pipeline.Requests().request(n));
        return out;
    }

    // The window is declared after the world and the pipeline it works on, so it is destroyed
    // before them.
    TradeManagerWorld w;
    OrderPipeline pipeline{w.services};
    std::unique_ptr<FrmTradeManager> window;
    TradeManagerMenus* menus = nullptr;
    std::vector<std::int32_t> scrips;
    bool answer = true;
    std::vector<bool> answers;  // answered first, then `answer`
    QStringList reports;
    QStringList questions, errors, bars;
    std::vector<std::int32_t> shownCharts;
    int activations = 0;
};

TEST_F(TradeManagerMenusTest, RightPressShowsTheStartOrStopItemOfTheRowsRobot) {
    ASSERT_EQ(model().rows(), 4);
    // Set in the state without refreshing the grid, so the menu has to look at the entry when it
    // pops up.
    w.state.at(2).RobotTradeOn = true;
    press(2, 3, Qt::RightButton);
    EXPECT_TRUE(window->mnuTradeManager()->isVisible());
    EXPECT_TRUE(item("mnuStopRobotrade")->isVisible());
    EXPECT_FALSE(item("mnuStartRobotrade")->isVisible());
    EXPECT_TRUE(item("mnuBuyOrder")->isVisible());
    window->mnuTradeManager()->hide();

    press(1, 3, Qt::RightButton);
    EXPECT_TRUE(item("mnuStartRobotrade")->isVisible());
    EXPECT_FALSE(item("mnuStopRobotrade")->isVisible());
    // The current row was 2 after the first press, so the right press itself has moved it to 1.
    EXPECT_EQ(grid().row(), 1);
}

TEST_F(TradeManagerMenusTest, EachTabPopsUpItsOwnMenuAndAnEmptyGridNone) {
    window->selectMainTab(QStringLiteral("OrderBook"));
    // Only the heading row: no order has been placed yet, and a press there must not open a menu.
    ASSERT_EQ(model().rows(), 1);
    press(0, 1, Qt::RightButton);
    EXPECT_FALSE(window->mnuOrderBook()->isVisible());

    open(scrips[0], kBuy);
    window->selectMainTab(QStringLiteral("OrderBook"));
    press(1, 1, Qt::RightButton);
    EXPECT_TRUE(window->mnuOrderBook()->isVisible());
    window->mnuOrderBook()->hide();

    window->selectMainTab(QStringLiteral("NetPositions"));
    ASSERT_GE(model().rows(), 2);
    // A grid with data rows always has a current row: a press on a data row right after the
    // view's reload (which clears the table's current cell) chooses that row.
    grid().setCurrentCell(-1, -1);
    // The press helper would set a current cell first and so hide the case tested here; the
    // handler is called directly instead.
    menus->FlxOrders_MouseDown(1, 1, Qt::RightButton, QPoint(5, 5));
    EXPECT_TRUE(window->mnuNetPostion()->isVisible());
    EXPECT_EQ(grid().row(), 1);
    EXPECT_TRUE(item("mnuSquareOff")->isEnabled());
    EXPECT_TRUE(item("mnuSquareOffAll")->isEnabled());
    window->mnuNetPostion()->hide();
    press(1, 1, Qt::RightButton);
    EXPECT_TRUE(item("mnuSquareOffAll")->isEnabled());
    window->mnuNetPostion()->hide();

    window->selectMainTab(QStringLiteral("PLReports"));
    // Gives the report view one data row without any stored report, since a grid with only
    // headings pops up no menu.
    model().setRows(2);
    press(1, 1, Qt::RightButton);
    EXPECT_TRUE(window->mnuPLReports()->isVisible());
    EXPECT_TRUE(item("mnuDailyReport")->isChecked());
    EXPECT_FALSE(item("mnuWeeklyReport")->isEnabled());
}

TEST_F(TradeManagerMenusTest, SquareOffAllFromTheMenuAndF12QueueOneExitPerOpenEntry) {
    open(scrips[0], kBuy);
    open(scrips[2], kSell);
    window->selectMainTab(QStringLiteral("NetPositions"));
    // Taken after the two opening orders, so that only the exits are counted below.
    const std::int32_t before = pipeline.Requests().requestUpperBound();
    press(1, 2);
    item("mnuSquareOffAll")->trigger();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
              QStringLiteral("Square Off Confirmation!: Are you sure to Square-Off all open positions?"));
    // BETA has no position and gets no exit. The other two are closed with the opposite side:
    // ALPHA was bought and is sold, GAMMA was sold and is bought back.
    auto queued = queuedAfter(before);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->ScripID, scrips[0]);
    EXPECT_EQ(queued[0]->BuySell, kSell);
    EXPECT_EQ(queued[1]->ScripID, scrips[2]);
    EXPECT_EQ(queued[1]->BuySell, kBuy);

    // F12 is the menu item's shortcut; "No" queues nothing.
    answer = false;
    EXPECT_TRUE(key(Qt::Key_F12));
    EXPECT_EQ(questions.size(), 2);
    // Still counted from the same starting point: the two exits of the first round and nothing
    // from the refused one.
    EXPECT_EQ(queuedAfter(before).size(), 2u);
}

TEST_F(TradeManagerMenusTest, ButtonCellsOpenTheOrderBarAndTheRobotCellAsks) {
    // In this view column 17 opens a buy bar, 18 a sell bar, and 19 switches the row's robot after
    // a question.
    press(1, 17);
    ASSERT_EQ(bars, QStringList{QStringLiteral("%1 BUY 0").arg(scrips[0])});
    EXPECT_EQ(model().foreColor(1, 17), 16777215u);
    EXPECT_FALSE(model().picture(1, 17).isNull());
    press(2, 18);
    EXPECT_EQ(bars.last(), QStringLiteral("%1 SELL 0").arg(scrips[1]));

    answer = false;
    press(3, 19);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
              QStringLiteral("Confirmation!: Are you sure you want to start Zentor trading in GAMMA?"));
    EXPECT_FALSE(w.state.at(3).RobotTradeOn);
    // Copies of a pixmap share its cache key, so equal keys show that the cell holds the window's
    // start picture after the "No", without comparing pixels.
    EXPECT_EQ(model().picture(3, 19).cacheKey(), window->imgStartAct().cacheKey());
    answer = true;
    press(3, 19);
    EXPECT_TRUE(w.state.at(3).RobotTradeOn);
    EXPECT_TRUE(item("mnuStopALL")->isEnabled());

    // The "Advance" sub-tab's cells are no buttons.
    window->selectSubTab(QStringLiteral("Advance"));
    // Both counts are taken before the presses, so the checks below hold only if the same columns
    // neither ask nor open a bar here.
    const int asked = static_cast<int>(questions.size());
    const int opened = static_cast<int>(bars.size());
    press(1, 17);
    press(1, 19);
    EXPECT_EQ(questions.size(), asked);
    EXPECT_EQ(bars.size(), opened);
}

TEST_F(TradeManagerMenusTest, NetPositionButtonsOpenExitAndAverageBars) {
    open(scrips[1], kBuy);
    window->selectMainTab(QStringLiteral("NetPositions"));
    // The position was bought, so the button of column 17 carries the closing side as its text.
    ASSERT_EQ(model().text(1, 17), kSell);
    press(1, 17);
    press(1, 18);
    press(1, 19);
    // For a long position columns 17 and 19 both sell, with modes 0 and 1, while column 18 buys
    // more with mode 2.
    EXPECT_EQ(bars, (QStringList{QStringLiteral("%1 SELL 0").arg(scrips[1]),
                                 QStringLiteral("%1 BUY 2").arg(scrips[1]),
                                 QStringLiteral("%1 SELL 1").arg(scrips[1])}));
    EXPECT_EQ(model().picture(1, 19).cacheKey(), window->imgButtonSell().cacheKey());
    EXPECT_EQ(model().foreColor(1, 19), 16777215u);
}

// Unlike the tests that use the press helper, this one sends real mouse events through the
// viewport, so the grid's own hit testing and event handling are covered too.
TEST_F(TradeManagerMenusTest, APressOnExitWorksRightAfterTheViewsReload) {
    open(scrips[1], kBuy);
    window->selectMainTab(QStringLiteral("NetPositions"));
    // Wide enough to lay out column 19 inside the view; the cell's rectangle is checked before the
    // mouse is aimed at it.
    window->resize(1600, 400);
    window->show();
    // The view's reload leaves the table without a current cell, as every second's refresh does.
    grid().setCurrentIndex({});
    ASSERT_LT(grid().row(), 1);
    const QRect exitCell = grid().visualRect(grid().model()->index(1, 19));
    ASSERT_TRUE(exitCell.isValid());
    // visualRect answers in viewport coordinates while cellAt expects those of the grid, hence the
    // mapping. It proves that the click will land on row 1, column 19.
    ASSERT_EQ(grid().cellAt(grid().viewport()->mapTo(&grid(), exitCell.center())), std::make_pair(1, 19));
    QTest::mousePress(grid().viewport(), Qt::LeftButton, {}, exitCell.center());
    QTest::mouseRelease(grid().viewport(), Qt::LeftButton, {}, exitCell.center());
    EXPECT_EQ(bars, QStringList{QStringLiteral("%1 SELL 1").arg(scrips[1])});
}

TEST_F(TradeManagerMenusTest, StrategyClickAndDoubleClickBringTheRowsChartForward) {
    // Row 2 holds entry 2, whose chart handle is 500 + 2 = 502. A single click in column 15 shows
    // that chart and also activates it.
    grid().setCurrentCell(2, 15);
    menus->FlxOrders_Click();
    EXPECT_EQ(shownCharts, std::vector<std::int32_t>{502});
    EXPECT_EQ(activations, 1);

    grid().setCurrentCell(2, 14);  // beyond the double click's columns
    menus->FlxOrders_DblClick();
    EXPECT_EQ(shownCharts.size(), 1u);
    // Column 13 still reacts to the double click and 14 does not, which fixes the limit from both
    // sides.
    grid().setCurrentCell(2, 13);
    menus->FlxOrders_DblClick();
    EXPECT_EQ(shownCharts.size(), 2u);
    EXPECT_EQ(activations, 1);  // the double click leaves the active chart

    // The chart is looked up through the scrip number in column 1 and not through the row number,
    // so changing that text is enough to lose the chart. The status text still names the row's
    // symbol.
    model().setText(3, 1, QStringLiteral("77"));  // a scrip without an entry
    grid().setCurrentCell(3, 2);
    menus->FlxOrders_DblClick();
    EXPECT_EQ(w.statusBar.texts[1], QStringLiteral("Request to GAMMA chart not available."));
    EXPECT_EQ(shownCharts.size(), 2u);
}

// A key handler result of true means the key was used. Commands tied to one tab return false on
// the others, while F9 and F10 work from wherever the trader is.
TEST_F(TradeManagerMenusTest, FunctionKeysSwitchTabsAndRunCommands) {
    grid().setCurrentCell(1, 2);
    EXPECT_TRUE(key(Qt::Key_F3));
    EXPECT_EQ(window->SelectedTradeManagerTab(), QStringLiteral("OrderBook"));
    EXPECT_FALSE(key(Qt::Key_S, Qt::ControlModifier));  // only on the stock manager
    EXPECT_TRUE(key(Qt::Key_F8));
    EXPECT_EQ(window->SelectedTradeManagerTab(), QStringLiteral("NetPositions"));
    EXPECT_TRUE(key(Qt::Key_F11));
    EXPECT_EQ(window->SelectedTradeManagerTab(), QStringLiteral("PLReports"));

    EXPECT_TRUE(key(Qt::Key_F9));  // from any tab
    for (std::int32_t id = 1; id <= 3; ++id) EXPECT_TRUE(w.state.at(id).RobotTradeOn);
    EXPECT_FALSE(item("mnuStartALL")->isEnabled());
    EXPECT_TRUE(key(Qt::Key_F10));
    EXPECT_FALSE(w.state.at(1).RobotTradeOn);
    EXPECT_TRUE(item("mnuStartALL")->isEnabled());

    EXPECT_TRUE(key(Qt::Key_F4));
    EXPECT_EQ(window->SelectedTradeManagerTab(), QStringLiteral("StockManager"));
    grid().setCurrentCell(2, 2);
    // The modifiers must match exactly: Ctrl+S starts the robot of the current row, Shift+S stops
    // it, and both together do nothing.
    EXPECT_FALSE(key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(w.state.at(2).RobotTradeOn);
    EXPECT_TRUE(key(Qt::Key_S, Qt::ControlModifier));  // no question
    EXPECT_TRUE(w.state.at(2).RobotTradeOn);
    EXPECT_TRUE(key(Qt::Key_S, Qt::ShiftModifier));
    EXPECT_FALSE(w.state.at(2).RobotTradeOn);
    // Starting and stopping by key asks nothing, unlike a press on the robot cell.
    EXPECT_TRUE(questions.isEmpty());

    EXPECT_TRUE(key(Qt::Key_F1));
    // The current row is still 2, so F1 opens the buy bar for the second symbol.
    EXPECT_EQ(bars.last(), QStringLiteral("%1 BUY 0").arg(scrips[1]));
    EXPECT_FALSE(key(Qt::Key_Down));
    EXPECT_FALSE(key(Qt::Key_Return));
}

TEST_F(TradeManagerMenusTest, OrderBookShortcutsCancelAndDeleteButKeepOpenPositionsOnNo) {
    open(scrips[0], kBuy);
    // Initiated but not executed, unlike the ALPHA order above, so there is a pending order left
    // to cancel.
    const std::int32_t waiting =
        pipeline.OrderInitiation(scrips[1], kBuy, OrderKinds::Entry, OrderInitiators::System);
    window->selectMainTab(QStringLiteral("OrderBook"));
    EXPECT_FALSE(key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_TRUE(key(Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(pipeline.Requests().request(waiting).Status, OrderStatuses::Canceled);

    answers = {true, false};  // delete, but not the open position
    EXPECT_TRUE(key(Qt::Key_D, Qt::ControlModifier));
    // One question from the cancel, answered by the default, then two from the delete, which use
    // up the scripted answers.
    ASSERT_EQ(questions.size(), 3);
    EXPECT_TRUE(questions[2].contains(QStringLiteral("ALPHA BUY 25")));
    EXPECT_EQ(w.state.at(1).NetQty, 25);
    // Refusing the last question keeps the requests behind the open position, so the book is not
    // emptied.
    EXPECT_GT(pipeline.Requests().requestUpperBound(), 0);
    window->selectMainTab(QStringLiteral("NetPositions"));
    EXPECT_FALSE(key(Qt::Key_D, Qt::ControlModifier));  // the shortcut of the order book's menu only
}

TEST_F(TradeManagerMenusTest, RefreshLaysTheViewOutAgainAndSaveReportIsTitledByTab) {
    window->selectSubTab(QStringLiteral("Advance"));
    // Makes sure the sub-tab has another column count, otherwise the 20 after the refresh would
    // prove nothing.
    ASSERT_NE(model().cols(), 20);
    item("mnuRefreshTM")->trigger();  // the stock-manager columns, also under "Advance"
    EXPECT_EQ(model().cols(), 20);
    EXPECT_EQ(model().text(0, 10), QStringLiteral("Net Qty"));
    EXPECT_EQ(model().rows(), 4);
    EXPECT_TRUE(item("mnuSaveReportOM")->isEnabled());
    item("mnuSaveReportOM")->trigger();

    window->selectMainTab(QStringLiteral("OrderBook"));
    item("mnuSaveReportOB")->trigger();
    window->selectMainTab(QStringLiteral("NetPositions"));
    item("mnuSaveReportPL")->trigger();  // no report of the net positions
    window->selectMainTab(QStringLiteral("PLReports"));
    item("mnuSaveReportPL")->trigger();
    // Four items were triggered but three titles are expected. The PL item serves two tabs and
    // stays silent on the net positions.
    EXPECT_EQ(reports, (QStringList{QStringLiteral("Trade Manager"), QStringLiteral("Order Book"),
                                    QStringLiteral("PL Report")}));
}

// Without the report writer the three "&Save Report" items are greyed and choosing them does
// nothing; the other items of the same menus stay.
TEST(TradeManagerMenusWithoutWriter, SaveReportItemsAreGreyed) {
    TradeManagerWorld w;
    OrderPipeline pipeline(w.services);
    FrmTradeManager window(FrmTradeManagerServices{w.services, pipeline});
    TradeManagerMenusServices s;
    // The writer callback is left unset, and that alone decides whether the save items are
    // enabled.
    s.requestOrder = [](std::int32_t, const QString&, std::int32_t) {};
    new TradeManagerMenus(window, s);
    for (const char* name : {"mnuSaveReportOM", "mnuSaveReportOB", "mnuSaveReportPL"}) {
        QAction* a = window.menuItem(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(a->isEnabled()) << name;
        // Triggering a disabled action has no effect in Qt, so the unset callback is not reached.
        a->trigger();
    }
    for (const char* name : {"mnuRefreshTM", "mnuRefreshBook", "mnuRefreshPL", "mnuCancelALLOrder"})
        EXPECT_TRUE(window.menuItem(QString::fromLatin1(name))->isEnabled()) << name;
}

}  // namespace
}  // namespace zentor::test
