// Time Breakout, the breakout family's heaviest strategy, over a chart of 100,000 one-minute bars:
// the full reload (its settings step) and the newest-bar run every tick and new bar costs, with
// the opening candle found and both sides of the band armed.

#include "bench/strategies/StrategyBenchChart.h"
#include "platform/DateTime.h"
#include "strategies/breakout/TimeBreakout.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace zentor;
using bench::kRecords;

class TimeBreakoutBench : public bench::StrategyBenchChart {
public:
    TimeBreakoutBench() {
        // Today is the newest bar's day, so that its opening candle is found.
        const double newest = window().StockChart.GetJDate(QString(), window().StockChart.RecordCount());
        serverClock().SetServerClock(dt::formatDateTime(newest));
        window().requests.ChartInterval = 1;
    }
    void run(bool lastRecordOnly) { StrategyBenchChart::run(&TimeBreakoutStrategy, lastRecordOnly); }
    // The full reload, then the trader's type: Candle - H/L, both sides armed on every bar.
    void reload() {
        run(false);
        window().openFire.sOpenFire_BreakOutType = TimeBreakoutTypes::CandleHL;
    }
    int marks() const { return const_cast<TimeBreakoutBench*>(this)->window().StockChart.GetObjectCount(1); }
};

void BM_TimeBreakoutFullReload(benchmark::State& state) {
    TimeBreakoutBench bench;
    for (auto _ : state) bench.reload();
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_TimeBreakoutFullReload)->Unit(benchmark::kMicrosecond);

// One new bar per iteration, appended outside the timing; the run alone is timed by the steady
// clock (as the Dynamic Trading benchmark explains).
void BM_TimeBreakoutNewestBar(benchmark::State& state) {
    TimeBreakoutBench bench;
    bench.reload();
    bench.run(true);  // finds the opening candle
    for (auto _ : state) {
        bench.appendBar();
        const auto start = std::chrono::steady_clock::now();
        bench.run(true);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["opening candle"] = bench.window().openFire.sOpenFire_OpenCandle;
}
BENCHMARK(BM_TimeBreakoutNewestBar)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The first newest-bar run of the day: the opening candle searched back through the day's bars.
void BM_TimeBreakoutOpeningCandle(benchmark::State& state) {
    TimeBreakoutBench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.reload();
        state.ResumeTiming();
        bench.run(true);
    }
    state.counters["opening candle"] = bench.window().openFire.sOpenFire_OpenCandle;
}
BENCHMARK(BM_TimeBreakoutOpeningCandle)->Unit(benchmark::kMicrosecond);

}  // namespace
