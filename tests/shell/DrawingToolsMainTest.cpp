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
#include "tests/shell/MainChartFixture.h"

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

// If the main window produced no chart form, the constructor stops early and leaves form null; the
// test checks for that before it calls at(), which uses form unchecked.
struct DrawingFixture : test::MainChartFixture {
    DrawingFixture() {
        if (!form) return;
        for (int i = 1; i <= 80; ++i) {
            const double mid = 200 + 12 * std::sin(i / 8.0);
            // The middle value swings between 188 and 212. On every third bar the second and last
            // arguments change sides: bar 3 gets mid + 1 and mid - 1, bar 4 gets mid - 1 and mid +
            // 1.
            addBar(i, mid - (i % 3 == 0 ? -1 : 1), mid + 2, mid - 2, mid + (i % 3 == 0 ? -1 : 1));
        }
        ZentorChartX& c = chart();
        c.ZoomToRange(1, 80);
        c.LineColor = 16711680;
        join();
    }
    // Pixels are worked out from the chart's scale at the moment of the call, so each drag asks
    // for its points afresh instead of keeping them from before a resize or zoom.
    QPoint at(int record, double value) const {
        const ZentorChartX& c = form->chartWindow().StockChart;
        return QPoint(c.GetXPixel(record), c.GetYPixel(0, value));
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
    // Triggered only when the toolbar is missing or hidden, so the test does not depend on how the
    // main window starts. The pointer is looked up again afterwards because the trigger may have
    // created the toolbar.
    if (!toolbar || !toolbar->isVisible()) toolbarItem->trigger();
    QCoreApplication::processEvents();
    toolbar = f.main->findChild<FrmToolbarStudies*>(QStringLiteral("FrmToolbarStudies"));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_TRUE(toolbarItem->isChecked());
    ASSERT_GT(f.view()->width(), 100);
    // The picture is thrown away; the call makes the view paint itself before pixel positions are
    // taken from the chart.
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
    // value() gives a null pointer for a number the menu lacks, so this stops the test before the
    // pointer is used.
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
    // The count and the set are both needed: the set alone would hide a study drawn twice, and the
    // count alone would accept four studies of one type.
    EXPECT_EQ(types, (std::set<int>{0, 4, 7, 11}));
    EXPECT_FALSE(f.form->chartWindow().editing.UserEditing);

    QPixmap shot = f.main->grab();
    {
        // The form and the toolbar are painted again over the main window's picture, each at its
        // own place, found by going through global coordinates. The inner block ends the painter
        // before the picture is saved.
        QPainter p(&shot);
        p.drawPixmap(f.main->mapFromGlobal(f.form->mapToGlobal(QPoint(0, 0))), f.form->grab());
        p.drawPixmap(f.main->mapFromGlobal(toolbar->mapToGlobal(QPoint(0, 0))), toolbar->grab());
    }
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/chart-drawing-tools.png"));
}
