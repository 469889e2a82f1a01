/*
 * Turns the events of a chart control into saved drawings, selection state, an object list and
 * marks on the value scales. After bind has attached the handlers, the control drives them. They
 * share state through the chart window: its editing state holds the active tool, the sides still
 * to draw and the price band, and its object list grows from one call to the next. ScaleReset
 * zeroes the band that ScaleRefit needs, so a reset ends the re-fitting until a positive band is
 * set again. Drawing steps are trapped one by one, so one that throws does not cost the steps
 * after it.
 */
#include "chart/forms/ChartDrawingEvents.h"

#include "base/Trapped.h"
#include "chart/control/ChartFiles.h"
#include "chart/forms/ChartFormsCommon.h"
#include "chart/forms/OrderLines.h"
#include "chart/window/ChartWindow.h"
#include "platform/Clock.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerEntry.h"

#include <QDir>

namespace zentor {

namespace {
constexpr std::chrono::seconds kSelectionPause{5};
const QString kTriangle = QStringLiteral("Triangle");
using chart_forms::kCrosshairs;
using chart_forms::kPen;
// The solid rectangle of the drawing tools goes behind the bars once drawn.
const QString kSolidRectangle = QStringLiteral("Test z-Order Back");
}  // namespace

// Both a folder that cannot be made and an exception from the template writer come back as false,
// so callers need no handler of their own.
bool SaveChartDrawings(ChartWindow& window) {
    const QString scrip = window.scrip.COMP;
    if (scrip.isEmpty()) return false;
    const DataRoot& root = window.services().root;
    try {
        // mkpath also succeeds when the folder is already there, so this stops only when no folder
        // can be had.
        if (!QDir().mkpath(root.templateDir())) return false;
        ChartFiles::SaveObjectTemplate(window.StockChart, ChartFiles::scripDrawingsPath(root, scrip));
        return true;
    } catch (...) {
        return false;
    }
}

// Keeps references and plain pointers and owns none of them: the window, the selection, the
// settings and the pause must outlive this object.
ChartDrawingEvents::ChartDrawingEvents(ChartWindow& window, ChartObjectSelection& selection,
                                       const RobotSettings* robotSettings, std::chrono::milliseconds* tickPause)
    : window_(window), selection_(selection), robotSettings_(robotSettings), tickPause_(tickPause) {}

// The lambdas capture this, so the object must stay alive and at the same address for as long as
// the control can raise events.
void ChartDrawingEvents::bind() {
    auto& events = window_.StockChart.events();
    events.DrawingFinished = [this](const QString& name, int type) { DrawingFinished(name, type); };
    events.DrawingsChanged = [this] { DrawingsChanged(); };
    events.SeriesSelected = [this](const QString& name) { SeriesSelected(name); };
    events.ObjectEnumerated = [this](const QString& name, int number, int kind) {
        ObjectEnumerated(name, number, kind);
    };
    events.ValueScaleDrawn = [this](int panel) { ValueScaleMarks(panel); };
    events.ScaleReset = [this] { ScaleReset(); };
    events.ScaleRefit = [this] { ScaleRefit(); };
}

void ChartDrawingEvents::saveDrawings() { SaveChartDrawings(window_); }

void ChartDrawingEvents::DrawingFinished(const QString& name, int type) {
    ChartEditingState& editing = window_.editing;
    ZentorChartX& chart = window_.StockChart;
    // Saved before the tool is looked at, because the triangle and pen branches return early and
    // would otherwise leave the finished line out of the file.
    RunTrapped([&] { saveDrawings(); });
    // The count covers the side just finished. With 3, the first finish starts side two and leaves
    // 2, the second starts side three and leaves 1, and the third falls through to end the drawing
    // mode.
    if (editing.mStudieButtonName == kTriangle && editing.mStudieButtonCount > 1) {
        // The tool drew the first side; the second and third follow from here.
        RunTrapped([&] { chart.AddUserTrendLine(QStringLiteral("Trend Line")); });
        // Stands outside the trap, so the count falls even when starting the next side threw, and
        // the chain still comes to an end.
        --editing.mStudieButtonCount;
        return;
    }
    // Returns with UserEditing untouched, so the drawing mode goes on between the connected lines.
    if (editing.mStudieButtonName == kPen) {
        RunTrapped([&] { chart.AddUserTrendLine(QStringLiteral("Line")); });
        return;
    }
    RunTrapped([&] { chart.MousePointer = 0; });
    editing.UserEditing = false;
    // A second solid rectangle is placed as "Test z-Order Back 2" (the view never replaces a
    // drawing by a new one of the same name), and goes behind the bars all the same. The control
    // keeps line studies as drawings (504); a line of that name (604) is served as well.
    const bool solid = name == kSolidRectangle || (name.startsWith(kSolidRectangle + QLatin1Char(' ')));
    if (solid && type == 1) {
        // The attribute calls need the kind under which the object is stored, so a line of that
        // name is looked up first and a drawing is assumed otherwise.
        const int kind =
            chart.object(ChartObjectKind::Line, name) ? ChartObjectKind::Line : ChartObjectKind::Drawing;
        RunTrapped([&] { chart.ObjectAttributeB(kind, name, 1); });
        RunTrapped([&] { chart.ObjectAttributeA(kind, name, -1); });
    }
    // The second save puts the attributes set just above into the file; the first one ran before
    // them.
    RunTrapped([&] { saveDrawings(); });
}

void ChartDrawingEvents::DrawingsChanged() {
    RunTrapped([&] { saveDrawings(); });
}

void ChartDrawingEvents::SeriesSelected(const QString& name) {
    selection_.SelectedObjectName = name;
    selection_.SelectedObjectKind = QString::number(ChartObjectKind::IndicatorSeries);
    // Measured on the monotonic clock, so that a selection just before midnight does not hold the
    // chart until the next day.
    RunTrapped([&] {
        // The pause is a point in time, not a length: a clock reading of 100 s gives 105 s, and a
        // later selection moves it on. The live path gets the same value.
        selection_.LiveUpdatePauseUntil = window_.services().clock.monotonic() + kSelectionPause;
        if (tickPause_) *tickPause_ = selection_.LiveUpdatePauseUntil;
    });
}

void ChartDrawingEvents::ObjectEnumerated(const QString& name, int number, int kind) {
    ChartObjectListState& list = window_.objectList;
    // A filter of 0 lets every kind through.
    if (list.ChartObjectFilter != 0 && kind != list.ChartObjectFilter) return;
    if (list.ChartObjectList.empty()) list.ChartObjectList.resize(1);  // entry 0 stays empty
    ++list.ChartObjectCount;
    // The size follows the count, so entries are numbered from 1: the first object raises the
    // count to 1, the list to two entries, and lands at index 1. Count and list must therefore be
    // reset together before a new enumeration.
    list.ChartObjectList.resize(static_cast<std::size_t>(list.ChartObjectCount) + 1);
    ChartObjectEntry& entry = list.ChartObjectList.back();
    entry.Name = name;
    entry.ObjectType = kind;
    entry.Detail = number;
}

void ChartDrawingEvents::ValueScaleMarks(int panel) {
    bool halted = false;
    // An unset hook, or one that throws, leaves halted false and the marks are drawn.
    RunTrapped([&] { halted = appHalted && appHalted(); });
    if (halted) return;
    ZentorChartX& chart = window_.StockChart;
    const ChartEditingState& editing = window_.editing;
    const QString high = window_.PriceSeriesName(".high");
    const QString low = window_.PriceSeriesName(".low");
    const QString close = window_.PriceSeriesName(".close");
    const QString volume = window_.PriceSeriesName(".volume");
    const bool marksOn = chart.BooleanSettings[0];

    if (marksOn && panel == chart.GetPanelBySeriesName(close)) {
        const int last = chart.LastVisibleRecord();
        // With fewer than 50 records on show, the last visible bar's own high and low are marked
        // besides the extremes of the visible range.
        if (chart.DisplayedRecordCount() < 50) {
            RunTrapped([&] { chart.AddValueScaleMark(high, chart.GetValue(high, last)); });
            RunTrapped([&] { chart.AddValueScaleMark(low, chart.GetValue(low, last)); });
        }
        RunTrapped([&] { chart.AddValueScaleMark(high, chart.GetVisibleMaxValue(high)); });
        RunTrapped([&] { chart.AddValueScaleMark(low, chart.GetVisibleMinValue(low)); });
        RunTrapped([&] { chart.AddValueScaleMark(close, chart.GetValue(close, last)); });

        TradeManagerState& table = window_.services().tradeManager;
        const ChartDynamicState& dynamic = window_.dynamic;
        if (table.TradingType == TradingTypes::Automatic) {
            // Without settings the switch counts as off, but a status set in the window's dynamic
            // state still brings its mark.
            const bool trailOn = robotSettings_ && robotSettings_->TrailingStopLossOn;
            const bool targetOn = robotSettings_ && robotSettings_->DynamicTargetOn;
            if (trailOn || dynamic.TrailSL_Status)
                RunTrapped([&] { chart.AddValueScaleMark(close, dynamic.TrailSL_Price); });
            if (targetOn || dynamic.DynamicTGT_Status)
                RunTrapped([&] { chart.AddValueScaleMark(close, dynamic.DynamicTGT_Price); });
        }
        const std::int32_t id = window_.scrip.TradeManagerID;
        // The id is checked before the lookup, so a chart without a valid trade manager entry
        // skips these marks.
        if (id >= 1 && table.isEntryId(id)) {
            const TradeManagerEntry& entry = table.at(id);
            // A price of zero or below gets no mark.
            if (entry.StopLossPrice > 0) RunTrapped([&] { chart.AddValueScaleMark(low, entry.StopLossPrice); });
            if (entry.TargetPrice > 0) RunTrapped([&] { chart.AddValueScaleMark(high, entry.TargetPrice); });
        }
        const QString& moving = editing.tsWhatIsMove;
        // The third test compares the first ten characters, the length of "Horizontal", so
        // whatever follows that word is accepted.
        if (moving == QLatin1String("TARGET") || moving == QLatin1String("STOPLOSS") ||
            moving.left(10) == QLatin1String("Horizontal")) {
            RunTrapped([&] { chart.AddValueScaleMark(close, editing.MousePrice); });
        }
        if (editing.mStudieButtonName == kCrosshairs) {
            RunTrapped([&] { chart.AddValueScaleMark(close, editing.MousePrice); });
        }
    } else if (marksOn && chart.HasSeries(volume) && panel == chart.GetPanelBySeriesName(volume)) {
        RunTrapped([&] { chart.AddValueScaleMark(volume, chart.GetValue(volume, chart.LastVisibleRecord())); });
    }
}

void ChartDrawingEvents::ScaleReset() {
    ZentorChartX& chart = window_.StockChart;
    ChartEditingState& editing = window_.editing;
    // Acts only with the pointer more than one record past the last: with 200 records, 202 passes
    // and 201 does not.
    if (!(editing.MouseRecord > chart.RecordCount() + 1 && editing.ShiftXYScale)) return;
    RunTrapped([&] { chart.ResetValueScale(0); });
    // Read after the reset. Each limit has its own trap, so a failed read keeps that limit's
    // previous value.
    RunTrapped([&] { editing.yaxMaxPrice = chart.GetVisibleMaxValue(chart.Symbol + QStringLiteral(".High")); });
    RunTrapped([&] { editing.yaxMinPrice = chart.GetVisibleMinValue(chart.Symbol + QStringLiteral(".Low")); });
    editing.yaxBandPrice = 0;
}

// The view raises the re-fit from the event loop once the scroll or zoom that moved the visible
// records is over, so the visible extremes are settled without a wait here (a wait on the program's
// clock would also stall a chart whose clock only moves when told).
void ChartDrawingEvents::ScaleRefit() {
    ChartEditingState& editing = window_.editing;
    // Written as a negated test, so a band that is not a number is turned away along with zero and
    // negative ones.
    if (!(editing.yaxBandPrice > 0)) return;
    ZentorChartX& chart = window_.StockChart;
    RunTrapped([&] {
        const double h = chart.GetVisibleMaxValue(chart.Symbol + QStringLiteral(".High"));
        const double l = chart.GetVisibleMinValue(chart.Symbol + QStringLiteral(".Low"));
        // The band is added at both ends: a visible high of 110, a low of 100 and a band of 5 fix
        // the scale from 95 to 115. If either extreme is not positive, the scale stays as it is.
        if (h > 0 && l > 0) chart.FixValueScale(0, h + editing.yaxBandPrice, l - editing.yaxBandPrice);
    });
}

}  // namespace zentor
