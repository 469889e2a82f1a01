// Option Spreads on the simulator's market: the NIFTY chart is switched to Option Spreads by its
// strategy menu (a Long Fly bought at the money, on a break of the previous bar), the strategy
// chooses its strikes from the simulator's option chain, binds its legs to entries of their own,
// and the robot fills a leg's order on paper while the chart's own entry stays stopped.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartWindow.h"
#include "platform/IniFile.h"
#include "trademanager/TradeManagerEntry.h"
#include "strategies/windows/FrmCustomStrategy.h"
#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QTimer>

namespace zentor::e2e {
namespace {

TEST(OptionSpreadsRoad, TheNiftyChartTradesItsOptionLegsOnPaper) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());

    IniFile strategy(road.root.path(QStringLiteral("\\settings\\Strategy.ini")));
    const QString section = QStringLiteral("Option Spreads:") + QString::number(road.chart->scrip.ScripID);
    strategy.write(section, QStringLiteral("StrategyType"), QStringLiteral("2"));
    strategy.write(section, QStringLiteral("Strick Price Type"), QStringLiteral("1"));
    strategy.write(section, QStringLiteral("Order Directions"), QStringLiteral("0"));
    strategy.write(section, QStringLiteral("SL Reversal Type"), QStringLiteral("0"));
    strategy.write(section, QStringLiteral("SL Reversal Point"), QStringLiteral("10"));

    // The trader stops the robot on the entry to switch the chart's strategy (its parameters page
    // is closed without a change), then starts it again.
    road.entry().RobotTradeOn = false;
    FrmChart* form = road.main->chartDesk().ActiveChartForm();
    ASSERT_NE(form, nullptr);
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<FrmCustomStrategy*>(QApplication::activeModalWidget())) dialog->reject();
    });
    QAction* item = form->menu().action(QStringLiteral("mnuOptionSpreads"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(road.chart->signal.ChartStrategyID, 20);
    ASSERT_TRUE(road.runUntil([&] { return road.chart->signal.ChartStrategy == QLatin1String("Sprd: LS.Fly"); }, 30000))
        << road.chart->signal.ChartStrategy.toStdString() << "\n" << road.logTail();
    road.entry().RobotTradeOn = true;

    // A leg of the chart, on an option of the chain, filled on paper through its own entry.
    TradeManagerState& tm = road.program->tradeManager();
    const std::int32_t own = road.entryId;
    const auto legFilled = [&]() -> const TradeManagerEntry* {
        for (std::int32_t i = 1; i <= tm.upperBound(); ++i) {
            const TradeManagerEntry& e = tm.at(i);
            if (e.ParentTradeManagerID == own && e.InstName == QLatin1String("OPTIDX") && e.PositionOpen &&
                e.NetPrice > 0)
                return &e;
        }
        return nullptr;
    };
    ASSERT_TRUE(road.runUntil([&] { return legFilled() != nullptr; }, 240000))
        << "entries " << tm.upperBound() << " trend " << road.chart->signal.StockTrend.toStdString() << "\n"
        << road.logTail();
    const TradeManagerEntry& leg = *legFilled();
    EXPECT_EQ(leg.NetSide, QLatin1String("BUY"));
    EXPECT_EQ(leg.ChartStrategyID, 20);
    EXPECT_TRUE(leg.OptionType == QLatin1String("CE") || leg.OptionType == QLatin1String("PE"));
    // The underlying itself is never traded while the legs are.
    EXPECT_TRUE(road.entry().TradingStopped);
    EXPECT_EQ(road.entry().StopCode, StopCodes::OptionSpreads);
    EXPECT_FALSE(road.entry().PositionOpen);
    road.screenshot(QStringLiteral("option_spreads_paper_legs"));
}

}  // namespace
}  // namespace zentor::e2e
