#pragma once

// The movers window's layout rules without widgets: the four tabs, the eight grid layouts (one per
// tab and grid), the column unit and widths, the fitting on resize, the places of the two grids,
// and the rules of picking a row (the popup menu's caption, the arrow keys, the symbol number of a
// picked row). Sizes are in twips.

#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace zentor::MoversLayout {

inline constexpr int kColumns = 8;
inline constexpr int kScripName = 0;
inline constexpr int kPrice = 1;
inline constexpr int kLow = 2;
inline constexpr int kHigh = 3;
inline constexpr int kChangeRs = 4;
inline constexpr int kChangePct = 5;
inline constexpr int kVolume = 6;
inline constexpr int kScripCode = 7;
inline constexpr int kHeaderHeight = 300;
inline constexpr int kHeaderFontSize = 8;

// The grid control's alignment settings the layouts use.
inline constexpr int kLeftCenter = 1;
inline constexpr int kCenterCenter = 4;
inline constexpr int kRightCenter = 7;

// The tabs of the tab strip, in order. Captions and tool tips as stored: a single "&" marks the
// access key, "&&" stands for one ampersand.
struct Tab {
    const char* caption;
    const char* key;
    const char* toolTip;
};
std::span<const Tab> Tabs();
// One of "Changes", "TopGL", "5dTopGL", "52wTopGL" (compared exactly).
bool IsTabKey(const QString& key);
// A stored text as shown: "&&" becomes one "&", a single "&" goes.
QString Shown(const char* stored);

// The header texts of columns 0 to 7 of grid 1 (FlxEventTrack1) or 2 (FlxEventTrack2) on a tab;
// empty for a key that is none of the four or a grid that is neither.
QStringList Headers(const QString& key, int grid);
// The row count a layout sets: 1 (the header row alone) on "Changes", 25 on the other tabs.
int RowCount(const QString& key);

// u: the window's outer width / 2 / 7, rounded to a whole number with halves to the even one.
int ColumnUnit(int outerWidthTwips);
// The widths of columns 0 to 7 for a unit.
std::array<int, kColumns> ColumnWidths(int unit);
// The data alignments of columns 0 to 7 (headers are centred).
std::array<int, kColumns> ColumnAlignments();
// The widths of columns 0 to 6 after a resize; nothing while the unit is 1000 or less.
std::optional<std::array<int, kColumns - 1>> FitWidths(int outerWidthTwips);

// The places of the two grids after a resize; nothing when the inner height is 1200 or less or the
// inner width 500 or less (the grids then keep theirs).
struct GridPlaces {
    QRect grid1;
    QRect grid2;
};
std::optional<GridPlaces> Placement(int innerWidthTwips, int innerHeightTwips, int outerWidthTwips);

// The popup menu's first item after a mouse press on a picked row: "New Chart" without a symbol
// number, else "Load " + the scrip name + " Chart".
QString NewChartCaption(const QString& scripName, const QString& symbolCode);

// A picked row's symbol number: the code's leading number rounded half to even; 0 when the code is
// empty, not a number or beyond 32 bits.
std::int32_t SymbolNumber(const QString& symbolCode);

// Key codes the grids act on.
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyDown = 40;
// The row an arrow key or Enter picks from the current row (before the grid moves its cursor):
// Up the row above, Down the row below while there is one, Enter the current row; 0 when the key
// picks none (Up on the header row, Down on the last row, any other key). `read` tells whether the
// picked row's texts are read (Up and Enter always, Down while there is a row below).
struct KeyPick {
    int row = 0;
    bool read = false;
};
KeyPick PickForKey(int keyCode, int currentRow, int rowCount);

}  // namespace zentor::MoversLayout
