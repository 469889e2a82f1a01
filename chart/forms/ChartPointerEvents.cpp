/*
 * Turns the chart control's mouse and key events into menu calls, scrolling, zooming, pen lines,
 * scale drags and status text. After bind has hooked the handlers up, PointerMove stores the
 * record, price and bar under the pointer, and the press, release and right-click handlers act on
 * that stored record because their own events carry no position. MouseButtonDown and
 * ShiftPriceScale, in the window's editing state, link a press to the moves that follow it until
 * the release clears them. Where a handler calls keepFirst, the new left edge of the view is also
 * copied into the window's look settings.
 */
#include "chart/forms/ChartPointerEvents.h"

#include "base/Trapped.h"
#include "chart/forms/ChartDrawingEvents.h"
#include "chart/forms/ChartFormsCommon.h"
#include "chart/forms/OrderLines.h"
#include "chart/window/ChartSettings.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"

#include <cmath>

namespace zentor {

namespace {

using chart_forms::kCrosshairs;
using chart_forms::kPen;
const QString kPenVertical = QStringLiteral("Pen_Vertical");
const QString kPenHorizontal = QStringLiteral("Pen_Horizontal");

// Home and End show these records whatever "VisibleRecord" says.
constexpr int kHomeEndRecords = 100;
// A zoom-in step that leaves at most twice this many records in view zooms in 5 more.
constexpr int kSecondZoomThreshold = 30;
constexpr int kSecondZoomRecords = 5;

// Option Spreads runs on these index charts only.
bool optionSpreadsIndex(const SymbolRecord& s) {
    // Both fields must match exactly, case included, so a scrip named NIFTY outside the INDEX
    // industry does not qualify.
    if (s.IndustryName != QLatin1String("INDEX")) return false;
    for (const char* name : {"NIFTY", "BANKNIFTY", "NIFTY 50", "NIFTY BANK"}) {
        if (s.ScripName == QLatin1String(name)) return true;
    }
    return false;
}

}  // namespace

// Formats the absolute value first, so the leading zero can be cut before the sign goes back on:
// 0.5 gives ".50", -0.5 gives "-.50" and 123.456 gives "123.46". A value that rounds to zero, such
// as -0.001, gives ".00" without a minus sign.
QString FormatPriceNoLeadingZero(double value) {
    QString text = QString::number(std::fabs(value), 'f', 2);
    if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
    if (value < 0 && text != QLatin1String(".00")) text.prepend(QLatin1Char('-'));
    return text;
}

QString FormatFigure(double value) {
    QString text = QString::number(value, 'f', 2);
    // A small negative such as -0.001 prints as "-0.00", so the sign of a rounded zero is dropped
    // here.
    if (text == QLatin1String("-0.00")) text = QStringLiteral("0.00");
    return text;
}

QString ChartPointerStatusText(const ChartPointerState& bar) {
    // With high 210, low 200 and close 200 the range is 10 and the text ends in "Cng:10.00
    // [5.00%]". A close of 0 gives 0 percent instead of a division by zero.
    const double range = bar.PointerHigh - bar.PointerLow;
    // The range as a share of the price the bar closed at.
    const double percent = bar.PointerClose != 0 ? range / bar.PointerClose * 100.0 : 0.0;
    return bar.PointerBarTime + QStringLiteral(" | C:") + FormatPriceNoLeadingZero(bar.PointerClose) +
           QStringLiteral(" | O:") + FormatPriceNoLeadingZero(bar.PointerOpen) + QStringLiteral(" | H:") +
           FormatPriceNoLeadingZero(bar.PointerHigh) + QStringLiteral(" | L:") +
           FormatPriceNoLeadingZero(bar.PointerLow) + QStringLiteral(" | V:") +
           QString::number(bar.PointerVolume) + QStringLiteral(" | Cng:") + FormatFigure(range) +
           QStringLiteral(" [") + FormatFigure(percent) + QStringLiteral("%]");
}

ChartPointerEvents::ChartPointerEvents(ChartWindow& window, ChartObjectSelection& selection,
                                       ChartDrawingEvents& drawing, ChartPointerHost& host)
    : window_(window), selection_(selection), drawing_(drawing), host_(host) {}

void ChartPointerEvents::bind() {
    // The handlers capture this object, so it must stay alive and at the same address for as long
    // as the chart can raise events. The context menu hangs on the right button's release; its
    // press only sets the held flag.
    auto& events = window_.StockChart.events();
    events.PointerMoved = [this](int x, int y, int record) { PointerMove(x, y, record); };
    events.LeftButtonDown = [this] { LeftPress(); };
    events.LeftButtonUp = [this] { LeftRelease(); };
    events.RightButtonDown = [this] { RightPress(); };
    events.RightButtonUp = [this] { RightClick(); };
    events.NavigationKey = [this](int code) { NavigationKey(code); };
    events.ZoomKey = [this](int code) { ZoomKey(code); };
}

// A selection counts only when both kind and name are filled, so clearing the kind alone is enough
// to drop it.
bool ChartPointerEvents::selectionPresent() const {
    return !selection_.SelectedObjectKind.isEmpty() && !selection_.SelectedObjectName.isEmpty();
}

// Reads the value back from the control instead of taking the requested one, so it has to run
// after the visible range has been set.
void ChartPointerEvents::keepFirst() { window_.look.FirstVisibleRecord = window_.StockChart.FirstVisibleRecord(); }

void ChartPointerEvents::RightClick() {
    ZentorChartX& chart = window_.StockChart;
    RunTrapped([&] { host_.FillTemplateMenus(); });
    RunTrapped([&] {
        // Starts as false and is passed on outside the inner call, so the host is told "not
        // available" when the symbol lookup does not complete.
        bool available = false;
        RunTrapped([&] { available = optionSpreadsIndex(SymbolOf(window_.services().quotes, window_.scrip.CompCode)); });
        host_.SetOptionSpreadsAvailable(available);
    });
    // This is the record of the last pointer move. With 500 bars justRight is 501: a selection
    // opens the menu with Delete enabled up to record 501, while without one the grid dialog opens
    // from 501 on. Beyond 501 the dialog opens even when something is selected.
    const int pointerRecord = window_.editing.MouseRecord;
    const int justRight = chart.RecordCount() + 1;
    if (pointerRecord <= justRight && selectionPresent()) {
        RunTrapped([&] { host_.EnableDelete(); });
        RunTrapped([&] { host_.ShowContextMenu(); });
    } else if (pointerRecord >= justRight && pointerRecord > 1) {
        RunTrapped([&] { host_.ShowGridNotes(); });
    } else {
        selection_.SelectedObjectKind.clear();
        RunTrapped([&] { host_.ShowContextMenu(); });
    }
    // RightPress set this flag. It is cleared only here, after the host calls have returned, so
    // unless ButtonsReleased runs meanwhile the button counts as held while the menu is open.
    window_.editing.MouseButtonDown = false;
}

void ChartPointerEvents::NavigationKey(int code) {
    ZentorChartX& chart = window_.StockChart;
    const ChartsIni ini(window_.chartsIni());
    switch (code) {
        case 35:  // End
            RunTrapped([&] { chart.setFirstVisibleRecord(kHomeEndRecords); });
            RunTrapped([&] { chart.setLastVisibleRecord(chart.RecordCount()); });
            break;
        case 36:  // Home
            RunTrapped([&] { chart.setFirstVisibleRecord(1); });
            RunTrapped([&] { chart.setLastVisibleRecord(kHomeEndRecords); });
            break;
        case 37:
            RunTrapped([&] { chart.ScrollLeft(ini.readInt(ChartsIniKey::ScrollRecord)); });
            break;
        case 39:
            RunTrapped([&] { chart.ScrollRight(ini.readInt(ChartsIniKey::ScrollRecord)); });
            break;
        case 46:  // Delete
            // Goes through the same command as the menu's Delete item, and does nothing without a
            // full selection.
            if (selectionPresent()) RunTrapped([&] { host_.RunDeleteCommand(); });
            break;
        case 93:  // the context-menu key
            if (selectionPresent()) {
                RunTrapped([&] { host_.EnableDelete(); });
            } else {
                selection_.SelectedObjectKind.clear();
            }
            RunTrapped([&] { host_.ShowContextMenu(); });
            break;
        default:
            break;
    }
}

void ChartPointerEvents::ZoomKey(int code) {
    ZentorChartX& chart = window_.StockChart;
    const ChartsIni ini(window_.chartsIni());
    const auto is = [code](std::initializer_list<int> codes) {
        for (int c : codes)
            if (c == code) return true;
        return false;
    };
    if (is({107, 187, 61, 43})) {
        RunTrapped([&] { chart.ZoomIn(ini.readInt(ChartsIniKey::ZoomRecord)); });
        // Dividing by 2.0 keeps the half: a view from record 440 to 500 gives 30 and zooms in
        // further, while 439 to 500 gives 30.5 and does not.
        RunTrapped([&] {
            if ((chart.LastVisibleRecord() - chart.FirstVisibleRecord()) / 2.0 <= kSecondZoomThreshold)
                chart.ZoomIn(kSecondZoomRecords);
        });
        // Brings the newest bar back to the right edge before keepFirst reads the left one.
        RunTrapped([&] { chart.setLastVisibleRecord(chart.RecordCount()); });
        keepFirst();
    } else if (is({109, 189, 45})) {
        RunTrapped([&] { chart.ZoomOut(ini.readInt(ChartsIniKey::ZoomRecord)); });
        RunTrapped([&] { chart.setLastVisibleRecord(chart.RecordCount()); });
        keepFirst();
    } else if (is({90, 122})) {
        RunTrapped([&] { chart.ResetZoom(); });
        keepFirst();
    } else if (is({88, 120})) {
        const int visible = ini.readInt(ChartsIniKey::VisibleRecord);
        // With 500 bars and a setting of 120 the view starts at record 380. When the setting
        // exceeds the bar count, the left edge stays where it is.
        if (visible <= chart.RecordCount()) chart.setFirstVisibleRecord(chart.RecordCount() - visible);
        chart.setLastVisibleRecord(chart.RecordCount());
    } else if (is({24, 26})) {
        const int visible = ini.readInt(ChartsIniKey::VisibleRecord);
        if (visible <= chart.RecordCount()) {
            // Moves only the left edge by the setting; the right edge goes to the newest bar
            // below. With 120, code 26 takes a start of 380 back to 260, which widens the view,
            // and a start of 50 would become -70 and is held at 1.
            const int first = chart.FirstVisibleRecord() + (code == 24 ? visible : -visible);
            chart.setFirstVisibleRecord(first > 0 ? first : 1);
        }
        chart.setLastVisibleRecord(chart.RecordCount());
        keepFirst();
    }
}

// A price-scale drag must begin right of the bars, at record 502 or later on a chart of 500. The
// flag set here lets PointerMove tell such a drag from one that began over the bars and strayed
// there.
void ChartPointerEvents::LeftPress() {
    ChartEditingState& editing = window_.editing;
    editing.MouseButtonDown = true;
    if (window_.StockChart.RecordCount() + 1 < editing.MouseRecord && editing.ShiftXYScale)
        editing.ShiftPriceScale = true;
}

void ChartPointerEvents::RightPress() { window_.editing.MouseButtonDown = true; }

void ChartPointerEvents::LeftRelease() {
    ChartEditingState& editing = window_.editing;
    ZentorChartX& chart = window_.StockChart;
    // A copy, because the stored name is cleared below once a pen line has been drawn.
    const QString tool = editing.mStudieButtonName;
    const int record = editing.MouseRecord;
    if (tool == kCrosshairs) {
        chart.CrossHairs = true;
    } else if (tool == kPenVertical || tool == kPenHorizontal) {
        RunTrapped([&] {
            if (tool == kPenVertical) {
                // Takes the extremes of the whole series, not just of the visible bars, so the
                // line still spans the prices after scrolling.
                const double h = chart.GetMaxValue(chart.Symbol + QStringLiteral(".High"));
                const double l = chart.GetMinValue(chart.Symbol + QStringLiteral(".Low"));
                chart.AddLineObject(0, h, record, l, record, QStringLiteral("Vertical Line ") + QString::number(record));
            } else {
                const double price = editing.MousePrice;
                // The line runs 300 records past the newest bar, to record 800 on a chart of 500,
                // which leaves room for bars still to come.
                chart.AddLineObject(0, price, 0, price, chart.RecordCount() + 300,
                                    QStringLiteral("Horizontal Line ") + QString::number(record));
            }
        });
        // A pen draws one line per choice: the tool and the mouse pointer are reset before the
        // drawings are saved. The crosshair, in contrast, stays active after a release.
        editing.mStudieButtonName.clear();
        chart.MousePointer = 0;
        RunTrapped([&] { SaveChartDrawings(window_); });
    }
    // Runs for every tool, and also when none is active, so a release always ends a drag.
    ButtonsReleased();
}

void ChartPointerEvents::ButtonsReleased() {
    window_.editing.MouseButtonDown = false;
    window_.editing.ShiftPriceScale = false;
}

// Stretches or shrinks the fixed price scale on both sides by a hundredth of its rounded height
// per pointer move. A scale of 900 to 1100 has a step of 2, so moving up gives 898 to 1102.
void ChartPointerEvents::dragPriceScale(int y) {
    ZentorChartX& chart = window_.StockChart;
    ChartEditingState& e = window_.editing;
    const double visibleHigh = chart.GetVisibleMaxValue(chart.Symbol + QStringLiteral(".High"));
    const double visibleLow = chart.GetVisibleMinValue(chart.Symbol + QStringLiteral(".Low"));
    const double step = basic::roundHalfEven(e.yaxMaxPrice - e.yaxMinPrice, 0) / 100.0;
    if (pointer.PointerY > y) {  // moved up: the scale widens
        e.yaxMaxPrice += step;
        e.yaxMinPrice -= step;
    } else if (pointer.PointerY < y) {
        e.yaxMaxPrice -= step;
        e.yaxMinPrice += step;
    }
    if (e.yaxMaxPrice == 0 || e.yaxMinPrice == 0) {
        // The toolbar never fixed a scale: there is nothing to stretch.
        chart.ResetValueScale(0);
        return;
    }
    // One side cutting into the visible bars resets both. With visible prices 950 to 1050, a scale
    // of 949 to 1051 shrinks by 1.02 a side to 950.02 and 1049.98, and so snaps to 950 and 1050.
    if (e.yaxMaxPrice < visibleHigh || e.yaxMinPrice > visibleLow) {
        // The scale never hides part of the visible bars.
        e.yaxMaxPrice = visibleHigh;
        e.yaxMinPrice = visibleLow;
    }
    chart.FixValueScale(0, e.yaxMaxPrice, e.yaxMinPrice);
    // Keeps the headroom above the highest visible bar: 52 for a scale top of 1102 over a high of
    // 1050.
    e.yaxBandPrice = e.yaxMaxPrice - visibleHigh;
}

void ChartPointerEvents::dragTimeAxis(int x) {
    ZentorChartX& chart = window_.StockChart;
    const int first = chart.FirstVisibleRecord();
    const int last = chart.LastVisibleRecord();
    const int n = chart.RecordCount();
    // The stored position is still that of the previous move, because PointerMove updates it only
    // after the drags.
    const bool movedRight = pointer.PointerX < x;
    const bool movedLeft = pointer.PointerX > x;
    // In this mode both edges shift by one record per move, so the number of bars in view stays
    // the same and the right edge cannot be dragged past the newest bar.
    if (window_.editing.StopScrollInEndOfCandle) {
        if (movedRight && first > 0) {
            chart.setFirstVisibleRecord(first - 1);
            chart.setLastVisibleRecord(last - 1);
            keepFirst();
        } else if (movedLeft && last < n) {
            chart.setFirstVisibleRecord(first + 1);
            chart.setLastVisibleRecord(last + 1);
            keepFirst();
        }
        return;
    }
    // The newest bar stays at the right edge; a drag zooms by a twentieth of what is in view.
    int k = static_cast<int>(basic::roundHalfEven((n - first) / 20.0, 0));
    // Rounding may give 0 for a narrow view, and a step of at least 1 keeps the drag moving. With
    // 500 bars, a start of 380 gives 120 / 20 = 6, so dragging right moves the start to 374 and
    // dragging left to 386.
    if (k < 2) k = 1;
    if (movedRight && first > 0) {
        chart.setLastVisibleRecord(n);
        chart.setFirstVisibleRecord(first - k);
        keepFirst();
    } else if (movedLeft) {
        chart.setLastVisibleRecord(n);
        // Stops zooming in when ten records or fewer lie between the edges. With 500 bars, a start
        // of 490 has a step of 1 and goes to 500 - 1 - 5 = 494, where further drags leave it.
        chart.setFirstVisibleRecord(first + 10 < last ? first + k : n - k - 5);
        keepFirst();
    }
}

void ChartPointerEvents::markPointerPrice() {
    // The old marks go first; in the other order the mark just drawn would be cleared too.
    RunTrapped([&] { window_.StockChart.ClearValueScaleMarks(0); });
    RunTrapped([&] { drawing_.ValueScaleMarks(0); });
}

void ChartPointerEvents::PointerMove(int x, int y, int record) {
    bool halted = false;
    RunTrapped([&] { halted = host_.AppHalted(); });
    // Returns before anything is stored, so the pointer state and MouseRecord keep their values
    // from the last move handled.
    if (halted) return;
    ZentorChartX& chart = window_.StockChart;
    ChartEditingState& editing = window_.editing;

    if (editing.MouseButtonDown) {
        if (editing.ShiftXYScale) {
            // The two drags exclude each other by record. On 500 bars the price scale needs record
            // 502 or later and the time axis 498 or earlier; between them neither moves.
            if (chart.RecordCount() + 1 < record && editing.ShiftPriceScale) RunTrapped([&] { dragPriceScale(y); });
            if (chart.RecordCount() - 1 > record) RunTrapped([&] { dragTimeAxis(x); });
        }
        // Dragging a stop-loss or target line shows its price mark even when the crosshair is off.
        if (selection_.SelectedObjectName == QLatin1String("STOPLOSS") ||
            selection_.SelectedObjectName == QLatin1String("TARGET")) {
            markPointerPrice();
        }
    }

    // The bar under the pointer.
    const QString symbol = chart.Symbol;
    // Each field is read in a call of its own, so they are filled independently of one another.
    RunTrapped([&] { pointer.PointerClose = chart.GetValue(symbol + QStringLiteral(".close"), record); });
    RunTrapped([&] { pointer.PointerOpen = chart.GetValue(symbol + QStringLiteral(".open"), record); });
    RunTrapped([&] { pointer.PointerHigh = chart.GetValue(symbol + QStringLiteral(".high"), record); });
    RunTrapped([&] { pointer.PointerLow = chart.GetValue(symbol + QStringLiteral(".low"), record); });
    RunTrapped([&] {
        // Limits the volume to the range of a 32-bit integer before the cast, since converting a
        // larger double is undefined: 3,000,000,000 becomes 2147483647.
        const double volume = basic::roundHalfEven(chart.GetValue(symbol + QStringLiteral(".Volume"), record), 0);
        pointer.PointerVolume = volume < 0 ? 0 : static_cast<std::int32_t>(std::min(volume, 2147483647.0));
    });
    RunTrapped([&] {
        pointer.PointerBarTime =
            ZentorChartX::FromJulianDate(chart.GetJDate(symbol + QStringLiteral(".close"), record));
    });

    // Must stay below the drags, which compare the new position with the stored one to find the
    // direction.
    pointer.PointerX = x;
    pointer.PointerY = y;
    editing.MouseRecord = record;
    // The view reports pixel rows.
    RunTrapped([&] { editing.MousePrice = basic::roundHalfEven(chart.GetValueByPixel(y), 2); });

    const bool crosshairs = editing.mStudieButtonName == kCrosshairs;
    // Without a positive close the status bar keeps its last text, but the price mark below is
    // still drawn.
    if (pointer.PointerClose > 0 && crosshairs) {
        RunTrapped([&] { host_.SetStatusText(ChartPointerStatusText(pointer)); });
    }
    if (crosshairs) markPointerPrice();
}

}  // namespace zentor
