#pragma once

// Hourly lines and the market-open lines on live ticks: while ticks arrive, a vertical line at the
// newest record every few hours, and once in the life of the window a line at the European and at
// the US market open. Only a tick in the very minute of a line's time draws it.

#include "platform/DateTime.h"

namespace zentor {

class ChartWindow;

// What the window keeps between ticks; written by nothing else.
struct HourlyLineState {
    dt::OleDate NextHourlyLineTime = 0;  // time of day of the next hourly line; 0 until seeded
    bool EuropeZoneDrawn = false;
    bool UsZoneDrawn = false;
};

// The line step of one applied tick with its trade time (yyyymmddhhmmss). Throws on a failure of
// a chart-control call; the live-tick step logs it.
void DrawLiveHourlyLines(ChartWindow& window, HourlyLineState& state, double lastTradeTime);

}  // namespace zentor
