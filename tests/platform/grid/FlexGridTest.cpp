/*
 * Tests the grid widget as a user meets it: shown on screen, scrolled, clicked and edited.
 * ShownGrid fills the model, shows the widget and lets Qt finish the layout, since the tests work
 * with pixel positions. They then change the model and look at the view, or send mouse events and
 * look at the signals and at the model. Scrolling steps run the event loop again before positions
 * are read.
 */
#include "platform/grid/FlexGrid.h"
#include "tests/platform/grid/GridMouse.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>

using namespace zentor::grid;

namespace {

// A shown grid of a heading row and `rows` data rows of 15-pixel (225-twip) rows.
struct ShownGrid {
    FlexGrid grid;
    // The heading comes on top of the given count, so ShownGrid(5) has six rows and its data rows
    // are 1 to 5.
    explicit ShownGrid(int rows, int cols = 3) {
        FlexGridModel& m = grid.gridModel();
        m.setDefaultRowHeight(225);
        // 900 twips are 60 pixels at 15 twips each. Positions in the tests rely on this: 70 pixels
        // from the left falls into column 1.
        m.setDefaultColWidth(900);
        m.setRows(rows + 1);
        m.setCols(cols);
        m.setFixedRows(1);
        for (int c = 0; c < cols; ++c) m.setText(0, c, QStringLiteral("H%1").arg(c));
        for (int r = 1; r <= rows; ++r) m.setText(r, 0, QStringLiteral("R%1").arg(r));
        grid.resize(400, 200);
        // Before the widget is shown and its events are handled, headers and scroll bars have no
        // final geometry, and positions taken from them would be wrong.
        grid.show();
        QApplication::processEvents();
    }

    void mouse(QEvent::Type type, Qt::MouseButton button, const QPoint& at) {
        zentor::test::sendGridMouse(grid, type, button, at);
    }
    QPoint cellCentre(int row, int col) const { return zentor::test::gridCellCentre(grid, row, col); }
};

}  // namespace

TEST(FlexGrid, ViewFollowsTheModelLayout) {
    ShownGrid s(5);
    FlexGridModel& m = s.grid.gridModel();
    m.setColWidth(1, 1500);
    m.setColHidden(2, true);
    m.setRowHeight(2, 450);
    m.setRowHidden(3, true);
    m.setSpan(4, 0, 1, 2);

    // The model measures in twips and the view in pixels: 1500 / 15 gives 100 here, and the row
    // height of 450 gives 30.
    EXPECT_EQ(s.grid.columnWidth(1), 100);
    EXPECT_TRUE(s.grid.isColumnHidden(2));
    EXPECT_EQ(s.grid.rowHeight(2), 30);
    EXPECT_TRUE(s.grid.isRowHidden(3));
    EXPECT_EQ(s.grid.columnSpan(4, 0), 2);

    // The heading row is kept out of the scrolling area and shown above it, where it stays while
    // the rows scroll.
    EXPECT_TRUE(s.grid.isRowHidden(0));
    EXPECT_EQ(s.grid.horizontalHeader()->height(), 15);
    EXPECT_EQ(s.grid.cellAt(QPoint(s.grid.frameWidth() + 5, s.grid.frameWidth() + 5)), std::make_pair(0, 0));
    m.setRows(60);
    // A scroll bar limits the value to its range, so this scrolls far down or to the end. Either
    // way the top left corner must still answer with the heading.
    s.grid.verticalScrollBar()->setValue(200);
    QApplication::processEvents();
    EXPECT_EQ(s.grid.cellAt(QPoint(s.grid.frameWidth() + 5, s.grid.frameWidth() + 5)), std::make_pair(0, 0));

    // A fixed column stays at the left while the columns scroll; the corner holds the fixed cell
    // of both.
    m.setCols(20);
    m.setFixedCols(1);
    QApplication::processEvents();
    s.grid.horizontalScrollBar()->setValue(300);
    QApplication::processEvents();
    const int f = s.grid.frameWidth();
    EXPECT_TRUE(s.grid.isColumnHidden(0));
    EXPECT_EQ(s.grid.cellAt(QPoint(f + 5, f + 5)), std::make_pair(0, 0));
    // 40 pixels down is below the 15-pixel heading, so this hits the fixed column beside the
    // scrolled rows: column 0, but a row further down than 1.
    const auto [row, col] = s.grid.cellAt(QPoint(f + 5, f + 40));
    EXPECT_GT(row, 1);
    EXPECT_EQ(col, 0);
    // 80 pixels across is past the fixed column of 60, where the columns do scroll.
    EXPECT_GT(s.grid.cellAt(QPoint(f + 80, f + 40)).second, 1);

    // Taking the fixed rows and columns away shows them in the scrolling area again.
    m.setFixedCols(0);
    // Asked without running the event loop, so the view has to follow the model within the call
    // itself.
    EXPECT_FALSE(s.grid.isColumnHidden(0));
    m.setFixedRows(0);
    EXPECT_FALSE(s.grid.isRowHidden(0));
    EXPECT_TRUE(s.grid.horizontalHeader()->isHidden());
}

