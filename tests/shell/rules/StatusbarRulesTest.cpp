#include "shell/rules/StatusbarRules.h"

#include <gtest/gtest.h>

using namespace zentor;
using namespace zentor::statusbar;

namespace {

using Kind = PanelDrawing::Kind;

// A memo of 15 panels and the program values the states read.
struct Bar {
    PanelStateMemo memo;
    bool halted = false;
    std::int32_t live = 0;
    std::int32_t day = 0;
    Bar() { memo.Reset(15); }
    // One SetPanelState: what it draws (nothing when it stops), the memo kept afterwards.
    std::optional<PanelDrawing> write(std::int32_t state, std::int32_t panel, const QString& text = {}) {
        auto d = memo.Decide(state, panel, text, halted, live, day);
        if (d && d->kind != Kind::Nothing) memo.Store(panel, d->memo);
        return d;
    }
};

}  // namespace

TEST(PanelStateMemo, PictureStatesDrawOnlyWhenThePanelsStateChanges) {
    Bar bar;
    struct Step {
        int state;
        int panel;
        bool draws;
        Picture picture;
    };
    const Step steps[] = {
        {7, 15, true, Picture::ImgNetwork_on},
        {7, 15, false, Picture::None},
        {10, 15, true, Picture::ImgNetwork_in},
        {10, 15, false, Picture::None},
        {8, 15, true, Picture::ImgNetwork_off},
        {8, 15, true, Picture::ImgNetwork_off_Flash},
        {8, 15, true, Picture::ImgNetwork_off},
        {7, 15, true, Picture::ImgNetwork_on},
        {1, 13, true, Picture::Imgconnect24},
        {2, 13, true, Picture::Imgdisconnect24},
        {3, 13, true, Picture::ImgNetwork_in},
        {14, 13, true, Picture::ImgSemiConnect24},
        {14, 13, false, Picture::None},
        {4, 14, true, Picture::Imgdisconnect24},
        {5, 14, true, Picture::ImgSemiConnect24},
        {6, 14, true, Picture::Imgconnect24},
        {6, 14, false, Picture::None},
    };
    int i = 0;
    for (const Step& s : steps) {
        const auto d = bar.write(s.state, s.panel);
        ASSERT_EQ(d.has_value(), s.draws) << "step " << i;
        if (s.draws) {
            EXPECT_EQ(d->kind, Kind::Picture) << "step " << i;
            EXPECT_EQ(d->picture, s.picture) << "step " << i;
        }
        ++i;
    }
    EXPECT_EQ(bar.memo.value(15), 7);
    EXPECT_EQ(bar.memo.value(14), 6);
}

TEST(PanelStateMemo, ColouredFiguresRedrawOnEveryCallWithTheColourOfTheSign) {
    Bar bar;
    auto d = bar.write(11, 4, "0");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->kind, Kind::Text);
    EXPECT_EQ(d->text, "0");
    EXPECT_EQ(d->foreColour, kBlack);
    EXPECT_EQ(d->backColour, kWhite);
    EXPECT_EQ(d->alignment, Alignment::Centre);
    EXPECT_EQ(bar.memo.value(4), 110);

    bar.live = -250;
    d = bar.write(11, 4, "-250");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->foreColour, 0x000000FFu);  // red
    EXPECT_EQ(bar.memo.value(4), 111);
    EXPECT_TRUE(bar.write(11, 4, "-250"));  // the same figure is drawn again

    // State 12 goes by the day's figure, not the open positions'.
    bar.day = 40;
    d = bar.write(12, 6, "40");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->foreColour, 0x0000C000u);  // green (0, 192, 0)
    EXPECT_EQ(bar.memo.value(6), 122);

    // A memo of a coloured state never equals a picture state, so a picture after it is drawn.
    EXPECT_TRUE(bar.write(1, 4));
}

TEST(PanelStateMemo, ApiLimitBackgroundByTheWordsItContains) {
    const struct {
        const char* text;
        std::uint32_t back;
    } cases[] = {
        {"3 of 10 BLOCKED", 0x003131FF},  // red 255, green 49, blue 49
        {"3 of 10 blocked", 0x002EEB37},  // the search respects case: green
        {"WATING 3 of 10", 0x0000FFFF},   // yellow
        {"BLOCKED WATING", 0x003131FF},   // BLOCKED first
        {"0 of 10", 0x002EEB37},
    };
    Bar bar;
    for (const auto& c : cases) {
        const auto d = bar.write(13, 11, c.text);
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->backColour, c.back) << c.text;
        EXPECT_EQ(d->foreColour, kBlack) << c.text;
        EXPECT_EQ(bar.memo.value(11), 130);
    }
}

TEST(PanelStateMemo, CallsThatChangeNothing) {
    Bar bar;
    EXPECT_FALSE(bar.write(1, 16));
    EXPECT_FALSE(bar.write(1, 0));
    EXPECT_FALSE(bar.write(1, -3));

    // State 9 and unknown states draw nothing but still refresh the bar; the memo stays.
    bar.write(7, 15);
    for (int state : {9, 0, 15, -1}) {
        const auto d = bar.write(state, 15);
        ASSERT_TRUE(d) << state;
        EXPECT_EQ(d->kind, Kind::Nothing) << state;
    }
    EXPECT_EQ(bar.memo.value(15), 7);

    // Once the program halts, no state reaches any panel.
    bar.halted = true;
    EXPECT_FALSE(bar.write(8, 15));
    EXPECT_FALSE(bar.write(11, 4, "5"));
    EXPECT_EQ(bar.memo.value(15), 7);

    // Before the memo is sized nothing is drawn.
    PanelStateMemo unsized;
    EXPECT_FALSE(unsized.Decide(1, 13, {}, false, 0, 0));
}

