#include "strategies/trend/HalfTrendPlus.h"

#include "tests/strategies/trend/IndicatorFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

constexpr FixtureBar kFlat{100, 101, 99, 100};

// 90 flat bars, a fall, a base and a rise, 100 bars in all; worked by hand with amplitude 3. Walk
// record i is drawn from bar i - 1: the SELL flips at 93 (the highs' average 97.33 under the
// support 99, close 93.5 under the previous low 94), the resistance falls to 94 by 96, and the
// BUY flips at 98 (the lows' average 94.17 over 94, close 97.8 over the previous high 97).
std::vector<FixtureBar> trendBars(const FixtureBar& bar97 = {96.5, 98, 96, 97.8}) {
    std::vector<FixtureBar> bars(90, kFlat);
    const std::vector<FixtureBar> tail = {
        {95, 96, 94, 94.5},
        {94, 95, 93, 93.5},
        {93, 94, 92, 93},
        {93, 94, 92, 93},
        {93, 94, 92, 93},
        {94, 97, 94.5, 96.5},
        bar97,
        {97.8, 98.5, 97.5, 98},
        {97.8, 98.5, 97.5, 98},
        {97.8, 98.5, 97.5, 98},
    };
    bars.insert(bars.end(), tail.begin(), tail.end());
    return bars;
}

class HalfTrendPlusTest : public IndicatorFixture, public ::testing::Test {
protected:
    HalfTrendPlusTest() {
        tradeManager.TradingType = 1;  // the trade support stays out of the signals' way
    }

    void run(bool lastRecordOnly, bool asSignalSource = false) {
        StrategyChart c = chart();
        HalfTrendStrategy(c, lastRecordOnly, asSignalSource);
    }

    HalfTrendState& state() { return StrategyStateOf(live).Own<HalfTrendState>(kHalfTrendStrategyId); }
};

TEST_F(HalfTrendPlusTest, ASellThenABuyWithTheLineAndItsAverage) {
    loadBars(trendBars());
    // A low finer than the bars carry: the walk reads it as 97.51, the marker stands at it.
    stock().SetValueAtRecord(window->PriceSeriesName(".low"), 98, 97.505);
    params().HalfTrendAmplitude = 3;
    run(false);

    struct Point {
        int record;
        double line, band;
    };
    const Point points[] = {
        {1, 0, 0},        {2, 100, 100},   {4, 100, 100},     {92, 94.5, 94.5},
        {93, 101, 95.33}, {94, 96, 93},    {95, 95, 92.33},   {96, 94, 92},
        {97, 94, 92.83},  {98, 92, 96.33}, {99, 94.5, 97.83}, {100, 96, 98.33},
    };
    for (const Point& p : points) {
        EXPECT_DOUBLE_EQ(point("HalfTrend +", p.record), p.line) << "record " << p.record;
        EXPECT_DOUBLE_EQ(point("MA", p.record), p.band) << "record " << p.record;
    }

    // The markers stand at the flip's walk record at its unrounded high or low; the text rounds
    // halves to even.
    ASSERT_EQ(markerCount(), 2);
    expectMarker(1, "\\Image\\BtSell.bmp", 93, 94, QStringLiteral("Sell ACME @ 94"));
    expectMarker(2, "\\Image\\BtBuy.bmp", 98, 97.505, QStringLiteral("Buy ACME @ 97.5"));
    EXPECT_EQ(dateText(98), QStringLiteral("15/12/2023 10:52:00"));
    expectSignal("BUY", "BUY", 98);
    EXPECT_EQ(state().HalfTrendNextDirection, QStringLiteral("SELL"));
    EXPECT_EQ(state().HalfTrendLastRecord, 100);
}

