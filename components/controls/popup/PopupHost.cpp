/*
 * Passes messages, clicks and timer ticks to one rules object and mirrors the result in one
 * window. Each input hands the clock's current time to the rules, then goes through afterInput,
 * which shows the new state and sets the timer again. The window and its signal connections are
 * made at the first message.
 */
#include "components/controls/popup/PopupHost.h"

#include "components/controls/popup/FrmPopupMessage.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace zentor {

PopupHost::PopupHost(const Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), timer_(new QTimer(this)) {
    // Single shot, because afterInput works out a new wait after each step.
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &PopupHost::runDueTimers);
}

// Defined here, where FrmPopupMessage is complete, as unique_ptr needs to delete it.
PopupHost::~PopupHost() = default;

PopupScreen PopupHost::screen() const {
    if (screenSource_) return screenSource_();
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return {};
    return {primary->geometry(), primary->availableGeometry()};
}

void PopupHost::SetPopupMessage(const PopupSettings& settings) {
    if (!window_) {
        window_ = std::make_unique<FrmPopupMessage>();
        connect(window_.get(), &FrmPopupMessage::fadeRequested, this, [this] {
            rules_.startFade(clock_.monotonic());
            afterInput();
        });
        connect(window_.get(), &FrmPopupMessage::slideRequested, this, [this] {
            rules_.startSlide(clock_.monotonic());
            afterInput();
        });
        connect(window_.get(), &FrmPopupMessage::closeRequested, this, [this] {
            rules_.closeRequest(clock_.monotonic());
            afterInput();
        });
    }
    rules_.SetPopupMessage(settings, screen(), clock_.monotonic());
    // Content goes in before afterInput can show the window, so a hidden window does not reappear
    // with old text.
    window_->showContent(rules_);
    afterInput();
    if (beep_) {
        beep_();
    } else {
        QApplication::beep();
    }
}

void PopupHost::runDueTimers() {
    rules_.advanceTo(clock_.monotonic(), screen());
    afterInput();
}

void PopupHost::afterInput() {
    if (window_) window_->showState(rules_);
    const auto next = rules_.nextDeadline();
    if (!next) {
        timer_->stop();
        return;
    }
    // A past deadline gives 0 rather than a negative wait.
    const auto wait = std::max<std::int64_t>(0, (*next - clock_.monotonic()).count());
    timer_->start(static_cast<int>(std::min<std::int64_t>(wait, std::numeric_limits<int>::max())));
}

}  // namespace zentor
