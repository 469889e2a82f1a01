// The leg hand-off over several bars with fills between them: no leg is handed off twice while its
// request waits, the restart for a strike shift is bounded, orders go only to the leg's own entry,
// the reconciliation hands a disagreeing leg off once more and says so once, a guard that cannot be
// evaluated lets no order through, the strike shift of flat legs, and a spread that sells options
// ordering nothing while one of its wings cannot be ordered.

#include "tests/strategies/spreads/SpreadLegsFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace zentor::test {
namespace {

using Request = PaperLegOrders::Request;

const QString kReconcileText = QStringLiteral(
    "The option spreads algorithm detected an unmanageable transaction, Initiating the automated reconciliation "
    "process.");

class LegHandOff : public SpreadLegsFixture {
public:
    LegHandOff() {
        std::vector<FixtureBar> bars;
        for (int i = 0; i < 10; ++i) bars.push_back({22000.0, 22004.0, 21996.0, 22001.0});
        loadIndexChart(bars);
        price(kCe21900, 150);
        price(kCe22000, 100);
        price(kCe22100, 60);
        price(kPe21900, 70);
        price(kPe22000, 98);
        price(kPe22100, 140);
    }
    // Long Fly / Short Fly bought on a BUY signal of the newest bar: the call enters.
    void boughtCallSignal() {
        params().aOptionSpreadsType = 2;
        params().aOptionOrderDirection = 0;
        params().aOptionSLReversalType = 0;
        params().aOptionSLReversalPoint = 10;
        bindLegs({{kCe22000, "BUY", 2, true, true, false, 100}, {kPe22000, "BUY", 2, true, true, false, 98}});
        OptionSpreadsState& s = state();
        s.OrderReady = true;
        s.SignalTrend = QStringLiteral("BUY");
        s.SignalText = QStringLiteral("BUY");
        s.SignalRecord = stock().RecordCount();
        s.SignalState = 1;
        s.NewSignalFlag = true;
        s.SignalPending = true;
    }
    int reconcileLines() const { return static_cast<int>(eventLog.lines.count(kReconcileText)); }
    QString errorLog() const {
        return QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))));
    }
};

TEST_F(LegHandOff, AWaitingRequestIsNeverHandedOffAgainAndALostOneIsReconciledOnce) {
    boughtCallSignal();
    {
        auto call = this->call();
        walk(call->run);
    }
    EXPECT_EQ(paper.requests, (std::vector<Request>{{kCe22000, "BUY", OrderKinds::Entry}}));

    // The request still waits: the leg disagrees with its flat entry, but nothing is sent again.
    bar({22000, 22004, 21996, 22001});
    EXPECT_EQ(paper.requests.size(), 1u);
    EXPECT_EQ(reconcileLines(), 0);

    // The request is lost without a fill: the leg is reconciled, and told once.
    paper.waiting.clear();
    bar({22000, 22004, 21996, 22001});
    EXPECT_EQ(paper.requests, (std::vector<Request>{{kCe22000, "BUY", OrderKinds::Entry},
                                                   {kCe22000, "BUY", OrderKinds::Entry}}));
    EXPECT_EQ(reconcileLines(), 1);
    bar({22000, 22004, 21996, 22001});
    EXPECT_EQ(paper.requests.size(), 2u);
    EXPECT_EQ(reconcileLines(), 1);

    // Filled, the legs agree: a later disagreement is told again.
    fillAll();
    bar({22000, 22004, 21996, 22001});
    EXPECT_EQ(paper.requests.size(), 2u);
    EXPECT_FALSE(state().ReconcileReported);
    legEntry(1).PositionOpen = false;
    legEntry(1).NetQty = 0;
    legEntry(1).NetSide.clear();
    bar({22000, 22004, 21996, 22001});
    EXPECT_EQ(paper.requests.size(), 3u);
    EXPECT_EQ(reconcileLines(), 2);
}

