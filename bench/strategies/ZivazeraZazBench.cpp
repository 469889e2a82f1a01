// Zivazera Zaz, the swing family's heaviest strategy, over the chart of 100,000 one-minute bars:
// the full recompute (band rules, band series, day flags, marks, and with trade support the signal
// list and the swing record on every record) and the newest-bar run of the bar that has just
// closed.

#include "bench/strategies/StrategyBenchChart.h"
#include "strategies/swing/ZivazeraZaz.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zentor;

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
    bench::TimeFullRecompute(state, bench);
}
BENCHMARK(BM_ZivazeraZazFullRecompute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The run of the bar that has just closed (bench::TimeNewestBars).
void BM_ZivazeraZazNewestBar(benchmark::State& state) {
    ZivazeraZazBench bench(state.range(0) != 0);
    bench::TimeNewestBars(state, bench);
}
BENCHMARK(BM_ZivazeraZazNewestBar)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
