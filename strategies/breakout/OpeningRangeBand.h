#pragma once

// The opening-range band (strategy 10, "BandNFib"): day by day a band from the day's first two
// bars, then followed behind the price as it breaks out, switched on a close beyond the opposite
// level and, for index instruments, widened again where a move's momentum fades. It draws the
// break-price series "BrkPrc", white level lines and picture symbols, and gives no signal of its
// own; Time Breakout takes its band from the result.

#include "strategies/framework/StrategyChart.h"

#include <array>
#include <optional>

namespace zentor {

// The band's members of one chart window; a full run and every new day start them afresh (the
// last evaluated loop index excepted on a new day).
struct OpeningRangeBandState final : StrategyMemory {
    std::int32_t sORB_LastRecord = 0;
    std::int32_t sORB_DayStartRecord = 0;
    double sORB_BandHigh = 0;
    double sORB_BandLow = 0;
    std::int32_t sORB_BandRecord = 0;
    std::int32_t sORB_State = 0;      // 0 forming, 1 switched, 2 running
    std::int32_t sORB_Direction = 0;  // 1 up, -1 down
    double sORB_H1 = 0;
    double sORB_L1 = 0;
    double sORB_H1Record = 0;
    double sORB_L1Record = 0;
    double sORB_RangeSum = 0;
    std::int32_t sORB_RangeCount = 0;
    double sORB_AvgRange = 0;
};

// Elements: 0 the record the band was last set at (0 none today), 1 that record's open, 2 the band
// high, 3 the band low.
using OpeningRangeBandResult = std::array<double, 4>;

// One run: `lastRecordOnly` false evaluates every record, true the bar that has just closed. The
// result is empty when the run ended on a failure of the chart.
std::optional<OpeningRangeBandResult> BandSwitchingForORB_Momentum(StrategyChart& c, bool lastRecordOnly);

// As the chart's strategy: draws only.
void BandNFibStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
