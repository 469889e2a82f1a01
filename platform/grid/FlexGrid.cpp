/*
 * Shows one FlexGridModel through up to four table views: the widget itself scrolls, and child
 * views laid over its header margins show the fixed rows, the fixed columns and the corner where
 * they cross. The model's signals drive the views: layout signals copy sizes and hidden states
 * into the panes, span signals rebuild the merged cells, and a changed fixed count creates or
 * drops panes and resizes the margins. Scroll positions flow one way, from the widget to its
 * panes. An event filter on the viewports turns mouse events into signals that carry grid rows and
 * columns, whichever pane was hit.
 */
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <cmath>

namespace zentor::grid {

namespace {

constexpr int kOutlineIndent = 12;  // pixels per outline level, the node button included

// Gives null for an index of any other kind of model; paint() then falls back to Qt's standard
// drawing.
const FlexGridModel* flexModel(const QModelIndex& index) {
    return qobject_cast<const FlexGridModel*>(index.model());
}

// The level a row is drawn at in the outline column: a node at its own level, any other row one
// level below the node above it.
int displayLevel(const FlexGridModel& m, int row) {
    if (m.isSubtotal(row)) return m.rowOutlineLevel(row);
    // The nearest node above decides. With a level 0 node at row 1 and a level 1 node at row 4,
    // row 3 is drawn at level 1 and row 5 at level 2. The search goes back row by row, so its cost
    // grows with the distance to that node.
    for (int r = row - 1; r >= 0; --r) {
        if (m.isSubtotal(r)) return m.rowOutlineLevel(r) + 1;
    }
    // Without a node above, the text still starts one step in, in line with the text of a level 0
    // node.
    return 0;
}

// Painting and clicking both ask this, so an outline button reacts only in the column where
// buttons are drawn.
bool inOutline(const FlexGridModel& m, int col) { return m.outlineBar() && col == m.outlineCol(); }

// Draws a cell: the model's background over the whole cell, the outline button and indentation,
// the picture at its alignment, the text, then the right and bottom grid lines in the grid colour
// of the cell's kind.
class FlexGridDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const FlexGridModel* m = flexModel(index);
        if (m == nullptr) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        // Fills the option from the model's roles (text, font, brushes, icon, alignment); the code
        // below changes only what differs from that.
        initStyleOption(&opt, index);
        // Done with the full cell rectangle, before the indentation narrows opt.rect, so the strip
        // beside the text carries the cell's colour too.
        painter->fillRect(option.rect, opt.backgroundBrush);
        if (inOutline(*m, index.column())) {
            const int level = displayLevel(*m, index.row());
            if (m->isSubtotal(index.row()))
                drawButton(painter, option.rect, level, m->isCollapsed(index.row()));
            // The text begins one step to the right of the button's slot: at level 2 the slot
            // starts at 24 pixels and the text at 36.
            opt.rect.setLeft(opt.rect.left() + (level + 1) * kOutlineIndent);
        }
        const int pictureAlignment = index.data(FlexGridModel::PictureAlignmentRole).toInt();
        const Qt::Alignment pa = toQtAlignment(pictureAlignment, QString());
        opt.decorationAlignment = pa;
        // The option knows the picture only as before or after the text, so a centred alignment
        // counts as left here.
        opt.decorationPosition =
            (pa & Qt::AlignRight) ? QStyleOptionViewItem::Right : QStyleOptionViewItem::Left;
        // The background is on the cell already; without this the style would fill it a second
        // time.
        opt.backgroundBrush = Qt::NoBrush;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const bool fixed = m->isFixed(index.row(), index.column());
        painter->save();
        painter->setPen(toQColor(fixed ? m->gridColorFixed() : m->gridColor()));
        // The lines follow the whole cell, not the indented opt.rect, and come last so that the
        // style's drawing does not cover them. A cell draws just its right and bottom edges, so
        // neighbours do not double a line.
        const QRect r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }

private:
    static void drawButton(QPainter* painter, const QRect& cell, int level, bool collapsed) {
        // The box starts one pixel inside its 12-pixel slot: at level 1 it begins 13 pixels into
        // the cell, and the text at 24. toggleOutlineAt works out the same slot, so the two must
        // change together.
        const QRect box(cell.left() + level * kOutlineIndent + 1, cell.center().y() - 4, 9, 9);
        painter->save();
        painter->setPen(Qt::gray);
        painter->setBrush(Qt::white);
        painter->drawRect(box);
        painter->setPen(Qt::black);
        const int cy = box.center().y();
        const int cx = box.center().x();
        painter->drawLine(box.left() + 2, cy, box.right() - 2, cy);
        // The horizontal stroke alone reads as a minus (open); this second stroke makes it a plus
        // (collapsed).
        if (collapsed) painter->drawLine(cx, box.top() + 2, cx, box.bottom() - 2);
        painter->restore();
    }
};

}  // namespace

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), model_(new FlexGridModel(this)) {
    // The widget is its own main pane, so loops over panes_ treat it like the others.
    panes_[Main] = this;
    configure(this);
    // The headers show no titles of their own. They stay hidden until refreshFixed gives them a
    // size and uses them as margins for the fixed panes.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setCornerButtonEnabled(false);

    connect(model_, &FlexGridModel::rowsLayoutChanged, this, &FlexGrid::onRowsLayoutChanged);
    connect(model_, &FlexGridModel::colsLayoutChanged, this, &FlexGrid::onColsLayoutChanged);
    connect(model_, &FlexGridModel::fixedChanged, this, &FlexGrid::refreshFixed);
    connect(model_, &FlexGridModel::spansChanged, this, &FlexGrid::applySpans);
    connect(model_, &FlexGridModel::lookChanged, this, [this] {
        // No size depends on the look, so a repaint of the panes is enough.
        for (QTableView* v : panes_) {
            if (v) v->viewport()->update();
        }
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // New sections start with the view's default size and visible, so the model's heights and
        // hidden states have to be copied to them.
        applyRows(first, last);
        if (first < model_->fixedRows()) refreshFixed();
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int) {
        // Removing rows can lower the model's fixed count without a fixedChanged signal, so the
        // count is compared with the one last applied. A removal that starts within the fixed
        // rows, or right below them, also changes which rows the panes show.
        if (first <= model_->fixedRows() || appliedFixedRows_ != model_->fixedRows()) refreshFixed();
    });
    connect(model_, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                applyCols(first, last);
                refreshFixed();
            });
    // The model cuts its fixed columns to the columns left without sending fixedChanged, so the
    // panes are brought up to date here.
    connect(model_, &QAbstractItemModel::columnsRemoved, this, [this] { refreshFixed(); });
    // The headers stand over their columns: a last column the view stretches to its width (or any
    // width the view gives a column) is the header pane's too.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (QTableView* top = pane(Top); top && top->columnWidth(col) != size) top->setColumnWidth(col, size);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (QTableView* top = pane(Top)) {
            QScrollBar* sb = top->horizontalScrollBar();
            // setValue stops at the bar's maximum, and the pane's range can end before the main
            // view's. Without raising the maximum first, the headers would stop short of their
            // columns at the far end.
            sb->setMaximum(std::max(sb->maximum(), v));
            sb->setValue(v);
        }
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (QTableView* left = pane(Left)) {
            QScrollBar* sb = left->verticalScrollBar();
            sb->setMaximum(std::max(sb->maximum(), v));
            sb->setValue(v);
        }
    });
}

