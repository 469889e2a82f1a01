#include "strategies/trend/SuperTrendPlus.h"

#include "tests/strategies/trend/IndicatorFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// With period 2 and multiplier 1 (worked by hand): the first average at record 2 (2), a BUY flip
// at record 4 (previous close 14 above the upper band 13), a SELL flip at record 7 (previous close
// 12.2 below the trailed lower band 13.88; the average 2.105 rounds to 2.1, halves to even), the
// upper band trailed down to 12.4 at record 8.
const std::vector<FixtureBar> kBars = {
    {10, 11, 9, 10},    {10, 12, 10, 11},   {11, 14, 11, 14},     {14, 16, 14, 15.5},
    {15, 16, 15, 15.8}, {15, 15, 12, 12.2}, {12, 12.5, 11, 11.5}, {11, 11.2, 10, 10.2},
};

std::vector<FixtureBar> firstBars(std::size_t n) { return {kBars.begin(), kBars.begin() + n}; }

class SuperTrendPlusTest : public IndicatorFixture, public ::testing::Test {
protected:
    SuperTrendPlusTest() {
        tradeManager.TradingType = 1;  // the trade support stays out of the signals' way
    }

    void setParams(std::int16_t filter) {
        params().SuperTrendPeriod = 2;
        params().SuperTrendMultiplier = 1;
        params().SuperTrendMA = filter;
        params().SuperTrendMAPeriod = 2;
    }

    void run(bool lastRecordOnly, bool asSignalSource = false) {
        StrategyChart c = chart();
        SuperTrendStrategy(c, lastRecordOnly, asSignalSource);
    }

    SuperTrendState& state() { return StrategyStateOf(live).Own<SuperTrendState>(kSuperTrendStrategyId); }
};

TEST_F(SuperTrendPlusTest, FlipsDrawTheLineAndMarkTheSignals) {
    loadBars(thenForming(kBars));
    setParams(0);
    run(false);

    const double line[] = {10, 10, 10, 12.75, 13.88, 13.88, 13.85, 12.4};
    for (int r = 1; r <= 8; ++r) EXPECT_DOUBLE_EQ(point("Supertrend +", r), line[r - 1]) << "record " << r;
    EXPECT_LT(stock().GetPanelBySeriesName(QStringLiteral("SMA")), 0) << "no average without the filter";

    ASSERT_EQ(markerCount(), 2);
    expectMarker(1, "\\Image\\BtBuy.bmp", 4, 14, QStringLiteral("Buy ACME @ 14"));
    expectMarker(2, "\\Image\\BtSell.bmp", 7, 12.5, QStringLiteral("Sell ACME @ 12.5"));
    expectSignal("SELL", "SELL", 7);
    EXPECT_EQ(dateText(7), QStringLiteral("15/12/2023 09:21:00"));
}

// With the filter, the average of the two closes before each record must agree: the BUY flip at 4
// meets the average's BUY, the SELL flip at 7 meets an average still on BUY (an EXIT, the trend
// kept), and the average's own SELL at 8 gives the SELL entry.
TEST_F(SuperTrendPlusTest, TheFilterTurnsADisagreementIntoAnExit) {
    loadBars(thenForming(firstBars(7)));
    setParams(-1);
    run(false);
    ASSERT_EQ(markerCount(), 2);
    expectMarker(1, "\\Image\\BtBuy.bmp", 4, 14, QStringLiteral("Buy ACME @ 14"));
    expectMarker(2, "\\Image\\ExitBuy.bmp", 7, 12.5, QStringLiteral("EXIT ACME @ 12.5"));
    expectSignal("BUY", "EXIT", 7);
    EXPECT_EQ(state().ma.MADirection, QStringLiteral("BUY"));
    EXPECT_EQ(state().ma.MASellLevel, 12) << "the previous low when the close first fell below the average";
}

TEST_F(SuperTrendPlusTest, AfterAnExitTheAveragesTurnGivesTheOtherSide) {
    loadBars(thenForming(kBars));
    setParams(-1);
    run(false);
    const double sma[] = {10, 11, 10.5, 12.5, 14.75, 15.65, 14, 11.85};
    for (int r = 1; r <= 8; ++r) EXPECT_DOUBLE_EQ(point("SMA", r), sma[r - 1]) << "record " << r;
    ASSERT_EQ(markerCount(), 3);
    expectMarker(3, "\\Image\\BtSell.bmp", 8, 11.2, QStringLiteral("Sell ACME @ 11.2"));
    expectSignal("SELL", "SELL", 8);
}

// A newest-bar run evaluates the bar that has just closed (once: the full run judged the closed
// bars only, so the bar it saw forming enters the average with its final prices alone, as a
// recompute of the closed bars gives it) and stamps its signal on the newest record, where the
// alert and the order manager see it, unless the run is a signal source's. A second run for the
// same bar does nothing.
class SuperTrendNewestBarTest : public SuperTrendPlusTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SuperTrendNewestBarTest, StampsTheClosedBarsSignalOnTheNewestRecord) {
    const bool asSignalSource = GetParam();
    loadBars(firstBars(3));
    setParams(0);
    bindEntry();
    tradeManager.TradingType = 3;
    run(false);
    EXPECT_EQ(state().SuperTrendATR, 2) << "records 1 and 2; record 3 is still forming";

