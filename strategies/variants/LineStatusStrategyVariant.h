#pragma once

// The line status strategy (a strategy variant, no menu item): gives no BUY or SELL. It feeds the
// chart's completed bars, each once, into the scrip's data points (marketdata/MdlStockDataPoints.h,
// through StrategyServices' data-points hooks; the kept bar is the newest one with a range) and
// draws the two newest waves of the 1-, 5- and 15-bar timeframes as the lines "1ML1"/"1ML2"
// (white), "5ML1"/"5ML2" (yellow) and "15ML1"/"15ML2" (cyan), keyed with the kept bar's record;
// only on charts of one-minute bars. The trend and signal are "EXIT" from the first bar of each
// day. The DYNAMIC TARGET and TRAILING STOPLOSS lines, the alert and the order manager as every
// strategy; no trade support of its own.
//
// The data points are the scrip's: every one-minute chart of the scrip shows the same minute bars,
// so a full run rebuilds them from its bars as the other windows fed them, a bar the scrip's data
// points already took is not fed again, and a chart of another interval leaves them alone. The
// scrip is the one the chart control's Tag names, checked against the symbol table.

#include "strategies/framework/StrategyChart.h"

#include <QString>
#include <array>
#include <cstdint>

namespace zentor {

namespace VariantSlots {
inline constexpr std::int32_t LineStatus = -261;
}  // namespace VariantSlots

// The strategy's members of a chart window.
struct LineStatusState final : StrategyMemory {
    std::int32_t sLN_LastLoopRecord = 0;  // the highest loop record handled
    // The kept bar: the last handled bar whose low differs from its high.
    std::int32_t sLN_BarRecord = 0;
    double sLN_BarOpen = 0;
    double sLN_BarHigh = 0;
    double sLN_BarLow = 0;
    double sLN_BarClose = 0;
    // Keys of the wave lines on the chart, slots 1 to 6 (1ML1, 1ML2, 5ML1, 5ML2, 15ML1, 15ML2).
    std::array<QString, 7> sLN_WaveLineKeys;
};

void LineStatusStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
