// The leg loop over several bars with fills between them: activation of the legs that match a
// signal, the up/down band of the lead leg, its reversal and trailing, and the Butterfly +
// reference premiums of a delta-neutral entry.

#include "tests/strategies/spreads/SpreadLegsFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

using Request = PaperLegOrders::Request;

class LegActivation : public SpreadLegsFixture {
public:
    LegActivation() {
        std::vector<FixtureBar> bars;
        for (int i = 0; i < 10; ++i) bars.push_back({19850.0, 19852.0, 19848.0, 19850.5});
        loadIndexChart(bars);
        params().aOptionSLReversalType = 0;
        params().aOptionSLReversalPoint = 10;
    }
    // A directional spread of the ATM call and put, both on the spread's side, paired 1-2.
    void directional(std::int32_t type, std::int32_t direction, bool putFirst = false) {
        params().aOptionSpreadsType = type;
        params().aOptionOrderDirection = direction;
        const char* side = direction == 0 ? "BUY" : "SELL";
        if (putFirst) {
            bindLegs({{kPe22000, side}, {kCe22000, side}});
        } else {
            bindLegs({{kCe22000, side}, {kPe22000, side}});
        }
        state().OrderReady = true;
        state().OrderReadyRecord = 1;
    }
    // A signal as the entry step takes it on the newest bar.
    void signal(const char* trend) {
        OptionSpreadsState& s = state();
        s.SignalTrend = QLatin1String(trend);
        s.SignalText = QLatin1String(trend);
        s.SignalPrice = 0;
        s.SignalRecord = stock().RecordCount();
        s.SignalState = 1;
        s.NewSignalFlag = true;
        s.SignalPending = true;
    }
    void loop() {
        auto call = this->call();
        call->run.ActivateSpreadLegs();
    }
    // The signal's bar: the legs activated, handed off and filled.
    std::unique_ptr<SpreadCall> enterAndFill() {
        auto call = this->call();
        call->run.ActivateSpreadLegs();
        call->run.PlaceLegOrders();
        fillAll();
        return call;
    }
    // A later bar (the index flat) with the call at `premium`, through the leg loop.
    std::unique_ptr<SpreadCall> barWithCall(double premium, const FixtureBar& b = {19850, 19852, 19848, 19850.5}) {
        price(kCe22000, premium);
        openBar(b);
        auto call = this->call();
        call->run.ActivateSpreadLegs();
        return call;
    }
};

TEST_F(LegActivation, TheFirstMatchingLegEntersWithItsPairLeftOut) {
    struct Case {
        std::int32_t direction;
        const char* trend;
        std::int32_t entering;  // leg row
        const char* pairTrend;
    } cases[] = {
        {0, "BUY", 1, "SELL"},   // BUY spread, BUY signal: the call
        {0, "SELL", 2, "SELL"},  // BUY spread, SELL signal: the put
        {1, "SELL", 1, "BUY"},   // SELL spread, SELL signal: the call
        {1, "BUY", 2, "BUY"},    // SELL spread, BUY signal: the put
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.trend) + std::to_string(k.direction));
        state() = OptionSpreadsState{};
        directional(2, k.direction);
        price(kCe22000, 120);
        price(kPe22000, 95);
        signal(k.trend);
        loop();
        const std::int32_t other = 3 - k.entering;
        EXPECT_TRUE(leg(k.entering).Enabled);
        EXPECT_EQ(leg(k.entering).LegTrend, leg(k.entering).Side);
        EXPECT_EQ(leg(k.entering).LegAction, leg(k.entering).Side);
        EXPECT_EQ(leg(k.entering).LegRecord, 10);
        EXPECT_DOUBLE_EQ(state().SignalPrice, k.entering == 1 ? 120 : 95);
        EXPECT_EQ(state().LeadLegTradeManagerID, leg(k.entering).TradeManagerID);
        EXPECT_FALSE(leg(other).Enabled);
        EXPECT_EQ(leg(other).LegTrend, QLatin1String(k.pairTrend));
        EXPECT_EQ(leg(other).LegAction, QLatin1String("EXIT"));
        EXPECT_EQ(legEntry(1).ExitCause, ExitCauses::NoneYet);
        EXPECT_EQ(legEntry(2).ExitCause, ExitCauses::NoneYet);
    }
}

