#pragma once

// Candle pattern variant (no menu item): on each bar the candle pattern detection
// (CandlePatternDetection.h) runs on the two bars before it; a detected pattern is labelled on its
// bar and held as a pending BUY or SELL with a trigger price. The bar under evaluation trading
// beyond the trigger accepts it: the signal is marked, published and its stop loss (the pattern
// bar's far extreme) and target (the swing extreme of the trend check) go into the chart's
// trade-manager entry. Alert and order manager as the other strategies; no trade support, no
// price lines.
//
// Levels go into the entry only when they are above 0 and the trader has not fixed the entry's
// levels; the stop under the per-order risk switch, the target under the per-order profit switch.

#include "strategies/framework/StrategyChart.h"

#include <QString>
#include <cstdint>

namespace zentor {

// The variant's members, kept with the chart window; a full run starts them afresh, all but the
// swing extreme.
struct CandlePatternState final : StrategyMemory {
    std::int32_t CndlSignalDirection = 0;  // 1 BUY, 2 SELL: side of the last accepted signal
    std::int32_t CndlSignalPatternBar = 0;
    bool CndlRearm = false;   // a later pattern may repeat the side of the last accepted signal
    bool CndlRepeat = false;  // the last accepted signal repeats the side of the one before
    bool CndlPending = false;
    double CndlTriggerPrice = 0;
    std::int32_t CndlPendingRecord = 0;
    QString CndlPendingSide;
    std::int32_t CndlPendingPatternBar = 0;
    std::int32_t CndlMarkPending = 0;
    std::int32_t CndlLastRecord = 0;
    double CndlSwingPrice = 0;
    QString CndlSignalSide;
    std::int32_t CndlSignalRecord = 0;
    double CndlTargetPrice = 0;
    bool CndlTargetSent = false;
    double CndlStopPrice = 0;
    bool CndlStopSent = false;
};

void CandlePatternStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
