/*
 * Draws and removes a rectangle as four separate line objects; both functions build the keys
 * through the same helper, so removal finds just what drawing added.
 */
#include "strategies/variants/BandBox.h"

#include "strategies/framework/ProcedureFrame.h"

namespace zentor {

namespace {

const char* const kBandBoxEdges[] = {"H1", "H2", "V1", "V2"};

// Each name has two characters, so keys of different records cannot collide: edge 2 with record 57
// gives "V157". The index follows the order of kBandBoxEdges.
QString bandBoxKey(int edge, int keyRecord) {
    return QLatin1String(kBandBoxEdges[edge]) + QString::number(keyRecord);
}

}  // namespace

void DrawBandBox(StrategyChart& c, std::uint32_t colour, int from, int to, double top, double bottom, int keyRecord) {
    c.chart.SetLineColor(colour);
    c.chart.DrawLineObject(0, top, from, top, to, bandBoxKey(0, keyRecord));
    c.chart.DrawLineObject(0, bottom, from, bottom, to, bandBoxKey(1, keyRecord));
    c.chart.DrawLineObject(0, top, from, bottom, from, bandBoxKey(2, keyRecord));
    c.chart.DrawLineObject(0, top, to, bottom, to, bandBoxKey(3, keyRecord));
    for (int edge = 0; edge < 4; ++edge) c.chart.ObjectSelectable(FrameObjects::kLine, bandBoxKey(edge, keyRecord), false);
}

void RemoveBandBox(StrategyChart& c, int keyRecord) {
    for (int edge = 0; edge < 4; ++edge) c.chart.RemoveObject(FrameObjects::kLine, bandBoxKey(edge, keyRecord));
}

}  // namespace zentor
