/*
 * Checks the grid model without any view: which signals its setters send, how cells and merged
 * blocks move when rows come and go, which rows collapsed nodes conceal, and how colours, fonts
 * and alignments are resolved. Where signals matter, a Recorded wraps the model and collects what
 * it sends, and tests clear those records after their setup so that only the step in question is
 * counted. The remaining tests use a bare model and read its values back. The helpers for numeric
 * texts and colour numbers are tested at the end.
 */
#include "platform/BasicError.h"
#include "platform/grid/FlexGridModel.h"

#include <gtest/gtest.h>
#include <QBrush>
#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <functional>

using namespace zentor;
using namespace zentor::grid;

namespace {

// A grid with every dataChanged cell recorded.
struct Recorded {
    // The connected lambdas hold this, so a Recorded must stay where it was built; the QObject
    // member already rules out copying.
    FlexGridModel grid;
    std::vector<std::pair<int, int>> changed;
    int spansChanged = 0;
    std::vector<std::pair<int, int>> rowLayouts;

    Recorded(int rows, int cols) {
        // Sized before the connections are made, so the signals of the setup are not recorded.
        grid.setRows(rows);
        grid.setCols(cols);
        QObject::connect(&grid, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& a, const QModelIndex& b) {
                             // Unfolds each signalled rectangle row by row, so for a single signal
                             // front() is its top left cell and back() its bottom right one. Cells
                             // (2, 0) to (3, 1) give four entries.
                             for (int r = a.row(); r <= b.row(); ++r) {
                                 for (int c = a.column(); c <= b.column(); ++c) changed.emplace_back(r, c);
                             }
                         });
        QObject::connect(&grid, &FlexGridModel::spansChanged, [this] { ++spansChanged; });
        QObject::connect(&grid, &FlexGridModel::rowsLayoutChanged,
                         [this](int first, int last) { rowLayouts.emplace_back(first, last); });
    }
};

}  // namespace

