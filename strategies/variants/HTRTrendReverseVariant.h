#pragma once

// HTR trend reverse variant (no menu item): a two-sided trend reversal. On every bar it looks at
// the bar before and at the run of bars of the other colour before that: a rising bar after at
// least four falling bars arms an UP pattern, a falling bar after at least four rising bars a DOWN
// pattern, each with a system stop loss just beyond the extreme of the run. When the price trades
// through the reversal bar's close the pattern becomes a BUY or SELL, marked, published and handed
// to the alert and the order manager. Newest-bar runs close an open BUY or SELL with an EXIT
// ("HTR BUY STOPLOSS HIT : ", "HTR SELL STOPLOSS HIT : ") when the close crosses the stop, and draw
// the stop as the line "HTR Sys-SL".
//
// The stop in force is the stop of the pattern the open signal was marked with: a later pattern
// (of either side) that is armed, dropped or cleared without a signal of its own never moves it.
//
// The scan, pattern and signal members are the HTR members (swing/HTRState.h): sHTR_LastRecord the
// last record scanned, sHTR_SetupActive the armed pattern, sHTR_SetupHigh and sHTR_SetupLow the
// reversal bar's high and low, sHTR_State, sHTR_SignalPending, sHTR_SignalRecord and sHTR_NewSignal
// the decided signal until its mark.

#include "strategies/framework/StrategyChart.h"

#include <QString>

namespace zentor {

// The variant's own members, kept with the chart window.
struct HTRTrendReverseState final : StrategyMemory {
    QString HTRPatternDir;          // "UP", "DOWN" or empty
    double HTRRefClose = 0;         // close of the reversal bar of the armed pattern
    double HTRPatternExtreme = 0;   // UP: highest high of the reversal bar and its run; DOWN: lowest low
    double HTRSysSLPrice = 0;       // system stop of the last armed pattern
    double HTRSignalSLPrice = 0;    // the stop of the marked signal: the one in force
    bool HTRSysSLActive = false;    // the marked signal's stop is in force
};

void HTRTrendReverseStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
