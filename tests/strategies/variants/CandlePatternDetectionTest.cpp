// The candle pattern detection: each pattern worked by hand as a table (the pattern bar and the
// setup bar at loop index 10 over a run of five bars into them), the Hammer claiming a pass it does
// not confirm, the bullish setups of patterns 2 to 5 and the Engulf never arming, test B at its
// edge, and the trend check's walk (breaks, counter bars, the final rule, the first records).

#include "strategies/variants/CandlePatternDetection.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentor {
namespace {

namespace Code = CandlePatternCodes;
namespace Dir = CandlePatternDirections;

// Records 1 to 9 of a chart; the walk reads them through `barAt`, record 0 and below as 0.
class CandleBars {
public:
    explicit CandleBars(std::vector<CandlePrices> bars) : bars_(std::move(bars)) {}
    CandlePrices at(std::int32_t r) const {
        if (r < 1 || r > static_cast<std::int32_t>(bars_.size())) return {};
        return bars_[static_cast<std::size_t>(r - 1)];
    }
    CandleBarReader reader() const {
        return [this](std::int32_t r) { return at(r); };
    }
    // The pass for the bar after the last one: pattern bar = last, setup bar = the one before.
    CandlePatternResult detect(double& swing) const {
        const auto n = static_cast<std::int32_t>(bars_.size());
        return DetectCandlePattern(n + 1, at(n), at(n - 1), reader(), swing);
    }

private:
    std::vector<CandlePrices> bars_;
};

// Five bars rising by 2 into the setup bar (record 8), after a falling bar that ends the walk.
std::vector<CandlePrices> risingInto(const CandlePrices& setup, const CandlePrices& pattern) {
    return {{100, 101, 99, 100.5}, {110, 110.2, 108.8, 109}, {89, 91.2, 88.8, 91}, {91, 93.2, 90.8, 93},
            {93, 95.2, 92.8, 95},  {95, 97.2, 94.8, 97},     {97, 99.2, 96.8, 99}, setup, pattern};
}
// Five falling bars into the setup bar, after a rising bar low enough to end the walk.
std::vector<CandlePrices> fallingInto(const CandlePrices& setup, const CandlePrices& pattern) {
    return {{100, 101, 99, 100.5}, {100, 101.2, 99.8, 101}, {107, 107.2, 105.8, 106}, {106, 106.2, 104.8, 105},
            {105, 105.2, 103.8, 104},  {104, 104.2, 102.8, 103}, {103, 103.2, 101.8, 102}, setup, pattern};
}

TEST(CandlePatternDetectionTest, EachPatternWorkedByHand) {
    const struct {
        const char* what;
        std::vector<CandlePrices> bars;
        std::int32_t code, direction;
        const char* context;
        double body, swing;
    } cases[] = {
        // A long lower shadow after a fall; the setup's body (2) is the confirmation's tolerance.
        {"Hammer BUY", fallingInto({102, 102.3, 99.7, 100}, {100, 101, 96, 100.8}), Code::Hammer, Dir::Buy, "DOWN", 2,
         106.2},
        // A long upper shadow after a rise.
        {"Hammer SELL", risingInto({98, 100.3, 97.7, 100}, {100, 104, 99, 99.2}), Code::Hammer, Dir::Sell, "UP", 2,
         90.8},
        // Opens above the setup's close, closes deep into its body above its open.
        {"Darkcloud SELL", risingInto({100, 104.2, 99.8, 104}, {104.5, 105, 101.3, 101.5}), Code::Darkcloud,
         Dir::Sell, "UP", 4, 90.8},
        // Opens and closes inside the setup's body, well below its close.
        {"Harami SELL", risingInto({100, 104.2, 99.8, 104}, {103, 103.2, 100.8, 101}), Code::Harami, Dir::Sell, "UP",
         4, 90.8},
        // Darkcloud without the higher high.
        {"Piercing SELL", risingInto({100, 107, 99.8, 106}, {106.5, 106.8, 101.8, 102}), Code::Piercing, Dir::Sell,
         "UP", 6, 90.8},
    };
    for (const auto& c : cases) {
        double swing = 0;
        const CandlePatternResult r = CandleBars(c.bars).detect(swing);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.direction, c.direction) << c.what;
        EXPECT_EQ(r.context, QLatin1String(c.context)) << c.what;
        EXPECT_TRUE(r.confirmed) << c.what;
        EXPECT_TRUE(r.strong) << c.what;
        EXPECT_DOUBLE_EQ(r.body, c.body) << c.what;
        EXPECT_TRUE(r.trendPassed) << c.what;
        EXPECT_TRUE(r.signal()) << c.what;
        // The extreme of the last bar that continued the walk, not of the bar that ended it.
        EXPECT_DOUBLE_EQ(swing, c.swing) << c.what;
    }
}

