#pragma once

// The short texts inside the Option Spreads strategy's display text: "Pair: " and the paired base
// strategy's short text when the spread type is Pair (5), else "Sprd: " and the spread type's.

#include <QString>
#include <cstdint>

namespace zentor::MdlChart {

// The paired base strategy, by its position in the strategy dialog's pair list (0-13); empty for a
// position without a short text (12, GANNSquare +, and anything outside 0-13).
QString GetStrategyShortName(std::int32_t index);

// The spread type, by its position in the strategy dialog's spread list (0-5); empty outside.
QString GetSpreadShortName(std::int32_t index);

}  // namespace zentor::MdlChart
