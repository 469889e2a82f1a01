#pragma once

// The swing legs of the dynamic pattern strategy variant. Bar by bar the price is split into legs
// (an up or a down move from a start to an extreme): a bar against the current leg opens a
// confirmation range, and the closes that follow either confirm the leg (its extreme moves to the
// confirming bar) or reverse it (the leg becomes the previous leg and a new one runs from its
// extreme the other way). A bar wholly beyond the leg's extreme that closes against it, and a bar
// that closes against the leg with its whole range beyond the opposite price of the last bar, start
// a new leg at once. The split also gives the two levels the strategy draws.
//
// Plain state over plain prices, compared without tolerance.

#include <cstdint>
#include <utility>

namespace zentor {

namespace PatternLegTrends {
inline constexpr std::int32_t None = 0;
inline constexpr std::int32_t Up = 1;
inline constexpr std::int32_t Down = 2;
}  // namespace PatternLegTrends

// One leg.
struct PatternLeg {
    std::int32_t Trend = PatternLegTrends::None;
    std::int32_t StartRecord = 0;
    double StartPrice = 0;  // a low for an up leg, a high for a down leg
    std::int32_t ExtremeRecord = 0;
    double ExtremePrice = 0;  // the highest high of an up leg, the lowest low of a down leg

    bool operator==(const PatternLeg&) const = default;
};

// The current leg, the two before it and the confirmation range.
struct PatternLegState {
    PatternLeg PtnLeg;
    double PtnLastClose = 0;     // close of the last bar that started, extended or settled the leg
    double PtnLastOpposite = 0;  // that bar's low (up leg) or high (down leg)
    bool PtnRangeOpen = false;
    double PtnRangeTop = 0;
    double PtnRangeBottom = 0;
    PatternLeg PtnPrevLeg;     // the leg that ended last, frozen
    PatternLeg PtnEarlierLeg;  // the one before it

    // One bar, in record order.
    void step(std::int32_t record, double open, double high, double low, double close);

    // The two levels after the step ("DynamicTrend1", "DynamicTrend2"): the close twice while no
    // leg exists.
    std::pair<double, double> levels(double close) const;
};

}  // namespace zentor
