#pragma once

// The structure of the trading days on an intraday chart: a vertical line where each day begins,
// horizontal lines at the previous days' closes with their prices beside them, vertical lines at
// every hour step, vertical lines where the European and US markets open, and the steps between
// consecutive day opens; for the newest day also the price grid. Drawn into a freshly built chart,
// from the grid-line state the chart settings loaded.

#include <cstdint>

namespace zentor {

class ChartWindow;
struct ChartGridLines;

// The colour of the c-th open or close line, newest first: the five per-day colours from 5 down
// to 1, then the colour of older days.
std::int32_t DayLineColour(const ChartGridLines& grid, bool closeLine, int count);

// Walks the bars from the newest to the oldest and draws, at every day boundary, the close, open,
// hourly, trade-zone and open-pulse lines that are switched on. Nothing at all unless one of the
// open, close, hourly or emboss lines is on.
void DrawPriceLines(ChartWindow& window);

}  // namespace zentor
