#pragma once

// The band box the band procedures draw: four straight lines in the price panel, the top edge
// "H1", the bottom edge "H2" and the vertical edges "V1" (at record `from`) and "V2" (at record
// `to`), each keyed by its name followed by the decimal text of `keyRecord`. The line colour is set
// before the group and stays set; the lines are added in the order H1, H2, V1, V2 and then made
// unselectable in the same order.

#include "strategies/framework/StrategyChart.h"

#include <cstdint>

namespace zentor {

namespace BandColours {
inline constexpr std::uint32_t White = 0xFFFFFF;
inline constexpr std::uint32_t Cyan = 0xFFFF00;     // Windows colour value: blue and green
inline constexpr std::uint32_t Magenta = 0xFF00FF;  // blue and red
inline constexpr std::uint32_t Blue = 0xFF0000;
}  // namespace BandColours

void DrawBandBox(StrategyChart& c, std::uint32_t colour, int from, int to, double top, double bottom, int keyRecord);

// Removes the four lines of the box keyed by `keyRecord`.
void RemoveBandBox(StrategyChart& c, int keyRecord);

}  // namespace zentor
