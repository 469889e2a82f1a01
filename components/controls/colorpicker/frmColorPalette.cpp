/*
 * Shows a PaletteCells as a popup window, painting its cells and turning pointer and key events
 * into a choice. Mouse events are reduced to PointerMove, PointerPress and PointerRelease, which
 * keep the hovered and the pressed cell; paintEvent draws from those two. A press needs a hovered
 * cell, so a move to the same point has to come first. Cancelling and choosing both end in
 * closeWith, which sets the public result before the dialog finishes. Two single-shot timers run
 * the tip, and hiding the tip stops both.
 */
#include "components/controls/colorpicker/frmColorPalette.h"

#include "platform/grid/GridColor.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace zentor {

namespace {

// QRect takes a width and height, which makes right and bottom exclusive: bounds from 4 to 20
// paint pixels 4 to 19.
QRect drawRect(const PaletteCells::Bounds& b) { return QRect(b.left, b.top, b.right - b.left, b.bottom - b.top); }

}  // namespace

// The cells are laid out here from common.settings, so the settings must be written before
// construction. `common` is kept by reference and must outlive the palette.
frmColorPalette::frmColorPalette(PaletteCommon& common, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), common_(common), cells_(common) {
    setObjectName(QStringLiteral("frmColorPalette"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    setFont(arial);
    setFixedSize(cells_.width(), cells_.height());
    // Without tracking, Qt sends moves only while a button is held, and cells would not raise
    // under the pointer.
    setMouseTracking(true);
    tipDelay_.setSingleShot(true);
    tipDelay_.setInterval(1000);
    tipLife_.setSingleShot(true);
    tipLife_.setInterval(4000);
    connect(&tipDelay_, &QTimer::timeout, this, [this] { TipTimer(1); });
    connect(&tipLife_, &QTimer::timeout, this, [this] { TipTimer(2); });
    // The tip has no parent, so it is a window of its own that can reach beyond the palette; the
    // destructor has to delete it.
    frmTip_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    frmTip_->setObjectName(QStringLiteral("frmTip"));
    frmTip_->setMargin(3);
    frmTip_->setFrameStyle(QFrame::Panel | QFrame::Raised);
}

frmColorPalette::~frmColorPalette() { delete frmTip_; }

bool frmColorPalette::TipVisible() const { return frmTip_->isVisible(); }
QString frmColorPalette::TipShown() const { return frmTip_->isVisible() ? frmTip_->text() : QString(); }

void frmColorPalette::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = grid::toQColor(grid::kSysButtonFace);
    const QColor frame = grid::toQColor(grid::kSysGrayText);
    p.fillRect(rect(), face);
    // The raised outer edge.
    p.setPen(grid::toQColor(0x80000014u));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(grid::toQColor(grid::kSysButtonShadow));
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    for (int y : cells_.separators()) {
        // A dark line with a light one just below looks engraved; a separator at 131 draws at 133
        // and 134.
        p.setPen(grid::toQColor(grid::kSysButtonShadow));
        p.drawLine(4, y + 2, 139, y + 2);
        p.setPen(grid::toQColor(0x80000014u));
        p.drawLine(4, y + 3, 139, y + 3);
    }
    for (int n = 1; n <= PaletteCells::kCellCount; ++n) {
        const PaletteCells::Cell& c = cells_.cell(n);
        if (!c.shown) continue;
        const QRect r = drawRect(c.bounds);
        const bool pressed = n == pressedCell_;
        p.setPen(grid::toQColor(grid::kSysButtonText));
        if (n == PaletteCells::kDefaultCell) {
            p.setPen(frame);
            // drawRect with a one-pixel pen paints one pixel more than the rectangle's width and
            // height, hence 4 off the far sides against 3 on the near ones.
            p.drawRect(r.adjusted(3, 3, -4, -4));
            const QRect swatch(r.left() + 5, r.top() + 5, 12, 12);
            p.fillRect(swatch, grid::toQColor(c.Color));
            p.drawRect(swatch.adjusted(0, 0, -1, -1));
            p.setPen(grid::toQColor(grid::kSysButtonText));
            // The text area starts where the swatch ends (5 + 12 = 17), so the caption is centred
            // in the room that is left.
            p.drawText(QRect(r.left() + 17, r.top() + 3, r.width() - 19, r.height() - 6), Qt::AlignCenter,
                       cells_.caption(n));
        } else if (n <= PaletteCells::kLastCustomCell) {
            // The inset leaves a 12 by 12 swatch in a 16 by 16 cell and keeps the border free for
            // the raised or sunken edge.
            const QRect swatch = r.adjusted(2, 2, -2, -2);
            p.fillRect(swatch, grid::toQColor(c.Color));
            p.setPen(frame);
            p.drawRect(swatch.adjusted(0, 0, -1, -1));
        } else {
            p.drawText(pressed ? r.translated(1, 1) : r, Qt::AlignCenter, cells_.caption(n));
        }
        // Flat, raised (under the pointer) or sunken (pressed) edge.
        if (pressed || n == hoverCell_) {
            const QColor light = grid::toQColor(0x80000014u);
            const QColor dark = grid::toQColor(grid::kSysButtonShadow);
            const QRect e = r.adjusted(0, 0, -1, -1);
            // Raised and sunken use the same four lines with the two colours swapped.
            p.setPen(pressed ? dark : light);
            p.drawLine(e.topLeft(), e.topRight());
            p.drawLine(e.topLeft(), e.bottomLeft());
            p.setPen(pressed ? light : dark);
            p.drawLine(e.bottomLeft(), e.bottomRight());
            p.drawLine(e.topRight(), e.bottomRight());
        }
    }
}

void frmColorPalette::PointerMove(int x, int y) {
    // Hover is frozen during a press, so the pressed cell stays sunken wherever the pointer goes;
    // the release position decides.
    if (pressedCell_ != -1) return;
    const int hit = cells_.HitTest(x, y);
    // Leaving a cell comes before entering the next, because ShowTip(false) also stops the delay
    // timer that the new cell is about to start.
    if (hoverCell_ != -1 && hoverCell_ != hit) {
        hoverCell_ = -1;
        ShowTip(false);
    }
    if (hit != -1 && hit != hoverCell_) {
        hoverCell_ = hit;
        if (cells_.settings().ShowToolTips) tipDelay_.start();
    }
    if (hit == -1 && tipDelay_.isActive()) tipDelay_.stop();
    update();
}

void frmColorPalette::PointerPress(Qt::MouseButton button) {
    if (button != Qt::LeftButton || hoverCell_ == -1) return;
    pressedCell_ = hoverCell_;
    // This also stops a pending delay, so no tip pops up during the press.
    ShowTip(false);
    update();
}

void frmColorPalette::PointerRelease(Qt::MouseButton, int x, int y) {
    if (pressedCell_ != -1) {
        const int cell = pressedCell_;
        // Cleared before Activate, which may run the colour dialog, so the cell is no longer drawn
        // sunken meanwhile.
        pressedCell_ = -1;
        // update() only schedules the repaint, so it also picks up the colours of a mode switch
        // made by Activate below.
        update();
        // Letting go off the pressed cell abandons the choice.
        if (cells_.cell(cell).bounds.contains(x, y)) {
            const PaletteCells::Outcome outcome = cells_.Activate(cell, common_);
            if (outcome.closes) {
                closeWith(outcome.colour);
                return;
            }
        }
    }
    if (x < 0 || y < 0 || x > width() || y > height()) closeWith(std::nullopt);
}

void frmColorPalette::closeWith(std::optional<std::uint32_t> colour) {
    // IsCanceled starts out true and is cleared only when a colour arrives; a cancel leaves
    // SelectedColor untouched.
    if (colour) {
        SelectedColor = *colour;
        IsCanceled = false;
    }
    // The tip is a separate window and has to be hidden along with the palette.
    ShowTip(false);
    if (IsCanceled)
        reject();
    else
        accept();
}

void frmColorPalette::TipTimer(int idEvent) {
    if (idEvent == 1) {
        ShowTip(true);
        tipDelay_.stop();
    } else if (idEvent == 2) {
        ShowTip(false);
    }
}

void frmColorPalette::ShowTip(bool show) {
    if (!show) {
        frmTip_->hide();
        tipLife_.stop();
        tipDelay_.stop();
        return;
    }
    if (hoverCell_ == -1) return;
    const QString text = cells_.cell(hoverCell_).TipText;
    // Normal grid colours have no tip text, so hovering over them shows nothing.
    if (text.isEmpty()) return;
    frmTip_->setText(text);
    frmTip_->adjustSize();
    // QCursor::pos() is in screen coordinates, as a top-level window's move() expects.
    frmTip_->move(QCursor::pos() + QPoint(2, 20));
    frmTip_->show();
    frmTip_->raise();
    // Once this lifetime ends, the tip stays away until the pointer enters a cell anew, since only
    // that starts the delay.
    tipLife_.start();
}

void frmColorPalette::mouseMoveEvent(QMouseEvent* event) {
    PointerMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void frmColorPalette::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // A popup hears presses outside itself too: those close it cancelled.
    if (!rect().contains(p)) {
        closeWith(std::nullopt);
        return;
    }
    // Brings the hovered cell up to date first, as PointerPress takes its cell from there and not
    // from the event.
    PointerMove(p.x(), p.y());
    PointerPress(event->button());
}

void frmColorPalette::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    PointerRelease(event->button(), p.x(), p.y());
}

void frmColorPalette::keyPressEvent(QKeyEvent* event) {
    // Goes through closeWith so that the tip is hidden too; other keys are swallowed.
    if (event->key() == Qt::Key_Escape) closeWith(std::nullopt);
}

}  // namespace zentor
