#pragma once

// The entries of the trade manager's table that must outlive a rebuild or a clear-out of the table:
// those whose position is still open at the broker.

namespace zentor {

struct TradeManagerEntry;
class TradeManagerState;

// The order book keeps folding the fills of such an entry into it under its number, and only
// through it can the position be exited.
bool HoldsOpenPosition(const TradeManagerEntry& entry);

// Empties the table except the entries that still hold an open position: dropping one would leave
// its position without an entry to fold fills into or to exit it. They keep their numbers (the
// order book and the charts know them by number); the other slots below the last of them become
// free slots for the next entries, and the table ends at the last kept entry.
void DropEntriesWithoutOpenPositions(TradeManagerState& state);

}  // namespace zentor
