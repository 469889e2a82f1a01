#pragma once

// The target and stop-loss prices of a net position, computed when a fill changes it.

#include <cstdint>

namespace zentor {
struct TradeManagerServices;
}

namespace zentor::MdlTradeManager {

// Gives the net position of entry `index` a target and a stop-loss price from the per-order
// profit and risk settings (rupees or percent) or the scrip's own stored amounts, widened by the
// estimated round-trip charges and, for a pair leg, by the pair's booked loss; both prices are
// rounded down to a 0.05 tick. Prices that a chart strategy or the trader fixed (PLMode not 0)
// stay while the position is open; a flat position clears both. Failures are logged, not raised.
void GetNetOrderTargetAndSL(const TradeManagerServices& services, std::int32_t index);

}  // namespace zentor::MdlTradeManager
