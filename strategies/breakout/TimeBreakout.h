#pragma once

// Time Breakout (strategy 2, "TimeBrkout"): the break of a band laid round one candle of the day,
// the opening candle (the newest bar of the server's date at or before the entry time). Twelve
// breakout types decide which prices form the band and when each side is armed; a price beyond an
// armed side is a BUY or a SELL. It signals reversals only. A full recompute reads the settings,
// clears the day's state and meets the day's bars again one by one (`BreakoutRun::replayDay`), so
// that the band, the sides armed and the break taken are those the live runs reached. The
// option-spreads strategy also runs it as the source of its signals (no alert, no order then).

#include "strategies/framework/StrategyChart.h"

namespace zentor {

// Breakout types (sOpenFire_BreakOutType).
namespace TimeBreakoutTypes {
inline constexpr std::int32_t BandBreakout = 0;
inline constexpr std::int32_t InsideBand = 1;
inline constexpr std::int32_t CandleHL = 2;
inline constexpr std::int32_t CandleHLPro = 3;
inline constexpr std::int32_t CandleHLCB = 4;
inline constexpr std::int32_t CandleO2T = 5;
inline constexpr std::int32_t CandleO2CPro = 6;
inline constexpr std::int32_t CandleO2CC = 7;
inline constexpr std::int32_t CandleO2COC = 8;
inline constexpr std::int32_t BreakoutC2C = 9;
inline constexpr std::int32_t CandleHLORB = 10;
inline constexpr std::int32_t CandleOHL = 11;
}  // namespace TimeBreakoutTypes

void TimeBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

// The price rounded down (direction 1) or up (2) to the tick of its class (1: 0.05, 2: 0.1, 3: 0.5,
// 4: 1, 5: 10, 6: 20, 7: 50, 8: 100, 9: 200); 0 for any other direction.
double RoundToTickSize(double price, std::int32_t tickClass, std::int32_t direction);

// A delay text as real seconds: "ss", "m:ss" or "h:mm:ss" ("00:00:15" 15, "1:30" 90).
std::int64_t DelaySeconds(const QString& text);

}  // namespace zentor
