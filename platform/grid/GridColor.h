#pragma once

// Colours as the program stores them: 0x00BBGGRR with red in the low byte. A value with the top bit
// set is a system colour whose low byte is the system colour's index (window, button face, ...);
// it is drawn in the colour the desktop's palette currently gives that role.

#include <QColor>
#include <cstdint>

namespace zentor::grid {

using Colour = std::uint32_t;

inline constexpr Colour kSystemColourFlag = 0x80000000u;
inline constexpr Colour kSysWindow = 0x80000005u;
inline constexpr Colour kSysWindowText = 0x80000008u;
inline constexpr Colour kSysHighlight = 0x8000000Du;
inline constexpr Colour kSysHighlightText = 0x8000000Eu;
inline constexpr Colour kSysButtonFace = 0x8000000Fu;
inline constexpr Colour kSysButtonShadow = 0x80000010u;
inline constexpr Colour kSysGrayText = 0x80000011u;
inline constexpr Colour kSysButtonText = 0x80000012u;

inline bool isSystemColour(Colour colour) { return (colour & kSystemColourFlag) != 0; }

// A system colour becomes the palette's current colour of its role (0x00BBGGRR); any other value
// keeps its low 24 bits.
Colour resolveColour(Colour colour);

QColor toQColor(Colour colour);
Colour fromQColor(const QColor& colour);

}  // namespace zentor::grid
