// Each study of the indicator library over 1,000,000 bars, in nanoseconds per bar (the ns_per_bar
// counter): what a study costs the chart on a full recompute, without the chart around it.

#include "bench/chart/StudyBenchBars.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zentor::chart;

constexpr std::size_t kBars = zentor::bench::kStudyBars;
using Bars = zentor::bench::StudyBars;

// Each study writes into series sized once, as the chart keeps its study series between
// recomputes.
struct Outputs {
    Series a = Series(kBars), b = Series(kBars), c = Series(kBars);
};

template <typename F>
void perBar(benchmark::State& state, F study) {
    const Bars& b = zentor::bench::studyBars();
    Outputs out;
    for (auto _ : state) {
        study(b, out);
        benchmark::DoNotOptimize(out.a.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBars));
    state.counters["ns_per_bar"] = benchmark::Counter(static_cast<double>(state.iterations() * kBars),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

#define ZENTOR_STUDY(name, expr)                                           \
    void BM_##name(benchmark::State& state) {                              \
        perBar(state, [](const Bars& b, Outputs& o) { expr; });            \
    }                                                                      \
    BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)

ZENTOR_STUDY(Sma20, simpleMovingAverage(b.close, 20, o.a));
ZENTOR_STUDY(Ema20, exponentialMovingAverage(b.close, 20, o.a));
ZENTOR_STUDY(Wma20, weightedMovingAverage(b.close, 20, o.a));
ZENTOR_STUDY(Rsi14, relativeStrengthIndex(b.close, 14, o.a));
ZENTOR_STUDY(Stochastic14_3_3, stochasticOscillator(b.high, b.low, b.close, 14, 3, 3, o.a, o.b));
ZENTOR_STUDY(Bollinger20_2, bollingerBands(b.close, 20, 2, o.a, o.b, o.c));
ZENTOR_STUDY(Cci20, commodityChannelIndex(b.high, b.low, b.close, 20, o.a));
ZENTOR_STUDY(Mfi14, moneyFlowIndex(b.high, b.low, b.close, b.volume, 14, o.a));
ZENTOR_STUDY(WilliamsR14, williamsPercentR(b.high, b.low, b.close, 14, o.a));
ZENTOR_STUDY(Ultimate7_14_28, ultimateOscillator(b.high, b.low, b.close, 7, 14, 28, o.a));
ZENTOR_STUDY(DirectionalMovement14, directionalMovement(b.high, b.low, b.close, 14, o.a, o.b, o.c));
ZENTOR_STUDY(Macd26_12_9, macd(b.close, 26, 12, 9, o.a, o.b, o.c));
ZENTOR_STUDY(ParabolicSar, parabolicSar(b.high, b.low, 0.02, 0.2, o.a));

}  // namespace