TEST(FlexGrid, MouseSignalsCarryGridCellsFixedOnesIncluded) {
    ShownGrid s(3);
    std::vector<std::tuple<int, int, Qt::MouseButton>> pressed;
    std::vector<std::pair<int, int>> clicked;
    QObject::connect(&s.grid, &FlexGrid::cellMousePressed,
                     [&](int r, int c, Qt::MouseButton b, const QPoint&) { pressed.emplace_back(r, c, b); });
    QObject::connect(&s.grid, &FlexGrid::cellClicked, [&](int r, int c) { clicked.emplace_back(r, c); });

    const QPoint heading(s.grid.frameWidth() + 70, s.grid.frameWidth() + 5);  // row 0, column 1
    s.mouse(QEvent::MouseButtonPress, Qt::RightButton, heading);
    s.mouse(QEvent::MouseButtonRelease, Qt::RightButton, heading);
    s.mouse(QEvent::MouseButtonPress, Qt::LeftButton, s.cellCentre(2, 0));
    s.mouse(QEvent::MouseButtonRelease, Qt::LeftButton, s.cellCentre(2, 0));

    // Presses are reported for both buttons and for the heading, while a click needs the left
    // button.
    ASSERT_EQ(pressed.size(), 2u);
    EXPECT_EQ(pressed[0], std::make_tuple(0, 1, Qt::RightButton));
    EXPECT_EQ(pressed[1], std::make_tuple(2, 0, Qt::LeftButton));
    ASSERT_EQ(clicked.size(), 1u) << "a right button is no click";
    EXPECT_EQ(clicked[0], std::make_pair(2, 0));
    EXPECT_EQ(s.grid.row(), 2);
    EXPECT_EQ(s.grid.mouseRow(), 2);
}

TEST(FlexGrid, OutlineButtonCollapsesTheNode) {
    ShownGrid s(4);
    FlexGridModel& m = s.grid.gridModel();
    m.setOutlineBar(true);
    m.setIsSubtotal(1, true);
    QApplication::processEvents();

    const QRect cell = s.grid.visualRect(m.index(1, 0));
    // visualRect answers in viewport coordinates, but the mouse helper sends its events to the
    // grid, so the point is mapped. Five pixels from the cell's left edge lies on the outline
    // button.
    const QPoint button = s.grid.viewport()->mapTo(&s.grid, QPoint(cell.left() + 5, cell.center().y()));
    s.mouse(QEvent::MouseButtonPress, Qt::LeftButton, button);
    EXPECT_TRUE(m.isCollapsed(1));
    EXPECT_TRUE(s.grid.isRowHidden(2));
    EXPECT_TRUE(s.grid.isRowHidden(4));

    // The cell is 60 pixels wide, so 20 to the right of its centre is still inside it but off the
    // button, and the node must stay collapsed.
    s.mouse(QEvent::MouseButtonPress, Qt::LeftButton, s.cellCentre(1, 0) + QPoint(20, 0));  // the text
    EXPECT_TRUE(m.isCollapsed(1));
    s.mouse(QEvent::MouseButtonPress, Qt::LeftButton, button);
    EXPECT_FALSE(s.grid.isRowHidden(2));
}

TEST(FlexGrid, BeforeEditCanRefuse) {
    ShownGrid s(2);
    FlexGridModel& m = s.grid.gridModel();
    m.setEditable(true);
    int asked = 0;
    // cancel is a reference that is read once the signal returns, so the handler has to be
    // connected directly; a queued one would answer too late.
    QObject::connect(&s.grid, &FlexGrid::beforeEdit, [&](int r, int c, bool& cancel) {
        ++asked;
        cancel = c == 1 && r == 1;
    });
    s.grid.edit(m.index(1, 1));
    // An open editor is a QLineEdit below the viewport, so finding none shows that the refusal
    // came before it was created.
    EXPECT_EQ(s.grid.viewport()->findChild<QLineEdit*>(), nullptr);
    s.grid.edit(m.index(1, 0));
    EXPECT_NE(s.grid.viewport()->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(asked, 2);
}
