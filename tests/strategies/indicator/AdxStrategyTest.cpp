// ADX +: the chart control's directional movement study in a panel of its own, and BUY and SELL
// signals that alternate as its directional lines select a side and a close passes the trigger.

#include "strategies/indicator/AdxStrategy.h"

#include "tests/strategies/indicator/WalkFixture.h"

namespace zentor::test {
namespace {

// Thirty falling bars, then thirty rising ones; every third bar reaches out against the move, so
// that both directional lines have values.
std::vector<FixtureBar> adxVee() {
    std::vector<FixtureBar> bars;
    for (int i = 0; i < 60; ++i) {
        const bool falling = i < 30;
        const double c = falling ? 200 - 2 * i : 140 + 2 * (i - 30);
        const double against = i % 3 == 0 ? 4.5 : 0;
        bars.push_back({c, c + 1.5 + (falling ? against : 0), c - 1.5 - (falling ? 0 : against),
                        c + (falling ? -0.5 : 0.5)});
    }
    return bars;
}

class AdxStrategyTest : public WalkFixture {
protected:
    AdxStrategyTest() {
        tradeManager.TradingType = 1;
        params().adxPeriod = 5;
    }
    void run(bool lastRecordOnly, bool asSignalSource = false) {
        runWalk(&ADXStrategy, lastRecordOnly, asSignalSource);
    }
    AdxState& state() { return StrategyStateOf(live).Own<AdxState>(kAdxStrategyId); }
};

TEST_F(AdxStrategyTest, TheStudyStandsInItsOwnPanel) {
    loadBars(adxVee());
    run(false);
    const ChartStudy* study = stock().study(QStringLiteral("DMA"));
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->type, 21);
    EXPECT_EQ(study->parameters.at(0).text, QStringLiteral("ACME"));
    EXPECT_EQ(study->parameters.at(1).value, 5);
    const int panel = stock().GetPanelBySeriesName(QStringLiteral("DMA"));
    EXPECT_GT(panel, 0);
    EXPECT_EQ(stock().GetPanelBySeriesName(QStringLiteral("DMA DI+")), panel);
    EXPECT_FALSE(stock().SeriesVisible(QStringLiteral("DMA")));
    EXPECT_TRUE(stock().SeriesVisible(QStringLiteral("DMA DI-")));
    EXPECT_EQ(stock().SeriesColor(QStringLiteral("DMA DI+")), 0x00FF00u);
    EXPECT_EQ(stock().SeriesColor(QStringLiteral("DMA DI-")), 0x0000FFu);
    // A further full recompute on the same chart keeps its one study and panel.
    const int panels = stock().PanelCount();
    run(false);
    EXPECT_EQ(stock().PanelCount(), panels);
    EXPECT_EQ(stock().GetIndicatorCountByType(21), 1);
}

// Worked from the study's lines (period 5): at record 11 the lines of record 10 (DI+ 20.32, DI-
// 26.04) select SELL with the trigger at record 10's low 180.5, and the close 179.5 passes it. At
// 37 the lines of 36 (30.15 over 27.10) select BUY at 36's high 151.5, passed by the close 152.5.
// Later selections of SELL wait for a close under a low of the rise, which never comes.
TEST_F(AdxStrategyTest, ASellDownTheFallThenABuyAfterTheTurn) {
    loadBars(adxVee());
    run(false);
    EXPECT_NEAR(stock().GetValue(QStringLiteral("DMA DI+"), 36), 30.15, 0.005);
    EXPECT_NEAR(stock().GetValue(QStringLiteral("DMA DI-"), 36), 27.10, 0.005);
    ASSERT_EQ(markerCount(), 2);
    expectMarker(1, "\\Image\\BtSell.bmp", 11, 181.5, QStringLiteral("Sell ACME @ 181.5"));
    expectMarker(2, "\\Image\\BtBuy.bmp", 37, 146, QStringLiteral("Buy ACME @ 146"));
    expectSignal("BUY", "BUY", 37);
}

TEST_F(AdxStrategyTest, AsASignalSourceNoAlertAndNoOrder) {
    tradeManager.TradingType = 3;
    loadBars(adxVee());
    bindEntry();
    run(false, true);
    EXPECT_EQ(markerCount(), 2);
    EXPECT_EQ(signal().StockTrend, QStringLiteral("BUY"));
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(AdxStrategyTest, ThirteenRecordsDoNothing) {
    std::vector<FixtureBar> bars = adxVee();
    bars.resize(13);
    loadBars(bars);
    params().adxPeriod = 0;
    run(false);
    EXPECT_EQ(params().adxPeriod, 0);
    EXPECT_EQ(stock().study(QStringLiteral("DMA")), nullptr);
}

TEST_F(AdxStrategyTest, MissingSettingTakesTen) {
    loadBars(adxVee());
    params().adxPeriod = 0;
    run(false);
    EXPECT_EQ(params().adxPeriod, 10);
    EXPECT_EQ(stock().study(QStringLiteral("DMA"))->parameters.at(1).value, 10);
}

// The stored period: under "ADX Period", the key the parameters page stores; a file written before
// that still holds it under "Period", which is read when "ADX Period" is missing.
TEST_F(AdxStrategyTest, TheStoredPeriodIsReadUnderThePagesKeyAndTheOlderOne) {
    const struct {
        const char* file;
        int period;
    } cases[] = {
        {"[ADX +]\r\nADX Period=14\r\n", 14},
        {"[ADX +]\r\nPeriod=12\r\n", 12},
        {"[ADX +]\r\nADX Period=14\r\nPeriod=12\r\n", 14},
    };
    loadBars(adxVee());
    for (const auto& c : cases) {
        writeStrategyIni(c.file);
        params().adxPeriod = 0;
        run(false);
        EXPECT_EQ(params().adxPeriod, c.period) << c.file;
    }
}

}  // namespace
}  // namespace zentor::test
