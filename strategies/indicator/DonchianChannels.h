#pragma once

// Donchian Channels (strategy 24, "DnchnChnls"): the highest high and the lowest low of the bars
// before each bar and their midpoint, drawn as "Upper Channel", "Average Channel" and "Lower
// channel". A previous close above the previous midpoint sets up a BUY at the previous high (below
// it, a SELL at the previous low); a later trade beyond that level and beyond its bar's open gives
// the signal (on a Renko or Heikin-Ashi chart: a later bar closing above its open, BUY, or below
// it, SELL, that trades beyond the level). Also a signal source of the option spreads.

#include "strategies/framework/StrategyChart.h"
#include "strategies/indicator/IndicatorWalk.h"

#include <cstdint>

namespace zentor {

struct DonchianState final : StrategyMemory {
    indicator::IndicatorSignalState walk;
    double Upper = 0;        // highest high of the channel of the record last computed (0: none yet)
    double Lower = 0;        // lowest low of that channel
    double Average = 0;      // midpoint, two decimals; while not ready the close of the record last drawn
    double PrevAverage = 0;  // the midpoint of the previous record
    bool SetupOn = false;    // a side is set up and waits for its break
    QString SetupSide;       // the side last set up; emptied when a set-up is cancelled
    double TriggerLevel = 0; // the price the set-up side must break
    indicator::ChannelStudy channel;
};

inline constexpr std::int32_t kDonchianStrategyId = 24;

void DonchianChannelsStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
