#pragma once

// The rows of the trade manager window's views, written into the grid through TradeViewGrid:
// the Stock Manager (the trade manager's entries), the Order Book, the Net Positions with their
// per-second refresh, and the P/L Reports. Each expects the grid to carry its view's layout
// (GridLayouts.h). The loads also write back what the rest of the program reads of them: the
// entries' open position and last shown price, their booked figures, LiveNetPL and FixedNetPL.

#include "tradewindow/views/TradeViewGrid.h"

#include <QString>
#include <cstdint>

namespace zentor {
class OrderBookState;
class OrderRequestState;
struct TradeManagerServices;
}  // namespace zentor

namespace zentor::views {

// What the views read: the trade manager's world and the order pipeline's tables.
struct TradeViewSources {
    const TradeManagerServices& tm;
    const OrderRequestState& requests;
    const OrderBookState& book;
    bool oneClickFeatures = true;  // FrmTradeManager.OneClickFeatures
};

// Stock Manager row colours and texts come from here; every cell of rows 1 to the table's upper
// bound is rewritten in place. A failure ends the pass where it is and writes one error-log line
// ("OrdeMa....>>Load_StockManager>> : ...").
void LoadStockManager(TradeViewGrid& grid, const TradeViewSources& sources);

// The order requests, newest first (row k is request n - k + 1); `orderStatus` 1 shows the
// completed requests, 2 all others; the other rows are hidden. 0 shows every request. A failure
// ends the load silently.
void LoadOrderBooks(TradeViewGrid& grid, const TradeViewSources& sources, std::int32_t orderStatus);

// The open net positions (row r is position r; closed ones keep a hidden row), their charges and
// mark-to-market; sets the entries' NetQty and NetPrice, LiveNetPL and status panels 4 and 6. The
// sub-tab selector changes nothing. A failure ends the load silently.
void LoadNetPositions(TradeViewGrid& grid, const TradeViewSources& sources);

// The per-second update of the shown Net Positions rows: last price, charges, MtoM, colours,
// buttons; hides rows whose position closed. A failure ends the pass silently.
void RefreshNetPositionRows(TradeViewGrid& grid, const TradeViewSources& sources);

// The realised rows and their total row; stores each row's figures into its entry's booked
// charges, P/L and net P/L and sets FixedNetPL. A failure ends the load silently.
void LoadPLReports(TradeViewGrid& grid, const TradeViewSources& sources);

// ---- Pieces the views share, open for their tests

// "Order.Int Typ" and "Int.By" texts of the order book.
QString InitiationTypeText(std::int32_t initiationType);
QString InitiatedByText(std::int32_t initiatedBy);
// The time of day of a request's date text in the program's time format, or empty when the text
// is not a date and time.
QString TimeOfDayText(const QString& dateText);
// "Qty" of the Stock Manager: "0" below a lot size of 1, else "quantity (lots × multiplier)" with
// the lots rounded half to even. Throws BasicError 6 when the lot figure overflows 32 bits.
QString QuantityInLotsText(std::int32_t quantity, std::int32_t lotSize, std::int32_t lotMultiplier);

}  // namespace zentor::views
