/*
 * Tests the popup's rules for placement, colour and timing without a real window: time is just a
 * number that the tests pass in. A message sets texts, colours, alpha and position and arms a hide
 * delay. The delay, a close request or a direct call starts a fade, a separate call starts a
 * slide, and either can hide the window. Player moves time on in 10 ms steps, so most timing
 * results are step counts. Rule positions are in twips, 15 to a pixel, while screens and expected
 * rectangles are in pixels.
 */
#include "components/controls/popup/PopupRules.h"

#include "platform/BasicError.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace zentor {
namespace {

using Ms = std::chrono::milliseconds;

// 1920 x 1080 with a 40-pixel desktop bar at the bottom (600 twips).
const PopupScreen kBottomBar{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)};

// Tests that start the fade by hand pass an interval of 0, which never fires, so that no automatic
// fade mixes with the steps they count.
PopupSettings settingsWith(std::int32_t transparency, std::int32_t hideIntravel = 1000,
                           bool autoHide = true) {
    PopupSettings s;
    s.Transparency = transparency;
    s.HideIntravel = hideIntravel;
    s.AutoHide = autoHide;
    return s;
}

// Plays the window's timers in 10 ms steps, as its own timer would, from `now` on.
class Player {
public:
    // Keeps a reference to the rules, which must outlive the player; the screen is copied.
    explicit Player(PopupRules& rules, const PopupScreen& screen = kBottomBar)
        : rules_(rules), screen_(screen) {}
    void step() {
        now += Ms{10};
        rules_.advanceTo(now, screen_);
    }
    void pass(Ms span) {
        // The end is fixed before the first step, and a span that is no multiple of 10 ms is
        // rounded up: 15 ms takes two steps.
        for (Ms end = now + span; now < end;) step();
    }
    // Steps until the window is hidden; the number of the step that hid it.
    std::optional<int> stepsToHide(int limit = 1000) {
        // Visibility is read after the step, so the step that hides the window is counted and the
        // smallest answer is 1. The limit turns a popup that stays up into an empty result instead
        // of an endless loop.
        for (int i = 1; i <= limit; ++i) {
            step();
            if (!rules_.visible()) return i;
        }
        return std::nullopt;
    }
    Ms now{0};

private:
    PopupRules& rules_;
    PopupScreen screen_;
};

// The popup takes 344 x 153 pixels in the bottom right corner, raised by the height of a bottom
// bar: 1920 - 344 = 1576 across and 1080 - 40 - 153 = 887 down, or 927 without the bar. The
// screen's origin counts too: 1920 + 1280 - 344 = 2856 on the second screen.
TEST(PopupRules, WindowSitsAtTheBottomRightAboveABottomBar) {
    struct Case {
        const char* name;
        PopupScreen screen;
        int taskbarTwips;
        QRect expected;  // pixels
    };
    const Case cases[] = {
        {"bottom bar", kBottomBar, 600, QRect(1576, 887, 344, 153)},
        {"no bar", {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}, 0, QRect(1576, 927, 344, 153)},
        {"top bar", {QRect(0, 0, 1920, 1080), QRect(0, 40, 1920, 1040)}, 0, QRect(1576, 927, 344, 153)},
        // A bar at the side does not move the popup: it lies over a bar at the right.
        {"right bar", {QRect(0, 0, 1920, 1080), QRect(0, 0, 1860, 1080)}, 0, QRect(1576, 927, 344, 153)},
        {"left bar", {QRect(0, 0, 1920, 1080), QRect(60, 0, 1860, 1080)}, 0, QRect(1576, 927, 344, 153)},
        {"screen right of another",
         {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)},
         600,
         QRect(2856, 831, 344, 153)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The height is the gap between the bottom edges of the screen and of the usable area: 40
        // pixels x 15 = 600 twips. A bar at the top or side leaves no gap there and gives 0.
        EXPECT_EQ(MdlScreen::GetTaskbarHeight(c.screen), c.taskbarTwips);
        PopupRules rules;
        rules.SetPopupMessage(PopupSettings{}, c.screen, Ms{0});
        EXPECT_EQ(rules.geometryPixels(), c.expected);
        EXPECT_TRUE(rules.visible());
    }
}

