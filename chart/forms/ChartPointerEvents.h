#pragma once

// The chart window's pointer, button and key handlers, apart from the widgets: the right-click
// that opens the context menu (or, right of the last bar, the grid-line dialog), the navigation and
// zoom keys, the buttons (a held button holds back the live ticks; releasing the left button ends a
// vertical or horizontal pen line), and the pointer moving over the chart (pointer state, price
// scale and time axis drags in the scale-shifting mode, the status text of the bar under the
// crosshair, the price mark under the crosshair).
//
// The widgets' side comes through `ChartPointerHost`. The keys that read "ScrollRecord",
// "ZoomRecord" and "VisibleRecord" read "Charts.ini" at each key.
//
// A button released where the chart does not report it (outside the chart, or outside the program
// while the pointer was away) must not leave the chart holding back its ticks: the window's host
// calls `ButtonsReleased` on any release it sees and whenever the pointer is back over the chart
// with no button held.

#include <QString>
#include <cstdint>

namespace zentor {

class ChartDrawingEvents;
class ChartWindow;
struct ChartObjectSelection;

class ChartPointerHost {
public:
    virtual ~ChartPointerHost() = default;
    // The template lists of the context menu, rebuilt from the Template folder.
    virtual void FillTemplateMenus() = 0;
    // "&Option Spreads": enabled with its check mark as it is, or unchecked and disabled.
    virtual void SetOptionSpreadsAvailable(bool available) = 0;
    virtual void EnableDelete() = 0;
    // Shows mnuGetMenu at the mouse pointer; returns once the menu has closed and the chosen
    // command has run.
    virtual void ShowContextMenu() = 0;
    // Shows the grid-line dialog FrmGridNotes without waiting, its lower right corner at the pointer.
    virtual void ShowGridNotes() = 0;
    // The context menu's "&Delete" command on the selection.
    virtual void RunDeleteCommand() = 0;
    // Status-bar panel 1 (written only when it changes).
    virtual void SetStatusText(const QString& text) = 0;
    virtual bool AppHalted() const = 0;
};

// The bar under the pointer at its last move.
struct ChartPointerState {
    double PointerX = 0;
    double PointerY = 0;
    QString PointerBarTime;
    double PointerOpen = 0;
    double PointerHigh = 0;
    double PointerLow = 0;
    double PointerClose = 0;
    std::int32_t PointerVolume = 0;
};

// The crosshair's status text: time, close, open, high, low, volume, the bar's range and that
// range as a percentage of the close. Prices show "#####.00" (no digit before the point when the
// whole part is 0), the range and the percentage "####0.00".
QString ChartPointerStatusText(const ChartPointerState& bar);
QString FormatPriceNoLeadingZero(double value);  // "#####.00"
QString FormatFigure(double value);              // "####0.00"

class ChartPointerEvents {
public:
    ChartPointerEvents(ChartWindow& window, ChartObjectSelection& selection, ChartDrawingEvents& drawing,
                       ChartPointerHost& host);

    // Binds the handlers to the chart control's pointer, button and key events.
    void bind();

    void PointerMove(int x, int y, int record);
    void LeftPress();
    void LeftRelease();
    void RightPress();
    void RightClick();
    void NavigationKey(int code);
    void ZoomKey(int code);
    // Any button released anywhere, or the pointer back with no button held: the chart takes its
    // ticks again and no price-scale drag goes on.
    void ButtonsReleased();

    ChartPointerState pointer;

private:
    bool selectionPresent() const;
    void keepFirst();
    void markPointerPrice();
    void dragPriceScale(int y);
    void dragTimeAxis(int x);

    ChartWindow& window_;
    ChartObjectSelection& selection_;
    ChartDrawingEvents& drawing_;
    ChartPointerHost& host_;
};

}  // namespace zentor
