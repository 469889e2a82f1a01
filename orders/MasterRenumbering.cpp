/*
 * Moves the symbol numbers held in the order tables to a new master's numbering, in place, so that
 * lookups by ScripID keep matching.
 */
#include "orders/MasterRenumbering.h"

#include "marketdata/SymbolRenumbering.h"
#include "orders/OrderBook.h"
#include "orders/OrderRequest.h"

namespace zentor {

void RenumberOrderTables(OrderRequestState& requests, OrderBookState& book, const SymbolRenumbering& renumbering) {
    // Element 0 of every table stays blank: its numbers are 0, which stay 0.
    for (OrderRequest& r : requests.OrderRequests) r.ScripID = renumbering.Rebound(r.ScripID);
    for (NetPosition& p : book.NetPositions) p.ScripID = renumbering.Rebound(p.ScripID);
    for (PLReport& row : book.PLReports) row.ScripID = renumbering.Rebound(row.ScripID);
    // These rows carry two symbol numbers, and both must be moved in the same pass.
    for (OrderTransition& t : book.OrderTransitions) {
        t.ScripID = renumbering.Rebound(t.ScripID);
        t.SymbolNo = renumbering.Rebound(t.SymbolNo);
    }
}

}  // namespace zentor
