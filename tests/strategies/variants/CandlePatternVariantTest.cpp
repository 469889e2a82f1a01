// Candle pattern variant: a Darkcloud worked by hand (its label on the pattern bar, the SELL
// accepted when the trigger bar trades below the pattern bar's low, the mark, the published
// signal, the stop at the pattern bar's high and the target at the swing extreme), a pending
// signal re-tested by the ticks of its trigger bar, and the levels written only above 0, each
// under its own switch, never over levels the trader fixed.

#include "strategies/variants/CandlePatternVariant.h"
#include "strategies/variants/VariantFrame.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// 15 December from 09:15: a falling bar that ends the run, five rising bars, the setup bar (8:
// 100 to 104) and the Darkcloud pattern bar (9: opens 104.5, high 105, low 101.3, closes 101.5);
// the swing extreme of the trend check is 90.8.
const std::vector<FixtureBar> kDarkcloud = {
    {100, 101, 99, 100.5}, {110, 110.2, 108.8, 109}, {89, 91.2, 88.8, 91}, {91, 93.2, 90.8, 93},
    {93, 95.2, 92.8, 95},  {95, 97.2, 94.8, 97},     {97, 99.2, 96.8, 99}, {100, 104.2, 99.8, 104},
    {104.5, 105, 101.3, 101.5},
};
const FixtureBar kTrigger{101.5, 101.6, 101, 101.2};  // 10: below 101.3

class CandlePatternVariantTest : public StrategyFixture, public ::testing::Test {
protected:
    void run(bool lastRecordOnly) {
        StrategyChart c = chart();
        CandlePatternStrategyVariant(c, lastRecordOnly, false);
    }
    TradeManagerEntry& load(const std::vector<FixtureBar>& bars) {
        loadBars(bars);
        TradeManagerEntry& e = bindEntry();
        robot.OrderRiskOn = true;
        robot.OrderProfitOn = true;
        return e;
    }
    CandlePatternState& own() { return StrategyStateOf(live).Own<CandlePatternState>(VariantSlots::CandlePattern); }
    QString dateText(int r) { return ChartOperations::FromJulianDate(stock().GetJDate(window->PriceSeriesName(".close"), r)); }
    void tickNewest(double high, double low, double close) {
        const int n = stock().RecordCount();
        const double date = stock().GetJDate(QString(), n);
        stock().EditValue(window->PriceSeriesName(".high"), date, high);
        stock().EditValue(window->PriceSeriesName(".low"), date, low);
        stock().EditValue(window->PriceSeriesName(".close"), date, close);
        run(true);
    }
};

TEST_F(CandlePatternVariantTest, DarkcloudWorkedByHand) {
    std::vector<FixtureBar> bars = kDarkcloud;
    bars.push_back(kTrigger);
    TradeManagerEntry& e = load(bars);
    run(false);

    const ChartObject* label = stock().object(505, QStringLiteral("USER1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->record1, 9);
    EXPECT_DOUBLE_EQ(label->value1, 105);
    EXPECT_EQ(label->picture, temp.path(QStringLiteral("\\Image\\ExitBuySL.bmp")));
    EXPECT_EQ(label->text, QStringLiteral("Sell ACME @ 105\r\nDate: ") + dateText(9) +
                               QStringLiteral("\r\nPattern: Darkcloud Pattern "));
    const ChartObject* name = stock().object(510, QStringLiteral("Darkcloud Pattern 1"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, QStringLiteral("Darkcloud Pattern "));
    EXPECT_EQ(name->color, 255u);
    EXPECT_EQ(name->record1, 9);

    const ChartObject* mark = stock().object(505, QStringLiteral("USER2"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->record1, 10);
    EXPECT_DOUBLE_EQ(mark->value1, 101.6);
    EXPECT_EQ(mark->picture, temp.path(QStringLiteral("\\Image\\BtSell.bmp")));
    EXPECT_EQ(mark->text, QStringLiteral("Sell ACME @ 101.6\r\nDate: ") + dateText(10));
    EXPECT_FALSE(mark->selectable);

    expectSignal("SELL", "SELL", 10);
    EXPECT_DOUBLE_EQ(own().CndlTriggerPrice, 101.3);
    EXPECT_DOUBLE_EQ(e.StopLossPrice, 105);
    EXPECT_TRUE(e.StopLossModified);
    EXPECT_DOUBLE_EQ(e.TargetPrice, 90.8);
    EXPECT_TRUE(e.TargetModified);
    EXPECT_EQ(e.PLMode, EntryPLModes::ChartStrategy);
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_EQ(orders.calls.size(), 1u);
}

TEST_F(CandlePatternVariantTest, APendingSignalIsRetestedByItsTriggerBarsTicks) {
    load(kDarkcloud);
    run(false);
    EXPECT_EQ(stock().GetObjectCount(505), 0);
    openBar({101.5, 101.5, 101.5, 101.5});  // 10 opens at the pattern bar's close: above 101.3
    run(true);
    EXPECT_TRUE(own().CndlPending);
    EXPECT_EQ(stock().GetObjectCount(505), 1);  // the label only
    expectSignal("", "", 0);
    tickNewest(101.5, 101.4, 101.4);  // still not below 101.3
    expectSignal("", "", 0);
    tickNewest(101.5, 101.2, 101.25);
    expectSignal("SELL", "SELL", 10);
    tickNewest(101.5, 101, 101.1);
    EXPECT_EQ(stock().GetObjectCount(505), 2);  // the label and one mark
    EXPECT_EQ(popups.size(), 1u);
}

TEST_F(CandlePatternVariantTest, NoLevelOfZeroIsWrittenBeforeASignal) {
    TradeManagerEntry& e = load(kDarkcloud);
    run(false);
    EXPECT_FALSE(e.StopLossModified);
    EXPECT_FALSE(e.TargetModified);
    EXPECT_EQ(e.PLMode, EntryPLModes::Nobody);
}

TEST_F(CandlePatternVariantTest, LevelsTheTraderFixedStay) {
    std::vector<FixtureBar> bars = kDarkcloud;
    bars.push_back(kTrigger);
    TradeManagerEntry& e = load(bars);
    e.PLMode = EntryPLModes::TradeManager;
    e.StopLossPrice = 106;
    e.StopLossModified = true;
    e.TargetPrice = 95;
    e.TargetModified = true;
    run(false);
    expectSignal("SELL", "SELL", 10);
    EXPECT_DOUBLE_EQ(e.StopLossPrice, 106);
    EXPECT_DOUBLE_EQ(e.TargetPrice, 95);
    EXPECT_EQ(e.PLMode, EntryPLModes::TradeManager);
}

TEST_F(CandlePatternVariantTest, EachLevelUnderItsOwnSwitch) {
    std::vector<FixtureBar> bars = kDarkcloud;
    bars.push_back(kTrigger);
    TradeManagerEntry& e = load(bars);
    robot.OrderProfitOn = false;
    run(false);
    EXPECT_DOUBLE_EQ(e.StopLossPrice, 105);
    EXPECT_FALSE(e.TargetModified);
    EXPECT_DOUBLE_EQ(e.TargetPrice, 0);
}

TEST_F(CandlePatternVariantTest, FewerThanThreeRecordsChangeNothing) {
    load(std::vector<FixtureBar>(kDarkcloud.begin(), kDarkcloud.begin() + 2));
    window->signal.StockTrend = QStringLiteral("BUY");
    run(false);
    EXPECT_EQ(window->signal.StockTrend, QStringLiteral("BUY"));
}

}  // namespace
}  // namespace zentor::test
