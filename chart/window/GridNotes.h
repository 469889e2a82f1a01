#pragma once

// A chart window's own grid lines (its dbGridNote* members): the values the grid-properties
// dialog shows and sets. With "Custom" ticked the chart draws its price grid, hourly grid and open
// line from them at every rebuild; with it clear the rebuild puts the "Charts.ini" values back into
// them (GetChartSettings), except the minute grid, which the chart keeps as the trader left it.

#include <QString>
#include <cstdint>

namespace zentor {

class ChartWindow;
struct ChartLook;

struct GridNoteValues {
    bool custom = false;
    bool priceGrid = false;
    bool hourlyGrid = false;
    bool minuteGrid = false;
    bool openLine = false;
    std::int32_t priceGridOption = 0;   // 0 "(%)", 1 "(Rs)"; -1 none chosen
    std::int32_t hourlyOption = 0;      // hours apart - 1; -1 none chosen
    std::int32_t minuteOption = 0;      // 0 "30Min"; -1 none chosen
    std::int32_t openLineColour = 0;    // Windows RGB
    std::int32_t minuteColour = 0;      // Windows RGB
    QString priceGridValue;             // as typed
};

GridNoteValues ReadGridNotes(const ChartLook& look);
// Writes every value (also with "Custom" clear) and asks the chart to rebuild.
void WriteGridNotes(ChartWindow& window, const GridNoteValues& values);

}  // namespace zentor