// The model and the panes are children of this widget, and each delegate is a child of its view,
// so Qt's object tree deletes them.
FlexGrid::~FlexGrid() = default;

void FlexGrid::configure(QTableView* view) {
    view->setModel(model_);
    // One delegate per pane: a delegate reports an editor's end to every view it serves.
    view->setItemDelegate(new FlexGridDelegate(view));
    // The delegate draws the lines itself, since fixed cells use another colour than the rest.
    view->setShowGrid(false);
    view->setWordWrap(false);
    // With pixel scrolling a bar's value is an offset in pixels, so it can be handed from the main
    // view to a pane as it is.
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (QHeaderView* h : {view->horizontalHeader(), view->verticalHeader()}) {
        // Otherwise the header's own minimum would win over a small height or width from the
        // model.
        h->setMinimumSectionSize(0);
        h->setSectionResizeMode(QHeaderView::Fixed);
        h->setHighlightSections(false);
    }
    view->verticalHeader()->setDefaultSectionSize(twipsToPixels(model_->defaultRowHeight()));
    view->horizontalHeader()->setDefaultSectionSize(twipsToPixels(model_->defaultColWidth()));
    // Without tracking, move events come only while a button is held, and mouseRow_ and mouseCol_
    // would go stale.
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
    // What follows is for the extra panes only: they show cells, but focus, selection, editing and
    // scroll bars belong to the main view.
    if (view == this) return;
    view->setFrameShape(QFrame::NoFrame);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFocusPolicy(Qt::NoFocus);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Rows and columns take their model sizes in every pane; the fixed ones are left out of the panes
// that scroll (they show in the top and left panes instead).
void FlexGrid::applyRows(int first, int last) {
    // Callers may pass a row past the end: refreshFixed passes the fixed count itself, which is
    // one more than the last fixed index.
    last = std::min(last, model_->rows() - 1);
    for (int p = Main; p <= Corner; ++p) {
        QTableView* v = panes_[p];
        if (v == nullptr) continue;
        // The left pane scrolls vertically with the main view, so it leaves out the fixed rows as
        // well; those show in the top and corner panes.
        const bool dropFixed = p == Main || p == Left;
        for (int r = std::max(first, 0); r <= last; ++r) {
            const bool hidden = model_->rowConcealed(r) || (dropFixed && r < model_->fixedRows());
            const int height = twipsToPixels(model_->rowHeight(r));
            // A hidden section reports size 0, so its real height cannot be compared and is set
            // regardless; Qt keeps it for the moment the row is shown.
            if (v->verticalHeader()->sectionSize(r) != height || v->isRowHidden(r))
                v->setRowHeight(r, height);
            if (v->isRowHidden(r) != hidden) v->setRowHidden(r, hidden);
        }
    }
}

// Works like applyRows with the top and left panes in swapped roles, apart from the width the top
// pane copies.
void FlexGrid::applyCols(int first, int last) {
    last = std::min(last, model_->cols() - 1);
    for (int p = Main; p <= Corner; ++p) {
        QTableView* v = panes_[p];
        if (v == nullptr) continue;
        const bool dropFixed = p == Main || p == Top;
        for (int c = std::max(first, 0); c <= last; ++c) {
            const bool hidden = model_->colHidden(c) || (dropFixed && c < model_->fixedCols());
            // The header pane takes the width the scrolling view gives the column (its last one
            // stretched to the view's width): the headers stand over their values.
            const bool follows = p == Top && !hidden && !isColumnHidden(c);
            // Main comes before Top in the loop, so the width read here is already the new one for
            // this column.
            const int width = follows ? columnWidth(c) : twipsToPixels(model_->colWidth(c));
            if (v->horizontalHeader()->sectionSize(c) != width || v->isColumnHidden(c))
                v->setColumnWidth(c, width);
            if (v->isColumnHidden(c) != hidden) v->setColumnHidden(c, hidden);
        }
    }
}

void FlexGrid::applySpans() {
    const std::vector<CellRange> ranges = model_->mergedRanges();
    for (QTableView* v : panes_) {
        if (v == nullptr) continue;
        // Spans are rebuilt as a whole, because a dissolved range must lose its old span. The
        // model's list has no overlapping ranges, which setSpan relies on.
        v->clearSpans();
        // Ranges include both ends, while setSpan wants counts: rows 2 to 4 make a row span of 3.
        for (const CellRange& s : ranges)
            v->setSpan(s.row1, s.col1, s.row2 - s.row1 + 1, s.col2 - s.col1 + 1);
    }
}

void FlexGrid::onRowsLayoutChanged(int first, int last) {
    applyRows(first, last);
    // The top margin is as high as the fixed rows together, so a change that starts in them must
    // resize it too.
    if (first < model_->fixedRows()) refreshFixed();
}

void FlexGrid::onColsLayoutChanged(int first, int last) {
    applyCols(first, last);
    if (first < model_->fixedCols()) refreshFixed();
}

// The fixed rows and columns: the margins of the scrolling area are the headers of the table view,
// sized to the fixed rows and columns and covered by the panes that show them.
void FlexGrid::refreshFixed() {
    const int fixedRows = model_->fixedRows();
    const int fixedCols = model_->fixedCols();
    const auto ensure = [this](Pane p, bool wanted) {
        if (wanted && panes_[p] == nullptr) {
            // The pane goes into panes_ before it is configured. Its sizes and spans are filled in
            // later, by the full pass that follows when a pane was created.
            auto* v = new QTableView(this);
            panes_[p] = v;
            configure(v);
            // A child made after its parent is on screen stays hidden until it is shown
            // explicitly.
            v->show();
        } else if (!wanted && panes_[p] != nullptr) {
            // Deletion waits for the event loop, since this may run while the pane is still
            // handling an event. The slot is cleared and the filter removed at once, so the grid
            // no longer uses the pane in the meantime.
            panes_[p]->deleteLater();
            panes_[p]->viewport()->removeEventFilter(this);
            panes_[p] = nullptr;
        }
    };
    // Must be read before ensure() fills the slots. A new pane knows no sizes or spans and needs
    // the pass over the whole grid; otherwise the rows and columns near the fixed edge are enough.
    const bool created = (fixedRows > 0 && !panes_[Top]) || (fixedCols > 0 && !panes_[Left]) ||
                         (fixedRows > 0 && fixedCols > 0 && !panes_[Corner]);
    ensure(Top, fixedRows > 0);
    ensure(Left, fixedCols > 0);
    ensure(Corner, fixedRows > 0 && fixedCols > 0);

    if (created) {
        applyRows(0, model_->rows() - 1);
        applyCols(0, model_->cols() - 1);
        applySpans();
    } else {
        // The larger of the old and new counts covers both directions. Going from 3 fixed rows to
        // 1 visits rows 0 to 3, so rows 1 and 2 appear again in the scrolling panes.
        applyRows(0, std::max(fixedRows, appliedFixedRows_));
        applyCols(0, std::max(fixedCols, appliedFixedCols_));
    }
    appliedFixedRows_ = fixedRows;
    appliedFixedCols_ = fixedCols;

    int height = 0;
    // Each height is rounded to pixels before it is added, as in applyRows, so the margin matches
    // the rows shown in it to the pixel.
    for (int r = 0; r < fixedRows; ++r) {
        if (!model_->rowConcealed(r)) height += twipsToPixels(model_->rowHeight(r));
    }
    int width = 0;
    for (int c = 0; c < fixedCols; ++c) {
        if (!model_->colHidden(c)) width += twipsToPixels(model_->colWidth(c));
    }
    horizontalHeader()->setFixedHeight(height);
    horizontalHeader()->setVisible(fixedRows > 0);
    verticalHeader()->setFixedWidth(width);
    verticalHeader()->setVisible(fixedCols > 0);
    // Places the panes over the resized margins now rather than at the next layout.
    updateGeometries();
}

void FlexGrid::updateGeometries() {
    // The base class lays out the headers, and the panes copy their rectangles, so this call has
    // to come first.
    QTableView::updateGeometries();
    const QRect top = horizontalHeader()->geometry();
    const QRect left = verticalHeader()->geometry();
    if (QTableView* v = pane(Top)) {
        v->setGeometry(top);
        v->raise();
        // A pane just created starts at 0, and the main bar sends no valueChanged if its value
        // stayed the same, so the position is copied here as well.
        v->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    }
    if (QTableView* v = pane(Left)) {
        v->setGeometry(left);
        v->raise();
        v->verticalScrollBar()->setValue(verticalScrollBar()->value());
    }
    if (QTableView* v = pane(Corner)) {
        // Neither header covers the corner, so its rectangle is put together from the left
        // margin's width and the top margin's height.
        v->setGeometry(QRect(left.left(), top.top(), left.width(), top.height()));
        v->raise();
    }
}

int FlexGrid::row() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

int FlexGrid::col() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

// A row or column outside the grid yields an invalid index here, not an exception, and leaves no
// current cell.
void FlexGrid::setCurrentCell(int row, int col) { setCurrentIndex(model_->index(row, col)); }

std::pair<int, int> FlexGrid::cellAt(const QPoint& widgetPos) const {
    // The first pane whose viewport holds the point decides, even when it has no cell there.
    for (QTableView* v : {pane(Corner), pane(Top), pane(Left), pane(Main)}) {
        if (v == nullptr) continue;
        const QPoint local = v->viewport()->mapFrom(this, widgetPos);
        if (!v->viewport()->rect().contains(local)) continue;
        const QModelIndex i = v->indexAt(local);
        return i.isValid() ? std::pair{i.row(), i.column()} : std::pair{-1, -1};
    }
    return {-1, -1};
}

bool FlexGrid::toggleOutlineAt(QTableView* view, const QPoint& pos, const QModelIndex& index) {
    if (!inOutline(*model_, index.column()) || !model_->isSubtotal(index.row())) return false;
    const QRect cell = view->visualRect(index);
    const int left = cell.left() + model_->rowOutlineLevel(index.row()) * kOutlineIndent;
    // The whole 12-pixel slot reacts, not just the 9-pixel box: at level 1 that is 12 to 23 pixels
    // into the cell.
    if (pos.x() < left || pos.x() >= left + kOutlineIndent) return false;
    model_->setIsCollapsed(index.row(), !model_->isCollapsed(index.row()));
    return true;
}

bool FlexGrid::handleMouse(QTableView* view, QEvent* event) {
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint pos = me->position().toPoint();
    const QModelIndex index = view->indexAt(pos);
    const int r = index.isValid() ? index.row() : -1;
    const int c = index.isValid() ? index.column() : -1;
    // Stored before any signal goes out, so a slot that asks for mouseRow() or mouseCol() gets the
    // cell of this event.
    mouseRow_ = r;
    mouseCol_ = c;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            pressCell_ = QPoint(c, r);
            Q_EMIT cellMousePressed(r, c, me->button(), me->globalPosition().toPoint());
            // The press is signalled even when it hits an outline button. Returning true then
            // keeps the event from the view, so opening or closing a node does not also move the
            // current cell.
            return index.isValid() && me->button() == Qt::LeftButton && toggleOutlineAt(view, pos, index);
        case QEvent::MouseButtonRelease:
            Q_EMIT cellMouseReleased(r, c, me->button(), me->globalPosition().toPoint());
            // A click needs press and release over the same cell; a drag to another cell ends with
            // the release signal alone.
            if (index.isValid() && me->button() == Qt::LeftButton && pressCell_ == QPoint(c, r)) {
                Q_EMIT cellClicked(r, c);
            }
            pressCell_ = QPoint(-1, -1);
            return false;
        case QEvent::MouseButtonDblClick:
            // Qt sends this in place of the second press, and the first release has reset
            // pressCell_, so the second release does not add another cellClicked.
            if (index.isValid()) Q_EMIT cellDoubleClicked(r, c);
            return false;
        default:
            return false;
    }
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event) {
    for (int p = Main; p <= Corner; ++p) {
        QTableView* v = panes_[p];
        if (v == nullptr || watched != v->viewport()) continue;
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
                return handleMouse(v, event);
            case QEvent::Leave:
                // No move event tells that the pointer has left the pane, so the cell under the
                // mouse is reset here.
                mouseRow_ = -1;
                mouseCol_ = -1;
                return false;
            case QEvent::ToolTip:
                showCutText(v, static_cast<QHelpEvent*>(event));
                return true;
            case QEvent::Wheel:
                // The fixed panes do not scroll by themselves; the wheel scrolls the grid.
                if (p != Main) {
                    QCoreApplication::sendEvent(viewport(), event);
                    return true;
                }
                return false;
            default:
                return false;
        }
    }
    return QTableView::eventFilter(watched, event);
}