// A list of many thousand rows is written at once: the views hear of it once, over the rows that
// changed, when the outermost bulk update ends; a bulk update that changed nothing says nothing.
TEST(FlexGridModel, BulkUpdatesTellTheViewsOnceAtTheEnd) {
    Recorded r(10, 3);
    r.grid.beginBulkUpdate();
    r.grid.setText(4, 1, QStringLiteral("a"));
    // Bulk updates nest. The first end below closes only this inner one, so nothing may be told
    // until the outer one ends as well.
    r.grid.beginBulkUpdate();
    r.grid.setBackColor(7, 2, 0x40F03C);
    r.grid.setText(5, 0, QStringLiteral("b"));
    r.grid.endBulkUpdate();
    EXPECT_TRUE(r.changed.empty());
    EXPECT_EQ(r.grid.text(4, 1), "a");  // the cells hold what was written meanwhile
    r.grid.endBulkUpdate();
    ASSERT_FALSE(r.changed.empty());
    // The cells written were (4, 1), (7, 2) and (5, 0). The report covers rows 4 to 7 over the
    // full width, so it starts at column 0 although (4, 0) itself was never written.
    EXPECT_EQ(r.changed.front(), std::make_pair(4, 0));
    EXPECT_EQ(r.changed.back(), std::make_pair(7, 2));

    r.changed.clear();
    r.grid.beginBulkUpdate();
    r.grid.setText(4, 1, QStringLiteral("a"));  // no change
    r.grid.endBulkUpdate();
    r.grid.endBulkUpdate();  // an end without a beginning does nothing
    EXPECT_TRUE(r.changed.empty());
    // Rows removed meanwhile are not named.
    r.grid.beginBulkUpdate();
    r.grid.setText(9, 0, QStringLiteral("z"));
    r.grid.setText(2, 0, QStringLiteral("y"));
    // Rows 2 and 9 were written, but only rows 0 to 4 are left, so the report has to be cut to end
    // at row 4. Naming row 9 would hand the views an index that no longer exists.
    r.grid.setRows(5);
    r.grid.endBulkUpdate();
    ASSERT_FALSE(r.changed.empty());
    EXPECT_EQ(r.changed.back(), std::make_pair(4, 2));
    // Afterwards each change is told at once again.
    r.changed.clear();
    r.grid.setText(1, 1, QStringLiteral("x"));
    EXPECT_EQ(r.changed, (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST(FlexGridModel, SignalsOnlyTheCellsThatReallyChange) {
    QPixmap picture(4, 4);
    picture.fill(Qt::red);
    // Each entry gives one property of cell (1, 2) a value other than its default. The name is
    // printed on failure, so the setter that signals twice, not at all or for the wrong cell can
    // be found.
    const std::vector<std::pair<const char*, std::function<void(FlexGridModel&)>>> setters = {
        {"text", [](FlexGridModel& g) { g.setText(1, 2, QStringLiteral("101.25")); }},
        {"back colour", [](FlexGridModel& g) { g.setBackColor(1, 2, 0x40F03C); }},
        {"fore colour", [](FlexGridModel& g) { g.setForeColor(1, 2, 0xC0); }},
        {"bold", [](FlexGridModel& g) { g.setFontBold(1, 2, true); }},
        {"italic", [](FlexGridModel& g) { g.setFontItalic(1, 2, true); }},
        {"underline", [](FlexGridModel& g) { g.setFontUnderline(1, 2, true); }},
        {"font size", [](FlexGridModel& g) { g.setFontSize(1, 2, 10); }},
        {"font name", [](FlexGridModel& g) { g.setFontName(1, 2, QStringLiteral("Arial")); }},
        {"alignment", [](FlexGridModel& g) { g.setAlignment(1, 2, RightCenter); }},
        {"picture", [&](FlexGridModel& g) { g.setPicture(1, 2, picture); }},
        {"picture alignment", [](FlexGridModel& g) { g.setPictureAlignment(1, 2, RightCenter); }},
    };
    for (const auto& [name, set] : setters) {
        // A new grid for each setter, so that a property set earlier cannot hide or add a signal.
        Recorded rec(3, 4);
        set(rec.grid);
        set(rec.grid);  // the same value again is no change
        ASSERT_EQ(rec.changed.size(), 1u) << name;
        EXPECT_EQ(rec.changed[0], std::make_pair(1, 2)) << name;
    }

    // Returning a cell to its defaults is a change; clearing an already plain picture is not.
    Recorded rec(3, 4);
    // This cell was never written, so no picture, not bold and no text are what it already holds,
    // and none of the three calls may signal.
    rec.grid.setPicture(0, 0, QPixmap());
    rec.grid.setFontBold(0, 0, false);
    rec.grid.setText(0, 0, QString());
    EXPECT_TRUE(rec.changed.empty());
}

TEST(FlexGridModel, MarketWatchRefreshTouchesOnlyMovedPrices) {
    Recorded rec(501, 10);
    for (int r = 1; r <= 500; ++r) {
        for (int c = 0; c < 10; ++c) rec.grid.setText(r, c, QString::number(r * 10 + c));
    }
    rec.changed.clear();
    for (int r = 1; r <= 500; ++r) {
        for (int c = 0; c < 10; ++c) {
            // True for exactly one of the ten columns in each row: row 1 at column 9, row 10 at
            // column 0. Of the 5000 cells written again, 500 differ, and only those may be
            // signalled.
            const bool moved = (r + c) % 10 == 0;
            rec.grid.setText(r, c, QString::number(r * 10 + c + (moved ? 1 : 0)));
        }
    }
    EXPECT_EQ(rec.changed.size(), 500u);
    for (const auto& [r, c] : rec.changed) EXPECT_EQ((r + c) % 10, 0);
}

TEST(FlexGridModel, InsertedAndRemovedRowsCarryTheirCells) {
    FlexGridModel g;
    g.setRows(3);
    g.setCols(2);
    g.setFixedRows(1);
    g.setText(0, 0, QStringLiteral("Time"));
    g.setText(1, 1, QStringLiteral("first"));
    g.setForeColor(1, 1, 0xFF);
    g.setRowHeight(1, 350);
    g.setText(2, 1, QStringLiteral("second"));

    int insertedAt = -1;
    QObject::connect(&g, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int) { insertedAt = first; });
    // The old row 1 moves to row 2 together with its text, colour and height, while the new row
    // starts with default values. Heights kept apart from the cells would have to move as well.
    g.insertRow(1);
    EXPECT_EQ(insertedAt, 1);
    ASSERT_EQ(g.rows(), 4);
    EXPECT_EQ(g.text(0, 0), QStringLiteral("Time"));
    EXPECT_EQ(g.text(1, 1), QString());
    EXPECT_EQ(g.foreColor(1, 1), 0u);
    EXPECT_EQ(g.rowHeight(1), g.defaultRowHeight());
    EXPECT_EQ(g.text(2, 1), QStringLiteral("first"));
    EXPECT_EQ(g.foreColor(2, 1), 0xFFu);
    EXPECT_EQ(g.rowHeight(2), 350);
    EXPECT_EQ(g.text(3, 1), QStringLiteral("second"));

    // Takes out the empty row and "first", so "second" moves up from row 3 to row 1.
    g.removeRows(1, 2);
    ASSERT_EQ(g.rows(), 2);
    EXPECT_EQ(g.text(1, 1), QStringLiteral("second"));

    // Shrinking below the fixed rows lowers them; growing adds empty rows; columns keep contents.
    g.setRows(0);
    EXPECT_EQ(g.fixedRows(), 0);
    g.setRows(2);
    g.setText(1, 1, QStringLiteral("x"));
    g.setCols(5);
    EXPECT_EQ(g.text(1, 1), QStringLiteral("x"));
    EXPECT_EQ(g.text(1, 4), QString());
}

TEST(FlexGridModel, MergedRangesFollowRowChanges) {
    Recorded rec(8, 4);
    FlexGridModel& g = rec.grid;
    // setSpan takes the first row and column and then two counts, whereas CellRange holds the
    // first and last cell, both included: (2, 0, 2, 2) becomes {2, 0, 3, 1}.
    g.setSpan(2, 0, 2, 2);  // rows 2-3, columns 0-1
    EXPECT_EQ(g.mergedRange(3, 1), (CellRange{2, 0, 3, 1}));
    // A cell outside every block answers with a range of just itself, so callers need no special
    // case.
    EXPECT_EQ(g.mergedRange(3, 2), (CellRange{3, 2, 3, 2}));

    g.insertRow(1);  // above: the block moves down
    EXPECT_EQ(g.mergedRange(3, 0), (CellRange{3, 0, 4, 1}));
    g.insertRow(4);  // inside: the block grows
    EXPECT_EQ(g.mergedRange(3, 0), (CellRange{3, 0, 5, 1}));
    g.removeRows(4, 2);  // leaves one row: a block of one row and two columns
    EXPECT_EQ(g.mergedRange(3, 1), (CellRange{3, 0, 3, 1}));
    g.setCols(1);  // a block cut down to one cell is gone
    EXPECT_TRUE(g.mergedRanges().empty());
    // Only a lower bound: the five steps above each alter the block, but the exact number of
    // signals is left open.
    EXPECT_GE(rec.spansChanged, 4);

    // Eight rows, two inserted and two removed make eight again, so the last is row 7 and a block
    // of two rows from there would need row 8.
    EXPECT_THROW(g.setSpan(7, 0, 2, 1), BasicError);  // past the last row
}

TEST(FlexGridModel, EqualTextsMergeInMarkedRowsAndColumns) {
    Recorded rec(4, 3);
    FlexGridModel& g = rec.grid;
    g.setText(0, 0, QStringLiteral("Today Information"));
    g.setText(0, 1, QStringLiteral("Today Information"));
    g.setMergeRow(0, true);
    EXPECT_EQ(g.mergedRange(0, 1), (CellRange{0, 1, 0, 1})) << "merging is off";
    // Equal texts merge only with both the mark on the row and this switch. The mark set earlier
    // takes effect now, without being set again.
    g.setMergeCells(true);
    EXPECT_EQ(g.mergedRange(0, 1), (CellRange{0, 0, 0, 1}));
    EXPECT_EQ(g.mergedRange(0, 2), (CellRange{0, 2, 0, 2})) << "empty cells never merge";

    rec.spansChanged = 0;
    // The run over columns 0 and 1 stays as it was, so the views need not lay out their spans
    // again. The next text breaks the run, and that is told once.
    g.setText(0, 2, QStringLiteral("other"));  // runs unchanged
    EXPECT_EQ(rec.spansChanged, 0);
    g.setText(0, 1, QStringLiteral("split"));
    EXPECT_EQ(rec.spansChanged, 1);
    EXPECT_TRUE(g.mergedRanges().empty());

    g.setMergeCol(2, true);
    // Rows 0 and 1 of column 2 now both read "other", which makes a vertical run of two cells.
    g.setText(1, 2, QStringLiteral("other"));
    EXPECT_EQ(g.mergedRange(1, 2), (CellRange{0, 2, 1, 2}));

    // An explicit range wins over an automatic one it overlaps.
    g.setSpan(1, 1, 1, 2);
    // The two ranges share cell (1, 2). The automatic one is dropped altogether, not cut down, so
    // one range is left.
    const auto ranges = g.mergedRanges();
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], (CellRange{1, 1, 1, 2}));
}

