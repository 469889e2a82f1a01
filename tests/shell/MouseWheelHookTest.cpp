#include "shell/MouseWheelHook.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace zentor;

namespace {

// A grid that counts the wheel events that reach its own scrolling.
class CountingGrid : public QTableView {
public:
    using QTableView::QTableView;
    int ownWheelEvents = 0;

protected:
    void wheelEvent(QWheelEvent* event) override {
        ++ownWheelEvents;
        QTableView::wheelEvent(event);
    }
};

// A window with a label and a 30-row grid; it counts the wheel events that reach its own handling.
class GridWindow : public QWidget {
public:
    GridWindow() : model(30, 2) {
        auto* layout = new QVBoxLayout(this);
        label = new QLabel(QStringLiteral("Events"), this);
        grid = new CountingGrid(this);
        grid->setModel(&model);
        grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        layout->addWidget(label);
        layout->addWidget(grid);
        resize(300, 260);
        show();
    }
    int topRow() const { return grid->rowAt(0); }
    void setTopRow(int row) { grid->scrollTo(model.index(row, 0), QAbstractItemView::PositionAtTop); }

    QStandardItemModel model;
    QLabel* label;
    CountingGrid* grid;
    int ownWheelEvents = 0;

protected:
    void wheelEvent(QWheelEvent* event) override {
        ++ownWheelEvents;
        event->ignore();
    }
};

void turnWheel(QWidget* target, int delta) {
    const QPointF local(5, 5);
    QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

}  // namespace

TEST(MouseWheelHook, EachNotchMovesTheGridThreeRows) {
    GridWindow window;
    MouseWheelHook hook;
    hook.WheelHook(&window, window.grid);
    struct Case {
        int top, delta, expected;
    };
    const Case cases[] = {{2, 120, 1}, {10, 120, 7}, {1, 120, 1}, {10, 480, 7}, {5, -120, 8}, {5, -15, 8}};
    for (const Case& c : cases) {
        window.setTopRow(c.top);
        ASSERT_EQ(window.topRow(), c.top);
        turnWheel(window.grid->viewport(), c.delta);  // over the grid: only the hook moves it
        EXPECT_EQ(window.topRow(), c.expected) << c.top << " " << c.delta;
    }
    EXPECT_EQ(window.ownWheelEvents, 0);
    EXPECT_EQ(window.grid->ownWheelEvents, 0);

    // A wheel event that reaches the window (from a control that did not take it) moves the grid and
    // then goes on to the window's own handling.
    window.setTopRow(4);
    turnWheel(&window, -120);
    EXPECT_EQ(window.topRow(), 7);
    EXPECT_EQ(window.ownWheelEvents, 1);

    // A sideways wheel is left alone.
    QWheelEvent sideways(QPointF(5, 5), window.grid->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                         QPoint(120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&window, &sideways);
    EXPECT_EQ(window.topRow(), 7);
}

TEST(MouseWheelHook, HiddenRowsAreSteppedOver) {
    GridWindow window;
    for (int row : {0, 1, 10, 11, 12, 28, 29}) window.grid->setRowHidden(row, true);
    MouseWheelHook hook;
    hook.WheelHook(&window, window.grid);
    struct Case {
        int top, delta, expected;
    };
    // Rows 0 and 1 stand for fixed rows; the others are concealed.
    const Case cases[] = {{7, -120, 13}, {4, 120, 2}, {15, 120, 9}, {2, 120, 2}};
    for (const Case& c : cases) {
        window.setTopRow(c.top);
        ASSERT_EQ(window.topRow(), c.top);
        turnWheel(window.grid->viewport(), c.delta);
        EXPECT_EQ(window.topRow(), c.expected) << c.top << " " << c.delta;
    }
}

TEST(MouseWheelHook, OnlyTheLastHookedWindowScrolls) {
    GridWindow first;
    GridWindow second;
    MouseWheelHook hook;
    hook.WheelHook(&first, first.grid);
    hook.WheelUnHook();
    hook.WheelHook(&second, second.grid);
    EXPECT_EQ(hook.hookedWindow(), &second);

    first.setTopRow(5);
    second.setTopRow(5);
    turnWheel(&first, -120);
    EXPECT_EQ(first.topRow(), 5);
    turnWheel(&second, -120);
    EXPECT_EQ(second.topRow(), 8);

    // Hooking without unhooking first still leaves one window hooked.
    hook.WheelHook(&first, first.grid);
    turnWheel(&second, -120);
    EXPECT_EQ(second.topRow(), 8);
    turnWheel(&first, -120);
    EXPECT_EQ(first.topRow(), 8);

    hook.WheelUnHook();
    hook.WheelUnHook();  // nothing hooked: nothing happens
    EXPECT_EQ(hook.hookedWindow(), nullptr);
    turnWheel(&first, -120);
    EXPECT_EQ(first.topRow(), 8);
    EXPECT_EQ(first.ownWheelEvents, 3);
    turnWheel(first.grid->viewport(), -120);  // the grid has its own wheel back
    EXPECT_EQ(first.grid->ownWheelEvents, 1);
}

TEST(MouseWheelHook, AClosedWindowIsForgotten) {
    MouseWheelHook hook;
    {
        GridWindow window;
        hook.WheelHook(&window, window.grid);
    }
    EXPECT_EQ(hook.hookedWindow(), nullptr);
    hook.WheelUnHook();
    QStandardItemModel empty;
    QTableView grid;
    grid.setModel(&empty);
    MdlWheelHook::WheelScroll(0, -120, 0, 0, &grid);  // a grid without rows is left as it is
    MdlWheelHook::WheelScroll(0, -120, 0, 0, nullptr);
}
