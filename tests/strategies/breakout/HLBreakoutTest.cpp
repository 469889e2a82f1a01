// H/L Breakout: the band of today's opening candle, its entry window in percent of the band, the
// entry's prices, the stop states and the settings file.

#include "strategies/breakout/HLBreakout.h"
#include "tests/strategies/breakout/BreakoutStrategyFixture.h"

namespace zentor::test {
namespace {

class HLBreakoutTest : public BreakoutStrategyFixture {
protected:
    HLBreakoutTest() : BreakoutStrategyFixture(&HLBreakoutStrategy, breakout::Ids::HLBreakout) {}

    // Yesterday's bars, today's opening candle high 110 low 100, and the run up to it.
    TradeManagerEntry& openDay() {
        return startDay({{90, 91, 89, 90}, {90, 92, 89, 91}, {91, 93, 90, 92}}, {{105, 110, 100, 106}});
    }
    void barAt(double close) { bar({close, close, close, close}); }
};

struct WindowCase {
    double close;
    const char* trend;
    const char* current;
    double target, stop;
    const char* mark;  // the EXIT marker's text start, or empty
};

class HLBreakoutWindowTest : public HLBreakoutTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(HLBreakoutWindowTest, EntryWindowOfTheOpeningCandlesBand) {
    const WindowCase& k = GetParam();
    TradeManagerEntry& e = openDay();
    barAt(k.close);
    EXPECT_EQ(block().sOpenFire_TgtPrice, 5);
    EXPECT_EQ(block().sOpenFire_SLPrice, 2.5);
    EXPECT_EQ(signal().StockTrend, QLatin1String(k.trend));
    EXPECT_EQ(signal().CurrentSignal, QLatin1String(k.current));
    EXPECT_EQ(e.TargetPrice, k.target);
    EXPECT_EQ(e.StopLossPrice, k.stop);
    const ChartObject* exit = object(breakout::kPictureMarker, breakout::kExitKey);
    if (*k.mark != 0) {
        ASSERT_NE(exit, nullptr);
        EXPECT_TRUE(exit->text.startsWith(QLatin1String(k.mark))) << exit->text.toStdString();
    } else {
        EXPECT_EQ(exit, nullptr);
    }
    if (QLatin1String(k.current) == QLatin1String("BUY")) {
        expectMark(breakout::kBuySymbol, QStringLiteral("BUY"), 5, k.close,
                   QStringLiteral("Buy ACME @ ") + QString::number(k.close));
        EXPECT_EQ(e.PLMode, EntryPLModes::ChartStrategy);
        ASSERT_EQ(orders.calls.size(), 1u);
    }
    // H/L raises no alert, whatever the signal.
    EXPECT_TRUE(popups.empty());
}

// Target 50 % and stop loss 25 % of the range 10: distances 5 and 2.5. A break at or beyond the
// target stops trading ("TRADING STOPPED" replaced at once by "NO FURTHER TRADING"); a close on a
// band is no break.
INSTANTIATE_TEST_SUITE_P(Closes, HLBreakoutWindowTest,
                         ::testing::Values(WindowCase{112, "BUY", "BUY", 115, 107.5, ""},
                                           WindowCase{114.99, "BUY", "BUY", 115, 107.5, ""},
                                           WindowCase{115, "BUY", "EXIT", 0, 0, "NO FURTHER TRADING ON : ACME @ 115"},
                                           WindowCase{98, "SELL", "SELL", 95, 102.5, ""},
                                           WindowCase{95, "BUY", "EXIT", 0, 0, "NO FURTHER TRADING ON : ACME @ 95"},
                                           WindowCase{110, "", "", 0, 0, ""}, WindowCase{100, "", "", 0, 0, ""},
                                           WindowCase{105, "", "", 0, 0, ""}));

TEST_F(HLBreakoutTest, BandsAreDrawnOnceWithThePriceTexts) {
    openDay();
    EXPECT_EQ(object(breakout::kLine, breakout::kBandUpKey), nullptr);  // read on the next bar
    barAt(105);
    expectLine(breakout::kBandUpKey, 110, breakout::kGreen);
    expectLine(breakout::kBandDownKey, 100, breakout::kRed);
    expectText(breakout::kBandUpText, QStringLiteral("110"));
    expectText(breakout::kBandDownText, QStringLiteral("100"));
    // No signal yet: the entry's prices are cleared on every bar.
    expectSignal("", "", 0);
    const std::vector<QString> drawn = snapshot();
    tick(106, 104, 105.5);
    barAt(104);
    EXPECT_EQ(snapshot().size(), drawn.size());
}

struct ClearCase {
    const char* what;
    bool positionOpen;
    std::int32_t mode;
    double left;  // the target and stop the entry keeps
};

class HLBreakoutClearTest : public HLBreakoutTest, public ::testing::WithParamInterface<ClearCase> {};

// Without a signal pair the chart clears the entry's levels, but never a held position's stop nor
// the levels the trader fixed in the trade manager.
TEST_P(HLBreakoutClearTest, WithoutASignalOnlyAFlatChartsLevelsAreCleared) {
    const ClearCase& k = GetParam();
    TradeManagerEntry& e = openDay();
    e.TargetModified = e.StopLossModified = true;
    e.TargetPrice = e.StopLossPrice = 120;
    e.PositionOpen = k.positionOpen;
    e.PLMode = k.mode;
    barAt(105);
    expectSignal("", "", 0);
    EXPECT_EQ(e.TargetPrice, k.left) << k.what;
    EXPECT_EQ(e.StopLossPrice, k.left) << k.what;
    EXPECT_EQ(e.StopLossModified, k.left != 0) << k.what;
}

INSTANTIATE_TEST_SUITE_P(Table, HLBreakoutClearTest,
                         ::testing::Values(ClearCase{"flat, the chart's levels", false, EntryPLModes::ChartStrategy, 0},
                                           ClearCase{"a held position", true, EntryPLModes::ChartStrategy, 120},
                                           ClearCase{"the trader's levels", false, EntryPLModes::TradeManager, 120}));

TEST_F(HLBreakoutTest, OneTargetAndOneStopLossStopTheEntry) {
    TradeManagerEntry& e = openDay();
    e.TradingSymbol = QStringLiteral("ACME-EQ");
    e.SLHits = 1;
    e.TargetHits = 1;
    robot.OrderTargetRejected = true;
    robot.OrderNoOfTarget = 5;
    robot.StopLossTextColor = 255;
    barAt(112);
    expectSignal("BUY", "EXIT", 5);  // the entry taken, replaced in the same call
    EXPECT_TRUE(e.TradingStopped);
    EXPECT_EQ(e.StopCode, StopCodes::TargetHitLimit);
    EXPECT_TRUE(eventLog.lines.contains(QStringLiteral("BUY & SELL Trade limit reached in ACME-EQ")));
    EXPECT_TRUE(eventLog.lines.contains(QStringLiteral("STOPPED TRADING in ACME-EQ - Stopped successfully.")));
    EXPECT_TRUE(orders.calls.empty());
    // Written once: the entry is stopped afterwards, and the marker follows the bars.
    const auto lines = eventLog.lines.size();
    barAt(113);
    EXPECT_EQ(eventLog.lines.size(), lines);
    EXPECT_EQ(object(breakout::kPictureMarker, breakout::kExitKey)->record1, 6);
}

TEST_F(HLBreakoutTest, ReloadAdoptsTheOpenPositionWithoutOrder) {
    TradeManagerEntry& e = openDay();
    e.PositionOpen = true;
    e.NetSide = QStringLiteral("SELL");
    e.NetQty = 10;
    barAt(112);  // an upward break; the SELL held is adopted whatever the close
    expectSignal("SELL", "SELL", 4);
    EXPECT_TRUE(orders.calls.empty());
    EXPECT_TRUE(popups.empty());
    // The side update then keeps the entry's target and stop on the band.
    EXPECT_EQ(e.TargetPrice, 95);
    EXPECT_EQ(e.StopLossPrice, 102.5);
}

TEST_F(HLBreakoutTest, SettingsFileAndDialogValues) {
    writeStrategyIni("[H/L Breakout]\r\nTarget=20\r\nStopLoss=10\r\nUp Color=255\r\nDown Color=65280\r\nAllCharts=0\r\n");
    loadDays({{90, 91, 89, 90}}, {{105, 110, 100, 106}});
    full();
    EXPECT_EQ(block().sOpenFire_TgtVal, 20);
    EXPECT_EQ(block().sOpenFire_SLVal, 10);
    EXPECT_EQ(block().sOpenFire_BandUpColor, 255);
    // Values the dialog gave the chart stay, unless the file applies to all charts.
    block().sOpenFire_TgtVal = 60;
    full();
    EXPECT_EQ(block().sOpenFire_TgtVal, 60);
    writeStrategyIni("[H/L Breakout]\r\nTarget=30\r\nStopLoss=10\r\nAllCharts=1\r\n");
    full();
    EXPECT_EQ(block().sOpenFire_TgtVal, 30);
    // A percentage of 0 makes the distance the whole band.
    writeStrategyIni("[H/L Breakout]\r\nTarget=0\r\nStopLoss=10\r\nAllCharts=1\r\n");
    full();
    newest();
    bar({106, 106, 106, 106});
    EXPECT_EQ(block().sOpenFire_TgtPrice, 10);
    EXPECT_EQ(block().sOpenFire_SLPrice, 1);
}

}  // namespace
}  // namespace zentor::test
