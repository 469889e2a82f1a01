// ZigZag: the regime rules over the channel of the bars before each bar, its exit markers, its
// own lines and the same side marked again after a reverse entry; also run as a signal source.

#include "strategies/indicator/ZigZag.h"

#include "tests/strategies/indicator/WalkFixture.h"

namespace zentor::test {
namespace {

// Worked by hand with a channel of 3. Record 4 is the first with a channel (11 / 8) and its
// previous close equals the midpoint before it: nothing. At 5 (bullish, green bar before) the
// first position is taken, BUY, without a marker; its target, the previous upper 11, is passed at
// once: a target exit with no entry before it. At 6 the trend continues (trail 11.4, target 12).
// At 7, after a red bar, the close 11.3 falls under the trail 11.4 while above the midpoint 11.2:
// a reverse to SELL, target min(10.4, 8) = 8, stop 12 - 5 % of 4 = 11.8, entered at once. The
// bars are closed: record 7 is judged once the next bar has opened.
std::vector<FixtureBar> zigZagBars() {
    return {
        {10, 11, 8, 10},           {10, 11, 8, 10},           {10, 11, 8, 10},        {10, 12, 10.4, 11.5},
        {11.5, 12, 11.4, 11.8},    {11.8, 11.9, 11.2, 11.4},  {11.35, 11.5, 11.2, 11.3},
    };
}

class ZigZagTest : public WalkFixture {
protected:
    ZigZagTest() {
        tradeManager.TradingType = 1;
        params().ZigZagPeriod = 3;
        robot.DynamicTargetLineColor = 111;
        robot.TrailingStopLossLineColor = 222;
    }
    void run(bool lastRecordOnly, bool asSignalSource = false) {
        runWalk(&ZigZagStrategy, lastRecordOnly, asSignalSource);
    }
    // A later trade of the newest bar: its range and close as they stand, and the strategy's run.
    void tick(double high, double low, double close) {
        const double date = stock().GetJDate(QString(), stock().RecordCount());
        stock().EditValue(window->PriceSeriesName(".high"), date, high);
        stock().EditValue(window->PriceSeriesName(".low"), date, low);
        stock().EditValue(window->PriceSeriesName(".close"), date, close);
        run(true);
    }
    ZigZagState& state() { return StrategyStateOf(live).Own<ZigZagState>(kZigZagStrategyId); }
};

TEST_F(ZigZagTest, FirstPositionTargetExitThenAReverseEntry) {
    loadBars(thenForming(zigZagBars()));
    run(false);
    ASSERT_EQ(markerCount(), 2);
    expectMarker(1, "\\Image\\ExitSellTGT.bmp", 5, 12, QStringLiteral("TGT Exit Order ACME @ 12"));
    expectMarker(2, "\\Image\\BtSell.bmp", 7, 11.5, QStringLiteral("Sell ACME @ 11.5"));
    // The signal of the last closed bar stands on the newest record, the bar its closing opened.
    expectSignal("SELL", "SELL", 8);
    EXPECT_TRUE(signal().MultipleExOnSameTrend);
    EXPECT_EQ(state().Phase, QStringLiteral("CONTINUE"));
    EXPECT_EQ(state().Trend, QStringLiteral("SELL"));
    EXPECT_EQ(state().TargetLevel, 8);
    EXPECT_DOUBLE_EQ(state().StopLevel, 11.8);
    EXPECT_EQ(state().LastExitKind, QStringLiteral("TGT"));

    const std::pair<int, double> averages[] = {{3, 10}, {4, 9.5}, {5, 10}, {6, 10}, {7, 11.2}};
    for (const auto& [record, value] : averages) EXPECT_DOUBLE_EQ(point("ZigZag Average", record), value) << record;
    EXPECT_DOUBLE_EQ(point("ZigZag Lower", 7), 10.4);

    // The midpoint line stands at the midpoint of the record before the newest, the target and stop
    // lines in the trade-support colours, whatever the trading type.
    ASSERT_NE(line("ZigZag Average"), nullptr);
    EXPECT_DOUBLE_EQ(line("ZigZag Average")->value1, 11.2);
    ASSERT_NE(line("ZigZag Upper"), nullptr);
    EXPECT_DOUBLE_EQ(line("ZigZag Upper")->value1, 8);
    EXPECT_EQ(line("ZigZag Upper")->color, 111u);
    ASSERT_NE(line("ZigZag Lower"), nullptr);
    EXPECT_DOUBLE_EQ(line("ZigZag Lower")->value1, 11.8);
    EXPECT_EQ(line("ZigZag Lower")->color, 222u);
    EXPECT_EQ(line("DYNAMIC TARGET"), nullptr);
}

TEST_F(ZigZagTest, AnExitMarkerIsMadeOncePerExit) {
    std::vector<FixtureBar> bars = zigZagBars();
    bars.resize(5);
    loadBars(thenForming(bars));
    run(false);
    ASSERT_EQ(markerCount(), 1);
    EXPECT_EQ(signal().CurrentSignal, QStringLiteral("EXIT"));
    EXPECT_TRUE(signal().StockTrend.isEmpty());
    for (int k = 0; k < 5; ++k) run(true);
    EXPECT_EQ(markerCount(), 1);
}

// Bars judged one by one as each closes mark as the full run, each mark on its bar; a signal goes
// to the order manager at the newest record, the bar whose opening closed the signal's bar. The
// third bar closes at 10.2: record 4, the first with a channel, reads the midpoint before it as that
// close, the line drawn through bar 3, and finds nothing (the same markers as the worked example).
// Taken as the close of bar 2, 10, it would read bar 3 as bullish and mark a target exit of a first
// position at record 4.
TEST_F(ZigZagTest, BarsJudgedOneByOneMarkAsTheFullRun) {
    tradeManager.TradingType = 3;
    std::vector<FixtureBar> bars = thenForming(zigZagBars());
    bars[2].close = 10.2;
    loadBars({bars.begin(), bars.begin() + 3});
    bindEntry();
    run(false);
    for (std::size_t k = 3; k < bars.size(); ++k) {
        openBar(bars[k]);
        run(true);
    }
    ASSERT_EQ(markerCount(), 2);
    expectMarker(1, "\\Image\\ExitSellTGT.bmp", 5, 12, QStringLiteral("TGT Exit Order ACME @ 12"));
    expectMarker(2, "\\Image\\BtSell.bmp", 7, 11.5, QStringLiteral("Sell ACME @ 11.5"));
    expectSignal("SELL", "SELL", 8);
    EXPECT_EQ(state().LastExitKind, QStringLiteral("TGT"));
    EXPECT_EQ(popups.size(), 2u) << "the exit of 5 and the SELL of 7, each as the next bar opened";
    ASSERT_EQ(orders.calls.size(), 1u);
    EXPECT_EQ(orders.calls[0].side, QStringLiteral("SELL"));
}

// The forming bar's close is only the price of the moment: a close that crosses the trail for a
// while and is given back leaves no mark and no order; a bar that closes across it is marked when
// the next bar opens, on its own record, as the full run of the same bars marks it (the worked
// example: a SELL at 7, at the bar's high). Bar 7 forms from its open 11.35; a trade at 11.3 is
// under the trail 11.4 and over the midpoint 11.2 after a red bar, a reversal to SELL were the bar
// to close there; the next trade, at 11.42, is back over the trail.
struct FormingBarCase {
    const char* name;
    double finalClose;
    const char* marks;  // as the full run of the same bars places them
    std::size_t sells;
    friend void PrintTo(const FormingBarCase& c, std::ostream* os) { *os << c.name; }
};

class ZigZagFormingBar : public ZigZagTest, public ::testing::WithParamInterface<FormingBarCase> {};

TEST_P(ZigZagFormingBar, IsJudgedOnceItHasClosed) {
    const FormingBarCase& c = GetParam();
    tradeManager.TradingType = 3;
    std::vector<FixtureBar> bars = zigZagBars();
    bars.back() = {11.35, 11.35, 11.35, 11.35};
    loadBars(bars);
    bindEntry();
    run(false);
    tick(11.35, 11.3, 11.3);
    tick(11.5, 11.3, 11.42);
    EXPECT_EQ(pictureMarks(), "USER1@5:12") << "the forming bar is marked";
    EXPECT_TRUE(orders.calls.empty()) << "an order on the forming bar";
    tick(11.5, 11.3, c.finalClose);
    openBar({c.finalClose, c.finalClose, c.finalClose, c.finalClose});
    run(true);
    EXPECT_EQ(pictureMarks(), c.marks);
    ASSERT_EQ(orders.calls.size(), c.sells);
    if (c.sells > 0) {
        EXPECT_EQ(orders.calls[0].side, QStringLiteral("SELL"));
    }
}

const FormingBarCase kFormingBarCases[] = {
    {"GivenBackClosingOverTheTrail", 11.5, "USER1@5:12", 0},
    {"ClosingUnderTheTrail", 11.3, "USER1@5:12 USER2@7:11.5", 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, ZigZagFormingBar, ::testing::ValuesIn(kFormingBarCases),
                         [](const ::testing::TestParamInfo<FormingBarCase>& info) { return info.param.name; });

// The chart reloaded (a full run) in the bar whose opening handed over the reverse SELL of bar 7,
// after the robot ordered on it: the reloaded chart holds the signal as the chart left alone
// does, and the robot does not sell again; a chart reloaded before the robot acted still hands it
// over.
TEST_F(ZigZagTest, AFullRunInTheBarOfAnOrderedSignalDoesNotOrderItAgain) {
    tradeManager.TradingType = 3;
    const std::vector<FixtureBar> bars = thenForming(zigZagBars());
    loadBars({bars.begin(), bars.end() - 1});
    bindEntry();
    run(false);
    openBar(bars.back());
    tradeManager.at(1).RobotTradeOn = false;
    run(false);
    EXPECT_TRUE(orders.calls.empty());
    tradeManager.at(1).RobotTradeOn = true;
    run(false);
    ASSERT_EQ(orders.calls.size(), 1u) << "the reverse SELL, handed over by a full run";
    EXPECT_EQ(orders.calls[0].side, QStringLiteral("SELL"));
    expectSignal("SELL", "SELL", 8);
    for (const bool full : {false, true}) {
        run(!full);
        EXPECT_EQ(orders.calls.size(), 1u) << (full ? "a full run" : "a newest-bar run") << " ordered again";
    }
    expectSignal("SELL", "SELL", 8);
}

TEST_F(ZigZagTest, AsASignalSourceNoAlertAndNoOrder) {
    tradeManager.TradingType = 3;
    loadBars(thenForming(zigZagBars()));
    bindEntry();
    run(false, true);
    EXPECT_EQ(markerCount(), 2);
    expectSignal("SELL", "SELL", 8);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());

    run(false);
    EXPECT_EQ(popups.size(), 1u);
}

TEST_F(ZigZagTest, AFullRecomputeClearsTheStateAndReadsTheDefaultPeriod) {
    loadBars(zigZagBars());
    signal().MultipleExOnSameTrend = true;
    params().ZigZagPeriod = 0;
    run(false);
    EXPECT_EQ(params().ZigZagPeriod, 12);
    EXPECT_FALSE(signal().MultipleExOnSameTrend);
    EXPECT_EQ(state().Phase, QStringLiteral("False"));
    EXPECT_EQ(markerCount(), 0);
    EXPECT_DOUBLE_EQ(point("ZigZag Upper", 7), 11.5);  // no channel: the bar's own high
}

}  // namespace
}  // namespace zentor::test
