#pragma once

// The body of a benchmark program's main once its Qt application object exists (benchmarks that
// fetch over QtNetwork or use timers need one).

#include <benchmark/benchmark.h>

namespace zentor::bench {

inline int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace zentor::bench
