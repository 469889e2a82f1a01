// SMA + and, through it, the walk every indicator strategy shares: the guard, the reset of a full
// recompute, the settings, the plotting once per record, the markers, the price lines, the
// signal-source mode and the hand-off to the order manager.

#include "strategies/indicator/SmaPlus.h"

#include "tests/strategies/indicator/WalkFixture.h"

namespace zentor::test {
namespace {

// The worked example on records 11 to 14 after ten flat bars at 12 (one average of 3): at 14 the
// average of the closes 10, 10.5 and 11 is 10.5, the previous close 11 stands above it, the buy
// level is record 13's high 11.5 and the high 12.2 breaks it. Records 12 and 13 stand in the SELL
// condition (level 9.8, never broken), so 14 is the first bar of the BUY condition.
std::vector<FixtureBar> smaWorkedBars() {
    std::vector<FixtureBar> bars(10, FixtureBar{12, 12, 12, 12});
    bars.push_back({12, 12, 9.8, 10});
    bars.push_back({10, 10.6, 10, 10.5});
    bars.push_back({10.5, 11.5, 10.4, 11});
    bars.push_back({11.5, 12.2, 11, 12});
    return bars;
}

class SmaPlusTest : public WalkFixture {
protected:
    SmaPlusTest() {
        tradeManager.TradingType = 1;
        params().smaPeriod = 3;
        params().smaPeriod2 = 0;
    }
    void run(bool lastRecordOnly, bool asSignalSource = false) { runWalk(&SMAStrategy, lastRecordOnly, asSignalSource); }
    SmaState& state() { return StrategyStateOf(live).Own<SmaState>(kSmaStrategyId); }
};

TEST_F(SmaPlusTest, WorkedExampleMarksTheBuyAtTheBarsLow) {
    loadBars(smaWorkedBars());
    run(false);
    ASSERT_EQ(markerCount(), 1);
    expectMarker(1, "\\Image\\BtBuy.bmp", 14, 11, QStringLiteral("Buy ACME @ 11"));
    expectSignal("BUY", "BUY", 14);
    EXPECT_EQ(state().BuyLevel, 11.5);
    EXPECT_EQ(state().SellLevel, 0);
    // The line follows the previous close until the average exists, then the average.
    const std::pair<int, double> points[] = {{1, 12}, {3, 12}, {4, 12}, {11, 12}, {12, 11.33}, {13, 10.83}, {14, 10.5}};
    for (const auto& [record, value] : points) EXPECT_DOUBLE_EQ(point("SMA 3", record), value) << record;
    EXPECT_EQ(pointCount("SMA 3"), 14);
    EXPECT_EQ(stock().seriesUpDownColors(QStringLiteral("SMA 3")).first, 0x00FF00u);
}

TEST_F(SmaPlusTest, ThirteenRecordsLeaveEverythingUntouched) {
    std::vector<FixtureBar> bars = smaWorkedBars();
    bars.pop_back();
    loadBars(bars);
    signal().StockTrend = QStringLiteral("SELL");
    signal().CurrentSignalRecord = 7;
    state().BuyLevel = 5;
    run(false);
    expectSignal("SELL", "", 7);
    EXPECT_EQ(state().BuyLevel, 5);
    EXPECT_LT(stock().GetPanelBySeriesName(QStringLiteral("SMA 3")), 0);
}

TEST_F(SmaPlusTest, AFullRecomputeStartsAfreshAndKeepsTheDialogsPeriods) {
    loadBars(smaWorkedBars());
    writeStrategyIni("[SMA +]\nPeriods=9\nPeriods2=0\n");
    run(false);
    signal().StockTrend = QStringLiteral("SELL");
    state().SellLevel = 3;
    run(false);
    EXPECT_EQ(params().smaPeriod, 3);  // written by the dialog: the file is not read
    expectSignal("BUY", "BUY", 14);
    EXPECT_EQ(state().SellLevel, 0);

    params().smaPeriod = 0;
    run(false);
    EXPECT_EQ(params().smaPeriod, 9);
    EXPECT_EQ(params().smaPeriod2, 0);
}

TEST_F(SmaPlusTest, MissingSettingsTakeFiftyAndTwoHundred) {
    loadBars(smaWorkedBars());
    params().smaPeriod = 0;
    run(false);
    EXPECT_EQ(params().smaPeriod, 50);
    EXPECT_EQ(params().smaPeriod2, 200);
    EXPECT_GE(stock().GetPanelBySeriesName(QStringLiteral("SMA 50")), 0);
    EXPECT_EQ(stock().SeriesColor(QStringLiteral("SMA2 200")), 0x00FF00u);
    EXPECT_EQ(markerCount(), 0);  // no average within 14 records
}

// A newest-bar pass over a record already evaluated neither recomputes nor plots; its arming still
// runs with the prices it reads.
TEST_F(SmaPlusTest, ANewestBarPassOnAnEvaluatedRecordOnlyArmsAgain) {
    std::vector<FixtureBar> bars = smaWorkedBars();
    bars.back() = {11.5, 11.5, 11, 11.2};  // the high does not break 11.5 yet
    loadBars(bars);
    run(false);
    EXPECT_EQ(markerCount(), 0);
    const double average = state().SmaValue;
    // The forming bar's high rises through the level.
    stock().SetValueAtRecord(window->PriceSeriesName(".high"), 14, 12.2);
    stock().SetValueAtRecord(window->PriceSeriesName(".close"), 14, 12);
    run(true);
    EXPECT_EQ(state().SmaValue, average);
    EXPECT_EQ(pointCount("SMA 3"), 14);
    ASSERT_EQ(markerCount(), 1);
    expectSignal("BUY", "BUY", 14);
    // Further passes in the same state add nothing.
    run(true);
    run(true);
    EXPECT_EQ(markerCount(), 1);
}

TEST_F(SmaPlusTest, TheSameSideIsNotMarkedTwiceAndMarkerKeysStayUnique) {
    loadBars(smaWorkedBars());
    // Markers of the trader: USER1 and USER3 (two markers, so the count alone would give USER3).
    stock().AddSymbolObject(0, 1, 1, QString(), QStringLiteral("USER1"), QString());
    stock().AddSymbolObject(0, 1, 2, QString(), QStringLiteral("USER3"), QString());
    run(false);
    ASSERT_EQ(markerCount(), 3);
    expectMarker(4, "\\Image\\BtBuy.bmp", 14, 11, QStringLiteral("Buy ACME @ 11"));
    EXPECT_EQ(marker(3)->record1, 2);
    // More BUY-condition bars: no further marker.
    openBar({12, 13, 12, 12.8});
    run(true);
    openBar({12.8, 13.5, 12.8, 13.4});
    run(true);
    EXPECT_EQ(markerCount(), 3);
}

TEST_F(SmaPlusTest, TwoAveragesCompareTheFirstWithTheSecond) {
    // Rising closes: the 2-bar average above the 4-bar one from the first record with both.
    std::vector<FixtureBar> bars;
    for (int i = 0; i < 14; ++i) {
        const double c = 100 + i;
        bars.push_back({c - 0.5, c + 0.5, c - 1, c});
    }
    loadBars(bars);
    params().smaPeriod = 2;
    params().smaPeriod2 = 4;
    run(false);
    // Record 5 is the first with both: 2-bar (102 + 103) / 2 = 102.5 over the 4-bar 101.5; its buy
    // level is record 4's high 103.5, broken by record 5's high 104.5.
    ASSERT_EQ(markerCount(), 1);
    expectMarker(1, "\\Image\\BtBuy.bmp", 5, 103, QStringLiteral("Buy ACME @ 103"));
    EXPECT_DOUBLE_EQ(point("SMA2 4", 5), 101.5);
    EXPECT_DOUBLE_EQ(point("SMA 2", 5), 102.5);
    EXPECT_DOUBLE_EQ(point("SMA2 4", 2), 100);    // the previous close before the averages
    EXPECT_DOUBLE_EQ(point("SMA2 4", 3), 100.5);  // the first average until the second exists
}

class SmaPlusOrdersTest : public SmaPlusTest {
protected:
    SmaPlusOrdersTest() {
        tradeManager.TradingType = 3;
        loadBars(smaWorkedBars());
        bindEntry();
    }
};

TEST_F(SmaPlusOrdersTest, ASignalOnTheNewestRecordIsAlertedAndHandedToTheOrderManager) {
    run(false);
    EXPECT_EQ(popups.size(), 1u);
    ASSERT_FALSE(orders.calls.empty());
    EXPECT_EQ(orders.calls.front().side, QStringLiteral("BUY"));
}

TEST_F(SmaPlusOrdersTest, AsASignalSourceItMarksButNeitherAlertsNorOrders) {
    run(false, true);
    EXPECT_EQ(markerCount(), 1);
    expectSignal("BUY", "BUY", 14);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(SmaPlusOrdersTest, AStoppedEntryEndsTheRunBeforeTheOrderManager) {
    tradeManager.at(1).TradingStopped = true;
    run(false);
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(SmaPlusOrdersTest, WithoutAutomaticTradingThePriceLinesAreRemoved) {
    tradeManager.TradingType = 1;
    robot.DynamicTargetOn = true;
    window->dynamic.DynamicTGT_Price = 50;
    stock().LineColor = 7;
    stock().AddLineObject(0, 50, 0, 50, 10, QStringLiteral("DYNAMIC TARGET"));
    stock().AddLineObject(0, 40, 0, 40, 10, QStringLiteral("TRAILING STOPLOSS"));
    run(false);
    EXPECT_EQ(line("DYNAMIC TARGET"), nullptr);
    EXPECT_EQ(line("TRAILING STOPLOSS"), nullptr);
    EXPECT_FALSE(window->dynamic.DynamicTGT_Status);
}

}  // namespace
}  // namespace zentor::test