TEST_F(LegHandOff, ALegIsNotEnteredWhileItsExitStillWaits) {
    boughtCallSignal();
    {
        auto call = this->call();
        call->run.ActivateSpreadLegs();
    }
    // The call was closed a moment ago (booked flat), its exit not filled yet.
    paper.waiting.push_back({kCe22000, "SELL", OrderKinds::Exit});
    {
        auto call = this->call();
        call->run.PlaceLegOrders();
    }
    EXPECT_TRUE(paper.requests.empty());
    EXPECT_EQ(state().SignalState, 0);

    // Once it filled, the reconciliation enters the leg.
    fillAll();
    bar({22000, 22004, 21996, 22001});
    EXPECT_EQ(paper.requests, (std::vector<Request>{{kCe22000, "BUY", OrderKinds::Entry}}));
}

TEST_F(LegHandOff, ExitsForAShiftRestartThePassOncePerLegAndNoLegTwice) {
    params().aOptionSpreadsType = 0;
    bindLegs({{kCe22000, "SELL", 1, true, true, true, 100},
              {kPe22000, "SELL", 1, true, true, true, 98},
              {kCe22100, "BUY", 0, false, true, true, 60},
              {kPe21900, "BUY", 0, false, true, true, 70}});
    OptionSpreadsState& s = state();
    s.OrderReady = true;
    s.NewSignalFlag = true;
    s.SignalPending = true;
    s.SignalTrend = QStringLiteral("DLTNTRL");
    s.SignalText = QStringLiteral("DLTNTRL");
    s.LegsComplete = true;
    s.LegOrderPlaced = true;
    params().aOptionButterflyStrikeReset = -1;
    for (int i = 1; i <= 4; ++i) {
        SpreadLeg& l = leg(i);
        l.Enabled = true;
        l.LegTrend = l.Side;
        l.LegAction = l.Side;
        l.ExitForShift = true;
        l.StrikeReview = true;
        TradeManagerEntry& e = legEntry(i);
        e.PositionOpen = true;
        e.NetQty = 50;
        e.NetSide = l.Side;
    }
    auto call = this->call();
    call->run.PlaceLegOrders();
    EXPECT_EQ(paper.requests, (std::vector<Request>{{kCe22000, "BUY", OrderKinds::Exit},
                                                   {kPe22000, "BUY", OrderKinds::Exit},
                                                   {kCe22100, "SELL", OrderKinds::Exit},
                                                   {kPe21900, "SELL", OrderKinds::Exit}}));
    // Their exits wait: no strike moved, every review stays for a later bar.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(leg(i).ExitForShift);
        EXPECT_TRUE(leg(i).StrikeReview);
    }
    EXPECT_EQ(leg(1).ScripId, kCe22000);
    EXPECT_EQ(reconcileLines(), 1);
}

TEST_F(LegHandOff, ALegIsOrderedOnlyThroughItsOwnEntry) {
    boughtCallSignal();
    // A portfolio's entry, earlier in the table, holds the same call: the pipeline would fill the
    // leg's order there, so the leg waits.
    const std::int32_t own = tradeManager.upperBound() + 1;
    tradeManager.TradeManagerEntries.push_back(legEntry(1));
    leg(1).TradeManagerID = own;
    leg(2).PairTradeManagerID = own;
    {
        auto call = this->call();
        walk(call->run);
    }
    EXPECT_TRUE(paper.requests.empty());
    EXPECT_TRUE(errorLog().contains(QStringLiteral("held by another trade-manager entry")));
    const QString waits = QStringLiteral(
        "Option spreads: the option NIFTY23DEC22000CE is held by another trade-manager entry; its leg order waits.");
    EXPECT_EQ(eventLog.lines.count(waits), 1);

    // The next bar reconciles the leg, which still waits: the trader is not told again.
    bar({22001.0, 22005.0, 21997.0, 22002.0});
    EXPECT_TRUE(paper.requests.empty());
    EXPECT_EQ(eventLog.lines.count(waits), 1);

    // The other owner lets the option go: the leg's order goes to the leg's own entry.
    tradeManager.at(2).InUse = false;
    bar({22002.0, 22006.0, 21998.0, 22003.0});
    EXPECT_EQ(paper.requests, (std::vector<Request>{{kCe22000, "BUY", OrderKinds::Entry}}));
    EXPECT_EQ(eventLog.lines.count(waits), 1);
}

