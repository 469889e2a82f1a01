// Each study of the indicator library over 1,000,000 bars, in nanoseconds per bar (the ns_per_bar
// counter): what a study costs the chart on a full recompute, without the chart around it.

#include "chart/control/indicators/Indicators.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using namespace zentor::chart;

constexpr std::size_t kBars = 1000000;

// A seeded random walk of bars on a 0.05 tick.
struct Bars {
    Series high, low, close, volume;
    Bars() {
        std::mt19937 random(20261213);
        std::normal_distribution<double> move(0.0, 1.2);
        std::normal_distribution<double> wick(0.0, 0.6);
        std::uniform_int_distribution<int> lots(1, 500);
        auto tick = [](double p) { return std::round(p * 20) / 20; };
        double last = 20000;
        for (std::size_t i = 0; i < kBars; ++i) {
            const double open = last;
            last = tick(open + move(random));
            high.push_back(tick(std::max(open, last) + std::fabs(wick(random))));
            low.push_back(tick(std::min(open, last) - std::fabs(wick(random))));
            close.push_back(last);
            volume.push_back(lots(random) * 50.0);
        }
    }
};

const Bars& bars() {
    static const Bars b;
    return b;
}

// Each study writes into series sized once, as the chart keeps its study series between
// recomputes.
struct Outputs {
    Series a = Series(kBars), b = Series(kBars), c = Series(kBars);
};

template <typename F>
void perBar(benchmark::State& state, F study) {
    const Bars& b = bars();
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
