#pragma once

// The ATR parameters of the dynamic trend variants, one pair per chart window: the Dynamic V0 and
// the Dynamic system strategies read the same two members (set to 21 and 1.5 at every full
// recompute). They start at those values, so that a newest-bar run before any full recompute
// never divides by a period of 0.

#include "strategies/framework/StrategyChart.h"
#include "strategies/variants/VariantFrame.h"

#include <cstdint>

namespace zentor {

struct DynamicAtrParameters final : StrategyMemory {
    static constexpr std::int32_t kPeriod = 21;
    static constexpr double kMultiplier = 1.5;

    std::int32_t sDyn_ATRPeriod = kPeriod;
    double sDyn_ATRMultiplier = kMultiplier;
};

inline DynamicAtrParameters& DynamicAtrParametersOf(ChartStrategyState& state) {
    return state.Own<DynamicAtrParameters>(VariantSlots::DynamicAtr);
}

}  // namespace zentor
