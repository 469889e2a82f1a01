#pragma once

// The study variant (a strategy variant, no menu item): five studies the chart computes, added
// hidden at the start of every run (simple, time-series and weighted averages of the close over
// 14 bars on the price panel, the directional movement system over 14 bars and the MACD histogram
// 26/13/9 on panels of their own), and entry and exit rules over them: a close above both averages
// with DI+ leading and a rising histogram books BUY, the mirror SELL; a strong trend whose opposite
// DI has faded books the exit of the position ("EXIT", with the program's "Dynamic Exit" on).
// Every booking is kept in the chart's signal history (one entry per change of trend or signal,
// with the high and low the bars reached after it), which the master scan reads. The studies are
// taken off the chart again at the end of a run unless the trader made "SMA" visible; the panels
// they stood on are used again by the next run.

#include "strategies/framework/StrategyChart.h"

#include <cstdint>

namespace zentor {

// What the variant keeps of a chart between runs.
struct StudyVariantState final : StrategyMemory {
    std::int32_t LastPanelTop = 0;  // top of the chart's last panel before the studies' panels
    std::int32_t StudyPanelA = 0;   // the panels the studies stood on; 0 none yet
    std::int32_t StudyPanelB = 0;
};

void StudyStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