TEST(CandlePatternDetectionTest, PassesThatGiveNothing) {
    const struct {
        const char* what;
        std::vector<CandlePrices> bars;
        std::int32_t code;
    } cases[] = {
        // The bullish mirror of the Darkcloud: its reference test never arms a BUY.
        {"bullish Darkcloud", fallingInto({104, 104.2, 99.8, 100}, {99.5, 102.7, 99, 102.5}), Code::None},
        // A bearish engulfing bar: the Engulf never confirms, and the Darkcloud and Piercing
        // confirmations need a close above the setup's open.
        {"bearish Engulf", risingInto({102, 104.2, 101.8, 104}, {104.5, 104.8, 100.5, 101}), Code::None},
        // A Hammer shape over a rising setup bar has no context: it claims the pass unconfirmed,
        // although the pair is a confirmed Darkcloud.
        {"Hammer over a Darkcloud", risingInto({101.2, 101.7, 101.1, 101.6}, {101.9, 101.95, 97, 101.3}),
         Code::Hammer},
        // The Hammer's setup bar is not strong (shadows too long): code and side are cleared.
        {"Hammer, weak setup", fallingInto({102, 104, 96, 100}, {100, 101, 96, 100.8}), Code::None},
        // A close exactly at the middle of the bar's range is no Hammer (and nothing else here).
        {"middle close", fallingInto({102, 102.3, 99.7, 100}, {98.3, 101, 96, 98.5}), Code::None},
    };
    for (const auto& c : cases) {
        double swing = -1;
        const CandlePatternResult r = CandleBars(c.bars).detect(swing);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_FALSE(r.signal()) << c.what;
    }
    double swing = 0;
    const CandlePatternResult hammer = CandleBars(risingInto({101.2, 101.7, 101.1, 101.6}, {101.9, 101.95, 97, 101.3})).detect(swing);
    EXPECT_EQ(hammer.direction, Dir::Buy);
    EXPECT_TRUE(hammer.context.isEmpty());
    EXPECT_FALSE(hammer.confirmed);
}

TEST(CandlePatternDetectionTest, TestBAtTheEdge) {
    // No shadows count 0.1 each: a body of 0.2 is not above twice that, 0.21 is.
    EXPECT_FALSE(CandleHasStrongBody({100, 100.2, 100, 100.2}));
    EXPECT_TRUE(CandleHasStrongBody({100, 100.21, 100, 100.21}));
    EXPECT_FALSE(CandleHasStrongBody({100, 100, 100, 100}));
    EXPECT_TRUE(CandleHasStrongBody({100, 104.2, 99.8, 104}));
    EXPECT_FALSE(CandleHasStrongBody({100, 106, 99.8, 104}));
}

TEST(CandlePatternDetectionTest, HammerSetupWithoutShadowsNeedsAThirdOfTheRange) {
    // Pattern bar range 5: a shadowless setup body of 1.7 is strong, 1.6 is not.
    for (const auto& [setupOpen, strong] : {std::pair{101.7, true}, std::pair{101.6, false}}) {
        double swing = 0;
        const CandlePatternResult r =
            CandleBars(fallingInto({setupOpen, setupOpen, 100, 100}, {100, 101, 96, 100.8})).detect(swing);
        EXPECT_EQ(r.code, strong ? Code::Hammer : Code::None) << setupOpen;
        EXPECT_EQ(r.strong, strong) << setupOpen;
    }
}

// The Darkcloud SELL of the table with the bars before its setup bar changed.
CandlePatternResult darkcloudAfter(const std::vector<CandlePrices>& before, double& swing) {
    std::vector<CandlePrices> bars = before;
    bars.push_back({100, 104.2, 99.8, 104});
    bars.push_back({104.5, 105, 101.3, 101.5});
    return CandleBars(bars).detect(swing);
}

TEST(CandlePatternDetectionTest, TrendCheckWalk) {
    const CandlePrices up1{97, 99.2, 96.8, 99}, up2{95, 97.2, 94.8, 97}, up3{93, 95.2, 92.8, 95},
        up4{91, 93.2, 90.8, 93}, up5{89, 91.2, 88.8, 91};
    const CandlePrices above{110, 110.2, 108.8, 109};  // its body above the guard ends the walk
    const CandlePrices counter{92, 92.5, 90.5, 91};     // a falling bar below the guard: a counter bar
    const struct {
        const char* what;
        std::vector<CandlePrices> before;  // records 1 .. 7 (or fewer)
        bool passed;
    } cases[] = {
        {"break at the first record", {up5, up4, up3, up2, up1, above, above}, false},
        {"break after four records", {up5, up4, up3, above, up3, up2, up1}, false},
        {"break after five records", {up5, above, up5, up4, up3, up2, up1}, true},
        {"one counter bar, break at six", {up5, above, up5, counter, up3, up2, up1}, false},
        // Near the first records the walk ends at record 0 with what it had: no size test.
        {"short run from record 1", {up3, up2, up1}, true},
    };
    for (const auto& c : cases) {
        double swing = 0;
        const CandlePatternResult r = darkcloudAfter(c.before, swing);
        EXPECT_EQ(r.code, Code::Darkcloud) << c.what;
        EXPECT_EQ(r.trendPassed, c.passed) << c.what;
    }
}

TEST(CandlePatternDetectionTest, FinalRuleAfterElevenRecords) {
    // Fourteen rising bars before the setup bar: records i - 2 down to i - 12 all continue the walk.
    std::vector<CandlePrices> before;
    for (int k = 0; k < 14; ++k) {
        const double o = 70 + 2 * k;
        before.push_back({o, o + 2.2, o - 0.2, o + 2});
    }
    double swing = 0;
    std::vector<CandlePrices> bars = before;
    bars.push_back({98, 104.2, 97.8, 104});
    bars.push_back({104.5, 105, 100.3, 100.5});
    const CandlePatternResult r = CandleBars(bars).detect(swing);
    EXPECT_EQ(r.code, Code::Darkcloud);
    // Four bodies (24) below the run from the lowest low of record 5 (77.8) to the setup's high.
    EXPECT_TRUE(r.trendPassed);
    EXPECT_DOUBLE_EQ(swing, 77.8);
}

}  // namespace
}  // namespace zentor
