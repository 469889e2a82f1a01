#pragma once

// The candle pattern detection of the candle pattern strategy variant: for loop index i, whether
// the pattern bar (record i - 1) and the setup bar (record i - 2) form one of five two-candle
// patterns (Hammer, Darkcloud, Harami, Engulf, Piercing), the side it points to, whether it is
// confirmed, whether the candle it builds on has a strong body, and whether the bars before the
// setup bar moved into it (the trend check, which also keeps the swing extreme the strategy turns
// into its target).
//
// Plain arithmetic over prices already taken to two decimals; the records before the setup bar
// come through `barAt`, so the rules are tested without a chart.

#include <QString>
#include <cstdint>
#include <functional>

namespace zentor {

// One bar's prices as the detection compares them (two decimals).
struct CandlePrices {
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
};

namespace CandlePatternCodes {
inline constexpr std::int32_t None = 0;
inline constexpr std::int32_t Hammer = 1;
inline constexpr std::int32_t Darkcloud = 2;
inline constexpr std::int32_t Harami = 3;
inline constexpr std::int32_t Engulf = 4;
inline constexpr std::int32_t Piercing = 5;
}  // namespace CandlePatternCodes

namespace CandlePatternDirections {
inline constexpr std::int32_t None = 0;
inline constexpr std::int32_t Buy = 1;
inline constexpr std::int32_t Sell = 2;
}  // namespace CandlePatternDirections

// The outcome of one pass.
struct CandlePatternResult {
    std::int32_t code = CandlePatternCodes::None;
    std::int32_t direction = CandlePatternDirections::None;
    QString context;  // "UP" (a rise into a SELL pattern), "DOWN" (a fall into a BUY one) or empty
    bool confirmed = false;
    bool strong = false;  // the candle the pattern builds on has a strong body
    double body = 0;      // that candle's body, which scales the trend check
    bool trendPassed = false;

    // The pass gives the strategy a signal.
    bool signal() const {
        return code != CandlePatternCodes::None && direction != CandlePatternDirections::None && confirmed &&
               trendPassed;
    }
};

// Reads a record's prices (two decimals); record 0 and below read as the chart reads them.
using CandleBarReader = std::function<CandlePrices(std::int32_t record)>;

// One pass for loop index `i` over the pattern bar and the setup bar. The trend check walks back
// from record i - 2 through `barAt` and writes the swing extreme into `swingPrice`
// (`CndlSwingPrice`) while the walk goes on.
CandlePatternResult DetectCandlePattern(std::int32_t i, const CandlePrices& pattern, const CandlePrices& setup,
                                        const CandleBarReader& barAt, double& swingPrice);

// Test B of a candle: strong when its body is above 0 and each shadow (0 counting as 0.1) is less
// than half the body.
bool CandleHasStrongBody(const CandlePrices& candle);

}  // namespace zentor
