/*
 * Fills the net positions grid from the order book and then keeps its prices and profit figures
 * current. LoadNetPositions rebuilds the rows, copies quantity and price into the matching trade
 * manager entries, and sets the live and day totals with their status panels.
 * RefreshNetPositionRows works on the rows already there, taking scrip, side, quantity and average
 * price from the cell texts, so it depends on the columns the load wrote. It recomputes the row
 * figures from current quotes but leaves the totals alone. Both end at the first exception and
 * keep what was written before it.
 */
#include "marketdata/QuoteStore.h"
#include "orders/OrderBook.h"
#include "orders/OrderRequest.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/TaxTable.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/MdlTradeManagerProfitAndLoss.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"
#include "tradewindow/views/GridLayouts.h"
#include "tradewindow/views/TradeViewCommon.h"
#include "tradewindow/views/TradeViews.h"

#include <cstdlib>
#include <exception>

namespace zentor::views {

using namespace detail;

namespace {

constexpr int kNetRowHeight = 360;
constexpr int kNetColCode = 1;
constexpr int kNetColSide = 8;
constexpr int kNetColQty = 9;
constexpr int kNetColPrice = 10;
constexpr int kNetColLTP = 11;
constexpr int kNetColTax = 14;
constexpr int kNetColMtoM = 15;
constexpr int kNetColNetMtoM = 16;
constexpr int kNetColOpposite = 17;
constexpr int kNetColAverage = 18;
constexpr int kNetColExit = 19;
// The side colour stops before the tax and profit columns, which have colours of their own.
constexpr int kLastSideCol = 13;

// The lots of a quantity that already carries the lot multiplier; none for a lot size below 1 (a
// request or entry without a scrip), where a division would end the whole view.
double lotsOf(std::int64_t quantityWithMultiplier, std::int32_t lotSize) {
    if (lotSize < 1) return 0;
    // Halves go to the even neighbour: 150 at a lot size of 50 is 3 lots, while 125 gives 2.5 and
    // counts as 2.
    return basic::roundHalfEven(static_cast<double>(quantityWithMultiplier) / lotSize);
}

// The estimated charges of an open position: the tax on the opening turnover and on a closing
// trade at the last price, and brokerage for both sides (`lots` and `orders` of one side).
double positionCharges(const TaxTableEntry& tax, double quantity, double last, double average, double lots,
                       std::int32_t orders) {
    // With 100 bought at 200, a last price of 210, 2 lots, 0.1 percent tax and brokerage of 20 per
    // lot, the turnover is 41000, the tax 41 and the brokerage 4 * 20 = 80, so 121 in all.
    return chargesOf(tax, quantity * last + quantity * average, lots * 2, static_cast<double>(orders) * 2);
}

// Column 0's back colour by the entry's robot state.
void robotStateColour(TradeViewGrid& grid, int r, const TradeManagerEntry& e, const RobotSettings& s) {
    // The order of these assignments is the priority: a stopped entry overrides on or off, and an
    // entry with no trend text, no running robot and no quantity overrides even that. NetQty must
    // therefore be up to date before this is called.
    grid.setBackColor(r, 0, e.RobotTradeOn ? ole(s.StartRobotColor) : ole(s.StopRobotColor));
    grid.setForeColor(r, 0, kBlack);
    if (e.TradingStopped) grid.setBackColor(r, 0, ole(s.RejectedColor));
    if (e.TrendText.isEmpty() && !e.RobotTradeOn && e.NetQty == 0)
        grid.setBackColor(r, 0, ole(s.OpenRobotColor));
}

void inactiveButtons(TradeViewGrid& grid, int r) {
    // Callers run this after the active buttons are set, so it has to replace both their captions
    // and their pictures. The picture is compared first to avoid assigning one the cell already
    // shows.
    for (int c : {kNetColOpposite, kNetColAverage, kNetColExit}) {
        grid.setText(r, c, QStringLiteral("-"));
        if (grid.picture(r, c) != CellPicture::ButtonInActive)
            grid.setPicture(r, c, CellPicture::ButtonInActive);
    }
}

// The opposite-side and average buttons of a BUY or SELL row.
void sideButtons(TradeViewGrid& grid, int r, const QString& side) {
    // The average button carries the picture of the row's own side, since it adds to the position,
    // while the other button trades against it. Any other side text leaves both cells untouched.
    if (side == QLatin1String("BUY")) {
        buttonCell(grid, r, kNetColOpposite, QStringLiteral("SELL"), CellPicture::ButtonSell);
        buttonCell(grid, r, kNetColAverage, QStringLiteral("AVG"), CellPicture::ButtonBuy);
    } else if (side == QLatin1String("SELL")) {
        buttonCell(grid, r, kNetColOpposite, QStringLiteral("BUY"), CellPicture::ButtonBuy);
        buttonCell(grid, r, kNetColAverage, QStringLiteral("AVG"), CellPicture::ButtonSell);
    }
}

void figureColours(TradeViewGrid& grid, int r, const RobotSettings& s) {
    // The sign is read back from the cell text, so the figures must be written first; a figure
    // shown as 0 turns black.
    for (int c : {kNetColMtoM, kNetColNetMtoM})
        grid.setForeColor(
            r, c, signColour(cellNumber(grid, r, c), ole(s.PositiveTextColor), ole(s.NegativeTextColor)));
}

void sideColours(TradeViewGrid& grid, int r, int lastCol, const RobotSettings& s) {
    const OleColour colour =
        sideColour(grid.text(r, kNetColSide), ole(s.PositiveTextColor), ole(s.NegativeTextColor));
    for (int c = 0; c <= lastCol; ++c) grid.setForeColor(r, c, colour);
}

// A whole number in a cell, or BasicError 13 for any other text.
std::int32_t strictCellWhole(const TradeViewGrid& grid, int r, int c) {
    const auto value = basic::strictWholeNumber(grid.text(r, c).trimmed());
    // Unlike cellNumber, which reads bad text as 0, this throws, and the refresh pass ends at that
    // row.
    if (!value) throw BasicError::typeMismatch();
    return *value;
}

}  // namespace

void LoadNetPositions(TradeViewGrid& grid, const TradeViewSources& sources) {
    const TradeManagerServices& tm = sources.tm;
    const RobotSettings& s = tm.settings;
    try {
        // Cutting back to the header drops the old data rows, so the rows added below start empty
        // and shown, including any the refresh had hidden.
        grid.setRows(1);
        grid.setEditable(false);
        grid.setStretchLastColumn(false);
        const OrderBookState& book = sources.book;
        const std::int32_t upper = book.positionUpperBound();
        // The total adds the rows' exact paise and rounds once, as the robot's pass does.
        std::int64_t sum = 0;
        if (upper >= 1) {
            grid.setRows(upper + 1);
            const OrderRequest blank;
            const bool besideLive = holdsLiveOrders(tm.state, sources.requests);
            for (std::int32_t r = 1; r <= upper; ++r) {
                const NetPosition& p = book.NetPositions[static_cast<std::size_t>(r)];
                if (!p.HasRequest) {
                    hiddenRecordRow(grid, r, p.ScripID);
                    continue;
                }
                const OrderRequest& req = sources.requests.request(p.LastRequestNo);
                const std::int32_t entryId = MdlTradeManager::FindTradeManagerEntry(
                    tm.state, p.ScripID, req.Exchange, req.InstName, req.ExpiryDate);
                grid.setRowHeight(r, kNetRowHeight);
                describeRow(grid, r, r, p.ScripID, req);
                grid.setText(r, kNetColSide, p.BuySell);
                grid.setText(r, kNetColQty, text(p.NetQty));
                grid.setText(r, kNetColPrice, text(p.AvgPrice));
                const SymbolRecord& symbol = MdlTradeManager::SymbolOf(tm.quotes, p.ScripID);
                grid.setText(r, kNetColLTP, text(basic::roundHalfEven(symbol.LastPrice, 2)));
                // RequestCount is used directly as the index of the newest link, so it must be
                // below the vector's size; operator[] would not check it. A value outside the
                // range ends the load here.
                if (p.RequestCount < 0 || p.RequestCount >= static_cast<std::int32_t>(p.RequestLinks.size()))
                    throw BasicError::subscriptOutOfRange();
                const std::int32_t newestNo =
                    p.RequestLinks[static_cast<std::size_t>(p.RequestCount)].RequestNo;
                // Request number 0 means there is no newest request, and the blank one fills the
                // order number and time cells instead.
                const OrderRequest& newest = newestNo == 0 ? blank : sources.requests.request(newestNo);
                grid.setText(r, 12, orderNoText(newest, besideLive));
                grid.setText(r, 13, TimeOfDayText(newest.OrderDate));

                if (entryId != 0) {
                    // The entry must take the new quantity before robotStateColour reads it
                    // further down.
                    TradeManagerEntry& e = tm.state.at(entryId);
                    e.NetQty = p.NetQty;
                    e.NetPrice = p.AvgPrice;
                }

                // Widening before the multiplication keeps large positions exact: 50000 times a
                // multiplier of 50000 is 2500000000, beyond 32 bits.
                const std::int64_t quantity = static_cast<std::int64_t>(p.NetQty) * req.LotMultiplier;
                // Reading the price back from the cell makes the figures follow the rounded price
                // the row shows.
                const double last = cellNumber(grid, r, kNetColLTP);
                const double average = p.AvgPrice;
                const TaxTableEntry& tax = MdlTradeManager::TaxOf(tm, p.ScripID);
                const double lots =
                    lotsOf(static_cast<std::int64_t>(cellNumber(grid, r, kNetColQty)) * req.LotMultiplier,
                           req.LotSize);
                const double charges = positionCharges(tax, static_cast<double>(quantity), last, average,
                                                       lots, p.OpenOrderCount);
                const std::int64_t chargesPaise = MdlTradeManager::PaiseOf(charges);
                grid.setText(r, kNetColTax, text(MdlTradeManager::RupeesOfPaise(chargesPaise)));
                std::int64_t mtom = 0;
                const QString side = grid.text(r, kNetColSide);
                const bool buy = side == QLatin1String("BUY");
                // Without a last price the mark stays 0, so a scrip that has no quote yet does not
                // show its whole value as profit or loss.
                if ((buy || side == QLatin1String("SELL")) && last > 0)
                    mtom = MdlTradeManager::MarkPaise(buy, static_cast<double>(quantity), average, last);
                grid.setText(r, kNetColMtoM, text(MdlTradeManager::RupeesOfPaise(mtom)));
                // The net figure is taken from the two shown texts so that the columns agree on
                // screen: 200 less 35 shows 165. The day's sum uses the exact paise instead.
                grid.setText(r, kNetColNetMtoM,
                             text(cellNumber(grid, r, kNetColMtoM) - cellNumber(grid, r, kNetColTax)));
                figureColours(grid, r, s);

                sideButtons(grid, r, side);
                if (side == QLatin1String("BUY") || side == QLatin1String("SELL")) {
                    // The width belongs to the whole column, not the row, and 0 hides both
                    // one-click columns when the feature is off.
                    const int button = sources.oneClickFeatures ? kButtonColumnWidth : 0;
                    grid.setColWidth(kNetColOpposite, button);
                    grid.setColWidth(kNetColAverage, button);
                }
                buttonCell(grid, r, kNetColExit, QStringLiteral("EXIT"), CellPicture::ButtonActive);
                grid.setColWidth(kNetColExit, kButtonColumnWidth);
                grid.setBold(r, kNetColMtoM, true);
                sideColours(grid, r, kLastSideCol, s);
                // This comes after the buttons and side colours because it overrides them: a row
                // without an entry loses its active buttons, and one with an entry gets black text
                // in column 0.
                if (entryId == 0)
                    inactiveButtons(grid, r);
                else
                    robotStateColour(grid, r, tm.state.at(entryId), s);

                // Beside the broker's trades a paper position is left out of the day's figure,
                // which is the broker's alone; its row says it is paper.
                bool atBroker = false;
                for (std::size_t i = 1; i < p.RequestLinks.size() && !atBroker; ++i)
                    atBroker = sources.requests.request(p.RequestLinks[i].RequestNo).MadeInState == TradingStates::Live;
                // With 20000 paise of profit and 3500 of charges, the sum grows by 16500 when
                // NetTaxOn is set and by 20000 when it is not.
                if (!besideLive || atBroker) sum += s.NetTaxOn ? mtom - chargesPaise : mtom;
            }
        }
        // An exception in any row skips this block, so the earlier totals and panels stay rather
        // than showing a partial sum. With no positions, a live total of 0 is written.
        tm.state.LiveNetPL = MdlTradeManager::RupeesOfPaise(sum);
        tm.state.LiveNetPaise = sum;
        tm.state.SetDayNetPL();
        tm.statusBar.SetPanelState(11, 4, text(tm.state.LiveNetPL));
        tm.statusBar.SetPanelState(12, 6, text(tm.state.DayNetPL));
    } catch (const std::exception&) {
        // The load stops where it failed; the rows written so far stay.
    }
}

void RefreshNetPositionRows(TradeViewGrid& grid, const TradeViewSources& sources) {
    const TradeManagerServices& tm = sources.tm;
    const RobotSettings& s = tm.settings;
    try {
        const int rowCount = grid.rows();
        if (rowCount == 0) return;
        for (int n = 1; n < rowCount; ++n) {
            // Rows hidden for want of a request have no quantity text, and strictCellWhole would
            // end the pass on them.
            if (grid.rowHidden(n)) continue;
            const std::int32_t scripId = strictCellWhole(grid, n, kNetColCode);
            const std::int32_t entryId = MdlTradeManager::FindTradeManagerEntry(
                tm.state, scripId, grid.text(n, 3), grid.text(n, 4), grid.text(n, 5));
            TradeManagerEntry* entry = entryId != 0 ? &tm.state.at(entryId) : nullptr;
            // Without an entry the lot size and multiplier fall back to 1 and the order count
            // below to 0, so brokerage per order adds nothing for that row.
            const std::int32_t lotSize = entry ? entry->LotSize : 1;
            const std::int32_t multiplier = entry ? entry->LotMultiplier : 1;
            // The value is widened before std::abs because the lowest 32-bit number has no
            // positive counterpart in 32 bits.
            const std::int32_t quantity = basic::checkedMul32(
                std::abs(static_cast<std::int64_t>(strictCellWhole(grid, n, kNetColQty))), multiplier);
            const double average = cellNumber(grid, n, kNetColPrice);

            const double shown = cellNumber(grid, n, kNetColLTP);
            // The shown price must be saved before the cell is overwritten; the up or down colour
            // below compares against it.
            if (entry) entry->PrevLTP = shown;
            const SymbolRecord& symbol = MdlTradeManager::SymbolOf(tm.quotes, scripId);
            const double last = basic::roundHalfEven(symbol.LastPrice, 2);
            grid.setText(n, kNetColLTP, text(last));

            const QString side = grid.text(n, kNetColSide);
            const bool buy = side == QLatin1String("BUY");
            std::int64_t mtom = 0;
            if ((buy || side == QLatin1String("SELL")) && last > 0)
                mtom = MdlTradeManager::MarkPaise(buy, quantity, average, last);

            // An average price alone is enough to estimate charges; with neither price, the three
            // figures are set to 0 so that no older values remain.
            if (last > 0 || average > 0) {
                const TaxTableEntry& tax = MdlTradeManager::TaxOf(tm, scripId);
                // The quantity already carries the multiplier; the lots count it once.
                const double charges =
                    positionCharges(tax, quantity, last, average, lotsOf(quantity, lotSize),
                                    entry ? entry->OpenOrderCount : 0);
                grid.setText(n, kNetColTax, text(MdlTradeManager::WholeRupeesOf(charges)));
                grid.setText(n, kNetColMtoM, text(MdlTradeManager::RupeesOfPaise(mtom)));
                grid.setText(n, kNetColNetMtoM,
                             text(cellNumber(grid, n, kNetColMtoM) - cellNumber(grid, n, kNetColTax)));
            } else {
                for (int c : {kNetColTax, kNetColMtoM, kNetColNetMtoM})
                    grid.setText(n, c, QStringLiteral("0"));
            }
            grid.setForeColor(n, kNetColTax,
                              cellNumber(grid, n, kNetColTax) != 0 ? ole(s.NegativeTextColor) : kBlack);
            figureColours(grid, n, s);

            if (side == QLatin1String("BUY") || side == QLatin1String("SELL")) sideButtons(grid, n, side);
            buttonCell(grid, n, kNetColExit, QStringLiteral("EXIT"), CellPicture::ButtonActive);
            grid.setBold(n, kNetColMtoM, true);
            // With 20 columns this ends at column 13, as in the load. It also colours columns 0
            // and 11, whose own text colours are therefore set afterwards.
            sideColours(grid, n, grid.cols() - 7, s);

            // Up or down against the price the cell showed; a row without an entry has nothing to
            // compare with and keeps its back colour.
            if (entry) {
                // The entry's price goes through text and back so that it compares in the same
                // form as the cell's. If the cell showed 101.5 and the entry has 102, the cell
                // turns green; an equal price keeps the colour of the last move.
                const double now = basic::leadingNumber(text(entry->LTP));
                if (now > entry->PrevLTP)
                    grid.setBackColor(n, kNetColLTP, kPriceUp);
                else if (now < entry->PrevLTP)
                    grid.setBackColor(n, kNetColLTP, kPriceDown);
            }
            grid.setForeColor(n, kNetColLTP, kBlack);

            if (!entry)
                inactiveButtons(grid, n);
            else
                robotStateColour(grid, n, *entry, s);

            // A row with no quantity is hidden unless its entry still has an open position with a
            // non-zero NetQty. Later passes skip it, so it stays hidden until a load rebuilds the
            // rows.
            if (quantity == 0 && !(entry && entry->PositionOpen && entry->NetQty != 0))
                grid.setRowHidden(n, true);
        }
    } catch (const std::exception&) {
        // The pass stops where it failed; the next second starts again from row 1.
    }
}

}  // namespace zentor::views
