/*
 * Keeps the grid's texts, styles, sizes, merged ranges and outline state, and serves them to views
 * through Qt's table model interface. Storage is lazy: a row gets its cells at the first write and
 * a cell its rarer settings when one is set, with reads falling back to defaults. Property setters
 * compare before they store, and changes are signalled by their effect: cell content, layout,
 * spans, fixed counts or general look. Roles are resolved on request, from the cell's own value to
 * that of its column or the grid. Row and column accessors throw for a position outside the grid,
 * while data() returns an empty variant.
 */
#include "platform/grid/FlexGridModel.h"

#include "platform/BasicError.h"

#include <QBrush>
#include <algorithm>
#include <cmath>

namespace zentor::grid {

// Rounds to the nearest pixel instead of cutting off. A pixel size turned into twips and back
// comes out unchanged; a twips size may not.
int twipsToPixels(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

Qt::Alignment toQtAlignment(int alignment, const QString& text) {
    switch (alignment) {
        case LeftTop:
            return Qt::AlignLeft | Qt::AlignTop;
        case LeftCenter:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case LeftBottom:
            return Qt::AlignLeft | Qt::AlignBottom;
        case CenterTop:
            return Qt::AlignHCenter | Qt::AlignTop;
        case CenterCenter:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case CenterBottom:
            return Qt::AlignHCenter | Qt::AlignBottom;
        case RightTop:
            return Qt::AlignRight | Qt::AlignTop;
        case RightCenter:
            return Qt::AlignRight | Qt::AlignVCenter;
        case RightBottom:
            return Qt::AlignRight | Qt::AlignBottom;
        default:
            // Any value but the nine fixed positions is decided by the text: "1,250.00" goes to
            // the right and "N/A" to the left, both centred vertically.
            return (isNumericText(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
}

// Checks characters, not whether they form a proper number: "-12.5" and "1,000" pass, while "1-2",
// "1.2.3" and "+5" do not. Text that is empty after trimming passes as well, since nothing in it
// is refused.
bool isNumericText(const QString& text) {
    const QString t = text.trimmed();
    int points = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'.') {
            if (++points > 1) return false;
        } else if (c == u'-') {
            if (i != 0) return false;
        } else if (c != u',' && !(c >= u'0' && c <= u'9')) {
            return false;  // a plus sign, a blank inside or any other character
        }
    }
    return true;
}

// Settings that most cells never carry live apart, so a plain cell stays small.
struct FlexGridModel::CellExtra {
    QString fontName;
    // A size of 0, like an empty font name, means the grid's own setting is used.
    double fontSize = 0;
    QPixmap picture;
    int pictureAlignment = LeftCenter;
};

struct FlexGridModel::Cell {
    QString text;
    // Colour 0 means the cell has none of its own, here and for fore, and the grid's colour is
    // used. Setting a cell to 0 therefore returns it to the grid's colour.
    Colour back = 0;
    Colour fore = 0;
    std::unique_ptr<CellExtra> extra;
    std::uint8_t style = 0;
    // -1 leaves the choice to the column; see effectiveAlignment.
    std::int8_t alignment = -1;
};

namespace {
// One bit each, so that a cell holds all three in one byte: bold and underline together give 5.
constexpr std::uint8_t kBold = 1;
constexpr std::uint8_t kItalic = 2;
constexpr std::uint8_t kUnderline = 4;

// Stores a value; true when it differs from the one held (so the change is to be signalled).
template <typename T>
bool assign(T& slot, const T& value) {
    if (slot == value) return false;
    slot = value;
    return true;
}
}  // namespace

struct FlexGridModel::Row {
    // Empty until a cell of the row is first written: a grid of a hundred thousand rows is made
    // at once, and its rows are filled one by one, or only those a trader scrolls to.
    std::vector<Cell> cells;
    // -1 stands for the grid's default height, while 0 is a height of its own.
    int height = -1;
    // Set by callers, whereas concealed is worked out by refreshOutline. They are kept apart so
    // that opening a node does not reveal a row hidden by hand.
    bool hidden = false;
    bool concealed = false;  // under a collapsed outline node
    bool mergeRow = false;
    bool subtotal = false;
    bool collapsed = false;
    int outlineLevel = 0;
};

struct FlexGridModel::Column {
    // -1 stands for the grid's default width.
    int width = -1;
    bool hidden = false;
    int alignment = General;
    // -1 lets the fixed rows use the column's ordinary alignment.
    int fixedAlignment = -1;
    int dataType = TypeEmpty;
    bool mergeCol = false;
};

FlexGridModel::FlexGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Defined here because the row and column types are complete only in this file, and destroying
// their containers needs the complete types.
FlexGridModel::~FlexGridModel() = default;

// ---- helpers ----

int FlexGridModel::rows() const { return static_cast<int>(rows_.size()); }

int FlexGridModel::cols() const { return static_cast<int>(cols_.size()); }

void FlexGridModel::checkRow(int row) const {
    // Negative values are refused too, before a cast to size_t could turn them into huge indexes.
    if (row < 0 || row >= rows()) throw BasicError::subscriptOutOfRange();
}

void FlexGridModel::checkCol(int col) const {
    if (col < 0 || col >= cols()) throw BasicError::subscriptOutOfRange();
}

// The reference holds until rows are next inserted or removed, which may move the whole array.
FlexGridModel::Row& FlexGridModel::rowAt(int row) {
    checkRow(row);
    return rows_[static_cast<std::size_t>(row)];
}

const FlexGridModel::Row& FlexGridModel::rowAt(int row) const {
    checkRow(row);
    return rows_[static_cast<std::size_t>(row)];
}

FlexGridModel::Column& FlexGridModel::colAt(int col) {
    checkCol(col);
    return cols_[static_cast<std::size_t>(col)];
}

const FlexGridModel::Column& FlexGridModel::colAt(int col) const {
    checkCol(col);
    return cols_[static_cast<std::size_t>(col)];
}

// The writable access allocates: the first one to a row gives it a cell for each column. A row's
// cells are thus either empty or exactly as many as the columns, a rule that setCols keeps up.
// Both positions are checked before the resize, so a failing call leaves the row as it was.
FlexGridModel::Cell& FlexGridModel::cell(int row, int col) {
    checkCol(col);
    Row& r = rowAt(row);
    if (r.cells.empty()) r.cells.resize(cols_.size());
    return r.cells[static_cast<std::size_t>(col)];
}

// Reading allocates nothing, so scrolling over rows never written costs no memory.
const FlexGridModel::Cell& FlexGridModel::cell(int row, int col) const {
    checkCol(col);
    const Row& r = rowAt(row);
    if (r.cells.empty()) {
        static const Cell blank;  // what every cell of a row never written holds
        return blank;
    }
    return r.cells[static_cast<std::size_t>(col)];
}

// Creates the settings on demand. Setters first compare through the getter and call this only for
// a real change, so storing a default value in a plain cell allocates nothing.
FlexGridModel::CellExtra& FlexGridModel::extra(int row, int col) {
    Cell& c = cell(row, col);
    if (!c.extra) c.extra = std::make_unique<CellExtra>();
    return *c.extra;
}

// Null when the cell has no such settings; the getters then supply the defaults themselves.
const FlexGridModel::CellExtra* FlexGridModel::extraOf(int row, int col) const {
    return cell(row, col).extra.get();
}

void FlexGridModel::cellChanged(int row, int col, std::initializer_list<int> roles) {
    // During a bulk update the change only widens a range of rows; column and roles are dropped.
    // Writes to rows 7 and 3 end as one signal for rows 3 to 7.
    if (bulkDepth_ > 0) {
        if (bulkFirstRow_ < 0 || row < bulkFirstRow_) bulkFirstRow_ = row;
        bulkLastRow_ = std::max(bulkLastRow_, row);
        return;
    }
    const QModelIndex i = index(row, col);
    Q_EMIT dataChanged(i, i, QList<int>(roles));
}

void FlexGridModel::endBulkUpdate() {
    // Bulk updates nest: only the call that brings the depth back to 0 reports, and a call without
    // an open update does nothing.
    if (bulkDepth_ == 0 || --bulkDepth_ > 0) return;
    const int first = bulkFirstRow_;
    // Rows noted earlier may have been removed since, so the range is cut to the rows that still
    // exist.
    const int last = std::min(bulkLastRow_, rows() - 1);
    // Reset before the signal, so that a slot that starts another bulk update begins with an empty
    // range.
    bulkFirstRow_ = bulkLastRow_ = -1;
    // Sent without a list of roles, which tells views that any role may have changed.
    if (first >= 0 && first <= last && cols() > 0) Q_EMIT dataChanged(index(first, 0), index(last, cols() - 1));
}

// ---- size ----

void FlexGridModel::setRows(int count) {
    // A negative count empties the grid. Rows are added and removed at the end, so those that
    // remain keep their numbers.
    count = std::max(count, 0);
    if (count > rows()) {
        insertRows(rows(), count - rows());
    } else if (count < rows()) {
        removeRows(count, rows() - count);
    }
}

void FlexGridModel::setCols(int count) {
    count = std::max(count, 0);
    if (count == cols()) return;
    const int old = cols();
    if (count > old) {
        // Qt wants the change announced with the old column count still in place, so this comes
        // before cols_ is touched.
        beginInsertColumns({}, old, count - 1);
    } else {
        beginRemoveColumns({}, count, old - 1);
    }
    cols_.resize(static_cast<std::size_t>(count));
    for (Row& r : rows_) {
        // Rows never written stay unallocated; the others must follow the new count, or cell()
        // would index past their end.
        if (!r.cells.empty()) r.cells.resize(static_cast<std::size_t>(count));
    }
    // No fixedChanged is sent for this cut; a view learns of it through the column signals.
    fixedCols_ = std::min(fixedCols_, count);
    bool spansMoved = false;
    for (auto it = spans_.begin(); it != spans_.end();) {
        // With 4 columns left, a range over columns 2 to 5 is cut to 2 to 3, while one over 4 to 6
        // lies wholly outside and is dropped. A range cut down to one cell goes as well.
        if (it->col2 >= count) {
            it->col2 = count - 1;
            spansMoved = true;
        }
        if (it->col1 >= count || it->isSingleCell()) {
            it = spans_.erase(it);
        } else {
            ++it;
        }
    }
    if (count > old) {
        endInsertColumns();
    } else {
        endRemoveColumns();
    }
    // Sent after the column change is complete, since a listener that sets the spans anew must
    // find the new column count in its view.
    if (spansMoved) Q_EMIT spansChanged();
}

void FlexGridModel::setFixedRows(int count) {
    count = std::clamp(count, 0, rows());
    if (count == fixedRows_) return;
    // Only the rows between the two counts change their kind: going from 1 fixed row to 3 reports
    // rows 1 and 2.
    const int first = std::min(count, fixedRows_);
    const int last = std::max(count, fixedRows_) - 1;
    fixedRows_ = count;
    // The new count is stored first, because listeners read it back from the model.
    Q_EMIT fixedChanged();
    if (cols() > 0) Q_EMIT dataChanged(index(first, 0), index(last, cols() - 1));
}

void FlexGridModel::setFixedCols(int count) {
    // Works as setFixedRows does; the count can never exceed the columns there are.
    count = std::clamp(count, 0, cols());
    if (count == fixedCols_) return;
    const int first = std::min(count, fixedCols_);
    const int last = std::max(count, fixedCols_) - 1;
    fixedCols_ = count;
    Q_EMIT fixedChanged();
    if (rows() > 0) Q_EMIT dataChanged(index(0, first), index(rows() - 1, last));
}

bool FlexGridModel::insertRows(int position, int count, const QModelIndex& parent) {
    // A table's cells have no children, so a valid parent is refused, and a count of 0 or less
    // changes nothing.
    if (parent.isValid() || count <= 0) return false;
    // A position equal to rows() is allowed and appends.
    if (position < 0 || position > rows()) throw BasicError::subscriptOutOfRange();
    beginInsertRows({}, position, position + count - 1);
    // Rows hold unique pointers and cannot be copied, so new ones are built apart and moved in.
    std::vector<Row> fresh(static_cast<std::size_t>(count));
    rows_.insert(rows_.begin() + position, std::make_move_iterator(fresh.begin()),
                 std::make_move_iterator(fresh.end()));
    for (CellRange& s : spans_) {
        // Inserting 2 rows at 5 moves a block over rows 5 to 6 to 7 to 8, and stretches one over 4
        // to 5 to 4 to 7.
        if (s.row1 >= position) {
            s.row1 += count;
            s.row2 += count;
        } else if (s.row2 >= position) {
            s.row2 += count;  // rows inserted inside a merged block widen it
        }
    }
    endInsertRows();
    // Must follow endInsertRows, as it may send layout signals for rows the views have to know by
    // then. Without a collapsed node no row is concealed, and the walk over the grid is spared.
    if (hasCollapsed_) refreshOutline();
    // Runs of equal texts can be moved, split or joined by new rows too, so automatic merging
    // alone is reason enough to signal.
    if (!spans_.empty() || mergeCells_) Q_EMIT spansChanged();
    return true;
}

bool FlexGridModel::removeRows(int position, int count, const QModelIndex& parent) {
    if (parent.isValid() || count <= 0) return false;
    if (position < 0 || position + count > rows()) throw BasicError::subscriptOutOfRange();
    const int last = position + count - 1;
    beginRemoveRows({}, position, last);
    rows_.erase(rows_.begin() + position, rows_.begin() + last + 1);
    // The cut comes without a fixedChanged signal; a view has to compare the count when rows are
    // removed.
    fixedRows_ = std::min(fixedRows_, rows());
    for (auto it = spans_.begin(); it != spans_.end();) {
        // A boundary inside the removed part moves to the nearest kept row of its block. Removing
        // rows 3 to 5 turns a block over 1 to 4 into 1 to 2, and one over 4 to 7 into 3 to 4. A
        // block over 3 to 5 becomes 3 to 2, which is empty and is erased below.
        const auto moved = [&](int r, bool isEnd) {
            if (r < position) return r;
            if (r > last) return r - count;
            return isEnd ? position - 1 : position;
        };
        it->row1 = moved(it->row1, false);
        it->row2 = moved(it->row2, true);
        if (it->row2 < it->row1 || it->isSingleCell()) {
            it = spans_.erase(it);
        } else {
            ++it;
        }
    }
    endRemoveRows();
    if (hasCollapsed_) refreshOutline();
    if (!spans_.empty() || mergeCells_) Q_EMIT spansChanged();
    return true;
}

// Empties the cells and the outline but keeps the grid's shape: row and column counts, sizes,
// hidden states, fixed counts and merge settings stay.
void FlexGridModel::clear() {
    for (Row& r : rows_) {
        // Returns the row to the state of one never written; its cells are allocated again at the
        // next write.
        r.cells.clear();
        r.subtotal = false;
        r.collapsed = false;
        r.outlineLevel = 0;
    }
    const bool hadSpans = !spans_.empty();
    spans_.clear();
    // hasCollapsed_ still tells of the outline before the clearing, so this pass reveals the rows
    // that were concealed under it.
    if (hasCollapsed_) refreshOutline();
    if (rows() > 0 && cols() > 0) Q_EMIT dataChanged(index(0, 0), index(rows() - 1, cols() - 1));
    if (hadSpans || mergeCells_) Q_EMIT spansChanged();
}

// ---- cells ----

const QString& FlexGridModel::text(int row, int col) const { return cell(row, col).text; }

void FlexGridModel::setText(int row, int col, const QString& text) {
    Cell& c = cell(row, col);
    if (c.text == text) return;
    // Texts matter to the spans only under automatic merging. Other writes take the short way and
    // skip the scans of a whole row and column. Indexing without a check is fine here, as cell()
    // has checked both positions.
    const bool merging = mergeCells_ && (rows_[static_cast<std::size_t>(row)].mergeRow ||
                                         cols_[static_cast<std::size_t>(col)].mergeCol);
    if (!merging) {
        c.text = text;
        cellChanged(row, col, {Qt::DisplayRole, Qt::EditRole});
        return;
    }
    // The runs must be taken before the text is replaced; afterwards there is nothing left to
    // compare with.
    const auto rowBefore = autoRangesOfRow(row);
    const auto colBefore = autoRangesOfCol(col);
    c.text = text;
    cellChanged(row, col, {Qt::DisplayRole, Qt::EditRole});
    textChangedForMerge(row, col, rowBefore, colBefore);
}

Colour FlexGridModel::backColor(int row, int col) const { return cell(row, col).back; }

void FlexGridModel::setBackColor(int row, int col, Colour colour) {
    if (assign(cell(row, col).back, colour)) cellChanged(row, col, {Qt::BackgroundRole});
}

Colour FlexGridModel::foreColor(int row, int col) const { return cell(row, col).fore; }

void FlexGridModel::setForeColor(int row, int col, Colour colour) {
    if (assign(cell(row, col).fore, colour)) cellChanged(row, col, {Qt::ForegroundRole});
}

bool FlexGridModel::hasStyle(int row, int col, std::uint8_t bit) const {
    return (cell(row, col).style & bit) != 0;
}

void FlexGridModel::setStyle(int row, int col, std::uint8_t bit, bool on) {
    Cell& c = cell(row, col);
    if (((c.style & bit) != 0) == on) return;
    // The bit operators work on int, hence the cast back to one byte.
    c.style = static_cast<std::uint8_t>(on ? (c.style | bit) : (c.style & ~bit));
    cellChanged(row, col, {Qt::FontRole});
}

bool FlexGridModel::fontBold(int row, int col) const { return hasStyle(row, col, kBold); }
void FlexGridModel::setFontBold(int row, int col, bool on) { setStyle(row, col, kBold, on); }
bool FlexGridModel::fontItalic(int row, int col) const { return hasStyle(row, col, kItalic); }
void FlexGridModel::setFontItalic(int row, int col, bool on) { setStyle(row, col, kItalic, on); }
bool FlexGridModel::fontUnderline(int row, int col) const { return hasStyle(row, col, kUnderline); }
void FlexGridModel::setFontUnderline(int row, int col, bool on) { setStyle(row, col, kUnderline, on); }

double FlexGridModel::fontSize(int row, int col) const {
    const CellExtra* e = extraOf(row, col);
    return e ? e->fontSize : 0.0;
}

void FlexGridModel::setFontSize(int row, int col, double points) {
    // Comparing through the getter means that a cell without extra settings is not given any just
    // to store the default.
    if (fontSize(row, col) == points) return;
    extra(row, col).fontSize = points;
    cellChanged(row, col, {Qt::FontRole});
}

QString FlexGridModel::fontName(int row, int col) const {
    const CellExtra* e = extraOf(row, col);
    return e ? e->fontName : QString();
}

void FlexGridModel::setFontName(int row, int col, const QString& name) {
    if (fontName(row, col) == name) return;
    extra(row, col).fontName = name;
    cellChanged(row, col, {Qt::FontRole});
}

int FlexGridModel::alignment(int row, int col) const { return cell(row, col).alignment; }

void FlexGridModel::setAlignment(int row, int col, int alignment) {
    Cell& c = cell(row, col);
    // Limited to the known range so that it fits the small field; -1 hands the cell back to its
    // column's alignment.
    const auto value = static_cast<std::int8_t>(std::clamp(alignment, -1, static_cast<int>(General)));
    if (c.alignment == value) return;
    c.alignment = value;
    cellChanged(row, col, {Qt::TextAlignmentRole});
}

QPixmap FlexGridModel::picture(int row, int col) const {
    const CellExtra* e = extraOf(row, col);
    return e ? e->picture : QPixmap();
}

void FlexGridModel::setPicture(int row, int col, const QPixmap& picture) {
    const CellExtra* e = extraOf(row, col);
    // No picture before and none now: nothing to store or signal, and no settings are allocated.
    if ((e == nullptr || e->picture.isNull()) && picture.isNull()) return;
    // Pixmaps cannot be compared by content. Copies of one pixmap share a key and count as equal,
    // while the same image loaded twice counts as a change.
    if (e != nullptr && e->picture.cacheKey() == picture.cacheKey()) return;
    extra(row, col).picture = picture;
    cellChanged(row, col, {Qt::DecorationRole});
}

int FlexGridModel::pictureAlignment(int row, int col) const {
    const CellExtra* e = extraOf(row, col);
    return e ? e->pictureAlignment : static_cast<int>(LeftCenter);
}

void FlexGridModel::setPictureAlignment(int row, int col, int alignment) {
    if (pictureAlignment(row, col) == alignment) return;
    extra(row, col).pictureAlignment = alignment;
    cellChanged(row, col, {PictureAlignmentRole});
}

int FlexGridModel::effectiveAlignment(int row, int col) const {
    const int own = cell(row, col).alignment;
    // The cell's own alignment wins, then the column's fixed alignment, then its ordinary one. The
    // fixed alignment applies to fixed rows only; cells in fixed columns below them follow the
    // ordinary one.
    if (own >= 0) return own;
    const Column& c = cols_[static_cast<std::size_t>(col)];
    if (row < fixedRows_ && c.fixedAlignment >= 0) return c.fixedAlignment;
    return c.alignment;
}

QFont FlexGridModel::effectiveFont(int row, int col) const {
    const Cell& c = cell(row, col);
    const CellExtra* e = c.extra.get();
    // Name and size fall back to the grid's separately, so a cell may set just one of them. Bold,
    // italic and underline have no grid-wide default.
    QFont f(e != nullptr && !e->fontName.isEmpty() ? e->fontName : fontName_);
    f.setPointSizeF(e != nullptr && e->fontSize > 0 ? e->fontSize : fontSize_);
    f.setBold((c.style & kBold) != 0);
    f.setItalic((c.style & kItalic) != 0);
    f.setUnderline((c.style & kUnderline) != 0);
    return f;
}

// ---- rows and columns ----

int FlexGridModel::rowHeight(int row) const {
    const int h = rowAt(row).height;
    return h < 0 ? defaultRowHeight_ : h;
}

void FlexGridModel::setRowHeight(int row, int twips) {
    // Any negative height is stored as -1 and so restores the default.
    if (assign(rowAt(row).height, std::max(twips, -1))) Q_EMIT rowsLayoutChanged(row, row);
}

int FlexGridModel::colWidth(int col) const {
    const int w = colAt(col).width;
    return w < 0 ? defaultColWidth_ : w;
}

void FlexGridModel::setColWidth(int col, int twips) {
    if (assign(colAt(col).width, std::max(twips, -1))) Q_EMIT colsLayoutChanged(col, col);
}

bool FlexGridModel::rowHidden(int row) const { return rowAt(row).hidden; }

void FlexGridModel::setRowHidden(int row, bool hidden) {
    if (assign(rowAt(row).hidden, hidden)) Q_EMIT rowsLayoutChanged(row, row);
}

bool FlexGridModel::colHidden(int col) const { return colAt(col).hidden; }

void FlexGridModel::setColHidden(int col, bool hidden) {
    if (assign(colAt(col).hidden, hidden)) Q_EMIT colsLayoutChanged(col, col);
}

bool FlexGridModel::rowConcealed(int row) const {
    const Row& r = rowAt(row);
    // Both reasons count, so a row shows only when it is neither hidden by hand nor under a
    // collapsed node.
    return r.hidden || r.concealed;
}

int FlexGridModel::colAlignment(int col) const { return colAt(col).alignment; }

void FlexGridModel::setColAlignment(int col, int alignment) {
    if (assign(colAt(col).alignment, alignment) && rows() > 0) {
        Q_EMIT dataChanged(index(0, col), index(rows() - 1, col), {Qt::TextAlignmentRole});
    }
}

int FlexGridModel::fixedAlignment(int col) const { return colAt(col).fixedAlignment; }

void FlexGridModel::setFixedAlignment(int col, int alignment) {
    // Only fixed rows use this value, so without any there is nothing to redraw.
    if (assign(colAt(col).fixedAlignment, alignment) && fixedRows_ > 0) {
        Q_EMIT dataChanged(index(0, col), index(fixedRows_ - 1, col), {Qt::TextAlignmentRole});
    }
}

int FlexGridModel::colDataType(int col) const { return colAt(col).dataType; }

// Needs no signal, as no role that data() serves depends on it.
void FlexGridModel::setColDataType(int col, int type) { colAt(col).dataType = type; }

void FlexGridModel::setDefaultRowHeight(int twips) {
    if (twips < 0 || twips == defaultRowHeight_) return;
    defaultRowHeight_ = twips;
    // All rows are reported, though those with a height of their own stay as they are.
    if (rows() > 0) Q_EMIT rowsLayoutChanged(0, rows() - 1);
}

void FlexGridModel::setDefaultColWidth(int twips) {
    if (twips < 0 || twips == defaultColWidth_) return;
    defaultColWidth_ = twips;
    if (cols() > 0) Q_EMIT colsLayoutChanged(0, cols() - 1);
}

// ---- merged cells ----

void FlexGridModel::setSpan(int row, int col, int rowSpan, int colSpan) {
    checkRow(row);
    checkCol(col);
    // Counts below 1 are taken as 1, so a span of 1 by 1 simply dissolves any range that covers
    // the cell.
    rowSpan = std::max(rowSpan, 1);
    colSpan = std::max(colSpan, 1);
    const CellRange range{row, col, row + rowSpan - 1, col + colSpan - 1};
    // The far corner is checked before anything is changed, so a range that leaves the grid throws
    // and keeps the existing ones.
    checkRow(range.row2);
    checkCol(range.col2);
    const auto overlaps = [&](const CellRange& s) {
        // Two ranges overlap when neither ends before the other begins, in rows and in columns
        // alike.
        return s.row1 <= range.row2 && range.row1 <= s.row2 && s.col1 <= range.col2 && range.col1 <= s.col2;
    };
    const auto before = spans_.size();
    // A new range replaces those it touches. This keeps the list free of overlaps, which lets
    // mergedRange return the first one that fits.
    std::erase_if(spans_, overlaps);
    if (!range.isSingleCell()) spans_.push_back(range);
    if (before != 0 || !spans_.empty()) Q_EMIT spansChanged();
}

void FlexGridModel::setMergeCells(bool on) {
    // Switches automatic merging only; ranges made with setSpan stay in force either way.
    if (mergeCells_ == on) return;
    mergeCells_ = on;
    Q_EMIT spansChanged();
}

bool FlexGridModel::mergeRow(int row) const { return rowAt(row).mergeRow; }

void FlexGridModel::setMergeRow(int row, bool on) {
    if (assign(rowAt(row).mergeRow, on) && mergeCells_) Q_EMIT spansChanged();
}

bool FlexGridModel::mergeCol(int col) const { return colAt(col).mergeCol; }

void FlexGridModel::setMergeCol(int col, bool on) {
    if (assign(colAt(col).mergeCol, on) && mergeCells_) Q_EMIT spansChanged();
}

std::vector<CellRange> FlexGridModel::autoRangesOfRow(int row) const {
    std::vector<CellRange> out;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    if (!mergeCells_ || !r.mergeRow) return out;
    for (int c = 0; c < cols();) {
        int end = c;
        const QString& t = cell(row, c).text;
        // A run grows over equal neighbours, and empty cells never start one: the texts A, A,
        // empty, empty, B, B, B give columns 0 to 1 and 4 to 6.
        while (!t.isEmpty() && end + 1 < cols() && cell(row, end + 1).text == t)
            ++end;
        if (end > c) out.push_back({row, c, row, end});
        c = end + 1;
    }
    return out;
}

std::vector<CellRange> FlexGridModel::autoRangesOfCol(int col) const {
    std::vector<CellRange> out;
    // The same search down a column. It reads every row, so each changed text in a merging column
    // costs two passes over the grid's height.
    if (!mergeCells_ || !cols_[static_cast<std::size_t>(col)].mergeCol) return out;
    const auto textAt = [&](int r) -> const QString& { return cell(r, col).text; };
    for (int r = 0; r < rows();) {
        int end = r;
        while (!textAt(r).isEmpty() && end + 1 < rows() && textAt(end + 1) == textAt(r)) ++end;
        if (end > r) out.push_back({r, col, end, col});
        r = end + 1;
    }
    return out;
}

void FlexGridModel::textChangedForMerge(int row, int col, const std::vector<CellRange>& rowBefore,
                                        const std::vector<CellRange>& colBefore) {
    // An edit can alter only runs in its own row and column, so comparing those is enough, and
    // views are spared a rebuild of their spans when the runs stay the same.
    if (autoRangesOfRow(row) != rowBefore || autoRangesOfCol(col) != colBefore) Q_EMIT spansChanged();
}

CellRange FlexGridModel::mergedRange(int row, int col) const {
    checkRow(row);
    checkCol(col);
    // Explicit ranges come first, whatever the texts in them.
    for (const CellRange& s : spans_) {
        if (s.contains(row, col)) return s;
    }
    if (mergeCells_) {
        const Row& r = rows_[static_cast<std::size_t>(row)];
        const auto textAt = [&](int rr, int cc) -> const QString& { return cell(rr, cc).text; };
        const QString& t = textAt(row, col);
        // The run is grown from the cell in both directions instead of scanning the whole row. A
        // row run is preferred, and the column is tried only when the row gives none.
        if (!t.isEmpty() && r.mergeRow) {
            int c1 = col;
            int c2 = col;
            while (c1 > 0 && textAt(row, c1 - 1) == t) --c1;
            while (c2 + 1 < cols() && textAt(row, c2 + 1) == t) ++c2;
            if (c2 > c1) return {row, c1, row, c2};
        }
        if (!t.isEmpty() && cols_[static_cast<std::size_t>(col)].mergeCol) {
            int r1 = row;
            int r2 = row;
            while (r1 > 0 && textAt(r1 - 1, col) == t) --r1;
            while (r2 + 1 < rows() && textAt(r2 + 1, col) == t) ++r2;
            if (r2 > r1) return {r1, col, r2, col};
        }
    }
    // An unmerged cell is returned as a range of one cell, so callers need no special case.
    return {row, col, row, col};
}

std::vector<CellRange> FlexGridModel::mergedRanges() const {
    std::vector<CellRange> out = spans_;
    if (!mergeCells_) return out;
    std::vector<CellRange> automatic;
    // Rows are gathered before columns, and this order is what gives row runs their priority
    // below.
    for (int r = 0; r < rows(); ++r) {
        for (const CellRange& s : autoRangesOfRow(r)) automatic.push_back(s);
    }
    for (int c = 0; c < cols(); ++c) {
        for (const CellRange& s : autoRangesOfCol(c)) automatic.push_back(s);
    }
    // A cell belongs to one range: explicit ranges first, then row runs, then column runs.
    for (const CellRange& a : automatic) {
        // A clashing run is dropped whole, not trimmed: beside an explicit range over columns 2 to
        // 3, a run over 3 to 5 in the same row vanishes, and columns 4 and 5 stay single cells.
        const bool clash = std::any_of(out.begin(), out.end(), [&](const CellRange& s) {
            return s.row1 <= a.row2 && a.row1 <= s.row2 && s.col1 <= a.col2 && a.col1 <= s.col2;
        });
        if (!clash) out.push_back(a);
    }
    return out;
}

// ---- outline ----

void FlexGridModel::setOutlineCol(int col) {
    if (col == outlineCol_) return;
    outlineCol_ = std::max(col, 0);
    Q_EMIT lookChanged();
}

void FlexGridModel::setOutlineBar(bool shown) {
    if (shown == outlineBar_) return;
    outlineBar_ = shown;
    Q_EMIT lookChanged();
}

bool FlexGridModel::isSubtotal(int row) const { return rowAt(row).subtotal; }

void FlexGridModel::setIsSubtotal(int row, bool node) {
    // Each change to the outline walks the whole grid once, so the cost of marking many nodes
    // grows with the number of rows.
    if (assign(rowAt(row).subtotal, node)) outlineChanged();
}

int FlexGridModel::rowOutlineLevel(int row) const { return rowAt(row).outlineLevel; }

void FlexGridModel::setRowOutlineLevel(int row, int level) {
    if (assign(rowAt(row).outlineLevel, std::max(level, 0))) outlineChanged();
}

bool FlexGridModel::isCollapsed(int row) const { return rowAt(row).collapsed; }

void FlexGridModel::setIsCollapsed(int row, bool collapsed) {
    if (assign(rowAt(row).collapsed, collapsed)) outlineChanged();
}

void FlexGridModel::outlineChanged() {
    // Concealed rows are settled first; the repaint that follows is for buttons and indentation,
    // which show only with the outline bar.
    refreshOutline();
    if (outlineBar_) Q_EMIT lookChanged();
}

// Rows under a collapsed node (down to the next node of its level or above) are concealed. A row's
// state depends on every node above it, so the walk covers the grid; only the rows whose state
// flips are reported, as one range.
void FlexGridModel::refreshOutline() {
    // The level of the collapsed node whose rows are being passed, or -1 when rows are shown.
    int hideLevel = -1;
    bool anyCollapsed = false;
    int changedFirst = -1;
    int changedLast = -1;
    for (int i = 0; i < rows(); ++i) {
        Row& r = rows_[static_cast<std::size_t>(i)];
        bool conceal = hideLevel >= 0;
        if (r.subtotal) {
            // With a collapsed level 0 node at row 0, a level 1 node at row 2 and a level 0 node
            // at row 5, rows 1 to 4 are concealed and row 5 ends the stretch.
            if (hideLevel >= 0 && r.outlineLevel <= hideLevel) hideLevel = -1;
            // Asked again, because this node may just have ended the concealed stretch and must
            // then show itself.
            conceal = hideLevel >= 0;
            // A collapsed node that is itself concealed must not take over: its deeper level would
            // let the next node of that level end the outer stretch too early.
            if (!conceal && r.collapsed) hideLevel = r.outlineLevel;
            anyCollapsed = anyCollapsed || r.collapsed;
        }
        if (r.concealed != conceal) {
            r.concealed = conceal;
            // The range runs from the first flipped row to the last and may include unchanged rows
            // between them.
            if (changedFirst < 0) changedFirst = i;
            changedLast = i;
        }
    }
    hasCollapsed_ = anyCollapsed;
    if (changedFirst >= 0) Q_EMIT rowsLayoutChanged(changedFirst, changedLast);
}

// ---- the grid's look ----

void FlexGridModel::setGridFontName(const QString& name) {
    if (assign(fontName_, name)) Q_EMIT lookChanged();
}
void FlexGridModel::setGridFontSize(double points) {
    if (assign(fontSize_, points)) Q_EMIT lookChanged();
}
void FlexGridModel::setGridBackColor(Colour colour) {
    if (assign(backColor_, colour)) Q_EMIT lookChanged();
}
void FlexGridModel::setGridForeColor(Colour colour) {
    if (assign(foreColor_, colour)) Q_EMIT lookChanged();
}
void FlexGridModel::setBackColorFixed(Colour colour) {
    if (assign(backColorFixed_, colour)) Q_EMIT lookChanged();
}
void FlexGridModel::setForeColorFixed(Colour colour) {
    if (assign(foreColorFixed_, colour)) Q_EMIT lookChanged();
}
void FlexGridModel::setGridColor(Colour colour) {
    if (assign(gridColor_, colour)) Q_EMIT lookChanged();
}
void FlexGridModel::setGridColorFixed(Colour colour) {
    if (assign(gridColorFixed_, colour)) Q_EMIT lookChanged();
}
// Needs no signal, since flags() reads the value whenever a view asks whether a cell can be
// edited.
void FlexGridModel::setEditable(bool on) { editable_ = on; }

Colour FlexGridModel::resolvedBack(int row, int col) const {
    const Colour own = cell(row, col).back;
    if (own != 0) return own;
    // Fixed cells have their own default colours, so a cell without a colour changes its look when
    // the fixed counts change.
    return isFixed(row, col) ? backColorFixed_ : backColor_;
}

Colour FlexGridModel::resolvedFore(int row, int col) const {
    const Colour own = cell(row, col).fore;
    if (own != 0) return own;
    return isFixed(row, col) ? foreColorFixed_ : foreColor_;
}

// ---- QAbstractTableModel ----

int FlexGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows(); }

int FlexGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols(); }

QVariant FlexGridModel::data(const QModelIndex& index, int role) const {
    // A position past the end gets an empty answer here, as cell() would throw, and Qt does not
    // support exceptions passing through its event handling.
    if (!index.isValid() || index.row() >= rows() || index.column() >= cols()) return {};
    const int r = index.row();
    const int c = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return cell(r, c).text;
        case Qt::BackgroundRole:
            return QBrush(toQColor(resolvedBack(r, c)));
        case Qt::ForegroundRole:
            return QBrush(toQColor(resolvedFore(r, c)));
        case Qt::FontRole:
            return effectiveFont(r, c);
        case Qt::TextAlignmentRole:
            // The text takes part because the General alignment depends on whether it looks like a
            // number.
            return static_cast<int>(toQtAlignment(effectiveAlignment(r, c), cell(r, c).text));
        case Qt::DecorationRole: {
            const CellExtra* e = extraOf(r, c);
            // An empty variant instead of a null pixmap tells the delegate that there is no
            // picture to make room for.
            if (e == nullptr || e->picture.isNull()) return {};
            return e->picture;
        }
        case PictureAlignmentRole:
            return pictureAlignment(r, c);
        case FixedCellRole:
            return isFixed(r, c);
        default:
            return {};
    }
}

bool FlexGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    // Edits made in a view take the same way as setText, so merged runs and change signals stay
    // right for them too.
    setText(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Fixed cells can be neither selected nor edited, whatever the grid's editable setting says.
    if (isFixed(index.row(), index.column())) return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_) f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace zentor::grid
