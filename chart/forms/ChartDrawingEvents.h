#pragma once

// What a chart window does when the trader finishes or changes a drawing, selects a series, when
// the chart control lists its objects, paints its value scales, or resets and re-fits the price
// scale in the chart toolbar's scale-shifting mode. The handlers work on the headless chart window
// and are bound to its chart control's events by `bind`.
//
// - A finished drawing is saved with the scrip's other drawings; a triangle chains its second and
//   third side ("Trend Line"), the pen keeps starting connected lines ("Line") until another tool
//   is picked, and any other drawing ends the drawing mode (normal pointer, editing over).
// - A selected series becomes the chart's selection and holds back live ticks for 5 seconds.
// - The object list is filled one entry per enumerated object that passes its kind filter.
// - The price scale marks the visible extremes, the last close, the trade manager's target and
//   stop loss, the trailing stop loss and dynamic target of automatic trading and the price under
//   the pointer while a line is dragged or the crosshair is on; the volume scale marks the last
//   visible volume.
//
// Every step runs with errors ignored, nothing is logged and no message is shown.

#include <QString>
#include <chrono>
#include <functional>

namespace zentor {

class ChartWindow;
struct ChartObjectSelection;
struct RobotSettings;

// The scrip's drawings into "\Template\" + COMP + ".zvc" (the folder made when missing), through
// the chart control's object template. A chart without a scrip has no drawings file. False when
// the file could not be written; the previous file then stays as it was.
bool SaveChartDrawings(ChartWindow& window);

class ChartDrawingEvents {
public:
    // `tickPause`, when given, is the live path's pause that a series selection also sets;
    // `robotSettings` names the trailing stop loss and dynamic target switches (none: off).
    ChartDrawingEvents(ChartWindow& window, ChartObjectSelection& selection,
                       const RobotSettings* robotSettings = nullptr,
                       std::chrono::milliseconds* tickPause = nullptr);

    // Binds the handlers to the chart control's events.
    void bind();

    void DrawingFinished(const QString& name, int type);
    void DrawingsChanged();
    void SeriesSelected(const QString& name);
    void ObjectEnumerated(const QString& name, int number, int kind);
    void ValueScaleMarks(int panel);
    void ScaleReset();
    void ScaleRefit();

    // AppHalted: the value-scale marks stop once shutdown has begun. Unset: never halted.
    std::function<bool()> appHalted;

private:
    void saveDrawings();

    ChartWindow& window_;
    ChartObjectSelection& selection_;
    const RobotSettings* robotSettings_;
    std::chrono::milliseconds* tickPause_;
};

}  // namespace zentor
