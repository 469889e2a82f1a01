#pragma once

// Wave variant 2 (a strategy variant, no menu item): wave variant 1's data points and series
// ("1M" white, "5M" yellow, "15M" cyan), and while a full run replays the minute bars it compares
// the newest waves of the three timeframes. When the extremes of all three coincide (case 1), or
// those of 1 and 5 bars while the 15-bar one differs (case 2), it waits for the 1-bar wave to turn
// against the 5-bar wave (a reversal) or to run past its extreme the same way (an extension) and
// then places a buy or sell picture ("\Image\StBuy.bmp", "\Image\StSell.bmp") whose text gives a
// target and a stop loss per timeframe. The pictures are its only signals: the trend is only ever
// "EXIT", from the first bar of each day.

#include "strategies/framework/StrategyChart.h"

#include <QString>

namespace zentor {

struct WaveVariantState;

enum class WaveSignal { None, ReverseBuy, ReverseSell, ExtendBuy, ExtendSell };

// The wave-case step over the snapshot in `s` (one replayed bar): classifies when the case is 0,
// then gives the signal of the bar, if any, and leaves the case as it stands afterwards.
// `signalCase` is the case the signal was given in (1 or 2).
WaveSignal WaveCaseStep(WaveVariantState& s, int& signalCase);

// The picture's text of a signal given in case 1 or 2: the heading, then "Tgt 1m: " ... "SL 15m: "
// on lines of their own.
QString WaveSignalText(const WaveVariantState& s, int signalCase, WaveSignal signal);

void WaveStrategyVariant2(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
