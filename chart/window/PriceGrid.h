#pragma once

// The price grid: a ladder of horizontal lines around the newest day's open, spaced by a
// percentage of it or by rupees, each labelled at the chart's right edge with its distance from
// the open (and its price when asked). The day lines draw it once per chart build; the labels
// follow the right edge as live ticks add bars.

#include <QString>
#include <cstdint>

namespace zentor {

class ChartWindow;
struct ChartGridLines;

// A number through a display pattern such as "###.00" or "###0.0" and back: rounded to `decimals`
// places with a half going away from zero, decided on 15 significant digits so that binary noise
// (0.15 held as 0.1499...) does not decide.
double PatternRound(double value, int decimals);

// The distance between two levels: `PrcGridVal` percent of the base rounded to 2 decimals (step
// kind 0) or `PrcGridVal` rupees (kind 1); 0 for any other kind.
double PriceGridStep(const ChartGridLines& grid, double base);

// Label texts: the zero line's, and level `level`'s above (up) or below the base.
QString PriceGridZeroLabel(const ChartGridLines& grid, double base);
QString PriceGridLevelLabel(const ChartGridLines& grid, int level, double price, bool up);

// Draws the ladder around `base` (the grid step of the day lines): "PRCGRID+0", "PRCGRID+" l and
// "PRCGRID-" l, with the labels "PRCGRIDTEXT" 1, 2, 3, ...; levels go on until a pair lies wholly
// outside the visible prices, at most 99 pairs. Sets `PrcGridBasePrice` and `PrcGridTextCount`.
void DrawPriceGrid(ChartWindow& window, double base);

// Moves every label to one record beyond the last bar; the lines already reach far enough.
void DrawPriceGridText(ChartWindow& window);

}  // namespace zentor
