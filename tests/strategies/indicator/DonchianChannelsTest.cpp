// Donchian Channels: the channel of the bars before each bar, set-ups at the previous bar's high or
// low and their breaks; also run as a signal source.

#include "strategies/indicator/DonchianChannels.h"

#include "tests/strategies/indicator/WalkFixture.h"

namespace zentor::test {
namespace {

// Worked by hand with a channel of 3. Record 4 is the first with a channel (11 / 9, midpoint 10)
// and its previous close equals the midpoint before it, so nothing is set up. At 5 the previous
// close 11.5 above 10 sets a BUY up at 12, and the bar, closing above its open, breaks it with its
// high. At 7 the previous close 10.5 under 10.75 sets a SELL up at 10.4; the bar's open equals its
// close, so nothing breaks; at 8 the low 10.2 breaks it (the close 10.45 does not) with the close
// under the open.
std::vector<FixtureBar> donchianBars() {
    return {
        {10, 11, 9, 10},          {10, 11, 9, 10},        {10, 11, 9, 10},
        {10, 12, 10, 11.5},       {11.5, 12.5, 11.4, 12.2}, {12.2, 12.3, 10.4, 10.5},
        {10.5, 10.6, 10.3, 10.5}, {10.5, 10.5, 10.2, 10.45},
    };
}

class DonchianChannelsTest : public WalkFixture {
protected:
    DonchianChannelsTest() {
        tradeManager.TradingType = 1;
        params().DnchnCnlPeriod = 3;
    }
    void run(bool lastRecordOnly, bool asSignalSource = false) {
        runWalk(&DonchianChannelsStrategy, lastRecordOnly, asSignalSource);
    }
    DonchianState& state() { return StrategyStateOf(live).Own<DonchianState>(kDonchianStrategyId); }
};

TEST_F(DonchianChannelsTest, WorkedChannelSetUpsAndBreaks) {
    loadBars(donchianBars());
    run(false);
    struct Row {
        int record;
        double upper, lower, average;
    };
    // Records 1 to 3 trace the bars themselves; the channel of a record leaves the record out.
    const Row rows[] = {{1, 11, 9, 10}, {3, 11, 9, 10},      {4, 11, 9, 10},        {5, 12, 9, 10.5},
                        {6, 12.5, 9, 10.75}, {7, 12.5, 10, 11.25}, {8, 12.5, 10.3, 11.4}};
    for (const Row& r : rows) {
        EXPECT_DOUBLE_EQ(point("Upper Channel", r.record), r.upper) << r.record;
        EXPECT_DOUBLE_EQ(point("Lower channel", r.record), r.lower) << r.record;
        EXPECT_DOUBLE_EQ(point("Average Channel", r.record), r.average) << r.record;
    }
    ASSERT_EQ(markerCount(), 2);
    expectMarker(1, "\\Image\\BtBuy.bmp", 5, 11.4, QStringLiteral("Buy ACME @ 11.4"));
    expectMarker(2, "\\Image\\BtSell.bmp", 8, 10.5, QStringLiteral("Sell ACME @ 10.5"));
    expectSignal("SELL", "SELL", 8);
    EXPECT_EQ(state().SetupSide, QStringLiteral("SELL"));
    EXPECT_FALSE(state().SetupOn);
    EXPECT_EQ(stock().SeriesColor(QStringLiteral("Upper Channel")), 0x00FF00u);
    EXPECT_EQ(stock().SeriesColor(QStringLiteral("Lower channel")), 0x0000FFu);
}

TEST_F(DonchianChannelsTest, NewestBarRunsMatchTheFullRecomputeAndAlertOnce) {
    tradeManager.TradingType = 3;
    std::vector<FixtureBar> bars = donchianBars();
    const FixtureBar last = bars.back();
    bars.pop_back();
    loadBars(bars);
    run(false);
    EXPECT_EQ(markerCount(), 1);
    openBar(last);
    run(true);
    ASSERT_EQ(markerCount(), 2);
    expectMarker(2, "\\Image\\BtSell.bmp", 8, 10.5, QStringLiteral("Sell ACME @ 10.5"));
    expectSignal("SELL", "SELL", 8);
    EXPECT_EQ(popups.size(), 1u);
    run(true);
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_EQ(pointCount("Average Channel"), 8);
}

// The option spreads read the outputs: the same marks and trend, no alert and no order.
TEST_F(DonchianChannelsTest, AsASignalSourceNoAlertAndNoOrder) {
    tradeManager.TradingType = 3;
    loadBars(donchianBars());
    bindEntry();
    run(false, true);
    EXPECT_EQ(markerCount(), 2);
    expectSignal("SELL", "SELL", 8);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(DonchianChannelsTest, OneRecordIsLeftUntouched) {
    loadBars({{10, 11, 9, 10}});
    signal().StockTrend = QStringLiteral("BUY");
    params().DnchnCnlPeriod = 0;
    run(false);
    EXPECT_EQ(signal().StockTrend, QStringLiteral("BUY"));
    EXPECT_EQ(params().DnchnCnlPeriod, 0);
}

TEST_F(DonchianChannelsTest, SettingsHalveToEvenAndAChannelLongerThanTheChartNeverFills) {
    loadBars(donchianBars());
    params().DnchnCnlPeriod = 0;
    writeStrategyIni("[Donchian Channels]\nChannel Periods=14.5\n");
    run(false);
    EXPECT_EQ(params().DnchnCnlPeriod, 14);  // halves to even
    EXPECT_EQ(params().DnchnCnlDeviation, 0.5);
    // No channel within 8 records: the lines trace each bar, no signal.
    EXPECT_DOUBLE_EQ(point("Upper Channel", 8), 10.5);
    EXPECT_DOUBLE_EQ(point("Average Channel", 8), 10.45);
    EXPECT_EQ(markerCount(), 0);
}

}  // namespace
}  // namespace zentor::test
