// The colour pickers of the settings windows through the real main window: the trading settings,
// the chart options and the strategy parameters dialog all place the colour picker control; the
// pickers of the two settings windows open a palette without the custom-colour row and without the
// "Normal" and "System" buttons; and a colour added through "More Colors..." on one window's
// picker is the program's, offered in the custom row of another window's palette.

#include "chart/forms/FrmSettingsChart.h"
#include "components/controls/colorpicker/ColorPicker.h"
#include "components/controls/colorpicker/frmColorPalette.h"
#include "settings_store/RobotSettingsForm.h"
#include "settings_store/windows/FrmSettingsRobotic.h"
#include "shell/AccountServices.h"
#include "shell/MDIMain.h"
#include "strategies/windows/FrmCustomStrategy.h"
#include "tests/shell/ProgramFixture.h"

#include <gtest/gtest.h>
#include <QTest>

#include <functional>
#include <optional>

using namespace zentor;

namespace {

// Plays the trader's click on cell n of the palette the picker opens, noting what the palette
// showed.
struct ColourPaletteSeen {
    int height = 0;
    bool customRow = false;
    bool systemButtons = false;
};

void pickPaletteCell(ColorPicker& picker, int n, ColourPaletteSeen* seen = nullptr) {
    picker.runPalette = [n, seen](frmColorPalette& palette) {
        if (seen) {
            seen->height = palette.cells().height();
            seen->customRow = palette.cells().cell(PaletteCells::kFirstCustomCell).shown;
            seen->systemButtons = palette.cells().cell(PaletteCells::kSystemButton).shown;
        }
        const PaletteCells::Bounds& b = palette.cells().cell(n).bounds;
        palette.PointerMove(b.left + 3, b.top + 3);
        palette.PointerPress(Qt::LeftButton);
        palette.PointerRelease(Qt::LeftButton, b.left + 3, b.top + 3);
    };
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(6, 6));
}

}  // namespace

TEST(ColourPickersInTheMainWindow, SettingsWindowsPlaceThePickerAndShareTheProgramsCustomColours) {
    test::ProgramFixture f;
    MDIMain main(*f.program);
    main.show();
    std::optional<std::uint32_t> dialogAnswer = 0x3366CC;
    f.program->colourPalettes()->showColorDialog = [&dialogAnswer] { return dialogAnswer; };

    // Seventeen pickers on the trading settings, thirty-seven on the chart options, each placed
    // as the settings windows place it.
    FrmSettingsRobotic& trading = main.SettingsRobotic();
    FrmSettingsChart& options = main.ChartOptions();
    const auto tradingPickers = trading.findChildren<ColorPicker*>();
    const auto chartPickers = options.findChildren<ColorPicker*>();
    EXPECT_EQ(tradingPickers.size(), 17);
    EXPECT_EQ(chartPickers.size(), 37);
    for (const auto& pickers : {tradingPickers, chartPickers}) {
        for (const ColorPicker* p : pickers) {
            EXPECT_FALSE(p->ShowCustomColors()) << p->objectName().toStdString();
            EXPECT_FALSE(p->ShowSysColorButton()) << p->objectName().toStdString();
            EXPECT_EQ(p->BackColor(), ColorPicker::kMenuColour) << p->objectName().toStdString();
        }
    }

    // "More Colors..." on the chart options' background picker: the palette has neither the custom
    // row nor the system buttons, and the colour chosen in the dialog becomes the program's first
    // custom colour.
    auto* back = options.findChild<ColorPicker*>(QStringLiteral("cPickerChartBack"));
    ASSERT_NE(back, nullptr);
    ColourPaletteSeen seen;
    pickPaletteCell(*back, PaletteCells::kMoreColorsButton, &seen);
    EXPECT_EQ(back->Color(), 0x3366CCu);
    EXPECT_FALSE(seen.customRow);
    EXPECT_FALSE(seen.systemButtons);
    EXPECT_EQ(seen.height, 160);
    EXPECT_EQ(f.program->colourPalettes()->customColor(1), std::optional<std::uint32_t>(0x3366CC));

    // The trading settings' stop-loss picker, on its "Colors" tab: its choice goes into the form.
    trading.SelectTab(4);
    auto* stopLoss = trading.findChild<ColorPicker*>(QStringLiteral("cPickerSL"));
    ASSERT_NE(stopLoss, nullptr);
    dialogAnswer = 0x112233;
    pickPaletteCell(*stopLoss, PaletteCells::kMoreColorsButton);
    EXPECT_EQ(main.account().robotForm().cPickerSL.color(), 0x112233);
    EXPECT_EQ(f.program->colourPalettes()->customColor(2), std::optional<std::uint32_t>(0x112233));

    // The strategy parameters dialog's pickers keep the full palette: its custom row offers the
    // colours added on the other windows, and the one picked there goes into the dialog's form.
    main.OpenStrategyParameters(QStringLiteral("Open Fire Strategy"), true);
    FrmCustomStrategy* strategy = main.StrategyParametersDialog();
    ASSERT_NE(strategy, nullptr);
    auto* up = strategy->findChild<ColorPicker*>(QStringLiteral("cPickerUp"));
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->Color(), 49152u);
    pickPaletteCell(*up, PaletteCells::kFirstCustomCell, &seen);
    EXPECT_TRUE(seen.customRow);
    EXPECT_EQ(up->Color(), 0x3366CCu);
    EXPECT_EQ(strategy->logic().form().color(QStringLiteral("cPickerUp")), 0x3366CC);
    strategy->close();
}
