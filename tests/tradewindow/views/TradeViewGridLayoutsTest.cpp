/*
 * Checks how column widths are worked out for the trade grids, from the first design to the fit on
 * screen. A layout divides the window width by a divisor that depends on the view and on the
 * one-click and tax switches, and derives its columns from that base width. Arranging again uses a
 * similar unit, but gives no widths once the unit drops below the limit of the view. Fitting then
 * shrinks given widths to the room shown, with least widths and firm columns as bounds. Most tests
 * pick a window that is a multiple of the divisor, so the base is a round number.
 */
#include "platform/BasicError.h"
#include "tradewindow/views/GridLayouts.h"

#include <gtest/gtest.h>

namespace zentor::views {
namespace {

using Kind = GridLayoutKind;

// Keeps the column order, so the index in the result is the column number in the grid.
std::vector<std::int32_t> widthsOf(const GridLayout& layout) {
    std::vector<std::int32_t> out;
    for (const auto& c : layout.columns) out.push_back(c.width);
    return out;
}

TEST(GridLayouts, DivisorsFollowTheTwoSwitches) {
    struct Case {
        Kind kind;
        bool oneClick;
        bool netTax;
        int divisor;
    };
    // The switches add fixed shares. Net positions start at 15, one-click adds 3 and tax adds 2,
    // which gives 18, 17 and, with both, 20. P/L reports ignore one-click in the rows given here
    // and go from 15 to 17 with tax.
    const Case cases[] = {
        {Kind::StockManager, true, false, 20},  {Kind::StockManager, false, true, 17},
        {Kind::OrderBook, false, false, 17},    {Kind::NetPositions, true, true, 20},
        {Kind::NetPositions, true, false, 18},  {Kind::NetPositions, false, true, 17},
        {Kind::NetPositions, false, false, 15}, {Kind::PLReports, true, true, 17},
        {Kind::PLReports, true, false, 15},     {Kind::TradeConfiguration, false, false, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // The divisor does not depend on the window width, so 0 will do here.
        EXPECT_EQ(LayoutDivisor(c.kind, {0, c.oneClick, c.netTax}), c.divisor);
    }
    // The base width rounds half to even: 2500 / 20 = 125; 2010 / 20 = 100.5 -> 100; 2030 -> 102.
    EXPECT_EQ(LayoutBaseWidth(Kind::StockManager, {2500, true, false}), 125);
    EXPECT_EQ(LayoutBaseWidth(Kind::StockManager, {2010, true, false}), 100);
    EXPECT_EQ(LayoutBaseWidth(Kind::StockManager, {2030, true, false}), 102);
}

TEST(GridLayouts, ColumnCountsHeadersAndTheRefreshChecks) {
    const GridLayoutSwitches sw{20000, true, true};
    const GridLayout stock = Design_FlxStockManager(sw);
    const GridLayout net = Design_FlxNetPositions(sw);
    EXPECT_EQ(stock.columns.size(), 20u);
    EXPECT_EQ(Design_FlxTradeConfiguration(sw).columns.size(), 32u);
    EXPECT_EQ(Design_FlxOrderBook(sw).columns.size(), 17u);
    EXPECT_EQ(net.columns.size(), 20u);
    EXPECT_EQ(Design_FlxPLRepoet(sw).columns.size(), 19u);

    // Both views have 20 columns, so the count alone cannot tell them apart. Each check therefore
    // also looks at one header, that of column 10 for the stock manager and of column 15 for net
    // positions.
    EXPECT_TRUE(IsStockManagerLayout(20, stock.columns[10].header));
    EXPECT_FALSE(IsStockManagerLayout(20, net.columns[10].header));
    EXPECT_TRUE(IsNetPositionsLayout(20, net.columns[15].header));
    EXPECT_FALSE(IsNetPositionsLayout(20, stock.columns[15].header));
    // A matching header is not enough either: with 19 columns the answer is no.
    EXPECT_FALSE(IsNetPositionsLayout(19, QStringLiteral("MtoM")));

    EXPECT_FALSE(stock.centreHeaderCells);
    EXPECT_TRUE(net.centreHeaderCells);
    EXPECT_TRUE(net.yieldAfterColumns);
    EXPECT_FALSE(stock.yieldAfterColumns);
}

TEST(GridLayouts, StockManagerHidesTheButtonsWithoutOneClick) {
    // 17000 / 17 = 1000 without the one-click columns; 20000 / 20 = 1000 with them.
    const auto off = widthsOf(Design_FlxStockManager({17000, false, false}));
    const auto on = widthsOf(Design_FlxStockManager({20000, true, false}));
    // A hidden column stays in the list with width 0, so the columns after it keep their numbers
    // and column 19 is found in the same place with or without the buttons.
    EXPECT_EQ(off[17], 0);
    EXPECT_EQ(off[18], 0);
    EXPECT_EQ(on[17], 1200);
    EXPECT_EQ(on[18], 1200);
    EXPECT_EQ(off[0], 500);
    EXPECT_EQ(on[15], 1500);
    EXPECT_EQ(on[19], 1000);
    const GridLayout stock = Design_FlxStockManager({20000, true, false});
    EXPECT_EQ(stock.columns[2].align, kAlignLeft);
    EXPECT_EQ(stock.columns[11].dataType, kTypeDouble);
    EXPECT_EQ(stock.columns[6].dataType, kNoType);
}

TEST(GridLayouts, NetPositionsAndPLHideTaxColumnsWhileTaxIsOff) {
    // Net positions, tax and one-click off: 15000 / 15 = 1000.
    const auto net = widthsOf(Design_FlxNetPositions({15000, false, false}));
    // Columns 14 and 16 vanish with the tax switch and columns 17 and 18 with one-click; columns
    // 15 and 19 depend on neither.
    EXPECT_EQ(net[14], 0);
    EXPECT_EQ(net[16], 0);
    EXPECT_EQ(net[17], 0);
    EXPECT_EQ(net[18], 0);
    EXPECT_EQ(net[19], 1200);
    EXPECT_EQ(net[15], 1200);
    // P/L: 15000 / 15 = 1000; "Tax" and "Net P/L" hidden, "P/L" kept, the counts always hidden.
    const auto pl = widthsOf(Design_FlxPLRepoet({15000, true, false}));
    EXPECT_EQ(pl[16], 0);
    EXPECT_EQ(pl[18], 0);
    EXPECT_EQ(pl[17], 1000);
    EXPECT_EQ(pl[11], 0);
    EXPECT_EQ(pl[15], 0);
    // Tax raises the divisor from 15 to 17, so the window grows to 17000 to keep the base at 1000.
    // Columns 16 and 18 then come back with widths of their own.
    const auto plTax = widthsOf(Design_FlxPLRepoet({17000, true, true}));
    EXPECT_EQ(plTax[16], 900);
    EXPECT_EQ(plTax[18], 1000);
}

TEST(GridLayouts, OrderBookPointWidthAndConfigurationButtons) {
    // The three results fit a width of base less 200 that never drops below 1000: 1199 would give
    // 999 and is raised to 1000, 1200 gives exactly 1000, and 1300 gives 1100.
    EXPECT_EQ(Design_FlxOrderBook({17 * 1199, false, false}).columns[11].width, 1000);
    EXPECT_EQ(Design_FlxOrderBook({17 * 1200, false, false}).columns[11].width, 1000);
    EXPECT_EQ(Design_FlxOrderBook({17 * 1300, false, false}).columns[11].width, 1100);
    const GridLayout config = Design_FlxTradeConfiguration({16000, true, true});
    // Of the 32 configuration columns just 13, 14 and 15 clear their button list; the comparison
    // checks the others for false as well.
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(config.columns[static_cast<std::size_t>(c)].clearButtonList, c >= 13 && c <= 15);
}

// A signed 16-bit width ends at 32767. A base of 40000 is already too large, 32500 fails only once
// 500 is added (33000), and 32000 still fits with 32500.
TEST(GridLayouts, AWindowTooWideOverflowsTheSixteenBitWidths) {
    EXPECT_THROW(Design_FlxStockManager({20 * 40000, true, false}), BasicError);
    // B itself fits, but B + 500 does not.
    EXPECT_THROW(Design_FlxStockManager({20 * 32500, true, false}), BasicError);
    EXPECT_NO_THROW(Design_FlxStockManager({20 * 32000, true, false}));
}

TEST(ArrangeGrid, UnitLimitsKeepTheWidths) {
    struct Case {
        const char* key;
        int columns;
        bool oneClick;
        bool netTax;
        std::int32_t width;
        bool set;
    };
    // The rows sit on both sides of the limits: a unit of 800 for the stock manager and net
    // positions, 900 for the order book and 1000 for P/L reports. Taking 11 off 20 * 800 leaves
    // 799.45, which rounds down to 799, while 10 off would leave 799.5, which can still round up
    // to 800.
    const Case cases[] = {
        {"StockManager", 20, true, false, 20 * 800, true},
        {"StockManager", 20, true, false, 20 * 800 - 11, false},
        {"StockManager", 20, false, false, 18 * 800, true},
        {"OrderBook", 17, true, false, 17 * 900, true},
        {"OrderBook", 17, true, false, 17 * 899, false},
        {"NetPositions", 20, true, false, 18 * 800, true},
        {"NetPositions", 20, true, false, 18 * 799, false},
        {"PLReports", 19, true, false, 15 * 1000, true},
        {"PLReports", 19, true, false, 15 * 999, false},
        {"PLReports", 19, true, true, 17 * 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.width));
        const ArrangedWidths a =
            ArrangeGridWidths(QString::fromLatin1(c.key), c.width, c.columns, c.oneClick, c.netTax);
        // Two outcomes must be kept apart: a known view in too narrow a window gives known with no
        // widths, while an unknown key gives known as false.
        EXPECT_TRUE(a.known);
        EXPECT_EQ(!a.widths.empty(), c.set);
    }
    EXPECT_FALSE(ArrangeGridWidths(QStringLiteral("Other"), 20000, 20, true, true).known);
}

TEST(ArrangeGrid, HiddenColumnsStayHidden) {
    // Net positions with tax off: unit = 18000 / 18 = 1000; Code, Tax and Net MtoM get 0.
    const ArrangedWidths net = ArrangeGridWidths(QStringLiteral("NetPositions"), 18000, 20, true, false);
    ASSERT_EQ(net.widths.size(), 20u);
    EXPECT_EQ(net.widths[1], 0);
    EXPECT_EQ(net.widths[14], 0);
    EXPECT_EQ(net.widths[16], 0);
    EXPECT_EQ(net.widths[12], 1600);
    EXPECT_EQ(net.widths[19], 1200);
    const ArrangedWidths pl = ArrangeGridWidths(QStringLiteral("PLReports"), 15000, 19, true, false);
    ASSERT_EQ(pl.widths.size(), 19u);
    EXPECT_EQ(pl.widths[11], 0);
    EXPECT_EQ(pl.widths[15], 0);
    EXPECT_EQ(pl.widths[16], 0);
    EXPECT_EQ(pl.widths[18], 0);
    // Stock manager widths cover columns 0 to 19 even on the 32-column configuration layout.
    const ArrangedWidths stock = ArrangeGridWidths(QStringLiteral("StockManager"), 32 * 800, 32, true, false);
    EXPECT_EQ(stock.widths.size(), 20u);
    EXPECT_EQ(stock.widths[17], 1200);
}

// The least width at which each view's unit reaches its limit: its widths are always known there.
TEST(ArrangeGrid, TheLeastWidthOfEveryViewSetsItsWidths) {
    const struct {
        const char* key;
        int columns;
        bool oneClick;
        bool netTax;
    } views[] = {{"StockManager", 20, true, false}, {"StockManager", 20, false, true},
                 {"OrderBook", 17, true, false},    {"NetPositions", 20, true, false},
                 {"NetPositions", 20, false, true}, {"PLReports", 19, true, true},
                 {"PLReports", 19, true, false}};
    for (const auto& v : views) {
        const QString key = QString::fromLatin1(v.key);
        const std::int32_t least = LeastArrangeWidth(key, v.columns, v.oneClick, v.netTax);
        SCOPED_TRACE(std::string(v.key) + " " + std::to_string(least));
        EXPECT_FALSE(ArrangeGridWidths(key, least, v.columns, v.oneClick, v.netTax).widths.empty());
        // With a divisor of at most 20, taking 1000 off the window lowers the unit by at least 50,
        // far more than rounding could hide.
        EXPECT_TRUE(ArrangeGridWidths(key, least - 1000, v.columns, v.oneClick, v.netTax).widths.empty());
    }
    // A key without a view has no limit to reach, so its least width is 0.
    EXPECT_EQ(LeastArrangeWidth(QStringLiteral("Other"), 20, true, true), 0);
}

// Widths fitted to the grid on screen: kept where they fit, texts never below their least width,
// the room taken off the wider columns in proportion, the action buttons last, hidden stays hidden.
TEST(FitColumnWidths, TheColumnsFitTheGridWithTheirTextsWhole) {
    // The three lists run in parallel, one element per column: the wanted width, the least width
    // that shows the text whole, and whether the column is firm and so gives way last.
    const struct Case {
        const char* what;
        std::vector<std::int32_t> widths;
        std::vector<std::int32_t> least;
        std::vector<bool> firm;
        std::int32_t shown;
        std::vector<std::int32_t> fitted;
    } cases[] = {
        {"fits as designed",
         {1000, 2000, 0, 1200},
         {500, 500, 900, 600},
         {false, false, false, true},
         5000,
         {1000, 2000, 0, 1200}},
        {"a cut text widened, the others give",
         {1000, 2000, 500, 1200},
         {500, 500, 900, 600},
         {false, false, false, true},
         4700,
         {900, 1700, 900, 1200}},
        {"too narrow: the text columns give first",
         {2000, 2000, 1200},
         {500, 500, 600},
         {false, false, true},
         4000,
         {1400, 1400, 1200}},
        {"then the buttons, never below their least",
         {2000, 2000, 1200},
         {1000, 1000, 600},
         {false, false, true},
         2600,
         {1000, 1000, 600}},
        {"least widths wider than the grid",
         {2000, 2000, 0},
         {3000, 3000, 10},
         {false, false, false},
         4000,
         {3000, 3000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the second case column 2 is raised from 500 to 900, making 5100 for a grid of 4700.
        // The missing 400 comes from the room above the least widths, 500 and 1500, in proportion:
        // 100 and 300, leaving 900 and 1700. The firm 1200 is untouched. In the fourth case both
        // text columns drop to 1000, and only then does the firm one give its 600.
        const std::vector<std::int32_t> fitted = FitColumnWidths(c.widths, c.least, c.firm, c.shown);
        EXPECT_EQ(fitted, c.fitted);
        std::int64_t total = 0;
        for (std::size_t i = 0; i < fitted.size(); ++i) {
            total += fitted[i];
            // Columns with width 0 are hidden and exempt from the least width; in the first case
            // column 2 stays 0 although its least is 900.
            if (c.widths[i] > 0) {
                EXPECT_GE(fitted[i], c.least[i]) << i;
            }
        }
        // Here the least widths win over the grid: 3000 and 3000 make 6000 in a room of 4000, so
        // the total may exceed what is shown.
        if (std::string(c.what) != "least widths wider than the grid") {
            EXPECT_LE(total, c.shown);
        }
    }
}

TEST(FitColumnWidths, OnlyTheActionButtonsAreFirm) {
    for (const char* key : {"StockManager", "NetPositions"}) {
        const std::vector<bool> firm = ActionColumns(QString::fromLatin1(key), 20);
        ASSERT_EQ(firm.size(), 20u);
        // In both 20-column views the buttons are the last three columns, 17 to 19.
        for (std::size_t c = 0; c < firm.size(); ++c) EXPECT_EQ(firm[c], c >= 17) << key << " " << c;
    }
    // The order configuration (32 columns) and the other views have no buttons.
    const std::pair<const char*, int> others[] = {{"StockManager", 32}, {"OrderBook", 17}, {"PLReports", 19}};
    for (const auto& [key, n] : others) {
        const std::vector<bool> firm = ActionColumns(QString::fromLatin1(key), n);
        EXPECT_EQ(firm, std::vector<bool>(static_cast<std::size_t>(n), false)) << key;
    }
}

}  // namespace
}  // namespace zentor::views
