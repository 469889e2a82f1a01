// Zivazera Zaz, the swing family's heaviest strategy, over the chart of 100,000 one-minute bars:
// the full recompute (band rules, band series, day flags, marks, and with trade support the signal
// list and the swing record on every record) and the newest-bar run of the bar that has just
// closed.

#include "bench/strategies/StrategyBenchChart.h"
#include "strategies/swing/ZivazeraZaz.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace zentor;
using bench::kRecords;

class ZivazeraZazBench : public bench::StrategyBenchChart {
public:
    explicit ZivazeraZazBench(bool tradeSupport) : StrategyBenchChart(tradeSupport) {}
    void run(bool lastRecordOnly) { StrategyBenchChart::run(&ZivazeraZazStrategy, lastRecordOnly); }
    void clearStrategyOutputs() {
        StrategyBenchChart::clearStrategyOutputs(QStringLiteral("Scalping-Up"));
        window().StockChart.RemoveSeries(QStringLiteral("Scalping-Down"));
    }
};

// Argument 0: the strategy alone; 1: with the trade support of automatic trading.
void BM_ZivazeraZazFullRecompute(benchmark::State& state) {
    ZivazeraZazBench bench(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        bench.clearStrategyOutputs();
        state.ResumeTiming();
        bench.run(false);
    }
    state.counters["markers"] = bench.markers();
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ZivazeraZazFullRecompute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One bar appended per iteration outside the timing; the run alone timed by the steady clock (as
// the Dynamic Trading benchmark explains).
void BM_ZivazeraZazNewestBar(benchmark::State& state) {
    ZivazeraZazBench bench(state.range(0) != 0);
    bench.run(false);
    for (auto _ : state) {
        bench.appendBar();
        const auto start = std::chrono::steady_clock::now();
        bench.run(true);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["markers"] = bench.markers();
}
BENCHMARK(BM_ZivazeraZazNewestBar)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
