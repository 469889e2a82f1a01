// HTR trend reverse variant: an UP pattern worked by hand (a rising bar after four falling ones,
// its system stop below the run, the BUY when the next bar trades through the reversal close),
// the stop-loss EXIT of a newest-bar run with the "HTR Sys-SL" line, a run of three that arms
// nothing, the full run that never exits, and the stop that stays the one the BUY was marked with
// when a later DOWN pattern is armed and cleared above the price.

#include "settings_store/RobotSettings.h"
#include "strategies/swing/HTRState.h"
#include "strategies/variants/HTRTrendReverseVariant.h"
#include "strategies/variants/VariantFrame.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// 15 December from 09:15. Record 1 rises (it ends the run), 2 to 5 fall (highs up to 105, lows
// down to 100.8), 6 rises (the reversal bar: close 101.8), 7 trades above 101.8: BUY at its low.
// The stop is 100.8 - 101.8 / 200 = 100.291.
const std::vector<FixtureBar> kUpPattern = {
    {104, 105, 103.5, 104.8},   {104.8, 105, 103.8, 104},   {104, 104.2, 102.8, 103},
    {103, 103.2, 101.8, 102},   {102, 102.2, 100.8, 101},   {101, 102, 100.9, 101.8},
    {101.8, 102.5, 101.6, 102.3},
};

class HTRTrendReverseVariantTest : public StrategyFixture, public ::testing::Test {
protected:
    void run(bool lastRecordOnly, bool asSignalSource = false) {
        StrategyChart c = chart();
        HTRTrendReverseStrategyVariant(c, lastRecordOnly, asSignalSource);
    }
    // The first `loaded` bars with a full run, then each further bar opened and run.
    void feed(const std::vector<FixtureBar>& bars, std::size_t loaded) {
        loadBars(std::vector<FixtureBar>(bars.begin(), bars.begin() + static_cast<long>(loaded)));
        bindEntry();
        run(false);
        for (std::size_t i = loaded; i < bars.size(); ++i) {
            openBar(bars[i]);
            run(true);
        }
    }
    HTRTrendReverseState& own() { return StrategyStateOf(live).Own<HTRTrendReverseState>(VariantSlots::HTRTrendReverse); }
    HtrState& htr() { return HtrStateOf(StrategyStateOf(live)); }
    QString dateText(int r) { return ChartOperations::FromJulianDate(stock().GetJDate(window->PriceSeriesName(".close"), r)); }
};

