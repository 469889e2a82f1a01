#pragma once

// The popup library's state of one user-interface thread: the one popup window, its rules and
// the timer that plays them. Every ClassPopup object built on a host drives the same window, so a
// new message replaces the one on show. The program object owns one host for the whole run; the
// window is made at the first message and kept until the host goes.

#include "components/controls/popup/PopupRules.h"

#include <QObject>
#include <functional>
#include <memory>

class QTimer;

namespace zentor {

class Clock;
class FrmPopupMessage;

class PopupHost : public QObject {
    Q_OBJECT

public:
    // The clock's monotonic time paces the hide delay, the fade and the slide.
    explicit PopupHost(const Clock& clock, QObject* parent = nullptr);
    ~PopupHost() override;

    // Shows the settings in the window (made on first use) and sounds the desktop's beep.
    void SetPopupMessage(const PopupSettings& settings);

    // Runs the window's timers that are due on the clock; the host's own timer calls it, tests
    // call it after moving a manual clock.
    void runDueTimers();

    FrmPopupMessage* window() const { return window_.get(); }  // null before the first message
    const PopupRules& rules() const { return rules_; }

    // Where the primary screen and its work area are read (default: the application's primary
    // screen) and what sounds the beep (default: the application's beep).
    void setScreenSource(std::function<PopupScreen()> source) { screenSource_ = std::move(source); }
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

private:
    PopupScreen screen() const;
    void afterInput();  // shows the new state and sets the timer to the next deadline

    const Clock& clock_;
    PopupRules rules_;
    std::unique_ptr<FrmPopupMessage> window_;
    QTimer* timer_;
    std::function<PopupScreen()> screenSource_;
    std::function<void()> beep_;
};

}  // namespace zentor
