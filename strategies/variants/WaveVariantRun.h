#pragma once

// What the two wave variants share, written once: the scrip's data points (the waves of its minute
// bars on 1, 5 and 15 bars, marketdata's MdlStockDataPoints, through StrategyServices' hooks)
// rebuilt by a full run from the first minute bar and fed by a newest-bar run with every minute bar
// appended since the run before; the newest wave extreme of each timeframe drawn as the series
// "15M", "5M" and "1M" on one-minute charts; the reference bar (the newest evaluated bar with a
// range) and the trend "EXIT" at the first bar of each day; the trade support and closing steps of
// the variant frame. Neither variant publishes a BUY or SELL.
//
// The data points are the scrip's, not the chart's: a full run in any chart of the scrip rebuilds
// what the others draw from.

#include "strategies/variants/VariantFrame.h"

#include <cstdint>
#include <functional>

namespace zentor {

struct WavePoint;

// The wave variants' members of a chart window; a full run starts them afresh.
struct WaveVariantState final : StrategyMemory {
    std::int32_t sWave_LstRcrd = 0;    // the last loop index evaluated
    std::int32_t sWave_BarRecord = 0;  // the reference bar: the newest evaluated bar with a range
    double sWave_BarClose = 0;
    // The second variant's snapshot of the newest waves (Dir 1 up, 2 down, 0 not read yet).
    std::int32_t sWave_Dir1M = 0;
    std::int32_t sWave_Dir5M = 0;
    double sWave_Start1M = 0, sWave_Start5M = 0, sWave_Start15M = 0;
    double sWave_Extreme1M = 0, sWave_Extreme5M = 0, sWave_Extreme15M = 0;
    double sWave_Trail1M = 0, sWave_Trail5M = 0, sWave_Trail15M = 0;
    double sWave_PrevStart1M = 0, sWave_PrevStart5M = 0, sWave_PrevStart15M = 0;
    double sWave_Prev2Start1M = 0, sWave_Prev2Start5M = 0, sWave_Prev2Start15M = 0;
    // 0 classify, 1 the three extremes equal, 2 those of 1 and 5 equal and 15 apart.
    std::int32_t sWave_Case = 0;
};

// One wave variant's differences.
struct WaveVariantParts {
    QString logLabel;
    // The colours of "15M", "5M" and "1M", in that order.
    VariantSeries series[3];
    // The trade support of the record count after the loop.
    VariantSupport afterSupport = VariantSupport::Never;
    // After minute bar k of a full run's replay was fed (k is also its chart record).
    std::function<void(VariantFrame& f, WaveVariantState& s, int k)> afterReplayedBar;
};

// The newest wave of a timeframe list (1, 5 or 15 bars) of the scrip the chart's Tag names; null
// while the list has no wave. A Tag that is no whole number, or names no scrip, fails.
const WavePoint* NewestWave(StrategyChart& c, int timeframe, int back = 0);
// How many waves the list holds.
int WaveCount(StrategyChart& c, int timeframe);
// The scrip number in the chart control's Tag, checked against the symbol table: a Tag that is no
// whole number, or names no scrip, fails.
std::int32_t DataPointsScripOfTag(const StrategyChart& c);

void RunWaveVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource, const WaveVariantParts& parts);

}  // namespace zentor
