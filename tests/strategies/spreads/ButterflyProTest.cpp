// Butterfly Pro over several bars with fills between them: the delta-neutral entry of the wings,
// the adjustment on a BUY signal (the short call enters, its wing's quantity doubles, the short put
// leaves), the booking of the short call at its level, its exit, the strike shift once the exit has
// filled and the new strike's entry.

#include "platform/BasicError.h"
#include "tests/strategies/spreads/SpreadLegsFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

using Request = PaperLegOrders::Request;

class ButterflyPro : public SpreadLegsFixture {
public:
    ButterflyPro() {
        std::vector<FixtureBar> bars;
        for (int i = 0; i < 10; ++i) bars.push_back({22000.0, 22004.0, 21996.0, 22001.0});
        loadIndexChart(bars);
        params().aOptionSpreadsType = 1;
        params().aOptionButterflyProSpreadType = 1;  // Long Strangle (DRBS): the wings enter delta neutral
        params().aOptionButterflyAdjestment = 1;
        params().aOptionButterflyAdjestmentPrc = 25;
        params().aOption_MultipleExOnSameTrend = -1;
        price(kCe21900, 150);
        price(kCe22000, 100);
        price(kCe22100, 40);
        price(kPe21900, 35);
        price(kPe22000, 95);
        price(kPe22100, 160);
        // The legs in chain order: ATM call, OTM call, OTM put, ATM put; the short legs wait for
        // their wing, the wings enter alone; every leg is on its reference premium.
        bindReadyButterfly({{kCe22000, "SELL", 1, false, false, true, 100},
                            {kCe22100, "BUY", 0, true, true, true, 40},
                            {kPe21900, "BUY", 0, true, true, true, 35},
                            {kPe22000, "SELL", 1, false, false, true, 95}});
    }
    // The pair strategy's BUY on the newest bar, as its step takes it.
    void buySignal() {
        OptionSpreadsState& s = state();
        s.SignalTrend = QStringLiteral("BUY");
        s.SignalText = QStringLiteral("BUY");
        s.SignalPrice = 22001;
        s.SignalRecord = stock().RecordCount();
        s.SignalState = 1;
    }
    bool logged(const QString& text) const {
        for (const QString& line : eventLog.lines)
            if (line.contains(text)) return true;
        return false;
    }
};

TEST_F(ButterflyPro, AdjustsOnASignalBooksAtItsLevelAndShiftsTheBookedStrike) {
    // Bar 10: delta neutral, the wings are bought.
    {
        auto call = this->call();
        walk(call->run);
    }
    EXPECT_EQ(state().SignalTrend, QLatin1String("DLTNTRL"));
    EXPECT_EQ(paper.requests, (std::vector<Request>{{kCe22100, "BUY", OrderKinds::Entry},
                                                   {kPe21900, "BUY", OrderKinds::Entry}}));
    EXPECT_FALSE(leg(1).Enabled);
    EXPECT_TRUE(tradeManager.at(kChartEntry).TradingStopped);
    EXPECT_EQ(tradeManager.at(kChartEntry).StopCode, StopCodes::OptionSpreads);
    fillAll();

    // Bar 11: a BUY signal adjusts the butterfly towards it.
    openBar({22000, 22004, 21996, 22001});
    buySignal();
    {
        auto call = this->call();
        walk(call->run);
    }
    EXPECT_TRUE(leg(1).Enabled);
    EXPECT_EQ(leg(1).LegAction, QLatin1String("SELL"));
    EXPECT_EQ(legEntry(2).Quantity, 100);  // twice the entering call's
    EXPECT_EQ(legEntry(3).Quantity, 50);   // the put's
    EXPECT_FALSE(leg(4).Enabled);
    EXPECT_EQ(leg(4).LegAction, QLatin1String("EXIT"));
    EXPECT_TRUE(logged(QStringLiteral("Butterfly Pro! BUY signal.")));
    // The short call is sold, the long call brought to its doubled quantity; the short put never held
    // a position, so nothing closes it.
    EXPECT_EQ(paper.requests, (std::vector<Request>{{kCe22100, "BUY", OrderKinds::Entry},
                                                   {kPe21900, "BUY", OrderKinds::Entry},
                                                   {kCe22100, "BUY", OrderKinds::Average},
                                                   {kCe22000, "SELL", OrderKinds::Entry}}));
    EXPECT_EQ(state().SignalState, 0);
    EXPECT_DOUBLE_EQ(legEntry(1).FirstOrderPrice, 100);
    fillAll();
    const std::size_t afterAdjustment = paper.requests.size();

    // Bar 12: nothing moves.
    openBar({22000, 22004, 21996, 22001});
    {
        auto call = this->call();
        walk(call->run);
    }
    EXPECT_EQ(paper.requests.size(), afterAdjustment);

    // Bar 13: the sold call falls to 75, 25% below the price it was asked at: booked and closed.
    price(kCe22000, 75);
    price(kCe21900, 110);
    openBar({22000, 22004, 21996, 22001});
    {
        auto call = this->call();
        walk(call->run);
    }
    EXPECT_TRUE(logged(QStringLiteral("Butterfly Pro! Booking signal in NIFTY23DEC22000CE @ 75 Target :25(25%) ;")));
    EXPECT_EQ(paper.requests.back(), (Request{kCe22000, "BUY", OrderKinds::Exit}));
    EXPECT_EQ(paper.requests.size(), afterAdjustment + 1);
    // The strike waits for the exit to fill.
    EXPECT_EQ(leg(1).ScripId, kCe22000);
    EXPECT_TRUE(leg(1).StrikeReview);
    EXPECT_FALSE(leg(1).ExitForShift);
    fillAll();

    // Bar 14: flat, the call moves to the strike nearest its premium of 100 and is sold there.
    openBar({22000, 22004, 21996, 22001});
    {
        auto call = this->call();
        walk(call->run);
    }
    EXPECT_EQ(leg(1).ScripId, kCe21900);
    EXPECT_EQ(leg(1).Strike, 21900);
    EXPECT_EQ(state().AtmCEStrike, 21900);
    EXPECT_EQ(legEntry(1).ScripID, kCe21900);
    EXPECT_EQ(legEntry(2).PairScripID, kCe21900);
    EXPECT_TRUE(logged(QStringLiteral("NEW STRIKE SHIFTED | NIFTY23DEC22000CE (75) <==> NIFTY23DEC21900CE( 110)")));
    EXPECT_EQ(paper.requests.back(), (Request{kCe21900, "SELL", OrderKinds::Entry}));
}

