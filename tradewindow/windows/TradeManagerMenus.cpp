/*
 * Turns the mouse, key and menu events of the trade manager window into trade commands and gives
 * those commands their access to the window. The constructor builds the TradeCommands object with
 * this object as both its reader and its host, then attaches the grid signals, the key hook and
 * the menu items. A mouse press first moves the grid's current cell; the handlers then read row
 * and column back from the grid, so that order matters. Robot commands run from here are followed
 * by syncRobotMenus, which brings the start-all and stop-all items into line with the commands'
 * state.
 */
#include "tradewindow/windows/TradeManagerMenus.h"

#include "platform/BasicError.h"
#include "platform/grid/FlexGrid.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>

namespace zentor {

namespace {
namespace Col = TradeGridColumns;
// The two words serve twice: as the captions that button cells are compared with and as the side
// handed to the commands. The grid's captions and these constants must therefore stay identical.
const QString kBuy = QStringLiteral("BUY");
const QString kSell = QStringLiteral("SELL");
constexpr grid::Colour kWhite = 16777215;

// A step of the mouse-down handler that fails is skipped; the handler goes on.
template <typename F>
void skipOnFailure(F&& step) {
    // Only BasicError is absorbed; other exceptions pass through. Whatever the step had already
    // changed stays changed.
    try {
        step();
    } catch (const BasicError&) {
    }
}
}  // namespace

TradeManagerMenus::TradeManagerMenus(FrmTradeManager& window, TradeManagerMenusServices services)
    : QObject(&window), window_(window), services_(std::move(services)) {
    // The two bases are private, and make_unique would have to convert outside this class, where
    // that is not allowed; the casts make the conversion here. The object must exist before
    // connectMenus, which binds the menu items to it.
    commands_ = std::make_unique<TradeCommands>(window.services().tm, window.services().orders,
                                                static_cast<const TradeGridReader&>(*this),
                                                static_cast<TradeCommandHost&>(*this));
    grid::FlexGrid& grid = window_.FlxOrders();
    connect(&grid, &grid::FlexGrid::cellMousePressed, this,
            [this](int row, int col, Qt::MouseButton button, const QPoint& pos) {
                FlxOrders_MouseDown(row, col, button, pos);
            });
    connect(&grid, &grid::FlexGrid::cellClicked, this, [this](int, int) { FlxOrders_Click(); });
    connect(&grid, &grid::FlexGrid::cellDoubleClicked, this, [this](int, int) { FlxOrders_DblClick(); });
    // The returned bool tells the window whether the key was handled. This is a stored function
    // and not a connection, so Qt does not remove it when this object goes.
    window_.hooks().gridKeyDown = [this](QKeyEvent& event) {
        return FlxOrders_KeyDown(event.key(), event.modifiers());
    };
    connectMenus();
}

TradeManagerMenus::~TradeManagerMenus() = default;

// ---- What the commands read of the window

QString TradeManagerMenus::SelectedTab() const { return window_.SelectedTradeManagerTab(); }
QString TradeManagerMenus::SelectedSubTab() const { return window_.SelectedConfigurationTab(); }
int TradeManagerMenus::Rows() const { return window_.FlxOrders().gridModel().rows(); }
int TradeManagerMenus::CurrentRow() const { return window_.FlxOrders().row(); }
// Cells outside the grid raise a BasicError instead of returning an empty text. The handlers count
// on that: skipOnFailure drops the step, and trappedKey shows the error.
QString TradeManagerMenus::Text(int row, int col) const {
    const grid::FlexGridModel& model = window_.FlxOrders().gridModel();
    if (row < 0 || row >= model.rows() || col < 0 || col >= model.cols())
        throw BasicError::subscriptOutOfRange();
    return model.text(row, col);
}

// ---- What the commands need of the window

bool TradeManagerMenus::Confirm(const QString& text, const QString& title, Icon icon, bool defaultNo) {
    if (services_.confirm) return services_.confirm(text, title, icon, defaultNo);
    // An icon other than Question or Information is shown as a warning.
    const QMessageBox::Icon boxIcon = icon == Icon::Question      ? QMessageBox::Question
                                      : icon == Icon::Information ? QMessageBox::Information
                                                                  : QMessageBox::Warning;
    QMessageBox box(boxIcon, title, text, QMessageBox::Yes | QMessageBox::No, &window_);
    box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
    // Escape or closing the box counts as No, so only an explicit Yes returns true.
    return box.exec() == QMessageBox::Yes;
}

// The error number becomes the title. The two ways of showing it take their arguments in opposite
// order: showError wants the text first, QMessageBox::critical the title.
void TradeManagerMenus::ShowCommandError(const QString& description, int number) {
    const QString title = QString::number(number);
    if (services_.showError) {
        services_.showError(description, title);
        return;
    }
    QMessageBox::critical(&window_, title, description);
}

// Without a requestOrder service the request is dropped silently, and the calling command is not
// told.
void TradeManagerMenus::RequestOrder(std::int32_t scripId, const QString& side, std::int32_t mode) {
    if (services_.requestOrder) services_.requestOrder(scripId, side, mode);
}

// Replays a click on the main tab, the same path that F5 takes.
void TradeManagerMenus::ReloadCurrentView() { window_.tbsTradeManager_Click(); }

// ---- Menus

void TradeManagerMenus::connectMenus() {
    // A name the window has no item for is passed over without a message, so a misspelt name shows
    // up only as a menu item that does nothing. Naming this object as the context ends the
    // connection when it is destroyed.
    const auto on = [this](const char* name, std::function<void()> command) {
        if (QAction* action = window_.menuItem(QString::fromLatin1(name))) {
            connect(action, &QAction::triggered, this, [command = std::move(command)] { command(); });
        }
    };
    // The lambdas below capture this reference and run long after this method has returned. That
    // holds because it refers to the object owned by commands_, which is not replaced after
    // construction.
    TradeCommands& c = *commands_;
    for (const char* name : {"mnuBuyOrder", "mnuBuyOrder1"}) on(name, [&c] { c.BuyOrder(); });
    for (const char* name : {"mnuSellOrder", "mnuSellOrder1"}) on(name, [&c] { c.SellOrder(); });
    on("mnuPlaceOrders", [&c] { c.AverageOrder(); });
    on("mnuBuyBulkOrder", [&c] { c.BulkOrder(kBuy); });
    on("mnuSellBulkOrder", [&c] { c.BulkOrder(kSell); });
    on("mnuSquareOff", [&c] { c.SquareOff(); });
    on("mnuSquareOffAll", [&c] { c.SquareOffAll(); });
    on("mnuCancelALLOrder", [&c] { c.CancelPendingOrders(); });
    on("mnuDeleteALL", [&c] { c.DeleteAllOrders(); });
    // The robot items go through this object and not straight to the command, because the
    // start-all and stop-all items must be brought up to date afterwards.
    on("mnuStartRobotrade", [this] {
        commands_->StartRobot();
        syncRobotMenus();
    });
    on("mnuStopRobotrade", [this] {
        commands_->StopRobot();
        syncRobotMenus();
    });
    on("mnuStartALL", [this] {
        commands_->StartAll();
        syncRobotMenus();
    });
    on("mnuStopALL", [this] {
        commands_->StopAll();
        syncRobotMenus();
    });
    // Refresh lays the view's columns out again and reloads it; the stock manager's item always
    // shows the stock-manager columns, also under the "Advance" sub-tab.
    on("mnuRefreshTM", [this] {
        window_.Design_FlxStockManager();
        window_.Load_StockManager();
    });
    on("mnuRefreshBook", [this] {
        window_.Design_FlxOrderBook();
        window_.Load_OrderBooks(0);
    });
    on("mnuRefreshNet", [this] {
        window_.Design_FlxNetPositions();
        window_.Load_NetPositions(0);
    });
    on("mnuRefreshPL", [this] {
        window_.Design_FlxPLRepoet();
        window_.Load_PLReports();
    });
    // Without the report writer the three items are greyed rather than doing nothing.
    for (const char* name : {"mnuSaveReportOM", "mnuSaveReportOB", "mnuSaveReportPL"}) {
        on(name, [this] { saveReport(); });
        if (QAction* a = window_.menuItem(QString::fromLatin1(name))) a->setEnabled(bool(services_.saveGridReport));
    }
}

// The enabled state is asked of the commands each time and not tracked here. Each path in this
// class that runs a robot command, whether by menu, key or button cell, has to call this after it.
void TradeManagerMenus::syncRobotMenus() {
    if (QAction* a = window_.menuItem(QStringLiteral("mnuStartALL")))
        a->setEnabled(commands_->StartAllEnabled());
    if (QAction* a = window_.menuItem(QStringLiteral("mnuStopALL")))
        a->setEnabled(commands_->StopAllEnabled());
}

void TradeManagerMenus::EnableStartAll() {
    commands_->EnableStartAll();
    syncRobotMenus();
}

// The three save items share this method, so the selected tab decides which report is written, not
// the item chosen. A tab with an empty report title saves nothing.
void TradeManagerMenus::saveReport() {
    const QString title = TradeCommands::ReportTitle(SelectedTab());
    if (title.isEmpty() || !services_.saveGridReport) return;
    services_.saveGridReport(title, window_.FlxOrders());
}

// ---- Mouse

void TradeManagerMenus::pressButton(int row, int col, const QPixmap& picture) {
    grid::FlexGridModel& model = window_.FlxOrders().gridModel();
    model.setPicture(row, col, picture);
    model.setForeColor(row, col, kWhite);
}

void TradeManagerMenus::FlxOrders_MouseDown(int mouseRow, int mouseCol, Qt::MouseButton button,
                                            const QPoint& globalPos) {
    grid::FlexGrid& grid = window_.FlxOrders();
    // A grid with data rows always has a current row, the first data row until a cell is chosen;
    // the view's reload every second clears the table's own current cell, so without this a press
    // on a button cell (EXIT, BUY, AVG) found no current row and did nothing.
    const bool hasCurrentRow = grid.row() >= 1 || Rows() >= 2;
    if ((button == Qt::LeftButton || button == Qt::RightButton) && hasCurrentRow && mouseRow >= 1 &&
        mouseCol >= 1) {
        // The move has to come before the press is handled: leftPress takes its column, and
        // rightPress its row, from the grid's current cell and not from the mouse position.
        skipOnFailure([&] { grid.setCurrentCell(mouseRow, mouseCol); });
    }
    if (button == Qt::LeftButton) {
        leftPress(grid.row());
    } else if (button == Qt::RightButton) {
        rightPress(globalPos);
    }
}

void TradeManagerMenus::leftPress(int row) {
    if (row < 1) return;
    const int col = window_.FlxOrders().col();
    std::int32_t scrip = 0;
    // If the cell cannot be read, scrip keeps its 0 and the next test ends the press, so no order
    // is requested for an unknown scrip.
    skipOnFailure([&] { scrip = TradeCommands::CellNumber(Text(row, Col::Code)); });
    if (scrip < 1) return;
    const QString tab = SelectedTab();
    // A failed read gives an empty text, which equals none of the button captions, so the press
    // then matches no order button.
    const auto cell = [&](int c) {
        QString text;
        skipOnFailure([&] { text = Text(row, c); });
        return text;
    };
    if (tab == TradeTabKeys::StockManager) {
        // The button columns carry these commands only under the "Basic" sub-tab; the same column
        // numbers under another sub-tab must not start an order.
        if (SelectedSubTab() != TradeTabKeys::Basic) return;
        // Both column and caption must match, so a press on a cell of this column that shows
        // something else requests nothing.
        if (col == Col::Button1 && cell(col) == kBuy) {
            pressButton(row, col, window_.imgButtonActive());
            commands_->RequestNewOrder(scrip, kBuy);
        } else if (col == Col::Button2 && cell(col) == kSell) {
            pressButton(row, col, window_.imgButtonActive());
            commands_->RequestNewOrder(scrip, kSell);
        } else if (col == Col::Button3) {
            // The whole exchange is one step: a BasicError anywhere, also in the command itself,
            // ends it without a message. The returns inside leave only this lambda.
            skipOnFailure([&] {
                const TradeManagerEntry* e = commands_->RowEntry(row);
                if (!e) return;
                grid::FlexGridModel& model = window_.FlxOrders().gridModel();
                // The state is copied before the question is asked, so the command carried out is
                // the one named in the question.
                const bool on = e->RobotTradeOn;
                if (on) model.setBackColor(row, col, 0);
                model.setPicture(row, col, on ? window_.imgStopAct() : window_.imgStartAct());
                // Starting or stopping cancels the entry's orders still working, at the broker too:
                // the trader is asked knowing it.
                const QString cancels =
                    e->WorkingOrders < 1 ? QString()
                    : e->WorkingOrders == 1
                        ? QStringLiteral("\r\n\r\nIts order still working is cancelled, at the broker too.")
                        : QStringLiteral("\r\n\r\nIts ") + QString::number(e->WorkingOrders) +
                              QStringLiteral(" orders still working are cancelled, at the broker too.");
                const QString question =
                    (on ? QStringLiteral("Are you sure you want to stop Zentor trading in ")
                        : QStringLiteral("Are you sure you want to start Zentor trading in ")) +
                    cell(Col::ScripName) + QLatin1Char('?') + cancels;
                // The last argument is defaultNo, so false makes Yes the preselected button in the
                // standard box.
                if (!Confirm(question, QStringLiteral("Confirmation!"), Icon::Question, false)) return;
                on ? commands_->StopRobot() : commands_->StartRobot();
                syncRobotMenus();
            });
        }
    } else if (tab == TradeTabKeys::NetPositions) {
        // In this tab one column offers either side, so the caption itself is passed on as the
        // side of the new order.
        if (col == Col::Button1 && (cell(col) == kBuy || cell(col) == kSell)) {
            pressButton(row, col, window_.imgButtonActive());
            commands_->RequestNewOrder(scrip, cell(col));
        } else if (col == Col::Button2 && cell(col) == QLatin1String("AVG")) {
            pressButton(row, col, window_.imgButtonActive());
            // Averaging takes its side from the position's own column, whereas the exit below
            // takes it from the caption of the first button.
            commands_->RequestAverageOrder(scrip, cell(Col::PositionSide));
        } else if (col == Col::Button3 && cell(col) == QLatin1String("EXIT")) {
            // The side of the exit is read from the neighbouring button cell, since the pressed
            // cell only says "EXIT". If that cell holds neither BUY nor SELL, no order is
            // requested and the picture stays.
            const QString exitSide = cell(Col::Button1);
            grid::FlexGridModel& model = window_.FlxOrders().gridModel();
            if (exitSide == kBuy) {
                model.setPicture(row, col, window_.imgButtonBuy());
                commands_->RequestExitOrder(scrip, kBuy);
            } else if (exitSide == kSell) {
                model.setPicture(row, col, window_.imgButtonSell());
                commands_->RequestExitOrder(scrip, kSell);
            }
            model.setForeColor(row, col, kWhite);
        }
    }
}

void TradeManagerMenus::rightPress(const QPoint& globalPos) {
    // A single row is the heading alone; without data rows no menu is opened.
    if (Rows() < 2) return;
    const int row = CurrentRow();
    const QString tab = SelectedTab();
    const auto item = [this](const char* name) { return window_.menuItem(QString::fromLatin1(name)); };
    if (tab == TradeTabKeys::StockManager) {
        // If the entry cannot be found or read, the robot counts as off and the menu offers Start.
        bool on = false;
        if (row >= 1) {
            skipOnFailure([&] {
                if (const TradeManagerEntry* e = commands_->RowEntry(row)) on = e->RobotTradeOn;
            });
        }
        // At most one of the two items is visible: Start for a stopped robot, Stop for a running
        // one, and neither without a current row. This is set on each opening because the state
        // may have changed since the last.
        item("mnuStartRobotrade")->setVisible(row >= 1 && !on);
        item("mnuStopRobotrade")->setVisible(row >= 1 && on);
        if (row >= 1) {
            item("mnuBuyOrder")->setVisible(true);
            item("mnuSellOrder")->setVisible(true);
        }
        window_.mnuTradeManager()->popup(globalPos);
    } else if (tab == TradeTabKeys::OrderBook) {
        window_.mnuOrderBook()->popup(globalPos);
    } else if (tab == TradeTabKeys::NetPositions) {
        // Both items are set on every opening, so a menu greyed for want of a current row is
        // usable again once there is one.
        item("mnuSquareOff")->setEnabled(row >= 1);
        item("mnuSquareOffAll")->setEnabled(row >= 1);
        window_.mnuNetPostion()->popup(globalPos);
    } else if (tab == TradeTabKeys::PLReports) {
        window_.mnuPLReports()->popup(globalPos);
    }
}

// The row's chart window comes forward; from the strategy cell the shown chart also becomes the
// active one.
void TradeManagerMenus::chartOfRow(bool activateShown) {
    // Text raises an error for a row outside the grid, so callers check for a current row first
    // and catch BasicError around this call.
    const int row = CurrentRow();
    const std::int32_t scrip = TradeCommands::CellNumber(Text(row, Col::Code));
    const TradeManagerServices& tm = window_.services().tm;
    const std::int32_t id = MdlTradeManager::GetTradeManagerIndex(tm.state, scrip);
    // Index 0 means that the scrip has no trade manager entry, so there is no chart handle to
    // show; the status bar says so and the focus is left alone.
    if (id == 0) {
        tm.statusBar.SetPanelText(1, QStringLiteral("Request to ") + Text(row, Col::ScripName) +
                                         QStringLiteral(" chart not available."));
        return;
    }
    if (services_.showChartPane) services_.showChartPane(tm.state.at(id).ChartHwnd);
    if (activateShown && services_.activateShownChart) services_.activateShownChart();
    // Bringing the chart forward may take the keyboard away, so the focus is put back on the grid,
    // where the function keys are handled.
    window_.FlxOrders().setFocus();
}

void TradeManagerMenus::FlxOrders_Click() {
    if (CurrentRow() < 1) return;
    try {
        if (SelectedTab() == TradeTabKeys::StockManager && SelectedSubTab() == TradeTabKeys::Basic &&
            window_.FlxOrders().col() == Col::Strategy) {
            // A failure here jumps to the catch below and also skips the wheel steps for this
            // click.
            chartOfRow(true);
        }
        // Every click on a row takes the mouse wheel back for this grid.
        const FrmTradeManagerServices& s = window_.services();
        // The old hook is released before the new one is set, so the order of these two calls
        // matters.
        if (s.wheelUnHook) s.wheelUnHook();
        if (s.wheelHook) s.wheelHook(&window_, &window_.FlxOrders());
    } catch (const BasicError&) {
    }
}

void TradeManagerMenus::FlxOrders_DblClick() {
    if (CurrentRow() < 1) return;
    try {
        const QString tab = SelectedTab();
        const int col = window_.FlxOrders().col();
        // The limits keep the double click to the columns up to 13 and up to 14; columns further
        // right do not open the chart. Unlike the single click, the sub-tab is not considered.
        if ((tab == TradeTabKeys::StockManager && col <= 13) ||
            (tab == TradeTabKeys::NetPositions && col <= 14)) {
            chartOfRow(false);
        }
    } catch (const BasicError& e) {
        // A double click reports its failure, whereas a single click passes over it silently.
        ShowCommandError(e.description(), e.number());
    }
}

// ---- Keys

void TradeManagerMenus::trappedKey(const std::function<void()>& step) {
    // Keys report a BasicError to the trader, unlike the mouse-down steps, which skip it. The
    // error ends here, so the key still counts as handled.
    try {
        step();
    } catch (const BasicError& e) {
        ShowCommandError(e.description(), e.number());
    }
}

bool TradeManagerMenus::FlxOrders_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const QString tab = SelectedTab();
    const bool stock = tab == TradeTabKeys::StockManager;
    const bool net = tab == TradeTabKeys::NetPositions;
    // Only Shift, Ctrl and Alt are kept, so other modifier bits, such as the keypad flag, cannot
    // spoil the exact comparisons below.
    const Qt::KeyboardModifiers shift =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    TradeCommands& c = *commands_;
    // Returns true even when the step failed, since the error has been shown by then. In the cases
    // below, a condition joined to it with && gives false in the wrong tab, and the key is then
    // left unhandled.
    const auto run = [this](const std::function<void()>& step) {
        trappedKey(step);
        return true;
    };
    switch (key) {
        case Qt::Key_F1:
            // The function keys up to F11 do not look at the modifiers, so Shift+F1 acts like F1.
            return (stock || net) && run([&] { c.BuyOrder(); });
        case Qt::Key_F2:
            return (stock || net) && run([&] { c.SellOrder(); });
        case Qt::Key_F3:
            return run([&] { window_.selectMainTab(TradeTabKeys::OrderBook); });
        case Qt::Key_F4:
            return run([&] { window_.selectMainTab(TradeTabKeys::StockManager); });
        case Qt::Key_F5:
            return run([&] { window_.tbsTradeManager_Click(); });
        case Qt::Key_F6:
            return net && run([&] { c.AverageOrder(); });
        case Qt::Key_F8:
            return run([&] { window_.selectMainTab(TradeTabKeys::NetPositions); });
        case Qt::Key_F9:
            return run([&] {
                // Start and stop all work from every tab, as no tab is tested here. The focus
                // returns to the grid afterwards so that the next key arrives here again.
                c.StartAll();
                syncRobotMenus();
                window_.FlxOrders().setFocus();
            });
        case Qt::Key_F10:
            return run([&] {
                c.StopAll();
                syncRobotMenus();
                window_.FlxOrders().setFocus();
            });
        case Qt::Key_F11:
            return run([&] { window_.selectMainTab(TradeTabKeys::PLReports); });
        case Qt::Key_F12:  // the shortcut of "Square Off &ALL"
            // Here the modifiers do count: F12 squares off everything only when pressed without
            // Shift, Ctrl or Alt.
            return net && shift == Qt::NoModifier && run([&] { c.SquareOffAll(); });
        case Qt::Key_S:
            if (!stock) return false;
            // The modifiers must match exactly: Ctrl+S starts the robot and Shift+S stops it,
            // while a plain S or Ctrl+Shift+S falls through to false.
            if (shift == Qt::ControlModifier)
                return run([&] {
                    c.StartRobot();
                    syncRobotMenus();
                });
            if (shift == Qt::ShiftModifier)
                return run([&] {
                    c.StopRobot();
                    syncRobotMenus();
                });
            return false;
        case Qt::Key_C:  // the shortcut of "&Cancel Pending Order"
            // Outside the order book this is false, so Ctrl+C stays available for other uses of
            // the key.
            return tab == TradeTabKeys::OrderBook && shift == Qt::ControlModifier &&
                   run([&] { c.CancelPendingOrders(); });
        case Qt::Key_D:  // the shortcut of "Delete &All Orders"
            return tab == TradeTabKeys::OrderBook && shift == Qt::ControlModifier &&
                   run([&] { c.DeleteAllOrders(); });
        default:
            return false;
    }
}

}  // namespace zentor