TEST_F(LegActivation, ADeltaNeutralSignalOnADirectionalSpreadTakesBothLegs) {
    directional(3, 0);
    price(kCe22000, 120);
    price(kPe22000, 95);
    signal("DLTNTRL");
    loop();
    EXPECT_TRUE(leg(1).Enabled);
    EXPECT_TRUE(leg(2).Enabled);
    EXPECT_EQ(leg(2).LegAction, QLatin1String("BUY"));
}

TEST_F(LegActivation, AnExitSignalOfThePairStrategyBecomesTheEnteringLegsAction) {
    directional(5, 0);
    price(kCe22000, 120);
    signal("BUY");
    state().SignalText = QStringLiteral("EXIT");
    loop();
    EXPECT_EQ(leg(1).LegAction, QLatin1String("EXIT"));
}

TEST_F(LegActivation, ScalpingLeavesTheOpeningMinutesToTheTradeManagerUntilALegEnters) {
    // The newest bar is 09:24, within fifteen minutes of the 09:15 open; the put comes first.
    directional(4, 0, true);
    price(kCe22000, 120);
    price(kPe22000, 95);
    legEntry(1).ExitCause = ExitCauses::StopLossHit;
    legEntry(2).ExitCause = ExitCauses::StopLossHit;
    signal("BUY");
    auto call = this->call();
    call->run.ActivateSignalLeg(1);
    EXPECT_EQ(legEntry(1).PLMode, EntryPLModes::TradeManager);
    EXPECT_EQ(legEntry(2).PLMode, EntryPLModes::TradeManager);
    EXPECT_EQ(legEntry(1).ExitCause, ExitCauses::StopLossHit);
    call->run.ActivateSignalLeg(2);
    EXPECT_TRUE(leg(2).Enabled);
    EXPECT_EQ(leg(1).LegAction, QLatin1String("EXIT"));
    EXPECT_EQ(legEntry(1).ExitCause, ExitCauses::NoneYet);
    EXPECT_EQ(legEntry(2).ExitCause, ExitCauses::NoneYet);
}

TEST_F(LegActivation, AnUnpricedOptionLetsTheNextMatchingLegEnter) {
    params().aOptionSpreadsType = 2;
    params().aOptionOrderDirection = 0;
    bindLegs({{kCe22000, "BUY"}, {kPe22000, "BUY"}, {kCe22100, "BUY"}, {kPe22100, "BUY"}});
    state().OrderReady = true;
    price(kCe22000, 0);
    price(kCe22100, 80);
    signal("BUY");
    loop();
    EXPECT_DOUBLE_EQ(state().SignalPrice, 80);
    EXPECT_EQ(state().LeadLegTradeManagerID, leg(3).TradeManagerID);
}

