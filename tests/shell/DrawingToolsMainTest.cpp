// The drawing tools in the real main window: the docked studies toolbar and the Insert menu pick
// their tools on the active chart, and the trader's drag places them. A picture of the main window
// with the toolbar docked and the studies drawn is kept beside the test.

#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/FrmToolbarStudies.h"
#include "chart/view/ChartView.h"
#include "chart/window/ChartWindow.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "tests/shell/ProgramFixture.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace zentor;

namespace {

struct DrawingFixture : test::ProgramFixture {
    std::unique_ptr<MDIMain> main;
    FrmChart* form = nullptr;

    DrawingFixture() {
        main = std::make_unique<MDIMain>(*program);
        main->resize(1200, 800);
        main->show();
        main->menu().action("mnuChart")->trigger();
        form = main->chartDesk().ActiveChartForm();
        if (!form) return;
        ChartWindow& w = form->chartWindow();
        w.scrip.COMP = QStringLiteral("NIFTY");
        ZentorChartX& c = w.StockChart;
        c.Symbol = QStringLiteral("NIFTY");
        const int panel = c.PanelCount() > 0 ? 0 : c.AddChartPanel();
        for (const char* s : {"NIFTY.open", "NIFTY.high", "NIFTY.low", "NIFTY.close"})
            c.AddSeries(QLatin1String(s), ChartSeriesType::Candle, panel);
        for (int i = 1; i <= 80; ++i) {
            const double date = ZentorChartX::JDateFromParts(2026, 12, 14, 9, 15, 0) + i / 1440.0;
            const double mid = 200 + 12 * std::sin(i / 8.0);
            c.AppendValue(QStringLiteral("NIFTY.open"), date, mid - (i % 3 == 0 ? -1 : 1));
            c.AppendValue(QStringLiteral("NIFTY.high"), date, mid + 2);
            c.AppendValue(QStringLiteral("NIFTY.low"), date, mid - 2);
            c.AppendValue(QStringLiteral("NIFTY.close"), date, mid + (i % 3 == 0 ? -1 : 1));
        }
        c.ZoomToRange(1, 80);
        c.LineColor = 16711680;
        main->chartCycle().liveOf(form);
        QCoreApplication::processEvents();
    }
    ChartView* view() const { return form->StockChart(); }
    QPoint at(int record, double value) const {
        const ZentorChartX& c = form->chartWindow().StockChart;
        return QPoint(c.GetXPixel(record), c.GetYPixel(0, value));
    }
    void drag(QPoint from, QPoint to) {
        const auto send = [this](QEvent::Type type, QPoint p, Qt::MouseButtons held) {
            QMouseEvent e(type, QPointF(p), QPointF(view()->mapToGlobal(p)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(view(), &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
};

}  // namespace

TEST(DrawingToolsMain, TheDockedToolbarAndTheInsertMenuDrawOnTheActiveChart) {
    DrawingFixture f;
    ASSERT_NE(f.form, nullptr);
    QAction* toolbarItem = f.main->menu().action("mnuToolbarStudies");
    ASSERT_NE(toolbarItem, nullptr);
    ASSERT_TRUE(toolbarItem->isEnabled());
    auto* toolbar = f.main->findChild<FrmToolbarStudies*>(QStringLiteral("FrmToolbarStudies"));
    if (!toolbar || !toolbar->isVisible()) toolbarItem->trigger();
    QCoreApplication::processEvents();
    toolbar = f.main->findChild<FrmToolbarStudies*>(QStringLiteral("FrmToolbarStudies"));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_TRUE(toolbarItem->isChecked());
    ASSERT_GT(f.view()->width(), 100);
    f.view()->grab();
    const ZentorChartX& chart = f.form->chartWindow().StockChart;

    toolbar->button(QStringLiteral("Fibonacci_Retracements"))->trigger();
    f.drag(f.at(8, 190), f.at(24, 211));
    toolbar->button(QStringLiteral("Regression_Channel"))->trigger();
    f.drag(f.at(30, 200), f.at(55, 200));
    toolbar->button(QStringLiteral("Ellipse"))->trigger();
    f.drag(f.at(60, 192), f.at(75, 206));

    // The Insert menu: its Gann fan on the same chart.
    const QMap<int, QAction*> items = f.main->menu().members(QStringLiteral("mnuStudies"));
    ASSERT_TRUE(items.value(12));
    EXPECT_EQ(items.value(12)->text(), QStringLiteral("&Gann Fan"));
    EXPECT_TRUE(items.value(12)->isEnabled());
    items.value(12)->trigger();
    f.drag(f.at(40, 190), f.at(50, 196));

    int studies = 0;
    std::set<int> types;
    for (const ChartObject* o : chart.objects()) {
        if (o->kind != ChartObjectKind::Drawing || o->studyType < 0) continue;
        ++studies;
        types.insert(o->studyType);
    }
    EXPECT_EQ(studies, 4);
    EXPECT_EQ(types, (std::set<int>{0, 4, 7, 11}));
    EXPECT_FALSE(f.form->chartWindow().editing.UserEditing);

    QPixmap shot = f.main->grab();
    {
        QPainter p(&shot);
        p.drawPixmap(f.main->mapFromGlobal(f.form->mapToGlobal(QPoint(0, 0))), f.form->grab());
        p.drawPixmap(f.main->mapFromGlobal(toolbar->mapToGlobal(QPoint(0, 0))), toolbar->grab());
    }
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/chart-drawing-tools.png"));
}
