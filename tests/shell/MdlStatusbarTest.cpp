/*
 * Runs MdlStatusbar over a real StatusBar and checks the texts, pictures and widths its panels end
 * up with. The fixture passes sources as lambdas over its own fields, so a test changes the halt
 * or a profit figure by assigning a field before the next call. Panel numbers start at 1, while
 * the vector of widths starts at 0. Changes are counted per panel through a signal connected after
 * start-up, so the counts begin at zero for every test.
 */
#include "shell/MdlStatusbar.h"

#include "platform/BasicError.h"

#include <gtest/gtest.h>
#include <QImage>
#include <map>

using namespace zentor;
using statusbar::Picture;

namespace {

// Both helpers convert to ARGB32 because QImage equality also compares the pixel format; without
// it equal pictures could differ.
QImage resourceImage(Picture p) {
    return QImage(QStringLiteral(":/statusbar/") + statusbar::PictureName(p) + QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32);
}

QImage imageOf(const StatusPanel* panel) {
    return panel->picture().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The mask drops alpha, which qRgb sets to 255, so only red, green and blue have to match, and
// they must match exactly.
bool contains(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
        }
    }
    return false;
}

// The main window's bar after start-up, with the values the states read and a count of the
// changes each panel went through.
struct StartedBar : ::testing::Test {
    StatusBar bar;
    bool halted = false;
    std::int32_t live = 0;
    std::int32_t day = 0;
    // Copied once in start(), unlike the fields behind the lambdas, so it must be set before SetUp
    // runs.
    bool commandLineIsOne = false;
    // Declared after the bar it is built on, so it is destroyed before it.
    std::unique_ptr<MdlStatusbar> status;
    // Reading an unseen panel with changes[n] gives 0 but also adds the key, so empty() is
    // meaningful only before such a read.
    std::map<int, int> changes;

    void start() {
        MdlStatusbar::Sources sources;
        sources.appHalted = [this] { return halted; };
        sources.liveNetPL = [this] { return live; };
        sources.dayNetPL = [this] { return day; };
        sources.commandLineIsOne = commandLineIsOne;
        status = std::make_unique<MdlStatusbar>(bar, sources);
        status->CreateStatusPanels();
        status->LoadPanelPictures();
        status->LayoutPanelWidths(18000);
        bar.resize(1200, bar.height());
        bar.show();
        // Connected last, so the writes made while the panels are created and given pictures are
        // not counted.
        QObject::connect(&bar, &StatusBar::panelChanged, [this](int n) { ++changes[n]; });
    }
    void SetUp() override { start(); }
    StatusPanel* panel(int n) { return bar.panel(n); }
};

}  // namespace

TEST_F(StartedBar, PanelsAfterStartUp) {
    EXPECT_EQ(bar.objectName(), "StatusBar");
    // At 15 twips to the pixel, 400 / 15 = 26.7, which rounds to 27.
    EXPECT_EQ(bar.height(), 27);  // 400 twips
    const auto panels = bar.findChildren<StatusPanel*>("Panels");
    ASSERT_EQ(panels.size(), 15);
    ASSERT_EQ(bar.panelCount(), 15);
    for (int n = 1; n <= 15; ++n) EXPECT_EQ(panel(n)->property("index").toInt(), n);
    EXPECT_EQ(panel(11)->property("key").toString(), "ApiLimit");
    EXPECT_EQ(panel(2)->text(), "Normal");
    EXPECT_EQ(panel(3)->toolTip(), "Market to Market Profit/Loss");
    EXPECT_EQ(panel(13)->toolTip(), "Trading Server Disconnected...");
    EXPECT_EQ(panel(14)->toolTip(), "Robotic sytem stopped...");
    EXPECT_EQ(imageOf(panel(13)), resourceImage(Picture::Imgdisconnect24));
    EXPECT_EQ(imageOf(panel(14)), resourceImage(Picture::Imgdisconnect24));
    EXPECT_EQ(imageOf(panel(15)), resourceImage(Picture::ImgNetwork_off));
    // The memo keeps the last state by panel number and has an entry for each of the 15 panels
    // from the start.
    EXPECT_EQ(status->memo().count(), 15);
    // The bar answers a number past the end with null, where SetPanelText throws.
    EXPECT_EQ(bar.panel(16), nullptr);
}

