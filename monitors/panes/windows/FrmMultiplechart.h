#pragma once

// The multiple-chart pane: an empty dockable window that shows nothing at any size.

#include <QWidget>

namespace zentor {

class FrmMultiplechart : public QWidget {
    Q_OBJECT
public:
    explicit FrmMultiplechart(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("FrmMultiplechart"));
        setWindowTitle(QStringLiteral("Multiple Chart"));
    }
};

// Activating a monitor pane's window sends it one Escape keystroke, as every monitor pane does:
// whatever the focused control was doing (a drag, an open list) is called off.
void SendEscapeOnActivate(QWidget& window);

}  // namespace zentor
