/*
 * Lays out and fills the drop-down palette's cells and decides what choosing one does. The
 * constructor copies the settings, walks down the window with a running y to place only the
 * enabled parts, and then lets assignCells fill in colours and tips. A click goes through HitTest
 * to get a cell number and then through Activate, which yields a colour, switches the grid between
 * normal and system colours, or runs the colour dialog. Positions are fixed once constructed; a
 * mode switch rewrites only contents. Custom colours live in the PaletteCommon that is passed in,
 * so they outlast the palette.
 */
#include "components/controls/colorpicker/PaletteCells.h"

namespace zentor {

namespace {

// The 48 normal colours, row by row, left to right.
constexpr std::uint32_t kNormal[48] = {
    0xFFFFFF, 0xC0C0FF, 0xC0E0FF, 0xC0FFFF, 0xC0FFC0, 0xFFFFC0, 0xFFC0C0, 0xFFC0FF,
    0xE0E0E0, 0x8080FF, 0x80C0FF, 0x80FFFF, 0x80FF80, 0xFFFF80, 0xFF8080, 0xFF80FF,
    0xC0C0C0, 0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF,
    0x808080, 0x0000C0, 0x0040C0, 0x00C0C0, 0x00C000, 0xC0C000, 0xC00000, 0xC000C0,
    0x404040, 0x000080, 0x004080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080,
    0x000000, 0x000040, 0x404080, 0x004040, 0x004000, 0x404000, 0x400000, 0x400040,
};

// The position is the system colour number: entry 15, "Button Face", belongs to 0x8000000F.
// Reordering the names would put wrong tips on the colours.
constexpr const char* kSystemNames[25] = {
    "Scroll Bars",       "Desktop",          "Active Title Bar",       "Inactive Titl Bar",
    "Menu Bar",          "Window Background", "Window Frame",          "Menu Text",
    "Window Text",       "Active Title Bar Text", "Active Border",     "Inactive Border",
    "Application Workspace", "Highlight",     "Highlight Text",        "Button Face",
    "Button Shadow",     "Disabled Text",    "Button Text",            "Inactive Title Bar Text",
    "Button Highlight",  "Button Dark Shadow", "Button Light Shadow",  "ToolTip Text",
    "ToolTip",
};

// Eight columns at a 17-pixel pitch, each 16 wide, fill these edges exactly: the last starts at 4
// + 17 * 7 = 123 and ends at 139.
constexpr int kLeft = 4;
constexpr int kRight = 139;

}  // namespace

// The index goes into the table unchecked, so the caller must keep it within 0 to 47.
std::uint32_t PaletteCells::normalColour(int i) { return kNormal[i]; }
std::uint32_t PaletteCells::systemColour(int i) { return 0x80000000u + static_cast<std::uint32_t>(i); }
QString PaletteCells::systemColourName(int i) { return QString::fromLatin1(kSystemNames[i]); }

PaletteCells::PaletteCells(const PaletteCommon& common) : settings_(common.settings) {
    const auto place = [this](int n, int l, int t, int r, int b) {
        Cell& c = cells_[static_cast<std::size_t>(n)];
        c.bounds = {l, t, r, b};
        c.shown = true;
    };
    // y is the bottom of what has been placed so far. With everything shown it runs 26, 131, 152,
    // 177, 199, giving a height of 203.
    int y = 0;
    if (settings_.ShowDefault) {
        place(kDefaultCell, kLeft, 4, kRight, 26);
        y = 26;
    }
    for (int n = kFirstGridCell; n <= kLastGridCell; ++n) {
        // Cell 49 has offset 47, so it lands in column 7 of row 5.
        const int c = (n - 2) % 8;
        const int r = (n - 2) / 8;
        place(n, kLeft + 17 * c, y + 4 + 17 * r, kLeft + 17 * c + 16, y + 4 + 17 * r + 16);
    }
    // The sixth row ends at 4 + 17 * 5 + 16 = 105 below the grid's start.
    y += 105;
    if (settings_.ShowCustomColors) {
        separators_.push_back(y);
        y += 3;
        for (int n = kFirstCustomCell; n <= kLastCustomCell; ++n)
            place(n, kLeft + 17 * (n - 50), y + 2, kLeft + 17 * (n - 50) + 16, y + 18);
        y += 18;
    }
    // One separator serves both button rows, so it is added when either is enabled.
    if (settings_.ShowMoreColors || settings_.ShowSysColorButton) {
        separators_.push_back(y);
        y += 3;
        if (settings_.ShowSysColorButton) {
            place(kNormalButton, kLeft, y + 2, 68, y + 22);
            place(kSystemButton, 75, y + 2, kRight, y + 22);
            y += 22;
        }
    }
    if (settings_.ShowMoreColors) {
        place(kMoreColorsButton, kLeft, y + 2, kRight, y + 22);
        y += 22;
    }
    height_ = y + 4;
    // Hidden cells get contents too; only `shown` keeps them from being hit or chosen.
    assignCells(common);
}

// Runs at construction and again after each mode switch. It must leave bounds and `shown` alone,
// because the window is sized from the first layout.
void PaletteCells::assignCells(const PaletteCommon& common) {
    cells_[kDefaultCell].Color = settings_.DefaultColor;
    cells_[kDefaultCell].TipText = QStringLiteral("Default");
    for (int n = kFirstGridCell; n <= kLastGridCell; ++n) {
        Cell& c = cells_[static_cast<std::size_t>(n)];
        const int i = n - kFirstGridCell;
        if (!systemMode_) {
            c.Color = kNormal[i];
            c.TipText.clear();
        } else if (i < 25) {
            c.Color = systemColour(i);
            c.TipText = systemColourName(i);
        } else {
            // There are 25 system colours for 48 cells, so cells 27 to 49 turn white without a
            // tip. They stay shown, and choosing one returns white.
            c.Color = 0xFFFFFF;
            c.TipText.clear();
        }
    }
    for (int n = kFirstCustomCell; n <= kLastCustomCell; ++n) {
        Cell& c = cells_[static_cast<std::size_t>(n)];
        // Cell 50 shows slot 1 and cell 57 slot 8; a slot not yet filled shows white.
        const int k = n - 49;
        c.Color = common.customColor(k).value_or(0xFFFFFF);
        c.TipText = QStringLiteral("Custom Color ") + QString::number(k);
    }
    cells_[kNormalButton].TipText = QStringLiteral("Normal Colors");
    cells_[kSystemButton].TipText = QStringLiteral("System Colors");
    cells_[kMoreColorsButton].TipText = QStringLiteral("Show Color Dialog");
}

QString PaletteCells::caption(int n) const {
    switch (n) {
        case kDefaultCell: return settings_.DefaultCaption;
        case kNormalButton: return QStringLiteral("Normal");
        case kSystemButton: return QStringLiteral("System");
        case kMoreColorsButton: return settings_.MoreColorsCaption;
        default: return {};
    }
}

int PaletteCells::HitTest(int x, int y) const {
    for (int n = 1; n <= kCellCount; ++n) {
        const Cell& c = cells_[static_cast<std::size_t>(n)];
        // Counting the right and bottom edges closes the one-pixel gaps in the grid: cell 2 covers
        // x 4 to 20 and cell 3 starts at 21.
        if (c.shown && c.bounds.contains(x, y)) return n;
    }
    return -1;
}

PaletteCells::Outcome PaletteCells::Activate(int n, PaletteCommon& common) {
    // A miss (-1) or a hidden cell gives the empty outcome, which leaves the palette open.
    if (n < 1 || n > kCellCount || !cells_[static_cast<std::size_t>(n)].shown) return {};
    if (n <= kLastCustomCell) return {true, cells_[static_cast<std::size_t>(n)].Color};
    if (n == kNormalButton || n == kSystemButton) {
        const bool wanted = n == kSystemButton;
        // Pressing the button of the current mode changes nothing.
        if (systemMode_ != wanted) {
            systemMode_ = wanted;
            assignCells(common);
        }
        return {};
    }
    // The colour dialog: a confirmed colour joins the custom colours; a cancel closes as cancelled.
    std::optional<std::uint32_t> chosen = common.showColorDialog ? common.showColorDialog() : std::nullopt;
    // The cells are not refreshed here since the palette closes; the next one constructed reads
    // the new colour from `common`.
    if (chosen) common.AddCustomColor(*chosen);
    return {true, chosen};
}

}  // namespace zentor
