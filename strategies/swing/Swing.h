#pragma once

// Swing (strategy 3, "&Swing Trading"): stop and reverse on the chart's parabolic stop-and-reverse
// study "Parabolic" (the indicator library's, 0.1 step, 0.9 maximum, in the price panel): long
// while the study lies below the close, short while it lies above, a fixed "BUY" or "SELL" mark at
// each change of side. A pair source of the option spreads strategy. No private state: the side
// is StockTrend.

#include "strategies/framework/StrategyChart.h"

#include <cstdint>

namespace zentor {

namespace StrategyIds {
inline constexpr std::int32_t Swing = 3;
}  // namespace StrategyIds

// The key, type and parameters of Swing's study.
namespace SwingStudy {
inline const QString Key = QStringLiteral("Parabolic");
inline constexpr int Type = 17;
inline constexpr double Step = 0.1;
inline constexpr double Maximum = 0.9;
}  // namespace SwingStudy

void SwingStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
