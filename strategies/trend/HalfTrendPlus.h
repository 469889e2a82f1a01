#pragma once

// HalfTrend + (strategy 23, "HalfTrend +"): a stepped support line under rising prices and a
// resistance line over falling prices (series "HalfTrend +", with the companion average "MA"),
// built from the highest high, the lowest low and the averages of the highs and lows over
// `HalfTrendAmplitude` bars. Its only signals are BUY and SELL, alternating, the first a SELL.

#include "strategies/framework/StrategyChart.h"

#include <QString>
#include <cstdint>

namespace zentor {

// The strategy's private members of one chart window; a full recompute starts them afresh. A level
// of 0 is not set yet.
struct HalfTrendState final : StrategyMemory {
    std::int32_t HalfTrendLastRecord = 0;  // last walk record drawn
    QString HalfTrendDirection;            // "BUY", "SELL" or empty before the first flip
    QString HalfTrendNextDirection = StrategySignalKind::Sell;  // the only side the next flip takes
    std::int32_t HalfTrendFlipPending = 0;                      // 1 from a flip until its signal is taken
    std::int32_t HalfTrendFlipRecord = 0;
    double HalfTrendHighAverage = 0;
    double HalfTrendLowAverage = 0;
    double HalfTrendMinHigh = 0;  // the resistance while waiting for a BUY flip
    double HalfTrendMaxLow = 0;   // the support while waiting for a SELL flip
    double HalfTrendLine = 0;
    double HalfTrendBand = 0;  // drawn on "MA"
};

constexpr std::int32_t kHalfTrendStrategyId = 23;

// Runs only on a chart of at least this many records.
constexpr int kHalfTrendMinimumRecords = 100;

void HalfTrendStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
