#pragma once

// The grid fillers of the movers window, one per tab: each writes one grid row per record of the
// sorted list (the scrip's name and price, the tab's low and high, the change in rupees and in per
// cent with a rise, fall or no-change mark, a volume or range column and the symbol number), and
// the three gainers-and-losers fillers stop at the first record that is not on their grid's side of
// zero. A filler clears nothing: the tab's layout has already been applied to the grid.

#include "movers/MoversGrid.h"

#include <cstdint>
#include <limits>

namespace zentor {

class QuoteStore;
class TrackerRecords;

// What a filler works on: the two grids (selector 1 FlxEventTrack1, 0 FlxEventTrack2), the sorted
// list, the quote store and the window's colours. A list of a whole exchange master has a hundred
// thousand rows and more: a filler may be asked for a stretch of its rows only (`firstRow` to
// `lastRow`); the grid's row count and the header are set when the whole list is laid out
// (`layoutRows`), a later call only writes its rows.
struct MoversFillContext {
    MoversGrid& grid1;
    MoversGrid& grid2;
    const TrackerRecords& records;
    const QuoteStore& quotes;
    const MoversColours& colours;
    std::int32_t firstRow = 1;
    std::int32_t lastRow = std::numeric_limits<std::int32_t>::max();
    bool layoutRows = true;
};

namespace MdlSortArray {

// "Changes": every record; grid 1 the day's low, high and range from the quote with the mark of the
// last price against the previous close (rounded to the hundredth), grid 2 the record's week low,
// high and range with the mark of the last price against the week's first open. The header cell of
// column 4 is shaded once before the rows.
void FillTrackerGrid(std::int32_t selector, const MoversFillContext& c);
// "TopGL": the day's low, high (in its general form), change in rupees and per cent (in its general
// form, without "%") and volume.
void FillTrackerTopGL(std::int32_t selector, const MoversFillContext& c);
// "5dTopGL": the record's week low and high, the last price minus the first open and the record's
// value in per cent, the average volume.
void FillTracker5dTopGL(std::int32_t selector, const MoversFillContext& c);
// "52wTopGL": the 52-week low and high, the last price minus the record's 52-week level, the value
// in per cent and "ABOVE" (side 1) or "BELOW" (side 2).
void FillTrackerAboveBelow(std::int32_t selector, const MoversFillContext& c);

}  // namespace MdlSortArray

}  // namespace zentor
