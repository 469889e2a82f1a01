#pragma once

// The Qt view of the chart control: paints a `ZentorChartX` (price bars, series, objects, value
// scales, crosshair) and feeds mouse and keys back into it as the model's pointer, button and key
// events and as changes of its view range. Only the visible records are read, so the cost of one
// repaint follows the width of the view range, not the length of the chart.

#include "chart/control/ZentorChartX.h"

#include <QWidget>

#include <functional>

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

    // Windows key code of a Qt key, as the chart window's handlers compare it (0 when none).
    static int virtualKeyCode(const QKeyEvent& event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void raisePointerMoved(const QPointF& position);
    void changeView(const std::function<void()>& change);

    ZentorChartX& chart_;
    std::function<void()> previousUpdated_;
    PriceDrawing priceDrawing_ = PriceDrawing::FromSeries;
    QPoint crosshair_{-1, -1};
};

}  // namespace zentor