TEST_F(StartedBar, TextIsWrittenOnlyWhenItDiffers) {
    status->SetPanelText(1, "Order placed");
    status->SetPanelText(1, "Order placed");
    EXPECT_EQ(panel(1)->text(), "Order placed");
    EXPECT_EQ(changes[1], 1);
    status->SetPanelText(1, "order placed");  // case counts
    // Both the change of case and the clearing count as writes, taking the count from 1 to 3.
    status->SetPanelText(1, "");
    EXPECT_EQ(panel(1)->text(), "");
    EXPECT_EQ(changes[1], 3);

    // The remembered text decides, not the shown one: the design text of panel 2 is written over
    // once, an empty text matches the empty memory.
    status->SetPanelText(2, "");
    EXPECT_EQ(panel(2)->text(), "Normal");
    // The panel already shows "Normal", yet this counts as a change because the remembered text is
    // still empty.
    status->SetPanelText(2, "Normal");
    EXPECT_EQ(changes[2], 1);
    EXPECT_EQ(panel(2)->tag(), "Normal");

    // Numbers on either side of 1 to 15 throw here, whereas SetPanelState ignores them.
    EXPECT_THROW(status->SetPanelText(16, "x"), BasicError);
    try {
        status->SetPanelText(0, "x");
    } catch (const BasicError& e) {
        EXPECT_EQ(e.number(), 35600);
    }
}

struct StartedWithCommandLineOne : StartedBar {
    // The constructor runs before SetUp, so start() already sees the flag.
    StartedWithCommandLineOne() { commandLineIsOne = true; }
};

TEST_F(StartedWithCommandLineOne, TheShownTextDecides) {
    // With the flag set, the new text is compared with the shown one: "Normal" equals the design
    // text, so nothing is written and the tag stays empty.
    status->SetPanelText(2, "Normal");
    EXPECT_EQ(changes[2], 0);
    EXPECT_EQ(panel(2)->tag(), "");
    status->SetPanelText(2, "");
    status->SetPanelText(2, "");
    EXPECT_EQ(changes[2], 1);
}

// State 7 repeated is one change. State 8 changes the picture on every call, alternating two
// pictures, so the count runs 2, 3, 4 over the loop.
TEST_F(StartedBar, PictureChangesOnlyWithTheStateAndTheFeedBlinks) {
    status->SetPanelState(7, 15, "");
    status->SetPanelState(7, 15, "");
    EXPECT_EQ(changes[15], 1);
    EXPECT_EQ(imageOf(panel(15)), resourceImage(Picture::ImgNetwork_on));

    const Picture blink[] = {Picture::ImgNetwork_off, Picture::ImgNetwork_off_Flash, Picture::ImgNetwork_off};
    for (int i = 0; i < 3; ++i) {
        status->SetPanelState(8, 15, "");
        EXPECT_EQ(changes[15], 2 + i);
        EXPECT_EQ(imageOf(panel(15)), resourceImage(blink[i])) << i;
    }

    status->SetPanelState(1, 13, "");
    EXPECT_EQ(imageOf(panel(13)), resourceImage(Picture::Imgconnect24));
    status->SetPanelState(5, 14, "");
    EXPECT_EQ(imageOf(panel(14)), resourceImage(Picture::ImgSemiConnect24));
    // State 9 has no effect on panel 14: the count stays at 1 and the memo keeps state 5.
    status->SetPanelState(9, 14, "");
    EXPECT_EQ(changes[14], 1);
    EXPECT_EQ(status->memo().value(14), 5);
}

