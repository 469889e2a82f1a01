#pragma once

// The one grid of the program (market watch, trade manager, event log, scanners, reports). The
// model holds everything a grid shows: per-cell text, colours, font, picture and alignment, fixed
// (heading) rows and columns, merged cells, hidden rows and columns, row heights and column widths
// in twips, column alignment and data type, and outline rows. Views and the text/CSV/HTML writers
// read this model, never a widget.
//
// Sizes are in twips as the grid layouts of the program are written (15 twips per pixel).
// Colours are 0x00BBGGRR values; a cell colour of 0 means "none of its own" (the grid's colour is
// used). A value with the top bit set is a system colour (see GridColor.h).
//
// Only real changes are signalled: setting a cell to the value it already holds emits nothing, and
// a change emits dataChanged for that one cell, so a market watch refreshed every second repaints
// only the cells whose figures moved.
//
// The names of the grid control's properties are noted beside each function as aliases.

#include "platform/grid/GridColor.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace zentor::grid {

inline constexpr int kTwipsPerPixel = 15;
int twipsToPixels(int twips);  // rounded to the nearest pixel
int pixelsToTwips(int pixels);

// The grid's alignment settings (flexAlign...). Any value outside 0 to 8 is "general": text to the
// left, numbers (isNumericText) to the right, vertically centred.
enum Alignment : int {
    LeftTop = 0,
    LeftCenter = 1,
    LeftBottom = 2,
    CenterTop = 3,
    CenterCenter = 4,
    CenterBottom = 5,
    RightTop = 6,
    RightCenter = 7,
    RightBottom = 8,
    General = 9,
};

// Qt alignment of a setting; a general setting looks at the text.
Qt::Alignment toQtAlignment(int alignment, const QString& text);

// The column data types of the grid (the run-time's variant type numbers).
enum DataType : int {
    TypeEmpty = 0,
    TypeLong = 3,
    TypeDouble = 5,
    TypeDate = 7,
    TypeString = 8,
    TypeBoolean = 11,
};

// Text made only of digits, commas and at most one point, trimmed of blanks, with a minus sign only
// as its first character (never a plus sign); an empty text counts as numeric.
bool isNumericText(const QString& text);

// The merged range of a cell (GetMergedRange): the cell alone when it is not merged.
struct CellRange {
    int row1 = 0;
    int col1 = 0;
    int row2 = 0;
    int col2 = 0;
    bool operator==(const CellRange&) const = default;
    bool contains(int row, int col) const { return row >= row1 && row <= row2 && col >= col1 && col <= col2; }
    bool isSingleCell() const { return row1 == row2 && col1 == col2; }
};

class FlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Extra data roles the grid view reads.
    enum Role {
        PictureAlignmentRole = Qt::UserRole + 1,  // int, an Alignment setting
        FixedCellRole,                            // bool, the cell lies in a fixed row or column
    };

    explicit FlexGridModel(QObject* parent = nullptr);
    ~FlexGridModel() override;

    // ---- size ----
    int rows() const;         // Rows
    int cols() const;         // Cols
    void setRows(int count);  // Rows =; new rows are empty, rows past the count are dropped
    void setCols(int count);  // Cols =
    int fixedRows() const { return fixedRows_; }  // FixedRows
    int fixedCols() const { return fixedCols_; }  // FixedCols
    void setFixedRows(int count);                 // clamped to the row count
    void setFixedCols(int count);
    bool isFixed(int row, int col) const { return row < fixedRows_ || col < fixedCols_; }

    // Inserts empty rows before `position` (position == rows() appends) (AddItem at an index) and
    // removes rows (RemoveItem). Merged ranges and outline rows move with their rows.
    void insertRow(int position) { insertRows(position, 1); }
    void removeRow(int position) { removeRows(position, 1); }
    bool insertRows(int position, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int position, int count, const QModelIndex& parent = {}) override;

    // Bulk writes (a list of many thousand rows filled at once): between the two calls a cell's
    // change is only noted, and the end tells the views once, over the rows that changed, instead
    // of once per cell. Calls nest; the outermost end tells.
    void beginBulkUpdate() { ++bulkDepth_; }
    void endBulkUpdate();

    // Clear: every cell's text and look, the merged ranges and the outline; keeps the counts, the
    // sizes, the hidden rows and columns and the column settings.
    void clear();

    // ---- cells (out-of-range rows or columns throw BasicError 9) ----
    const QString& text(int row, int col) const;  // TextMatrix
    void setText(int row, int col, const QString& text);
    Colour backColor(int row, int col) const;  // CellBackColor, 0 = the grid's
    void setBackColor(int row, int col, Colour colour);
    Colour foreColor(int row, int col) const;  // CellForeColor, 0 = the grid's
    void setForeColor(int row, int col, Colour colour);
    bool fontBold(int row, int col) const;  // CellFontBold
    void setFontBold(int row, int col, bool on);
    bool fontItalic(int row, int col) const;  // CellFontItalic
    void setFontItalic(int row, int col, bool on);
    bool fontUnderline(int row, int col) const;  // CellFontUnderline
    void setFontUnderline(int row, int col, bool on);
    double fontSize(int row, int col) const;  // CellFontSize in points, 0 = the grid's
    void setFontSize(int row, int col, double points);
    QString fontName(int row, int col) const;  // CellFontName, empty = the grid's
    void setFontName(int row, int col, const QString& name);
    int alignment(int row, int col) const;  // CellAlignment, -1 = the column's
    void setAlignment(int row, int col, int alignment);
    QPixmap picture(int row, int col) const;  // CellPicture
    void setPicture(int row, int col, const QPixmap& picture);
    int pictureAlignment(int row, int col) const;  // CellPictureAlignment (an Alignment setting)
    void setPictureAlignment(int row, int col, int alignment);

    // The alignment a cell is shown with: its own, else the column's fixed alignment in a fixed
    // row, else the column's alignment.
    int effectiveAlignment(int row, int col) const;
    // The font a cell is shown with: the grid font with the cell's name, size and styles.
    QFont effectiveFont(int row, int col) const;

    // ---- rows and columns ----
    int rowHeight(int row) const;           // RowHeight in twips (the default when never set)
    void setRowHeight(int row, int twips);  // a negative value returns the row to the default
    int colWidth(int col) const;            // ColWidth in twips
    void setColWidth(int col, int twips);
    bool rowHidden(int row) const;  // RowHidden as set by the program
    void setRowHidden(int row, bool hidden);
    bool colHidden(int col) const;  // ColHidden
    void setColHidden(int col, bool hidden);
    // Whether a row is out of sight: hidden, or under a collapsed outline node.
    bool rowConcealed(int row) const;
    int colAlignment(int col) const;  // ColAlignment (default General)
    void setColAlignment(int col, int alignment);
    int fixedAlignment(int col) const;  // FixedAlignment, -1 = the column's alignment
    void setFixedAlignment(int col, int alignment);
    int colDataType(int col) const;  // ColDataType
    void setColDataType(int col, int type);

    int defaultRowHeight() const { return defaultRowHeight_; }  // twips
    void setDefaultRowHeight(int twips);
    int defaultColWidth() const { return defaultColWidth_; }
    void setDefaultColWidth(int twips);

    // ---- merged cells ----
    // An explicit merged range; a range of one cell removes the range that starts there.
    void setSpan(int row, int col, int rowSpan, int colSpan);
    // MergeCells/MergeRow/MergeCol: with merging on, adjacent cells of equal, non-empty text merge
    // across a marked row and down a marked column.
    bool mergeCells() const { return mergeCells_; }
    void setMergeCells(bool on);
    bool mergeRow(int row) const;
    void setMergeRow(int row, bool on);
    bool mergeCol(int col) const;
    void setMergeCol(int col, bool on);
    CellRange mergedRange(int row, int col) const;  // GetMergedRange
    // Every merged range of more than one cell, explicit and automatic.
    std::vector<CellRange> mergedRanges() const;

    // ---- outline ----
    int outlineCol() const { return outlineCol_; }  // OutlineCol
    void setOutlineCol(int col);
    bool outlineBar() const { return outlineBar_; }  // OutlineBar shown
    void setOutlineBar(bool shown);
    bool isSubtotal(int row) const;  // IsSubtotal: a node row of the outline
    void setIsSubtotal(int row, bool node);
    int rowOutlineLevel(int row) const;  // RowOutlineLevel
    void setRowOutlineLevel(int row, int level);
    bool isCollapsed(int row) const;  // IsCollapsed: hides the rows under the node
    void setIsCollapsed(int row, bool collapsed);

    // ---- the grid's own look ----
    const QString& gridFontName() const { return fontName_; }  // Font.Name
    void setGridFontName(const QString& name);
    double gridFontSize() const { return fontSize_; }  // Font.Size
    void setGridFontSize(double points);
    Colour gridBackColor() const { return backColor_; }  // BackColor
    void setGridBackColor(Colour colour);
    Colour gridForeColor() const { return foreColor_; }  // ForeColor
    void setGridForeColor(Colour colour);
    Colour backColorFixed() const { return backColorFixed_; }  // BackColorFixed
    void setBackColorFixed(Colour colour);
    Colour foreColorFixed() const { return foreColorFixed_; }  // ForeColorFixed
    void setForeColorFixed(Colour colour);
    Colour gridColor() const { return gridColor_; }  // GridColor
    void setGridColor(Colour colour);
    Colour gridColorFixed() const { return gridColorFixed_; }  // GridColorFixed
    void setGridColorFixed(Colour colour);
    bool editable() const { return editable_; }  // Editable: cells outside the fixed ones
    void setEditable(bool on);

    // ---- QAbstractTableModel ----
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // Sizes or visibility of rows first..last changed (height, hidden, outline).
    void rowsLayoutChanged(int first, int last);
    // Width, visibility or alignment of columns first..last changed.
    void colsLayoutChanged(int first, int last);
    void fixedChanged();  // the fixed row or column count changed
    void spansChanged();  // the merged ranges changed
    void lookChanged();   // a colour or font of the whole grid changed