// The flips need strict breaks: a close equal to the previous high, or an average of the lows equal
// to the resistance, leaves the SELL standing.
TEST_F(HalfTrendPlusTest, OnlyStrictBreaksFlip) {
    struct Case {
        const char* what;
        FixtureBar bar97;
    };
    const Case cases[] = {
        {"close equal to the previous high", {96.5, 98, 96, 97}},
        {"lows' average equal to the resistance", {96.5, 98, 95.5, 97.8}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        quotes.BarsAt(1)->Bars.clear();
        loadBars(trendBars(k.bar97));
        params().HalfTrendAmplitude = 3;
        run(false);
        expectSignal("SELL", "SELL", 93);
        EXPECT_EQ(state().HalfTrendNextDirection, QStringLiteral("BUY"));
    }
}

// The first flip after a reset can only be a SELL: a rise from the start gives no signal.
TEST_F(HalfTrendPlusTest, TheFirstSignalIsAlwaysASell) {
    std::vector<FixtureBar> bars(90, kFlat);
    for (int j = 0; j < 10; ++j) bars.push_back({100.0 + 2 * j, 102.0 + 2 * j, 100.0 + 2 * j, 101.5 + 2 * j});
    loadBars(bars);
    params().HalfTrendAmplitude = 3;
    run(false);
    EXPECT_EQ(markerCount(), 0);
    EXPECT_EQ(signal().CurrentSignal, QString());
    EXPECT_EQ(state().HalfTrendDirection, QString());
}

TEST_F(HalfTrendPlusTest, RunsOnlyWithAHundredRecords) {
    std::vector<FixtureBar> bars = trendBars();
    bars.pop_back();
    loadBars(bars);
    params().HalfTrendAmplitude = 3;
    signal().StockTrend = QStringLiteral("BUY");
    run(false);
    EXPECT_LT(stock().GetPanelBySeriesName(QStringLiteral("HalfTrend +")), 0);
    EXPECT_EQ(signal().StockTrend, QStringLiteral("BUY"));
    EXPECT_EQ(state().HalfTrendLastRecord, 0);

    openBar({97.8, 98.5, 97.5, 98});
    run(false);
    EXPECT_EQ(stock().GetPanelBySeriesName(QStringLiteral("HalfTrend +")), 0);
    EXPECT_EQ(state().HalfTrendLastRecord, 100);
    expectSignal("BUY", "BUY", 98);
}

// A chart loaded with fewer than a hundred records had no full run: the first run that finds a
// hundred, a newest-bar run too, judges the whole history, as a rebuild of the chart does.
TEST_F(HalfTrendPlusTest, TheFirstRunWithAHundredRecordsJudgesTheHistoryAlsoLive) {
    std::vector<FixtureBar> bars = trendBars();
    bars.pop_back();
    loadBars(bars);
    params().HalfTrendAmplitude = 3;
    run(false);
    EXPECT_EQ(state().HalfTrendLastRecord, 0);

    openBar({97.8, 98.5, 97.5, 98});
    run(true);
    EXPECT_GT(point("HalfTrend +", 50), 0) << "the history is drawn";
    EXPECT_EQ(state().HalfTrendLastRecord, 100);
    expectSignal("BUY", "BUY", 98);
}

// A newest-bar run draws walk record RecordCount from the bar that has just closed; its signal
// stands on the newest record, where the alert sees it (unless the run is a signal source's). A
// second run for the same record draws and evaluates nothing.
class HalfTrendNewestBarTest : public HalfTrendPlusTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HalfTrendNewestBarTest, TheNewestRecordIsDrawnOnceFromTheClosedBar) {
    const bool asSignalSource = GetParam();
    loadBars(trendBars());
    params().HalfTrendAmplitude = 3;
    bindEntry();
    tradeManager.TradingType = 3;
    run(false);

    openBar({97, 97.2, 95, 95.5});
    run(true, asSignalSource);
    EXPECT_DOUBLE_EQ(point("HalfTrend +", 101), 97.5) << "the support rose to the window's lowest low";
    EXPECT_DOUBLE_EQ(point("MA", 101), 98.5);
    openBar({95, 95.5, 93, 93.5});
    run(true, asSignalSource);
    EXPECT_EQ(signal().CurrentSignalRecord, 98);

