/*
 * Connects the trade manager grid to its cell editors: it loads the order configuration view,
 * rules on edits and answers clicks on edit buttons. The constructor installs these as hooks and a
 * signal connection on the window, so the window drives everything that follows. A button click is
 * looked up by sub-tab, column and the row's trade entry, which yields either the notes editor or
 * the strategy dialog. The editor's text returns to the grid through GridWriter, which must
 * therefore outlive the editor.
 */
#include "tradewindow/windows/OrderConfigEditing.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/grid/FlexGrid.h"
#include "trademanager/TradeManagerServices.h"
#include "tradewindow/views/OrderConfigView.h"
#include "tradewindow/views/TradeCommands.h"
#include "tradewindow/views/TradeViewGrid.h"
#include "tradewindow/windows/FrmNotes.h"
#include "tradewindow/windows/FrmTradeManager.h"

namespace zentor {

// The editor's OK writes its text into the trade manager grid; a cell that no longer exists (the
// view changed meanwhile) is skipped.
class OrderConfigEditing::GridWriter final : public views::CellEditorGrid {
public:
    explicit GridWriter(FrmTradeManager& window) : window_(&window) {}
    // Only BasicError is swallowed here; an exception of another type still reaches the editor.
    void setCellText(int row, int col, const QString& text) override {
        if (!window_) return;
        try {
            window_->viewGrid().setText(row, col, text);
        } catch (const BasicError&) {
        }
    }

private:
    // A QPointer turns null by itself when the window is destroyed, which is what the test in
    // setCellText relies on.
    QPointer<FrmTradeManager> window_;
};

OrderConfigEditing::OrderConfigEditing(FrmTradeManager& window, OrderConfigEditingServices services)
    : QObject(&window),
      window_(window),
      services_(std::move(services)),
      writer_(std::make_unique<GridWriter>(window)) {
    // The lambda fetches the grid and the services on each call, so a later load works on the
    // window's state at that moment.
    window_.hooks().loadOrderConfiguration = [this] {
        views::Load_OrderConfiguration(window_.viewGrid(), window_.services().tm);
    };
    window_.hooks().cellButtonClicked = [this](int row, int col) { OpenCellEditor(row, col); };
    // Without the strategy parameters dialog the Stock Manager's "Strategy" button is greyed.
    if (!services_.openStrategyDialog) {
        // All three tests are needed because a column number alone does not identify the button:
        // the same column also exists in other tabs and sub-tabs.
        window_.hooks().cellButtonWaiting = [this](int col) {
            return col == TradeGridColumns::Strategy &&
                   window_.SelectedTradeManagerTab() == FrmTradeManager::KeyStockManager() &&
                   window_.SelectedConfigurationTab() == FrmTradeManager::KeyBasic();
        };
    }
    // The answer goes back through the bool reference, so the slot has to run directly within the
    // signal and not queued.
    connect(&window_.FlxOrders(), &grid::FlexGrid::beforeEdit, this,
            [this](int row, int col, bool& cancel) { CheckCellEditable(row, col, cancel); });
}

OrderConfigEditing::~OrderConfigEditing() {
    if (!alive_) return;
    window_.hooks().loadOrderConfiguration = nullptr;
    window_.hooks().cellButtonClicked = nullptr;
    window_.hooks().cellButtonWaiting = nullptr;
}

FrmNotes* OrderConfigEditing::editor() const { return notes_.get(); }

// Unchanged leaves cancel as it came in, so a decision already made for this edit stands.
void OrderConfigEditing::CheckCellEditable(int /*row*/, int col, bool& cancel) {
    switch (views::CheckCellEditable(window_.SelectedConfigurationTab(), col)) {
        case views::EditPermission::Allow:
            cancel = false;
            break;
        case views::EditPermission::Refuse:
            cancel = true;
            break;
        case views::EditPermission::Unchanged:
            break;
    }
}

void OrderConfigEditing::OpenCellEditor(int row, int col) {
    // Each step that fails is skipped, as the grid's handlers do; nothing is reported.
    try {
        const grid::FlexGridModel& model = window_.gridModel();
        const QString subTab = window_.SelectedConfigurationTab();
        const TradeManagerState& state = window_.services().tm.state;
        // The range is tested before rounding, and rounding cannot leave it: with an upper bound
        // of 8, 7.5 becomes 8, while 0.6 and 8.4 are refused and give a null entry.
        const double id = basic::leadingNumber(model.text(row, 0));
        const TradeManagerEntry* e = id >= 1 && id <= state.upperBound()
                                         ? &state.at(static_cast<std::int32_t>(basic::roundHalfEven(id)))
                                         : nullptr;
        // The column count is tested first so that the type of column 9 is not asked of a narrower
        // grid.
        const bool qtyWhole = model.cols() > 9 && model.colDataType(9) == grid::TypeLong;
        const views::CellButtonAction action = views::OpenCellEditorAction(subTab, col, qtyWhole, e);
        if (action.kind == views::CellButtonAction::Kind::Editor) {
            openEditor(action.key, row, col);
        } else if (action.kind == views::CellButtonAction::Kind::StrategyDialog &&
                   services_.openStrategyDialog) {
            services_.openStrategyDialog(action.key, true);
        }
    } catch (const BasicError&) {
    }
}

void OrderConfigEditing::openEditor(const QString& key, int row, int col) {
    // One editor is built on first use and kept, so openings after that reuse the same form.
    if (!notes_) notes_ = std::make_unique<FrmNotes>(window_.services().tm, services_.qtyInLots, *writer_);
    const grid::FlexGridModel& model = window_.gridModel();
    views::CellEditorForm& f = notes_->form();
    // Since the form is shared by all cells, each of these fields is rewritten on every opening;
    // one left out would still describe the cell edited before.
    f.lblRow = QString::number(row);
    f.lblCol = QString::number(col);
    f.lblTmCode = model.text(row, 0);
    f.lblScripCode = model.text(row, 1);
    f.lblScripName = model.text(row, 2);
    f.tag = model.text(row, col);
    // The panel's top-left corner at the cell's bottom-left corner.
    const QRect cell = window_.cellGlobalRect(row, col);
    // QRect::bottom() is the last row inside the rectangle, hence the 1: a cell with top 100 and
    // height 20 has bottom 119, and the panel starts at 120. An empty rectangle leaves the panel
    // where it was.
    if (!cell.isEmpty()) notes_->move(cell.left(), cell.bottom() + 1);
    notes_->Form_Types(key);
    notes_->show();
    // An editor that is already visible is not brought forward by show() alone, so it is also
    // raised and given the focus.
    notes_->raise();
    notes_->activateWindow();
}

}  // namespace zentor
