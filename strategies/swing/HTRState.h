#pragma once

// The HTR members of a chart window (the `sHTR_` state), one set per chart window. HTR Reverse
// keeps its candle-pair rule in them; the HTR variants (strategies/variants/) use the same members
// in the same roles: the day's first low, the last record scanned, the watched setup with its high
// and low, the decided signal waiting for its mark.

#include "strategies/framework/StrategyChart.h"
#include "strategies/swing/HTRReverse.h"

#include <QString>
#include <cstdint>

namespace zentor {

struct HtrState final : StrategyMemory {
    double sHTR_RefLow = 0;  // low of the first record of the day; 0 = none
    std::int32_t sHTR_LastRecord = 0;  // last record evaluated (scanned)
    QString sHTR_State;  // the decided signal: "", "BUY", "EXIT" (HTR Reverse), "SELL" (the variant)
    std::int32_t sHTR_SignalRecord = 0;   // record of the last decision
    std::int32_t sHTR_SignalPending = 0;  // 1: a decision waits for its mark
    bool sHTR_NewSignal = false;          // from a decision until its mark is placed
    bool sHTR_SetupActive = false;        // a setup (pattern) is watched
    std::int32_t sHTR_SetupRecord = 0;
    double sHTR_SetupHigh = 0;
    double sHTR_SetupLow = 0;
    bool sHTR_InBuy = false;
    bool sHTR_EntryArmed = false;
    QString sHTR_PrevCandleDir;
    QString sHTR_CandleDir;
    bool sHTR_ReversalFound = false;
    std::int32_t sHTR_UpPairs = 0;
    std::int32_t sHTR_DownPairs = 0;
    std::int32_t sHTR_MinPairs = 0;
    std::int32_t sHTR_SetupWindow = 0;

    // A new calendar day: everything but the pending mark's flag and the two constants.
    void dayReset(double firstLow) {
        const bool newSignal = sHTR_NewSignal;
        const std::int32_t minPairs = sHTR_MinPairs;
        const std::int32_t window = sHTR_SetupWindow;
        resetRule();
        sHTR_NewSignal = newSignal;
        sHTR_MinPairs = minPairs;
        sHTR_SetupWindow = window;
        sHTR_RefLow = firstLow;
    }
    void resetRule() { *this = HtrState{}; }
};

// The chart window's HTR members.
inline HtrState& HtrStateOf(ChartStrategyState& state) { return state.Own<HtrState>(StrategyIds::HTRReverse); }

}  // namespace zentor
