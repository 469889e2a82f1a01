#pragma once

// HTR sequence (a strategy variant, no menu item): a long-only marking procedure. BUY after three
// falling bars and a rising one when the next bar trades above the rising bar's close and closes
// above the low of the day's first bar; EXIT after three rising bars and a falling one when the
// next bar breaks the falling bar's low; RE-BUY when, within two bars after an EXIT, a bar's high
// exceeds the high of the bar before the EXIT bar. It only draws its marks: no signal member, no
// trade support, no alert, no order. The day's first low is the HTR members' (swing/HTRState.h).

#include "strategies/framework/StrategyChart.h"

#include <cstdint>

namespace zentor {

// The sequence's own members, kept with the chart window; a full run starts them afresh.
struct HTRSequenceState final : StrategyMemory {
    bool HTRSeqInTrade = false;       // from a BUY or RE-BUY mark until the next EXIT mark
    double HTRSeqReBuyLevel = 0;      // high of the bar before the last EXIT bar; 0 none
    std::int32_t HTRSeqExitRecord = 0;  // record of the last EXIT bar
};

void HTRSequenceStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
