#pragma once

// H/L Breakout (strategy 7, "H/L Breakout"): today's opening candle is the band, its high the
// upper and its low the lower band. A close above the upper band buys, below the lower band
// sells, while the close stays short of the target (a percent of the candle's range beyond the
// band; "Target" 50 by default) and of the stop side ("StopLoss" 25). A break that already reaches
// the target stops trading on the chart. Target and stop loss go into the chart's trade-manager
// entry at the entry and follow the band while the position is open; once the entry has hit one
// target and one stop loss the chart takes no further trade. No signal alert: the signals reach
// the trade manager through the order manager only. Settings: [H/L Breakout] of Strategy.ini.

#include "strategies/breakout/BreakoutFamily.h"

#include <QString>
#include <functional>
#include <utility>

namespace zentor {

// The run of a breakout strategy that works on newest bars only, under the family's trap: nothing
// on a chart without records; the chart's trailing stop and dynamic target cleared (with a redraw
// when `update`); a full recompute runs `reset` only; a newest-bar call runs `newestBar`, then the
// closing steps, with the signal alert when `alert`. The first newest-bar call on a new server
// date runs `reset` before `newestBar`.
void RunOnNewestBars(breakout::BreakoutRun& run, bool asSignalSource, bool update, bool alert,
                     const std::function<void()>& reset, const std::function<void()>& newestBar);

// The band's levels of H/L, G/R and DHL Breakout: a BUY's target lies the target distance above
// the upper band and its stop the stop distance below it; a SELL's mirror the lower band.
std::pair<double, double> BandTargetStop(const OpenFireParams& p, const QString& side);

// The band candle of a position the chart holds without a band (after a reload): the newest record
// earlier than one bar interval before the time of day of the entry's last order, on today's date;
// 0 when there is none (no readable order time, or that time is not today's).
int CandleBeforeLastOrder(breakout::BreakoutRun& run);

// H/L and G/R: target and stop in percent of the band.
namespace band_percent {
// The full recompute's settings: the day state starts afresh, and "Target", "StopLoss", "Up Color"
// and "Down Color" of `section` are read when "AllCharts" is 1 or the chart holds a percentage of 0.
void SettingsStep(breakout::BreakoutRun& run, const QString& section);
// The distances: the percentages of the band height to two decimals (halves to even); a distance
// of 0 is the whole band.
void Distances(OpenFireParams& p);
// The entry window (short of the target beyond the band, and of the stop distance beyond the
// other band), the entry's levels, and the side update with its recompute after the dialog.
breakout::BreakoutRun::EntryRules EntryRules(breakout::BreakoutRun& run);
breakout::BreakoutRun::SideRules SideRules(breakout::BreakoutRun& run);
}  // namespace band_percent

void HLBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
