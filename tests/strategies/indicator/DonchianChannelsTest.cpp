// Donchian Channels: the channel of the bars before each bar, set-ups at the previous bar's high or
// low and their breaks; also run as a signal source.

#include "strategies/indicator/DonchianChannels.h"

#include "tests/strategies/indicator/WalkFixture.h"

namespace zentor::test {
namespace {

// Worked by hand with a channel of 3. Record 4 is the first with a channel (11 / 9, midpoint 10)
// and its previous close equals the midpoint before it, so nothing is set up. At 5 the previous
// close 11.5 above 10 sets a BUY up at 12, and the bar's high 12.5, above the set-up and its open,
// breaks it. At 7 the previous close 10.5 under 10.75 sets a SELL up at 10.4, and the bar traded
// at 10.3, under the set-up and its open 10.5, before it closed back at its open: a chart live
// through the bar sold at that trade, so the closed bar breaks too. Record 8 then sets nothing up
// (the SELL was the last side set up).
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
    // The newest bar as its trades so far leave it.
    void editNewest(const FixtureBar& b) {
        const double date = stock().GetJDate(QString(), stock().RecordCount());
        const std::pair<const char*, double> fields[] = {
            {".open", b.open}, {".high", b.high}, {".low", b.low}, {".close", b.close}};
        for (const auto& [suffix, value] : fields) stock().EditValue(window->PriceSeriesName(suffix), date, value);
    }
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
    expectMarker(2, "\\Image\\BtSell.bmp", 7, 10.6, QStringLiteral("Sell ACME @ 10.6"));
    expectSignal("SELL", "SELL", 7);
    EXPECT_EQ(state().SetupSide, QStringLiteral("SELL"));
    EXPECT_FALSE(state().SetupOn);
    EXPECT_EQ(stock().SeriesColor(QStringLiteral("Upper Channel")), 0x00FF00u);
    EXPECT_EQ(stock().SeriesColor(QStringLiteral("Lower channel")), 0x0000FFu);
}

// Record 7 met trade by trade, as a live chart meets it (its open, the trade at 10.3, its high and
// its close), or whole by a newest-bar run: either sells on it as the full recompute does, and
// alerts once.
class DonchianNewestBar : public DonchianChannelsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DonchianNewestBar, RunsMatchTheFullRecomputeAndAlertOnce) {
    const bool tradeByTrade = GetParam();
    tradeManager.TradingType = 3;
    std::vector<FixtureBar> bars = donchianBars();
    const FixtureBar seventh = bars[6];
    bars.resize(6);
    loadBars(bars);
    run(false);
    EXPECT_EQ(markerCount(), 1);
    if (tradeByTrade) {
        openBar({10.5, 10.5, 10.5, 10.5});
        run(true);
        EXPECT_EQ(markerCount(), 1) << "a break at the bar's first trade";
        for (const FixtureBar& sofar : {FixtureBar{10.5, 10.5, 10.3, 10.3}, FixtureBar{10.5, 10.6, 10.3, 10.6},
                                        FixtureBar{10.5, 10.6, 10.3, 10.5}}) {
            editNewest(sofar);
            run(true);
        }
    } else {
        openBar(seventh);
        run(true);
    }
    ASSERT_EQ(markerCount(), 2);
    expectSignal("SELL", "SELL", 7);
    EXPECT_EQ(popups.size(), 1u);
    run(true);
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_EQ(pointCount("Average Channel"), 7);
}

INSTANTIATE_TEST_SUITE_P(Met, DonchianNewestBar, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "TradeByTrade" : "Whole");
                         });

// The option spreads read the outputs: the same marks and trend, no alert and no order.
TEST_F(DonchianChannelsTest, AsASignalSourceNoAlertAndNoOrder) {
    tradeManager.TradingType = 3;
    loadBars(donchianBars());
    bindEntry();
    run(false, true);
    EXPECT_EQ(markerCount(), 2);
    expectSignal("SELL", "SELL", 7);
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
