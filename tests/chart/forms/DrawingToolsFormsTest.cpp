// Every drawing tool on a real chart window: the studies toolbar picks the tool, a scripted pointer
// sequence on the chart places it (its name and points), the window's drawing events end the
// drawing mode and save the drawings, the same pointer grabs it by its second point and drags it,
// and the Delete key removes it. Each family (shapes, Gann, Fibonacci, channels) is painted offscreen
// into the build folder ("drawing-tools" beside the test program) for a look by eye.

#include "chart/control/ChartFiles.h"
#include "chart/control/LineStudies.h"
#include "chart/forms/ChartCycle.h"
#include "chart/forms/FrmToolbarStudies.h"
#include "chart/forms/MdlChart.h"
#include "chart/forms/OrderLines.h"
#include "chart/window/ChartTimer.h"
#include "chart/view/ChartView.h"
#include "chart/window/ChartSettings.h"
#include "chart/window/DrawingTools.h"
#include "tests/chart/forms/ChartFormsFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

namespace zentor::test {
namespace {

const QString kSym = QStringLiteral("TEST");

class DrawingToolsFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.world.clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(14, 5, 9)));
        w.world.serverClock.SetServerClock(QStringLiteral("05/01/2026 10:00:00"));
        services.robotSettings = &w.world.robot;
        cycle = std::make_unique<ChartCycle>(*w.desk, services);
        MdlChart::OpenChartWindow(*w.desk, ChartDesk::FormName(), 0, false);
        form = w.form(1);
        ASSERT_NE(form, nullptr);
        ASSERT_NE(cycle->liveOf(form), nullptr);  // binds the window's handlers
        ChartWindow& cw = form->chartWindow();
        cw.scrip.COMP = kSym;
        ZentorChartX& c = cw.StockChart;
        c.Symbol = kSym;
        c.LineColor = 16711680;
        const int price = c.AddChartPanel();
        for (const char* s : {".open", ".high", ".low", ".close"})
            c.AddSeries(kSym + QLatin1String(s), ChartSeriesType::Candle, price);
        const double start = ZentorChartX::JDateFromParts(2026, 1, 5, 9, 15, 0);
        for (int i = 0; i < 60; ++i) {
            const double d = start + i / 1440.0;
            const double mid = 110 + 8 * std::sin(i / 6.0) + i * 0.1;
            c.AppendValue(kSym + ".open", d, mid - 1);
            c.AppendValue(kSym + ".high", d, mid + 2);
            c.AppendValue(kSym + ".low", d, mid - 2);
            c.AppendValue(kSym + ".close", d, mid + 1);
        }
        view = form->StockChart();
        ASSERT_NE(view, nullptr);
        view->resize(640, 420);
        view->grab();  // hands the size to the model

        toolbar = std::make_unique<FrmToolbarStudies>(StudiesToolbarServices{
            w.world.temp.root(), w.world.clock, w.world.serverClock, w.world.eventLog,
            [this]() -> ChartWindow* { return &form->chartWindow(); }, [] { return true; }, {}, {}, {},
            [this](std::uint32_t) { return chosenColour; }, {}});
    }

    ZentorChartX& chart() { return form->chartWindow().StockChart; }
    ChartEditingState& editing() { return form->chartWindow().editing; }
    QPoint at(int record, double value) {
        return QPoint(chart().GetXPixel(record), chart().GetYPixel(0, value));
    }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p), QPointF(view->mapToGlobal(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    }
    void drag(QPoint from, QPoint to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        if (from != to) {
            mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
            mouse(QEvent::MouseMove, to, Qt::LeftButton);
        }
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void pressDelete() {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    }
    QString drawingsFile() { return ChartFiles::scripDrawingsPath(w.world.temp.root(), kSym); }
    void serverTime(const char* time) {
        ASSERT_TRUE(w.world.serverClock.SetServerClock(QStringLiteral("05/01/2026 ") + QLatin1String(time)));
    }

    // Places one line study with the toolbar and a drag from (r1, v1) to (r2, v2); checks its name,
    // type and points and that the drawing mode ended with the drawings saved.
    const ChartObject* place(const char* key, const char* time, int r1, double v1, int r2, double v2) {
        serverTime(time);
        QFile::remove(drawingsFile());
        toolbar->ToolbarStudies_ButtonClick(QString::fromLatin1(key));
        const DrawingToolButton* b = FindStudiesButton(QString::fromLatin1(key));
        EXPECT_EQ(chart().pendingLineStudy(), b->studyType) << key;
        drag(at(r1, v1), at(r2, v2));
        const QString name = b->fixedKey ? QString::fromLatin1(b->fixedKey) : QString::fromLatin1(time);
        const ChartObject* o = chart().object(ChartObjectKind::Drawing, name);
        EXPECT_NE(o, nullptr) << key;
        if (!o) return nullptr;
        EXPECT_EQ(o->studyType, b->studyType) << key;
        EXPECT_EQ(o->record1, r1) << key;
        EXPECT_EQ(o->record2, r2) << key;
        EXPECT_NEAR(o->value1, v1, 0.3) << key;
        EXPECT_NEAR(o->value2, v2, 0.3) << key;
        EXPECT_EQ(o->color, 16711680u) << key;
        EXPECT_TRUE(chart().pendingUserTool().isEmpty()) << key;
        EXPECT_FALSE(editing().UserEditing) << key;
        EXPECT_EQ(chart().MousePointer, 0) << key;
        EXPECT_TRUE(QFile::exists(drawingsFile())) << key;
        return o;
    }

    // Grabs a study by its second point and drags it four records on; then selects it and deletes
    // it with the Delete key. The first point stays where it was throughout the drag.
    void dragAndDelete(const QString& name) {
        const ChartObject before = *chart().object(ChartObjectKind::Drawing, name);
        drag(at(before.record2, before.value2), at(before.record2 + 4, before.value2));
        const ChartObject* moved = chart().object(ChartObjectKind::Drawing, name);
        ASSERT_NE(moved, nullptr) << name.toStdString();
        EXPECT_EQ(moved->record2, before.record2 + 4) << name.toStdString();
        EXPECT_EQ(moved->record1, before.record1) << name.toStdString();
        EXPECT_DOUBLE_EQ(moved->value1, before.value1) << name.toStdString();
        const ChartObjectSelection* selection = w.desk->selectionOf(*form);
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(selection->SelectedObjectKind, QStringLiteral("504"));
        EXPECT_EQ(selection->SelectedObjectName, name);
        pressDelete();
        EXPECT_EQ(chart().object(ChartObjectKind::Drawing, name), nullptr) << name.toStdString();
        EXPECT_TRUE(selection->SelectedObjectName.isEmpty());
    }

    void screenshot(const char* family) {
        view->grab();
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/drawing-tools");
        QDir().mkpath(folder);
        const QImage picture = view->grab().toImage();
        EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + QLatin1String(family) + QStringLiteral(".png")));
    }

    // The picture has pixels of the pen colour (blue) on the row of a value between two records.
    bool drawnAcross(const QImage& picture, double value, int fromRecord, int toRecord) {
        const int y = chart().GetYPixel(0, value);
        for (int x = chart().GetXPixel(fromRecord); x <= chart().GetXPixel(toRecord); ++x) {
            for (int dy = -1; dy <= 1; ++dy) {
                const QColor c = picture.pixelColor(x, y + dy);
                if (c.blue() > 150 && c.red() < 120 && c.green() < 120) return true;
            }
        }
        return false;
    }

    ChartDeskWorld w;
    ChartLiveServices services;
    std::unique_ptr<ChartCycle> cycle;
    FrmChart* form = nullptr;
    ChartView* view = nullptr;
    std::unique_ptr<FrmToolbarStudies> toolbar;
    std::optional<std::uint32_t> chosenColour;
};

