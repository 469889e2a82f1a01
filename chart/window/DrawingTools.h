#pragma once

// The drawing tools of the studies toolbar and the Insert menu as tables, and what picking one does
// to the active chart window, without widgets. Both start from the same common steps (no tool
// marker, the cross pointer, no crosshairs, the trader editing; the toolbar also hands the chart its
// pen colour) and then run the row of the button's key or the item's caption, compared exactly; a
// key or caption without a row does nothing more. Line studies wait in the chart control for the
// trader to place them with the mouse; the chart window's drawing events finish them (triangles and
// the pen chain further lines there).

#include <QString>
#include <QTime>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace zentor {

class ChartWindow;

enum class DrawingToolAction {
    None,              // the colour button, which lies under the pen colour box
    Arrow,             // crosshairs and scale shifting off, the normal pointer, editing over
    Crosshairs,        // crosshairs on
    Pen,               // connected lines named "Line " + the time of day (the toolbar's pen)
    PenMenu,           // the same, the first line named "My Trend Line" + the trend lines' count
    VerticalLine,      // the next click draws a vertical line through its bar
    HorizontalLine,    // the next click draws a horizontal line at its price
    Text,              // a text "My Text" + the count of texts
    LineStudy,         // a line study of `studyType`
    Triangle,          // three chained lines, the first "My Trend Line" + the trend lines' count
    Indicators,        // the indicator picker; the trader stays editing
    IndicatorsMenu,    // the indicator picker; editing over
};

struct DrawingToolButton {
    const char* key;
    const char* tooltip;
    int group;  // 1..7; a separator stands between two groups
    DrawingToolAction action;
    int studyType;         // line studies only, else -1
    const char* fixedKey;  // the study's fixed name, else nullptr (the server clock's time)
};

struct InsertMenuItem {
    int index;            // member of mnuStudies
    const char* caption;  // "-" for a separator
    DrawingToolAction action;
    int studyType;
    const char* fixedKey;
};

extern const std::array<DrawingToolButton, 22> kStudiesToolbarButtons;
extern const std::array<InsertMenuItem, 24> kInsertMenuItems;

const DrawingToolButton* FindStudiesButton(const QString& key);
const InsertMenuItem* FindInsertMenuItem(const QString& caption);

// What a pick needs beyond the chart.
struct DrawingToolContext {
    std::optional<std::uint32_t> penColour;  // the toolbar's pen colour box; none from the menu
    QTime localTime;                         // the computer's time of day (the pen's line names)
    QString serverTimeKey;                   // ServerClock's time of day as text (study names)
    std::function<void()> openIndicatorPicker;  // shown without blocking; empty: not there
    std::function<void()> focusChart;           // keyboard focus to the chart control
};

// The toolbar's button of `key`, the Insert menu's item of `caption`, on `active` (may be null: no
// chart changes, the indicator picker still opens).
void RunStudiesButton(ChartWindow* active, const QString& key, const DrawingToolContext& context);
void RunInsertMenuItem(ChartWindow* active, const QString& caption, const DrawingToolContext& context);

// The pen colour pick: accepted only when it differs from the current pen colour and from the
// chart's background (`chartBack`, none without an active chart).
bool AcceptPenColour(std::uint32_t chosen, std::uint32_t current, std::optional<std::uint32_t> chartBack);

}  // namespace zentor
