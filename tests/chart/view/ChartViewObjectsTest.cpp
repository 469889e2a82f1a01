/*
 * Checks which object a press of the mouse takes and what a drag then does to it. The HitTest
 * cases feed plain pixel geometry to the hit functions; the fixture cases send real mouse events
 * to a view and then read the model's objects, the view's selection and the list of events raised.
 * Handlers set in SetUp write each event into that list as text, so one comparison covers its
 * kind, its name and the order. Positions come from the model's pixel mapping, which is valid only
 * after the view has been painted once.
 */
#include "chart/view/ChartView.h"
#include "chart/view/HitTest.h"

#include "tests/chart/view/ViewTestChart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <vector>

namespace zentor {
namespace {

// ---- Pixel geometry

TEST(HitTest, LineIsTakenNearItsBodyAndGrabbedAtItsEnds) {
    const QPointF a(10, 10), b(110, 60);
    struct Case {
        QPointF at;
        hit::Part part;
    };
    // The line rises 1 pixel for every 2 across, so at x = 60 it stands at y = 35 and (60, 38) is
    // about 2.7 pixels away. (12, 12) lies even closer to the line but is End1, because an end
    // goes before the body.
    const std::vector<Case> cases = {
        {{60, 35}, hit::Part::Body},   // on the line
        {{60, 38}, hit::Part::Body},   // within the tolerance
        {{60, 45}, hit::Part::None},   // beside it
        {{12, 12}, hit::Part::End1},   // at the first end
        {{108, 57}, hit::Part::End2},  // at the second end
        {{130, 70}, hit::Part::None},  // on the line's extension, beyond the end
        {{-5, 2}, hit::Part::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hit::hitLine(c.at, a, b), c.part) << c.at.x() << "," << c.at.y();
    }
    // A line of no length is still grabbed at its point.
    EXPECT_EQ(hit::hitLine(QPointF(51, 50), QPointF(50, 50), QPointF(50, 50)), hit::Part::End1);
}

// Shapes are listed in the order they are painted and searched from the last one back; an index of
// -1 means that nothing was hit.
TEST(HitTest, PickTakesTheTopmostSelectableShape) {
    hit::Shape under;
    under.isLine = true;
    under.a = QPointF(0, 50);
    under.b = QPointF(200, 50);
    hit::Shape box;
    box.box = QRectF(90, 40, 20, 20);
    std::vector<hit::Shape> shapes = {under, box};

    EXPECT_EQ(hit::pick(shapes, QPointF(100, 50)).index, 1);  // painted last, on top
    shapes[1].selectable = false;
    EXPECT_EQ(hit::pick(shapes, QPointF(100, 50)).index, 0);  // looked through
    EXPECT_EQ(hit::pick(shapes, QPointF(100, 80)).index, -1);
    // (15, 16) is under 1 pixel from the second segment. (15, 30) is about 11 pixels from the
    // nearest point, the end at (20, 20).
    EXPECT_TRUE(hit::hitPolyline(QPointF(15, 16), {QPointF(0, 0), QPointF(10, 10), QPointF(20, 20)}));
    EXPECT_FALSE(hit::hitPolyline(QPointF(15, 30), {QPointF(0, 0), QPointF(10, 10), QPointF(20, 20)}));
}

// ---- The view

using viewtest::kSym;

// Forty flat-ish bars between 100 and 120 in one price panel; the view is 400 x 300 pixels.
class ChartViewObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        chart.Symbol = kSym;
        const int price = chart.AddChartPanel();
        for (const char* f : {".open", ".high", ".low", ".close"}) {
            chart.AddSeries(kSym + QLatin1String(f), ChartSeriesType::Candle, price);
        }
        const double start = ZentorChartX::JDateFromParts(2024, 1, 2, 9, 15, 0);
        for (int i = 0; i < 40; ++i) {
            const double d = start + i / 1440.0;
            chart.AppendValue(kSym + ".open", d, 110);
            chart.AppendValue(kSym + ".high", d, 120);
            chart.AppendValue(kSym + ".low", d, 100);
            chart.AppendValue(kSym + ".close", d, 110);
        }
        // Kinds are logged as plain numbers, so a line reads 604 in the expected lists.
        chart.events().ObjectMoveStarting = [&](int kind, const QString& name, double, double) {
            seen.push_back(QStringLiteral("start %1 %2").arg(kind).arg(name));
        };
        chart.events().ObjectReleased = [&](int kind, const QString& name, double, double) {
            seen.push_back(QStringLiteral("released %1 %2").arg(kind).arg(name));
        };
        chart.events().DrawingsChanged = [&] { seen.push_back(QStringLiteral("changed")); };
        chart.events().SeriesSelected = [&](const QString& name) { seen.push_back("series " + name); };
        chart.events().DrawingFinished = [&](const QString& name, int type) {
            seen.push_back(QStringLiteral("finished %1 %2").arg(name).arg(type));
        };
        view.resize(400, 300);
        view.grab();  // hands the size to the model, whose pixel mapping the cases use
    }
    // A move names no button of its own and shows a held one only in held, as Qt reports it.
    // sendEvent delivers at once, so the results can be checked as soon as it returns.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(view.mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
    void click(QPoint at) { drag(at, at); }
    // Sends a press, a move to the midpoint, a move to the target and a release. When both points
    // are equal no move is sent, which is what makes it a click.
    void drag(QPoint from, QPoint to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        if (to != from) {
            mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
            mouse(QEvent::MouseMove, to, Qt::LeftButton);
        }
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // Gives the pixel of a record, counted from 1, and a value in panel 0.
    QPoint at(int record, double value) { return QPoint(chart.GetXPixel(record), chart.GetYPixel(0, value)); }
    // The object must exist, since the lookup's pointer is dereferenced unchecked.
    const ChartObject& line(const QString& name) { return *chart.object(ChartObjectKind::Line, name); }

    ZentorChartX chart;
    ChartView view{chart};
    std::vector<QString> seen;
};

TEST_F(ChartViewObjectsTest, ClickSelectsALineAndRaisesItsKindAndName) {
    chart.AddLineObject(0, 104, 5, 104, 30, "TARGET");
    click(at(15, 104));
    EXPECT_EQ(seen, std::vector<QString>{"released 604 TARGET"});  // a click moves nothing
    EXPECT_EQ(view.selection().kind, ChartObjectKind::Line);
    EXPECT_EQ(view.selection().name, "TARGET");
    EXPECT_EQ(line("TARGET").record1, 5);
    EXPECT_DOUBLE_EQ(line("TARGET").value1, 104);
}

TEST_F(ChartViewObjectsTest, DragMovesTheLineByTheDraggedRecordsAndValue) {
    chart.AddLineObject(0, 104, 5, 116, 25, "Trend");
    // The line climbs 0.6 a record, so at record 15 it stands at 110: the press lands on its body,
    // far from both ends.
    const QPoint from = at(15, 110);
    const QPoint to = at(21, 107);
    const int records = view.recordAtX(to.x()) - view.recordAtX(from.x());
    // Pixels are whole numbers, so the drag covers only roughly -3. Reading the value back from
    // the two pixels gives the exact shift, which allows the tight 1e-9 below.
    const double value = chart.GetValueByPixel(to.y()) - chart.GetValueByPixel(from.y());
    ASSERT_EQ(records, 6);
    drag(from, to);

    EXPECT_EQ(seen, (std::vector<QString>{"start 604 Trend", "released 604 Trend", "changed"}));
    const ChartObject& o = line("Trend");
    EXPECT_EQ(o.record1, 5 + records);
    EXPECT_EQ(o.record2, 25 + records);
    EXPECT_NEAR(o.value1, 104 + value, 1e-9);
    EXPECT_NEAR(o.value2, 116 + value, 1e-9);
    EXPECT_NEAR(value, -3, 0.2);
}

TEST_F(ChartViewObjectsTest, DragAtAnEndMovesThatEndOnly) {
    chart.AddLineObject(0, 104, 5, 116, 25, "Trend");
    // This is the line's second end. The drag takes it from record 25 to 30 while the first end
    // stays at record 5 and 104.
    const QPoint from = at(25, 116);
    const QPoint to = at(30, 118);
    const double value = chart.GetValueByPixel(to.y()) - chart.GetValueByPixel(from.y());
    drag(from, to);
    const ChartObject& o = line("Trend");
    EXPECT_EQ(o.record1, 5);
    EXPECT_DOUBLE_EQ(o.value1, 104);
    EXPECT_EQ(o.record2, 30);
    EXPECT_NEAR(o.value2, 116 + value, 1e-9);
}

TEST_F(ChartViewObjectsTest, MarkersAndTextsAreSelectedAndMoved) {
    chart.AddUserDefinedText(0, 112, 10, "note", "Text 1");
    chart.AddBuiltInSymbol(0, 105, 30, ChartObjectKind::ExitSymbol, "exit", "");
    click(at(30, 105));
    EXPECT_EQ(view.selection().name, "exit");
    const QPoint text = at(10, 112) + QPoint(4, -4);  // inside the caption, above its baseline
    // Straight down by 30 pixels: the record stays 10 and only the value falls.
    drag(text, text + QPoint(0, 30));
    const ChartObject& o = *chart.object(ChartObjectKind::Drawing, "Text 1");
    EXPECT_EQ(o.record1, 10);
    EXPECT_LT(o.value1, 112);
    EXPECT_EQ(seen.back(), "changed");
}

TEST_F(ChartViewObjectsTest, NonSelectableObjectsAreNeitherSelectedNorMoved) {
    chart.AddLineObject(0, 108, 1, 108, 40, "LTPPRICE");
    chart.ObjectSelectable(ChartObjectKind::Line, "LTPPRICE", false);
    drag(at(20, 108), at(25, 115));
    EXPECT_TRUE(seen.empty());
    // Kind 0 means that nothing is selected.
    EXPECT_EQ(view.selection().kind, 0);
    EXPECT_EQ(line("LTPPRICE").record1, 1);
    EXPECT_DOUBLE_EQ(line("LTPPRICE").value1, 108);
}

TEST_F(ChartViewObjectsTest, SelectableLineUnderANonSelectableOneIsReached) {
    chart.AddLineObject(0, 108, 10, 108, 30, "Horizontal Line 10");
    // Added second, so it lies on top of the other line at the same value, and the click has to
    // look through it.
    chart.AddLineObject(0, 108, 1, 108, 40, "LTPPRICE");
    chart.ObjectSelectable(ChartObjectKind::Line, "LTPPRICE", false);
    click(at(20, 108));
    EXPECT_EQ(view.selection().name, "Horizontal Line 10");
}

TEST_F(ChartViewObjectsTest, ClickOnEmptySpaceClearsTheSelection) {
    chart.AddLineObject(0, 104, 5, 104, 30, "TARGET");
    click(at(15, 104));
    ASSERT_EQ(view.selection().name, "TARGET");
    // 118 is well above the line but still within the bar's 100 to 120, so this also shows that a
    // candle does not take the click. Clearing raises no event: the one entry is the first click's
    // release.
    click(at(15, 118));
    EXPECT_EQ(view.selection().kind, 0);
    EXPECT_TRUE(view.selection().name.isEmpty());
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ChartViewObjectsTest, ClickOnASeriesLineSelectsTheSeries) {
    chart.AddSeries("SMA", ChartSeriesType::Line, 0);
    chart.AddSeries("Off", ChartSeriesType::Line, 0);
    chart.setSeriesSelectable("Off", false);
    const double start = ZentorChartX::JDateFromParts(2024, 1, 2, 9, 15, 0);
    for (int i = 0; i < 40; ++i) {
        chart.AppendValue("SMA", start + i / 1440.0, 100 + i * 0.5);
        chart.AppendValue("Off", start + i / 1440.0, 102);
    }
    view.grab();
    // Record 20 was filled with i = 19, so the SMA stands at 100 + 9.5 = 109.5 there.
    click(at(20, 100 + 19 * 0.5));
    EXPECT_EQ(seen, std::vector<QString>{"series SMA"});
    EXPECT_EQ(view.selection().kind, ChartObjectKind::IndicatorSeries);
    EXPECT_EQ(view.selection().name, "SMA");
    // At record 30 the SMA is at 114.5, far from this click at 102.
    click(at(30, 102));  // only the series that may not be selected is there
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(view.selection().kind, 0);
}

TEST_F(ChartViewObjectsTest, PendingTrendLineIsPlacedByADragAndChainsUnderFreeNames) {
    int sides = 3;
    chart.events().DrawingFinished = [&](const QString& name, int type) {
        seen.push_back(QStringLiteral("finished %1 %2").arg(name).arg(type));
        // Asks for the next line from inside the event that ends the last one, so the finished
        // tool must be cleared before the event is raised or the new request would be lost. sides
        // goes 3, 2, 1, 0, which gives two more lines and then stops.
        if (--sides > 0) chart.AddUserTrendLine("Trend Line");  // a triangle's further sides
    };
    chart.AddUserTrendLine("Trend Line");
    click(at(5, 110));  // a click without a drag places nothing
    EXPECT_EQ(chart.GetObjectCount(ChartObjectKind::Line), 0);
    EXPECT_EQ(chart.pendingUserTool(), "Trend Line");

    drag(at(5, 104), at(15, 116));
    // Starts exactly on the first line's second end. A waiting tool goes before grabbing,
    // otherwise the list would hold a "start" entry and the old line would move.
    drag(at(15, 116), at(25, 104));
    drag(at(25, 104), at(5, 104));
    // A trend line reports type -1, and a name already taken gets the next free number.
    EXPECT_EQ(seen, (std::vector<QString>{"finished Trend Line -1", "finished Trend Line 2 -1",
                                          "finished Trend Line 3 -1"}));
    EXPECT_EQ(chart.GetObjectCount(ChartObjectKind::Line), 3);
    EXPECT_TRUE(chart.pendingUserTool().isEmpty());
    const ChartObject& first = line("Trend Line");
    EXPECT_EQ(first.record1, 5);
    EXPECT_EQ(first.record2, 15);
    EXPECT_NEAR(first.value1, 104, 0.2);
    EXPECT_NEAR(first.value2, 116, 0.2);
}

TEST_F(ChartViewObjectsTest, PendingLineStudyIsPlacedAsADrawingWithItsType) {
    chart.DrawLineStudy(7, "Fib");
    drag(at(8, 102), at(18, 118));
    EXPECT_EQ(seen, std::vector<QString>{"finished Fib 7"});
    // A study is stored under the Drawing kind, while a trend line placed by hand is stored under
    // Line.
    const ChartObject* o = chart.object(ChartObjectKind::Drawing, "Fib");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->record1, 8);
    EXPECT_EQ(o->record2, 18);
    EXPECT_EQ(o->studyType, 7);
}

