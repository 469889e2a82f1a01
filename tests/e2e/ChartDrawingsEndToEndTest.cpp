// A chart's drawings kept for its scrip, in the whole program on the simulator: a chart of the NIFTY
// future opened as the market watch opens it, a trend line and a horizontal line drawn on it, its
// drawings saved, the chart closed from its context menu (through the close question) and opened
// again: the lines are back. A picture of the chart with its context menu open is written beside
// the test program.

#include "chart/control/ChartFiles.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/view/ChartView.h"
#include "chart/window/ChartWindow.h"
#include "shell/ShellWindows.h"
#include "tests/e2e/RoadFixture.h"
#include "tools/demo/DemoHand.h"
#include "trademanager/TradeManagerEntry.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPointer>

namespace zentor::e2e {
namespace {

FrmChart* loadedChartOf(MDIMain& main, std::int32_t scrip) {
    for (FrmChart* form : main.chartDesk().Forms()) {
        const ChartWindow& w = form->chartWindow();
        if (w.scrip.ScripID == scrip && w.scrip.TradeManagerID > 0 && w.StockChart.RecordCount() > 5 &&
            !w.scrip.COMP.isEmpty())
            return form;
    }
    return nullptr;
}

// The main window with the menu drawn where it stands (a menu is a window of its own).
void screenshotWithMenu(MDIMain& main, QMenu& menu, const QString& name) {
    QApplication::processEvents();
    QImage picture = main.grab().toImage();
    QPainter painter(&picture);
    painter.drawPixmap(main.mapFromGlobal(menu.pos()), menu.grab());
    painter.end();
    picture.save(name + QStringLiteral(".png"));
}

TEST(ChartDrawings, LinesDrawnOnAChartComeBackWhenItIsOpenedAgain) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    MDIMain& main = *road.main;
    const std::int32_t nifty = DemoHand::FindNiftyFuture(*road.program);
    ASSERT_GT(nifty, 0);

    main.windows().OpenChart(nifty);
    FrmChart* form = nullptr;
    ASSERT_TRUE(road.runUntil([&] { return (form = loadedChartOf(main, nifty)) != nullptr; }, 60000))
        << road.logTail();
    ChartWindow& chart = form->chartWindow();
    const QString scrip = chart.scrip.COMP;
    const std::int32_t entry = chart.scrip.TradeManagerID;

    // A trend line over the last bars and a horizontal line as the pen draws it.
    ZentorChartX& model = chart.StockChart;
    const int last = model.RecordCount();
    const QString close = model.Symbol + QStringLiteral(".close");
    const double low = model.GetValue(close, last - 5);
    const double high = model.GetValue(close, last);
    model.AddLineObject(0, low, last - 5, high, last, QStringLiteral("Trend Line 1"));
    const QString horizontal = QStringLiteral("Horizontal Line %1").arg(last - 2);
    model.AddLineObject(0, high, 0, high, last + 300, horizontal);
    model.Update();
    ASSERT_TRUE(form->SaveScripDrawings());
    EXPECT_TRUE(QFile::exists(ChartFiles::scripDrawingsPath(road.program->root(), scrip)));

    // The context menu as the trader sees it.
    QMenu* menu = form->mnuGetMenu();
    menu->popup(form->StockChart()->mapToGlobal(form->StockChart()->rect().center()));
    road.run(200);
    screenshotWithMenu(main, *menu, QStringLiteral("chart_context_menu"));
    menu->hide();

    // "&Close Chart": the question is answered Yes, and the chart goes with its timer and entry.
    QPointer<FrmChart> closing(form);
    form->menu().action(QStringLiteral("mnuCloseChart"))->trigger();
    ASSERT_TRUE(road.runUntil([&] { return closing.isNull(); }, 10000)) << road.boxes.join(u'\n').toStdString();
    EXPECT_TRUE(road.boxes.join(u'\n').contains(QStringLiteral("Are you sure to close '")));
    EXPECT_TRUE(main.chartDesk().Forms().empty());
    ASSERT_GT(entry, 0);
    EXPECT_TRUE(road.program->tradeManager().at(entry).ScripName.isEmpty());  // the entry is free again

    main.windows().OpenChart(nifty);
    ASSERT_TRUE(road.runUntil([&] { return (form = loadedChartOf(main, nifty)) != nullptr; }, 60000))
        << road.logTail();
    const ZentorChartX& again = form->chartWindow().StockChart;
    const ChartObject* trend = again.object(ChartObjectKind::Line, QStringLiteral("Trend Line 1"));
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(trend->record1, last - 5);
    EXPECT_DOUBLE_EQ(trend->value2, high);
    const ChartObject* flat = again.object(ChartObjectKind::Line, horizontal);
    ASSERT_NE(flat, nullptr);
    EXPECT_DOUBLE_EQ(flat->value1, flat->value2);
    road.screenshot(QStringLiteral("chart_drawings_reopened"));
}

}  // namespace
}  // namespace zentor::e2e
