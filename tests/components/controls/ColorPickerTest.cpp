/*
 * Tests the colour picker from the inside out: the palette's cells, the palette window, then the
 * control that opens it. PaletteCommon is what they share: the settings, the eight custom colours
 * and the hook for the colour dialog. The control runs its palette through runPalette, which the
 * tests replace with a function that plays pointer actions on it. A press takes the cell last
 * hovered, so a move has to come first. The picked colour is stored before the control raises
 * Click.
 */
#include "components/controls/colorpicker/ColorPicker.h"
#include "components/controls/colorpicker/PaletteCells.h"
#include "components/controls/colorpicker/frmColorPalette.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

namespace zentor {
namespace {

// Turns the four optional parts of the palette on or off together. The colour dialog hook stays
// unset, so a test that uses the dialog must supply it.
PaletteCommon withSettings(bool all) {
    PaletteCommon common;
    common.settings.ShowDefault = all;
    common.settings.ShowCustomColors = all;
    common.settings.ShowMoreColors = all;
    common.settings.ShowSysColorButton = all;
    return common;
}

// ---------------------------------------------------------------- palette cells

TEST(PaletteCells, LayoutWithEverythingAndWithNothingOptional) {
    // The margin is 4 on all sides: the last cell ends at 139 and 199, giving 143 x 203.
    const PaletteCommon full = withSettings(true);
    const PaletteCells cells(full);
    EXPECT_EQ(cells.width(), 143);
    EXPECT_EQ(cells.height(), 203);
    struct Case {
        int cell, left, top, right, bottom;
    };
    // Cell 1 is the default button, 2 to 49 the colour grid of 8 columns and 6 rows, 50 to 57 the
    // custom colours, 58 and 59 the mode buttons and 60 the dialog button. Grid cells repeat every
    // 17 pixels: cell 9 starts at 4 + 7 * 17 = 123, cell 49 at 30 + 5 * 17 = 115 from the top.
    const Case cases[] = {
        {1, 4, 4, 139, 26},      {2, 4, 30, 20, 46},        {9, 123, 30, 139, 46},  {10, 4, 47, 20, 63},
        {49, 123, 115, 139, 131}, {50, 4, 136, 20, 152},   {57, 123, 136, 139, 152}, {58, 4, 157, 68, 177},
        {59, 75, 157, 139, 177}, {60, 4, 179, 139, 199},
    };
    for (const Case& c : cases) {
        const PaletteCells::Bounds& b = cells.cell(c.cell).bounds;
        EXPECT_EQ(b.left, c.left) << c.cell;
        EXPECT_EQ(b.top, c.top) << c.cell;
        EXPECT_EQ(b.right, c.right) << c.cell;
        EXPECT_EQ(b.bottom, c.bottom) << c.cell;
    }
    // The separators lie on the bottom edges of the grid and of the custom row; the next row
    // starts 5 pixels lower.
    EXPECT_EQ(cells.separators(), (std::vector<int>{131, 152}));

    const PaletteCommon bare = withSettings(false);
    const PaletteCells none(bare);
    // Without the default button the grid moves up to 4. Its last row ends at 4 + 5 * 17 + 16 =
    // 105, and the margin makes it 109.
    EXPECT_EQ(none.height(), 109);
    EXPECT_EQ(none.cell(2).bounds.top, 4);
    EXPECT_FALSE(none.cell(1).shown);
    // The hidden default button takes no hit, and the grid begins only at 4.
    EXPECT_EQ(none.HitTest(10, 2), -1);
    EXPECT_EQ(none.HitTest(4, 4), 2);
}

TEST(PaletteCells, HitTestIncludesEveryEdgeAndTheFirstCellWins) {
    const PaletteCommon full = withSettings(true);
    const PaletteCells cells(full);
    EXPECT_EQ(cells.HitTest(20, 46), 2);  // the right and bottom edge of cell 2
    EXPECT_EQ(cells.HitTest(21, 46), 3);  // the left edge of cell 3 (4 + 17)
    // Cell 58 ends at 68 and cell 59 starts at 75, so 70 hits neither.
    EXPECT_EQ(cells.HitTest(70, 160), -1);  // between "Normal" and "System"
    EXPECT_EQ(cells.HitTest(200, 10), -1);
}

TEST(PaletteCells, TipsColoursAndTheSystemMode) {
    PaletteCommon common = withSettings(true);
    PaletteCells cells(common);
    EXPECT_EQ(cells.cell(2).Color, 0xFFFFFFu);
    EXPECT_EQ(cells.cell(19).Color, 0x0000FFu);
    EXPECT_EQ(cells.cell(49).Color, 0x400040u);
    EXPECT_TRUE(cells.cell(2).TipText.isEmpty());
    EXPECT_EQ(cells.cell(1).TipText, QStringLiteral("Default"));
    // Custom slots count from 1 at cell 50, so cell 53 is slot 4.
    EXPECT_EQ(cells.cell(53).TipText, QStringLiteral("Custom Color 4"));
    EXPECT_EQ(cells.cell(60).TipText, QStringLiteral("Show Color Dialog"));
    EXPECT_EQ(cells.caption(60), QStringLiteral("More Colors..."));

    // "Normal" in normal mode changes nothing and keeps the palette open.
    EXPECT_FALSE(cells.Activate(58, common).closes);
    EXPECT_FALSE(cells.SystemMode());
    EXPECT_FALSE(cells.Activate(59, common).closes);
    EXPECT_TRUE(cells.SystemMode());
    // In system mode grid cell n shows system colour n - 2: cell 26 shows 24, which is 0x18, and
    // cell 17 shows 15, which is 0x0F. The cells from 2 to 26 hold these colours; cell 27 is white
    // and has no tip.
    EXPECT_EQ(cells.cell(2).Color, 0x80000000u);
    EXPECT_EQ(cells.cell(5).TipText, QStringLiteral("Inactive Titl Bar"));
    EXPECT_EQ(cells.cell(26).Color, 0x80000018u);
    EXPECT_EQ(cells.cell(26).TipText, QStringLiteral("ToolTip"));
    EXPECT_EQ(cells.cell(27).Color, 0xFFFFFFu);
    EXPECT_TRUE(cells.cell(27).TipText.isEmpty());
    // A system colour is chosen as its 0x800000nn value.
    const auto chosen = cells.Activate(17, common);
    EXPECT_TRUE(chosen.closes);
    EXPECT_EQ(chosen.colour, 0x8000000Fu);
    // The palette opens in normal mode again.
    EXPECT_FALSE(PaletteCells(common).SystemMode());
}

TEST(PaletteCells, TheColourDialogFillsEightCustomSlotsInTurn) {
    PaletteCommon common = withSettings(true);
    std::optional<std::uint32_t> answer;
    // The dialog returns whatever answer holds at that moment, and an empty optional means
    // cancelled.
    common.showColorDialog = [&] { return answer; };
    {
        PaletteCells cells(common);
        // An empty custom slot is white.
        EXPECT_EQ(cells.Activate(50, common).colour, 0xFFFFFFu);
        // A cancelled dialog closes as cancelled and adds nothing.
        const auto cancelled = cells.Activate(60, common);
        EXPECT_TRUE(cancelled.closes);
        EXPECT_FALSE(cancelled.colour);
        EXPECT_EQ(common.CustomColorIndex(), 0);
    }
    // Ten picks for eight slots: the ninth (0x90) replaces slot 1 and the tenth (0xA0) slot 2,
    // while slot 3 keeps 0x30. The cells are rebuilt in every round, so the slots must live in the
    // common object.
    for (std::uint32_t c = 1; c <= 10; ++c) {
        answer = c * 0x10;
        PaletteCells cells(common);
        EXPECT_EQ(cells.Activate(60, common).colour, c * 0x10);
    }
    EXPECT_EQ(common.customColor(1), 0x90u);
    EXPECT_EQ(common.customColor(2), 0xA0u);
    EXPECT_EQ(common.customColor(3), 0x30u);
    EXPECT_EQ(PaletteCells(common).cell(50).Color, 0x90u);
    // The index names the slot filled last, which after ten picks is 2.
    EXPECT_EQ(common.CustomColorIndex(), 2);
}

// ---------------------------------------------------------------- the palette window

TEST(FrmColorPalette, APressDraggedOffItsCellChoosesNothingAndAReleaseOutsideCancels) {
    PaletteCommon common = withSettings(true);
    frmColorPalette palette(common);
    palette.PointerMove(10, 35);  // cell 2
    EXPECT_EQ(palette.HoverCell(), 2);
    palette.PointerPress(Qt::LeftButton);
    EXPECT_EQ(palette.PressedCell(), 2);
    // This point lies on another colour, cell 37, and still picks nothing: the release has to be
    // on the cell that was pressed.
    palette.PointerRelease(Qt::LeftButton, 60, 100);  // inside, off the cell
    EXPECT_EQ(palette.PressedCell(), -1);
    EXPECT_TRUE(palette.IsCanceled);
    // 0 equals QDialog::Rejected and is also the result of a dialog that has not closed, so this
    // proves that nothing was accepted.
    EXPECT_EQ(palette.result(), 0);
    // A right press sinks nothing; a right release outside closes cancelled.
    palette.PointerMove(10, 35);
    palette.PointerPress(Qt::RightButton);
    EXPECT_EQ(palette.PressedCell(), -1);
    palette.PointerRelease(Qt::RightButton, 500, 500);
    EXPECT_TRUE(palette.IsCanceled);
    EXPECT_EQ(palette.result(), QDialog::Rejected);
}

TEST(FrmColorPalette, TipsWaitOneSecondAndFollowTheSetting) {
    PaletteCommon common = withSettings(true);
    frmColorPalette palette(common);
    palette.PointerMove(10, 10);  // the default button
    EXPECT_FALSE(palette.TipVisible());
    // The timer's handler is called directly: 1 shows the tip of the hovered cell and 2 hides it
    // again.
    palette.TipTimer(1);
    EXPECT_EQ(palette.TipShown(), QStringLiteral("Default"));
    palette.TipTimer(2);
    EXPECT_FALSE(palette.TipVisible());
    // The normal colours have no tip.
    palette.PointerMove(10, 35);
    palette.TipTimer(1);
    EXPECT_FALSE(palette.TipVisible());
}

// ---------------------------------------------------------------- the control

// Plays a choice of cell `n` on the palette the control opens.
std::function<void(frmColorPalette&)> choose(int n) {
    // The cell number is captured by value, because the returned function runs after choose has
    // ended. The bounds come from the palette actually opened, so the choice still hits its cell
    // when the settings move the layout.
    return [n](frmColorPalette& palette) {
        const PaletteCells::Bounds& b = palette.cells().cell(n).bounds;
        palette.PointerMove(b.left + 3, b.top + 3);
        palette.PointerPress(Qt::LeftButton);
        palette.PointerRelease(Qt::LeftButton, b.left + 3, b.top + 3);
    };
}

TEST(ColorPicker, AClickOpensThePaletteAndTheHostHearsItAfterThePick) {
    ColorPicker picker;
    picker.resize(80, 21);
    int opened = 0;
    std::uint32_t seenInClick = 0;
    picker.runPalette = [&](frmColorPalette& palette) {
        ++opened;
        choose(19)(palette);
    };
    // Reading the colour inside the handler proves the order: the pick must be stored before Click
    // is raised.
    QObject::connect(&picker, &ColorPicker::Click, [&] { seenInClick = picker.Color(); });
    QSignalSpy changes(&picker, &ColorPicker::PropertyChanged);
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(10, 10));  // on the swatch
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(picker.ArrowPressed());
    EXPECT_EQ(picker.Color(), 0x0000FFu);
    EXPECT_EQ(seenInClick, 0x0000FFu);
    // A pick is stored directly, not through the setter.
    EXPECT_EQ(changes.count(), 0);

