#pragma once

// The column layouts of the trade manager grid `FlxOrders`: one table per view (Stock Manager,
// order configuration, Order Book, Net Positions, P/L Reports) with each column's header, width
// in twips, data-cell alignment and data type. The window clears the grid and applies the table;
// the layouts hold no rows.
//
// Widths come from a base width B = the window's width / a divisor that depends on the layout and
// on two switches (the one-click columns and the tax columns), rounded half to even into a 16-bit
// whole number: a window too wide for that overflows (BasicError 6) and the layout stops.

#include <QString>
#include <cstdint>
#include <vector>

namespace zentor::views {

// Alignment settings of the grid (left, centre, right, vertically centred).
inline constexpr int kAlignLeft = 1;
inline constexpr int kAlignCentre = 4;
inline constexpr int kAlignRight = 7;

// Column data types (Long, Double, String); kNoType leaves the column's type as it is.
inline constexpr int kNoType = -1;
inline constexpr int kTypeLong = 3;
inline constexpr int kTypeDouble = 5;
inline constexpr int kTypeString = 8;

// The layouts' one header row is this high.
inline constexpr int kHeaderRowHeight = 300;
// The grid's width of a one-click button column ("...").
inline constexpr int kButtonColumnWidth = 1200;

enum class GridLayoutKind { StockManager, TradeConfiguration, OrderBook, NetPositions, PLReports };

struct GridColumn {
    QString header;
    std::int32_t width = 0;  // twips; 0 hides the column
    int align = kAlignCentre;
    int dataType = kNoType;
    // The in-cell button list is set to the empty text (removes the "..." button a previous view
    // gave the column).
    bool clearButtonList = false;
};

struct GridLayout {
    GridLayoutKind kind = GridLayoutKind::StockManager;
    QString procedure;  // the name the error log carries ("Design_FlxStockManager")
    std::vector<GridColumn> columns;
    // Every header cell gets the centre alignment of its own (all but the stock-manager layout).
    bool centreHeaderCells = true;
    // The window lets its pending events run once after the columns (order book, net positions,
    // profit and loss).
    bool yieldAfterColumns = false;
};

struct GridLayoutSwitches {
    std::int32_t windowWidth = 0;  // twips, the window's current width
    bool oneClickFeatures = false;
    bool netTax = false;
};

// The base width B of a layout: width / divisor, half to even, 16-bit (BasicError 6 beyond).
std::int16_t LayoutBaseWidth(GridLayoutKind kind, const GridLayoutSwitches& switches);
std::int32_t LayoutDivisor(GridLayoutKind kind, const GridLayoutSwitches& switches);

// The layout tables; a width computation that overflows 16 bits throws BasicError 6.
GridLayout Design_FlxStockManager(const GridLayoutSwitches& switches);
GridLayout Design_FlxTradeConfiguration(const GridLayoutSwitches& switches);
GridLayout Design_FlxOrderBook(const GridLayoutSwitches& switches);
GridLayout Design_FlxNetPositions(const GridLayoutSwitches& switches);
GridLayout Design_FlxPLRepoet(const GridLayoutSwitches& switches);
GridLayout DesignLayout(GridLayoutKind kind, const GridLayoutSwitches& switches);

// How the refresh step recognises the two layouts it keeps: 20 columns with "Net Qty" in column
// 10 (Stock Manager) and 20 columns with "MtoM" in column 15 (Net Positions).
bool IsStockManagerLayout(int columnCount, const QString& headerOfColumn10);
bool IsNetPositionsLayout(int columnCount, const QString& headerOfColumn15);

// ---- Column widths on resize (FrmTradeManager.ArrangeGrid)
// The widths of the selected main tab's view for a window of `outerWidth` twips and a grid of
// `columnCount` columns; empty when the tab key is unknown or the unit is below the view's least
// unit (800 Stock Manager and Net Positions, 900 Order Book, 1000 P/L Reports), so the grid
// keeps its widths. The Stock Manager widths cover columns 0 to 19 whatever the column count.
struct ArrangedWidths {
    bool known = false;  // a known tab key (the window still yields when false)
    std::vector<std::int32_t> widths;
};
ArrangedWidths ArrangeGridWidths(const QString& mainTabKey, std::int32_t outerWidth, int columnCount,
                                 bool oneClickFeatures, bool netTax);

// The least outer width at which ArrangeGridWidths sets the view's widths: the view's least unit
// times its divisor; 0 for an unknown tab key.
std::int32_t LeastArrangeWidth(const QString& mainTabKey, int columnCount, bool oneClickFeatures,
                               bool netTax);

// ---- Fitting the widths to the grid on screen
// The views' widths were made for the screens the views were laid out on; on a narrower grid some
// columns hold room their texts do not use while others' texts would be cut short ("Co..",
// "31DEC2..."). Fitted to the `shown` width of the grid, in column order: every shown column gets
// at least its `least` width (its header and texts whole); what the columns then take beyond
// `shown` comes off the columns wider than their least, in proportion to what they have above it,
// the `firm` ones (the action buttons) last. A width of 0 stays 0 (a hidden column). Widths that fit
// stay as they are; what the least widths need beyond `shown` the grid scrolls sideways to.
std::vector<std::int32_t> FitColumnWidths(const std::vector<std::int32_t>& widths,
                                          const std::vector<std::int32_t>& least,
                                          const std::vector<bool>& firm, std::int32_t shown);

// The action columns of a view, which give up room last: BUY, SELL and Start/Stop of the Stock
// Manager, the opposite-side, AVG and EXIT buttons of the Net Positions.
std::vector<bool> ActionColumns(const QString& mainTabKey, int columnCount);

}  // namespace zentor::views
