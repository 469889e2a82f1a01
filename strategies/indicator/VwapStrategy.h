#pragma once

// Vwap + (strategy 27, "Vwap +"): the day's volume-weighted average price of the completed bars,
// drawn as "Vwap". A previous close above it captures the previous high as the buy level (below
// it, the previous low as the sell level); the bar trading beyond the captured level gives the
// signal. No settings.

#include "chart/control/indicators/Indicators.h"
#include "strategies/framework/StrategyChart.h"
#include "strategies/indicator/IndicatorWalk.h"

#include <cstdint>
#include <vector>

namespace zentor {

struct VwapState final : StrategyMemory {
    indicator::IndicatorSignalState walk;
    double VwapValue = 0;  // the VWAP of the record last computed, two decimals (0: none yet)
    double BuyLevel = 0;   // previous high captured at the first bar of a run above the VWAP
    double SellLevel = 0;  // previous low captured at the first bar of a run below the VWAP
    // The study's running figures after the record last computed, and its values over the
    // records of the run (record `studyFrom` first).
    chart::SessionVwapCarry sums;
    chart::SessionVwapCarry beforeNewest;  // the running figures before the newest record
    std::vector<double> highs, lows, closes, volumes, dates, values;
    int studyFrom = 0;
};

inline constexpr std::int32_t kVwapStrategyId = 27;

void VwapStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
