#pragma once

namespace zentor {

// The grid's alignment settings the monitors' columns use, vertically centred, numbered as the
// grid numbers them (platform/grid), which the logic does not link.
inline constexpr int kAlignLeft = 1;
inline constexpr int kAlignCentre = 4;
inline constexpr int kAlignRight = 7;

}  // namespace zentor