TEST_F(DrawingToolsFormsTest, ShapesArePlacedDraggedAndDeleted) {
    place("Ellipse", "10:00:01", 5, 104, 15, 116);
    place("Rectangle", "10:00:02", 20, 104, 28, 114);
    const ChartObject* solid = place("Solid_Rectangle", "10:00:03", 32, 102, 40, 118);
    ASSERT_NE(solid, nullptr);
    // The solid rectangle is filled and goes behind the bars.
    EXPECT_EQ(solid->attributeB, 1);
    EXPECT_EQ(solid->attributeA, -1);

    // A second solid rectangle keeps the first and is solid as well.
    toolbar->ToolbarStudies_ButtonClick(QStringLiteral("Solid_Rectangle"));
    drag(at(44, 104), at(48, 110));
    const ChartObject* second = chart().object(ChartObjectKind::Drawing, QStringLiteral("Test z-Order Back 2"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->attributeA, -1);
    EXPECT_NE(chart().object(ChartObjectKind::Drawing, QStringLiteral("Test z-Order Back")), nullptr);

    // The triangle: three sides, then the mode ends.
    toolbar->ToolbarStudies_ButtonClick(QStringLiteral("Triangle"));
    drag(at(50, 104), at(54, 116));
    drag(at(54, 116), at(58, 104));
    EXPECT_EQ(editing().mStudieButtonCount, 1);
    drag(at(58, 104), at(50, 104));
    for (const char* side : {"My Trend Line0", "Trend Line", "Trend Line 2"})
        EXPECT_NE(chart().object(ChartObjectKind::Line, QLatin1String(side)), nullptr) << side;
    EXPECT_FALSE(editing().UserEditing);
    EXPECT_TRUE(chart().pendingUserTool().isEmpty());

    // The text stands where the trader can drag it from.
    toolbar->ToolbarStudies_ButtonClick(QStringLiteral("Text"));
    EXPECT_NE(chart().object(ChartObjectKind::Drawing, QStringLiteral("My Text4")), nullptr);

    // Vertical and horizontal pens: one click each.
    toolbar->ToolbarStudies_ButtonClick(QStringLiteral("Vertical_Line"));
    drag(at(25, 100), at(25, 100));
    EXPECT_NE(chart().object(ChartObjectKind::Line, QStringLiteral("Vertical Line 25")), nullptr);
    toolbar->ToolbarStudies_ButtonClick(QStringLiteral("Horizontal_Line"));
    drag(at(10, 98), at(10, 98));
    EXPECT_NE(chart().object(ChartObjectKind::Line, QStringLiteral("Horizontal Line 10")), nullptr);
    EXPECT_TRUE(editing().mStudieButtonName.isEmpty());

    const QImage picture = view->grab().toImage();
    EXPECT_TRUE(drawnAcross(picture, 114, 21, 27));  // the rectangle's top side
    screenshot("shapes");

    dragAndDelete(QStringLiteral("10:00:02"));
    dragAndDelete(QStringLiteral("10:00:01"));
}

TEST_F(DrawingToolsFormsTest, GannStudiesArePlacedDraggedAndDeleted) {
    place("Gann_Fan", "10:01:00", 5, 102, 15, 110);
    place("Speed_Lines", "10:02:00", 30, 118, 40, 104);
    const QImage picture = view->grab().toImage();
    // The Gann fan's 1x1 ray goes on through point 2 at the same rise: 122 at record 30.
    EXPECT_TRUE(drawnAcross(picture, 122, 28, 32));
    screenshot("gann");
    // The latest drawing lies on top: they are taken off from the top down.
    dragAndDelete(QStringLiteral("10:02:00"));
    dragAndDelete(QStringLiteral("10:01:00"));
}

TEST_F(DrawingToolsFormsTest, FibonacciStudiesArePlacedDraggedAndDeleted) {
    place("Fibonacci_Retracements", "10:03:00", 5, 100, 20, 120);
    place("Fibonacci_Arcs", "10:04:00", 25, 100, 35, 118);
    place("Fibonacci_Fan", "10:05:00", 38, 104, 44, 116);
    place("Fibonacci_TimeZones", "10:06:00", 2, 102, 4, 102);
    const QImage picture = view->grab().toImage();
    // The 61.8 % retracement runs from point 1 on to the right.
    EXPECT_TRUE(drawnAcross(picture, 120 - 20 * 0.618, 8, 18));
    EXPECT_TRUE(drawnAcross(picture, 120 - 20 * 0.618, 50, 55));
    screenshot("fibonacci");
    for (const char* name : {"10:06:00", "10:05:00", "10:04:00", "10:03:00"}) dragAndDelete(QLatin1String(name));
}

TEST_F(DrawingToolsFormsTest, LevelAndChannelStudiesArePlacedDraggedAndDeleted) {
    place("Tirone_Levels", "10:07:00", 5, 100, 20, 120);
    place("Pivot_Strategies", "10:08:00", 22, 100, 30, 118);
    place("Regression_Channel", "10:09:00", 32, 104, 45, 112);
    place("Error_channel", "10:10:00", 46, 104, 58, 112);
    const QImage picture = view->grab().toImage();
    const auto tirone = LineStudy::Tirone(chart(), 5, 100, 20, 120);
    EXPECT_TRUE(drawnAcross(picture, tirone[1].value, 8, 17));
    screenshot("channels");
    for (const char* name : {"10:10:00", "10:09:00", "10:08:00", "10:07:00"}) dragAndDelete(QLatin1String(name));
}

TEST_F(DrawingToolsFormsTest, ThePenColourPickKeepsTheColourAndTheNextDrawingUsesIt) {
    ASSERT_NE(toolbar->findChild<QToolBar*>(QStringLiteral("ToolbarStudies")), nullptr);
    EXPECT_EQ(toolbar->ToolbarStudies()->actions().size(), 22 + 6);
    EXPECT_FALSE(toolbar->button(QStringLiteral("Indicators"))->isEnabled());  // no picker: greyed
    toolbar->setPenColour(255);
    chart().appearance.backColor = 16777215;

    const std::int32_t stored = ChartsIni(w.world.temp.root()).readInt(ChartsIniKey::TrendLine);
    for (std::uint32_t refused : {16777215u, 255u}) {  // the chart's background, the colour in use
        chosenColour = refused;
        toolbar->picPenColor_Click();
        EXPECT_EQ(toolbar->penColour(), 255u);
        EXPECT_EQ(ChartsIni(w.world.temp.root()).readInt(ChartsIniKey::TrendLine), stored);
    }
    chosenColour.reset();  // cancelled
    toolbar->picPenColor_Click();
    EXPECT_EQ(toolbar->penColour(), 255u);

    chosenColour = 32768;
    toolbar->picPenColor_Click();
    EXPECT_EQ(toolbar->penColour(), 32768u);
    EXPECT_EQ(ChartsIni(w.world.temp.root()).readInt(ChartsIniKey::TrendLine), 32768);
    EXPECT_EQ(chart().LineColor, 32768u);
    toolbar->ToolbarStudies_ButtonClick(QStringLiteral("Rectangle"));
    drag(at(5, 104), at(10, 110));
    const ChartObject* o = chart().object(ChartObjectKind::Drawing, QStringLiteral("10:00:00"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->color, 32768u);

    // A new toolbar after login reads the colour back.
    FrmToolbarStudies again(StudiesToolbarServices{w.world.temp.root(), w.world.clock, w.world.serverClock,
                                                   w.world.eventLog, [] { return nullptr; }, [] { return true; },
                                                   {}, {}, {}, {}, {}});
    EXPECT_EQ(again.penColour(), 32768u);
}

}  // namespace
}  // namespace zentor::test
