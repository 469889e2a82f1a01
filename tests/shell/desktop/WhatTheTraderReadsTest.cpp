// What the logged-in main window tells the trader, and where, at the screen sizes traders work on
// (the program is built for 1366 x 768 and 1600 x 1000, offscreen and on a display with a window
// manager): the order bar's product and its keys, the question that closes the robot's chart and the
// row it leaves, texts a narrow column cuts, the window restored from maximised, a chart in full
// screen, and the boxes' titles.

#include "tests/shell/desktop/DesktopSteps.h"

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/view/ChartView.h"
#include "marketdata/QuoteStore.h"
#include "monitors/panes/windows/FrmIndexWatch.h"
#include "orders/OrderPipeline.h"
#include "platform/grid/FlexGrid.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/windows/FrmSettingsRobotic.h"
#include "shell/MainMenu.h"
#include "shell/MdlStatusbar.h"
#include "shell/RobotTrading.h"
#include "shell/ShellWindows.h"
#include "shell/app/Workstation.h"
#include "shell/frmMsgBox.h"
#include "tests/shell/WorkspaceDialogHand.h"
#include "tests/support/PrintQString.h"
#include "trademanager/MdlRobotManager.h"
#include "trademanager/OrderPort.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"
#include "tradewindow/views/TradeCommands.h"
#include "tradewindow/windows/FrmTradeManager.h"
#include "tradewindow/windows/ManualOrderBar.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFontDatabase>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

using namespace zentor;

namespace {

using test::settleOnDesktop;
using test::settleUntil;

std::string readsOnScreen() {
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    return QStringLiteral("%1x%2 %3")
        .arg(size.width())
        .arg(size.height())
        .arg(QGuiApplication::platformName())
        .toStdString();
}

// The logged-in, maximised main window with NIFTY26DECFUT (scrip 1, an NFO index future in lots of
// 25 at 22300) in the trade manager, traded on paper by the robot timer.
struct ReadsDesk : test::LoggedInOnDesktop {
    std::int32_t entry = 0;
    FrmTradeManager* trades = nullptr;