TEST_F(HTRTrendReverseVariantTest, UpPatternWorkedByHand) {
    loadBars(kUpPattern);
    bindEntry();
    run(false);
    EXPECT_EQ(own().HTRPatternDir, QStringLiteral("UP"));
    EXPECT_DOUBLE_EQ(own().HTRRefClose, 101.8);
    EXPECT_DOUBLE_EQ(htr().sHTR_SetupHigh, 102);
    EXPECT_DOUBLE_EQ(htr().sHTR_SetupLow, 100.9);
    EXPECT_DOUBLE_EQ(own().HTRPatternExtreme, 105);
    EXPECT_NEAR(own().HTRSysSLPrice, 100.291, 1e-9);
    EXPECT_FALSE(htr().sHTR_SetupActive);  // confirmed in the pass that armed it
    expectSignal("BUY", "BUY", 7);
    const ChartObject* mark = stock().object(505, QStringLiteral("USER1"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->record1, 7);
    EXPECT_DOUBLE_EQ(mark->value1, 101.6);
    EXPECT_EQ(mark->text, QStringLiteral("Buy ACME @ 101.6\r\nDate: ") + dateText(7));
    EXPECT_EQ(mark->picture, temp.path(QStringLiteral("\\Image\\BtBuy.bmp")));
    // The signal is on the newest record: alerted and handed to the order manager.
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_EQ(orders.calls.size(), 1u);
}

TEST_F(HTRTrendReverseVariantTest, ARunOfThreeArmsNothing) {
    std::vector<FixtureBar> bars(kUpPattern.begin() + 1, kUpPattern.end());
    bars[0] = {103.8, 105, 103.7, 104.8};  // record 1 rises: the falling run is 3 bars
    loadBars(bars);
    run(false);
    EXPECT_EQ(stock().GetObjectCount(505), 0);
    EXPECT_TRUE(own().HTRPatternDir.isEmpty());
    expectSignal("", "", 0);
}

TEST_F(HTRTrendReverseVariantTest, NewestBarStopExitAndItsLine) {
    robot.TrailingStopLossLineColor = 255;
    std::vector<FixtureBar> bars = kUpPattern;
    bars.push_back({102.3, 102.4, 102, 102.1});  // 8: above the stop
    bars.push_back({102.1, 102.2, 99.9, 100});   // 9: closes below 100.291
    feed(bars, 6);
    // Record 9's exit removed the stop line that stood at the BUY's stop after record 8.
    EXPECT_EQ(stock().object(604, QStringLiteral("HTR Sys-SL")), nullptr);
    expectSignal("BUY", "EXIT", 9);
    const ChartObject* exit = stock().object(505, QStringLiteral("EXIT"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->record1, 9);
    EXPECT_DOUBLE_EQ(exit->value1, 99.9);
    EXPECT_EQ(exit->text, QStringLiteral("HTR BUY STOPLOSS HIT : ACME @ 100\r\nDate: ") + dateText(9));
    EXPECT_EQ(exit->picture, temp.path(QStringLiteral("\\Image\\ExitBuy.bmp")));
    EXPECT_FALSE(own().HTRSysSLActive);
    // The next run does not check the stop again.
    run(true);
    EXPECT_EQ(stock().GetObjectCount(505), 2);
}

TEST_F(HTRTrendReverseVariantTest, TheStopLineFollowsTheSignalsStop) {
    std::vector<FixtureBar> bars = kUpPattern;
    bars.push_back({102.3, 102.4, 102, 102.1});
    feed(bars, 6);
    const ChartObject* line = stock().object(604, QStringLiteral("HTR Sys-SL"));
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->value1, 100.291, 1e-9);
}

TEST_F(HTRTrendReverseVariantTest, AFullRunNeverExits) {
    std::vector<FixtureBar> bars = kUpPattern;
    bars.push_back({102.1, 102.2, 99.9, 100});
    loadBars(bars);
    run(false);
    expectSignal("BUY", "BUY", 7);
    EXPECT_EQ(stock().object(505, QStringLiteral("EXIT")), nullptr);
    EXPECT_EQ(stock().object(604, QStringLiteral("HTR Sys-SL")), nullptr);
}

TEST_F(HTRTrendReverseVariantTest, ALaterPatternDoesNotMoveTheBuysStop) {
    std::vector<FixtureBar> bars = kUpPattern;
    // 8 to 11 rise, 12 falls (a DOWN reversal bar, close 104.4, run high 104.9: its stop would be
    // 105.422), 13 stays above 104.4 (armed, not confirmed), 14 clears it with a run of one and
    // closes at 105.1, below that stop but far above the BUY's.
    const std::vector<FixtureBar> later = {
        {102.3, 103, 102.2, 102.9},     {102.9, 103.6, 102.8, 103.5}, {103.5, 104.2, 103.4, 104.1},
        {104.1, 104.8, 104, 104.7},     {104.7, 104.9, 104.3, 104.4}, {104.5, 105, 104.45, 104.9},
        {104.9, 105.2, 104.8, 105.1},
    };
    bars.insert(bars.end(), later.begin(), later.end());
    feed(bars, 6);
    EXPECT_NEAR(own().HTRSysSLPrice, 105.422, 1e-9);  // the DOWN pattern's own stop
    EXPECT_TRUE(own().HTRPatternDir.isEmpty());        // cleared by the scan of record 14
    expectSignal("BUY", "BUY", 7);
    EXPECT_EQ(stock().object(505, QStringLiteral("EXIT")), nullptr);
    EXPECT_NEAR(own().HTRSignalSLPrice, 100.291, 1e-9);
    const ChartObject* line = stock().object(604, QStringLiteral("HTR Sys-SL"));
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->value1, 100.291, 1e-9);
}

TEST_F(HTRTrendReverseVariantTest, AsSignalSourceNothingIsAlertedOrOrdered) {
    loadBars(kUpPattern);
    bindEntry();
    run(false, true);
    expectSignal("BUY", "BUY", 7);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
}

}  // namespace
}  // namespace zentor::test
