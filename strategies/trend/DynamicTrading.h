#pragma once

// Dynamic Trading (strategy 6, "Dynamic"): the close against volatility bands of a 21-bar average
// true range around the bar's midpoint (factor 1.5), with its own rule for the first bars of a day.
// The default strategy of every chart and the fallback of the dispatch.

#include "strategies/framework/StrategyChart.h"

#include <cstdint>

namespace zentor {

// What Dynamic Trading keeps of a chart between runs (`c.state.Own<DynamicTrendState>(6)`). A full
// recompute starts it afresh; the newest-bar runs carry it on. Levels are two decimals.
struct DynamicTrendState final : StrategyMemory {
    std::int32_t DynamicTrendLastRecord = 0;  // last record the walk processed
    std::int32_t DynamicTrendPeriod = 21;     // of the average true range
    double DynamicTrendFactor = 1.5;          // of the bands
    double DynamicTrendTrueRange = 0;         // of the bar evaluated last
    double DynamicTrendATR = 0;               // 0 until the first average exists
    double DynamicTrendRangeSum = 0;          // true ranges summed up to the first average
    // Carried bands: the upper one is the BUY trigger while not long and the stop of a SELL trend,
    // the lower one the SELL trigger while not short and the stop of a BUY trend.
    double DynamicTrendUpperBand = 0;
    double DynamicTrendLowerBand = 0;
    double DynamicTrendValue = 0;            // last point of the series "DynamicTrend"
    std::int32_t DynamicTrendDirection = 0;  // 0 none, 1 BUY, 2 SELL
    bool DynamicTrendSignalPending = false;  // the trigger on DynamicTrendSignalRecord stands
    std::int32_t DynamicTrendSignalRecord = 0;
    bool DynamicTrendNewDay = false;      // the bar evaluated last opens its date
    bool DynamicTrendDayOpening = false;  // the day-opening window is open
};

void DynamicTradingStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
