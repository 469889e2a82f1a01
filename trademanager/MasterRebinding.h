#pragma once

// The trade-manager entries after a new symbol master: each entry holds its scrip by symbol number,
// and a load numbers the symbols afresh. Every entry is bound again to its own instrument (exchange
// and token); an entry whose symbol the master no longer has keeps its last price, is valued at it,
// and is named in the event log (and, by `SymbolDropped`, in the trade-manager window).

#include <cstdint>
#include <vector>

namespace zentor {

class SymbolRenumbering;
struct TradeManagerEntry;
struct TradeManagerServices;

namespace MdlTradeManager {

// The entry's symbol is not in the symbol master loaded last: it has no live price, and nothing
// that reads a symbol by the entry's number finds one.
inline bool SymbolDropped(std::int32_t scripId) { return scripId < 0; }

// Binds every entry's scrip and pair scrip to their numbers in the new master. The renumbering
// first learns from the entries the instruments of symbols an earlier master dropped, so that the
// order tables renumbered with it afterwards agree with the entries. Returns the entries in use
// whose symbol the new master dropped.
std::vector<std::int32_t> RebindEntriesToMaster(const TradeManagerServices& services,
                                                SymbolRenumbering& renumbering);

}  // namespace MdlTradeManager
}  // namespace zentor
