#include "marketdata/QuoteStore.h"
#include "orders/OrderBook.h"
#include "orders/OrderRequest.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/TaxTable.h"
#include "trademanager/MdlTradeManagerLookups.h"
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

constexpr int kRowHeight = 360;
constexpr int kColCode = 1;
constexpr int kColSide = 8;
constexpr int kColQty = 9;
constexpr int kColPrice = 10;
constexpr int kColLTP = 11;
constexpr int kColTax = 14;
constexpr int kColMtoM = 15;
constexpr int kColNetMtoM = 16;
constexpr int kColOpposite = 17;
constexpr int kColAverage = 18;
constexpr int kColExit = 19;
constexpr int kLastSideCol = 13;

// The lots of a quantity that already carries the lot multiplier; none for a lot size below 1 (a
// request or entry without a scrip), where a division would end the whole view.
double lotsOf(std::int64_t quantityWithMultiplier, std::int32_t lotSize) {
    if (lotSize < 1) return 0;
    return basic::roundHalfEven(static_cast<double>(quantityWithMultiplier) / lotSize);
}

// The estimated charges of an open position: the tax on the opening turnover and on a closing
// trade at the last price, and brokerage for both sides (`lots` and `orders` of one side).
double positionCharges(const TaxTableEntry& tax, double quantity, double last, double average, double lots,
                       std::int32_t orders) {
    return chargesOf(tax, quantity * last + quantity * average, lots * 2, static_cast<double>(orders) * 2);
}

// Column 0's back colour by the entry's robot state.
void robotStateColour(TradeViewGrid& grid, int r, const TradeManagerEntry& e, const RobotSettings& s) {
    grid.setBackColor(r, 0, e.RobotTradeOn ? ole(s.StartRobotColor) : ole(s.StopRobotColor));
    grid.setForeColor(r, 0, kBlack);
    if (e.TradingStopped) grid.setBackColor(r, 0, ole(s.RejectedColor));
    if (e.TrendText.isEmpty() && !e.RobotTradeOn && e.NetQty == 0)
        grid.setBackColor(r, 0, ole(s.OpenRobotColor));
}

void inactiveButtons(TradeViewGrid& grid, int r) {
    for (int c : {kColOpposite, kColAverage, kColExit}) {
        grid.setText(r, c, QStringLiteral("-"));
        if (grid.picture(r, c) != CellPicture::ButtonInActive)
            grid.setPicture(r, c, CellPicture::ButtonInActive);
    }
}

// The opposite-side and average buttons of a BUY or SELL row.
void sideButtons(TradeViewGrid& grid, int r, const QString& side) {
    if (side == QLatin1String("BUY")) {
        buttonCell(grid, r, kColOpposite, QStringLiteral("SELL"), CellPicture::ButtonSell);
        buttonCell(grid, r, kColAverage, QStringLiteral("AVG"), CellPicture::ButtonBuy);
    } else if (side == QLatin1String("SELL")) {
        buttonCell(grid, r, kColOpposite, QStringLiteral("BUY"), CellPicture::ButtonBuy);
        buttonCell(grid, r, kColAverage, QStringLiteral("AVG"), CellPicture::ButtonSell);
    }
}

void figureColours(TradeViewGrid& grid, int r, const RobotSettings& s) {
    for (int c : {kColMtoM, kColNetMtoM})
        grid.setForeColor(
            r, c, signColour(cellNumber(grid, r, c), ole(s.PositiveTextColor), ole(s.NegativeTextColor)));
}

void sideColours(TradeViewGrid& grid, int r, int lastCol, const RobotSettings& s) {
    const OleColour colour =
        sideColour(grid.text(r, kColSide), ole(s.PositiveTextColor), ole(s.NegativeTextColor));
    for (int c = 0; c <= lastCol; ++c) grid.setForeColor(r, c, colour);
}

// A whole number in a cell, or BasicError 13 for any other text.
std::int32_t strictCellWhole(const TradeViewGrid& grid, int r, int c) {
    const auto value = basic::strictWholeNumber(grid.text(r, c).trimmed());
    if (!value) throw BasicError::typeMismatch();
    return *value;
}

}  // namespace

