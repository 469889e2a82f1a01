#pragma once

// The mouse wheel scrolls the main grid of the active window three rows at a time. The window that
// becomes active hooks itself and its grid (WheelUnHook, then WheelHook); deactivating, closing or
// unloading it calls WheelUnHook. Only one window is hooked at a time; the program owns one hook.
//
// The hook watches the wheel events that reach the window (from the window itself or from a child
// that did not take them) and the ones over the grid. Each vertical wheel event moves the grid's
// first visible row; events over the window then go on to the window's own handling, while events
// over the grid stop there, so the grid moves by the hook's three rows only and not by its own
// scrolling as well.

#include <QObject>
#include <QPointer>
#include <cstdint>

class QTableView;
class QWidget;

namespace zentor {

class MouseWheelHook : public QObject {
    Q_OBJECT
public:
    explicit MouseWheelHook(QObject* parent = nullptr);
    ~MouseWheelHook() override;

    // Routes the wheel over `window` to `grid`. A hook still in place is released first, so a
    // window is never hooked twice and an earlier window is never left hooked.
    void WheelHook(QWidget* window, QTableView* grid);
    // Releases the hooked window; with nothing hooked it does nothing. The grid is remembered until
    // the next hook replaces it.
    void WheelUnHook();

    QWidget* hookedWindow() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> gridViewport_;
    QPointer<QTableView> grid_;
};

namespace MdlWheelHook {
// Moves the grid's first visible row by the rotation's direction (see ScrolledTopRow); the key
// state and the pointer position are not used. A grid without rows is left as it is.
void WheelScroll(std::int32_t keyState, std::int32_t rotation, std::int32_t x, std::int32_t y,
                 QTableView* grid);
}  // namespace MdlWheelHook

}  // namespace zentor
