#pragma once

// The two-decimal roundings a strategy run applies several times per record, with their common
// case inline: basic::roundHalfEven(x, 2) and PatternRound(x, 2) decide a value that is not near a
// half from the nearest whole number of cents, and only a near-half needs the full functions. The
// inline forms do that same arithmetic (a whole-number floor below 2^62 is exact through a 64-bit
// integer, so no call to the maths library is needed) and hand every other value to the full
// functions, so their results are the full functions' results (a test holds them to that).

#include "chart/window/PriceGrid.h"
#include "platform/Basic.h"

#include <cmath>
#include <cstdint>

namespace zentor::price {

// floor(y) for |y| below 2^62.
inline double wholeFloor(double y) {
    const auto t = static_cast<double>(static_cast<std::int64_t>(y));
    return t > y ? t - 1.0 : t;
}

inline constexpr double kInlineLimit = 4.0e15;  // below both functions' own limits

inline constexpr double kPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// basic::roundHalfEven(value, 2). Prices halved (the middle of a bar on a 0.05 tick) put many
// values on an exact half cent, so the near-half decision for up to 13 digits before the point is
// inline too, step for step as the full function takes it.
inline double roundHalfEven2(double value) {
    const double scaled = value * 100;
    if (!(std::fabs(scaled) < kInlineLimit)) return basic::roundHalfEven(value, 2);  // NaN too
    const double nearest = wholeFloor(scaled + 0.5);
    if (std::fabs(std::fabs(scaled - nearest) - 0.5) > std::fabs(scaled) * 1e-13 + 1e-13) {
        const double result = nearest / 100;
        return result == 0.0 ? 0.0 : result;
    }
    const double k = wholeFloor(scaled);
    const double magnitude = std::fabs(k + 0.5);
    int digits = 0;
    while (digits < 15 && magnitude >= kPowersOfTen[digits]) ++digits;
    if (digits > 13) return basic::roundHalfEven(value, 2);
    const double offset = scaled - (k + 0.5);
    const double bound = 0.5 / kPowersOfTen[15 - digits];
    double rounded;
    if (std::fabs(offset) < bound) {
        const double half = k * 0.5;
        rounded = wholeFloor(half) == half ? k : k + 1.0;
    } else {
        rounded = offset > 0 ? k + 1.0 : k;
    }
    const double result = rounded / 100;
    return result == 0.0 ? 0.0 : result;
}

// PatternRound(value, 2).
inline double patternRound2(double value) {
    const double raw = std::fabs(value) * 100;
    if (raw < kInlineLimit) {
        const double nearest = wholeFloor(raw + 0.5);
        if (std::fabs(std::fabs(raw - nearest) - 0.5) > raw * 1e-13 + 1e-13) return std::copysign(nearest / 100, value);
    }
    return PatternRound(value, 2);
}

}  // namespace zentor::price
