/*
 * Plays the popup's life as state changes driven by the time the caller passes in. A message
 * places and shows the window and arms the hide delay; the delay's tick starts the fade, while a
 * slide runs on its own timer and offset. advanceTo runs the ticks that are due, and nextDeadline
 * tells the caller when to come back. Positions stay in twips until geometryPixels converts them.
 */
#include "components/controls/popup/PopupRules.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <array>
#include <cmath>

namespace zentor {

namespace popup {

namespace {
constexpr int kLastSystemColour = 30;  // the menu-bar colour, the highest index the desktop knows
}

// The top bit marks a system colour, whose index is the low byte alone: 0x8000000F gives 15, while
// 0x8000001F gives 31 and is Invalid.
OleColour decodeColour(std::uint32_t value) {
    if (value & 0x80000000u) {
        const int index = static_cast<int>(value & 0xFFu);
        if (index > kLastSystemColour) return {OleColour::Invalid, 0, 0, 0, 0};
        return {OleColour::System, 0, 0, 0, index};
    }
    return {OleColour::Rgb, static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
            static_cast<int>((value >> 16) & 0xFFu), 0};
}

int twipsToPixels(int twips) { return static_cast<int>(std::lround(twips / double(kTwipsPerPixel))); }

}  // namespace popup

namespace {

int screenRightTwips(const PopupScreen& screen) {
    return (screen.geometry.x() + screen.geometry.width()) * popup::kTwipsPerPixel;
}

int screenBottomTwips(const PopupScreen& screen) {
    return (screen.geometry.y() + screen.geometry.height()) * popup::kTwipsPerPixel;
}

bool validColour(std::uint32_t value) { return popup::decodeColour(value).kind != popup::OleColour::Invalid; }

}  // namespace

namespace MdlScreen {

// With the screen ending at 1080 and the work area at 1040, 40 pixels give 600 twips. A strip of
// 2185 pixels gives 32775, which no longer fits.
std::int16_t GetTaskbarHeight(const PopupScreen& screen) {
    const int screenBottom = screen.geometry.y() + screen.geometry.height();
    const int workBottom = screen.available.y() + screen.available.height();
    return basic::toInt16(double(screenBottom - workBottom) * popup::kTwipsPerPixel);
}

}  // namespace MdlScreen

void PopupRules::Timer::enable(Ms now) {
    // A running timer keeps its deadline, so repeated clicks do not postpone the next step.
    if (on) return;
    on = true;
    due = now + interval;
}

bool PopupRules::Timer::setInterval(Ms value, Ms now) {
    if (value.count() < 0) return false;
    interval = value;
    if (on) due = now + interval;  // a new interval starts the count again
    return true;
}

void PopupRules::load() {
    created_ = true;
    topMost_ = true;
    SetLayeredAlpha();
}

void PopupRules::SetLayeredAlpha() {
    // An alpha outside a byte cannot be applied; the window keeps the one it has.
    if (popupAlpha_ >= 0 && popupAlpha_ <= 255) windowAlpha_ = popupAlpha_;
}

std::int32_t PopupRules::homeTop(const PopupScreen& screen) const {
    // For that same screen: 16200 - 600 - 2295 = 13305 twips, or pixel 887.
    return screenBottomTwips(screen) - MdlScreen::GetTaskbarHeight(screen) - popup::kFormHeight;
}

void PopupRules::SetPopupMessage(const PopupSettings& settings, const PopupScreen& screen, Ms now) {
    if (!created_) load();

    if (validColour(settings.BackColor)) backColor_ = settings.BackColor;
    messageText_ = settings.Message;
    if (validColour(settings.TextColor)) textColor_ = settings.TextColor;
    headerText_ = settings.MessageTitle;

    if (settings.AutoHide) {
        delay_.enable(now);
    } else {
        delay_.disable();
    }
    // Restarts the count even when the delay was already running. A negative value leaves the old
    // interval in force; 0 is stored but never falls due, so no fade starts by itself.
    delay_.setInterval(Ms{settings.HideIntravel}, now);

    formHide_.disable();
    popupAlpha_ = settings.Transparency;

    try {
        position_.setY(homeTop(screen));
    } catch (const BasicError&) {
        // the window stays where it is
    }
    position_.setX(screenRightTwips(screen) - popup::kFormWidth);

    SetLayeredAlpha();
    visible_ = true;
}

void PopupRules::startFade(Ms now) { formHide_.enable(now); }

void PopupRules::startSlide(Ms now) { toggle_.enable(now); }

void PopupRules::closeRequest(Ms now) {
    topMost_ = false;
    formHide_.enable(now);
}

void PopupRules::onDelayTick(Ms now) { formHide_.enable(now); }

void PopupRules::onFadeTick() {
    delay_.disable();
    // From 200, twenty ticks reach 0 and the next one hides the window. From 255 the alpha passes
    // 5 and then -5, which is not applied, so the window stays at 5 until the hiding tick.
    if (popupAlpha_ <= 0) {
        formHide_.disable();
        popupAlpha_ = popup::kAlphaAfterFade;
        visible_ = false;
        return;
    }
    popupAlpha_ -= popup::kFadeStep;
    SetLayeredAlpha();
}

void PopupRules::onSlideTick(const PopupScreen& screen) {
    delay_.disable();
    if (position_.y() < screenBottomTwips(screen)) {
        // The offset counts from home, not from the present position. From 13305, 58 steps reach
        // 16205, past the bottom at 16200, and the following tick hides the window.
        slideOffset_ += popup::kSlideStep;
        try {
            position_.setY(homeTop(screen) + slideOffset_);
        } catch (const BasicError&) {
            // the window stays where it is
        }
        return;
    }
    toggle_.disable();
    slideOffset_ = 0;
    visible_ = false;
}

void PopupRules::advanceTo(Ms now, const PopupScreen& screen) {
    const std::array<Timer*, 3> timers{&delay_, &formHide_, &toggle_};
    for (;;) {
        Timer* next = nullptr;
        for (Timer* timer : timers) {
            // The earliest deadline runs first; on a tie the array order decides.
            if (timer->isDue(now) && (!next || timer->due < next->due)) next = timer;
        }
        if (!next) return;

        // A timer that fell behind ticks once and then keeps its pace from now on.
        next->due += next->interval;
        // A 10 ms timer due at 100 but run at 135 moves to 145, not 110. The deadline thus lies
        // past now, which ends the loop.
        if (next->due <= now) next->due = now + next->interval;

        if (next == &delay_) {
            onDelayTick(now);
        } else if (next == &formHide_) {
            onFadeTick();
        } else {
            onSlideTick(screen);
        }
    }
}

std::optional<PopupRules::Ms> PopupRules::nextDeadline() const {
    std::optional<Ms> next;
    for (const Timer* timer : {&delay_, &formHide_, &toggle_}) {
        // A zero interval is skipped as in isDue; otherwise the caller would keep waking for a
        // tick that never runs.
        if (!timer->on || timer->interval.count() <= 0) continue;
        if (!next || timer->due < *next) next = timer->due;
    }
    return next;
}

QRect PopupRules::geometryPixels() const {
    return QRect(popup::twipsToPixels(position_.x()), popup::twipsToPixels(position_.y()),
                 popup::twipsToPixels(popup::kFormWidth), popup::twipsToPixels(popup::kFormHeight));
}

}  // namespace zentor
