// PHL Breakout: whole-number levels from the previous bar (halves to even), the first bar of a day
// never signals, directions alternate, and the level lines follow the trend and are redrawn only
// when they change.

#include "strategies/breakout/BreakoutFamily.h"
#include "tests/strategies/priceaction/PriceActionFixture.h"

namespace zentor::test {
namespace {

const std::int32_t kPhlId = breakout::Ids::PHLBreakout;

class PHLBreakoutTest : public PriceActionFixture {
protected:
    const ChartObject* line(const char* key) { return object(604, QLatin1String(key)); }
};

TEST_F(PHLBreakoutTest, LevelsRoundHalvesToEvenAndTheFirstBarOfADayNeverSignals) {
    // Yesterday ends with a bar whose high gives 112; today's first bar closes far above it.
    loadIntervalBars({{105, 125, 104, 124}, {110, 102.5, 99.5, 101}, {101, 112, 100, 112}, {101, 113, 100, 112.5}}, 1,
                     QTime(9, 15), {{100, 101.5, 99.5, 100}});
    full(kPhlId);
    // Record 2 is today's first bar: no signal though 124 > 112. Record 3 is tested against
    // record 2's levels (125 + 10 = 135, 104 - 10 = 94): nothing. Record 4 against record 3's
    // (112.5 -> 112, 89.5 -> 90): 112 equals the level, no signal. Record 5 against record 4's
    // (122, 90): nothing.
    expectSignal("", "", 0);
    EXPECT_EQ(marks(), 0);
    ASSERT_NE(line("PHL-UP"), nullptr);
    EXPECT_DOUBLE_EQ(line("PHL-UP")->value1, 122);
    EXPECT_EQ(line("PHL-UP")->color, 65280u);
    EXPECT_DOUBLE_EQ(line("PHL-DOWN")->value1, 90);
    EXPECT_EQ(line("PHL-DOWN")->color, 255u);
    EXPECT_EQ(line("PHL-UP")->record2, records() + 100);

    // A close of 123.5 on the next bar against the levels of the bar before (113 + 10 = 123).
    openIntervalBar({112, 124, 112, 123.5}, 1);
    newest(kPhlId);
    expectSignal("BUY", "BUY", records());
    EXPECT_EQ(object(505, QStringLiteral("USER1"))->text, markText("Buy ", 112, records()));
    // Long: the buy level goes, the sell level stays.
    EXPECT_EQ(line("PHL-UP"), nullptr);
    ASSERT_NE(line("PHL-DOWN"), nullptr);
    EXPECT_DOUBLE_EQ(line("PHL-DOWN")->value1, 90);
}

TEST_F(PHLBreakoutTest, DirectionsAlternateAndADayChangeStartsFlat) {
    std::vector<FixtureBar> today = {{100, 101, 99, 100}, {100, 101, 99, 100}};
    loadIntervalBars(today, 1, QTime(9, 15), {{100, 101, 99, 100}});
    full(kPhlId);
    const std::vector<FixtureBar> script = {
        {100, 112, 100, 111.5},  // above 101 + 10: BUY
        {111, 125, 111, 124},    // above 112 + 10 again: no new mark
        {100, 112, 85, 86},      // below 111 - 10: SELL
        {86, 87, 60, 61},        // below 85 - 10 again: nothing new
        {61, 80, 61, 79},        // between 50 and 97: nothing
    };
    const char* trends[] = {"BUY", "BUY", "SELL", "SELL", "SELL"};
    for (std::size_t i = 0; i < script.size(); ++i) {
        openIntervalBar(script[i], 1);
        newest(kPhlId);
        EXPECT_EQ(signal().StockTrend, QLatin1String(trends[i])) << i;
    }
    EXPECT_EQ(marks(), 2);
    EXPECT_TRUE(signal().MultipleExOnSameTrend);

    // The lines stay drawn on quotes that change nothing (the same object, not redrawn).
    const auto before = snapshot();
    for (int k = 0; k < 5; ++k) newest(kPhlId);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PHLBreakoutTest, SettingsComeFromStrategyIniOnAFullRun) {
    writeStrategyIni("[PHL Breakout]\r\nEntry Point=2.5\r\nNoofTrade=7x\r\n");
    loadIntervalBars({{100, 101, 99, 100}, {100, 101, 99, 100}, {100, 104, 100, 103.6}}, 1);
    full(kPhlId);
    EXPECT_EQ(window->openFire.sOpenFire_ThresholdPoint, 2);  // 2.5 rounds to the even 2
    EXPECT_EQ(window->openFire.sOpenFire_NoOfTrade, 7);
    expectSignal("BUY", "BUY", 3);  // 101 + 2 = 103 < 103.6
}

TEST_F(PHLBreakoutTest, AsASignalSourceItMarksButHandsNothingOn) {
    loadIntervalBars({{100, 101, 99, 100}, {100, 101, 99, 100}}, 1);
    bindEntry();
    full(kPhlId);
    openIntervalBar({100, 113, 100, 112}, 1);
    run(kPhlId, true, true);
    expectSignal("BUY", "BUY", records());
    EXPECT_TRUE(orders.calls.empty());
    EXPECT_TRUE(actionWatch.empty());
}

}  // namespace
}  // namespace zentor::test
