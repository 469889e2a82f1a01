#pragma once

// The drop-down palette of the colour picker without widgets: the settings the opening control
// hands over, the custom colours that every palette of one owner shares, and one opening's cells
// (where each lies, what it gives, its tip), hit test, mode switch and choice. The palette window
// (frmColorPalette) draws these cells and feeds the pointer into them; tests drive them directly.
//
// Rectangles are pixels (left, top, right, bottom) with right and bottom exclusive for drawing;
// the hit test includes all four edges. Colours are 0x00BBGGRR; 0x80000000 + n names system
// colour n and is kept as such when chosen.

#include "components/controls/colorpicker/PaletteCommon.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zentor {

class PaletteCells {
public:
    static constexpr int kCellCount = 60;
    static constexpr int kDefaultCell = 1;
    static constexpr int kFirstGridCell = 2;
    static constexpr int kLastGridCell = 49;
    static constexpr int kFirstCustomCell = 50;
    static constexpr int kLastCustomCell = 57;
    static constexpr int kNormalButton = 58;
    static constexpr int kSystemButton = 59;
    static constexpr int kMoreColorsButton = 60;
    static constexpr int kWidth = 143;

    // Pixels; right and bottom are exclusive when drawn, included by the hit test.
    struct Bounds {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
    };
    struct Cell {
        std::uint32_t Color = 0;
        Bounds bounds;  // (0, 0, 0, 0) for a cell that is not laid out
        QString TipText;
        bool shown = false;
    };

    // Lays the cells out for these settings (the palette always opens in normal mode).
    explicit PaletteCells(const PaletteCommon& common);

    // The window's size in pixels: 143 wide, the laid-out height + 4 high.
    int width() const { return kWidth; }
    int height() const { return height_; }
    // The y of each etched separator line pair (its first line is at y + 2).
    const std::vector<int>& separators() const { return separators_; }

    // Cell 1 to 60.
    const Cell& cell(int n) const { return cells_.at(static_cast<std::size_t>(n)); }
    // The caption a button cell shows (1, 58, 59, 60); empty for the others.
    QString caption(int n) const;

    // The first cell in number order whose rectangle holds the point, edges included; -1 for none.
    int HitTest(int x, int y) const;

    bool SystemMode() const { return systemMode_; }
    const PaletteSettings& settings() const { return settings_; }

    // What choosing a cell does: a colour for cells 1-57 (the palette closes), a mode switch for
    // 58 and 59 (the palette stays open), the colour dialog for 60 (closes; cancelled when the
    // dialog was). `Activate` returns the chosen colour, or nothing when the palette stays open or
    // closes cancelled; `closes` tells the two apart.
    struct Outcome {
        bool closes = false;
        std::optional<std::uint32_t> colour;
    };
    Outcome Activate(int n, PaletteCommon& common);

    // The normal grid colour of cell 2 + i (i 0 to 47) and the system colour and name of cell 2 + i
    // (i 0 to 24).
    static std::uint32_t normalColour(int i);
    static std::uint32_t systemColour(int i);
    static QString systemColourName(int i);

private:
    void assignCells(const PaletteCommon& common);

    std::array<Cell, kCellCount + 1> cells_{};
    std::vector<int> separators_;
    int height_ = 0;
    bool systemMode_ = false;
    PaletteSettings settings_;
};

}  // namespace zentor
