#pragma once

// Band trend, third variant (no menu item): marks price bands one trading day at a time. The day's
// second bar forms the opening band from the day's first two bars (a white box); later, where the
// closes make a dip (a lower close, then one that is not lower) or a peak (the mirror) after a swing
// of sufficient size with a limited retracement, a new swing band replaces the current one, which
// is saved (a magenta box for a dip, a cyan one for a peak). Bars outside the band are counted;
// two confirmations (a break, a pullback inside the band, a further break) redraw the current box
// in blue and restore the saved band.
//
// It gives no trade signal: its trend and signal are "EXIT" from a full run on and again at every
// new day. No trade support and no price lines; the alert and the order manager as every variant.
//
// It shares the latest-bar members (BandLatestBar.h) with the other band trend procedures and the
// day start and the current band (sORB_DayStartRecord, sORB_BandTop, sORB_BandBottom,
// sORB_BandRecord) with the opening-range band procedures. Every completed bar is evaluated once,
// in order, so that no bar is counted twice while it is still forming. A swing whose extremes are
// equal (a flat stretch) has no retracement to measure and does not qualify.

#include "strategies/framework/StrategyChart.h"

#include <cstdint>

namespace zentor {

namespace VariantSlots {
inline constexpr std::int32_t BandTrendThird = -252;
}  // namespace VariantSlots

// The variant's own members of a chart window; a full run and every new day start them afresh.
struct BandTrendThirdState final : StrategyMemory {
    std::int32_t sBT_BandTrend = 0;   // direction of the current band: 1 up, -1 down, 0 none
    std::int32_t sBT_BreakTrend = 0;  // the day's first break of its first bar: 1 up, -1 down
    double sBT_PrvBandTop = 0;        // the saved band, which the current one replaced
    double sBT_PrvBandBottom = 0;
    std::int32_t sBT_PrvBandRecord = 0;
    std::int32_t sBT_PrvBandTrend = 0;
    std::int32_t sBT_UpBreaks = 0;  // bars beyond the band: 1 at the first, at most 6
    std::int32_t sBT_DownBreaks = 0;
    std::int32_t sBT_UpPullback = 0;  // 1 after a breaking bar that reached back inside the band
    std::int32_t sBT_DownPullback = 0;
    std::int32_t sBT_Confirms = 0;
    std::int16_t sBT_Restored = 0;  // -1 once the saved band is restored: no further confirmation
    // Where the current band's box stands ("V1" at the first, "V2" at the second), so that a
    // newest-bar run confirming a band an earlier run formed redraws that box in blue.
    std::int32_t BoxFrom = 0;
    std::int32_t BoxTo = 0;
};

void BandTrendStrategyVariant3(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
