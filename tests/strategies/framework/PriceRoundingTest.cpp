#include "strategies/framework/PriceRounding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace zentor {
namespace {

// The inline roundings must give the full functions' results to the bit, on the values a run
// meets: prices on a tick, their differences and middles (exact half cents among them), averages
// of them, values next to a half on either side, signs, zeros, huge values and the non-numbers.
std::vector<double> values() {
    std::vector<double> v = {0.0,     -0.0,    0.005,   -0.005,   0.015,   2.675,   -2.675,  1.005,
                             1.015,   0.125,   10.125,  -10.125,  1e13,    4.5e13,  3.9e13,  1e15,
                             -1e15,   1e300,   -987654321.0,      std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    std::uint32_t state = 7;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
    };
    for (int i = 0; i < 20000; ++i) {
        const double a = std::round((100 + next() * 30000) * 20) / 20;  // a price on a 0.05 tick
        const double b = std::round((100 + next() * 30000) * 20) / 20;
        v.push_back(a);
        v.push_back(a - b);
        v.push_back((a + b) / 2);
        v.push_back((a + b) / 2 + std::round(next() * 1000) / 100);
        v.push_back((13 * a + b) / 14);
        v.push_back(std::nextafter((a + b) / 2, 0.0));
        v.push_back(std::nextafter((a + b) / 2, 1e300));
        v.push_back(-(a + b) / 2);
        v.push_back(a * 1e-3 + 0.005);
    }
    return v;
}

bool same(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

TEST(PriceRoundingTest, InlineRoundingsGiveTheFullFunctionsResults) {
    for (const double x : values()) {
        EXPECT_TRUE(same(price::roundHalfEven2(x), basic::roundHalfEven(x, 2)))
            << "roundHalfEven of " << std::hexfloat << x;
        EXPECT_TRUE(same(price::patternRound2(x), PatternRound(x, 2))) << "PatternRound of " << std::hexfloat << x;
    }
}

}  // namespace
}  // namespace zentor
