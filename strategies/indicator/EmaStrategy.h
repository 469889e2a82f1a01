#pragma once

// EMA (strategy 28, "EMA"): the chart control's exponential average of the closes (the study
// "EMA " + period) against the previous close. The first bar whose previous close stands on the
// other side of the average from the last armed side gives the signal; no breakout level is
// waited for.

#include "strategies/framework/StrategyChart.h"
#include "strategies/indicator/IndicatorWalk.h"

#include <cstdint>

namespace zentor {

struct EmaState final : StrategyMemory {
    indicator::IndicatorSignalState walk;
    double BuyLevel = 0;   // previous close at the first bar with the previous close above the average
    double SellLevel = 0;  // previous close at the first bar with the previous close below it
    double EmaValue = 0;   // the average at the last evaluated record, two decimals (0: none yet)
};

inline constexpr std::int32_t kEmaStrategyId = 28;

void EMAStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