TEST(HitTest, AFigureIsGrabbedAtItsPointsAndTakenOnItsPathsOrInsideItsFill) {
    hit::Shape figure;
    figure.a = QPointF(10, 10);
    figure.b = QPointF(100, 80);
    figure.paths = {QPolygonF({QPointF(10, 40), QPointF(200, 40)})};  // a level beyond the points
    EXPECT_EQ(hit::hitFigure(QPointF(12, 11), figure), hit::Part::End1);
    EXPECT_EQ(hit::hitFigure(QPointF(99, 78), figure), hit::Part::End2);
    EXPECT_EQ(hit::hitFigure(QPointF(180, 42), figure), hit::Part::Body);
    // 20 pixels below the path and off the straight line between the two points, so without a fill
    // there is nothing to take. The area set next spans 10 to 100 across and 10 to 80 down, which
    // includes this spot.
    EXPECT_EQ(hit::hitFigure(QPointF(60, 60), figure), hit::Part::None);
    figure.area = QRectF(10, 10, 90, 70);
    EXPECT_EQ(hit::hitFigure(QPointF(60, 60), figure), hit::Part::Body);
    EXPECT_EQ(hit::pick({figure}, QPointF(60, 60)).index, 0);
}

TEST_F(ChartViewObjectsTest, AStudyIsTakenOnWhatItDrawsAndDraggedByEitherPoint) {
    // A retracement's levels run on to the right edge, far from its two points.
    chart.AddLineStudy(7, 0, 102, 5, 118, 15, "Fib");
    // This reference is read again after each drag, so a move has to change the object in place
    // and not replace it.
    const ChartObject& o = *chart.object(ChartObjectKind::Drawing, "Fib");
    // The halfway level: the points span 118 - 102 = 16, so it stands at 110. The click at record
    // 30 is well right of the second point at record 15.
    const double level = 118 - 16 * 0.5;
    click(at(30, level));
    EXPECT_EQ(view.selection().name, "Fib");
    drag(at(15, 118), at(20, 118));  // the second point only
    EXPECT_EQ(o.record1, 5);
    EXPECT_EQ(o.record2, 20);
    // The first drag kept the second point's value, so the level is still at 110. Two records to
    // the right shift both points, 5 to 7 and 20 to 22.
    drag(at(30, level), at(32, level));  // a level: the whole study
    EXPECT_EQ(o.record1, 7);
    EXPECT_EQ(o.record2, 22);
    EXPECT_EQ(seen.back(), "changed");
}

}  // namespace
}  // namespace zentor
