// The Dynamic system strategy, the largest procedure among the variants, over the chart of 100,000
// one-minute bars: the full recompute (its bands, zone, trend levels, series and rules over every
// record, with the one walk back over history at the first breakout) and the newest-bar run (one
// evaluation).

#include "bench/strategies/StrategyBenchChart.h"
#include "strategies/variants/DynamicSysStrategy.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zentor;

class DynamicSysBench : public bench::StrategyBenchChart {
public:
    explicit DynamicSysBench(bool tradeSupport) : StrategyBenchChart(tradeSupport) {}
    void run(bool lastRecordOnly) { StrategyBenchChart::run(&DynamicSysStrategy, lastRecordOnly); }
    void clearStrategyOutputs() {
        StrategyBenchChart::clearStrategyOutputs(QStringLiteral("DynamicTrend"));
        window().StockChart.RemoveSeries(QStringLiteral("DynamicTrend2"));
    }
};

// Argument 0: the strategy alone; 1: with the trade support of automatic trading.
void BM_DynamicSysFullRecompute(benchmark::State& state) {
    DynamicSysBench bench(state.range(0) != 0);
    bench::TimeFullRecompute(state, bench);
}
BENCHMARK(BM_DynamicSysFullRecompute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DynamicSysNewestBar(benchmark::State& state) {
    DynamicSysBench bench(state.range(0) != 0);
    bench::TimeNewestBars(state, bench);
}
BENCHMARK(BM_DynamicSysNewestBar)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
