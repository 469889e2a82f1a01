// The premium balance and the order-ready mark, and the spread's own entry signal.

#include "tests/strategies/spreads/SpreadLegsFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// Ten bars whose values climb by 1 each, so a bar can be told by its price: bar n opens at 22000 +
// n - 1 and closes 1 higher. Bar 10, the newest, opens at 22009 and closes at 22010. The tests
// read from these numbers which bar a mark or signal was taken from.
class BalanceAndEntry : public SpreadLegsFixture {
public:
    BalanceAndEntry() {
        std::vector<FixtureBar> bars;
        for (int i = 0; i < 10; ++i) bars.push_back({22000.0 + i, 22004.0 + i, 21996.0 + i, 22001.0 + i});
        loadIndexChart(bars);
    }
    // The straddle legs: the ATM call and put.
    void straddle(double call, double put) {
        // The call is bound first and the put second, which makes the put the leg that completes
        // the pair in the rebalance-step test.
        bindLegs({{kCe22000, "BUY"}, {kPe22000, "BUY"}});
        price(kCe22000, call);
        price(kPe22000, put);
    }
};

// The tolerance is 2% of the two premiums together, rounded to a whole number before the
// comparison: 198 gives 3.96, so 4, and a difference of 2 lies inside it. At 102 and 98 both sides
// are 4, and the strict comparison refuses.
TEST_F(BalanceAndEntry, TheButterfliesAreReadyOnlyWithinTwoPercentOfTheStraddle) {
    struct Case {
        double call, put;
        bool ready;
        double imbalance;
        int tolerance;
    } cases[] = {
        {100, 98, true, 2, 4},    // 4 > 2
        {100, 90, false, 10, 4},  // 3.8 rounds to 4, below 10
        {102, 98, false, 4, 4},   // equal is not within
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.call);
        // Readiness lives in the state, so the true left by the first case would otherwise carry
        // into the cases that expect false.
        state() = OptionSpreadsState{};
        params().aOptionSpreadsType = 0;
        straddle(k.call, k.put);
        // The local variable hides the fixture's method of the same name even within its own
        // initializer, hence this->.
        auto call = this->call();
        call->run.CheckPremiumBalance();
        EXPECT_EQ(state().OrderReady, k.ready);
        EXPECT_DOUBLE_EQ(call->run.PremiumImbalance, k.imbalance);
        EXPECT_EQ(call->run.BalanceTolerance, k.tolerance);
    }
}

TEST_F(BalanceAndEntry, TheRebalanceStepComesFromTheNeighboursOfTheLegThatCompletedThePair) {
    // The premiums differ so that the result shows which one divides: the put's 100 gives 30,
    // while the call's 120.10 would give about 25.
    straddle(120.10, 100);
    // The put leg completes the pair: its neighbours are the puts one strike below and above.
    price(kPe21900, 70);   // |100 - 70| = 30
    price(kPe22100, 150);  // |100 - 150| = 50
    auto call = this->call();
    call->run.CheckPremiumBalance();
    EXPECT_EQ(call->run.RebalanceStep, 30);  // 80 / 100 x 75 / 2

    // A neighbour at the same premium: 40.
    price(kPe22100, 100);
    auto again = this->call();
    again->run.CheckPremiumBalance();
    // The formula would give 30 / 100 x 75 / 2 = 11.25 here, so a neighbour with no difference in
    // premium switches to the fixed step of 40.
    EXPECT_EQ(again->run.RebalanceStep, 40);
}