TEST_F(LegHandOff, AGuardThatCannotBeEvaluatedLetsNoOrderThrough) {
    boughtCallSignal();
    {
        auto call = this->call();
        call->run.ActivateSpreadLegs();
    }
    // The put leg names an entry the table does not hold.
    leg(2).TradeManagerID = 99;
    auto call = this->call();
    call->run.PlaceLegOrders();
    EXPECT_TRUE(paper.requests.empty());
    EXPECT_EQ(state().SignalState, 1);  // the signal waits for a call that can hand it off
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Chart>>OptionSpreads.. : Subscript out of range")));
}

TEST_F(LegHandOff, WithoutTheFullSetOfLegsTheChartsOwnEntryIsStoppedAndNothingHandedOff) {
    boughtCallSignal();
    state().SignalRecord = 9;
    StrategyStateOf(live).SpreadLegs.pop_back();
    tradeManager.at(kChartEntry).TradingStopped = false;
    auto call = this->call();
    call->run.PlaceLegOrders();
    EXPECT_TRUE(paper.requests.empty());
    EXPECT_FALSE(state().LegsComplete);
    EXPECT_TRUE(tradeManager.at(kChartEntry).TradingStopped);
    EXPECT_EQ(tradeManager.at(kChartEntry).StopCode, StopCodes::OptionSpreads);
}

TEST_F(LegHandOff, APairStrategysOlderSignalIsNotReconciled) {
    boughtCallSignal();
    params().aOptionSpreadsType = 5;
    state().SignalState = 0;
    state().LegsComplete = true;
    state().SignalRecord = 5;
    leg(1).Enabled = true;
    leg(1).LegTrend = QStringLiteral("BUY");
    leg(1).LegAction = QStringLiteral("BUY");
    auto call = this->call();
    call->run.PlaceLegOrders();
    EXPECT_TRUE(paper.requests.empty());
    EXPECT_FALSE(state().ReconcileRequest);
    EXPECT_EQ(reconcileLines(), 0);
}

TEST_F(LegHandOff, PremiumsDriftingApartBeforeAnySignalChooseTheStrikesAnew) {
    params().aOptionSpreadsType = 4;
    bindLegs({{kCe22000, "BUY"}, {kPe22000, "BUY"}});
    price(kCe22000, 150);  // 150 against 98, step (30 + 50) / 100 x 75 / 2 = 30
    price(kPe21900, 68);
    price(kPe22100, 148);
    auto call = this->call();
    call->run.CheckPremiumBalance();
    call->run.PlaceLegOrders();
    EXPECT_EQ(call->run.RebalanceStep, 30);
    EXPECT_FALSE(state().LegsReady);
    EXPECT_FALSE(state().LegsBound);
    EXPECT_EQ(state().LegsSelectedRecord, 9);
}

// ---- The strike shift of flat legs

class StrikeShift : public LegHandOff {
public:
    StrikeShift() {
        params().aOptionSpreadsType = 1;
        bindLegs({{kCe22000, "SELL", 1, true, true, true, 100},
                  {kCe22100, "BUY", 0, false, true, true, 60},
                  {kPe21900, "BUY", 0, false, true, true, 70},
                  {kPe22000, "SELL", 1, true, true, true, 98}});
        OptionSpreadsState& s = state();
        s.SignalPending = true;
        s.LegsComplete = true;
        s.AtmCEStrike = 22000;
        s.OtmCEStrike = 22100;
        params().aOptionButterflyStrikeReset = -1;
    }
    void shift() {
        auto call = this->call();
        call->run.ShiftLegStrikes();
    }
};

TEST_F(StrikeShift, AFlatLegUnderReviewMovesToTheNearestPremium) {
    leg(1).StrikeReview = true;
    leg(1).RefPremium = 140;
    shift();
    EXPECT_EQ(leg(1).ScripId, kCe21900);
    EXPECT_EQ(leg(1).ChainRow, 1);
    EXPECT_EQ(leg(1).TradingSymbol, QLatin1String("NIFTY23DEC21900CE"));
    EXPECT_DOUBLE_EQ(leg(1).LegPrice, 150);
    EXPECT_FALSE(leg(1).StrikeReview);
    EXPECT_EQ(state().AtmCEStrike, 21900);
    EXPECT_EQ(state().OtmCEStrike, 22100);
    EXPECT_EQ(legEntry(1).ScripID, kCe21900);
    EXPECT_EQ(legEntry(2).PairScripID, kCe21900);
    EXPECT_EQ(panel1.back(), QStringLiteral("NEW STRIKE SHIFTED | NIFTY23DEC22000CE (100) <==> NIFTY23DEC21900CE( 150)"));
    // The pass found a leg under review: the reset stays for the next bar.
    EXPECT_NE(params().aOptionButterflyStrikeReset, 0);
}

