#pragma once

// The order configuration view of the trade-manager grid ("StockManager" tab, "Advance" sub-tab)
// without the grid: what each row shows of its entry's order-management copies, which cells are
// marked as differing from the trading settings, which columns carry the edit button, and the two
// edit handlers' decisions (which columns may be edited; what an edit button opens).
//
// Row r of the grid belongs to slot r of the trade-manager table; a free slot keeps a hidden row.
// The window applies `OrderConfigRow`s to the grid once a second (OrderConfigGrid.h).

#include "trademanager/TradeManagerEntry.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace zentor {
struct RobotSettings;
struct TradeManagerServices;
}  // namespace zentor

namespace zentor::views {

inline constexpr int kOrderConfigColumns = 32;
inline constexpr int kOrderConfigRowHeight = 360;  // twips, every data row
// The column whose header names the increment times or the pattern.
inline constexpr int kIncrementTimesColumn = 19;
inline constexpr std::int32_t kNeutralYellow = 0x0000FFFF;

// One cell as a pass leaves it. An empty member means "left as it was": the text of an unknown
// direction, the colour of columns the view never colours, the button list of the hit counters.
struct OrderConfigCell {
    std::optional<QString> text;
    std::optional<std::int32_t> back;  // 0x00BBGGRR; the row's ordinary colour where unmarked
    std::optional<bool> editButton;    // the column's list: true "...", false the empty list
};

struct OrderConfigRow {
    std::array<OrderConfigCell, kOrderConfigColumns> cells;
    bool hidden = false;
    std::optional<QString> incrementTimesCaption;  // the header of column 19, when this row shows it
};

// The row of slot `slot`. `ordinary` is the back colour of the row's column 2, which this view
// never sets (the grid's own colour).
OrderConfigRow OrderConfigurationRow(const TradeManagerEntry& e, std::int32_t slot, const RobotSettings& s,
                                     std::int32_t ordinary);

class TradeViewGrid;

// FrmTradeManager.Load_OrderConfiguration: one pass over the grid in the configuration layout.
// The row count follows the table's upper bound (rows are kept otherwise); each slot's row is
// rewritten in place. A failure ends the pass where it happened and goes to the error log.
void Load_OrderConfiguration(TradeViewGrid& grid, const TradeManagerServices& services);

// ---- Edit permission (FrmTradeManager.CheckCellEditable)
enum class EditPermission { Allow, Refuse, Unchanged };
// By the sub-tab key and the column alone; any other key leaves the grid's answer unchanged.
EditPermission CheckCellEditable(const QString& subTabKey, int col);

// ---- Edit buttons (FrmTradeManager.OpenCellEditor)
struct CellButtonAction {
    enum class Kind { Nothing, Editor, StrategyDialog };
    Kind kind = Kind::Nothing;
    QString key;  // the editor key, or the strategy's name for the dialog
    bool operator==(const CellButtonAction&) const = default;
};

// The strategy parameters dialog's name of a chart strategy number; empty when it has none.
QString StrategyDialogName(std::int32_t chartStrategyId);

// What the edit button of (sub-tab, column) opens. `qtyColumnIsWholeNumber` is whether the "Qty"
// column's data type is whole number; `e` is the row's entry (null when column 0 names none, which
// opens nothing on the "Basic" sub-tab).
CellButtonAction OpenCellEditorAction(const QString& subTabKey, int col, bool qtyColumnIsWholeNumber,
                                      const TradeManagerEntry* e);

}  // namespace zentor::views
