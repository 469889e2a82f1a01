#include "shell/rules/MsgBoxRules.h"

#include <gtest/gtest.h>

using namespace zentor;
using namespace zentor::MsgBoxRules;

namespace {

// A one-line message 1200 twips wide with the given buttons on a screen of the given width.
Measures measures(std::vector<double> buttons, double screen = 28800, double promptWidth = 1200) {
    Measures m;
    m.promptWidth = promptWidth;
    m.promptHeight = 210;
    m.lineHeight = 210;
    m.buttonWidths = std::move(buttons);
    m.screenWidth = screen;
    return m;
}

// The row's shape that every layout keeps: one row, 120 twips between buttons, the last one
// 240 twips inside the window and the first one inside it.
void expectRightAlignedRow(const Layout& l) {
    const std::size_t n = l.buttonLefts.size();
    ASSERT_GT(n, 0u);
    for (std::size_t i = 1; i < n; ++i) {
        EXPECT_DOUBLE_EQ(l.buttonLefts[i], l.buttonLefts[i - 1] + l.buttonWidths[i - 1] + kGap) << i;
    }
    EXPECT_DOUBLE_EQ(l.buttonLefts[n - 1] + l.buttonWidths[n - 1], l.windowWidth - 240);
    EXPECT_GE(l.buttonLefts[0], kGap);
}

}  // namespace

TEST(MsgBoxRules, StandardButtonSets) {
    const struct {
        int buttons;
        QStringList captions;
    } cases[] = {
        {1, {"Ok", "Cancel"}},
        {2, {"Abort", "Retry", "Ignore"}},
        {3, {"Yes", "No", "Cancel"}},
        {4, {"Yes", "No"}},
        {5, {"Retry", "Cancel"}},
        {0, {"Ok"}},
        {6, {"Ok"}},
        {-1, {"Ok"}},
    };
    for (const auto& c : cases) EXPECT_EQ(StandardCaptions(c.buttons), c.captions) << c.buttons;
}

