#pragma once

// HTR Reverse (strategy 19, "HTR Reverse"): a long-only candle-pair rule within the trading day,
// without settings. While bars close above the low of the day's first bar it counts pairs of
// rising and of falling candles; after at least three pairs one way, the first candle against them
// is a setup candle. A break above the setup candle's high buys (BUY); an open BUY is closed (EXIT,
// "HTR BUY STOPLOSS HIT : ") below the low of the latest setup candle. Each calendar day starts the
// pattern afresh. Marks accumulate under "USER" keys; each completed bar is evaluated once (the
// forming newest bar when the next one begins), so live and rebuilt charts mark alike. A pair
// source of the option-spread strategy.

#include "strategies/framework/StrategyChart.h"

#include <cstdint>

namespace zentor {

namespace StrategyIds {
inline constexpr std::int32_t HTRReverse = 19;
}  // namespace StrategyIds

void HTRTrendReverseStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
