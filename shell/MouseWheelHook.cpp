#include "shell/MouseWheelHook.h"

#include "shell/rules/MdlWheelHook.h"

#include <QTableView>
#include <QWheelEvent>

namespace zentor {

namespace {

// The key state of a wheel message: mouse buttons and the Shift and Ctrl keys held.
std::int32_t keyStateOf(const QWheelEvent& wheel) {
    std::int32_t state = 0;
    if (wheel.buttons() & Qt::LeftButton) state |= 0x0001;
    if (wheel.buttons() & Qt::RightButton) state |= 0x0002;
    if (wheel.modifiers() & Qt::ShiftModifier) state |= 0x0004;
    if (wheel.modifiers() & Qt::ControlModifier) state |= 0x0008;
    if (wheel.buttons() & Qt::MiddleButton) state |= 0x0010;
    return state;
}

}  // namespace

MouseWheelHook::MouseWheelHook(QObject* parent) : QObject(parent) {}

MouseWheelHook::~MouseWheelHook() { WheelUnHook(); }

void MouseWheelHook::WheelHook(QWidget* window, QTableView* grid) {
    WheelUnHook();
    if (window == nullptr) return;
    window_ = window;
    grid_ = grid;
    window->installEventFilter(this);
    if (grid != nullptr) {
        gridViewport_ = grid->viewport();
        gridViewport_->installEventFilter(this);
    }
}

void MouseWheelHook::WheelUnHook() {
    if (window_) window_->removeEventFilter(this);
    if (gridViewport_) gridViewport_->removeEventFilter(this);
    window_ = nullptr;
    gridViewport_ = nullptr;
}

bool MouseWheelHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || window_ == nullptr) return false;
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const int rotation = wheel->angleDelta().y();
    if (rotation == 0) return false;  // a sideways wheel is not the wheel this hook serves
    const QPoint position = wheel->globalPosition().toPoint();
    MdlWheelHook::WheelScroll(keyStateOf(*wheel), rotation, position.x(), position.y(), grid_);
    return watched != window_;
}

void MdlWheelHook::WheelScroll(std::int32_t, std::int32_t rotation, std::int32_t, std::int32_t,
                               QTableView* grid) {
    if (grid == nullptr || grid->model() == nullptr) return;
    const int rows = grid->model()->rowCount(grid->rootIndex());
    const int top = grid->rowAt(0);
    if (rows <= 0 || top < 0) return;
    int row = ScrolledTopRow(top, rotation, rows);
    // A hidden row (a fixed row, a concealed one) cannot come to the top: take the next shown row
    // beyond it, or else the nearest one back toward the current top, so the wheel never sticks.
    const auto shown = [&](int r) { return r >= 0 && r < rows && !grid->isRowHidden(r); };
    if (!shown(row)) {
        const int step = row >= top ? 1 : -1;
        int beyond = row;
        while (beyond >= 0 && beyond < rows && !shown(beyond)) beyond += step;
        if (shown(beyond)) {
            row = beyond;
        } else {
            while (row != top && !shown(row)) row -= step;
        }
    }
    int column = grid->columnAt(0);
    if (column < 0) column = 0;
    grid->scrollTo(grid->model()->index(row, column, grid->rootIndex()), QAbstractItemView::PositionAtTop);
}

}  // namespace zentor