TEST_F(BalanceAndEntry, TheOrderReadyMarkIsPlacedOnceUnderAKeyNoMarkHolds) {
    params().aOptionSpreadsType = 2;
    // A difference of 40 is far outside 2% of 160, yet this type becomes ready: the balance does
    // not hold it back as it does the butterflies.
    straddle(100, 60);
    // A mark of another strategy already holds USER1.
    stock().AddSymbolObject(0, 1, 1, QString(), QStringLiteral("USER1"), QString());
    auto first = call();
    first->run.CheckPremiumBalance();
    ASSERT_TRUE(state().OrderReady);
    EXPECT_EQ(state().OrderReadyRecord, 10);
    const ChartObject* mark = stock().object(505, QStringLiteral("USER2"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->record1, 10);
    // The mark sits at the open of bar 10, not at its close of 22010.
    EXPECT_DOUBLE_EQ(mark->value1, 22009);
    EXPECT_EQ(mark->text, QStringLiteral("Order Ready to Initiate ACME @ 22009\r\nDate: 15/12/2023 09:24:00"));

    // Bar 11 is a new chance to mark. The count stays at the foreign mark plus this one, and the
    // ready record stays on bar 10.
    openBar({22010, 22012, 22008, 22011});
    auto second = call();
    second->run.CheckPremiumBalance();
    EXPECT_EQ(stock().GetObjectCount(505), 2);
    EXPECT_EQ(state().OrderReadyRecord, 10);
}

TEST_F(BalanceAndEntry, NothingIsReadyBeforeTheEntryTime) {
    params().aOptionSpreadsType = 3;
    straddle(100, 100);
    // Cleared after the legs are bound and at equal premiums, so the entry time alone decides.
    state().EntryTimeReached = false;
    auto call = this->call();
    call->run.CheckPremiumBalance();
    EXPECT_FALSE(state().OrderReady);
    EXPECT_EQ(stock().GetObjectCount(505), 0);
}

TEST_F(BalanceAndEntry, ScalpingWithCandlePlusMarksTheEntryTimeBarOnceItIsKnown) {
    params().aOptionSpreadsType = 4;
    params().aOptionSLReversalType = 2;
    straddle(100, 100);
    auto before = call();
    before->run.CheckPremiumBalance();
    EXPECT_FALSE(state().OrderReady);

    // The mark goes to the entry candle, bar 4 with its open of 22003, although bar 10 is the
    // newest.
    params().aOptionOpenCandle = 4;
    auto after = call();
    after->run.CheckPremiumBalance();
    EXPECT_TRUE(state().OrderReady);
    EXPECT_EQ(state().OrderReadyRecord, 4);
    const ChartObject* mark = stock().object(505, QStringLiteral("USER1"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->record1, 4);
    EXPECT_DOUBLE_EQ(mark->value1, 22003);
}

TEST_F(BalanceAndEntry, ButterfliesEnterDeltaNeutralOnTheBarThatMadeThemReady) {
    params().aOptionSpreadsType = 1;
    straddle(100, 99);
    auto call = this->call();
    call->run.CheckPremiumBalance();
    // Needs the readiness that the balance check has just stored. The signal follows on the same
    // bar and takes its close, 22010.
    call->run.TakeEntrySignal();
    const OptionSpreadsState& s = state();
    EXPECT_EQ(s.SignalTrend, QLatin1String("DLTNTRL"));
    EXPECT_EQ(s.SignalText, QLatin1String("DLTNTRL"));
    EXPECT_DOUBLE_EQ(s.SignalPrice, 22010);
    EXPECT_EQ(s.SignalRecord, 10);
    EXPECT_EQ(s.SignalState, 1);
    EXPECT_TRUE(s.NewSignalFlag && s.SignalPending && call->run.DeltaNeutralTaken);
}

TEST_F(BalanceAndEntry, UnboundLegsTakeNoSignal) {
    params().aOptionSpreadsType = 0;
    straddle(100, 99);
    state().LegsBound = false;
    // Set by hand so that only the missing binding can stop the signal.
    state().OrderReady = true;
    auto call = this->call();
    call->run.TakeEntrySignal();
    EXPECT_FALSE(state().NewSignalFlag);
    EXPECT_TRUE(state().SignalTrend.isEmpty());
}

// The close must pass the previous high or low strictly, and only on the side its body points to.
// After a rise from 100 to 110 with a high of 112, a close of 112 gives nothing and 112.05 a BUY.
TEST_F(BalanceAndEntry, PointBandsBreakThePreviousBarInTheDirectionOfItsBody) {
    struct Case {
        FixtureBar previous;
        double close;
        const char* signal;
    } cases[] = {
        {{100, 112, 99, 110}, 112, ""},
        {{100, 112, 99, 110}, 112.05, "BUY"},
        {{110, 111, 98, 100}, 97.95, "SELL"},
        {{100, 112, 90, 100}, 112.05, ""},  // no body, no direction
        {{110, 111, 98, 100}, 112, ""},     // above a falling bar
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.close);
        state() = OptionSpreadsState{};
        params().aOptionSpreadsType = 2;
        params().aOptionSLReversalType = 0;
        straddle(100, 100);
        state().OrderReady = true;
        // The chart is not reloaded between cases, so each one appends its own pair: the bar to
        // break, then the newest bar that tests it.
        openBar(k.previous);
        openBar({k.close, k.close, k.close, k.close});
        auto call = this->call();
        call->run.TakeEntrySignal();
        EXPECT_EQ(state().SignalTrend, QLatin1String(k.signal));
        // Reads the first character of the expected text, which is zero for an empty string, so no
        // signal is expected there.
        EXPECT_EQ(state().NewSignalFlag, *k.signal != 0);
        EXPECT_EQ(state().SignalPending, *k.signal != 0);
    }
}

TEST_F(BalanceAndEntry, CandlePlusWaitsForTheBarAfterTheReadyBarAndBreaksTheEntryCandle) {
    params().aOptionSpreadsType = 3;
    params().aOptionSLReversalType = 2;
    params().aOptionOpenCandle = 3;  // high 22006, low 21998
    straddle(100, 100);
    state().OrderReady = true;
    state().OrderReadyRecord = 10;

    // The ready record equals the newest bar, so the bands are not even set yet; they appear on
    // bar 11.
    auto onReadyBar = call();
    onReadyBar->run.TakeEntrySignal();
    EXPECT_DOUBLE_EQ(state().ReversalBandUp, 0);
    EXPECT_FALSE(state().NewSignalFlag);

    openBar({22006, 22006, 22006, 22006});  // equal to the high: nothing
    auto equal = call();
    equal->run.TakeEntrySignal();
    EXPECT_DOUBLE_EQ(state().ReversalBandUp, 22006);
    EXPECT_DOUBLE_EQ(state().ReversalBandDown, 21998);
    EXPECT_FALSE(state().NewSignalFlag);

    // Bar 12 closes below the low of 21998. Bar 11 had no body, which would block a point-band
    // signal, but here the entry candle sets the levels and the break counts.
    openBar({21997.5, 21997.5, 21997.5, 21997.5});
    auto below = call();
    below->run.TakeEntrySignal();
    EXPECT_EQ(state().SignalTrend, QLatin1String("SELL"));
    EXPECT_DOUBLE_EQ(state().BandBasePrice, 21997.5);
    EXPECT_EQ(state().SignalRecord, 12);
    EXPECT_TRUE(state().SignalPending);
}

TEST_F(BalanceAndEntry, PairStrategiesNeverTakeTheSpreadsOwnSignal) {
    params().aOptionSpreadsType = 5;
    straddle(100, 100);
    state().OrderReady = true;
    // A rising bar with a high of 112, then a close of 113: the shape that gives a BUY with point
    // bands, so the silence comes from the spread type.
    openBar({100, 112, 99, 110});
    openBar({113, 113, 113, 113});
    auto call = this->call();
    call->run.TakeEntrySignal();
    EXPECT_FALSE(state().NewSignalFlag);
}

}  // namespace
}  // namespace zentor::test
