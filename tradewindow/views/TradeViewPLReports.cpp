#include "orders/OrderBook.h"
#include "orders/OrderRequest.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/TaxTable.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/MdlTradeManagerProfitAndLoss.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"
#include "tradewindow/views/TradeViewCommon.h"
#include "tradewindow/views/TradeViews.h"

#include <cstdlib>
#include <exception>

namespace zentor::views {

using namespace detail;

namespace {

constexpr int kPLRowHeight = 360;
constexpr int kTotalRowHeight = 500;
constexpr int kPLColCode = 1;
constexpr int kPLColBuyPrice = 8;
constexpr int kPLColBuyQty = 9;
constexpr int kPLColSellPrice = 12;
constexpr int kPLColSellQty = 13;
constexpr int kPLColTotalCaption = 14;
constexpr int kPLColTax = 16;
constexpr int kPLColPL = 17;
constexpr int kPLColNetPL = 18;

// What marks a paper row beside the broker's trades.
const QString kPLPaperMark = QStringLiteral(" (PAPER)");

// A total row: the caption, minus the charges, the P/L and the net P/L, each summed in paise and
// rounded once.
void plTotalRow(TradeViewGrid& grid, int t, const QString& caption, std::int64_t taxSum, std::int64_t plSum,
              OleColour positive, OleColour negative) {
    const std::int32_t taxTotal = MdlTradeManager::RupeesOfPaise(taxSum);
    const std::int32_t plTotal = MdlTradeManager::RupeesOfPaise(plSum);
    const std::int32_t netTotal = MdlTradeManager::RupeesOfPaise(plSum - taxSum);
    grid.setText(t, kPLColTotalCaption, caption);
    grid.setFontSize(t, kPLColTotalCaption, 12);
    grid.setBold(t, kPLColTotalCaption, true);
    grid.setCentred(t, kPLColTotalCaption);
    grid.setText(t, kPLColTax, text(-std::abs(static_cast<std::int64_t>(taxTotal))));
    grid.setFontSize(t, kPLColTax, 12);
    grid.setForeColor(t, kPLColTax, negative);
    grid.setText(t, kPLColPL, text(plTotal));
    grid.setFontSize(t, kPLColPL, 12);
    grid.setForeColor(t, kPLColPL, plTotal > 0 ? positive : negative);
    grid.setText(t, kPLColNetPL, text(netTotal));
    grid.setFontSize(t, kPLColNetPL, 14);
    grid.setBold(t, kPLColNetPL, true);
    grid.setForeColor(t, kPLColNetPL, netTotal > 0 ? positive : negative);
    grid.setRowHeight(t, kTotalRowHeight);
}

// An amount in paise as rupees with two decimals ("12257207.50", "-0.05").
QString paiseText(std::int64_t paise) {
    const std::int64_t whole = paise < 0 ? -paise : paise;
    return (paise < 0 ? QStringLiteral("-") : QString()) + QString::number(whole / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

// A price to the paisa with both its decimals ("22298.00", "22291.70"), as the charts, the ticker
// and the market watch show prices: a column of prices then reads alike, row by row.
QString priceText(double price) { return QString::number(basic::roundHalfEven(price, 2), 'f', 2); }

}  // namespace

void LoadPLReports(TradeViewGrid& grid, const TradeViewSources& sources) {
    const TradeManagerServices& tm = sources.tm;
    const RobotSettings& s = tm.settings;
    const OleColour positive = ole(s.PositiveTextColor);
    const OleColour negative = ole(s.NegativeTextColor);
    try {
        grid.setRows(1);
        grid.setEditable(false);
        grid.setStretchLastColumn(true);
        const OrderBookState& book = sources.book;
        const std::int32_t upper = book.reportUpperBound();
        // The totals are summed in paise and rounded once, as the day's booked figure is: the rows'
        // whole rupees (halves to even) need not add up to it. Beside the broker's trades the paper
        // rows are marked and summed apart: the total is the broker's alone.
        const bool besideLive = holdsLiveOrders(tm.state, sources.requests);
        std::int64_t taxSum = 0;
        std::int64_t plSum = 0;
        std::int64_t paperTaxSum = 0;
        std::int64_t paperPLSum = 0;
        bool paperRows = false;
        if (upper >= 1) grid.setRows(upper + 1);
        for (std::int32_t r = 1; r <= upper; ++r) {
            const PLReport& p = book.PLReports[static_cast<std::size_t>(r)];
            if (!p.HasRequest) {
                hiddenRecordRow(grid, r, p.ScripID);
                continue;
            }
            // The entry's booked figures are the P/L sums' (GetFixedNetPLDetails), never a row's
            // here: two writers would leave whichever ran last, one row of the scrip or all of them.
            const OrderRequest& req = sources.requests.request(p.LastRequestNo);
            const std::int32_t lotSize = req.LotSize;
            const double m = req.LotMultiplier;
            grid.setRowHeight(r, kPLRowHeight);
            describeRow(grid, r, r, p.ScripID, req);
            const bool apart = besideLive && p.Paper;
            if (apart) grid.setText(r, 2, req.ScripName + kPLPaperMark);
            // Valued at the exact average prices (the price cells show them to the paisa). The
            // values are shown to the paisa, as the broker states them, so that Sell Value less Buy
            // Value is the row's P/L.
            const double bought = p.BuyQty * m * p.BuyAvgPrice;
            const double sold = p.SellQty * m * p.SellAvgPrice;
            const std::int64_t boughtPaise = MdlTradeManager::PaiseOf(bought);
            const std::int64_t soldPaise = MdlTradeManager::PaiseOf(sold);
            grid.setText(r, kPLColBuyPrice, priceText(p.BuyAvgPrice));
            grid.setText(r, kPLColBuyQty, text(p.BuyQty));
            grid.setText(r, 10, paiseText(boughtPaise));
            grid.setText(r, kPLColSellPrice, priceText(p.SellAvgPrice));
            grid.setText(r, kPLColSellQty, text(p.SellQty));
            grid.setText(r, 14, paiseText(soldPaise));
            const TaxTableEntry& tax = MdlTradeManager::TaxOf(tm, p.ScripID);
            // Both sides are in the turnover and in the lots: no doubling here.
            const double turnover = bought + sold;
            // A row without a lot size has no lots (a division would end the whole view).
            const double lots =
                lotSize >= 1 ? basic::roundHalfEven((static_cast<double>(p.BuyQty) + p.SellQty) * m / lotSize) : 0;
            const std::int64_t charges = MdlTradeManager::PaiseOf(chargesOf(tax, turnover, lots, p.RequestCount));
            const std::int64_t pl = soldPaise - boughtPaise;
            grid.setText(r, kPLColTax, text(MdlTradeManager::RupeesOfPaise(charges)));
            grid.setText(r, kPLColPL, text(MdlTradeManager::RupeesOfPaise(pl)));
            grid.setText(r, kPLColNetPL, text(MdlTradeManager::RupeesOfPaise(pl - charges)));
            grid.setBold(r, kPLColNetPL, true);

            for (int c : {8, 9, 10}) grid.setForeColor(r, c, positive);
            for (int c : {12, 13, 14}) grid.setForeColor(r, c, negative);
            for (int c : {kPLColPL, kPLColNetPL})
                grid.setForeColor(r, c, signColour(cellNumber(grid, r, c), positive, negative));
            if (cellNumber(grid, r, kPLColCode) == 0 && tm.state.TradingState == TradingStates::Live)
                for (int c = 0; c < grid.cols(); ++c) grid.setBackColor(r, c, ole(s.RejectedColor));

            if (apart) {
                paperRows = true;
                paperTaxSum += charges;
                paperPLSum += pl;
            } else {
                taxSum += charges;
                plSum += pl;
            }
        }
        const std::int32_t plTotal = MdlTradeManager::RupeesOfPaise(plSum);
        const std::int32_t netTotal = MdlTradeManager::RupeesOfPaise(plSum - taxSum);

        const int t = upper >= 1 ? upper + 1 : 1;
        grid.setRows(t + 1);
        plTotalRow(grid, t, QStringLiteral("TOTAL (Rs.)"), taxSum, plSum, positive, negative);
        if (paperRows) {
            grid.setRows(t + 2);
            plTotalRow(grid, t + 1, QStringLiteral("PAPER (Rs.)"), paperTaxSum, paperPLSum, positive, negative);
        }

        tm.state.FixedNetPaise = s.NetTaxOn ? plSum - taxSum : plSum;
        tm.state.FixedNetPL = s.NetTaxOn ? netTotal : plTotal;
    } catch (const std::exception&) {
        // The load stops where it failed: no total row, FixedNetPL as it was.
    }
}

}  // namespace zentor::views