TEST_F(LegActivation, TheSellSpreadsBandStandsAboveTheSoldCallAndReversesWhenCrossed) {
    directional(2, 1);
    price(kCe22000, 100);
    price(kPe22000, 90);
    signal("SELL");
    auto first = call();
    first->run.ActivateSpreadLegs();
    first->run.PlaceLegOrders();
    EXPECT_DOUBLE_EQ(state().ReversalBandUp, 110);
    EXPECT_DOUBLE_EQ(state().ReversalBandDown, 0);
    EXPECT_EQ(paper.requests, (std::vector<Request>{{kCe22000, "SELL", OrderKinds::Entry}}));
    EXPECT_EQ(state().SignalState, 0);
    fillAll();

    // The call at 104, the close at 19,850.5: the line stands the premium's distance to its stop
    // (6) above the close, labelled with its price and the band.
    window->signal.CurrentSignalRecord = 10;
    barWithCall(104);
    const ChartObject* line = stock().object(604, QStringLiteral("SwR-UP"));
    ASSERT_NE(line, nullptr);
    EXPECT_DOUBLE_EQ(line->value1, 19856.5);
    EXPECT_EQ(line->record2, 111);
    const ChartObject* label = stock().object(510, QStringLiteral("SwR-UP"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, QStringLiteral("19856.5 : 110"));
    EXPECT_EQ(stock().object(604, QStringLiteral("SwR-DOWN")), nullptr);
    EXPECT_EQ(state().SignalTrend, QLatin1String("SELL"));

    // The call at 110.5 crosses the band: the spread reverses to BUY, the put enters.
    auto third = barWithCall(110.5, {19860, 19862, 19858, 19861});
    EXPECT_EQ(state().SignalTrend, QLatin1String("BUY"));
    EXPECT_EQ(state().SignalText, QLatin1String("BUY"));
    EXPECT_DOUBLE_EQ(state().BandTrailOffset, 0);
    // The put, later in row order, is the new lead leg and takes its band in the same call.
    EXPECT_DOUBLE_EQ(state().BandBasePrice, 90);
    EXPECT_DOUBLE_EQ(state().ReversalBandUp, 100);
    EXPECT_EQ(state().SignalRecord, 12);
    EXPECT_EQ(state().SignalState, 1);
    EXPECT_FALSE(leg(1).Enabled);
    EXPECT_EQ(leg(1).LegAction, QLatin1String("BUY"));
    EXPECT_TRUE(leg(2).Enabled);
    EXPECT_EQ(state().LeadLegTradeManagerID, leg(2).TradeManagerID);
    EXPECT_DOUBLE_EQ(state().SignalPrice, 90);

    // Published as the chart's signal, the reversal is handed off: the sold call is closed and the
    // put sold.
    third->run.MarkSpreadSignal();
    EXPECT_EQ(window->signal.CurrentSignalRecord, 12);
    third->run.PlaceLegOrders();
    EXPECT_EQ(paper.requests, (std::vector<Request>{{kCe22000, "SELL", OrderKinds::Entry},
                                                   {kCe22000, "BUY", OrderKinds::Exit},
                                                   {kPe22000, "SELL", OrderKinds::Entry}}));
}

TEST_F(LegActivation, TheBandTrailsByWholeWidthsWhenTrailingIsOn) {
    directional(2, 1);
    params().aOptionTrailSLReversalPoint = 1;
    price(kCe22000, 100);
    signal("SELL");
    enterAndFill();
    legEntry(1).NetPrice = 0;  // no average price reported yet: the band stays on the signal's premium

    barWithCall(85);  // 100 - 10 - 0 > 85: one width
    EXPECT_DOUBLE_EQ(state().BandTrailOffset, 10);
    barWithCall(85);
    EXPECT_DOUBLE_EQ(state().ReversalBandUp, 100);
    barWithCall(75);  // 100 - 10 - 10 > 75: two widths
    EXPECT_DOUBLE_EQ(state().BandTrailOffset, 20);
    barWithCall(75);
    EXPECT_DOUBLE_EQ(state().ReversalBandUp, 90);
    EXPECT_EQ(state().SignalTrend, QLatin1String("SELL"));
}

TEST_F(LegActivation, TheBuySpreadReversesStrictlyBelowItsBandAndTheBandFollowsTheNetPrice) {
    directional(2, 0);
    params().aOptionSLReversalType = 1;  // (%)
    params().aOptionSLReversalPoint = 12.5;
    price(kCe22000, 240);
    signal("BUY");
    auto first = enterAndFill();
    EXPECT_DOUBLE_EQ(first->run.BandWidth, 30);
    EXPECT_DOUBLE_EQ(state().ReversalBandDown, 210);

    // The fill came at 200: the band now stands a width below it.
    legEntry(1).NetPrice = 200;
    barWithCall(175);
    EXPECT_DOUBLE_EQ(state().ReversalBandDown, 175);
    EXPECT_EQ(state().SignalTrend, QLatin1String("BUY"));

    barWithCall(174.9);
    EXPECT_EQ(state().SignalTrend, QLatin1String("SELL"));
    EXPECT_EQ(state().LeadLegTradeManagerID, leg(2).TradeManagerID);
}

TEST_F(LegActivation, CandlePlusBandsStandOnTheEntryTimeBarAndReverseOnTheClose) {
    directional(2, 0);
    params().aOptionSLReversalType = 2;
    params().aOptionOpenCandle = 3;  // low 19848
    price(kCe22000, 100);
    price(kPe22000, 100);
    signal("BUY");
    state().BandBasePrice = 19853;
    enterAndFill();
    EXPECT_DOUBLE_EQ(state().ReversalBandDown, 19848);
    EXPECT_DOUBLE_EQ(stock().object(604, QStringLiteral("SwR-DOWN"))->value1, 19848);

    openBar({19849, 19850, 19846, 19847.95});
    auto second = call();
    second->run.ActivateSpreadLegs();
    EXPECT_EQ(state().SignalTrend, QLatin1String("SELL"));
    EXPECT_DOUBLE_EQ(state().BandBasePrice, 19847.95);
    EXPECT_TRUE(leg(2).Enabled);
}

TEST_F(LegActivation, PairStrategiesHaveNoBand) {
    directional(5, 1);
    price(kCe22000, 100);
    signal("SELL");
    enterAndFill();
    EXPECT_DOUBLE_EQ(state().ReversalBandUp, 0);
    barWithCall(150);
    EXPECT_EQ(state().SignalTrend, QLatin1String("SELL"));
    EXPECT_EQ(stock().object(604, QStringLiteral("SwR-UP")), nullptr);
}

TEST_F(LegActivation, APriceThatCannotBeReadReversesNothing) {
    directional(2, 1);
    price(kCe22000, 100);
    signal("SELL");
    enterAndFill();
    // The lead leg's option number no longer lies in the symbol store.
    leg(1).ScripId = 99;
    openBar({19850, 19852, 19848, 19850.5});
    auto second = call();
    second->run.ActivateSpreadLegs();
    EXPECT_EQ(state().SignalTrend, QLatin1String("SELL"));
    EXPECT_EQ(state().SignalState, 0);
}

TEST_F(LegActivation, ButterflyPlusTakesItsReferencePremiumsFromTheDeltaNeutralEntry) {
    params().aOptionSpreadsType = 0;
    params().aOptionButterflyLongPrice = 24.4;
    bindLegs({{kCe22000, "SELL", 1, true, true, true},
              {kPe22000, "SELL", 1, true, true, true},
              {kCe22100, "BUY", 0, false, true, true},
              {kPe21900, "BUY", 0, false, true, true}});
    price(kCe22000, 120);
    price(kPe22000, 100);
    price(kCe22100, 40);
    price(kPe21900, 30);
    OptionSpreadsState& s = state();
    s.OrderReady = true;
    auto call = this->call();
    call->run.TakeEntrySignal();
    call->run.ActivateSpreadLegs();
    EXPECT_DOUBLE_EQ(params().aOptionButterflyShortPrice, 110);
    EXPECT_DOUBLE_EQ(params().aOptionButterflyAdjestmentPrc, 122.2);
    EXPECT_DOUBLE_EQ(params().aOptionButterflyThresholdPrc, 10);
    EXPECT_DOUBLE_EQ(params().aOptionButterflyBookingPoint, 27.5);
    EXPECT_DOUBLE_EQ(params().aOptionButterflyLongPrice, 35);
    EXPECT_EQ(state().LeadLegTradeManagerID, kChartEntry);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(leg(i).Enabled);
        EXPECT_EQ(leg(i).LegAction, leg(i).Side);
        EXPECT_TRUE(legEntry(i).OptionLegFlag);
    }
}

}  // namespace
}  // namespace zentor::test
