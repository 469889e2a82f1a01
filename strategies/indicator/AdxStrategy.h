#pragma once

// ADX + (strategy 26, "ADX +"): the chart control's directional movement study ("DMA", with
// "DMA DI+" and "DMA DI-") in a panel of its own. The higher directional line of the previous bar
// selects a side with a trigger (the previous high for BUY, the low for SELL); a later close beyond
// the trigger gives the signal. Also a signal source of the option spreads.

#include "strategies/framework/StrategyChart.h"
#include "strategies/indicator/IndicatorWalk.h"

#include <cstdint>

namespace zentor {

struct AdxState final : StrategyMemory {
    indicator::IndicatorSignalState walk;
    QString DiSide;           // side selected by the directional lines of a previous bar
    double TriggerLevel = 0;  // the price the selected side must pass
};

inline constexpr std::int32_t kAdxStrategyId = 26;

void ADXStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
