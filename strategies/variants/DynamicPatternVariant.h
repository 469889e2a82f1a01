#pragma once

// Dynamic pattern variant (no menu item): the price history split into swing legs
// (PatternSwingLegs.h), whose working levels are drawn as the series "DynamicTrend1" and
// "DynamicTrend2"; the last three legs are watched for a two-stage continuation pattern (pattern 1,
// then pattern 2), a resolved pattern's run is measured against its swing, and from that each
// settled leg decides BUY, SELL or EXIT ("Avoid Buy", "Avoid Sell") with a target, marked with a
// picture and an explanatory text. Each completed bar is evaluated once, in order; a new day clears
// the decision but keeps the legs and the pattern.
//
// The decision is the chart's signal: a BUY or SELL becomes StockTrend and CurrentSignal, an EXIT
// CurrentSignal, on the newest record in a newest-bar run, so that the alert and the order manager
// act on it. As a signal source (the option spreads) the run ends after the redraw.
//
// A pattern whose extreme equals its pull-back has no swing to measure a run against: it resolves
// without extending, and the bar goes on.

#include "strategies/framework/StrategyChart.h"
#include "strategies/variants/PatternSwingLegs.h"

#include <QString>
#include <cstdint>

namespace zentor {

// The variant's members, kept with the chart window; a full run starts them afresh.
struct DynamicPatternState final : StrategyMemory {
    PatternLegState legs;  // PtnLeg, PtnPrevLeg, PtnEarlierLeg, the range and the last bar's prices
    std::int32_t PtnLastRecord = 0;
    bool PtnPatternOn = false;
    bool PtnPatternTwo = false;
    bool PtnExtended = false;
    std::int32_t PtnPatternTrend = 0;
    double PtnPatternStart = 0;
    double PtnPatternExtreme = 0;
    double PtnPatternRetrace = 0;
    double PtnRatio = 0;
    double PtnDistance = 0;
    QString PtnSignal;
    std::int32_t PtnSignalRecord = 0;
    double PtnTarget = 0;
};

void DynamicPatternStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