    ReadsDesk() {
        QuoteStore& quotes = f.program->quotes();
        quotes.Recreate(1);
        SymbolRecord& s = *quotes.SymbolAt(1);
        s.ScripName = QStringLiteral("NIFTY");
        s.TradingSymbol = QStringLiteral("NIFTY26DECFUT");
        s.Exchange = QStringLiteral("NFO");
        s.InstrumentType = QStringLiteral("FUTIDX");
        s.Expiry = QStringLiteral("31-Dec-2026");
        s.SegmentEnabled = true;
        s.LotSize = 25;
        s.LotMultiplier = 1;
        s.LastPrice = 22300;
        TradeManagerState& state = f.program->tradeManager();
        state.TradingState = TradingStates::Paper;
        entry = main.robotTrading().robotManager().AddScripToTradeManager(1, false);
        trades = main.findChild<FrmTradeManager*>();
        // The pane shares its place with others: the trader brings it forward by its tab.
        QDockWidget* dock = nullptr;
        for (QWidget* w = trades; w && !dock; w = w->parentWidget()) dock = qobject_cast<QDockWidget*>(w);
        for (QTabBar* bar : main.findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
            for (int i = 0; i < bar->count(); ++i)
                if (dock && bar->tabData(i).value<quintptr>() == reinterpret_cast<quintptr>(dock))
                    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
        settleOnDesktop();
    }
    TradeManagerEntry& held() { return f.program->tradeManager().at(entry); }
    OrderPipeline& orders() { return main.robotTrading().orders(); }
    // The Stock Manager in front, filled by its timer; the row of the entry (0 when none).
    int stockManagerRow() {
        trades->selectMainTab(FrmTradeManager::KeyStockManager());
        trades->selectSubTab(FrmTradeManager::KeyBasic());
        trades->timTimer_RoboTrade_Timer();
        const grid::FlexGridModel& model = trades->gridModel();
        for (int row = 1; row < model.rows(); ++row)
            if (model.text(row, TradeGridColumns::EntryNo) == QString::number(entry)) return row;
        return 0;
    }
    // The trader's BUY or SELL button on the entry's row: the order bar it opens, or null.
    FrmOrderEntry* pressButton(const QString& side) {
        const int row = stockManagerRow();
        if (row < 1) return nullptr;
        const int col = side == QLatin1String("BUY") ? TradeGridColumns::Button1 : TradeGridColumns::Button2;
        Q_EMIT trades->FlxOrders().cellMousePressed(row, col, Qt::LeftButton, QPoint(10, 10));
        FrmOrderEntry& bar = main.OrderEntry();
        return bar.isVisible() ? &bar : nullptr;
    }
    // The trader's BUY or SELL placed from the order bar it opens; false when no bar showed.
    bool place(const QString& side) {
        FrmOrderEntry* bar = pressButton(side);
        if (bar) bar->CmdPlaceOrder()->click();
        return bar != nullptr;
    }
    // Each view of the trade manager in front in turn, filled by its timer.
    void throughTheViews(const std::function<void(const QString& view)>& check) {
        for (const QString& tab : {FrmTradeManager::KeyStockManager(), QStringLiteral("OrderBook"),
                                   QStringLiteral("NetPositions"), QStringLiteral("PLReports")}) {
            SCOPED_TRACE(tab.toStdString());
            trades->selectMainTab(tab);
            trades->timTimer_RoboTrade_Timer();
            settleOnDesktop();
            check(tab);
        }
    }
    // Two seconds of the main window's robot timer: the queued order fills on paper.
    void robotSeconds() {
        for (int i = 0; i < 2; ++i) {
            f.clock->advance(std::chrono::seconds(1));
            QMetaObject::invokeMethod(main.Timer_RoboTrade(), "timeout", Qt::DirectConnection);
        }
    }
    // The trading settings window, the segment's product chosen and applied, as the trader does it.
    void applyProduct(const char* list, const QString& product) {
        FrmSettingsRobotic& window = main.SettingsRobotic();
        window.ShowSettings();
        auto* box = window.findChild<QComboBox*>(QLatin1String(list));
        ASSERT_NE(box, nullptr);
        int tab = -1;
        for (QWidget* w = box; w != nullptr && w != &window; w = w->parentWidget())
            if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
                stack && stack->indexOf(w) >= 0)
                tab = stack->indexOf(w);
        if (tab >= 0) window.SelectTab(tab);
        const int index = box->findText(product);
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
        // "Update successfully" is told in a box the trader answers.
        QTimer::singleShot(0, [this] {
            FrmMsgBoxWindow* told = main.msgBox().window();
            if (told && !told->buttons().empty()) told->buttons().front()->click();
        });
        window.findChild<QPushButton*>(QStringLiteral("CmdRoboticApply"))->click();
        window.CmdOk_Click();
        settleOnDesktop();
    }
    // An NRML short of 50 on paper: the trader's SELL placed from the order bar and filled.
    void sellShort() {
        f.program->robotSettings().NfoProductType = QStringLiteral("NRML");
        held().Quantity = 50;
        ASSERT_TRUE(place(QStringLiteral("SELL")));
        robotSeconds();
        ASSERT_EQ(held().NetQty, 50);
        ASSERT_EQ(held().NetSide, QStringLiteral("SELL"));
    }
};

// The product of the newest request of the pipeline.
QString newestProduct(OrderPipeline& orders) {
    const OrderRequestState& requests = orders.Requests();
    return requests.requestUpperBound() > 0 ? requests.request(requests.requestUpperBound()).ProductType
                                            : QString();
}

// ---- The order bar

// An NRML short held on paper, the trader sets the NFO product to MIS: the bar of a part exit (and of
// an addition) shows NRML, the product the order goes with, and the order goes NRML.
TEST(TraderReads, TheOrderBarShowsTheProductItsOrderGoesWith) {
    ReadsDesk d;
    SCOPED_TRACE(readsOnScreen());
    ASSERT_GT(d.entry, 0);
    d.sellShort();
    EXPECT_EQ(newestProduct(d.orders()), QStringLiteral("NRML"));
    d.applyProduct("ComNFOProductType", QStringLiteral("MIS"));
    ASSERT_EQ(d.f.program->robotSettings().NfoProductType, QStringLiteral("MIS"));

    d.held().Quantity = 25;  // the trader's Qty: a part of the position
    for (const char* side : {"SELL", "BUY"}) {
        SCOPED_TRACE(side);
        FrmOrderEntry* bar = d.pressButton(QLatin1String(side));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->box(QStringLiteral("txtProdType"))->text(), QStringLiteral("NRML"));
        bar->CmdPlaceOrder()->click();
        EXPECT_EQ(newestProduct(d.orders()), QStringLiteral("NRML")) << "the order goes as the bar said";
        d.robotSeconds();
    }
    EXPECT_EQ(d.held().NetQty, 50) << "sold 25 more, bought 25 back";
    // Flat, the next opening takes the product the settings give.
    d.held().Quantity = 50;
    FrmOrderEntry* bar = d.pressButton(QStringLiteral("BUY"));
    ASSERT_NE(bar, nullptr);
    bar->CmdPlaceOrder()->click();
    d.robotSeconds();
    ASSERT_EQ(d.held().NetQty, 0);
    bar = d.pressButton(QStringLiteral("BUY"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->box(QStringLiteral("txtProdType"))->text(), QStringLiteral("MIS"));
    bar->reject();
}

// F1 and F2 in the trade manager open the bar with the keys in it: Esc drops the order and Enter
// places it, with no click first.
TEST(TraderReads, F1AndF2GiveTheOrderBarTheKeys) {
    ReadsDesk d;
    SCOPED_TRACE(readsOnScreen());
    ASSERT_GT(d.entry, 0);
    d.held().Quantity = 25;
    const int row = d.stockManagerRow();
    ASSERT_GT(row, 0);
    grid::FlexGrid& grid = d.trades->FlxOrders();
    FrmOrderEntry& bar = d.main.OrderEntry();
    for (const auto& [key, answer] :
         {std::pair{Qt::Key_F1, Qt::Key_Escape}, std::pair{Qt::Key_F2, Qt::Key_Return}}) {
        SCOPED_TRACE(answer == Qt::Key_Escape ? "F1, then Esc" : "F2, then Enter");
        const std::int32_t before = d.orders().Requests().requestUpperBound();
        d.main.activateWindow();
        grid.setCurrentCell(row, TradeGridColumns::ScripName);
        grid.setFocus();
        settleOnDesktop();
        QTest::keyClick(&grid, key);
        settleOnDesktop();
        ASSERT_TRUE(bar.isVisible());
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused && (focused == &bar || bar.isAncestorOf(focused)))
            << "the keys go to " << (focused ? focused->objectName().toStdString() : std::string("nothing"));
        QTest::keyClick(focused ? focused : &grid, answer);
        settleOnDesktop();
        EXPECT_FALSE(bar.isVisible());
        EXPECT_EQ(d.orders().Requests().requestUpperBound(), before + (answer == Qt::Key_Return ? 1 : 0));
        if (bar.isVisible()) bar.reject();
    }
}