    openBar(kBars[3]);
    run(true, asSignalSource);
    EXPECT_EQ(state().SuperTrendATR, 2.5) << "record 3 smoothed in once, with its final prices";
    EXPECT_EQ(signal().CurrentSignal, QString());

    openBar(kBars[4]);
    run(true, asSignalSource);
    EXPECT_EQ(state().SuperTrendATR, 2.25);
    EXPECT_EQ(state().SuperTrendLowerBand, 12.75) << "the line a full recompute draws at record 4";
    expectSignal("BUY", "BUY", 5);
    ASSERT_EQ(markerCount(), 1);
    EXPECT_EQ(marker(1)->record1, 4);
    if (asSignalSource) {
        EXPECT_EQ(signal().LastAlertRecord, 0);
        EXPECT_TRUE(orders.calls.empty());
    } else {
        EXPECT_EQ(signal().LastAlertRecord, 5);
        EXPECT_EQ(signal().LastAlertSignal, QStringLiteral("BUY"));
        ASSERT_FALSE(orders.calls.empty());
        EXPECT_EQ(orders.calls.back().side, QStringLiteral("BUY"));
    }

    run(true, asSignalSource);
    EXPECT_EQ(state().SuperTrendATR, 2.25);
    EXPECT_EQ(markerCount(), 1);
    EXPECT_EQ(state().SuperTrendLastRecord, 5);
    EXPECT_EQ(errorLog(), QString());
}

INSTANTIATE_TEST_SUITE_P(BothCallers, SuperTrendNewestBarTest, ::testing::Bool());

TEST_F(SuperTrendPlusTest, SettingsAreReadOnceFromTheStrategyFile) {
    writeStrategyIni("[Supertrend +]\r\nPeriods=2.5\r\nMultiplier=1\r\nMA=1\r\nMAPeriods=2\r\n");
    loadBars(thenForming(kBars));
    run(false);
    EXPECT_EQ(params().SuperTrendPeriod, 2) << "2.5 rounds to even";
    EXPECT_EQ(params().SuperTrendMultiplier, 1);
    EXPECT_EQ(params().SuperTrendMA, -1);
    EXPECT_EQ(params().SuperTrendMAPeriod, 2);
    EXPECT_EQ(params().smaPeriod, 0) << "SMA +'s own period is not the filter's";
    expectSignal("SELL", "SELL", 8);

    writeStrategyIni("[Supertrend +]\r\nPeriods=5\r\nMultiplier=3\r\nMA=0\r\nMAPeriods=9\r\n");
    run(false);
    EXPECT_EQ(params().SuperTrendPeriod, 2);
    EXPECT_EQ(params().SuperTrendMAPeriod, 2);
    expectSignal("SELL", "SELL", 8);
}

TEST_F(SuperTrendPlusTest, MissingSettingsTakeTheDefaults) {
    loadBars(thenForming(kBars));
    run(false);
    EXPECT_EQ(params().SuperTrendPeriod, 21);
    EXPECT_EQ(params().SuperTrendMultiplier, 3);
    EXPECT_EQ(params().SuperTrendMA, 0);
    EXPECT_EQ(params().SuperTrendMAPeriod, 50);
    for (int r = 1; r <= 8; ++r) EXPECT_DOUBLE_EQ(point("Supertrend +", r), kBars[r - 1].close);
    EXPECT_EQ(markerCount(), 0);
}

// A period that is no number leaves the average undone on every record, each failure logged: the
// line follows the closes and no signal comes.
TEST_F(SuperTrendPlusTest, APeriodOfZeroLogsEveryRecordAndGivesNoSignal) {
    writeStrategyIni("[Supertrend +]\r\nPeriods=none\r\n");
    loadBars(thenForming(firstBars(3)));
    run(false);
    EXPECT_EQ(params().SuperTrendPeriod, 0);
    for (int r = 1; r <= 3; ++r) EXPECT_DOUBLE_EQ(point("Supertrend +", r), kBars[r - 1].close);
    EXPECT_EQ(signal().CurrentSignal, QString());
    EXPECT_EQ(errorLog().count(QStringLiteral("Chart>>SuperTrendStrategy... : Division by zero,ErrNo: 11")),
              3);
}

// The previous close of record 1 counts as 0, below any lower band: with period 1 the first record
// already sells.
TEST_F(SuperTrendPlusTest, WithPeriodOneTheFirstRecordSells) {
    loadBars(firstBars(2));
    setParams(0);
    params().SuperTrendPeriod = 1;
    run(false);
    expectSignal("SELL", "SELL", 1);
    EXPECT_EQ(state().SuperTrendFlipRecord, 1);
}

// Marker keys count every picture marker on the chart, whoever placed it.
TEST_F(SuperTrendPlusTest, MarkerKeysFollowTheMarkersAlreadyOnTheChart) {
    loadBars(kBars);
    for (int k = 1; k <= 4; ++k) {
        stock().AddSymbolObject(0, 10, 1, QStringLiteral("x.bmp"), QStringLiteral("OTHER%1").arg(k),
                                QString());
    }
    setParams(0);
    run(false);
    ASSERT_NE(marker(5), nullptr);
    EXPECT_EQ(marker(5)->record1, 4);
    ASSERT_NE(marker(6), nullptr);
    EXPECT_EQ(marker(6)->record1, 7);
}

}  // namespace
}  // namespace zentor::test
