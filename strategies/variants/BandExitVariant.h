#pragma once

// What the band procedures that give no trade signal of their own share over the latest-bar
// members (BandLatestBar.h): their shape in the variant frame (completed bars, each once, a
// newest-bar run catching up every bar completed since the run before; no trade support and no
// price lines) and their walk over the latest bar with a range, which publishes "EXIT" at every
// new day.

#include "strategies/variants/BandLatestBar.h"
#include "strategies/variants/VariantFrame.h"

namespace zentor {

VariantShape BandExitVariantShape(const QString& logLabel);

// StockTrend and CurrentSignal "EXIT", CurrentSignalRecord 0.
void PublishBandExit(ChartSignalState& signal);

// Bar n of the walk: from the second bar on, a new calendar day first takes the close before as
// the previous day's, waits for the day's first bar with a range and publishes "EXIT"; then the bar
// is taken when it has a range. True when bar n opens a new day.
bool BandExitDayStep(VariantFrame& f, BandLatestBar& b, int n);

}  // namespace zentor