TEST(FlexGridModel, CollapsedNodesConcealTheRowsUnderThem) {
    Recorded rec(8, 2);
    FlexGridModel& g = rec.grid;
    // 0 heading, 1 node L0, 2-3 rows, 4 node L1, 5 row, 6 node L0, 7 row
    for (const auto& [row, level] : {std::pair{1, 0}, {4, 1}, {6, 0}}) {
        g.setIsSubtotal(row, true);
        g.setRowOutlineLevel(row, level);
    }
    // Lists the rows that are out of sight for whatever reason, so each step can be compared with
    // a plain list of row numbers.
    const auto concealed = [&] {
        std::vector<int> out;
        for (int r = 0; r < g.rows(); ++r) {
            if (g.rowConcealed(r)) out.push_back(r);
        }
        return out;
    };
    EXPECT_TRUE(concealed().empty());
    rec.rowLayouts.clear();
    g.setIsCollapsed(1, true);
    // Node 1 reaches down to the next node of its own level, row 6. Node 4 lies deeper and is
    // therefore concealed along with its row.
    EXPECT_EQ(concealed(), (std::vector<int>{2, 3, 4, 5}));
    ASSERT_EQ(rec.rowLayouts.size(), 1u);
    // The whole stretch is told in one signal with its first and last row, not row by row.
    EXPECT_EQ(rec.rowLayouts[0], std::make_pair(2, 5));

    g.setIsCollapsed(4, true);  // inside a collapsed node: nothing more to conceal
    EXPECT_EQ(concealed(), (std::vector<int>{2, 3, 4, 5}));
    g.setIsCollapsed(1, false);
    // Node 4 kept its own collapsed state while it was out of sight. Opening node 1 brings back
    // rows 2 to 4, but row 5 stays concealed.
    EXPECT_EQ(concealed(), (std::vector<int>{5}));

    g.insertRow(5);  // a new row under the collapsed node is concealed too
    EXPECT_EQ(concealed(), (std::vector<int>{5, 6}));
    // rowHidden is the flag set on the row itself, while rowConcealed also counts collapsed nodes
    // above it. Row 0 is both; row 5 is only concealed.
    g.setRowHidden(0, true);
    EXPECT_TRUE(g.rowConcealed(0));
    EXPECT_TRUE(g.rowHidden(0));
    EXPECT_FALSE(g.rowHidden(5)) << "a concealed row is not hidden by the program";
}