TEST(PopupRules, ABarHeightBeyondSixteenBitsLeavesTheTopWhereItWas) {
    // The usable area ends at -3000 + 1000 = -2000, which is 3080 pixels above the screen's bottom
    // edge. That makes 46200 twips, more than the 32767 a signed 16-bit number can hold.
    const PopupScreen odd{QRect(0, 0, 1920, 1080), QRect(0, -3000, 1920, 1000)};
    EXPECT_THROW(MdlScreen::GetTaskbarHeight(odd), BasicError);

    PopupRules rules;
    // The normal message gives the window a top to keep. The second one meets the error inside
    // SetPopupMessage, yet no exception reaches the caller and the window stays shown.
    rules.SetPopupMessage(PopupSettings{}, kBottomBar, Ms{0});
    rules.SetPopupMessage(PopupSettings{}, odd, Ms{10});
    EXPECT_EQ(rules.geometryPixels(), QRect(1576, 887, 344, 153));
    EXPECT_TRUE(rules.visible());
}

// The fade counts a value of its own down by ten, and the window takes it only while it fits in a
// byte. From 200, twenty steps reach 0 and the 21st hides. From 255, step 25 gives 5, step 26
// gives -5, which the window does not take, and step 27 hides it with its alpha still 5. From 300,
// step 5 is the first to give a value that fits, 250.
TEST(PopupRules, FadeStepsDownByTenAndHidesAfterReachingZero) {
    struct Case {
        std::int32_t transparency;
        int startAlpha;                // the window's alpha once shown
        std::vector<int> firstAlphas;  // the window's alpha after the first fade steps
        int lastAlpha;                 // the window's alpha when it is hidden
        int hiddenOnStep;
    };
    const Case cases[] = {
        {200, 200, {190, 180, 170}, 0, 21},
        {250, 250, {240, 230, 220}, 0, 26},
        {255, 255, {245, 235, 225}, 5, 27},  // -5 cannot be applied
        {0, 0, {}, 0, 1},
        // Beyond a byte the first message leaves the window at alpha 0; the fade applies its
        // steps once they fall to 250.
        {300, 0, {0, 0, 0, 0, 250, 240}, 0, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transparency);
        PopupRules rules;
        Player player(rules);
        rules.SetPopupMessage(settingsWith(c.transparency, 0), kBottomBar, Ms{0});
        EXPECT_EQ(rules.windowAlpha(), c.startAlpha);
        // This is the value as requested, even 300, whereas windowAlpha is what the window
        // accepted.
        EXPECT_EQ(rules.PopupAlpha(), c.transparency);

        rules.startFade(Ms{0});
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.firstAlphas.size(); ++i) {
            player.step();
            seen.push_back(rules.windowAlpha());
        }
        EXPECT_EQ(seen, c.firstAlphas);
        const auto hidden = player.stepsToHide();
        ASSERT_TRUE(hidden.has_value());
        // The steps already played come before those that stepsToHide counts: for 200, 3 + 18 =
        // 21.
        EXPECT_EQ(*hidden + static_cast<int>(c.firstAlphas.size()), c.hiddenOnStep);
        EXPECT_EQ(rules.windowAlpha(), c.lastAlpha);
        EXPECT_EQ(rules.PopupAlpha(), popup::kAlphaAfterFade);
        EXPECT_FALSE(rules.fading());
        EXPECT_FALSE(rules.nextDeadline().has_value());
    }
}