TEST_F(StrikeShift, ALegOnItsNearestStrikeOnlyLosesItsReview) {
    leg(1).StrikeReview = true;
    shift();
    EXPECT_EQ(leg(1).ScripId, kCe22000);
    EXPECT_FALSE(leg(1).StrikeReview);
    shift();
    EXPECT_EQ(params().aOptionButterflyStrikeReset, 0);
}

TEST_F(StrikeShift, TheEarlierRowWinsATie) {
    leg(4).StrikeReview = true;
    leg(4).RefPremium = 105;  // 70 and 140 are both 35 away; 98 is nearer
    price(kPe22000, 0);
    shift();
    EXPECT_EQ(leg(4).ScripId, kPe21900);
}

TEST_F(StrikeShift, ALegWithAPositionStaysAndARefusedSwapIsToldOnce) {
    leg(1).StrikeReview = true;
    leg(1).RefPremium = 140;
    legEntry(1).PositionOpen = true;
    shift();
    EXPECT_EQ(leg(1).ScripId, kCe22000);
    EXPECT_TRUE(leg(1).StrikeReview);

    legEntry(1).PositionOpen = false;
    refuseSwap = true;
    shift();
    shift();
    EXPECT_EQ(leg(1).ScripId, kCe22000);
    EXPECT_TRUE(leg(1).StrikeReview);
    EXPECT_EQ(eventLog.lines.count(QStringLiteral("New strike not shifted — position found in Trade Manager")), 1);

    refuseSwap = false;
    shift();
    EXPECT_EQ(leg(1).ScripId, kCe21900);
}

TEST_F(StrikeShift, DirectionalSpreadsReviewEveryLegAtASignal) {
    params().aOptionSpreadsType = 2;
    state().SignalState = 1;
    params().aOptionButterflyStrikeReset = 0;
    leg(2).RefPremium = 150;  // no review flag
    shift();
    EXPECT_EQ(leg(2).ScripId, kCe21900);
    EXPECT_EQ(state().OtmCEStrike, 22100);  // the strike words follow only the butterflies
}

TEST_F(StrikeShift, NothingMovesWithoutAReferencePremiumOrWhileARequestWaits) {
    leg(1).StrikeReview = true;
    leg(1).RefPremium = 0;
    shift();
    EXPECT_EQ(leg(1).ScripId, kCe22000);
    EXPECT_FALSE(leg(1).StrikeReview);

    leg(1).StrikeReview = true;
    leg(1).RefPremium = 140;
    paper.waiting.push_back({kCe22000, "BUY", OrderKinds::Exit});
    shift();
    EXPECT_EQ(leg(1).ScripId, kCe22000);
    EXPECT_TRUE(leg(1).StrikeReview);
}

// ---- The wings of a spread that sells options

