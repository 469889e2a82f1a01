#pragma once

// Cell editing of the trade manager window, attached to the window after it is built: the order
// configuration view's loader (the "Advance" sub-tab), the grid's edit permission
// (FrmTradeManager.CheckCellEditable) and its edit buttons (FrmTradeManager.OpenCellEditor), which
// open the in-cell editor FrmNotes under the cell or the strategy parameters dialog.
//
// The program object creates one after the trade manager window and destroys it before the
// window (or after: it then leaves the gone window alone); it owns the editor window.

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace zentor {

class FrmNotes;
class FrmTradeManager;

struct OrderConfigEditingServices {
    // The program-wide quantities-in-lots switch (1 on), read whenever the quantity panel opens.
    const std::int16_t& qtyInLots;
    // FrmCustomStrategy.Form_Types(strategy name, shown modeless): the strategy parameters dialog,
    // owned by the main window. Empty: the dialog is not built and the "Strategy" button is greyed.
    std::function<void(const QString& strategyName, bool modeless)> openStrategyDialog;
};

class OrderConfigEditing final : public QObject {
    Q_OBJECT
public:
    OrderConfigEditing(FrmTradeManager& window, OrderConfigEditingServices services);
    ~OrderConfigEditing() override;

    // The grid's before-edit event: refuses the columns the selected sub-tab does not edit.
    void CheckCellEditable(int row, int col, bool& cancel);
    // The edit button of cell (row, col) was clicked.
    void OpenCellEditor(int row, int col);

    // The editor window, created on first use; null before.
    FrmNotes* editor() const;

private:
    class GridWriter;
    void openEditor(const QString& key, int row, int col);

    FrmTradeManager& window_;
    QPointer<FrmTradeManager> alive_;  // null once the window is gone
    OrderConfigEditingServices services_;
    std::unique_ptr<GridWriter> writer_;
    std::unique_ptr<FrmNotes> notes_;
};

}  // namespace zentor
