// PHL Breakout, the price-action family's heaviest strategy (the only one whose full reload walks
// every bar; OHOL, CTR, ORG Candle and GANN Square + only reset there), over a chart of 100,000
// one-minute bars: the full reload and the newest-bar run every tick and new bar costs.

#include "bench/strategies/StrategyBenchChart.h"
#include "strategies/breakout/PHLBreakout.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace zentor;
using bench::kRecords;

class PHLBreakoutBench : public bench::StrategyBenchChart {
public:
    void run(bool lastRecordOnly) { StrategyBenchChart::run(&PHLBreakoutStrategy, lastRecordOnly); }
};

void BM_PHLBreakoutFullReload(benchmark::State& state) {
    PHLBreakoutBench bench;
    for (auto _ : state) bench.run(false);
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["marks"] = bench.window().StockChart.GetObjectCount(505);
}
BENCHMARK(BM_PHLBreakoutFullReload)->Unit(benchmark::kMillisecond);

// One new bar per iteration, appended outside the timing; the run alone is timed by the steady
// clock (as the Dynamic Trading benchmark explains).
void BM_PHLBreakoutNewestBar(benchmark::State& state) {
    PHLBreakoutBench bench;
    bench.run(false);
    for (auto _ : state) {
        bench.appendBar();
        const auto start = std::chrono::steady_clock::now();
        bench.run(true);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_PHLBreakoutNewestBar)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