TEST(PopupRules, HideDelayStartsTheFadeOnceAfterItsInterval) {
    struct Case {
        const char* name;
        bool autoHide;
        std::int32_t interval;
        std::optional<int> fadeStartsAt;  // ms after the message
    };
    const Case cases[] = {
        {"auto hide", true, 1000, 1000},
        {"auto hide off", false, 1000, std::nullopt},
        {"interval 0 never fires", true, 0, std::nullopt},
        {"negative interval keeps the first delay", true, -1, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopupRules rules;
        Player player(rules);
        rules.SetPopupMessage(settingsWith(200, c.interval, c.autoHide), kBottomBar, Ms{0});
        // A minute is far longer than the longest delay in the table, and with no deadline pending
        // nothing is left that could start a fade later.
        if (!c.fadeStartsAt) {
            player.pass(Ms{60000});
            EXPECT_TRUE(rules.visible());
            EXPECT_EQ(rules.windowAlpha(), 200);
            EXPECT_FALSE(rules.fading());
            EXPECT_FALSE(rules.nextDeadline().has_value());
            continue;
        }
        // Stops one step short, at 990 ms for a delay of 1000, so that the next step is the one on
        // which the delay fires. That step only starts the fade; the alpha first falls one step
        // later.
        player.pass(Ms{*c.fadeStartsAt - 10});
        EXPECT_FALSE(rules.fading());
        player.step();
        EXPECT_TRUE(rules.fading());
        EXPECT_EQ(rules.windowAlpha(), 200);
        player.step();  // the first fade step stops the delay for good
        EXPECT_EQ(rules.windowAlpha(), 190);
        EXPECT_FALSE(rules.delayRunning());
        // One of the 21 steps from 200 has been played, so 20 remain.
        EXPECT_EQ(player.stepsToHide(), 20);
        player.pass(Ms{20000});
        EXPECT_FALSE(rules.visible());
    }
}

TEST(PopupRules, ALateTimerTicksOnceAndKeepsItsPace) {
    PopupRules rules;
    rules.SetPopupMessage(settingsWith(200, 1000), kBottomBar, Ms{0});
    rules.advanceTo(Ms{1000}, kBottomBar);
    rules.advanceTo(Ms{1500}, kBottomBar);  // a stalled thread: one fade step, not fifty
    EXPECT_EQ(rules.windowAlpha(), 190);
    // The step due at 1010 is played once, at 1500, and the next is counted from the actual time:
    // 1500 + 10 = 1510.
    EXPECT_EQ(rules.nextDeadline(), Ms{1510});
}

TEST(PopupRules, ASecondMessageReplacesTheFirstAndArmsTheDelayAgain) {
    PopupRules rules;
    Player player(rules);
    PopupSettings first = settingsWith(200, 3000);
    first.MessageTitle = "Admin Message!";
    first.Message = "first";
    first.BackColor = 0xFFFFFF;
    rules.SetPopupMessage(first, kBottomBar, Ms{0});

    player.pass(Ms{2000});
    PopupSettings second = settingsWith(250, 2000);
    second.MessageTitle = "Charts!";
    second.Message = "2 Charts closed.";
    second.BackColor = 0xC000;
    second.TextColor = 2;
    // Sent at 2000 with a delay of 2000, so the fade is due at 4000; the first message's fade
    // would have been due at 3000.
    rules.SetPopupMessage(second, kBottomBar, player.now);
    EXPECT_EQ(rules.headerText(), "Charts!");
    EXPECT_EQ(rules.messageText(), "2 Charts closed.");
    EXPECT_EQ(rules.backColor(), 0xC000u);
    EXPECT_EQ(rules.textColor(), 2u);
    EXPECT_EQ(rules.windowAlpha(), 250);

    player.pass(Ms{1990});  // past the first message's delay
    EXPECT_FALSE(rules.fading());
    player.step();
    EXPECT_TRUE(rules.fading());

    // A message during the fade stops it and brings the alpha back.
    player.pass(Ms{100});
    // Ten fade steps have taken the alpha from 250 to 150, so finding 250 again below shows that
    // the message restored it.
    ASSERT_LT(rules.windowAlpha(), 250);
    rules.SetPopupMessage(second, kBottomBar, player.now);
    EXPECT_FALSE(rules.fading());
    EXPECT_EQ(rules.windowAlpha(), 250);
    EXPECT_TRUE(rules.visible());

    // A negative interval is refused: the last accepted one stays.
    rules.SetPopupMessage(settingsWith(200, -5), kBottomBar, player.now);
    EXPECT_EQ(rules.delayInterval(), Ms{2000});
}

TEST(PopupRules, InvalidColoursAreSkippedAndTheOthersApplied) {
    PopupRules rules;
    PopupSettings s;
    s.BackColor = 0xFFFFFF;
    s.TextColor = 2;
    rules.SetPopupMessage(s, kBottomBar, Ms{0});
    // Index 31 is one past the last one accepted, 30. The background keeps its earlier white,
    // while the text colour and text of the same message still change.
    s.BackColor = 0x8000001F;  // no such system colour
    s.TextColor = 0x80000012;
    s.Message = "next";
    rules.SetPopupMessage(s, kBottomBar, Ms{10});
    EXPECT_EQ(rules.backColor(), 0xFFFFFFu);
    EXPECT_EQ(rules.textColor(), 0x80000012u);
    EXPECT_EQ(rules.messageText(), "next");
}

// The lowest byte is red and the third is blue, so 0x123456 gives red 0x56, green 0x34 and blue
// 0x12. With the top bit set the low bits are an index: 0x8000000F is system colour 15.
TEST(PopupRules, ColoursDecodeFromBlueGreenRed) {
    struct Case {
        std::uint32_t value;
        popup::OleColour::Kind kind;
        int red, green, blue, index;
    };
    const Case cases[] = {
        {0xC000, popup::OleColour::Rgb, 0, 0xC0, 0, 0},     // buy
        {0xC0, popup::OleColour::Rgb, 0xC0, 0, 0, 0},       // sell
        {0xFFFF, popup::OleColour::Rgb, 0xFF, 0xFF, 0, 0},  // volatile
        {0x123456, popup::OleColour::Rgb, 0x56, 0x34, 0x12, 0},
        {0x8000000F, popup::OleColour::System, 0, 0, 0, 15},
        {0x8000001E, popup::OleColour::System, 0, 0, 0, 30},
        {0x8000001F, popup::OleColour::Invalid, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const popup::OleColour colour = popup::decodeColour(c.value);
        EXPECT_EQ(colour.kind, c.kind);
        if (c.kind == popup::OleColour::Rgb) {
            EXPECT_EQ(colour.red, c.red);
            EXPECT_EQ(colour.green, c.green);
            EXPECT_EQ(colour.blue, c.blue);
        }
        if (c.kind == popup::OleColour::System) {
            EXPECT_EQ(colour.systemIndex, c.index);
        }
    }
}

// A popup shown above the bottom bar whose toggle area was just clicked.
class SlidingPopup : public ::testing::Test {
protected:
    SlidingPopup() {
        rules.SetPopupMessage(settingsWith(200, 1000), kBottomBar, Ms{0});
        // Read before the slide starts, because later positions are measured from it: 887 x 15 =
        // 13305 twips.
        home = rules.positionTwips().y();
        rules.startSlide(Ms{0});
    }
    PopupRules rules;
    Player player{rules};
    int home = 0;
};

TEST_F(SlidingPopup, MovesDownOffTheScreenAndHides) {
    player.step();
    EXPECT_EQ(rules.positionTwips().y(), home + 50);
    EXPECT_FALSE(rules.delayRunning());  // the automatic fade no longer starts

    // 2295 twips above a 600-twip bar: 58 steps leave the screen, the 59th hides.
    EXPECT_EQ(player.stepsToHide(), 58);
    EXPECT_FALSE(rules.sliding());
    EXPECT_EQ(rules.SlideOffset(), 0);
    EXPECT_EQ(rules.PopupAlpha(), 200);
    EXPECT_EQ(rules.windowAlpha(), 200);
    EXPECT_FALSE(rules.fading());
}

TEST_F(SlidingPopup, AMessageShowsAtHomeButTheSlideGoesOn) {
    player.pass(Ms{100});
    ASSERT_EQ(rules.SlideOffset(), 500);

    rules.SetPopupMessage(settingsWith(200, 1000), kBottomBar, player.now);
    EXPECT_EQ(rules.positionTwips().y(), home);
    EXPECT_TRUE(rules.sliding());
    player.step();
    // The message moved the window home but kept the offset, so the 11th step puts it 550 twips
    // below home at once. Of the 59 steps, 48 remain.
    EXPECT_EQ(rules.positionTwips().y(), home + 550);
    EXPECT_EQ(player.stepsToHide(), 48);
}

TEST(PopupRules, FadeAndSlideTogetherEachRunToTheirEnd) {
    PopupRules rules;
    Player player(rules);
    rules.SetPopupMessage(settingsWith(200, 0), kBottomBar, Ms{0});
    rules.startSlide(Ms{0});
    player.pass(Ms{50});
    rules.startFade(player.now);
    // The slide was five steps in when the fade began, so after the fade's 21 steps it has done 26
    // of its 59. The other 33 run on the hidden window, well within the 1000 ms below.
    EXPECT_EQ(player.stepsToHide(), 21);  // the fade ends first
    EXPECT_TRUE(rules.sliding());
    player.pass(Ms{1000});
    EXPECT_FALSE(rules.sliding());
    EXPECT_EQ(rules.SlideOffset(), 0);
    EXPECT_FALSE(rules.visible());
}

TEST(PopupRules, CloseRequestFadesAndLeavesTheTopmostLayerForGood) {
    PopupRules rules;
    Player player(rules);
    EXPECT_FALSE(rules.created());
    rules.SetPopupMessage(settingsWith(200, 0), kBottomBar, Ms{0});
    EXPECT_TRUE(rules.created());
    EXPECT_TRUE(rules.topMost());

    // A close request does not hide the window at once but starts the ordinary fade, with the same
    // 21 steps from 200.
    rules.closeRequest(Ms{0});
    EXPECT_FALSE(rules.topMost());
    EXPECT_TRUE(rules.fading());
    EXPECT_EQ(player.stepsToHide(), 21);

    rules.SetPopupMessage(settingsWith(200, 0), kBottomBar, player.now);
    EXPECT_TRUE(rules.visible());
    EXPECT_FALSE(rules.topMost());
}

}  // namespace
}  // namespace zentor
