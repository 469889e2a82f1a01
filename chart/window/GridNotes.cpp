/*
 * Copies a window's own grid-line settings between its look members and the plain values a dialog
 * edits. Reading turns the integer check flags into booleans, and writing turns them back and then
 * asks for a rebuild, which is what makes new values show on the chart.
 */
#include "chart/window/GridNotes.h"

#include "chart/window/ChartWindow.h"

namespace zentor {

// Any nonzero flag reads as ticked, so a stored 2 comes back from a read and write as 1. The open
// line lives in the members named Emboss.
GridNoteValues ReadGridNotes(const ChartLook& look) {
    GridNoteValues v;
    v.custom = look.dbGridNoteCustom;
    v.priceGrid = look.dbGridNoteChkPrcGridLine != 0;
    v.hourlyGrid = look.dbGridNoteChkHourlyLine != 0;
    v.minuteGrid = look.dbGridNoteChkMintLine != 0;
    v.openLine = look.dbGridNoteChkEmbossLine != 0;
    v.priceGridOption = look.dbGridNotecboPrcGridLineOpt;
    v.hourlyOption = look.dbGridNotecboHourlyLineOpt;
    v.minuteOption = look.dbGridNotecboMintLineOpt;
    v.openLineColour = look.dbGridNotecEmbossLineColor;
    v.minuteColour = look.dbGridNotecMintLineColor;
    v.priceGridValue = look.dbGridNotetxtPrcGridVal;
    return v;
}

void WriteGridNotes(ChartWindow& window, const GridNoteValues& v) {
    ChartLook& look = window.look;
    look.dbGridNoteCustom = v.custom;
    look.dbGridNoteChkPrcGridLine = v.priceGrid ? 1 : 0;
    look.dbGridNoteChkHourlyLine = v.hourlyGrid ? 1 : 0;
    look.dbGridNoteChkMintLine = v.minuteGrid ? 1 : 0;
    look.dbGridNoteChkEmbossLine = v.openLine ? 1 : 0;
    look.dbGridNotecboPrcGridLineOpt = v.priceGridOption;
    look.dbGridNotecboHourlyLineOpt = v.hourlyOption;
    look.dbGridNotecboMintLineOpt = v.minuteOption;
    look.dbGridNotecEmbossLineColor = v.openLineColour;
    look.dbGridNotetxtPrcGridVal = v.priceGridValue;
    look.dbGridNotecMintLineColor = v.minuteColour;
    // Set last, once all values are in place, so the rebuild finds the complete set.
    window.requests.ReqChartReLoading = true;
}

}  // namespace zentor
