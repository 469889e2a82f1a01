#pragma once

// The entries of the trade manager's table that must outlive a rebuild or a clear-out of the table,
// or the close of their chart: those whose position is still open at the broker.

#include <QString>

namespace zentor {

struct RobotSettings;
struct TradeManagerEntry;
class TradeManagerState;

// The order book keeps folding the fills of such an entry into it under its number, and only
// through it can the position be exited. An order still working at the broker counts as a
// position: it may fill at any time, and its fill needs the entry as much as an open position.
bool HoldsOpenPosition(const TradeManagerEntry& entry);

// Empties the table except the entries that still hold an open position: dropping one would leave
// its position without an entry to fold fills into or to exit it. They keep their numbers (the
// order book and the charts know them by number); the other slots below the last of them become
// free slots for the next entries, and the table ends at the last kept entry.
void DropEntriesWithoutOpenPositions(TradeManagerState& state);

// A freed slot: no scrip, no robot, stopped with code 10; its names stay.
void FreeSlot(TradeManagerEntry& entry);
// A freed slot with its scrip's names and token emptied: what a closed chart leaves of its entry.
void FreeEntry(TradeManagerEntry& entry);

// The strategy text of an entry held after its chart closed: the chart strategy that runs no
// strategy ("Robotic"), since none is left to give the position a signal. Its robot still works
// the target and stop loss it has while it runs.
inline constexpr const char* kHeldWithoutStrategy = "Robotic";

// What becomes of the entry's position when its chart closes, as the close's question tells the
// trader (a paragraph starting with a blank line); empty when the entry holds nothing. It names only
// the guards that still act on the position (its armed target and stop loss, the scrip's own limits
// of `settings` when given), and says it is unguarded when none does.
QString LeftWithoutStrategy(const TradeManagerEntry& entry, const RobotSettings* settings = nullptr);

// Frees the entries held after their chart closed (ChartlessHolds::UntilFlat) whose position is
// flat now with no order working, as closing the chart would have freed them then. The robot timer's tick runs it.
void FreeFlatChartlessEntries(TradeManagerState& state);

}  // namespace zentor
