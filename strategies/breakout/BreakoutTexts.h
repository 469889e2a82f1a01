#pragma once

// Texts and a colour that several breakout strategies write alike: the order type of a day that
// arms neither side (DHL Breakout, HLR), the signal left once a strategy stops trading for the day
// (DHL Reverse, OLY), the key of the entry marker (Open Fire, Time Breakout) and the yellow of
// their idle lines.

#include <QString>
#include <cstdint>

namespace zentor::breakout {

inline const QString kNoTrade = QStringLiteral("NOTRADE");
inline const QString kExitSignal = QStringLiteral("-Exit-");
inline const QString kEntryMarker = QStringLiteral("Entry");
inline constexpr std::int32_t kYellow = 65535;

}  // namespace zentor::breakout
