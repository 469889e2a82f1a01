#pragma once

// The Qt view of the chart control: paints a `ZentorChartX` (price bars, series, objects, value
// scales, crosshair) and feeds mouse and keys back into it as the model's pointer, button and key
// events and as changes of its view range. Only the visible records are read, so the cost of one
// repaint follows the width of the view range, not the length of the chart.
//
// Objects: a left click on a selectable line, text or marker selects it, a drag moves it (a line
// grabbed at an end point moves that end only), and the model hears ObjectMoveStarting when the
// drag begins, then ObjectReleased with the object's new first point (record, value) and, after a
// move, DrawingsChanged. A click on a series line raises SeriesSelected; a click on empty space
// clears the selection. While the model waits for the trader to place a drawing (pendingUserTool)
// a left drag places it between the press and the release and raises DrawingFinished with the
// drawing's name and its line-study type (-1 for a trend line); a line study is kept as a drawing
// carrying its study type. While the model waits for a zoom area (ZoomUserDefined) a left drag
// marks the records to show instead, and the release zooms to them; a click on one spot leaves it
// waiting.
//
// Under the last panel runs the time axis: labels where the dates cross a step of time fine enough
// to label often and coarse enough to leave room (minutes and hours, days, weeks, months, years),
// as times of day, "dd MMM" where a new day begins, months and years. The first grid switch of the
// chart's appearance draws horizontal grid lines at the value-scale labels, the second vertical
// ones at the time-axis labels. Scale events: see ZentorChartX::Events.
//
// When the view holds more records than the plot has pixel columns, the records of one column are
// drawn as one bar (first open, highest high, lowest low, last close) and a series as its span on
// that column, so a zoomed-out chart of 100,000 records repaints about as fast as one of 1,000.

#include "chart/control/ZentorChartX.h"
#include "chart/view/HitTest.h"

#include <QColor>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

namespace zentor {

class ChartView : public QWidget {
public:
    // How the price series (the chart's Symbol + ".open", ".high", ".low", ".close") are drawn.
    // FromSeries follows the series type of the close series: 500 bars, 501 candles, 502 a line.
    enum class PriceDrawing { FromSeries, Candles, Bars, Line, HeikinAshi };

    // The view paints `chart` and keeps its Width and Height equal to the widget's size; the model
    // must outlive the view.
    explicit ChartView(ZentorChartX& chart, QWidget* parent = nullptr);
    ~ChartView() override;
    // The decimals of a panel's value scale: none where the panel shows volumes, else the chart's
    // price-scale decimals.
    static int ScaleDecimals(const ZentorChartX& chart, int panel);
    // Where a static text's top left corner stands: at its record and value once it has been moved
    // to them, else at the pixels it was added at.
    static QPoint StaticTextAt(const ZentorChartX& chart, const ChartObject& text);

    // A text as the last repaint put it on screen: a value-scale value, a mark's box (with its
    // fill) or a static text, in pixels of the view.
    struct PaintedText {
        QRect rect;
        QString text;
        QColor fill;  // invalid: no box
    };
    const std::vector<PaintedText>& paintedTexts() const { return painted_; }
    ChartView(const ChartView&) = delete;
    ChartView& operator=(const ChartView&) = delete;

    ZentorChartX& chart() { return chart_; }

    PriceDrawing priceDrawing() const { return priceDrawing_; }
    void setPriceDrawing(PriceDrawing drawing);

    // The record under pixel column x (may lie outside 1..RecordCount).
    int recordAtX(int x) const;
    // The panel under pixel row y; -1 when the chart has no panels.
    int panelAtY(int y) const;
    // Where the crosshair stands while `CrossHairs` is on; (-1, -1) when the pointer is away.
    QPoint crosshairPosition() const { return crosshair_; }

    // Records one wheel notch or one zoom key adds or removes, and one scroll key moves.
    int zoomStep() const;
    int scrollStep() const;

    // The object or series the trader picked last: the object's kind and name, or kind 497
    // (IndicatorSeries) and the series' name; kind 0 when nothing is selected.
    struct Selection {
        int kind = 0;
        QString name;
    };
    const Selection& selection() const { return selection_; }

    // Windows key code of a Qt key, as the chart window's handlers compare it (0 when none).
    static int virtualKeyCode(const QKeyEvent& event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void raisePointerMoved(const QPointF& position);
    void changeView(const std::function<void()>& change);
    // First and last visible record and the record count.
    std::array<int, 3> visibleRange() const;
    // Raises the scale re-fit (queued) when the visible range moved since it last looked.
    void noteVisibleRange();
    double valueAtY(int panel, int y) const;
    int plotRight() const;

    // Object picking and dragging.
    std::vector<hit::Shape> objectShapes(const std::vector<const ChartObject*>& objects) const;
    QString seriesAt(QPointF position) const;
    void pickAt(QPoint position);
    void dragTo(QPoint position);
    void finishDrag();

    // Marking the zoom area the model waits for.
    bool startMarking(QPoint position);
    void finishMarking(QPoint position);

    // Placing the drawing the model waits for.
    bool startPlacing(QPoint position);
    void finishPlacing(QPoint position);
    QString freeName(int kind, const QString& name) const;

    struct Drag {
        bool active = false;
        bool moving = false;
        hit::Part part = hit::Part::None;
        QPoint pressedAt;
        ChartObject original;  // the object as it was when grabbed; moves are applied to it
    };
    struct Placing {
        bool active = false;
        QString name;
        int studyType = -1;
        int panel = 0;
        int record = 0;
        double value = 0;
        QPoint pressedAt;
        QPoint now;
    };

    struct Marking {
        bool active = false;
        QPoint pressedAt;
        QPoint now;
    };

    ZentorChartX& chart_;
    std::function<void()> previousUpdated_;
    PriceDrawing priceDrawing_ = PriceDrawing::FromSeries;
    QPoint crosshair_{-1, -1};
    std::array<int, 3> seenRange_{};
    bool refitQueued_ = false;
    bool inScaleEvent_ = false;  // the value-scale handlers run inside the paint
    Selection selection_;
    Drag drag_;
    Placing placing_;
    Marking marking_;
    std::vector<PaintedText> painted_;
};

}  // namespace zentor
