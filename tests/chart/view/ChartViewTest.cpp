#include "chart/view/ChartView.h"
#include "chart/view/TimeAxis.h"
#include "platform/DateTime.h"

#include "tests/chart/view/ViewTestChart.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <functional>
#include <vector>

namespace zentor {
namespace {

using viewtest::kBlack;
using viewtest::kGreen;
using viewtest::kRed;
using viewtest::kSym;
using viewtest::kWhite;

struct Ohlc {
    double open, high, low, close;
};

// A price panel over a volume panel, one bar a minute; the view is 400 x 300 pixels.
class ChartViewTest : public ::testing::Test {
protected:
    void build(const std::vector<Ohlc>& bars) {
        chart.Symbol = kSym;
        const int price = chart.AddChartPanel();
        for (const char* f : {".open", ".high", ".low", ".close"}) {
            chart.AddSeries(kSym + QLatin1String(f), ChartSeriesType::Candle, price);
        }
        chart.AddSeries(kSym + ".volume", ChartSeriesType::Volume, chart.AddChartPanel());
        const double start = ZentorChartX::JDateFromParts(2024, 1, 2, 9, 15, 0);
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const double d = start + static_cast<double>(i) / 1440.0;
            chart.AppendValue(kSym + ".open", d, bars[i].open);
            chart.AppendValue(kSym + ".high", d, bars[i].high);
            chart.AppendValue(kSym + ".low", d, bars[i].low);
            chart.AppendValue(kSym + ".close", d, bars[i].close);
            chart.AppendValue(kSym + ".volume", d, 1000);
        }
        view.resize(400, 300);
        shot();  // the first paint hands the size to the model, whose pixel mapping the cases use
    }
    // Twenty bars swinging between an up bar at odd records and a down bar at even ones.
    void buildSwing() {
        std::vector<Ohlc> bars;
        for (int r = 1; r <= 20; ++r) {
            bars.push_back(r % 2 ? Ohlc{100, 112, 98, 110} : Ohlc{110, 111, 99, 101});
        }
        build(bars);
    }
    QImage shot() { return view.grab().toImage(); }
    QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
    int midY(int record) {
        const double o = chart.GetValue(kSym + ".open", record), c = chart.GetValue(kSym + ".close", record);
        return (chart.GetYPixel(0, o) + chart.GetYPixel(0, c)) / 2;
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button) {
        QMouseEvent e(type, QPointF(at), QPointF(view.mapToGlobal(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, qtKey, modifiers);
        QApplication::sendEvent(&view, &e);
    }
    void wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWheelEvent e(QPointF(50, 50), QPointF(view.mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &e);
    }

    ZentorChartX chart;
    ChartView view{chart};
};

TEST_F(ChartViewTest, PaintsCandleBodiesInTheirColoursOnTheBackground) {
    buildSwing();
    const QImage image = shot();
    ASSERT_EQ(chart.Width, 400);
    ASSERT_EQ(chart.Height, 300);
    const int up = chart.GetXPixel(5), down = chart.GetXPixel(6);
    EXPECT_EQ(at(image, up + 2, midY(5)), kGreen);
    EXPECT_EQ(at(image, down + 2, midY(6)), kRed);
    // Between two bars and above the highs there is only the background.
    EXPECT_EQ(at(image, (up + down) / 2, midY(5)), kWhite);
    // The volume panel holds its bars below the price panel's, in the colour of the price move.
    const int volumeTop = chart.PanelTop(1);
    EXPECT_EQ(at(image, up, (volumeTop + 300) / 2), kGreen);
    EXPECT_EQ(at(image, down, (volumeTop + 300) / 2), kRed);
}

TEST_F(ChartViewTest, TheVolumeScaleShowsWholeNumbers) {
    buildSwing();
    chart.appearance.priceScaleDecimals = 2;
    EXPECT_EQ(ChartView::ScaleDecimals(chart, 0), 2);
    EXPECT_EQ(ChartView::ScaleDecimals(chart, chart.GetPanelBySeriesName(kSym + ".volume")), 0);
}

TEST_F(ChartViewTest, CrosshairFollowsThePointerWhileOn) {
    buildSwing();
    const int x = (chart.GetXPixel(5) + chart.GetXPixel(6)) / 2;
    const QPoint pointer(x, midY(5));
    mouse(QEvent::MouseMove, pointer, Qt::NoButton);
    EXPECT_EQ(at(shot(), x, 20), kWhite) << "no crosshair while CrossHairs is off";

    chart.CrossHairs = true;
    mouse(QEvent::MouseMove, pointer, Qt::NoButton);
    const QImage image = shot();
    EXPECT_EQ(view.crosshairPosition(), pointer);
    EXPECT_EQ(at(image, x, 20), kBlack);                            // the vertical line
    EXPECT_EQ(at(image, chart.GetXPixel(1) + 8, midY(5)), kBlack);  // the horizontal line
}

TEST_F(ChartViewTest, HeikinAshiLineAndBarStylesRedrawThePrice) {
    // A steady climb, then a small down bar that Heikin-Ashi still draws rising.
    std::vector<Ohlc> bars;
    for (int r = 1; r <= 19; ++r) bars.push_back({100.0 + 5 * r, 106.0 + 5 * r, 99.0 + 5 * r, 105.0 + 5 * r});
    bars.push_back({205, 206, 202, 203});
    build(bars);
    const int x = chart.GetXPixel(20) + 2;
    const int y = midY(20);
    EXPECT_EQ(at(shot(), x, y), kRed);
    view.setPriceDrawing(ChartView::PriceDrawing::HeikinAshi);
    const QImage ha = shot();
    // Heikin-Ashi close (205+206+202+203)/4 = 204 stands above the open halfway up the last bar.
    const int haY = (chart.GetYPixel(0, 204.0) + chart.GetYPixel(0, 202.0)) / 2;
    bool green = false;
    for (int row = haY - 3; row <= haY + 3; ++row) green = green || at(ha, x, row) == kGreen;
    EXPECT_TRUE(green);
    for (auto style : {ChartView::PriceDrawing::Line, ChartView::PriceDrawing::Bars}) {
        view.setPriceDrawing(style);
        EXPECT_NE(at(shot(), x, y), kRed) << "no candle body outside the candle style";
    }
}

// A level below the price panel's range is cut at the panel's edge, not drawn over the volume.
TEST_F(ChartViewTest, LinesAndTextsStayInsideTheirPanel) {
    buildSwing();
    chart.LineColor = 0xFF0000;  // blue
    const auto [lo, hi] = chart.panelValueRange(0);
    const double below = lo - (hi - lo) * 0.5;
    chart.AddLineObject(0, below, 2, below, 18, QStringLiteral("LOW LEVEL"));
    const QImage image = shot();
    const int row = chart.GetYPixel(0, below);
    ASSERT_GT(row, chart.PanelTop(1)) << "the level falls on the volume panel";
    EXPECT_NE(at(image, (chart.GetXPixel(9) + chart.GetXPixel(10)) / 2, row), QColor(0, 0, 255));
}

TEST_F(ChartViewTest, PaintsLineObjectsAndMarkers) {
    buildSwing();
    chart.LineColor = 0xFF0000;  // blue
    chart.AddLineObject(0, 105, 2, 105, 18, QStringLiteral("L"));
    chart.AddBuiltInSymbol(0, 98, 7, ChartObjectKind::BuySymbol, QStringLiteral("B"), QString());
    const QImage image = shot();
    const int y = chart.GetYPixel(0, 105.0);
    EXPECT_EQ(at(image, (chart.GetXPixel(9) + chart.GetXPixel(10)) / 2, y), QColor(0, 0, 255));
    EXPECT_EQ(at(image, chart.GetXPixel(7), chart.GetYPixel(0, 98.0) + 8), QColor(0, 160, 0));
}

TEST_F(ChartViewTest, PictureMarkersShowTheirPictureFile) {
    buildSwing();
    QTemporaryDir dir;
    QImage square(9, 9, QImage::Format_RGB32);
    square.fill(QColor(255, 0, 255));
    const QString file = dir.path() + QStringLiteral("/BtBuy.bmp");
    ASSERT_TRUE(square.save(file));
    chart.AddSymbolObject(0, 100, 7, file, QStringLiteral("P"), QString());
    chart.AddSymbolObject(0, 100, 12, dir.path() + QStringLiteral("/Missing.bmp"), QStringLiteral("Q"),
                          QString());
    const QImage image = shot();
    const int y = chart.GetYPixel(0, 100.0);
    EXPECT_EQ(at(image, chart.GetXPixel(7), y), QColor(255, 0, 255));
    EXPECT_NE(at(image, chart.GetXPixel(12), y), QColor(255, 0, 255));  // a missing file draws no picture
}

TEST_F(ChartViewTest, KeysAndWheelScrollAndZoomTheViewRange) {
    buildSwing();
    chart.ZoomToRange(5, 16);
    struct Case {
        const char* what;
        std::function<void()> act;
        int first, last;
    };
    const std::vector<Case> cases = {
        {"left arrow scrolls back", [&] { key(Qt::Key_Left); }, 4, 15},
        {"right arrow scrolls on", [&] { key(Qt::Key_Right); }, 5, 16},
        {"plus zooms in keeping the last", [&] { key(Qt::Key_Plus); }, 6, 16},
        {"minus zooms out", [&] { key(Qt::Key_Minus, Qt::KeypadModifier); }, 5, 16},
        {"wheel forward zooms in", [&] { wheel(120); }, 6, 16},
        {"wheel back zooms out", [&] { wheel(-120); }, 5, 16},
        {"shift wheel scrolls", [&] { wheel(-120, Qt::ShiftModifier); }, 6, 17},
        {"end goes to the newest record", [&] { key(Qt::Key_End); }, 9, 20},
        {"home goes to the first record", [&] { key(Qt::Key_Home); }, 1, 12},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(chart.FirstVisibleRecord(), c.first) << c.what;
        EXPECT_EQ(chart.LastVisibleRecord(), c.last) << c.what;
    }
}

// While the model waits for a zoom area a click on one spot leaves it waiting; a drag shows the
// records marked, cut to the records there are, and ends the wait.
TEST_F(ChartViewTest, AZoomAreaDragShowsTheMarkedRecords) {
    buildSwing();
    chart.ZoomUserDefined();
    const int y = midY(5);
    const QPoint at5(chart.GetXPixel(5), y);
    mouse(QEvent::MouseButtonPress, at5, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at5, Qt::LeftButton);
    EXPECT_TRUE(chart.zoomAreaPending());
    EXPECT_EQ(chart.FirstVisibleRecord(), 1);

    const QPoint pastTheEnd(390, y + 40);
    mouse(QEvent::MouseButtonPress, at5, Qt::LeftButton);
    QMouseEvent move(QEvent::MouseMove, QPointF(pastTheEnd), QPointF(view.mapToGlobal(pastTheEnd)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    mouse(QEvent::MouseButtonRelease, pastTheEnd, Qt::LeftButton);
    EXPECT_FALSE(chart.zoomAreaPending());
    EXPECT_EQ(chart.FirstVisibleRecord(), 5);
    EXPECT_EQ(chart.LastVisibleRecord(), 20);
}

// The price styles with volume size each bar by its volume; a line chart draws its line whatever
// the style.
TEST_F(ChartViewTest, PriceStylesWithVolumeSizeBarsByVolume) {
    buildSwing();
    for (int r = 1; r <= 20; ++r)
        chart.EditValue(kSym + ".volume", chart.GetJDate(kSym + ".volume", r), r == 5 ? 5000 : 500);
    const auto widthAt = [&](const QImage& image, int record) {
        const int x = chart.GetXPixel(record), y = midY(record);
        const int cell = chart.GetXPixel(record + 1) - x;
        int width = 0;
        for (int i = x - cell / 2 + 1; i < x + cell / 2; ++i) width += at(image, i, y) != kWhite ? 1 : 0;
        return width;
    };
    // 7 candles, 5 high-low boxes, 6 the high-low box around the body.
    for (int style : {7, 5, 6}) {
        chart.PriceStyle = style;
        const QImage image = shot();
        EXPECT_GT(widthAt(image, 5), 3 * widthAt(image, 7)) << style;
        EXPECT_GE(widthAt(image, 7), 1) << style;
    }
    // 5: the box runs from the high to the low in the bar's colour, above the body too.
    chart.PriceStyle = 5;
    EXPECT_EQ(at(shot(), chart.GetXPixel(5) + 2, chart.GetYPixel(0, 111.5)), kGreen);
    chart.PriceStyle = 0;
    const QImage plain = shot();
    EXPECT_EQ(widthAt(plain, 5), widthAt(plain, 7));
    for (const char* f : {".open", ".high", ".low", ".close"}) chart.setSeriesType(kSym + f, ChartSeriesType::Line);
    chart.PriceStyle = 7;
    EXPECT_NE(at(shot(), chart.GetXPixel(5) + 2, midY(5)), kGreen);
}

TEST_F(ChartViewTest, KeyEventsGoToTheHandlersWithWindowsCodes) {
    buildSwing();
    chart.ZoomToRange(5, 16);
    std::vector<int> navigation, zoom;
    chart.events().NavigationKey = [&](int code) { navigation.push_back(code); };
    chart.events().ZoomKey = [&](int code) { zoom.push_back(code); };
    key(Qt::Key_Left);
    key(Qt::Key_Plus, Qt::KeypadModifier);
    key(Qt::Key_Plus);
    key(Qt::Key_Delete);
    EXPECT_EQ(navigation, (std::vector<int>{37, 107, 187, 46}));
    EXPECT_EQ(zoom, navigation);
    // The handlers own the keys: the view leaves the range to them.
    EXPECT_EQ(chart.FirstVisibleRecord(), 5);
    EXPECT_EQ(chart.LastVisibleRecord(), 16);
}

TEST_F(ChartViewTest, ClickReportsTheRecordUnderThePointerBeforeTheButton) {
    buildSwing();
    chart.ZoomToRange(4, 15);
    shot();
    std::vector<QString> seen;
    chart.events().PointerMoved = [&](int, int, int record) { seen.push_back(QString::number(record)); };
    chart.events().LeftButtonDown = [&] { seen.push_back(QStringLiteral("down")); };
    chart.events().LeftButtonUp = [&] { seen.push_back(QStringLiteral("up")); };
    chart.events().RightButtonUp = [&] { seen.push_back(QStringLiteral("right up")); };
    for (int record : {4, 9, 15}) {
        const QPoint p(chart.GetXPixel(record) + 3, 40);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton);
        EXPECT_EQ(view.recordAtX(chart.GetXPixel(record)), record);
    }
    mouse(QEvent::MouseButtonPress, QPoint(10, 40), Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, QPoint(10, 40), Qt::RightButton);
    EXPECT_EQ(seen, (std::vector<QString>{"4", "down", "up", "9", "down", "up", "15", "down", "up", "4",
                                          "right up"}));
}

TEST_F(ChartViewTest, RepaintsOnTheModelsUpdateAndHandsItOn) {
    int outer = 0;
    chart.events().Updated = [&] { ++outer; };
    {
        ChartView second(chart);
        chart.Update();
        EXPECT_EQ(outer, 1);
    }
    chart.Update();  // the view is gone: the caller's handler is back in place
    EXPECT_EQ(outer, 2);
}

// ---- Time axis, grid and thinning

// Bars a minute apart from 09:15 to 15:29 on each of `days` trading days from 2 January 2024.
void addMinuteBars(ZentorChartX& chart, int days) {
    chart.Symbol = kSym;
    if (chart.PanelCount() == 0) chart.AddChartPanel();
    chart.AddSeries(kSym + ".close", ChartSeriesType::Line, 0);
    for (int day = 0; day < days; ++day) {
        const double open = ZentorChartX::JDateFromParts(2024, 1, 2 + day, 9, 15, 0);
        for (int m = 0; m < 375; ++m) chart.AppendValue(kSym + ".close", open + m / 1440.0, 100);
    }
}

TimeAxisGeometry wholeChart(const ZentorChartX& chart, int plotWidth) {
    return TimeAxisGeometry{1, chart.RecordCount(), 1, static_cast<double>(plotWidth) / chart.RecordCount(),
                            plotWidth};
}

void expectSpaced(const std::vector<TimeAxisMark>& marks, int minSpacing) {
    for (std::size_t i = 1; i < marks.size(); ++i) {
        EXPECT_GE(marks[i].x - marks[i - 1].x, minSpacing) << marks[i].label.toStdString();
    }
}

TEST(TimeAxis, IntradayBarsGetTimesOfDayAndTheDateWhereADayBegins) {
    ZentorChartX chart;
    addMinuteBars(chart, 2);
    const auto view = wholeChart(chart, 1500);  // 2 pixels a bar: 30-minute steps fit 50 pixels
    const auto marks = timeAxisMarks(chart, view, 50);
    ASSERT_GE(marks.size(), 14u);
    EXPECT_EQ(marks[0].x, view.x(16));
    EXPECT_EQ(marks[0].label, "09:30");
    EXPECT_EQ(marks[1].label, "10:00");
    EXPECT_EQ(marks[11].label, "15:00");
    // The next day's first bar is labelled with its date; 09:30 is too close to it to be labelled.
    EXPECT_EQ(marks[12].x, view.x(376));
    EXPECT_EQ(marks[12].label, "03 Jan");
    EXPECT_EQ(marks[13].label, "10:00");
    expectSpaced(marks, 50);
}

TEST(TimeAxis, DailyBarsGetMonthsAndTheYearWhereOneBegins) {
    ZentorChartX chart;
    chart.Symbol = kSym;
    chart.AddChartPanel();
    chart.AddSeries(kSym + ".close", ChartSeriesType::Line, 0);
    for (QDate d(2024, 1, 1); d < QDate(2026, 1, 1); d = d.addDays(1)) {
        if (d.dayOfWeek() <= 5) chart.AppendValue(kSym + ".close", dt::fromQDate(d), 100);
    }
    const auto marks = timeAxisMarks(chart, wholeChart(chart, chart.RecordCount()), 50);  // a pixel a day
    std::vector<QString> labels;
    for (const auto& m : marks) labels.push_back(m.label);
    EXPECT_EQ(labels, (std::vector<QString>{"Apr", "Jul", "Oct", "2025", "Apr", "Jul", "Oct"}));
}

TEST(TimeAxis, ZoomedOutChartKeepsItsLabelsApart) {
    ZentorChartX chart;
    addMinuteBars(chart, 270);  // about 100,000 records on 1,000 pixels
    const auto marks = timeAxisMarks(chart, wholeChart(chart, 1000), 60);
    ASSERT_GE(marks.size(), 5u);
    EXPECT_LE(marks.size(), 1000u / 60);
    expectSpaced(marks, 60);
    for (const auto& m : marks) EXPECT_FALSE(m.label.contains(':')) << m.label.toStdString();
    EXPECT_TRUE(timeAxisMarks(chart, TimeAxisGeometry{5, 5, 5, 10, 100}, 50).empty());  // one record
}

bool anyPixel(const QImage& image, QRect area, const std::function<bool(QColor)>& test) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (test(image.pixelColor(x, y))) return true;
        }
    }
    return false;
}

TEST_F(ChartViewTest, TimeAxisAndGridLinesFollowTheLabels) {
    buildSwing();  // twenty one-minute bars from 09:15 on 326 pixels: labels every 5 minutes
    const QColor grid(191, 191, 191);  // a quarter of the way from the white background to black text
    const int axisTop = chart.PlotBottom();
    ASSERT_EQ(axisTop, 300 - ZentorChartX::kTimeAxisHeight);
    const int label = chart.GetXPixel(6);  // 09:20
    const int volumeTop = chart.PanelTop(1);
    // The volume scale stands on 0: one heavier minute away from the label keeps the others' bars
    // below the band.
    chart.SetValueAtRecord(kSym + ".volume", 1, 2000);
    const QRect gridBand(label, volumeTop + 2, 1, 8);  // above the volume bars, below the separator
    QImage image = shot();
    EXPECT_EQ(at(image, 10, axisTop), kBlack);
    EXPECT_TRUE(
        anyPixel(image, QRect(label - 20, axisTop + 4, 40, 12), [](QColor c) { return c != kWhite; }));
    EXPECT_FALSE(anyPixel(image, gridBand, [&](QColor c) { return c == grid; }))
        << "grids are off by default";

    chart.appearance.grid2 = true;
    image = shot();
    EXPECT_TRUE(anyPixel(image, gridBand, [&](QColor c) { return c == grid; }));
    EXPECT_FALSE(anyPixel(image, gridBand.translated(3, 0), [&](QColor c) { return c == grid; }));

    chart.appearance.grid2 = false;
    chart.appearance.grid1 = true;
    image = shot();
    const auto [lo, hi] = chart.panelValueRange(0);
    const int row = chart.GetYPixel(0, lo + (hi - lo) / 5);  // a label of the price scale
    const int between = (chart.GetXPixel(5) + chart.GetXPixel(6)) / 2;
    EXPECT_TRUE(anyPixel(image, QRect(between - 3, row, 6, 1), [&](QColor c) { return c == grid; }));
    EXPECT_FALSE(anyPixel(image, gridBand, [&](QColor c) { return c == grid; }));
}

// 3,000 records on 326 pixel columns: each column is drawn once, and a spike in any one record of
// a column still shows.
TEST_F(ChartViewTest, ThinnedChartStillShowsEveryRecordsExtremes) {
    std::vector<Ohlc> bars(3000, Ohlc{100, 101, 99, 100});
    bars[1499].high = 150;
    build(bars);
    chart.SetValueAtRecord(kSym + ".volume", 900, 5000);
    chart.AddSeries(QStringLiteral("Own"), ChartSeriesType::Line, 0);
    chart.setSeriesColor(QStringLiteral("Own"), 0xFF0000);  // blue
    for (int r = 1; r <= 3000; ++r) chart.SetValueAtRecord(QStringLiteral("Own"), r, r == 2222 ? 130 : 100);
    const QImage image = shot();
    const QColor blue(0, 0, 255);
    const int spike = chart.GetXPixel(1500), own = chart.GetXPixel(2222), volume = chart.GetXPixel(900);
    EXPECT_EQ(at(image, spike, chart.GetYPixel(0, 140.0)), kBlack);  // the high's wick
    EXPECT_EQ(at(image, spike + 4, chart.GetYPixel(0, 140.0)), kWhite);
    EXPECT_EQ(at(image, own, chart.GetYPixel(0, 125.0)), blue);
    EXPECT_EQ(at(image, own + 4, chart.GetYPixel(0, 125.0)), kWhite);
    const int volumeRow = chart.GetYPixel(1, 4000.0);
    EXPECT_EQ(at(image, volume, volumeRow), kGreen);  // an unchanged close counts as up
    EXPECT_EQ(at(image, volume + 4, volumeRow), kWhite);
}

// ---- Scale events

TEST_F(ChartViewTest, ValueScaleHandlerMarksEachScaleAfreshOnEveryPaint) {
    buildSwing();
    chart.setSeriesColor(kSym + ".close", 0xFF0000);  // blue marks
    std::vector<int> panels;
    chart.events().ValueScaleDrawn = [&](int panel) {
        panels.push_back(panel);
        if (panel == 0) chart.AddValueScaleMark(kSym + ".close", chart.GetValue(kSym + ".close", 20));
    };
    shot();
    const QImage image = shot();
    EXPECT_EQ(panels, (std::vector<int>{0, 1, 0, 1}));
    ASSERT_EQ(chart.valueScaleMarks(0).size(), 1u);  // not one more per paint
    EXPECT_TRUE(chart.valueScaleMarks(1).empty());
    EXPECT_EQ(at(image, 400 - 8, chart.GetYPixel(0, 101.0)), QColor(0, 0, 255));
}

// The volume scale starts at 0, so the forming bar, early in its minute with the least volume,
// still shows its volume; the last price's box at the foot of the price panel stays in that panel,
// off the volume scale's labels.
TEST_F(ChartViewTest, VolumeStandsOnZeroAndTheLastPriceBoxStaysInItsPanel) {
    buildSwing();
    for (int r = 1; r <= 19; ++r) chart.SetValueAtRecord(kSym + ".volume", r, 1000);
    chart.SetValueAtRecord(kSym + ".volume", 20, 200);
    chart.setSeriesColor(kSym + ".close", 0xFF0000);  // blue marks
    const double lowest = chart.panelValueRange(0).first;
    chart.events().ValueScaleDrawn = [&](int panel) {
        if (panel == 0) chart.AddValueScaleMark(kSym + ".close", lowest);
    };
    const QImage image = shot();
    const int volumeTop = chart.PanelTop(1);
    // A fifth of the tallest bar's height: well above the panel's foot.
    const int forming = chart.GetXPixel(20);
    EXPECT_EQ(at(image, forming, chart.PlotBottom() - 3), kRed);
    EXPECT_EQ(chart.panelValueRange(1).first, 0);
    for (int y = volumeTop; y < volumeTop + 12; ++y)
        EXPECT_NE(at(image, 400 - 8, y), QColor(0, 0, 255)) << y;
    EXPECT_EQ(at(image, 400 - 8, volumeTop - 3), QColor(0, 0, 255));
}

TEST_F(ChartViewTest, DoubleClickAsksForTheScaleResetAfterReportingThePointer) {
    buildSwing();
    std::vector<QString> seen;
    chart.events().PointerMoved = [&](int, int, int record) { seen.push_back(QString::number(record)); };
    chart.events().LeftButtonDown = [&] { seen.push_back(QStringLiteral("down")); };
    chart.events().ScaleReset = [&] { seen.push_back(QStringLiteral("reset")); };
    const QPoint beyond(400 - 20, 40);  // over the value scale, right of the last bar
    mouse(QEvent::MouseButtonDblClick, beyond, Qt::LeftButton);
    mouse(QEvent::MouseButtonDblClick, beyond, Qt::RightButton);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_GT(seen[0].toInt(), chart.RecordCount() + 1);
    EXPECT_EQ(seen[1], "down");
    EXPECT_EQ(seen[2], "reset");
    EXPECT_EQ(seen[3], seen[0]);  // the right button's double click reports the pointer only
}

TEST_F(ChartViewTest, ScaleRefitFollowsChangesOfTheVisibleRecordsOnce) {
    buildSwing();
    chart.ZoomToRange(5, 16);
    int refits = 0;
    chart.events().ScaleRefit = [&] { ++refits; };
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(refits, 0) << "raised from the event loop, not from the key";
    QCoreApplication::processEvents();
    EXPECT_EQ(refits, 1);
    shot();
    QCoreApplication::processEvents();
    EXPECT_EQ(refits, 1) << "a repaint that shows the same records";

    chart.AppendValue(kSym + ".close", chart.GetJDate(kSym + ".close", 20) + 1 / 1440.0, 100);
    chart.Update();
    QCoreApplication::processEvents();
    EXPECT_EQ(refits, 2) << "a new record";
}

}  // namespace
}  // namespace zentor