TEST(FlexGridModel, FixedCellsColoursFontsAndAlignment) {
    FlexGridModel g;
    g.setRows(3);
    g.setCols(3);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setGridBackColor(0xFFFFFF);
    g.setBackColorFixed(0x808080);
    g.setForeColorFixed(0x00FF00);
    // Reads the colour the way a view does, through the background role, and turns it back into
    // the grid's number so it can be compared with what was set.
    const auto back = [&](int r, int c) {
        return fromQColor(g.data(g.index(r, c), Qt::BackgroundRole).value<QBrush>().color());
    };
    EXPECT_EQ(back(0, 2), 0x808080u);
    EXPECT_EQ(back(2, 0), 0x808080u);
    EXPECT_EQ(back(2, 2), 0xFFFFFFu);
    g.setBackColor(0, 2, 0x0000FF);
    EXPECT_EQ(back(0, 2), 0x0000FFu) << "a cell's own colour wins";
    EXPECT_EQ(fromQColor(g.data(g.index(0, 1), Qt::ForegroundRole).value<QBrush>().color()), 0x00FF00u);
    EXPECT_EQ(g.flags(g.index(0, 1)) & Qt::ItemIsSelectable, Qt::NoItemFlags);

    g.setColAlignment(2, RightCenter);
    g.setFixedAlignment(2, CenterCenter);
    // A cell's own alignment comes first, then the fixed alignment if the cell lies in a fixed
    // row, then that of the column. The three checks go through these in turn.
    EXPECT_EQ(g.effectiveAlignment(0, 2), CenterCenter);
    EXPECT_EQ(g.effectiveAlignment(1, 2), RightCenter);
    g.setAlignment(1, 2, LeftTop);
    EXPECT_EQ(g.effectiveAlignment(1, 2), LeftTop);

    g.setText(1, 1, QStringLiteral("1,234.50"));
    // Neither column 1 nor this cell has an alignment, so the text decides: numbers go to the
    // right and other texts to the left.
    EXPECT_EQ(g.data(g.index(1, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    g.setText(1, 1, QStringLiteral("NIFTY"));
    EXPECT_EQ(g.data(g.index(1, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));

    g.setGridFontName(QStringLiteral("Calibri"));
    g.setGridFontSize(9.75);
    // Size and boldness are set on the cell, the family is not. The effective font joins them,
    // taking Calibri from the grid and 10 points from the cell.
    g.setFontSize(1, 1, 10);
    g.setFontBold(1, 1, true);
    const QFont f = g.effectiveFont(1, 1);
    EXPECT_EQ(f.family(), QStringLiteral("Calibri"));
    EXPECT_DOUBLE_EQ(f.pointSizeF(), 10.0);
    EXPECT_TRUE(f.bold());
    EXPECT_DOUBLE_EQ(g.effectiveFont(2, 2).pointSizeF(), 9.75);

    // Clear empties the cells but keeps the counts and sizes.
    g.setColWidth(1, 1500);
    g.clear();
    EXPECT_EQ(g.text(1, 1), QString());
    EXPECT_FALSE(g.fontBold(1, 1));
    EXPECT_EQ(g.rows(), 3);
    EXPECT_EQ(g.colWidth(1), 1500);
}

TEST(FlexGridModel, OutOfRangeCellsRaiseSubscriptOutOfRange) {
    FlexGridModel g;
    g.setRows(2);
    g.setCols(2);
    // One row too many, one column too many and a negative row. With two rows and two columns the
    // valid indexes are 0 and 1.
    for (const auto& [r, c] : {std::pair{2, 0}, {0, 2}, {-1, 0}}) {
        try {
            g.setText(r, c, QStringLiteral("x"));
            ADD_FAILURE() << r << "," << c;
        } catch (const BasicError& e) {
            EXPECT_EQ(e.number(), 9);
        }
    }
    EXPECT_THROW((void)g.rowHeight(5), BasicError);
    // Row 2 would be directly after the last row; 3 lies beyond even that.
    EXPECT_THROW(g.insertRows(3, 1), BasicError);
    // Qt's views call data and do not expect exceptions from it, so an index out of range gives an
    // invalid QVariant instead of an error.
    EXPECT_FALSE(g.data(g.index(5, 5)).isValid());
}

TEST(FlexGridModel, NumericTexts) {
    // Empty text counts as a number, outer blanks and thousands commas are accepted, and a minus
    // may stand only in front. A plus sign, a second point or a blank between digits makes it
    // plain text.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"1,234.50", true}, {"-12", true}, {"", true},       {"  42 ", true}, {"0.5", true},
        {"12-5", false},    {"+3", false}, {"1.2.3", false}, {"12 5", false}, {"abc", false},
    };
    for (const auto& [text, numeric] : cases)
        EXPECT_EQ(isNumericText(QString::fromLatin1(text)), numeric) << text;
}

TEST(FlexGridModel, Colours) {
    // Colour numbers hold red in the lowest byte, then green, then blue; anything above these 24
    // bits is dropped. So 0x0000FF is red, and red 1, green 2, blue 3 give 0x030201.
    EXPECT_EQ(resolveColour(0x12345678), 0x345678u);
    EXPECT_EQ(toQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(fromQColor(QColor(1, 2, 3)), 0x030201u);
    // A system colour is the palette's colour of its role.
    EXPECT_EQ(toQColor(kSysWindow), QGuiApplication::palette().color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(toQColor(kSysButtonFace), QGuiApplication::palette().color(QPalette::Active, QPalette::Button));
}
