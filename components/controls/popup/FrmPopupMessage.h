#pragma once

// The popup window: a small frameless tool window that stays on top, never takes the focus and is
// drawn at an alpha. It holds no rules of its own: it shows what PopupRules says and reports the
// user's clicks and a request to close it as signals. PopupHost creates it and keeps it.

#include <QWidget>

class QLabel;

namespace zentor {

class PopupRules;

class FrmPopupMessage : public QWidget {
    Q_OBJECT

public:
    FrmPopupMessage();

    // Texts, colours and the colour key: every pixel that is exactly black is see-through and lets
    // clicks pass, at any alpha.
    void showContent(const PopupRules& rules);
    // The topmost layer, alpha, position and visibility; never activates the window.
    void showState(const PopupRules& rules);
    // False on the platforms without a window manager, which cannot change a window's opacity.
    static bool PlatformFadesWindows();

Q_SIGNALS:
    // A mouse button on the background or on the message text, or a click on the close area.
    void fadeRequested();
    // A click on the toggle area.
    void slideRequested();
    // A request to close the window; it is refused and reported instead.
    void closeRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void applyColourKey();

    QLabel* header_;
    QLabel* message_;
};

}  // namespace zentor
