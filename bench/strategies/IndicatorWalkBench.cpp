// The indicator strategies over a chart of 100,000 one-minute bars: ZigZag, the heaviest (its
// channel study, its regime rules on every record and three series appended per record), and
// SMA + with its two averages of 50 and 200 bars. A full recompute computes the study once over
// the chart; a newest-bar run computes only what the newest record needs.

#include "bench/strategies/StrategyBenchChart.h"
#include "strategies/indicator/SmaPlus.h"
#include "strategies/indicator/ZigZag.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace zentor;
using bench::kRecords;

using WalkProcedure = void (*)(StrategyChart&, bool, bool);

// Argument 0: ZigZag (channel of 12); 1: SMA + (50 and 200).
class IndicatorWalkBench : public bench::StrategyBenchChart {
public:
    explicit IndicatorWalkBench(bool sma) : strategy_(sma ? &SMAStrategy : &ZigZagStrategy), sma_(sma) {
        IndicatorParams& p = window().indicators;
        p.ZigZagPeriod = 12;
        p.smaPeriod = 50;
        p.smaPeriod2 = 200;
    }
    void run(bool lastRecordOnly) { StrategyBenchChart::run(strategy_, lastRecordOnly); }
    void clearOutputs() {
        const char* series[] = {"ZigZag Upper", "ZigZag Average", "ZigZag Lower"};
        if (sma_) {
            StrategyBenchChart::clearStrategyOutputs(QStringLiteral("SMA 50"));
            StrategyBenchChart::clearStrategyOutputs(QStringLiteral("SMA2 200"));
            return;
        }
        for (const char* name : series) StrategyBenchChart::clearStrategyOutputs(QLatin1String(name));
    }

private:
    WalkProcedure strategy_;
    bool sma_;
};

void BM_IndicatorWalkFullRecompute(benchmark::State& state) {
    IndicatorWalkBench bench(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        bench.clearOutputs();
        state.ResumeTiming();
        bench.run(false);
    }
    state.counters["markers"] = bench.markers();
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_IndicatorWalkFullRecompute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One new bar per iteration, appended outside the timing, the run timed by the steady clock (as
// the Dynamic Trading benchmark explains).
void BM_IndicatorWalkNewestBar(benchmark::State& state) {
    IndicatorWalkBench bench(state.range(0) != 0);
    bench.run(false);
    for (auto _ : state) {
        bench.appendBar();
        const auto start = std::chrono::steady_clock::now();
        bench.run(true);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["markers"] = bench.markers();
}
BENCHMARK(BM_IndicatorWalkNewestBar)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
