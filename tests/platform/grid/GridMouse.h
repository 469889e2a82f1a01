#pragma once

// Sends a mouse event to whichever pane of a grid lies under a point of the grid widget (the
// scrolling cells or the fixed rows and columns), as a real pointer would reach it.

#include "platform/grid/FlexGrid.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>

namespace zentor::test {

inline void sendGridMouse(grid::FlexGrid& grid, QEvent::Type type, Qt::MouseButton button, const QPoint& at) {
    QWidget* target = grid.childAt(at);
    ASSERT_NE(target, nullptr);
    const QPoint local = target->mapFrom(&grid, at);
    QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// The point of a cell of the scrolling area, in grid widget coordinates.
inline QPoint gridCellCentre(const grid::FlexGrid& grid, int row, int col) {
    const QRect r = grid.visualRect(grid.gridModel().index(row, col));
    return grid.viewport()->mapTo(&grid, r.center());
}

}  // namespace zentor::test
