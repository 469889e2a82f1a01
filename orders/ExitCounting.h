#pragma once

// Exit hit counting and the quantity increments of a trade-manager entry. Every exit the robot
// makes is counted as a target hit, a stop-loss hit or a neutral exit; stop-loss hits raise the
// entry's increment stage, and the next Entry order grows the entry's quantity by that stage.
// An exit counts when the broker (or the paper book) fills it, never when it is sent: a refused exit
// closed nothing, and the exit sent again for it would count twice. Neither creates a request. A 32-bit overflow throws BasicError and
// so takes the initiation's failure path.

#include "orders/OrderRequest.h"

#include <cstdint>

namespace zentor {

struct TradeManagerServices;

// Counts a System exit of the open position of entry `index` (its live figures refreshed first)
// and moves its increment stage and that of its paired entry.
void CountSystemExit(const TradeManagerServices& services, std::int32_t index);

// The first fill of the robot's exit of entry `index`, at `fillPrice`: counts it (CountSystemExit,
// on the position it closes valued at the fill), and stops the entry where the count reaches the target or stop-loss limit of
// the trading settings for the exit's cause.
// `exitCause` is the exit's (ExitCauses; 0: the entry's own). `closed` is the position the exit was
// made to close; none (or one without a quantity): the position the entry's book holds now.
void CountExitFill(const TradeManagerServices& services, std::int32_t index, double fillPrice,
                   std::int32_t exitCause = 0, const HeldPosition* closed = nullptr);

// The quantity of the next Entry order of entry `index`. May write the entry's add count and
// multiply factor (pattern rule) and report that the maximum stage was reached.
std::int32_t NextEntryQuantity(const TradeManagerServices& services, std::int32_t index);

}  // namespace zentor
