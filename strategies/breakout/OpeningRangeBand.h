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

// The opening-range band members of one chart window. Both opening-range procedures of a chart
// (the momentum one here and the band switching of the variants) and the third band trend variant
// read and write this one set, so that on one chart they continue each other's band. The momentum
// procedure's full run and every new day start it afresh (the last evaluated loop index excepted on
// a new day).
struct OpeningRangeBandState final : StrategyMemory {
    std::int32_t sORB_LastRecord = 0;
    std::int32_t sORB_DayStartRecord = 0;
    double sORB_BandTop = 0;  // equal to the bottom while the band is a single stop level
    double sORB_BandBottom = 0;
    std::int32_t sORB_BandRecord = 0;
    std::int32_t sORB_State = 0;  // momentum: 0 forming, 1 switched, 2 running; switching: 0 no range, 1 range set, 2 broken out
    std::int32_t sORB_Side = 0;  // 1 long (up), -1 short (down), 0 none
    double sORB_SwitchHigh = 0;
    double sORB_SwitchLow = 0;
    double sORB_H1Record = 0;
    double sORB_L1Record = 0;
    double sORB_RangeSum = 0;
    std::int32_t sORB_RangeCount = 0;
    double sORB_AvgRange = 0;
    // The band switching's stop levels: moves on the current side, the momentum flag (1 armed), the
    // record of the side's latest extreme and the momentum test's reference price.
    std::int32_t sORB_StopMoves = 0;
    std::int32_t sORB_Momentum = 0;
    std::int32_t sORB_ExtremeRecord = 0;
    double sORB_RefPrice = 0;
};

OpeningRangeBandState& OpeningRangeBandOf(ChartStrategyState& state);

// Elements: 0 the record the band was last set at (0 none today), 1 that record's open, 2 the band
// top, 3 the band bottom.
using OrbBandResult = std::array<double, 4>;

// One run: `lastRecordOnly` false evaluates every record, true the bar that has just closed. The
// result is empty when the run ended on a failure of the chart.
std::optional<OrbBandResult> BandSwitchingForORB_Momentum(StrategyChart& c, bool lastRecordOnly);

// As the chart's strategy: draws only.
void BandNFibStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
