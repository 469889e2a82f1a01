#pragma once

// The target and stop-loss prices of a net position, computed when a fill changes it.

#include <QString>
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

// After a fill has written the new net position into entry `index` (`previousSide` is the side it
// had before: "BUY", "SELL" or empty). A close or a reversal ends the position, and with it the
// target and stop-loss prices set for it by the trader or the trade manager: they are cleared, and
// the entry's prices go back to whoever held them before the trader's, so that a price meant for
// a long is never tested against the short that follows. Prices a chart strategy holds are the
// strategy's to renew. Then the per-order settings, when on, give the new position its prices.
void NetPositionChanged(const TradeManagerServices& services, std::int32_t index, const QString& previousSide);

}  // namespace zentor::MdlTradeManager
