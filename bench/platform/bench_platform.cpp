#include "platform/Basic.h"
#include "platform/DateTime.h"

#include <benchmark/benchmark.h>

// Number formatting and rounding run for every price written to a grid, a settings file or a
// broker request, so their cost matters at feed rates.

static void BM_RoundHalfEven(benchmark::State& state) {
    double v = 101.2345;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zentor::basic::roundHalfEven(v, 2));
        v += 0.0001;
    }
}
BENCHMARK(BM_RoundHalfEven);

static void BM_NumberToText(benchmark::State& state) {
    double v = 24567.05;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zentor::basic::numberToText(v));
        v += 0.05;
    }
}
BENCHMARK(BM_NumberToText);

static void BM_FormatDateTime(benchmark::State& state) {
    zentor::dt::OleDate v = *zentor::dt::fromParts(2026, 12, 13, 9, 15, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(zentor::dt::formatDateTime(v));
        v += 1.0 / 86400.0;
    }
}
BENCHMARK(BM_FormatDateTime);

BENCHMARK_MAIN();
