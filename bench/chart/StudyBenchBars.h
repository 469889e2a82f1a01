#pragma once

// The bars both study benchmarks run over: 1,000,000 records of a seeded random walk on a 0.05
// tick, with volumes in lots of 50.

#include "chart/control/indicators/Indicators.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace zentor::bench {

inline constexpr std::size_t kStudyBars = 1000000;

struct StudyBars {
    chart::Series high, low, close, volume;
    StudyBars() {
        std::mt19937 random(20261213);
        std::normal_distribution<double> move(0.0, 1.2);
        std::normal_distribution<double> wick(0.0, 0.6);
        std::uniform_int_distribution<int> lots(1, 500);
        auto tick = [](double p) { return std::round(p * 20) / 20; };
        double last = 20000;
        for (std::size_t i = 0; i < kStudyBars; ++i) {
            const double open = last;
            last = tick(open + move(random));
            high.push_back(tick(std::max(open, last) + std::fabs(wick(random))));
            low.push_back(tick(std::min(open, last) - std::fabs(wick(random))));
            close.push_back(last);
            volume.push_back(lots(random) * 50.0);
        }
    }
};

inline const StudyBars& studyBars() {
    static const StudyBars bars;
    return bars;
}

}  // namespace zentor::bench