// A flat iron butterfly (Butterfly +) taking its delta-neutral entry: the calls and puts at 22000
// are sold, the 22100 call and the 21900 put are the wings bought to cover them.
class SpreadWings : public LegHandOff {
public:
    SpreadWings() {
        params().aOptionSpreadsType = 0;
        bindReadyButterfly({{kCe22000, "SELL", 1, true, true, true, 100},
                            {kCe22100, "BUY", 0, false, true, true, 60},
                            {kPe21900, "BUY", 0, false, true, true, 70},
                            {kPe22000, "SELL", 1, true, true, true, 98}});
    }
    void newestBar() {
        auto call = this->call();
        walk(call->run);
    }
    void expectHeldBackUntilReleased(const std::function<void()>& holdBack, const std::function<void()>& release,
                                     const char* why) {
        holdBack();
        newestBar();
        EXPECT_TRUE(paper.requests.empty());
        const QString told = QStringLiteral("Option spreads: the long leg NIFTY23DEC21900PE cannot be ordered now (") +
                             QLatin1String(why) + QStringLiteral("); no leg of the spread is ordered.");
        EXPECT_EQ(eventLog.lines.count(told), 1) << eventLog.lines.join(u'\n').toStdString();
        EXPECT_EQ(state().SignalState, 1);  // the signal waits for its wings

        // The next bar: still held back, not told again.
        openBar({22001.0, 22005.0, 21997.0, 22002.0});
        newestBar();
        EXPECT_TRUE(paper.requests.empty());
        EXPECT_EQ(eventLog.lines.count(told), 1);

        release();
        openBar({22002.0, 22006.0, 21998.0, 22003.0});
        enterSpread();
    }
    // The wings are bought; once they are filled the short legs are sold on the next bar.
    void enterSpread() {
        newestBar();
        fillAll();
        openBar({22003.0, 22007.0, 21999.0, 22004.0});
        newestBar();
        EXPECT_EQ(paper.requests, wholeSpread());
    }
    std::vector<Request> wholeSpread() const {
        return {{kCe22100, "BUY", OrderKinds::Entry},
                {kPe21900, "BUY", OrderKinds::Entry},
                {kCe22000, "SELL", OrderKinds::Entry},
                {kPe22000, "SELL", OrderKinds::Entry}};
    }
};

TEST_F(SpreadWings, AllFourLegsAreOrderedWhenBothWingsCanBe) {
    enterSpread();
    EXPECT_EQ(state().SignalTrend, QLatin1String("DLTNTRL"));
}

// One wing, the 21900 put, cannot be ordered: neither the other wing nor a short leg is, so no
// naked short put; the trader is told once which wing holds the spread back; once the wing can be
// ordered again the whole spread goes.
TEST_F(SpreadWings, AWingWhoseRobotTheTraderStoppedHoldsTheWholeSpreadBack) {
    expectHeldBackUntilReleased([&] { legEntry(3).RobotTradeOn = false; },
                                [&] { legEntry(3).RobotTradeOn = true; }, "its robot trading is off");
}

TEST_F(SpreadWings, AWingStoppedAfterFailedRequestsHoldsTheWholeSpreadBack) {
    expectHeldBackUntilReleased(
        [&] {
            legEntry(3).TradingStopped = true;
            legEntry(3).StopCode = StopCodes::FailedRequests;
        },
        [&] {
            legEntry(3).TradingStopped = false;
            legEntry(3).StopCode = StopCodes::None;
        },
        "its trading is stopped");
}

TEST_F(SpreadWings, AWingWhoseOptionAnotherEntryHoldsHoldsTheWholeSpreadBack) {
    std::int32_t other = 0;
    expectHeldBackUntilReleased(
        [&] {
            // The put's entry, earlier in the table, is held by a portfolio; the leg gets one further on.
            other = leg(3).TradeManagerID;
            const std::int32_t own = tradeManager.upperBound() + 1;
            tradeManager.TradeManagerEntries.push_back(legEntry(3));
            leg(3).TradeManagerID = own;
            leg(4).PairTradeManagerID = own;
        },
        [&] { tradeManager.at(other).InUse = false; }, "its option is held by another trade-manager entry");
}

TEST_F(SpreadWings, AWingThatHoldsItsPositionNeedsNoOrder) {
    enterSpread();
    fillAll();
    // The trader stops the put wing's robot while it holds its position; the short put was lost at
    // the broker and is handed off again.
    legEntry(3).RobotTradeOn = false;
    TradeManagerEntry& shortPut = legEntry(4);
    shortPut.PositionOpen = false;
    shortPut.NetQty = 0;
    shortPut.NetSide.clear();
    openBar({22001.0, 22005.0, 21997.0, 22002.0});
    newestBar();
    EXPECT_EQ(paper.requests.back(), (Request{kPe22000, "SELL", OrderKinds::Entry}));
    for (const QString& line : eventLog.lines) EXPECT_FALSE(line.contains(QStringLiteral("cannot be ordered now")));
}

}  // namespace
}  // namespace zentor::test
