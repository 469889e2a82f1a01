// The study variant, the heaviest of the strategy variants, over the chart of 100,000 one-minute
// bars: its five studies added and computed by the chart on every run, the rules and the signal
// history over every record in a full recompute, and the newest-bar run (the studies once more,
// the rules of the newest record).

#include "bench/strategies/StrategyBenchChart.h"
#include "strategies/variants/StudyStrategyVariant.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zentor;

class StudyVariantBench : public bench::StrategyBenchChart {
public:
    explicit StudyVariantBench(bool tradeSupport) : StrategyBenchChart(tradeSupport) {}
    void run(bool lastRecordOnly) { StrategyBenchChart::run(&StudyStrategyVariant, lastRecordOnly); }
    // The run takes its studies off the chart itself.
    void clearStrategyOutputs() { StrategyBenchChart::clearStrategyOutputs(QStringLiteral("SMA")); }
};

// Argument 0: the variant alone; 1: with the trade support of automatic trading.
void BM_StudyVariantFullRecompute(benchmark::State& state) {
    StudyVariantBench bench(state.range(0) != 0);
    bench::TimeFullRecompute(state, bench);
}
BENCHMARK(BM_StudyVariantFullRecompute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_StudyVariantNewestBar(benchmark::State& state) {
    StudyVariantBench bench(state.range(0) != 0);
    bench::TimeNewestBars(state, bench);
}
BENCHMARK(BM_StudyVariantNewestBar)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