// ---- The robot's chart closed with a position open

// The chart's "&Close Chart" asks knowing what becomes of the position: it stays open on paper and no
// strategy manages it. Once closed, the trade manager's row names no strategy of the closed chart.
TEST(TraderReads, ClosingTheRobotsChartSaysWhatBecomesOfItsPosition) {
    ReadsDesk d;
    SCOPED_TRACE(readsOnScreen());
    ASSERT_GT(d.entry, 0);
    // The robot's chart of the scrip, bound to its entry and running its strategy.
    d.main.windows().OpenChart(0);
    const auto charts = d.main.windows().LoadedCharts();
    ASSERT_FALSE(charts.empty());
    FrmChart* form = d.main.chartDesk().FormByHandle(charts.back().handle);
    ASSERT_NE(form, nullptr);
    form->timTimer()->stop();
    form->chartWindow().Tag = QStringLiteral("1");
    form->chartWindow().scrip.ScripID = 1;
    form->chartWindow().scrip.CompCode = 1;
    form->chartWindow().scrip.TradeManagerID = d.entry;
    d.held().ChartHwnd = static_cast<std::int32_t>(form->hWnd());
    d.held().ChartStrategy = QStringLiteral("Dynamic");
    d.held().ChartStrategyID = 6;
    d.held().RobotTradeOn = true;
    d.sellShort();
    const int row = d.stockManagerRow();
    ASSERT_GT(row, 0);
    ASSERT_EQ(d.trades->gridModel().text(row, TradeGridColumns::Strategy), QStringLiteral("Dynamic"));

    QString question;
    QTimer::singleShot(0, [&] {
        FrmMsgBoxWindow* box = d.main.msgBox().window();
        if (!box) return;
        question = box->message()->text();
        for (QPushButton* b : box->buttons())
            if (b->text() == QLatin1String("&Yes")) b->click();
    });
    form->menu().action(QStringLiteral("mnuCloseChart"))->trigger();
    QApplication::processEvents();
    settleOnDesktop();
    EXPECT_TRUE(question.startsWith(QStringLiteral("Are you sure to close '"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("SELL 50 NIFTY26DECFUT stays open on paper")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("no strategy manages it"))) << question.toStdString();
    ASSERT_TRUE(d.main.windows().LoadedCharts().size() < charts.size()) << "the chart closed";

    const int after = d.stockManagerRow();
    ASSERT_GT(after, 0) << "the entry stays for its position";
    EXPECT_EQ(d.held().NetQty, 50);
    EXPECT_EQ(d.trades->gridModel().text(after, TradeGridColumns::Strategy), QStringLiteral("Robotic"))
        << "the row names the closed chart's strategy";
}

// ---- Texts a narrow column cuts

// The pane that draws the grid's fixed rows (its headers) above the scrolling cells.
QTableView* headerPaneOf(grid::FlexGrid& grid) {
    const QRect header = grid.horizontalHeader()->geometry();
    for (QTableView* pane : grid.findChildren<QTableView*>(QString(), Qt::FindDirectChildrenOnly))
        if (pane->isVisible() && pane->geometry() == header) return pane;
    return nullptr;
}

// The text the mouse over a cell of the grid shows as its tip; empty when none shows.
QString tipOver(grid::FlexGrid& grid, int row, int col) {
    // The tip of the cell before goes first (it fades out rather than at once).
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) return QStringLiteral("(a tip stays)");
    QTableView* view = &grid;
    if (row < grid.gridModel().fixedRows()) view = headerPaneOf(grid);
    if (!view) return {};
    const QRect cell = view->visualRect(view->model()->index(row, col));
    if (!cell.isValid()) return {};
    QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(view->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Every shown cell of the grid whose text its column cuts short reads whole under the mouse; a text
// shown whole has no tip.
void expectCutTextsReadWhole(grid::FlexGrid& grid) {
    const grid::FlexGridModel& model = grid.gridModel();
    for (int row = 0; row < model.rows(); ++row) {
        if (model.rowHidden(row)) continue;
        for (int col = 0; col < model.cols(); ++col) {
            if (grid.isColumnHidden(col) || grid.columnWidth(col) <= 0) continue;
            const QModelIndex index = grid.model()->index(row, col);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            // The item view keeps a margin on each side and lays the text out in fractions of a pixel.
            const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
            const QFontMetricsF metrics(index.data(Qt::FontRole).value<QFont>());
            if (std::ceil(metrics.horizontalAdvance(text)) + 2 * margin <= grid.columnWidth(col)) {
                if (row == 0) {
                    EXPECT_EQ(tipOver(grid, row, col), QString()) << text.toStdString();
                }
                continue;
            }
            EXPECT_EQ(tipOver(grid, row, col), text) << "\"" << text.toStdString() << "\" cut in column "
                                                     << col << " (" << grid.columnWidth(col) << " px)";
        }
    }
}

// The trade manager's Stock Manager with a paper position and an order working (its Trend column),
// and its Order Book (Int.By "Customer", Time): what a column cuts short reads whole under the mouse.
// Connected to the broker, the side tab "Advance" still shows whole.
TEST(TraderReads, ATextItsColumnCutsReadsWholeUnderTheMouse) {
    ReadsDesk d;
    SCOPED_TRACE(readsOnScreen());
    ASSERT_GT(d.entry, 0);
    d.sellShort();
    // A second sale placed and not yet filled: the Trend column reads "WAITS: ORDER WORKING".
    ASSERT_TRUE(d.place(QStringLiteral("SELL")));
    ASSERT_EQ(d.trades->gridModel().text(d.stockManagerRow(), 8), QStringLiteral("WAITS: ORDER WORKING"));
    d.throughTheViews([&](const QString&) { expectCutTextsReadWhole(d.trades->FlxOrders()); });

    d.trades->selectMainTab(FrmTradeManager::KeyStockManager());
    d.main.robotTrading().robotManager().SetTradeServiceState(1);
    settleOnDesktop();
    EXPECT_EQ(d.trades->tbsConfiguration().tabText(1), QStringLiteral("Advance"));
    // Each caption of the side tabs: its box (the caption's length and the font's height, in the
    // middle of its tab) inside its tab, on the part of the strip nothing covers.
    QTabBar& side = d.trades->tbsConfiguration();
    const bool sideways = side.shape() == QTabBar::RoundedWest || side.shape() == QTabBar::RoundedEast;
    const QRegion seen = side.visibleRegion();
    for (int i = 0; i < side.count(); ++i) {
        const QRect tab = side.tabRect(i);
        const QSize text(side.fontMetrics().horizontalAdvance(side.tabText(i)), side.fontMetrics().height());
        QRect caption(QPoint(), sideways ? text.transposed() : text);
        caption.moveCenter(tab.center());
        EXPECT_TRUE(tab.contains(caption))
            << "\"" << side.tabText(i).toStdString() << "\" longer than its tab";
        EXPECT_TRUE((QRegion(caption) - seen).isEmpty())
            << "\"" << side.tabText(i).toStdString()
            << "\" cut after the connect: " << (QRegion(caption) - seen).boundingRect().height() << " px";
    }
}

// Each view of the trade manager, its P/L Reports with a booked row among them: every header stands
// over its column, the last one too, which the view stretches to the grid's width.
TEST(TraderReads, EveryHeaderStandsOverItsValues) {
    ReadsDesk d;
    SCOPED_TRACE(readsOnScreen());
    ASSERT_GT(d.entry, 0);
    d.sellShort();
    ASSERT_TRUE(d.place(QStringLiteral("BUY")));
    d.robotSeconds();
    ASSERT_EQ(d.held().NetQty, 0);
    grid::FlexGrid& grid = d.trades->FlxOrders();
    d.throughTheViews([&](const QString&) {
        QTableView* headers = headerPaneOf(grid);
        ASSERT_NE(headers, nullptr);
        for (int col = 0; col < grid.gridModel().cols(); ++col) {
            if (grid.isColumnHidden(col) || grid.columnWidth(col) <= 0) continue;
            EXPECT_EQ(headers->columnViewportPosition(col), grid.columnViewportPosition(col))
                << "\"" << grid.gridModel().text(0, col).toStdString() << "\"";
            EXPECT_EQ(headers->columnWidth(col), grid.columnWidth(col))
                << "\"" << grid.gridModel().text(0, col).toStdString() << "\" is "
                << headers->columnWidth(col) << " px wide over values " << grid.columnWidth(col)
                << " px wide";
        }
    });
}

// ---- Texts read whole, by their size

// A day's rows as the trader has them: the robot's paper short of NIFTY26DECFUT with a part bought
// back (a P/L row) and a sale still working; an option with a long name held beside it, its strategy
// and its trend; and the broker's orders of the morning taken in after a restart, complete and
// cancelled, the trader's, of a contract the broker's master dates "31DEC2026".
void fillADaysRows(ReadsDesk& d) {
    d.sellShort();
    d.held().Quantity = 25;
    ASSERT_TRUE(d.place(QStringLiteral("BUY")));
    d.robotSeconds();
    ASSERT_EQ(d.held().NetQty, 25);
    ASSERT_TRUE(d.place(QStringLiteral("SELL")));  // working: "WAITS: ORDER WORKING"
    d.held().ChartStrategy = QStringLiteral("Dynamic");
    d.held().ChartPrvInterval = 15;

    // An option with a long name beside it, in the robot's hands on paper.
    test::holdTwoEntries(d.main);
    auto& entries = d.f.program->tradeManager().TradeManagerEntries;
    TradeManagerEntry& option = entries[entries.size() - 2];
    ASSERT_EQ(option.TradingSymbol, QStringLiteral("BANKNIFTY26DEC47800CE"));
    option.Expiry = QStringLiteral("31DEC2026");
    option.TrendText = QStringLiteral("PAPER: BUY 75 @ 22276.45");

    OrderRequestState& requests = d.orders().Requests();
    const struct {
        const char* side;
        const char* status;
        double price;
        double number;
    } morning[] = {{"BUY", "COMPLETE", 412.35, 26010500012345.0},
                   {"SELL", "CANCELED", 468.9, 26010500012388.0},
                   {"BUY", "REJECTED", 401.05, 26010500012391.0}};
    for (const auto& m : morning) {
        OrderRequest& r = requests.request(requests.appendRequest());
        r.OrderDate = QStringLiteral("05/01/2026 09:16:02");
        r.ScripID = 2;
        r.ScripName = r.TradingSymbol = QStringLiteral("BANKNIFTY26DEC47800CE");
        r.Exchange = QStringLiteral("NFO");
        r.InstName = QStringLiteral("OPTIDX");
        r.ExpiryDate = QStringLiteral("31DEC2026");
        r.OptionType = QStringLiteral("CE");
        r.StrikePrice = QStringLiteral("47800");
        r.LotSize = 30;
        r.LotMultiplier = 1;
        r.BuySell = QLatin1String(m.side);
        r.Quantity = 30;
        r.OrderPrice = m.price;
        r.BrokerOrderNo = m.number;
        r.Status = QLatin1String(m.status);
        r.RejectReason = QStringLiteral("RMS:Margin Exceeds,Required:123456.78, Available:23456.78");
        r.InitiatedBy = OrderInitiators::Customer;
        r.MadeInState = TradingStates::Live;
        r.Completed = true;
    }
}

// The text the item view shows of `text` in `room` pixels: the text, or its beginning and "...".
QString shownIn(const QFontMetricsF& metrics, const QString& text, int room) {
    return metrics.elidedText(text, Qt::ElideRight, room);
}

// Every header and every text of a shown row stands whole in its column, where the item view would
// end it in "..."; a column beyond the grid's right edge is brought into view by its scroll bar.
void expectEveryTextWhole(grid::FlexGrid& grid) {
    const grid::FlexGridModel& model = grid.gridModel();
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    int columnsEnd = 0;
    int shownColumns = 0;
    for (int col = 0; col < model.cols(); ++col) {
        if (grid.isColumnHidden(col) || grid.columnWidth(col) <= 0) continue;
        ++shownColumns;
        const int width = grid.columnWidth(col);
        columnsEnd = std::max(columnsEnd, grid.columnViewportPosition(col) + grid.horizontalScrollBar()->value() + width);
        for (int row = 0; row < model.rows(); ++row) {
            if (model.rowHidden(row)) continue;
            const QModelIndex index = grid.model()->index(row, col);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            // The item view lays the text out in fractions of a pixel and elides what runs past.
            const QFontMetricsF metrics(index.data(Qt::FontRole).value<QFont>());
            EXPECT_LE(std::ceil(metrics.horizontalAdvance(text)) + 2 * margin, width)
                << (row == 0 ? "the header \"" : "\"") << text.toStdString() << "\" of column \""
                << model.text(0, col).toStdString() << "\" reads \""
                << shownIn(metrics, text, width - 2 * margin).toStdString() << "\" (" << width << " px)";
        }
    }
    EXPECT_GT(shownColumns, 10);
    EXPECT_LE(columnsEnd, grid.viewport()->width() + grid.horizontalScrollBar()->maximum())
        << "the last columns lie past the grid's reach";
}

// With a day's rows, on the screen traders work on: every view of the trade manager (the Stock
// Manager, its "Advance" view, the Order Book's completed and refused orders, the Net Positions and
// the P/L Reports) shows each header and each text whole, the broker's orders taken in among them
// ("31DEC2026", "COMPLETE", "CANCELED", "Customer"). (At 1366 pixels they read "S...", "Start/St...",
// "31D...", "Dyna...", "COMPL..." where the columns were squeezed into the grid's width.)
TEST(TraderReads, EveryTextOfTheTradeManagersViewsShowsWhole) {
    ReadsDesk d;
    SCOPED_TRACE(readsOnScreen());
    ASSERT_GT(d.entry, 0);
    ASSERT_NO_FATAL_FAILURE(fillADaysRows(d));
    FrmTradeManager& trades = *d.trades;
    const struct {
        QString tab;
        QString sub;
    } views[] = {{FrmTradeManager::KeyStockManager(), FrmTradeManager::KeyBasic()},
                 {FrmTradeManager::KeyStockManager(), FrmTradeManager::KeyAdvance()},
                 {FrmTradeManager::KeyOrderBook(), FrmTradeManager::KeyBasic()},
                 {FrmTradeManager::KeyOrderBook(), FrmTradeManager::KeyAdvance()},
                 {FrmTradeManager::KeyNetPositions(), FrmTradeManager::KeyBasic()},
                 {FrmTradeManager::KeyPLReports(), FrmTradeManager::KeyBasic()}};
    for (const auto& view : views) {
        SCOPED_TRACE(QString(view.tab + QLatin1Char(' ') + view.sub).toStdString());
        trades.selectMainTab(view.tab);
        trades.selectSubTab(view.sub);
        trades.timTimer_RoboTrade_Timer();
        settleOnDesktop();
        ASSERT_TRUE(trades.FlxOrders().isVisible());
        expectEveryTextWhole(trades.FlxOrders());
    }
    // The rows the views were given are there to be read.
    trades.selectMainTab(FrmTradeManager::KeyOrderBook());
    const grid::FlexGridModel& book = trades.gridModel();
    bool takenIn = false;
    for (int row = 1; row < book.rows(); ++row)
        takenIn = takenIn || (!book.rowHidden(row) && book.text(row, 5) == QLatin1String("31DEC2026") &&
                              book.text(row, 14) == QLatin1String("COMPLETE") &&
                              book.text(row, 16) == QLatin1String("Customer"));
    EXPECT_TRUE(takenIn);
}

// The trader's order from the order bar tells on the status bar's first panel in red; a line longer
// than the panel is wide shows whole there, in lines, within the bar, not only under the mouse.
TEST(TraderReads, TheStatusBarsFirstPanelShowsALongLineWhole) {
    ReadsDesk d;
    SCOPED_TRACE(readsOnScreen());
    ASSERT_GT(d.entry, 0);
    d.held().Quantity = 50;
    ASSERT_TRUE(d.place(QStringLiteral("SELL")));
    settleOnDesktop();
    auto* bar = d.main.findChild<StatusBar*>(QStringLiteral("StatusBar"));
    ASSERT_NE(bar, nullptr);
    StatusPanel* first = bar->panel(1);
    ASSERT_NE(first, nullptr);
    const QString line = first->text();
    ASSERT_TRUE(line.startsWith(QStringLiteral("Request to SELL NIFTY26DECFUT"))) << line.toStdString();
    // A longer line of the pipeline, as a refused order's reason makes it.
    const QString refused = line + QStringLiteral(" The broker refused it: RMS:Margin Exceeds, Required: 1,23,456.78, "
                                                  "Available: 23,456.78 for the NRML product of NFO.");
    for (const QString& text : {line, refused}) {
        SCOPED_TRACE(text.toStdString());
        d.main.statusbar().SetPanelText(1, text);
        settleOnDesktop();
        ASSERT_EQ(first->text(), text);
        // The text in the panel's room, less the room the panel keeps each side of it, broken into
        // lines at the spaces, stands inside the panel, no line wider than it; the panel inside the bar, the bar inside
        // the window and on the screen.
        const QRect room = first->contentsRect().adjusted(3, 0, -3, 0);
        const QFontMetrics metrics(first->font());
        const QRect lines = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, text);
        EXPECT_LE(lines.width(), room.width());
        EXPECT_LE(lines.height(), room.height())
            << "the panel is " << room.width() << " x " << room.height() << " px; its text needs "
            << lines.height() << " px in lines, " << metrics.horizontalAdvance(text) << " px in one";
        EXPECT_TRUE(bar->rect().contains(QRect(first->mapTo(bar, QPoint(0, 0)), first->size())));
        EXPECT_TRUE(d.main.rect().contains(QRect(bar->mapTo(&d.main, QPoint(0, 0)), bar->size())));
        EXPECT_TRUE((QRegion(room) - first->visibleRegion()).isEmpty()) << "covered";
    }
    d.main.statusbar().SetPanelText(1, QString());
    settleOnDesktop();
    EXPECT_EQ(bar->height(), qRound(400.0 / 15)) << "back to one line's height";
}

// ---- The main window and a chart on the screen

// The trader un-maximises the main window: it lies whole on the screen's free area, its title bar
// clear of the index ticker.
TEST(TraderReads, TheWindowRestoredFromMaximisedLiesOnTheScreen) {
    test::LoggedInOnDesktop d;
    SCOPED_TRACE(readsOnScreen());
    d.main.showNormal();
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    settleUntil([&] { return !d.main.isMaximized() && free.contains(d.main.frameGeometry()); });
    // The window manager's own restored size can come after a first size of Qt's.
    settleOnDesktop();
    settleOnDesktop();
    settleUntil([&] { return !d.main.isMaximized() && free.contains(d.main.frameGeometry()); });
    const QRect frame = d.main.frameGeometry();
    EXPECT_FALSE(d.main.isMaximized());
    EXPECT_TRUE(free.contains(frame))
        << "the window " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << " on " << free.width() << "x" << free.height();
    if (FrmIndexWatch* ticker = d.main.IndexWatchWindow(); ticker && ticker->isVisible()) {
        const QRect titleBar(frame.topLeft(), QPoint(frame.right(), d.main.geometry().top() + 1));
        EXPECT_FALSE(ticker->frameGeometry().intersects(titleBar))
            << "the ticker (" << ticker->frameGeometry().bottom() << ") over the title bar ("
            << titleBar.top() << ")";
    }
    d.main.showMaximized();
    settleOnDesktop();
}

// The chart's context menu offers "&Normal Screen": the chart fills the screen.
bool readsInFullScreen(FrmChart& form) {
    return form.menu().action(QStringLiteral("mnuFullScreen"))->text() == QLatin1String("&Normal Screen");
}

// Ctrl+F's full screen, pressed in the chart the trader clicked: the chart lies below the index
// ticker, its top whole, and has the keys, so the trader's next Esc gives the screen back at once:
// the chart docked where it was, in front of the Browser's empty tab stacked with it, and still
// taking the keys. Offscreen, where no window manager moves the focus, the chart's menu goes there
// and back.
TEST(TraderReads, AFullScreenChartLiesBelowTheTickerAndEscGivesTheScreenBack) {
    test::LoggedInOnDesktop d;
    SCOPED_TRACE(readsOnScreen());
    const bool keys = QGuiApplication::platformName() == QLatin1String("xcb");
    FrmChart* form = d.main.chartDesk().ActiveChartForm();
    if (!form) {
        d.main.menu().action(QStringLiteral("mnuChart"))->trigger();
        settleOnDesktop();
        form = d.main.chartDesk().ActiveChartForm();
    }
    ASSERT_NE(form, nullptr);
    FrmIndexWatch* ticker = d.main.IndexWatchWindow();
    ASSERT_TRUE(ticker && ticker->isVisible()) << "the login shows the ticker";
    QDockWidget* dock = nullptr;
    for (QWidget* w = form; w && !dock; w = w->parentWidget()) dock = qobject_cast<QDockWidget*>(w);
    ASSERT_NE(dock, nullptr);
    ASSERT_FALSE(dock->isFloating());
    auto* browser = d.main.findChild<QDockWidget*>(QStringLiteral("FrmBrowser"));
    ASSERT_TRUE(browser && d.main.tabifiedDockWidgets(dock).contains(browser))
        << "the login stacks the Browser on the chart";
    ASSERT_TRUE(test::inFrontOfItsTabs(d.main, form));
    QAction* fullScreen = form->menu().action(QStringLiteral("mnuFullScreen"));

    const auto chartHasTheKeys = [&] { return form->isAncestorOf(QApplication::focusWidget()); };
    if (keys) {
        QTest::mouseClick(form->StockChart(), Qt::LeftButton, Qt::NoModifier, form->StockChart()->rect().center());
        ASSERT_TRUE(settleUntil(chartHasTheKeys)) << "the trader's click gives the chart the keys";
        test::pressWhereTheKeysGo(Qt::Key_F, Qt::ControlModifier);
    } else {
        fullScreen->trigger();
    }
    settleOnDesktop();
    ASSERT_TRUE(readsInFullScreen(*form));
    ASSERT_TRUE(dock->isFloating());
    const QRect chart(form->StockChart()->mapToGlobal(QPoint(0, 0)), form->StockChart()->size());
    EXPECT_FALSE(ticker->frameGeometry().intersects(chart))
        << "the ticker (to " << ticker->frameGeometry().bottom() << ") over the chart (from " << chart.top()
        << ")";
    EXPECT_GE(dock->frameGeometry().height(), QGuiApplication::primaryScreen()->geometry().height() * 9 / 10)
        << "the chart fills the screen";

    if (keys) {
        EXPECT_TRUE(settleUntil(chartHasTheKeys)) << "the full-screen chart has the keys";
        test::pressWhereTheKeysGo(Qt::Key_Escape);
    } else {
        fullScreen->trigger();
    }
    settleOnDesktop();
    EXPECT_FALSE(readsInFullScreen(*form)) << "the screen given back";
    EXPECT_FALSE(dock->isFloating()) << "back in its place";
    EXPECT_TRUE(d.main.tabifiedDockWidgets(dock).contains(browser)) << "among its tabs again";
    EXPECT_TRUE(test::inFrontOfItsTabs(d.main, form)) << "the chart in front, not the Browser";
    EXPECT_FALSE(test::inFrontOfItsTabs(d.main, browser));
    if (keys) {
        EXPECT_TRUE(settleUntil(chartHasTheKeys)) << "the chart keeps the keys";
    }
}

// The toolbar band after the login: every row one button high, the colour palette's as high as the
// others, so no row stands taller than its toolbars and leaves an empty band beside them.
TEST(TraderReads, TheToolbarBandsRowsAreOneButtonHigh) {
    test::LoggedInOnDesktop d;
    SCOPED_TRACE(readsOnScreen());
    int toolbarHeight = 0;
    std::vector<QDockWidget*> band;
    for (QDockWidget* dock : d.main.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!dock->objectName().startsWith(QLatin1String("FrmToolbar")) || !dock->isVisible() ||
            dock->isFloating() || d.main.dockWidgetArea(dock) != Qt::TopDockWidgetArea)
            continue;
        band.push_back(dock);
        if (dock->objectName() == QLatin1String("FrmToolbarStandard")) toolbarHeight = dock->height();
    }
    ASSERT_GT(toolbarHeight, 0);
    ASSERT_GE(band.size(), 4u);
    bool palette = false;
    for (QDockWidget* dock : band) {
        palette = palette || dock->objectName() == QLatin1String("FrmToolbarColors");
        EXPECT_EQ(dock->height(), toolbarHeight)
            << dock->objectName().toStdString() << " is " << dock->height()
            << " px high in a band of toolbars " << toolbarHeight << " px high";
    }
    EXPECT_TRUE(palette) << "the login shows the colour palette in the band";
}

