#pragma once

// The rules of the notification popup, apart from its widgets: where the window goes, what each
// setting does, the hide delay, the fade and the slide. The window's three timers are kept here as
// deadlines on a millisecond count that the caller passes in, so the whole life of a popup can be
// played through by moving a clock. QtCore only.

#include <QPoint>
#include <QRect>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

namespace zentor {

// Published beside ClassPopup; no member takes it.
enum MessageTitleType : std::int32_t { mInformation = 0, mCritical = 1, mExclamation = 2 };

// What one ClassPopup object holds; the popup reads it at each SetPopupMessage.
struct PopupSettings {
    bool AutoHide = true;
    std::int32_t HideIntravel = 1000;  // ms from showing to the start of the fade
    bool UserTheams = false;           // kept, changes nothing on the screen
    std::int32_t Transparency = 200;   // window alpha while shown, 0-255
    std::uint32_t BackColor = 0xC0C0C0;
    std::uint32_t TextColor = 0x8000000F;  // the button-face system colour
    QString Message;
    QString MessageTitle = QStringLiteral("Message!");
};

// The primary screen, in pixels: its whole area and the work area left beside the desktop bars.
struct PopupScreen {
    QRect geometry;
    QRect available;
};

namespace popup {

// Sizes are kept in twips as the window was laid out; 15 twips make one pixel.
inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kFormWidth = 5160;
inline constexpr int kFormHeight = 2295;

inline constexpr std::chrono::milliseconds kStepInterval{10};  // fade and slide steps
inline constexpr std::int32_t kFadeStep = 10;                  // alpha lost per fade step
inline constexpr std::int32_t kAlphaAfterFade = 200;
inline constexpr std::int32_t kSlideStep = 50;                 // twips moved per slide step
inline constexpr std::chrono::milliseconds kFirstDelay{5000};  // the delay before any message set one

// A colour value 0x00BBGGRR, or 0x80000000 + n for system colour n (0 to 30).
struct OleColour {
    enum Kind { Rgb, System, Invalid };
    Kind kind;
    int red, green, blue;  // Rgb
    int systemIndex;       // System
};
OleColour decodeColour(std::uint32_t value);

int twipsToPixels(int twips);  // to the nearest pixel

}  // namespace popup

namespace MdlScreen {
// The height of the strip of the screen below its work area, in twips; 0 when no desktop bar sits
// at the bottom. Throws BasicError (overflow) when it does not fit in 16 bits.
std::int16_t GetTaskbarHeight(const PopupScreen& screen);
}  // namespace MdlScreen

// The popup window's state and its timers. Every input is a step of the window's own procedures;
// a step that cannot be carried out is skipped and the next one runs, and nothing is reported.
class PopupRules {
public:
    using Ms = std::chrono::milliseconds;

    // Shows the object's settings: loads the window on first use, sets texts and colours, arms or
    // stops the hide delay, stops a fade, places the window at its home position and shows it at
    // the object's alpha. A slide in progress goes on.
    void SetPopupMessage(const PopupSettings& settings, const PopupScreen& screen, Ms now);

    // A mouse button on the background or on the message text, or a click on the close area:
    // the fade starts from the current alpha.
    void startFade(Ms now);
    // A click on the toggle area: the window slides down off the screen.
    void startSlide(Ms now);
    // A request to close the window: it is refused; the window leaves the topmost layer and fades.
    void closeRequest(Ms now);

    // Runs every timer that is due at `now`, each at most once; a timer that fell behind keeps its
    // pace from `now` on, as window timers do.
    void advanceTo(Ms now, const PopupScreen& screen);
    // When the next timer falls due; nothing while no timer runs.
    std::optional<Ms> nextDeadline() const;

    // The window.
    bool created() const { return created_; }
    bool visible() const { return visible_; }
    bool topMost() const { return topMost_; }
    int windowAlpha() const { return windowAlpha_; }  // the alpha last applied, 0-255
    QPoint positionTwips() const { return position_; }
    QRect geometryPixels() const;
    std::uint32_t backColor() const { return backColor_; }
    std::uint32_t textColor() const { return textColor_; }
    const QString& headerText() const { return headerText_; }
    const QString& messageText() const { return messageText_; }

    // The library's state.
    std::int32_t PopupAlpha() const { return popupAlpha_; }
    std::int32_t SlideOffset() const { return slideOffset_; }

    // The timers.
    bool delayRunning() const { return delay_.on; }
    Ms delayInterval() const { return delay_.interval; }
    bool fading() const { return formHide_.on; }
    bool sliding() const { return toggle_.on; }

private:
    struct Timer {
        bool on = false;
        Ms interval{0};
        Ms due{0};

        void enable(Ms now);
        void disable() { on = false; }
        bool setInterval(Ms value, Ms now);  // false: a negative value, refused
        bool isDue(Ms now) const { return on && interval.count() > 0 && due <= now; }
    };

    void load();
    void SetLayeredAlpha();
    std::int32_t homeTop(const PopupScreen& screen) const;  // throws when the bar height overflows
    void onDelayTick(Ms now);
    void onFadeTick();
    void onSlideTick(const PopupScreen& screen);

    bool created_ = false;
    bool visible_ = false;
    bool topMost_ = false;
    int windowAlpha_ = 0;
    QPoint position_;  // twips
    std::uint32_t backColor_ = 0xC0C0C0;
    std::uint32_t textColor_ = 0x80000012;  // the button-text system colour, as laid out
    QString headerText_;
    QString messageText_;

    std::int32_t popupAlpha_ = 0;
    std::int32_t slideOffset_ = 0;

    Timer delay_{false, popup::kFirstDelay, Ms{0}};
    Timer formHide_{false, popup::kStepInterval, Ms{0}};
    Timer toggle_{false, popup::kStepInterval, Ms{0}};
};

}  // namespace zentor
