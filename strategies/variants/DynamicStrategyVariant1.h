#pragma once

// Dynamic strategy variant 1 (a strategy variant, no menu item): the ATR-band trend of
// DynamicBandRun.h with a band of 1.5 average true ranges over 21 bars. The band edge behind the
// trend is drawn as "DynamicTrend" (each bar's close before the swing range is set). Every flip that
// does not fall on the first bar of a calendar day is marked "ATBuy" at the bar's low or "ATSell" at
// its high, with the swing range and the signal price's tenths in the swing range, the tracked range
// and the range between the last two leg extremes; its BUY or SELL is published as the chart's
// signal on the flip bar (on the newest record in a newest-bar run) unless the chart is on that
// side already. The trade support keeps the chart's swing levels after its signal list; during the
// developer's run no series value is drawn and the swing levels are drawn once at the chosen record.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void DynamicStrategyVariant1(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