// ---- Titles and headers

// The box that says a workspace was saved ("Save Worksapce...") is as wide as its title needs: the
// caption in the title bar's bold face, the window's icon and the window manager's buttons, each
// about as wide as the bar is high.
TEST(TraderReads, TheSaveWorkspaceBoxShowsItsTitleWhole) {
    // The fonts the program registers at its start, the application's font put back afterwards.
    struct InProgramFonts {
        QFont kept = QApplication::font();
        int registered = RegisterDesktopFonts();
        ~InProgramFonts() { QApplication::setFont(kept); }
    } fonts;
    test::LoggedInOnDesktop d;
    SCOPED_TRACE(readsOnScreen());
    QString title;
    int width = 0;
    int need = 0;
    QTimer hand;
    int waited = 0;  // the hand's turns since the box showed: a box the window manager never frames is answered too
    QObject::connect(&hand, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        const bool framed = box->frameGeometry().height() > box->geometry().height();
        if (QGuiApplication::platformName() == QLatin1String("xcb") && !framed && ++waited < 250) return;
        title = box->windowTitle();
        QFont face = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        face.setBold(true);
        const int bar = framed ? box->geometry().top() - box->frameGeometry().top()
                               : std::max(box->style()->pixelMetric(QStyle::PM_TitleBarHeight),
                                          QFontMetrics(face).height() + 10);
        width = box->frameGeometry().width();
        need = QFontMetrics(face).horizontalAdvance(title) + 4 * bar;
        box->accept();
    });
    hand.start(20);
    ASSERT_TRUE(test::saveWorkspace(d.main, QStringLiteral("at the desk")));
    hand.stop();
    EXPECT_EQ(title, QStringLiteral("Save Worksapce..."));
    EXPECT_GE(width, need) << "the box is " << width << " px wide";
}

}  // namespace