TEST(MsgBoxRules, DefaultButtonIsClampedToTheButtons) {
    const struct {
        int asked, count, clamped;
    } cases[] = {{1, 2, 1}, {2, 2, 2}, {0, 2, 1}, {-4, 3, 1}, {5, 2, 2}, {3, 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampDefaultButton(c.asked, c.count), c.clamped) << c.asked << "/" << c.count;
}

TEST(MsgBoxRules, IconsAndSounds) {
    const struct {
        int msgIcon;
        IconKind kind;
        bool beeps;
    } cases[] = {
        {0, IconKind::None, false},  {1, IconKind::Warning, true},   {2, IconKind::Information, true},
        {3, IconKind::Error, true},  {4, IconKind::Question, false}, {7, IconKind::None, false},
        {-1, IconKind::None, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IconFor(c.msgIcon), c.kind) << c.msgIcon;
        EXPECT_EQ(Beeps(c.msgIcon), c.beeps) << c.msgIcon;
    }
}

TEST(MsgBoxLayout, ShortMessageWithTwoButtons) {
    const Layout l = LayoutFor(4, false, measures({900, 1200}));
    EXPECT_DOUBLE_EQ(l.labelLeft, 960);
    EXPECT_DOUBLE_EQ(l.labelTop, 460);
    EXPECT_DOUBLE_EQ(l.labelWidth, 1500);
    EXPECT_DOUBLE_EQ(l.labelHeight, 260);
    EXPECT_FALSE(l.wordWrap);
    EXPECT_DOUBLE_EQ(l.rowLimit, 7200);  // a quarter of the screen is wider than the window
    // The row from the design place reaches 2400 + 900 + 120 + 1200; the window takes 240 more.
    EXPECT_DOUBLE_EQ(l.windowWidth, 4860);
    EXPECT_DOUBLE_EQ(l.buttonLefts[0], 2400);
    expectRightAlignedRow(l);
    EXPECT_DOUBLE_EQ(l.checkTop, 795.0 / 3 + (kClientHeight - kStripHeight) + 50);
}

TEST(MsgBoxLayout, MessagePlaceByIconAndLines) {
    // Any icon number but 0 keeps room for an icon, even one that draws none.
    EXPECT_DOUBLE_EQ(LayoutFor(0, false, measures({900})).labelLeft, 180);
    EXPECT_DOUBLE_EQ(LayoutFor(7, false, measures({900})).labelLeft, 960);

    Measures twoLines = measures({900});
    twoLines.promptHeight = 420;
    EXPECT_DOUBLE_EQ(LayoutFor(1, false, twoLines).labelTop, 400);
    twoLines.promptHeight = 220;  // height + 50 not above one line + 60
    EXPECT_DOUBLE_EQ(LayoutFor(1, false, twoLines).labelTop, 460);

    // A message that needs more than 3600 twips keeps the design width until the row and the
    // message widen the window to the message's right edge + 240.
    const Layout wide = LayoutFor(0, false, measures({900}, 28800, 4000));
    EXPECT_DOUBLE_EQ(wide.labelWidth, 5000);
    EXPECT_DOUBLE_EQ(wide.windowWidth, 180 + 5000 + 240);
    expectRightAlignedRow(wide);
}

TEST(MsgBoxLayout, MessageWiderThanThreeQuartersOfTheScreenWraps) {
    const Layout l = LayoutFor(2, false, measures({900, 900}, 12000, 8000));
    EXPECT_TRUE(l.wordWrap);
    EXPECT_DOUBLE_EQ(l.labelWidth, 9000 - (960 + 120));
    EXPECT_DOUBLE_EQ(l.rowLimit, 9000);
    EXPECT_DOUBLE_EQ(l.windowWidth, 9000 + 240);
    expectRightAlignedRow(l);
}

TEST(MsgBoxLayout, RowPulledBackIntoANarrowWindow) {
    // A screen of 12000 twips: the limit is a third of it (a quarter is not wider than 3600).
    // The second button passes 4000 and pulls the row back into the 3600-twip window.
    Layout l = LayoutFor(4, false, measures({900, 1000}, 12000));
    EXPECT_DOUBLE_EQ(l.rowLimit, 4000);
    EXPECT_DOUBLE_EQ(l.windowWidth, 3600);
    EXPECT_DOUBLE_EQ(l.buttonLefts[0], 3600 - 2140 - 120);
    expectRightAlignedRow(l);

    // Three captions that together are wider than the window still end in one row inside it:
    // the window widens to the row.
    l = LayoutFor(4, false, measures({1100, 1100, 1100}, 12000));
    EXPECT_DOUBLE_EQ(l.windowWidth, 3 * 1100 + 3 * 120 + 240);
    EXPECT_DOUBLE_EQ(l.buttonLefts[0], 120);
    expectRightAlignedRow(l);

    // Once a pulled-back button lies farthest, a later button within the limit stays out of the
    // edge; the row still fits.
    l = LayoutFor(0, false, measures({600, 2500, 600, 100}, 16000, 800));
    EXPECT_DOUBLE_EQ(l.rowLimit, 4000);
    EXPECT_DOUBLE_EQ(l.windowWidth, 3800 + 4 * 120 + 240);
    expectRightAlignedRow(l);
}

TEST(MsgBoxLayout, DontAskBoxKeepsTheRowToItsRight) {
    const Layout without = LayoutFor(4, false, measures({900, 1000}, 12000));
    const Layout with = LayoutFor(4, true, measures({900, 1000}, 12000));
    EXPECT_DOUBLE_EQ(without.windowWidth, 3600);
    EXPECT_DOUBLE_EQ(with.windowWidth, kCheckLeft + kCheckWidth + 2140 + 240);
    EXPECT_GE(with.buttonLefts[0], kCheckLeft + kCheckWidth);
    expectRightAlignedRow(with);
}
