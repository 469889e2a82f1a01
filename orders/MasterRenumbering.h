#pragma once

// The order tables after a new symbol master: requests, net positions, profit-and-loss rows and the
// other terminal's order rows hold their scrip by symbol number and join the trade-manager entries
// by it, so they take the same new numbers the entries took (MdlTradeManager::RebindEntriesToMaster,
// which runs first with the same renumbering).

namespace zentor {

class OrderBookState;
class OrderRequestState;
class SymbolRenumbering;

void RenumberOrderTables(OrderRequestState& requests, OrderBookState& book, const SymbolRenumbering& renumbering);

}  // namespace zentor
