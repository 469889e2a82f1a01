#pragma once

// Candle-attribute dynamic strategy (a strategy variant, no menu item): the two completed candles
// before each bar open a "BUY" or "SELL" trend through the candle entry rule; the trend is closed at
// the first bar of each day and exited at the trailing stop loss or the dynamic target of the trade
// support. It opens trends without marks and marks its exits only ("EXIT : ", "EXIT TARGET : ",
// "EXIT STOPLOSS : "). The run and its state are shared with the second version
// (CandleAttributeRun.h).

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void DynamicStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
