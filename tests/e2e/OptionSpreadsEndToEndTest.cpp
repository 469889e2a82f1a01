// Option Spreads on the simulator's market: the NIFTY chart is switched to Option Spreads by its
// strategy menu (a Long Fly bought at the money, on a break of the previous bar), the strategy
// chooses its strikes from the simulator's option chain, binds its legs to entries of their own,
// and the robot fills a leg's order on paper while the chart's own entry stays stopped. A
// butterfly whose wing cannot have an entry of its own places no order and says why.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartWindow.h"
#include "orders/OrderPipeline.h"
#include "platform/IniFile.h"
#include "shell/RobotTrading.h"
#include "strategies/framework/StrategyChart.h"
#include "trademanager/MdlRobotManager.h"
#include "trademanager/TradeManagerEntry.h"
#include "strategies/windows/FrmCustomStrategy.h"
#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QTimer>

namespace zentor::e2e {
namespace {

// The NIFTY chart switched to Option Spreads of `type` by its strategy menu: the trader stops the
// robot on the entry, picks the strategy (its parameters page is closed without a change), waits
// for the chart to run it and starts the robot again.
void switchToOptionSpreads(Road& road, const char* type, const QString& caption) {
    IniFile strategy(road.root.path(QStringLiteral("\\settings\\Strategy.ini")));
    const QString section = QStringLiteral("Option Spreads:") + QString::number(road.chart->scrip.ScripID);
    strategy.write(section, QStringLiteral("StrategyType"), QLatin1String(type));
    strategy.write(section, QStringLiteral("Strick Price Type"), QStringLiteral("1"));
    strategy.write(section, QStringLiteral("Order Directions"), QStringLiteral("0"));
    strategy.write(section, QStringLiteral("SL Reversal Type"), QStringLiteral("0"));
    strategy.write(section, QStringLiteral("SL Reversal Point"), QStringLiteral("10"));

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
    ASSERT_TRUE(road.runUntil([&] { return road.chart->signal.ChartStrategy == caption; }, 30000))
        << road.chart->signal.ChartStrategy.toStdString() << "\n" << road.logTail();
    road.entry().RobotTradeOn = true;
}


TEST(OptionSpreadsRoad, TheNiftyChartTradesItsOptionLegsOnPaper) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_NO_FATAL_FAILURE(switchToOptionSpreads(road, "2", QStringLiteral("Sprd: LS.Fly")));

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
    road.expectNothingAtTheBroker();
}

TEST(OptionSpreadsRoad, AButterflyWhoseWingHasNoEntryPlacesNoOrder) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_NO_FATAL_FAILURE(switchToOptionSpreads(road, "0", QStringLiteral("Sprd: Bttrfly+")));

    // The strikes are chosen and the legs built on one bar; they are bound on the next.
    FrmChart* form = road.main->chartDesk().ActiveChartForm();
    ASSERT_NE(form, nullptr);
    ChartLiveWindow* live = road.main->chartDesk().liveWindowOf(*form);
    ASSERT_NE(live, nullptr);
    const std::vector<SpreadLeg>& legs = StrategyStateOf(*live).SpreadLegs;
    const auto wingRow = [&]() -> std::size_t {
        for (std::size_t i = 1; i < legs.size(); ++i)
            if (legs[i].IsActive && legs[i].Side == QLatin1String("BUY") && legs[i].TradeManagerID == 0) return i;
        return 0;
    };
    ASSERT_TRUE(road.runUntil([&] { return legs.size() == 5 && wingRow() != 0; }, 120000)) << road.logTail();

    // Before the binding, the wing's option gets an entry of another owner, as a chart of that
    // option gives it: the wing can have no entry of its own.
    const SpreadLeg wing = legs[wingRow()];
    const std::int32_t other = road.main->robotTrading().robotManager().AddScripToTradeManager(wing.ScripId, false);
    ASSERT_GT(other, 0);

    const QString why = QStringLiteral("Option spreads: ") + wing.TradingSymbol +
                        QStringLiteral(" is held by another entry of the trade manager; the spread places no order "
                                       "until each of its legs has an entry of its own.");
    ASSERT_TRUE(road.runUntil([&] { return road.eventLines().contains(why); }, 30000))
        << road.eventLines().mid(0, 20).join(u'\n').toStdString();
    // A few more bars: the binding is tried on each, told once, and no leg is ordered.
    road.run(9000);
    EXPECT_EQ(road.eventLines().count(why), 1);
    const auto& requests = road.main->robotTrading().orders().Requests().OrderRequests;
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_NE(requests[i].InstName, QLatin1String("OPTIDX")) << requests[i].TradingSymbol.toStdString();
    TradeManagerState& tm = road.program->tradeManager();
    for (std::int32_t i = 1; i <= tm.upperBound(); ++i) {
        const TradeManagerEntry& e = tm.at(i);
        if (e.InstName == QLatin1String("OPTIDX")) {
            EXPECT_FALSE(e.PositionOpen) << e.TradingSymbol.toStdString();
        }
    }
    EXPECT_EQ(tm.at(other).ParentTradeManagerID, 0);
    road.expectNothingAtTheBroker();
}

}  // namespace
}  // namespace zentor::e2e
