/*
 * Computes column tables and widths for the trade grids. A design function divides the window
 * width by a per-layout divisor to get one base width, adds a fixed offset per column, then
 * overwrites the columns that the switches hide or fix. ArrangeGridWidths works out widths afresh
 * from the grid's outer width, under its own divisors and lower limits, and LeastArrangeWidth
 * mirrors those limits. FitColumnWidths then shrinks a list of widths to the shown space, taking
 * from the columns marked by ActionColumns last. Columns are addressed by position throughout, so
 * the order of a table, the index overrides after it and the width lists must change together.
 */
#include "tradewindow/views/GridLayouts.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <algorithm>

namespace zentor::views {

namespace {

using basic::checkedAdd16;
using basic::roundHalfEven;
using basic::toInt16;
using basic::toInt32;

// One column of a table: header, width offset from B (or a fixed width), alignment, data type.
struct ColumnDef {
    const char* header;
    // Negative offsets make a column narrower than the base: with a base of 1000, -500 gives 500
    // and 400 gives 1400.
    std::int32_t offset;
    int align;
    // Rows that name no type, such as "Opt.Type" in the stock manager table, keep this default.
    int dataType = kNoType;
};

constexpr int L = kAlignLeft;
constexpr int C = kAlignCentre;
constexpr int R = kAlignRight;

// B + offset as the 16-bit arithmetic of the layouts computes it.
std::int32_t plus(std::int16_t base, std::int32_t offset) { return checkedAdd16(base, offset); }

// The order of the rows becomes the column index that the design functions use for their
// overrides. The sum is computed for every row, including columns whose width is replaced
// afterwards.
std::vector<GridColumn> columnsOf(std::int16_t base, std::initializer_list<ColumnDef> defs) {
    std::vector<GridColumn> out;
    out.reserve(defs.size());
    for (const ColumnDef& s : defs)
        out.push_back({QString::fromLatin1(s.header), plus(base, s.offset), s.align, s.dataType, false});
    return out;
}

}  // namespace

// The divisor is the number of base widths the window is split into, and it need not equal the
// column count. It drops when switches hide columns, so the remaining ones grow.
std::int32_t LayoutDivisor(GridLayoutKind kind, const GridLayoutSwitches& sw) {
    switch (kind) {
        case GridLayoutKind::StockManager:
            return sw.oneClickFeatures ? 20 : 17;
        case GridLayoutKind::OrderBook:
            return 17;
        case GridLayoutKind::NetPositions:
            // Gives 20 with both switches on, 18 without tax, 17 without the one-click features
            // and 15 with neither.
            return 20 - (sw.netTax ? 0 : 2) - (sw.oneClickFeatures ? 0 : 3);
        case GridLayoutKind::PLReports:
            // Two of the 19 columns always have zero width, which leaves 17; without tax two more
            // are hidden, which leaves 15.
            return sw.netTax ? 17 : 15;
        case GridLayoutKind::TradeConfiguration:
            // The table has 32 columns, so at this divisor it comes out roughly twice as wide as
            // the window.
            return 16;
    }
    // Reached only when kind holds a value outside the enumerators; 1 keeps the division in
    // LayoutBaseWidth defined.
    return 1;
}

// The quotient is taken in floating point and rounded to the nearest whole number, ties to the
// even one, before it is narrowed to 16 bits. A window width of 20000 gives 1000 for the stock
// manager with one-click features (divisor 20) and 1176 without them (20000 / 17 = 1176.47).
std::int16_t LayoutBaseWidth(GridLayoutKind kind, const GridLayoutSwitches& sw) {
    return toInt16(roundHalfEven(static_cast<double>(sw.windowWidth) / LayoutDivisor(kind, sw)));
}

// Column 10 must keep the header "Net Qty" and the table its 20 rows, because IsStockManagerLayout
// recognises the grid by both.
GridLayout Design_FlxStockManager(const GridLayoutSwitches& sw) {
    const std::int16_t b = LayoutBaseWidth(GridLayoutKind::StockManager, sw);
    GridLayout layout{
        GridLayoutKind::StockManager, QStringLiteral("Design_FlxStockManager"), {}, false, false};
    layout.columns = columnsOf(b, {
                                      {"No", -500, C, kTypeLong},
                                      {"Code", -300, C, kTypeLong},
                                      {"Scrip Name", 400, L, kTypeString},
                                      {"Excange", -200, C, kTypeString},
                                      {"Inst.Name", 0, C, kTypeString},
                                      {"Expiry", 0, C, kTypeString},
                                      {"Opt.Type", -200, C},
                                      {"Stk.Price", -100, R},
                                      {"Trend", 0, C, kTypeString},
                                      {"Qty", 0, C, kTypeLong},
                                      {"Net Qty", 0, C, kTypeLong},
                                      {"Net Price", 0, R, kTypeDouble},
                                      {"LTP", 100, R},
                                      {"Target", 0, R, kTypeDouble},
                                      {"StopLoss", 0, R},
                                      {"Strategy", 500, L, kTypeString},
                                      {"Time.Intrvl", -200, C, kTypeLong},
                                      {"...", 0, C},
                                      {"...", 0, C},
                                      {"Start/Stop", 0, C},
                                  });
    // The two "..." columns do not follow the base width: they get the fixed button width, or 0
    // when the one-click features are off. Column 19, "Start/Stop", keeps its base width in both
    // cases.
    const std::int32_t button = sw.oneClickFeatures ? kButtonColumnWidth : 0;
    layout.columns[17].width = button;
    layout.columns[18].width = button;
    return layout;
}

GridLayout Design_FlxTradeConfiguration(const GridLayoutSwitches& sw) {
    const std::int16_t b = LayoutBaseWidth(GridLayoutKind::TradeConfiguration, sw);
    GridLayout layout{
        GridLayoutKind::TradeConfiguration, QStringLiteral("Design_FlxTradeConfiguration"), {}, true, false};
    layout.columns = columnsOf(b, {
                                      {"No", -500, C},
                                      {"Code", -400, C},
                                      {"Scrip Name", 400, L},
                                      {"Excange", -200, C},
                                      {"Inst.Name", -200, C},
                                      {"Opt.Type", -200, C},
                                      {"Stk.Price", -200, R},
                                      {"Ord.SL1(%)", 100, C, kTypeLong},
                                      {"Ord.SL2(%)", 100, C, kTypeLong},
                                      {"Ord.Infnt(%)", 200, C, kTypeLong},
                                      {"Ord.SL Pos", -100, C, kTypeLong},
                                      {"Prtl.Bkng(%)", 200, C, kTypeLong},
                                      {"TGT Stop", 0, C, kTypeLong},
                                      {"TGT Hits", 0, C},
                                      {"Neutral", -200, C},
                                      {"SL Hits", 0, C},
                                      {"SL Stop", 0, C, kTypeLong},
                                      {"Incrmt?", 0, C, kTypeString},
                                      {"Incrmt.Type", 200, C, kTypeLong},
                                      {"Incrmt.Times", 200, C, kTypeLong},
                                      {"Incrmt.Start & End", 200, C, kTypeLong},
                                      {"Incrmt.Stage", 200, C, kTypeLong},
                                      {"Stk.SL1(Rs)", 200, C, kTypeLong},
                                      {"Stk.SL2(Rs)", 200, C, kTypeLong},
                                      {"Stk.Infnt(Rs)", 200, C, kTypeLong},
                                      {"Stk.SL Pos", -100, C, kTypeLong},
                                      {"Net Profit(Rs)", 200, C, kTypeLong},
                                      {"Net Risk(Rs)", 200, C, kTypeLong},
                                      {"Pair.Status", 100, C, kTypeString},
                                      {"Pair.Tm.MngID", 100, C, kTypeLong},
                                      {"Pair.ScripID", 100, C, kTypeLong},
                                      {"Buy/Sell", 200, C, kTypeString},
                                  });
    // These are "TGT Hits", "Neutral" and "SL Hits"; inserting a row before them in the table
    // shifts the indexes.
    for (int col : {13, 14, 15}) layout.columns[static_cast<std::size_t>(col)].clearButtonList = true;
    return layout;
}

GridLayout Design_FlxOrderBook(const GridLayoutSwitches& sw) {
    const std::int16_t b = LayoutBaseWidth(GridLayoutKind::OrderBook, sw);
    GridLayout layout{GridLayoutKind::OrderBook, QStringLiteral("Design_FlxOrderBook"), {}, true, true};
    layout.columns = columnsOf(b, {
                                      {"No", -500, C},
                                      {"Code", -400, C},
                                      {"Scrip Name", 400, L},
                                      {"Excange", -200, C},
                                      {"Inst.Name", -200, C},
                                      {"Expiry", 100, C},
                                      {"Opt.Type", -200, C},
                                      {"Stk.Price", -200, R},
                                      {"Buy/Sell", -200, C},
                                      {"Qty", 0, R},
                                      {"Price", 0, R},
                                      {"Point", -200, R},
                                      {"Time", 0, C},
                                      {"Order No", 800, C},
                                      {"Status", 200, C},
                                      {"Order.Int Typ", -100, C},
                                      {"Int.By", -100, C},
                                  });
    // Keeps the "Point" column from falling below 1000. At a base of 1200 its offset of -200 gives
    // exactly 1000, so the width does not jump at the limit.
    if (b < 1200) layout.columns[11].width = 1000;
    return layout;
}

// Shares the column count of 20 with the stock manager, so IsNetPositionsLayout also needs the
// header "MtoM" at column 15.
GridLayout Design_FlxNetPositions(const GridLayoutSwitches& sw) {
    const std::int16_t b = LayoutBaseWidth(GridLayoutKind::NetPositions, sw);
    GridLayout layout{GridLayoutKind::NetPositions, QStringLiteral("Design_FlxNetPositions"), {}, true, true};
    layout.columns = columnsOf(
        b, {
               {"No", -400, C},      {"Code", -400, C},     {"Scrip Name", 500, L}, {"Excange", -200, C},
               {"Inst.Name", 0, C},  {"Expire.Dt", 100, C}, {"Opt.Type", -100, C},  {"Stk.Price", -100, R},
               {"Buy/Sell", 0, C},   {"Net Qty", 0, R},     {"Net Price", 200, R},  {"LTP", 200, R},
               {"Order No", 800, C}, {"Time", 200, C},      {"Tax", 0, C},          {"MtoM", 200, R},
               {"Net MtoM", 200, R}, {"...", 0, C},         {"...", 0, C},          {"...", 0, C},
           });
    // Columns 14 "Tax" and 16 "Net MtoM" are hidden by zero width instead of being removed, so the
    // indexes after them stay valid whatever the switch says.
    if (!sw.netTax) {
        layout.columns[14].width = 0;
        layout.columns[16].width = 0;
    }
    const std::int32_t button = sw.oneClickFeatures ? kButtonColumnWidth : 0;
    layout.columns[17].width = button;
    layout.columns[18].width = button;
    // The last button column is shown even when the one-click features are off, unlike the two
    // before it.
    layout.columns[19].width = kButtonColumnWidth;
    return layout;
}

GridLayout Design_FlxPLRepoet(const GridLayoutSwitches& sw) {
    const std::int16_t b = LayoutBaseWidth(GridLayoutKind::PLReports, sw);
    GridLayout layout{GridLayoutKind::PLReports, QStringLiteral("Design_FlxPLRepoet"), {}, true, true};
    layout.columns =
        columnsOf(b, {
                         {"No", -500, C, kTypeLong},          {"Code", -400, C, kTypeLong},
                         {"Scrip Name", 400, L, kTypeString}, {"Excange", -200, C, kTypeString},
                         {"Inst.Name", -200, C, kTypeString}, {"Expiry", 100, C, kTypeString},
                         {"Opt.Type", -200, C, kTypeString},  {"Stk.Price", -200, R, kTypeString},
                         {"Buy Price", 0, R, kTypeDouble},    {"Buy Qty", 0, R, kTypeLong},
                         {"Buy Value", 200, R, kTypeLong},    {"No.Of Buy", 0, R, kTypeLong},
                         {"Sell Price", 0, R, kTypeDouble},   {"Sell Qty", 0, R, kTypeLong},
                         {"Sell Value", 200, R, kTypeLong},   {"No.Of Sell", 0, R, kTypeLong},
                         {"Tax", -100, R, kTypeLong},         {"P/L", 0, R, kTypeLong},
                         {"Net P/L", 0, R, kTypeLong},
                     });
    // "No.Of Buy" and "No.Of Sell" are hidden whatever the switches say, yet they stay in the
    // table to hold their positions.
    layout.columns[11].width = 0;
    layout.columns[15].width = 0;
    // Without tax, "Tax" and "Net P/L" are hidden, while "P/L" at column 17 remains.
    if (!sw.netTax) {
        layout.columns[16].width = 0;
        layout.columns[18].width = 0;
    }
    return layout;
}

GridLayout DesignLayout(GridLayoutKind kind, const GridLayoutSwitches& switches) {
    switch (kind) {
        case GridLayoutKind::StockManager:
            return Design_FlxStockManager(switches);
        case GridLayoutKind::TradeConfiguration:
            return Design_FlxTradeConfiguration(switches);
        case GridLayoutKind::OrderBook:
            return Design_FlxOrderBook(switches);
        case GridLayoutKind::NetPositions:
            return Design_FlxNetPositions(switches);
        case GridLayoutKind::PLReports:
            return Design_FlxPLRepoet(switches);
    }
    // A value outside the enumerators gets the stock manager layout; that function passes its own
    // kind to LayoutBaseWidth, so the divisor still fits.
    return Design_FlxStockManager(switches);
}

// The column count alone cannot tell this grid from net positions, which also has 20; there column
// 10 reads "Net Price". The comparison is exact, so a changed header text in the table must be
// changed here too.
bool IsStockManagerLayout(int columnCount, const QString& headerOfColumn10) {
    return columnCount == 20 && headerOfColumn10 == QLatin1String("Net Qty");
}

// Counterpart of IsStockManagerLayout: in the stock manager table column 15 reads "Strategy", so
// the two tests cannot both hold for the designed headers.
bool IsNetPositionsLayout(int columnCount, const QString& headerOfColumn15) {
    return columnCount == 20 && headerOfColumn15 == QLatin1String("MtoM");
}

// Three outcomes are possible: a key without a branch leaves known unset, a recognised key whose
// unit width is too small sets known but adds no widths, and otherwise widths holds one entry per
// column. The parameter n only feeds the divisor; the lists have fixed lengths of 20, 17, 20 and
// 19, so the caller's grid must match them.
ArrangedWidths ArrangeGridWidths(const QString& key, std::int32_t outerWidth, int n, bool oneClick,
                                 bool netTax) {
    ArrangedWidths out;
    auto unit = [&](int divisor) {
        // A small n can reach this: with n = 2 and one-click off, the stock manager divisor is 0.
        if (divisor <= 0) throw BasicError::divisionByZero();
        return toInt32(roundHalfEven(static_cast<double>(outerWidth) / divisor));
    };
    if (key == QLatin1String("StockManager")) {
        out.known = true;
        // Hidden button columns take no share. For an outer width of 18000, n = 20 and one-click
        // off, the unit is 18000 / 18 = 1000, so the first columns become 500, 700 and 1500.
        const std::int32_t w = unit(oneClick ? n : n - 2);
        // Returning before widths is filled lets the caller tell a grid that is too narrow from an
        // unknown key; the limit must agree with LeastArrangeWidth.
        if (w < 800) return out;
        const std::int32_t button = oneClick ? kButtonColumnWidth : 0;
        out.widths = {w - 500, w - 300, w + 500, w - 200, w, w + 100, w,       w,      w,      w,
                      w + 100, w,       w,       w,       w, w + 200, w - 100, button, button, w};
    } else if (key == QLatin1String("OrderBook")) {
        out.known = true;
        const std::int32_t w = unit(n);
        if (w < 900) return out;
        out.widths = {w - 500, w - 400, w + 400, w - 200, w - 200, w - 200, w - 200, w - 200, w,
                      w,       w,       w,       w + 200, w + 800, w,       w,       w};
    } else if (key == QLatin1String("NetPositions")) {
        out.known = true;
        const std::int32_t w = unit(n - (netTax ? 0 : 2) - (oneClick ? 0 : 2));
        if (w < 800) return out;
        const std::int32_t button = oneClick ? kButtonColumnWidth : 0;
        // Here the second column, "Code", is hidden, although Design_FlxNetPositions gives it a
        // width. The tax columns 14 and 16 collapse to 0 without tax.
        out.widths = {w - 400,
                      0,
                      w + 500,
                      w - 100,
                      w,
                      w + 200,
                      w,
                      w,
                      w + 100,
                      w + 200,
                      w + 200,
                      w + 200,
                      w + 600,
                      w + 200,
                      netTax ? w : 0,
                      w + 100,
                      netTax ? w : 0,
                      button,
                      button,
                      kButtonColumnWidth};
    } else if (key == QLatin1String("PLReports")) {
        out.known = true;
        // The final 2 stands for the buy and sell count columns, whose entries below are always 0.
        const std::int32_t w = unit(n - (netTax ? 0 : 2) - 2);
        if (w < 1000) return out;
        out.widths = {w - 500,
                      w - 400,
                      w + 400,
                      w - 200,
                      w - 200,
                      w + 100,
                      w - 200,
                      w - 200,
                      w,
                      w,
                      w + 200,
                      0,
                      w,
                      w,
                      w + 200,
                      0,
                      netTax ? w - 100 : 0,
                      w,
                      netTax ? w : 0};
    }
    return out;
}

// Multiplies each branch's minimum unit by the same divisor ArrangeGridWidths uses, so limits and
// divisors must be edited in pairs. Stock manager with n = 20 and one-click on gives 800 * 20 =
// 16000. Rounding lets slightly smaller widths pass as well: 15990 / 20 = 799.5 rounds to 800. An
// unknown key gives 0.
std::int32_t LeastArrangeWidth(const QString& key, int n, bool oneClick, bool netTax) {
    if (key == QLatin1String("StockManager")) return 800 * (oneClick ? n : n - 2);
    if (key == QLatin1String("OrderBook")) return 900 * n;
    if (key == QLatin1String("NetPositions")) return 800 * (n - (netTax ? 0 : 2) - (oneClick ? 0 : 2));
    if (key == QLatin1String("PLReports")) return 1000 * (n - (netTax ? 0 : 2) - 2);
    return 0;
}

// Shrinks columns in proportion to what each has above its least width, first the ordinary ones
// and then, if that is not enough, the firm ones. It never stretches columns to fill spare room.
// When the least widths alone exceed shown, the result stays wider than shown.
std::vector<std::int32_t> FitColumnWidths(const std::vector<std::int32_t>& widths,
                                          const std::vector<std::int32_t>& least,
                                          const std::vector<bool>& firm, std::int32_t shown) {
    const std::size_t n = widths.size();
    std::vector<std::int32_t> fitted(n, 0);
    std::vector<std::int32_t> floor(n, 0);
    std::int64_t total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A width of zero or less means a hidden column; it stays 0 and its least width is
        // ignored, so fitting cannot make it reappear.
        if (widths[i] <= 0) continue;
        // The least list may be shorter than widths; missing or negative entries count as 0.
        floor[i] = i < least.size() ? std::max(least[i], 0) : 0;
        // A column narrower than its least width is raised to it first, which can itself create
        // excess.
        fitted[i] = std::max(widths[i], floor[i]);
        total += fitted[i];
    }
    std::int64_t excess = total - shown;
    for (const bool firmPass : {false, true}) {
        if (excess <= 0) break;
        // Columns past the end of firm count as ordinary, so an empty list puts all of them in the
        // first pass.
        const auto inPass = [&](std::size_t i) { return (i < firm.size() && firm[i]) == firmPass; };
        std::int64_t slack = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (inPass(i)) slack += fitted[i] - floor[i];
        // Nothing to give in this group: go on to the next pass, and avoid dividing by zero below.
        if (slack <= 0) continue;
        const std::int64_t take = std::min(excess, slack);
        // Rounded up, so that the columns never end past `shown` while there is room to give.
        for (std::size_t i = 0; i < n; ++i) {
            const std::int64_t above = fitted[i] - floor[i];
            if (!inPass(i) || above <= 0) continue;
            // The cap by excess stops the rounding up from taking too much. Three columns of 100
            // with least 50 and shown 250 have excess 50 and slack 150: the shares are 17, 17 and
            // then 16 instead of 17, giving 83, 83 and 84, exactly 250. The product is formed in
            // 64 bits.
            const std::int64_t give = std::min({above, (above * take + slack - 1) / slack, excess});
            fitted[i] -= static_cast<std::int32_t>(give);
            excess -= give;
        }
    }
    return fitted;
}

// Builds a firm list for FitColumnWidths: the last three columns of the two 20-column grids, which
// hold the buttons and "Start/Stop", give up width last. Any other key or count yields a list of n
// false values, and a negative n an empty one.
std::vector<bool> ActionColumns(const QString& key, int n) {
    std::vector<bool> firm(static_cast<std::size_t>(std::max(n, 0)), false);
    if ((key == QLatin1String("StockManager") || key == QLatin1String("NetPositions")) && n == 20)
        firm[17] = firm[18] = firm[19] = true;
    return firm;
}

}  // namespace zentor::views