bool FlexGrid::cutShort(const QModelIndex& index, int cellWidth) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return false;
    // The item view keeps a margin on each side of the text, and lays it out in fractions of a pixel.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The cell's own font is measured, since bold or larger text needs more room than the widget's
    // font suggests.
    const QVariant font = index.data(Qt::FontRole);
    const QFontMetricsF metrics(font.isValid() ? font.value<QFont>() : this->font());
    // Rounded up, so part of a pixel counts as a whole one: a text 57.2 wide with margins of 3
    // needs 58 + 6 = 64 pixels and is cut short in a cell of 63.
    return std::ceil(metrics.horizontalAdvance(text)) + 2 * margin > cellWidth;
}

// Columns are sized for the screen; on a narrow one a name, a state or a header ends in "...": the
// mouse over it reads it whole. A text shown whole needs no tip.
void FlexGrid::showCutText(QTableView* view, QHelpEvent* help) {
    const QModelIndex at = view->indexAt(help->pos());
    const QRect cell = at.isValid() ? view->visualRect(at) : QRect();
    if (at.isValid() && cutShort(at, cell.width())) {
        // Passing the cell's rectangle makes Qt hide the tip once the mouse leaves that cell.
        QToolTip::showText(help->globalPos(), at.data(Qt::DisplayRole).toString(), view->viewport(), cell);
    } else {
        QToolTip::hideText();
    }
}

bool FlexGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Qt calls edit() for triggers that start nothing as well, so the conditions for a real start
    // are tested first; otherwise beforeEdit would be raised for mere selections or key presses.
    const bool starts = index.isValid() && (index.flags() & Qt::ItemIsEditable) && state() != EditingState &&
                        (trigger == AllEditTriggers || (editTriggers() & trigger));
    if (starts) {
        bool cancel = false;
        // The answer comes back through the reference, so slots must be connected directly; a
        // queued one would run too late to refuse.
        Q_EMIT beforeEdit(index.row(), index.column(), cancel);
        if (cancel) return false;
    }
    return QTableView::edit(index, trigger, event);
}

}  // namespace zentor::grid
