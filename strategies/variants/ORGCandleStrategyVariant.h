#pragma once

// The ORG Candle variant (a strategy variant, no menu item): the newest bar only. The bar's opening
// gap against the previous close gives its state ("BUY", "SELL", or "NO TRADE" with one mark per
// bar); while the scrip's last trade time lies strictly inside the bar's window (EntryTime after
// the bar's start to ExitTime before its end, minutes and seconds only, real time arithmetic) a
// close beyond a band on both sides of the open (points, or a percentage of the open) buys or
// sells, once per bar, the buy first, never again on the side of a position the chart's entry
// holds. With the program's Dynamic Exit on, an open trend exits once: at the window's end (Exit
// Type 0) or on a break against it while the bar's gap does not follow the trend (Exit Type 1).
// The sOHOL_ settings are ORG Candle's ([ORG Candle] of Strategy.ini, the parameters dialog). A full
// recompute only resets the outputs and loads the settings: no mark, line, alert or order.

#include "strategies/framework/StrategyChart.h"

#include <QString>
#include <cstdint>

namespace zentor {

namespace VariantSlots {
inline constexpr std::int32_t ORGCandle = -260;
}  // namespace VariantSlots

// The variant's members of a chart window.
struct ORGCandleVariantState final : StrategyMemory {
    QString sORG_CandleState;          // the newest bar's gap: "BUY", "SELL", "NO TRADE"
    std::int32_t sORG_CandleRecord = 0;  // the record sORG_CandleState was last set at
    bool sORG_PositionOpen = false;    // the entry's open position after the order manager ran
};

void ORGCandleStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