private:
    struct CellExtra;
    struct Cell;
    struct Row;
    struct Column;

    Row& rowAt(int row);
    const Row& rowAt(int row) const;
    Column& colAt(int col);
    const Column& colAt(int col) const;
    Cell& cell(int row, int col);
    const Cell& cell(int row, int col) const;
    CellExtra& extra(int row, int col);
    const CellExtra* extraOf(int row, int col) const;
    void checkRow(int row) const;
    void checkCol(int col) const;
    void cellChanged(int row, int col, std::initializer_list<int> roles);
    bool hasStyle(int row, int col, std::uint8_t bit) const;
    void setStyle(int row, int col, std::uint8_t bit, bool on);
    std::vector<CellRange> autoRangesOfRow(int row) const;
    std::vector<CellRange> autoRangesOfCol(int col) const;
    void textChangedForMerge(int row, int col, const std::vector<CellRange>& rowBefore,
                             const std::vector<CellRange>& colBefore);
    void refreshOutline();
    void outlineChanged();
    Colour resolvedBack(int row, int col) const;
    Colour resolvedFore(int row, int col) const;

    std::vector<Row> rows_;
    std::vector<Column> cols_;
    std::vector<CellRange> spans_;  // explicit merged ranges
    int fixedRows_ = 0;
    int fixedCols_ = 0;
    int defaultRowHeight_ = 285;
    int defaultColWidth_ = 960;
    bool mergeCells_ = false;
    int outlineCol_ = 0;
    bool outlineBar_ = false;
    bool hasCollapsed_ = false;
    bool editable_ = false;
    QString fontName_ = QStringLiteral("Calibri");
    double fontSize_ = 9.75;
    Colour backColor_ = kSysWindow;
    Colour foreColor_ = kSysWindowText;
    Colour backColorFixed_ = kSysButtonFace;
    Colour foreColorFixed_ = kSysButtonText;
    Colour gridColor_ = 0x00C0C0C0;
    Colour gridColorFixed_ = kSysButtonShadow;
    int bulkDepth_ = 0;
    int bulkFirstRow_ = -1;  // the rows changed during a bulk update, -1 when none
    int bulkLastRow_ = -1;
};

}  // namespace zentor::grid