    // A cancelled palette keeps the colour; the host still hears the click.
    int clicks = 0;
    QObject::connect(&picker, &ColorPicker::Click, [&] { ++clicks; });
    // A release left of and above the palette is outside it and cancels.
    picker.runPalette = [](frmColorPalette& palette) { palette.PointerRelease(Qt::LeftButton, -5, -5); };
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(picker.Color(), 0x0000FFu);
    EXPECT_EQ(clicks, 1);

    // A right click raises the mouse events only.
    QSignalSpy downs(&picker, &ColorPicker::MouseDown);
    QTest::mouseClick(&picker, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(downs.count(), 1);
    // Button 2 is the right button. The position below is 10 pixels at 15 twips each.
    EXPECT_EQ(downs[0][0].toInt(), 2);
    EXPECT_FLOAT_EQ(downs[0][2].toFloat(), 150.0f);  // twips
}

TEST(ColorPicker, TheArrowLooksPressedOnlyUntilThePointerLeavesIt) {
    ColorPicker picker;
    picker.resize(80, 21);
    int opened = 0;
    picker.runPalette = [&](frmColorPalette&) { ++opened; };
    const QPoint arrow = picker.ArrowRect().center();
    QTest::mousePress(&picker, Qt::LeftButton, {}, arrow);
    EXPECT_TRUE(picker.ArrowPressed());
    // The move is built by hand so that it reports the left button as still held.
    QMouseEvent off(QEvent::MouseMove, QPointF(20, 10), picker.mapToGlobal(QPointF(20, 10)), Qt::NoButton,
                    Qt::LeftButton, {});
    QCoreApplication::sendEvent(&picker, &off);
    EXPECT_FALSE(picker.ArrowPressed());
    QMouseEvent back(QEvent::MouseMove, QPointF(arrow), picker.mapToGlobal(QPointF(arrow)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(&picker, &back);
    // Coming back does not press the arrow again.
    EXPECT_FALSE(picker.ArrowPressed());
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, arrow);
    // The look does not decide the outcome: a release inside the control opens the palette even
    // though the arrow no longer appears pressed.
    EXPECT_EQ(opened, 1);
    // A release outside the control opens nothing.
    QTest::mousePress(&picker, Qt::LeftButton, {}, arrow);
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(opened, 1);
}

TEST(ColorPicker, SettersNotifyTheContainerAndOnlyTheLookRedraws) {
    ColorPicker picker;
    picker.resize(80, 21);
    // A hidden widget gets its resize event only when it is shown, so the resize further down
    // needs a visible picker.
    picker.show();
    QSignalSpy changes(&picker, &ColorPicker::PropertyChanged);
    picker.setColor(0x123456);
    picker.setDefaultColor(0x654321);
    picker.setAppearance(2);
    ASSERT_EQ(changes.count(), 3);
    // The first argument is the property's name, and the colour is announced as "Value".
    EXPECT_EQ(changes[0][0].toString(), QStringLiteral("Value"));
    EXPECT_EQ(changes[1][0].toString(), QStringLiteral("DefaultColor"));
    // Appearance 2 draws the flat look.
    EXPECT_EQ(picker.SwatchRect().topLeft(), QPoint(3, 3));
    EXPECT_EQ(picker.ArrowRect().top(), 0);
    // Too low a control is set to the minimum height after its Resize event.
    QSignalSpy resized(&picker, &ColorPicker::Resize);
    picker.resize(80, 13);
    // At least one, since raising the height to the minimum is itself a resize and may raise the
    // event again.
    EXPECT_GE(resized.count(), 1);
    EXPECT_EQ(picker.height(), ColorPicker::kMinimumHeight);
}

TEST(ColorPicker, ThePropertyBagKeepsOnlyWhatDiffersFromTheDefaults) {
    ColorPicker picker;
    EXPECT_TRUE(picker.WriteProperties().isEmpty());
    // An empty bag gives every property read back here its default value.
    picker.ReadProperties({});
    EXPECT_EQ(picker.Color(), 0xFFFFFFu);
    EXPECT_EQ(picker.BackColor(), 0x8000000Cu);
    EXPECT_EQ(picker.MoreColorsCaption(), QStringLiteral("More Colors..."));

    picker.setColor(0x80000005u);
    picker.setShowToolTips(false);
    picker.setDefaultCaption(QStringLiteral("Auto"));
    const QVariantMap bag = picker.WriteProperties();
    // Three properties were changed, so the bag has three entries; one that is absent, such as
    // ShowDefault below, comes back as its default.
    EXPECT_EQ(bag.size(), 3);
    ColorPicker copy;
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.Color(), 0x80000005u);
    EXPECT_FALSE(copy.ShowToolTips());
    EXPECT_EQ(copy.DefaultCaption(), QStringLiteral("Auto"));
    EXPECT_TRUE(copy.ShowDefault());
}

TEST(ColorPicker, PickersOfOneOwnerShareTheirCustomColours) {
    // Both pickers hold the same object, so a custom colour added through one is there when the
    // other opens its palette.
    auto common = std::make_shared<PaletteCommon>();
    common->showColorDialog = [] { return std::optional<std::uint32_t>(0x2233AA); };
    ColorPicker a(nullptr, common);
    ColorPicker b(nullptr, common);
    // Cell 60 asks the dialog, whose colour goes into the first custom slot. Cell 50 is that slot,
    // so the second picker gets the same colour without a dialog.
    a.runPalette = choose(60);
    a.ShowPalette();
    EXPECT_EQ(a.Color(), 0x2233AAu);
    b.runPalette = choose(50);
    b.ShowPalette();
    EXPECT_EQ(b.Color(), 0x2233AAu);
    // The palette takes the opening control's settings.
    b.setShowDefault(false);
    b.setDefaultColor(0x111111);
    int height = 0;
    b.runPalette = [&](frmColorPalette& palette) { height = palette.height(); };
    b.ShowPalette();
    // Without the default button everything below moves up by 26, from 30 to 4.
    EXPECT_EQ(height, 203 - 26);
}

}  // namespace
}  // namespace zentor
