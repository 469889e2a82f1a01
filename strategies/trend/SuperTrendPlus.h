#pragma once

// Supertrend + (strategy 12, "SuperTrend"): a band of an average true range around each bar's
// middle, flipped to BUY or SELL when the previous close breaks out of it, drawn as the series
// "Supertrend +". With the moving-average filter on, a simple average of the closes (series "SMA")
// with its own breakout levels must agree; a disagreement after a flip gives an "EXIT".

#include "strategies/framework/StrategyChart.h"

#include <QString>
#include <cstdint>

namespace zentor {

// The moving-average trend of the filter (the same members the SMA + strategy keeps).
struct MovingAverageTrendState {
    std::int32_t MALastRecord = 0;  // last record whose average was computed
    std::int32_t MARecord = 0;      // last record that passed the trend step
    QString MADirection;            // "BUY", "SELL" or empty
    std::int32_t MASignalRecord = 0;
    std::int32_t MASignalPending = 0;  // 1 from a trend signal until a strategy signal takes it
    double MAValue = 0;
    double MABuyLevel = 0;
    double MASellLevel = 0;
};

// The strategy's private members of one chart window; a full recompute starts them afresh.
struct SuperTrendState final : StrategyMemory {
    std::int32_t SuperTrendLastRecord = 0;  // last loop index processed
    QString SuperTrendDirection;            // "BUY", "SELL" or empty before the first flip
    std::int32_t SuperTrendFlipRecord = 0;
    std::int32_t SuperTrendSignalPending = 0;  // 1 from a flip until a signal takes it
    double SuperTrendValue = 0;                // the line at the last evaluated record
    double SuperTrendATR = 0;
    double SuperTrendTrueRange = 0;
    double SuperTrendRangeSum = 0;  // true ranges summed until the first average
    double SuperTrendUpperBand = 0;
    double SuperTrendLowerBand = 0;
    MovingAverageTrendState ma;
};

constexpr std::int32_t kSuperTrendStrategyId = 12;

void SuperTrendStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