void LoadNetPositions(TradeViewGrid& grid, const TradeViewSources& sources) {
    const TradeManagerServices& tm = sources.tm;
    const RobotSettings& s = tm.settings;
    try {
        grid.setRows(1);
        grid.setEditable(false);
        grid.setStretchLastColumn(false);
        const OrderBookState& book = sources.book;
        const std::int32_t upper = book.positionUpperBound();
        std::int32_t sum = 0;
        if (upper >= 1) {
            grid.setRows(upper + 1);
            const OrderRequest blank;
            for (std::int32_t r = 1; r <= upper; ++r) {
                const NetPosition& p = book.NetPositions[static_cast<std::size_t>(r)];
                if (!p.HasRequest) {
                    hiddenRecordRow(grid, r, p.ScripID);
                    continue;
                }
                const OrderRequest& req = sources.requests.request(p.LastRequestNo);
                const std::int32_t entryId = MdlTradeManager::FindTradeManagerEntry(
                    tm.state, p.ScripID, req.Exchange, req.InstName, req.ExpiryDate);
                grid.setRowHeight(r, kRowHeight);
                describeRow(grid, r, r, p.ScripID, req);
                grid.setText(r, kColSide, p.BuySell);
                grid.setText(r, kColQty, text(p.NetQty));
                grid.setText(r, kColPrice, text(p.AvgPrice));
                const SymbolRecord& symbol = MdlTradeManager::SymbolOf(tm.quotes, p.ScripID);
                grid.setText(r, kColLTP, text(basic::roundHalfEven(symbol.LastPrice, 2)));
                if (p.RequestCount < 0 || p.RequestCount >= static_cast<std::int32_t>(p.RequestLinks.size()))
                    throw BasicError::subscriptOutOfRange();
                const std::int32_t newestNo =
                    p.RequestLinks[static_cast<std::size_t>(p.RequestCount)].RequestNo;
                const OrderRequest& newest = newestNo == 0 ? blank : sources.requests.request(newestNo);
                grid.setText(r, 12, text(newest.BrokerOrderNo));
                grid.setText(r, 13, TimeOfDayText(newest.OrderDate));

                if (entryId != 0) {
                    TradeManagerEntry& e = tm.state.at(entryId);
                    e.NetQty = p.NetQty;
                    e.NetPrice = p.AvgPrice;
                }

                const std::int64_t quantity = static_cast<std::int64_t>(p.NetQty) * req.LotMultiplier;
                const double last = cellNumber(grid, r, kColLTP);
                const double average = p.AvgPrice;
                const TaxTableEntry& tax = MdlTradeManager::TaxOf(tm, p.ScripID);
                const double lots = lotsOf(
                    static_cast<std::int64_t>(cellNumber(grid, r, kColQty)) * req.LotMultiplier, req.LotSize);
                const double charges = positionCharges(tax, static_cast<double>(quantity), last, average,
                                                       lots, p.OpenOrderCount);
                grid.setText(r, kColTax, text(wholeRupees(charges)));
                std::int32_t mtom = 0;
                const QString side = grid.text(r, kColSide);
                if (side == QLatin1String("BUY") && last > 0)
                    mtom = wholeRupees((last - average) * static_cast<double>(quantity));
                else if (side == QLatin1String("SELL") && last > 0)
                    mtom = wholeRupees((average - last) * static_cast<double>(quantity));
                grid.setText(r, kColMtoM, text(mtom));
                grid.setText(r, kColNetMtoM,
                             text(cellNumber(grid, r, kColMtoM) - cellNumber(grid, r, kColTax)));
                figureColours(grid, r, s);

                sideButtons(grid, r, side);
                if (side == QLatin1String("BUY") || side == QLatin1String("SELL")) {
                    const int button = sources.oneClickFeatures ? kButtonColumnWidth : 0;
                    grid.setColWidth(kColOpposite, button);
                    grid.setColWidth(kColAverage, button);
                }
                buttonCell(grid, r, kColExit, QStringLiteral("EXIT"), CellPicture::ButtonActive);
                grid.setColWidth(kColExit, kButtonColumnWidth);
                grid.setBold(r, kColMtoM, true);
                sideColours(grid, r, kLastSideCol, s);
                if (entryId == 0)
                    inactiveButtons(grid, r);
                else
                    robotStateColour(grid, r, tm.state.at(entryId), s);

                const double add = cellNumber(grid, r, s.NetTaxOn ? kColNetMtoM : kColMtoM);
                sum = basic::checkedAdd32(sum, wholeRupees(add));
            }
        }
        tm.state.LiveNetPL = sum;
        tm.statusBar.SetPanelState(11, 4, text(sum));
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
            if (grid.rowHidden(n)) continue;
            const std::int32_t scripId = strictCellWhole(grid, n, kColCode);
            const std::int32_t entryId = MdlTradeManager::FindTradeManagerEntry(
                tm.state, scripId, grid.text(n, 3), grid.text(n, 4), grid.text(n, 5));
            TradeManagerEntry* entry = entryId != 0 ? &tm.state.at(entryId) : nullptr;
            const std::int32_t lotSize = entry ? entry->LotSize : 1;
            const std::int32_t multiplier = entry ? entry->LotMultiplier : 1;
            const std::int32_t quantity = basic::checkedMul32(
                std::abs(static_cast<std::int64_t>(strictCellWhole(grid, n, kColQty))), multiplier);
            const double average = cellNumber(grid, n, kColPrice);

            const double shown = cellNumber(grid, n, kColLTP);
            if (entry) entry->PrevLTP = shown;
            const SymbolRecord& symbol = MdlTradeManager::SymbolOf(tm.quotes, scripId);
            const double last = basic::roundHalfEven(symbol.LastPrice, 2);
            grid.setText(n, kColLTP, text(last));

            const QString side = grid.text(n, kColSide);
            double gain = 0;
            if (side == QLatin1String("BUY") && last > 0)
                gain = last - average;
            else if (side == QLatin1String("SELL") && last > 0)
                gain = average - last;

            if (last > 0 || average > 0) {
                const TaxTableEntry& tax = MdlTradeManager::TaxOf(tm, scripId);
                // The quantity already carries the multiplier; the lots count it once.
                const double charges =
                    positionCharges(tax, quantity, last, average, lotsOf(quantity, lotSize),
                                    entry ? entry->OpenOrderCount : 0);
                grid.setText(n, kColTax, text(wholeRupees(charges)));
                grid.setText(n, kColMtoM, text(wholeRupees(quantity * gain)));
                grid.setText(n, kColNetMtoM,
                             text(cellNumber(grid, n, kColMtoM) - cellNumber(grid, n, kColTax)));
            } else {
                for (int c : {kColTax, kColMtoM, kColNetMtoM}) grid.setText(n, c, QStringLiteral("0"));
            }
            grid.setForeColor(n, kColTax,
                              cellNumber(grid, n, kColTax) != 0 ? ole(s.NegativeTextColor) : kBlack);
            figureColours(grid, n, s);

            if (side == QLatin1String("BUY") || side == QLatin1String("SELL")) sideButtons(grid, n, side);
            buttonCell(grid, n, kColExit, QStringLiteral("EXIT"), CellPicture::ButtonActive);
            grid.setBold(n, kColMtoM, true);
            sideColours(grid, n, grid.cols() - 7, s);

            // Up or down against the price the cell showed; a row without an entry has nothing to
            // compare with and keeps its back colour.
            if (entry) {
                const double now = basic::leadingNumber(text(entry->LTP));
                if (now > entry->PrevLTP)
                    grid.setBackColor(n, kColLTP, kPriceUp);
                else if (now < entry->PrevLTP)
                    grid.setBackColor(n, kColLTP, kPriceDown);
            }
            grid.setForeColor(n, kColLTP, kBlack);

            if (!entry)
                inactiveButtons(grid, n);
            else
                robotStateColour(grid, n, *entry, s);

            if (quantity == 0 && !(entry && entry->PositionOpen && entry->NetQty != 0))
                grid.setRowHidden(n, true);
        }
    } catch (const std::exception&) {
        // The pass stops where it failed; the next second starts again from row 1.
    }
}

}  // namespace zentor::views