    openBar({93.5, 94, 93, 93.8});
    run(true, asSignalSource);
    expectSignal("SELL", "SELL", 103);
    EXPECT_DOUBLE_EQ(point("HalfTrend +", 103), 98.5);
    EXPECT_DOUBLE_EQ(point("MA", 103), 95.17);
    ASSERT_EQ(markerCount(), 3);
    expectMarker(3, "\\Image\\BtSell.bmp", 103, 94, QStringLiteral("Sell ACME @ 94"));
    EXPECT_EQ(signal().LastAlertRecord, asSignalSource ? 0 : 103);
    EXPECT_EQ(orders.calls.empty(), asSignalSource);

    run(true, asSignalSource);
    EXPECT_EQ(markerCount(), 3);
    EXPECT_EQ(state().HalfTrendLastRecord, 103);
    EXPECT_EQ(state().HalfTrendFlipPending, 0);
    EXPECT_EQ(errorLog(), QString());
}

INSTANTIATE_TEST_SUITE_P(BothCallers, HalfTrendNewestBarTest, ::testing::Bool());

TEST_F(HalfTrendPlusTest, SettingsAreReadOnceFromTheStrategyFile) {
    writeStrategyIni("[HalfTrend +]\r\nAmplitude=2.5\r\nChannel Deviation=5\r\n");
    loadBars(trendBars());
    params().HalfTrendAmplitude = 0;
    run(false);
    EXPECT_EQ(params().HalfTrendAmplitude, 2) << "2.5 rounds to even";
    EXPECT_EQ(params().HalfTrendDeviation, 5);

    writeStrategyIni("[HalfTrend +]\r\nAmplitude=3\r\nChannel Deviation=9\r\n");
    run(false);
    EXPECT_EQ(params().HalfTrendAmplitude, 2);
    EXPECT_EQ(params().HalfTrendDeviation, 5);
}

TEST_F(HalfTrendPlusTest, MissingSettingsTakeSeven) {
    loadBars(trendBars());
    run(false);
    EXPECT_EQ(params().HalfTrendAmplitude, 7);
    EXPECT_EQ(params().HalfTrendDeviation, 7);
    // Walk records 1 to 7 draw the close of the bar before them; the window starts at 8.
    EXPECT_DOUBLE_EQ(point("HalfTrend +", 1), 0);
    EXPECT_DOUBLE_EQ(point("HalfTrend +", 7), 100);
}

// An amplitude below 1 forms no window: the lines follow the closes, no signal comes, and each run
// says so once in the error log. The file is read again at the next full recompute.
TEST_F(HalfTrendPlusTest, AnAmplitudeThatIsNoNumberGivesNoSignal) {
    writeStrategyIni("[HalfTrend +]\r\nAmplitude=wide\r\n");
    loadBars(trendBars());
    run(false);
    EXPECT_EQ(params().HalfTrendAmplitude, 0);
    EXPECT_DOUBLE_EQ(point("HalfTrend +", 93), 93.5);
    EXPECT_EQ(markerCount(), 0);
    EXPECT_EQ(errorLog().count(QStringLiteral("Chart>>HalfTrendStrategy... : ")), 1);

    writeStrategyIni("[HalfTrend +]\r\nAmplitude=3\r\n");
    run(false);
    EXPECT_EQ(params().HalfTrendAmplitude, 3);
    expectSignal("BUY", "BUY", 98);
}

// Marker keys count every picture marker on the chart, whoever placed it.
TEST_F(HalfTrendPlusTest, MarkerKeysFollowTheMarkersAlreadyOnTheChart) {
    loadBars(trendBars());
    for (int k = 1; k <= 4; ++k) {
        stock().AddSymbolObject(0, 10, 1, QStringLiteral("x.bmp"), QStringLiteral("OTHER%1").arg(k),
                                QString());
    }
    params().HalfTrendAmplitude = 3;
    run(false);
    ASSERT_NE(marker(5), nullptr);
    EXPECT_EQ(marker(5)->record1, 93);
    ASSERT_NE(marker(6), nullptr);
    EXPECT_EQ(marker(6)->record1, 98);
}

}  // namespace
}  // namespace zentor::test