TEST_F(ButterflyPro, TwoLegsBookedInOnePassAreToldInOneAlert) {
    for (int i = 1; i <= 4; ++i) {
        leg(i).Enabled = true;
        TradeManagerEntry& e = legEntry(i);
        e.PositionOpen = true;
        e.NetQty = 50;
        e.NetSide = leg(i).Side;
        e.FirstOrderPrice = 100;
    }
    price(kCe22000, 75);   // SELL at 100: booked at 75 or below
    price(kCe22100, 125);  // BUY at 100: booked at 125 or above
    price(kPe21900, 124.95);
    price(kPe22000, 75.05);
    auto call = this->call();
    for (int i = 1; i <= 4; ++i) call->run.CheckButterflyBooking(i);
    EXPECT_TRUE(leg(1).ExitForShift && leg(2).ExitForShift);
    EXPECT_FALSE(leg(3).ExitForShift || leg(4).ExitForShift);
    EXPECT_TRUE(logged(QStringLiteral(
        "Butterfly Pro! Booking signal in NIFTY23DEC22000CE @ 75 Target :25(25%) ;NIFTY23DEC22100CE @ 125 Target "
        ":25(25%) ;")));
    EXPECT_EQ(params().aOptionButterflyBookingStatus, 0);
    EXPECT_NE(params().aOptionButterflyStrikeReset, 0);
    EXPECT_EQ(window->signal.CurrentSignalRecord, 0);

    // Marked for their exits, the two are not booked, nor told, again.
    const qsizetype lines = eventLog.lines.size();
    auto again = this->call();
    for (int i = 1; i <= 4; ++i) again->run.CheckButterflyBooking(i);
    EXPECT_EQ(eventLog.lines.size(), lines);
}

TEST_F(ButterflyPro, WithoutTheAdjustmentSwitchASignalAdjustsNothing) {
    params().aOptionButterflyAdjestment = 0;
    leg(2).Enabled = true;
    leg(2).LegTrend = QStringLiteral("BUY");
    buySignal();
    state().NewSignalFlag = true;
    state().SignalPending = true;
    auto call = this->call();
    for (int i = 1; i <= 4; ++i) call->run.AdjustButterflyLegs(i);
    EXPECT_FALSE(leg(1).Enabled);
    EXPECT_EQ(legEntry(2).Quantity, 50);
    EXPECT_FALSE(logged(QStringLiteral("Butterfly Pro!")));
}

TEST_F(ButterflyPro, ASellSignalWantsTheWingOfThePutSide) {
    // A SELL signal triggers the put branch: with the wings in the trade the short put enters, its
    // wing's quantity doubles and the short call leaves.
    {
        auto call = this->call();
        walk(call->run);
    }
    fillAll();
    openBar({22000, 22004, 21996, 22001});
    buySignal();
    state().SignalTrend = QStringLiteral("SELL");
    state().SignalText = QStringLiteral("SELL");
    {
        auto call = this->call();
        call->run.ActivateSpreadLegs();
    }
    EXPECT_TRUE(leg(4).Enabled);
    EXPECT_EQ(legEntry(3).Quantity, 100);  // the put wing doubled
    EXPECT_FALSE(leg(1).Enabled);
    EXPECT_EQ(leg(1).LegAction, QLatin1String("EXIT"));
    EXPECT_TRUE(logged(QStringLiteral("Butterfly Pro! SELL signal.")));
}

}  // namespace
}  // namespace zentor::test
