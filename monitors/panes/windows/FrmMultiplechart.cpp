/*
 * Sends a window one Escape press and release whenever it is activated, through an event filter
 * the window owns.
 */
#include "monitors/panes/windows/FrmMultiplechart.h"

#include <QApplication>
#include <QKeyEvent>

namespace zentor {

namespace {

class EscapeOnActivate final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) {
            // The focused control gets the key, or the window itself when nothing has the focus.
            QWidget* target = QApplication::focusWidget();
            if (!target) target = static_cast<QWidget*>(watched);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
        }
        // Never swallows the event, so the window still handles its activation.
        return false;
    }
};

}  // namespace

void SendEscapeOnActivate(QWidget& window) { window.installEventFilter(new EscapeOnActivate(&window)); }

}  // namespace zentor
