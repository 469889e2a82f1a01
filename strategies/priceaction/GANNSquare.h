#pragma once

// GANN Square + (strategy 30, "GANNSquare+"): levels from the square root of the day's open. On
// the first newest-bar run that finds the first bar of the server's day it builds a ladder of
// squares of the open's root stepped by one eighth, keeps the four levels above and the four below
// the open (the steps go on past the usual nineteen when the root leaves fewer above it, so that a
// BUY always has its fourth level), marks the opening bar and draws the three nearest levels on
// each side. Closes breaking upward into a level band open a BUY at that stage, downward a SELL;
// a position exits one buffer behind the highest level it reached, at the fourth level, and back
// in the band around the open (beyond its middle, or after a wait of 15 seconds). The dynamic exit
// of the order manager is on for this chart (never the program's setting). A full run resets and
// meets the day's bars again (`BreakoutRun::replayDay`: each bar's open, low and high, close): the
// ladder, the trend and its level are those the live runs reached, with no mark and no order.

#include "strategies/framework/StrategyChart.h"

#include <array>

namespace zentor {

// The ladder of a day's open: entries 1 to 4 of `up` and `down` hold the levels above and below
// the open, nearest first (entry 0 unused); `buffer` is a quarter of the band between up 1 and
// down 1 (0 when that band cannot be formed).
struct GannLadder {
    std::array<double, 5> up{};
    std::array<double, 5> down{};
    double buffer = 0;
};
GannLadder GannLevels(double dayOpen);

void GANNSquareStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
