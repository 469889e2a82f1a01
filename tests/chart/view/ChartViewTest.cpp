#include "chart/view/ChartView.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <vector>

namespace zentor {
namespace {

const QString kSym = QStringLiteral("TEST");
const QColor kWhite(255, 255, 255), kGreen(0, 255, 0), kRed(255, 0, 0), kBlack(0, 0, 0);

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
    // The volume panel holds its bars below the price panel's.
    const int volumeTop = chart.PanelTop(1);
    EXPECT_EQ(at(image, up, (volumeTop + 300) / 2), kBlack);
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

}  // namespace
}  // namespace zentor
