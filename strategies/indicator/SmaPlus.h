#pragma once

// SMA + (strategy 22, "SMA +"): one or two simple averages of the previous closes on the price
// panel. With one average the previous close is watched against it, with two the first average
// against the second; the side it turns to captures the previous bar's high (BUY) or low (SELL),
// and a bar that trades beyond that level while the comparison holds gives the signal.

#include "strategies/framework/StrategyChart.h"
#include "strategies/indicator/IndicatorWalk.h"

#include <cstdint>
#include <vector>

namespace zentor {

struct SmaState final : StrategyMemory {
    indicator::IndicatorSignalState walk;
    double BuyLevel = 0;   // high of the bar before the first bar of the current BUY condition
    double SellLevel = 0;  // low of the bar before the first bar of the current SELL condition
    double SmaValue = 0;   // first average at the last evaluated record (0: none yet)
    double SmaValue2 = 0;  // second average; equal to SmaValue while there is no second average
    // The study's values over the records of the run (record `studyFrom` first).
    std::vector<double> closes, average, average2;
    int studyFrom = 0;
};

inline constexpr std::int32_t kSmaStrategyId = 22;

void SMAStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
