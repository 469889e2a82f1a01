#pragma once

// The scalping variant (a strategy variant, no menu item): Zivazera Zaz's two-level band per day
// over the same members of the chart window (strategies/swing/ZivazeraZaz.h: the band's day start,
// the break test and the band rules, the "USER" marks of its signals), drawn as "Scalping-Up" and
// "Scalping-Down", with the swing overlay "L1:" and "L2:" beside it (ScalpingSwingLegs.h) in place
// of the chart's swing record and data status. Every bar is evaluated once, as a completed bar.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

void ScalpingStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
