#include "trademanager/OpenPositionEntries.h"

#include "trademanager/TradeManagerEntry.h"

#include <utility>

namespace zentor {

bool HoldsOpenPosition(const TradeManagerEntry& entry) { return entry.NetQty != 0 || entry.PositionOpen; }

void DropEntriesWithoutOpenPositions(TradeManagerState& state) {
    std::vector<TradeManagerEntry>& entries = state.TradeManagerEntries;
    std::size_t last = 0;
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (HoldsOpenPosition(entries[i])) last = i;
    entries.resize(last + 1);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (HoldsOpenPosition(entries[i])) continue;
        TradeManagerEntry freed;
        freed.TradingStopped = true;
        freed.StopCode = StopCodes::Freed;
        entries[i] = std::move(freed);
    }
    entries[0] = TradeManagerEntry{};
}

}  // namespace zentor
