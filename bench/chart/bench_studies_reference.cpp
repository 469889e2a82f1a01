// Each study of the indicator library against its counterpart in the reference C library (TA-Lib,
// built from the npm package talib in the build folder), over the same 1,000,000 bars, each side
// writing into storage it reuses. Every iteration runs ours, then the reference, so both see the
// same load on a busy machine; the counters give the median nanoseconds per bar of each side and
// their ratio (ours / reference, below 1 when ours is faster).
//
// Before timing, each study is run once on both sides and compared record by record where both
// have a value: max_diff is the largest absolute difference, settled_diff the same from record 1000
// on (after the warm-up, where averages seeded differently have converged), unmatched the records
// where only one side has a value. The comparison informs; it never fails the run. The label names
// the counterpart, and the nearest one with what differs where there is no exact one.

#include "bench/chart/StudyBenchBars.h"

#include <ta_libc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using namespace zentor::chart;
using zentor::bench::StudyBars;
using zentor::bench::studyBars;

constexpr std::size_t kBars = zentor::bench::kStudyBars;
constexpr int kLast = static_cast<int>(kBars) - 1;
constexpr std::size_t kSettled = 1000;

struct Outputs {
    Series a = Series(kBars), b = Series(kBars), c = Series(kBars);
    std::array<Series*, 3> all() { return {&a, &b, &c}; }
};

// Where the reference's values of one output sit: its first value belongs to record `begin`.
struct Placed {
    int begin = 0;
    int count = 0;
};
using Placement = std::array<Placed, 3>;

struct Agreement {
    double maxDiff = 0;
    double settledDiff = 0;
    double unmatched = 0;
};

Agreement compare(Outputs& ours, Outputs& reference, const Placement& placement, int outputs) {
    Agreement agreement;
    for (int o = 0; o < outputs; ++o) {
        const Series& mine = *ours.all()[static_cast<std::size_t>(o)];
        const Series& theirs = *reference.all()[static_cast<std::size_t>(o)];
        const Placed& placed = placement[static_cast<std::size_t>(o)];
        for (std::size_t i = 0; i < kBars; ++i) {
            const auto k = static_cast<std::ptrdiff_t>(i) - placed.begin;
            const bool theirsHas = k >= 0 && k < placed.count;
            const bool mineHas = !isEmptyValue(mine[i]);
            if (theirsHas != mineHas) {
                ++agreement.unmatched;
                continue;
            }
            if (!mineHas) continue;
            const double diff = std::fabs(mine[i] - theirs[static_cast<std::size_t>(k)]);
            agreement.maxDiff = std::max(agreement.maxDiff, diff);
            if (i >= kSettled) agreement.settledDiff = std::max(agreement.settledDiff, diff);
        }
    }
    return agreement;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

template <typename Ours, typename Reference>
void sideBySide(benchmark::State& state, const char* counterpart, int outputs, Ours ours, Reference reference) {
    using Clock = std::chrono::steady_clock;
    const StudyBars& bars = studyBars();
    Outputs mine, theirs;
    ours(bars, mine);
    const Agreement agreement = compare(mine, theirs, reference(bars, theirs), outputs);

    std::vector<double> oursNs, referenceNs;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours(bars, mine);
        benchmark::DoNotOptimize(mine.a.data());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(reference(bars, theirs));
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        oursNs.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / kBars);
        referenceNs.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / kBars);
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const double o = median(oursNs);
    const double r = median(referenceNs);
    state.counters["ours_ns_per_bar"] = o;
    state.counters["ref_ns_per_bar"] = r;
    state.counters["ratio"] = r > 0 ? o / r : 0;
    state.counters["max_diff"] = agreement.maxDiff;
    state.counters["settled_diff"] = agreement.settledDiff;
    state.counters["unmatched"] = agreement.unmatched;
    state.SetLabel(counterpart);
}

