#pragma once

// What the frames' sources share besides the frame rules: the short name of the text type their
// long tables of control names are written with, and the bounds of their number boxes.

#include <QString>

#include <cstdint>
#include <limits>

namespace zentor::params::frames {

using S = QString;

// The largest value a box of a whole-number (Long) setting takes.
inline constexpr double kLongMax = std::numeric_limits<std::int32_t>::max();
// The largest value a box of a price or an amount takes.
inline constexpr double kValueMax = 1e9;

}  // namespace zentor::params::frames
