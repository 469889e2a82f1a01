#pragma once

// Helpers the view loaders share (not for use outside tradewindow/views).

#include "orders/OrderRequest.h"
#include "platform/Basic.h"
#include "settings_store/TaxTable.h"
#include "trademanager/TradeManagerEntry.h"
#include "tradewindow/views/TradeViewGrid.h"

#include <QString>
#include <cstdint>

namespace zentor::views::detail {

// Trading at the broker, or the book holds an order made for it: paper orders and positions beside
// them are marked as paper, so that one held on paper never reads as held at the broker.
inline bool holdsLiveOrders(const TradeManagerState& state, const OrderRequestState& requests) {
    if (state.TradingState == TradingStates::Live) return true;
    for (std::int32_t n = 1; n <= requests.requestUpperBound(); ++n)
        if (requests.request(n).MadeInState == TradingStates::Live) return true;
    return false;
}

// The broker's order number of a request, or "PAPER" for a paper one beside the broker's.
inline QString orderNoText(const OrderRequest& r, bool besideLive) {
    if (besideLive && r.MadeInState == TradingStates::Paper) return QStringLiteral("PAPER");
    return basic::numberToText(r.BrokerOrderNo);
}

// The number a cell shows: its text read as a number, 0 when it is not one.
inline double cellNumber(const TradeViewGrid& grid, int row, int col) {
    return basic::leadingNumber(grid.text(row, col));
}

// Whole rupees, halves to the even neighbour, 32-bit (BasicError 6 beyond).
inline std::int32_t wholeRupees(double value) { return basic::toInt32(basic::roundHalfEven(value)); }

inline QString text(std::int64_t value) { return basic::numberToText(value); }
inline QString text(std::int32_t value) { return basic::numberToText(static_cast<std::int64_t>(value)); }
inline QString text(double value) { return basic::numberToText(value); }

// Positive, negative or black by the sign.
inline OleColour signColour(double value, OleColour positive, OleColour negative) {
    return value > 0 ? positive : (value < 0 ? negative : kBlack);
}

// The text colour of a side: positive for "BUY", negative for "SELL", black otherwise.
inline OleColour sideColour(const QString& side, OleColour positive, OleColour negative) {
    if (side == QLatin1String("BUY")) return positive;
    if (side == QLatin1String("SELL")) return negative;
    return kBlack;
}

inline OleColour ole(std::int32_t settingColour) { return static_cast<OleColour>(settingColour); }

// A button cell: white caption over a centred picture, assigned only when the cell does not
// already show that picture.
inline void buttonCell(TradeViewGrid& grid, int row, int col, const QString& caption, CellPicture picture) {
    if (grid.picture(row, col) == picture) return;
    grid.setText(row, col, caption);
    grid.setForeColor(row, col, kWhite);
    grid.setPicture(row, col, picture);
}

// Columns 0 to 7 of a row that describes a scrip by an order request: the row's number, the
// scrip number, then the request's scrip name, exchange, instrument, expiry, option type and strike.
inline void describeRow(TradeViewGrid& grid, int r, std::int32_t number, std::int32_t scripId,
                        const OrderRequest& req) {
    grid.setText(r, 0, text(number));
    grid.setText(r, 1, text(scripId));
    grid.setText(r, 2, req.ScripName);
    grid.setText(r, 3, req.Exchange);
    grid.setText(r, 4, req.InstName);
    grid.setText(r, 5, req.ExpiryDate);
    grid.setText(r, 6, req.OptionType);
    grid.setText(r, 7, req.StrikePrice);
}

// Tax and brokerage of a trade: the tax on the turnover, plus brokerage by the segment's scheme
// (a rate on the turnover, or rupees per lot or per order, the caller counting the lots and orders).
inline double chargesOf(const TaxTableEntry& tax, double turnover, double lots, double orders) {
    switch (tax.Scheme) {
        case TaxScheme::Turnover:
            return turnover * (tax.TaxPercent + tax.Brokerage) / 100;
        case TaxScheme::Lot:
            return turnover * tax.TaxPercent / 100 + lots * tax.Brokerage;
        case TaxScheme::Order:
            return turnover * tax.TaxPercent / 100 + orders * tax.Brokerage;
        default:
            return turnover * tax.TaxPercent / 100;
    }
}

// A row whose record no longer has a request (a closed position, a realised row without its
// closing request): hidden, with its number and scrip only. Nothing is computed for it, so it
// cannot end the view and counts in no total.
inline void hiddenRecordRow(TradeViewGrid& grid, int r, std::int32_t scripId) {
    grid.setRowHidden(r, true);
    grid.setText(r, 0, text(r));
    grid.setText(r, 1, text(scripId));
}

}  // namespace zentor::views::detail
