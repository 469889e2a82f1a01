#pragma once

// The grid control: a table view over its own FlexGridModel. Fixed rows stay at the top and fixed
// columns at the left while the rest scrolls (they are drawn by small views in the margins where a
// table view keeps its headers); merged cells, hidden rows and columns, sizes, colours, fonts,
// pictures and outline rows come from the model. Callers change the grid through gridModel() and
// listen to the cell mouse signals; the control's own signals carry grid rows and columns.

#include "platform/grid/FlexGridModel.h"

#include <QTableView>
#include <array>

class QHelpEvent;

namespace zentor::grid {

class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    FlexGridModel& gridModel() { return *model_; }
    const FlexGridModel& gridModel() const { return *model_; }

    // The current cell (Row, Col), -1 when there is none.
    int row() const;
    int col() const;
    void setCurrentCell(int row, int col);
    // The cell under the mouse (MouseRow, MouseCol), -1 when the mouse is over no cell.
    int mouseRow() const { return mouseRow_; }
    int mouseCol() const { return mouseCol_; }
    // The control's width in twips, the least width of a written report of the grid.
    int widthTwips() const { return pixelsToTwips(width()); }

    // The cell at a point of this widget, {-1, -1} when there is none (fixed cells included).
    std::pair<int, int> cellAt(const QPoint& widgetPos) const;
    // The cell's text does not fit in `cellWidth` pixels: the view ends it in "...", and the mouse
    // over it shows it whole.
    bool cutShort(const QModelIndex& index, int cellWidth) const;

    using QTableView::edit;

Q_SIGNALS:
    // Mouse buttons anywhere in the grid (MouseDown, MouseUp): the cell under the pointer, fixed
    // cells included, or -1 and -1 off the cells.
    void cellMousePressed(int row, int col, Qt::MouseButton button, const QPoint& globalPos);
    void cellMouseReleased(int row, int col, Qt::MouseButton button, const QPoint& globalPos);
    void cellClicked(int row, int col);        // Click: left button released over a cell
    void cellDoubleClicked(int row, int col);  // DblClick
    // BeforeEdit: a cell is about to enter editing; set cancel to refuse.
    void beforeEdit(int row, int col, bool& cancel);

protected:
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    enum Pane { Main = 0, Top = 1, Left = 2, Corner = 3 };

    QTableView* pane(Pane p) const { return panes_[p]; }
    void configure(QTableView* view);
    void applyRows(int first, int last);
    void applyCols(int first, int last);
    void applySpans();
    void refreshFixed();
    void onRowsLayoutChanged(int first, int last);
    void onColsLayoutChanged(int first, int last);
    bool handleMouse(QTableView* view, QEvent* event);
    void showCutText(QTableView* view, QHelpEvent* help);
    bool toggleOutlineAt(QTableView* view, const QPoint& pos, const QModelIndex& index);

    FlexGridModel* model_;
    std::array<QTableView*, 4> panes_{};  // Main is this view; the others exist while needed
    int appliedFixedRows_ = 0;
    int appliedFixedCols_ = 0;
    int mouseRow_ = -1;
    int mouseCol_ = -1;
    QPoint pressCell_{-1, -1};
};

}  // namespace zentor::grid
