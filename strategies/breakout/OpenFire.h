#pragma once

// Open Fire (strategy 5, "OpenFire"): the break of a band laid round one base price of the day —
// the official open from the day quote, the first candle's high and low, the newest price, or a
// price the trader typed. A close above the upper band is a BUY, below the lower band a SELL, as
// long as the break has not already run to the target or the stop; then trading ends for the day.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

// Band bases (sOpenFire_OpenType).
namespace OpenFireTypes {
inline constexpr std::int32_t OpenPrice = 0;
inline constexpr std::int32_t FirstCandle = 1;
inline constexpr std::int32_t FirstCandleAndStop = 2;
inline constexpr std::int32_t NextTick = 3;
inline constexpr std::int32_t CustomPrice = 4;
}  // namespace OpenFireTypes

void OpenFireStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
