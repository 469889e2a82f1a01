// EMA: the chart control's exponential average against the previous close.

#include "strategies/indicator/EmaStrategy.h"

#include "tests/strategies/indicator/WalkFixture.h"

namespace zentor::test {
namespace {

// Closes 100 on records 1 to 8, then 102, 101.5, 103.55 and 103.55 thrice; an average of 3 bars
// (factor 0.5, seeded with the first three closes) reads 100 up to 8, then 101, 101.25, 102.40,
// 102.975 (shown 102.98). Bars span the close by 1 either way.
std::vector<FixtureBar> emaBars() {
    const double closes[] = {100, 100, 100, 100, 100, 100, 100, 100, 102, 101.5, 103.55, 103.55, 103.55, 103.55};
    std::vector<FixtureBar> bars;
    for (double c : closes) bars.push_back({c, c + 1, c - 1, c});
    return bars;
}

class EmaStrategyTest : public WalkFixture {
protected:
    EmaStrategyTest() {
        tradeManager.TradingType = 1;
        params().emaPeriod = 3;
    }
    void run(bool lastRecordOnly) { runWalk(&EMAStrategy, lastRecordOnly); }
    EmaState& state() { return StrategyStateOf(live).Own<EmaState>(kEmaStrategyId); }
};

// The worked example at records 10 and 11: 101.25 under the previous close 102 gives a BUY, 102.40
// over the previous close 101.50 a SELL, each with its marker; the equal records before change
// nothing, and the average reaches the close of record 9 only at 9 (a SELL).
TEST_F(EmaStrategyTest, SidesAlternateAsThePreviousCloseCrossesTheAverage) {
    loadBars(emaBars());
    run(false);
    EXPECT_DOUBLE_EQ(stock().GetValue(QStringLiteral("EMA 3"), 10), 101.25);
    EXPECT_DOUBLE_EQ(stock().GetValue(QStringLiteral("EMA 3"), 11), 102.4);
    ASSERT_EQ(markerCount(), 4);
    expectMarker(1, "\\Image\\BtSell.bmp", 9, 103, QStringLiteral("Sell ACME @ 103"));
    expectMarker(2, "\\Image\\BtBuy.bmp", 10, 100.5, QStringLiteral("Buy ACME @ 100.5"));
    expectMarker(3, "\\Image\\BtSell.bmp", 11, 104.55, QStringLiteral("Sell ACME @ 104.55"));
    expectMarker(4, "\\Image\\BtBuy.bmp", 12, 102.55, QStringLiteral("Buy ACME @ 102.55"));
    expectSignal("BUY", "BUY", 12);
    EXPECT_EQ(state().EmaValue, 103.41);  // 103.40625 shown with two decimals
    EXPECT_EQ(state().BuyLevel, 103.55);
    EXPECT_EQ(state().SellLevel, 0);
}

TEST_F(EmaStrategyTest, TheStudyIsTheChartsAndTheDialogsSecondPeriodIsCleared) {
    loadBars(emaBars());
    params().emaPeriod2 = 5;
    run(false);
    EXPECT_EQ(params().emaPeriod2, 0);
    const ChartStudy* study = stock().study(QStringLiteral("EMA 3"));
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->type, 1);
    EXPECT_EQ(study->parameters.at(0).text, QStringLiteral("ACME.close"));
    EXPECT_EQ(study->parameters.at(1).value, 3);
    EXPECT_EQ(stock().GetPanelBySeriesName(QStringLiteral("EMA 3")), 0);
    EXPECT_EQ(stock().seriesUpDownColors(QStringLiteral("EMA 3")).second, 0x0000FFu);
    // A newest-bar run leaves the study as it is.
    run(true);
    EXPECT_EQ(stock().GetIndicatorCountByType(1), 1);
}

TEST_F(EmaStrategyTest, MissingSettingTakesFifty) {
    loadBars(emaBars());
    params().emaPeriod = 0;
    run(false);
    EXPECT_EQ(params().emaPeriod, 50);
    EXPECT_EQ(markerCount(), 0);  // records up to the period read no average
}

// A step that fails on every run (a series of the trader's already holds the study's name, outside
// the price panel) leaves one error-log line a minute, and the drawing failure keeps the run going.
TEST_F(EmaStrategyTest, ARepeatingFailureIsLoggedOnceAMinute) {
    loadBars(emaBars());
    stock().AddSeries(QStringLiteral("EMA 3"), 502, stock().AddChartPanel());
    run(false);
    const QString first = errorLog();
    EXPECT_EQ(first.count(QStringLiteral("Chart>>EMAStrategy... : ")), 1) << first.toStdString();
    for (int k = 0; k < 5; ++k) run(true);
    clock.advance(std::chrono::seconds(20));
    run(true);
    EXPECT_EQ(errorLog(), first);
    clock.advance(std::chrono::seconds(60));
    run(true);
    EXPECT_EQ(errorLog().count(QStringLiteral("Chart>>EMAStrategy... : ")), 2);
    EXPECT_EQ(stock().GetIndicatorCountByType(1), 0);
}

}  // namespace
}  // namespace zentor::test
