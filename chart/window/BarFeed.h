#pragma once

// The bar feed of the chart build: every bar of the window's bar array into the chart's price
// series, as normal bars or Heikin-Ashi bars (over the whole history, or restarted each day); a
// Renko chart hands each bar to the Renko brick step.

#include <cstdint>

namespace zentor {

class ChartBuildGuard;
class ChartWindow;
struct ChartBar;

// The yyyymmdd part of a bar time, read from its plain decimal text; 0 for element 0.
std::int32_t DayNumberOfBarTime(double barTime);

// Appends the bars 1.. of the window's bar array to its price series (which must exist).
void FeedChartBars(ChartWindow& window, ChartBuildGuard& guard);

}  // namespace zentor
