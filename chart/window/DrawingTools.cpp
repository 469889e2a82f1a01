/*
 * Turns a picked toolbar key or menu caption into changes on the active chart window. Two constant
 * tables map keys and captions to an action, a study type and an optional fixed name; the two Run
 * functions look up the row and hand its fields to one shared routine. That routine first puts
 * pointer, crosshairs and editing state into a common starting condition, then a switch adds the
 * tool's own steps, some of which undo part of that condition. What a later mouse click should do
 * is left behind in the window's editing state, mainly as a button name. Chart calls are trapped
 * in small groups, so the state after a failing call is still set.
 */
#include "chart/window/DrawingTools.h"

#include "base/Trapped.h"
#include "chart/control/LineStudies.h"
#include "chart/window/ChartWindow.h"

#include <algorithm>

namespace zentor {

namespace {
using Tool = DrawingToolAction;
namespace ls = LineStudy;
// Shared by the toolbar row and the menu row so that both start the study under the same name. It
// replaces the time-based name other line studies get.
constexpr const char* kSolidRectangle = "Test z-Order Back";
}  // namespace

// Rows with an action other than LineStudy carry -1, because the study type is read only in that
// case. The solid rectangle has the same study type as the plain one and differs only in its fixed
// name, so dropping that name would make the two rows equal. Keys are matched exactly, so a
// respelled key must change at the caller too.
const std::array<DrawingToolButton, 22> kStudiesToolbarButtons{{
    {"Color", "Color Piker", 1, Tool::None, -1, nullptr},
    {"Arrow", "Arrow", 1, Tool::Arrow, -1, nullptr},
    {"Crosshairs", "Crosshairs", 1, Tool::Crosshairs, -1, nullptr},
    {"Pen", "Pen", 2, Tool::Pen, -1, nullptr},
    {"Vertical_Line", "Vertical Line", 2, Tool::VerticalLine, -1, nullptr},
    {"Horizontal_Line", "Horizontal Line", 2, Tool::HorizontalLine, -1, nullptr},
    {"Text", "Text", 2, Tool::Text, -1, nullptr},
    {"Ellipse", "Ellipse", 3, Tool::LineStudy, ls::Ellipse, nullptr},
    {"Rectangle", "Rectangle", 3, Tool::LineStudy, ls::Rectangle, nullptr},
    {"Solid_Rectangle", "Solid Rectangle", 3, Tool::LineStudy, ls::Rectangle, kSolidRectangle},
    {"Triangle", "Triangle", 3, Tool::Triangle, -1, nullptr},
    {"Gann_Fan", "Gann Fan", 4, Tool::LineStudy, ls::GannFan, nullptr},
    {"Speed_Lines", "Speed Lines", 4, Tool::LineStudy, ls::SpeedLines, nullptr},
    {"Fibonacci_Arcs", "Fibonacci Arcs", 5, Tool::LineStudy, ls::FibonacciArcs, nullptr},
    {"Fibonacci_Fan", "Fibonacci Fan", 5, Tool::LineStudy, ls::FibonacciFan, nullptr},
    {"Fibonacci_Retracements", "Fibonacci Retracements", 5, Tool::LineStudy, ls::FibonacciRetracements,
     nullptr},
    {"Fibonacci_TimeZones", "Fibonacci TimeZones", 5, Tool::LineStudy, ls::FibonacciTimeZones, nullptr},
    {"Tirone_Levels", "Tirone Levels", 6, Tool::LineStudy, ls::TironeLevels, nullptr},
    {"Pivot_Strategies", "Pivot Strategies", 6, Tool::LineStudy, ls::PivotStrategy, nullptr},
    {"Regression_Channel", "Regression Channel", 6, Tool::LineStudy, ls::RegressionChannel, nullptr},
    {"Error_channel", "Error channel", 6, Tool::LineStudy, ls::StandardErrorChannel, nullptr},
    {"Indicators", "Add Indicators", 7, Tool::Indicators, -1, nullptr},
}};

// The menu's vertical and horizontal lines start the same pens as the toolbar's buttons: an item
// that only reset the pointer would look broken to the trader.
const std::array<InsertMenuItem, 24> kInsertMenuItems{{
    {0, "&Indicators", Tool::IndicatorsMenu, -1, nullptr},
    {1, "-", Tool::None, -1, nullptr},
    {2, "&Pen", Tool::PenMenu, -1, nullptr},
    {3, "&Vertical line", Tool::VerticalLine, -1, nullptr},
    {4, "&Horizontal line", Tool::HorizontalLine, -1, nullptr},
    {5, "&Text", Tool::Text, -1, nullptr},
    {6, "-", Tool::None, -1, nullptr},
    {7, "&Ellipse", Tool::LineStudy, ls::Ellipse, nullptr},
    {8, "&Rectangle", Tool::LineStudy, ls::Rectangle, nullptr},
    {9, "&Solid Rectangle", Tool::LineStudy, ls::Rectangle, kSolidRectangle},
    {10, "&Triangle", Tool::Triangle, -1, nullptr},
    {11, "-", Tool::None, -1, nullptr},
    {12, "&Gann Fan", Tool::LineStudy, ls::GannFan, nullptr},
    {13, "&Speed Lines", Tool::LineStudy, ls::SpeedLines, nullptr},
    {14, "-", Tool::None, -1, nullptr},
    {15, "Fibonacci &Arcs", Tool::LineStudy, ls::FibonacciArcs, nullptr},
    {16, "Fibonacci &Fan", Tool::LineStudy, ls::FibonacciFan, nullptr},
    {17, "Fibonacci &Retracements", Tool::LineStudy, ls::FibonacciRetracements, nullptr},
    {18, "Fibonacci &Time Zones", Tool::LineStudy, ls::FibonacciTimeZones, nullptr},
    {19, "-", Tool::None, -1, nullptr},
    {20, "&Tirone Levels", Tool::LineStudy, ls::TironeLevels, nullptr},
    {21, "&Pivot Strategy", Tool::LineStudy, ls::PivotStrategy, nullptr},
    {22, "&Raff Regression Channel", Tool::LineStudy, ls::RegressionChannel, nullptr},
    {23, "&Standard Error channel", Tool::LineStudy, ls::StandardErrorChannel, nullptr},
}};

// The result points into the constant table, so it stays valid and must not be deleted. Case
// counts: "pen" does not find "Pen".
const DrawingToolButton* FindStudiesButton(const QString& key) {
    for (const DrawingToolButton& b : kStudiesToolbarButtons) {
        if (key == QLatin1String(b.key)) return &b;
    }
    return nullptr;
}

const InsertMenuItem* FindInsertMenuItem(const QString& caption) {
    // Five rows share the caption "-", so a separator cannot be told from another by its text. It
    // is answered as not found, which runs the same Tool::None path as an unknown caption.
    if (caption == QLatin1String("-")) return nullptr;
    for (const InsertMenuItem& item : kInsertMenuItems) {
        if (caption == QLatin1String(item.caption)) return &item;
    }
    return nullptr;
}

// With current 255 and background 0, a choice of 255 or 0 is refused and 65280 is accepted.
// Without a background only the current colour is refused.
bool AcceptPenColour(std::uint32_t chosen, std::uint32_t current, std::optional<std::uint32_t> chartBack) {
    return chosen != current && (!chartBack || chosen != *chartBack);
}

namespace {

// An unset callback is skipped, as calling an empty std::function would throw.
void openPicker(const DrawingToolContext& context) {
    RunTrapped([&] {
        if (context.openIndicatorPicker) context.openIndicatorPicker();
    });
}

// Every step on its own: a step that fails is skipped and the next one runs.
void runTool(ChartWindow* w, DrawingToolAction action, int studyType, const char* fixedKey,
             const DrawingToolContext& context, bool toolbar) {
    // This test has to come before the references below, which are bound into the window.
    if (!w) {
        // Without an active chart the indicator picker still opens.
        if (action == Tool::Indicators || action == Tool::IndicatorsMenu) openPicker(context);
        return;
    }
    ZentorChartX& chart = w->StockChart;
    ChartEditingState& editing = w->editing;
    // The name of the tool picked before must go first: several cases below set no name of their
    // own and would otherwise leave the old one in force.
    editing.mStudieButtonName.clear();
    // A drawing still waiting to be placed gives way to the tool picked now.
    chart.clearPendingUserTool();
    // Both settings share one trap, so if the pointer call fails the crosshairs are left as they
    // were. Tools that need another pointer or the crosshairs set them again in their case.
    RunTrapped([&] {
        chart.MousePointer = 2;
        chart.CrossHairs = false;
    });
    editing.UserEditing = true;
    // Done before the switch, so the colour is already set when a case adds its line or study.
    if (toolbar && context.penColour) RunTrapped([&] { chart.LineColor = *context.penColour; });

    // Counts at the moment of the call, before the new line is added: with two lines on the chart
    // the next is named "My Trend Line2". It is called inside the trap, so a failing count also
    // skips the line.
    const auto trendLines = [&] { return QString::number(chart.GetObjectCount(ChartObjectKind::Line)); };
    switch (action) {
        case Tool::None:
            break;
        // Takes back the common steps: pointer 0 instead of 2, and editing false after it was set
        // true above.
        case Tool::Arrow:
            RunTrapped([&] {
                chart.CrossHairs = false;
                chart.MousePointer = 0;
            });
            editing.UserEditing = false;
            editing.ShiftXYScale = false;
            editing.ShiftPriceScale = false;
            break;
        case Tool::Crosshairs:
            RunTrapped([&] {
                chart.CrossHairs = true;
                chart.MousePointer = 0;
            });
            editing.UserEditing = false;
            editing.mStudieButtonName = QStringLiteral("Crosshairs");
            break;
        case Tool::Pen:
            RunTrapped([&] {
                chart.AddUserTrendLine(QStringLiteral("Line ") + context.localTime.toString(QStringLiteral("hh:mm:ss")));
            });
            // Trapped apart from the line above, so the pointer is reset even when adding the line
            // fails.
            RunTrapped([&] { chart.MousePointer = 0; });
            editing.mStudieButtonName = QStringLiteral("Pen");
            editing.UserEditing = true;
            break;
        // Leaves the same button name as the toolbar's pen, so code that reads the name treats
        // both alike; only the first line's name differs.
        case Tool::PenMenu:
            RunTrapped([&] { chart.AddUserTrendLine(QStringLiteral("My Trend Line") + trendLines()); });
            RunTrapped([&] { chart.MousePointer = 0; });
            editing.mStudieButtonName = QStringLiteral("Pen");
            break;
        // No object is added here; the button name is what tells a later click which line to draw.
        case Tool::VerticalLine:
            RunTrapped([&] { chart.MousePointer = 2; });
            editing.mStudieButtonName = QStringLiteral("Pen_Vertical");
            break;
        case Tool::HorizontalLine:
            RunTrapped([&] { chart.MousePointer = 2; });
            editing.mStudieButtonName = QStringLiteral("Pen_Horizontal");
            break;
        case Tool::Text: {
            // The text stands in the middle of the visible bars; the trader drags it into place.
            RunTrapped([&] {
                const QString name =
                    QStringLiteral("My Text") + QString::number(chart.GetObjectCount(ChartObjectKind::Drawing));
                // The visible range is clipped to existing records before it is halved. With first
                // 41, last 100 and 90 records this gives (41 + 90) / 2 = 65 in whole numbers. The
                // inner max keeps the upper limit at 1 or more when there are no records.
                const int record = (std::max(chart.FirstVisibleRecord(), 1) +
                                    std::min(chart.LastVisibleRecord(), std::max(chart.RecordCount(), 1))) /
                                   2;
                // Halfway up panel 0: a range of 100 to 110 puts the text at 105.
                const auto [lo, hi] = chart.panelValueRange(0);
                chart.AddUserDefinedText(0, (lo + hi) / 2, record, name, name);
                chart.Update();
            });
            RunTrapped([&] { chart.MousePointer = 0; });
            RunTrapped([&] {
                if (context.focusChart) context.focusChart();
            });
            break;
        }
        case Tool::LineStudy:
            RunTrapped([&] {
                // A fixed name from the row wins; otherwise the server time text names the study.
                chart.DrawLineStudy(studyType, fixedKey ? QString::fromLatin1(fixedKey) : context.serverTimeKey);
            });
            break;
        case Tool::Triangle:
            RunTrapped([&] { chart.AddUserTrendLine(QStringLiteral("My Trend Line") + trendLines()); });
            editing.mStudieButtonName = QStringLiteral("Triangle");
            // The count stands for the triangle's three sides, of which only the first is started
            // here.
            editing.mStudieButtonCount = 3;
            break;
        case Tool::Indicators:
            RunTrapped([&] { chart.MousePointer = 0; });
            openPicker(context);
            editing.UserEditing = true;
            break;
        // Differs from the toolbar's picker in ending the editing state, and does so before the
        // picker opens.
        case Tool::IndicatorsMenu:
            RunTrapped([&] { chart.MousePointer = 0; });
            editing.UserEditing = false;
            openPicker(context);
            break;
    }
}

}  // namespace

void RunStudiesButton(ChartWindow* active, const QString& key, const DrawingToolContext& context) {
    // A key without a row gives Tool::None, so the common steps still run: the pointer changes,
    // the old tool name is cleared and the pen colour is applied.
    const DrawingToolButton* b = FindStudiesButton(key);
    runTool(active, b ? b->action : Tool::None, b ? b->studyType : -1, b ? b->fixedKey : nullptr, context,
            true);
}

void RunInsertMenuItem(ChartWindow* active, const QString& caption, const DrawingToolContext& context) {
    const InsertMenuItem* item = FindInsertMenuItem(caption);
    // The false keeps the chart's line colour untouched, even if the context carries a pen colour.
    runTool(active, item ? item->action : Tool::None, item ? item->studyType : -1,
            item ? item->fixedKey : nullptr, context, false);
}

}  // namespace zentor
