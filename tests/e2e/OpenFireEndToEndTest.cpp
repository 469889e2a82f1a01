// Open Fire on the simulator's market: the NIFTY chart is switched to Open Fire by its strategy
// menu, the strategy lays its band round the day's official open (the day quote the simulator's
// feed answers), marks a signal on the live ticks, and the robot fills it on paper.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/QuoteStore.h"
#include "platform/IniFile.h"
#include "strategies/windows/FrmCustomStrategy.h"
#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QTimer>

namespace zentor::e2e {
namespace {

TEST(OpenFireRoad, TheStrategyMenuSwitchesTheChartAndTheRobotFillsItsSignalOnPaper) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    // Every chart takes these values: the band 0.05 round the official open, levels far away.
    IniFile strategy(road.root.path(QStringLiteral("\\settings\\Strategy.ini")));
    const QString section = QStringLiteral("Open Fire Strategy");
    strategy.write(section, QStringLiteral("ApplyAllCharts"), QStringLiteral("1"));
    strategy.write(section, QStringLiteral("OpenType"), QStringLiteral("0"));
    strategy.write(section, QStringLiteral("Entry"), QStringLiteral("0.05"));
    strategy.write(section, QStringLiteral("Target"), QStringLiteral("100000"));
    strategy.write(section, QStringLiteral("StopLoss"), QStringLiteral("100000"));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());

    // The trader stops the robot on the entry to change the chart's strategy, then starts it again.
    road.entry().RobotTradeOn = false;
    FrmChart* form = road.main->chartDesk().ActiveChartForm();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(&form->chartWindow(), road.chart);
    // The strategy's parameters page opens modally; it is closed without a change.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<FrmCustomStrategy*>(QApplication::activeModalWidget())) dialog->reject();
    });
    form->menu().action(QStringLiteral("mnuOpeFireStrategy"))->trigger();
    EXPECT_EQ(road.chart->signal.ChartStrategyID, 5);
    ASSERT_TRUE(road.runUntil([&] { return road.chart->signal.ChartStrategy == QLatin1String("OpenFire"); }, 30000));
    road.entry().RobotTradeOn = true;

    // A signal, and the robot's position on its side filled on paper. The first signal can come while
    // the robot is still off for the switch (no order then); the position follows the next one.
    const auto filled = [&] {
        const QString s = road.chart->signal.CurrentSignal;
        return (s == QLatin1String("BUY") || s == QLatin1String("SELL")) && road.entry().NetSide == s &&
               road.entry().PositionOpen;
    };
    ASSERT_TRUE(road.runUntil(filled, 180000))
        << road.chart->signal.CurrentSignal.toStdString() << " band " << road.chart->openFire.sOpenFire_HighPrice
        << " open " << road.program->quotes().QuoteAt(road.niftyId)->Open << " entry "
        << road.entry().NetSide.toStdString() << " " << road.entry().PositionOpen << "\n" << road.logTail();
    const QString side = road.chart->signal.CurrentSignal;
    EXPECT_GT(road.chart->openFire.sOpenFire_HighPrice, 0);
    EXPECT_EQ(road.chart->openFire.sOpenFire_OpenPrice, road.program->quotes().QuoteAt(road.niftyId)->Open);
    EXPECT_NE(road.chart->StockChart.object(side == QLatin1String("BUY") ? 1 : 2, side), nullptr);
    EXPECT_GT(road.entry().NetPrice, 0);
    road.screenshot(QStringLiteral("open_fire_paper_fill"));
    road.expectNothingAtTheBroker();
}

}  // namespace
}  // namespace zentor::e2e