TEST(PlaceText, ByAlignment) {
    const struct {
        int width, height, textWidth, textHeight, alignment, x, y;
    } cases[] = {
        {80, 24, 30, 15, 0, 2, 4},  {80, 24, 30, 15, 1, 48, 4}, {80, 24, 30, 15, 2, 25, 4},
        {81, 24, 30, 16, 2, 25, 4}, {80, 24, 30, 15, 7, 0, 4},  {20, 10, 30, 16, 2, -5, -3},
    };
    for (const auto& c : cases) {
        const TextPlace p =
            PlaceText(c.width, c.height, c.textWidth, c.textHeight, static_cast<std::int16_t>(c.alignment));
        EXPECT_EQ(p.x, c.x) << c.width << " " << c.alignment;
        EXPECT_EQ(p.y, c.y) << c.width << " " << c.alignment;
    }
}

TEST(PanelWidthsForWindow, EvenShareOnlyOnWideWindowsWithManyPanels) {
    std::vector<double> design;
    for (const auto& p : DesignedPanels()) design.push_back(p.width);
    for (const auto& p : AddedPanels()) design.push_back(p.width);
    ASSERT_EQ(design.size(), 15u);
    double others = 0;
    for (std::size_t i = 1; i < design.size(); ++i) others += design[i];

    // Up to 16000 twips the widths stay and panel 1 takes the rest.
    auto w = PanelWidthsForWindow(16000, design);
    EXPECT_DOUBLE_EQ(w[0], 16000 - others);
    for (std::size_t i = 1; i < w.size(); ++i) EXPECT_DOUBLE_EQ(w[i], design[i]) << i + 1;

    // 18000 / 15 = 1200: panels 4 and 6 take it, 11 takes 200 more.
    w = PanelWidthsForWindow(18000, design);
    EXPECT_DOUBLE_EQ(w[3], 1200);
    EXPECT_DOUBLE_EQ(w[5], 1200);
    EXPECT_DOUBLE_EQ(w[10], 1400);
    EXPECT_DOUBLE_EQ(w[0], 18000 - (others + 200));  // 4, 6 and 11 were 1200 each before
    EXPECT_DOUBLE_EQ(w[2], design[2]);

    // The share is compared after rounding: 20992 / 15 = 1399.47 counts, 20993 / 15 = 1399.53 not.
    w = PanelWidthsForWindow(20992, design);
    EXPECT_DOUBLE_EQ(w[3], 20992.0 / 15);
    EXPECT_DOUBLE_EQ(w[10], 20992.0 / 15 + 200);
    w = PanelWidthsForWindow(20993, design);
    EXPECT_DOUBLE_EQ(w[3], 1200);

    // The window width itself is rounded first, a half to even.
    EXPECT_DOUBLE_EQ(PanelWidthsForWindow(1000.5, {0, 100})[0], 900);
    EXPECT_DOUBLE_EQ(PanelWidthsForWindow(1001.5, {0, 100})[0], 902);
}

TEST(PanelWidthsForWindow, PanelOneTakesTheRestOrTen) {
    // The running total is rounded after every panel: 100.5 -> 100, then 200.5 -> 200.
    EXPECT_DOUBLE_EQ(PanelWidthsForWindow(1000, {50, 100.5, 100.5})[0], 800);
    // Nothing left: 10 twips.
    EXPECT_DOUBLE_EQ(PanelWidthsForWindow(1000, {50, 600, 400})[0], 10);
    EXPECT_DOUBLE_EQ(PanelWidthsForWindow(1000, {50, 900, 400})[0], 10);
    // A bar of one panel, and one without panels.
    EXPECT_DOUBLE_EQ(PanelWidthsForWindow(5000, {475})[0], 5000);
    EXPECT_TRUE(PanelWidthsForWindow(5000, {}).empty());
    // Fewer than four panels: there is no panel 4, 6 or 11 to share with.
    const auto w = PanelWidthsForWindow(17000, {475, 1440, 1005});
    EXPECT_DOUBLE_EQ(w[1], 1440);
    EXPECT_DOUBLE_EQ(w[0], 17000 - 2445);
}

TEST(DesignedPanels, NumbersAndKeysThatCallersAddressPanelsBy) {
    auto panels = DesignedPanels();
    const auto added = AddedPanels();
    panels.insert(panels.end(), added.begin(), added.end());
    ASSERT_EQ(panels.size(), 15u);
    for (std::size_t i = 0; i < panels.size(); ++i) EXPECT_EQ(panels[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(panels[6].key, "RobotTrade");
    EXPECT_EQ(panels[7].key, "OpenOrders");
    EXPECT_EQ(panels[8].key, "TerminalCount");
    EXPECT_EQ(panels[10].key, "ApiLimit");
    EXPECT_EQ(panels[11].key, "Time");
    EXPECT_EQ(panels[12].picture, Picture::Imgdisconnect24);
    EXPECT_EQ(panels[13].picture, Picture::Imgdisconnect24);
    EXPECT_EQ(panels[14].picture, Picture::ImgNetwork_off);
    EXPECT_EQ(panels[14].bevel, Bevel::None);
    EXPECT_TRUE(panels[14].autoSize);
}

TEST(IsCommandLineOne, OnlyTheNumberOne) {
    EXPECT_TRUE(IsCommandLineOne(u"1"));
    EXPECT_TRUE(IsCommandLineOne(u" 1 "));
    EXPECT_TRUE(IsCommandLineOne(u"1.0"));
    EXPECT_FALSE(IsCommandLineOne(u""));
    EXPECT_FALSE(IsCommandLineOne(u"2"));
    EXPECT_FALSE(IsCommandLineOne(u"1 2"));
    EXPECT_FALSE(IsCommandLineOne(u"--home /tmp"));
}
