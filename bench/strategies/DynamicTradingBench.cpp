// Dynamic Trading over a chart of 100,000 one-minute bars: the full recompute the chart runs after
// every load, and the newest-bar run every new bar costs, which must stay in microseconds however
// long the chart is.

#include "bench/strategies/StrategyBenchChart.h"
#include "strategies/trend/DynamicTrading.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zentor;

class DynamicBench : public bench::StrategyBenchChart {
public:
    explicit DynamicBench(bool tradeSupport) : StrategyBenchChart(tradeSupport) {}
    void run(bool lastRecordOnly) { StrategyBenchChart::run(&DynamicTradingStrategy, lastRecordOnly); }
    void clearStrategyOutputs() { StrategyBenchChart::clearStrategyOutputs(QStringLiteral("DynamicTrend")); }
};

// Argument 0: the strategy alone; 1: with the signal list, trailing stop and dynamic target on
// every record, as automatic trading with both switches on runs it.
void BM_DynamicFullRecompute(benchmark::State& state) {
    DynamicBench bench(state.range(0) != 0);
    bench::TimeFullRecompute(state, bench);
}
BENCHMARK(BM_DynamicFullRecompute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The run a new bar starts: the bar just closed is evaluated on top of the recomputed state
// (bench::TimeNewestBars).
void BM_DynamicNewestBar(benchmark::State& state) {
    DynamicBench bench(state.range(0) != 0);
    bench::TimeNewestBars(state, bench);
}
BENCHMARK(BM_DynamicNewestBar)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