TEST_F(StartedBar, ProfitAndLossFiguresAreDrawnInTheColourOfTheirSignOnEveryCall) {
    // The figure is painted into the picture and the panel's text stays empty. Zero is drawn in
    // black, a loss in red, a gain in green.
    status->SetPanelState(11, 4, "0");
    QImage drawn = imageOf(panel(4));
    EXPECT_EQ(panel(4)->text(), "");
    EXPECT_EQ(drawn.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);  // white
    EXPECT_TRUE(contains(drawn, qRgb(0, 0, 0)));
    EXPECT_GE(drawn.width(), panel(4)->width());

    live = -250;
    // Taken as a baseline: the same figure twice must add exactly 2, since these states are
    // redrawn without comparing with the last one.
    const int before = changes[4];
    status->SetPanelState(11, 4, "-250");
    status->SetPanelState(11, 4, "-250");
    EXPECT_EQ(changes[4], before + 2);
    drawn = imageOf(panel(4));
    EXPECT_TRUE(contains(drawn, qRgb(255, 0, 0)));
    EXPECT_FALSE(contains(drawn, qRgb(0, 0, 0)));

    day = 1200;
    status->SetPanelState(12, 6, "1200");
    EXPECT_TRUE(contains(imageOf(panel(6)), qRgb(0, 192, 0)));
}

TEST_F(StartedBar, ApiLimitBackgroundByItsText) {
    // The match on "BLOCKED" is case-sensitive, so the lower-case text gets the green background.
    // Pixel (1, 1) lies in the corner, clear of the letters.
    status->SetPanelState(13, 11, "12 of 10 BLOCKED");
    EXPECT_EQ(imageOf(panel(11)).pixel(1, 1) & 0xFFFFFF, qRgb(255, 49, 49) & 0xFFFFFF);
    status->SetPanelState(13, 11, "12 of 10 blocked");
    EXPECT_EQ(imageOf(panel(11)).pixel(1, 1) & 0xFFFFFF, qRgb(55, 235, 46) & 0xFFFFFF);
}

TEST_F(StartedBar, NothingChangesOutOfRangeOrWhileHalting) {
    status->SetPanelState(1, 16, "");
    status->SetPanelState(1, 0, "");
    EXPECT_TRUE(changes.empty());

    halted = true;
    status->SetPanelState(7, 15, "");
    status->SetPanelState(8, 15, "");
    status->SetPanelState(11, 4, "5");
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(imageOf(panel(15)), resourceImage(Picture::ImgNetwork_off));
    // A call that stops at the halt must not leave the bar's repainting switched off.
    EXPECT_TRUE(bar.updatesEnabled());

    // The text writer does not look at the halt.
    status->SetPanelText(1, "Shutting down");
    EXPECT_EQ(changes[1], 1);
}

TEST_F(StartedBar, WidthsFollowTheWindow) {
    const std::vector<double> before = bar.panelWidths();
    status->LayoutPanelWidths(18000);
    std::vector<double> widths = bar.panelWidths();
    // Indexes 3, 5 and 10 are panels 4, 6 and 11.
    EXPECT_DOUBLE_EQ(widths[3], 1200);
    EXPECT_DOUBLE_EQ(widths[5], 1200);
    EXPECT_DOUBLE_EQ(widths[10], 1400);
    double others = 0;
    for (std::size_t i = 1; i < widths.size(); ++i) others += widths[i];
    // Panel 1 takes whatever the other panels leave of the total.
    EXPECT_DOUBLE_EQ(widths[0], 18000 - others);
    // 1200 twips / 15 = 80 pixels.
    EXPECT_EQ(panel(4)->maximumWidth(), 80);

    // A narrow window leaves panel 1 at its minimum of 10 twips.
    status->LayoutPanelWidths(6000);
    EXPECT_DOUBLE_EQ(bar.panelWidths()[0], 10);
    EXPECT_EQ(before.size(), widths.size());
}