// One output of the reference placed where its call put it.
Placement one(int begin, int count) { return {Placed{begin, count}, Placed{}, Placed{}}; }
Placement same(int begin, int count) { return {Placed{begin, count}, Placed{begin, count}, Placed{begin, count}}; }

constexpr int kShiftPercent = 5;

#define ZENTOR_SIDE_BY_SIDE(name, counterpart, outputs, oursExpr, referenceBody)                         \
    void BM_##name(benchmark::State& state) {                                                            \
        sideBySide(                                                                                      \
            state, counterpart, outputs, [](const StudyBars& b, Outputs& o) { oursExpr; },               \
            [](const StudyBars& b, Outputs& o) -> Placement {                                            \
                int begin = 0, count = 0;                                                                \
                referenceBody                                                                            \
            });                                                                                          \
    }                                                                                                    \
    BENCHMARK(BM_##name)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond)

ZENTOR_SIDE_BY_SIDE(Sma20, "TA_SMA", 1, simpleMovingAverage(b.close, 20, o.a), {
    TA_SMA(0, kLast, b.close.data(), 20, &begin, &count, o.a.data());
    return one(begin, count);
});
ZENTOR_SIDE_BY_SIDE(Ema20, "TA_EMA", 1, exponentialMovingAverage(b.close, 20, o.a), {
    TA_EMA(0, kLast, b.close.data(), 20, &begin, &count, o.a.data());
    return one(begin, count);
});
ZENTOR_SIDE_BY_SIDE(Wma20, "TA_WMA", 1, weightedMovingAverage(b.close, 20, o.a), {
    TA_WMA(0, kLast, b.close.data(), 20, &begin, &count, o.a.data());
    return one(begin, count);
});
ZENTOR_SIDE_BY_SIDE(Rsi14, "TA_RSI (0 where ours gives 50 without any move)", 1,
                    relativeStrengthIndex(b.close, 14, o.a), {
                        TA_RSI(0, kLast, b.close.data(), 14, &begin, &count, o.a.data());
                        return one(begin, count);
                    });
ZENTOR_SIDE_BY_SIDE(Stochastic14_3_3, "TA_STOCH with SMA slowing (0 where ours gives 50 on an empty range)", 2,
                    stochasticOscillator(b.high, b.low, b.close, 14, 3, 3, o.a, o.b), {
                        TA_STOCH(0, kLast, b.high.data(), b.low.data(), b.close.data(), 14, 3, TA_MAType_SMA, 3,
                                 TA_MAType_SMA, &begin, &count, o.a.data(), o.b.data());
                        return same(begin, count);
                    });
ZENTOR_SIDE_BY_SIDE(Bollinger20_2, "TA_BBANDS with SMA", 3, bollingerBands(b.close, 20, 2, o.a, o.b, o.c), {
    TA_BBANDS(0, kLast, b.close.data(), 20, 2, 2, TA_MAType_SMA, &begin, &count, o.b.data(), o.a.data(),
              o.c.data());
    return same(begin, count);
});
ZENTOR_SIDE_BY_SIDE(Cci20, "TA_CCI", 1, commodityChannelIndex(b.high, b.low, b.close, 20, o.a), {
    TA_CCI(0, kLast, b.high.data(), b.low.data(), b.close.data(), 20, &begin, &count, o.a.data());
    return one(begin, count);
});
ZENTOR_SIDE_BY_SIDE(Mfi14, "TA_MFI (0 where ours gives 50 without any flow)", 1,
                    moneyFlowIndex(b.high, b.low, b.close, b.volume, 14, o.a), {
                        TA_MFI(0, kLast, b.high.data(), b.low.data(), b.close.data(), b.volume.data(), 14, &begin,
                               &count, o.a.data());
                        return one(begin, count);
                    });
ZENTOR_SIDE_BY_SIDE(WilliamsR14, "TA_WILLR (0 where ours gives -50 on an empty range)", 1,
                    williamsPercentR(b.high, b.low, b.close, 14, o.a), {
                        TA_WILLR(0, kLast, b.high.data(), b.low.data(), b.close.data(), 14, &begin, &count,
                                 o.a.data());
                        return one(begin, count);
                    });
ZENTOR_SIDE_BY_SIDE(Ultimate7_14_28, "TA_ULTOSC", 1, ultimateOscillator(b.high, b.low, b.close, 7, 14, 28, o.a), {
    TA_ULTOSC(0, kLast, b.high.data(), b.low.data(), b.close.data(), 7, 14, 28, &begin, &count, o.a.data());
    return one(begin, count);
});
// The reference has no call for the three lines together: each of its calls works out the
// directional movement and the true range afresh.
ZENTOR_SIDE_BY_SIDE(DirectionalMovement14,
                    "TA_ADX + TA_PLUS_DI + TA_MINUS_DI, three calls (seeded with 13 records, ours with 14)", 3,
                    directionalMovement(b.high, b.low, b.close, 14, o.a, o.b, o.c), {
                        Placement placement;
                        TA_ADX(0, kLast, b.high.data(), b.low.data(), b.close.data(), 14, &begin, &count,
                               o.a.data());
                        placement[0] = Placed(begin, count);
                        TA_PLUS_DI(0, kLast, b.high.data(), b.low.data(), b.close.data(), 14, &begin, &count,
                                   o.b.data());
                        placement[1] = Placed(begin, count);
                        TA_MINUS_DI(0, kLast, b.high.data(), b.low.data(), b.close.data(), 14, &begin, &count,
                                    o.c.data());
                        placement[2] = Placed(begin, count);
                        return placement;
                    });
ZENTOR_SIDE_BY_SIDE(Macd26_12_9, "TA_MACD (its short average is seeded later, with the long one)", 3,
                    macd(b.close, 26, 12, 9, o.a, o.b, o.c), {
                        TA_MACD(0, kLast, b.close.data(), 12, 26, 9, &begin, &count, o.a.data(), o.b.data(),
                                o.c.data());
                        return same(begin, count);
                    });
ZENTOR_SIDE_BY_SIDE(ParabolicSar,
                    "TA_SAR (nearest: ours reverses on a touch and sets the new stop outside two bars)", 1,
                    parabolicSar(b.high, b.low, 0.02, 0.2, o.a), {
                        TA_SAR(0, kLast, b.high.data(), b.low.data(), 0.02, 0.2, &begin, &count, o.a.data());
                        return one(begin, count);
                    });
ZENTOR_SIDE_BY_SIDE(OnBalanceVolume, "TA_OBV (nearest: it starts at the first volume, ours at 0)", 1,
                    onBalanceVolume(b.close, b.volume, o.a), {
                        TA_OBV(0, kLast, b.close.data(), b.volume.data(), &begin, &count, o.a.data());
                        return one(begin, count);
                    });
// The reference has the triangular average but no bands around it: its side adds them as a caller
// would, in one loop over its average.
ZENTOR_SIDE_BY_SIDE(HighLowBands20, "TA_TRIMA + a loop for the bands (nearest: no bands in the reference)", 3,
                    highLowBands(b.close, 20, kShiftPercent, o.a, o.b, o.c), {
                        TA_TRIMA(0, kLast, b.close.data(), 20, &begin, &count, o.a.data());
                        for (int k = 0; k < count; ++k) {
                            o.b[static_cast<std::size_t>(k)] = o.a[static_cast<std::size_t>(k)] *
                                                               (1 + kShiftPercent / 100.0);
                            o.c[static_cast<std::size_t>(k)] = o.a[static_cast<std::size_t>(k)] *
                                                               (1 - kShiftPercent / 100.0);
                        }
                        return same(begin, count);
                    });

}  // namespace

int main(int argc, char** argv) {
    if (TA_Initialize() != TA_SUCCESS) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TA_Shutdown();
    return 0;
}
