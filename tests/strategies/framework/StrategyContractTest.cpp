// The closing steps every strategy shares: the two trade-support lines, the alert of a signal on
// the newest record and the order manager of a chart whose entry trades by robot.

#include "strategies/framework/StrategyContract.h"

#include "chart/control/ZentorChartX.h"
#include "tests/strategies/StrategyFixture.h"
#include "trademanager/OrderPort.h"
#include "tests/support/Sides.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

using ::zentor::test::kBuy;

// Three bars make record 3 the newest one, so signalOn(3) puts the signal on the newest bar and
// signalOn(2) on an older one.
class StrategyContractTest : public StrategyFixture, public ::testing::Test {
protected:
    StrategyContractTest() {
        loadBars({{100, 102, 99, 101}, {101, 103, 100, 102}, {102, 104, 101, 103}});
        quotes.SymbolAt(1)->LastPrice = 103;
    }
    void signalOn(std::int32_t record) {
        window->signal.StockTrend = kBuy;
        window->signal.CurrentSignal = kBuy;
        window->signal.CurrentSignalRecord = record;
    }
    // Each call builds its own StrategyChart, so whatever keeps a second call from alerting again
    // has to live outside it, in the window or the stored state.
    void close(bool asSignalSource = false, bool copyPositionOpen = false) {
        StrategyChart c = chart();
        RunClosingSteps(c, asSignalSource, copyPositionOpen);
    }
    // Returns null when no object of that name is on the chart, which the removal checks rely on.
    const ChartObject* line(const char* name) const {
        return window->StockChart.object(604, QLatin1String(name));
    }
};

TEST_F(StrategyContractTest, ANewestSignalIsAlertedOnceAndReachesTheOrderManagerOfARobotEntry) {
    signalOn(3);
    close();  // no entry: the alert only
    // The signal has not changed since the first call, so the popup count must stay at 1.
    close();
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_TRUE(orders.calls.empty());

    // The reference is to the bound entry itself, so the flags changed below are what the next
    // close() sees. Robot trading off, and then trading stopped with the robot on, must each hold
    // back the order.
    TradeManagerEntry& e = bindEntry();
    e.RobotTradeOn = false;
    close();
    EXPECT_TRUE(orders.calls.empty());
    e.RobotTradeOn = true;
    e.TradingStopped = true;
    close();
    EXPECT_TRUE(orders.calls.empty());

    e.TradingStopped = false;
    // The entry claims an open position but its net quantity is 0: even with copyPositionOpen set,
    // the chart's flag ends false and the order asked for is an Entry.
    e.PositionOpen = true;
    e.NetSide = kBuy;
    e.NetQty = 0;
    close(false, true);
    ASSERT_EQ(orders.calls.size(), 1u);
    EXPECT_EQ(orders.calls.front().kind, OrderKinds::Entry);
    EXPECT_FALSE(StrategyStateOf(live).ChartPositionOpen);
}

TEST_F(StrategyContractTest, ASignalSourceRaisesNoAlertAndAsksForNoOrder) {
    bindEntry();
    signalOn(3);
    // The signal sits on the newest record, where a plain close() would alert; passing true for
    // asSignalSource is what silences it.
    close(true);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());

    // An older signal: no alert; the order manager only looks at the exits.
    signalOn(2);
    close();
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(StrategyContractTest, TheTradeSupportLinesAreDrawnInAutomaticTradingOnly) {
    robot.DynamicTargetOn = true;
    robot.TrailingStopLossOn = true;
    robot.DynamicTargetLineColor = 0x00FF00;
    robot.DynamicTargetLineType = 2;
    window->dynamic.DynamicTGT_Price = 110.5;
    window->dynamic.TrailSL_Price = 98.25;
    // A marker colour: drawing the target in its own colour must leave the chart's LineColor at
    // the value it had before.
    window->StockChart.LineColor = 0x123456;
    close(true);
    const ChartObject* target = line("DYNAMIC TARGET");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->value1, 110.5);
    EXPECT_EQ(target->value2, 110.5);
    EXPECT_EQ(target->record1, 0);
    // With three bars loaded, 303 puts the right end 300 records past the newest bar; the equal
    // values at both ends keep the line level.
    EXPECT_EQ(target->record2, 303);
    EXPECT_EQ(target->color, 0x00FF00u);
    EXPECT_EQ(target->lineStyle, 2);
    EXPECT_FALSE(target->selectable);
    ASSERT_NE(line("TRAILING STOPLOSS"), nullptr);
    EXPECT_EQ(line("TRAILING STOPLOSS")->value1, 98.25);
    EXPECT_EQ(window->StockChart.LineColor, 0x123456u);

    // Redrawn, not doubled; removed outside automatic trading.
    close(true);
    EXPECT_EQ(window->StockChart.GetObjectCount(604), 2);
    tradeManager.TradingType = 2;
    close(true);
    EXPECT_EQ(line("DYNAMIC TARGET"), nullptr);
    EXPECT_EQ(line("TRAILING STOPLOSS"), nullptr);
}

TEST_F(StrategyContractTest, TheSwitchesFollowTheSettingsInAutomaticTrading) {
    // The dynamic target is the one setting switched on, so its status must follow TradingType
    // (off at 1, on at 3) while the trailing status stays off.
    robot.DynamicTargetOn = true;
    StrategyChart c = chart();
    tradeManager.TradingType = 1;
    SetTradeSupportStatus(c);
    EXPECT_FALSE(window->dynamic.DynamicTGT_Status);
    tradeManager.TradingType = 3;
    SetTradeSupportStatus(c);
    EXPECT_TRUE(window->dynamic.DynamicTGT_Status);
    EXPECT_FALSE(window->dynamic.TrailSL_Status);
}

}  // namespace
}  // namespace zentor::test
