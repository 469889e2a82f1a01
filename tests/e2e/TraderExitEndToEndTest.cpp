// The trader's EXIT on the Net Positions while an order of the scrip still works at the broker, end
// to end on the simulator's broker through the real main window. EXIT means flat: the scrip's
// orders still working are cancelled first, their fills booked, and the exit closes what the broker
// then holds.

#include "orders/OrderPipeline.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest.h>

namespace zentor::e2e {
namespace traderexit {

// The trader's short position of 50 while an order of 50 still works at the broker with 50 of its
// 100 filled: the rest of the trader's BUY of 100 that closes the short of 100 (an order on the
// exit's side), or the rest of the SELL of 100 that opened it (an order that adds to it).
struct WorkingBeside {
    const char* name;
    const char* partFilled;  // the side of the order the broker fills in part: "B" or "S"
};

void exitWhileAnOrderWorks(const WorkingBeside& beside) {
    Road road(WithoutSquareOffInTheMorning());
    std::int32_t nifty = 0;
    ASSERT_NO_FATAL_FAILURE(StartTradingNiftyByHand(road, 100, nifty));
    const TradeManagerEntry& e = road.entry();
    const auto partFilledWorks = [&] {
        const OrderRequestState& all = road.main->robotTrading().orders().Requests();
        for (std::int32_t n = 1; n <= all.requestUpperBound(); ++n)
            if (all.request(n).Status == OrderStatuses::Process && all.request(n).FilledQty == 50) return true;
        return false;
    };

    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=part&fill=50&side=") +
                             QLatin1String(beside.partFilled)));
    ASSERT_TRUE(road.traderOrders(QStringLiteral("SELL")));
    if (QLatin1String(beside.partFilled) == QLatin1String("B")) {
        ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 100 && road.nothingWorking(); }, 30000)) << road.requestsText();
        ASSERT_TRUE(road.traderOrders(QStringLiteral("BUY")));
    }
    ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 50 && e.NetSide == QLatin1String("SELL") && partFilledWorks(); },
                              30000))
        << road.requestsText() << road.logTail();

    const int refusals = road.logLinesWith(QStringLiteral("Order not initialized."));
    ASSERT_TRUE(road.traderExits(nifty));
    ASSERT_TRUE(road.runUntil([&] { return road.nothingWorking(); }, 30000)) << road.requestsText();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Order not initialized.")), refusals) << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("still working")), 0) << road.logTail();
    // Whatever still worked at the broker would fill now.
    ASSERT_TRUE(road.healBrokerAt(road.clock->now()));
    road.run(3000);
    EXPECT_EQ(e.NetQty, 0) << road.requestsText();
    EXPECT_TRUE(road.nothingWorking()) << road.requestsText();
    road.expectPositionsAreTheBrokers();
}

TEST(RoadTraderExit, ExitCancelsTheScripsWorkingOrdersThenClosesWhatTheBrokerHolds) {
    for (const WorkingBeside& beside : {WorkingBeside{"the rest of a BUY that closes the short", "B"},
                                        WorkingBeside{"the rest of the SELL that opened it", "S"}}) {
        SCOPED_TRACE(beside.name);
        exitWhileAnOrderWorks(beside);
    }
}

// The trader holds long 50 and sells 100 to turn it; the exchange works the SELL. The trader then
// clicks EXIT on the long: the SELL is cancelled first, but the broker fills it as the cancel
// arrives, and the broker is short 50. EXIT means flat: the exit buys the 50 back. Sent as the SELL
// read off the long, it would leave the broker short 100.
TEST(RoadTraderExit, AnExitWhoseCancelledOrderTurnedThePositionClosesTheNewOne) {
    Road road(WithoutSquareOffInTheMorning());
    std::int32_t nifty = 0;
    ASSERT_NO_FATAL_FAILURE(StartTradingNiftyByHand(road, 50, nifty));
    TradeManagerEntry& e = road.entry();
    ASSERT_TRUE(road.traderOrders(QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 50 && road.nothingWorking(); }, 30000)) << road.requestsText();
    ASSERT_EQ(e.NetSide, QStringLiteral("BUY"));

    // The quantity cell set to 100, as its editor does.
    road.setQuantity(nifty, 100);
    e.Quantity = 100;
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=work&seconds=600&side=S")));
    ASSERT_TRUE(road.traderOrders(QStringLiteral("SELL")));
    const OrderRequestState& all = road.main->robotTrading().orders().Requests();
    const auto sellWorks = [&] {
        for (std::int32_t n = 1; n <= all.requestUpperBound(); ++n)
            if (all.request(n).BuySell == QLatin1String("SELL") && all.request(n).Quantity == 100 &&
                all.request(n).Status == OrderStatuses::Process)
                return true;
        return false;
    };
    ASSERT_TRUE(road.runUntil(sellWorks, 30000)) << road.requestsText() << road.logTail();
    ASSERT_EQ(e.NetQty, 50);

    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=CancelOrder&answer=filled&times=1")));
    const std::int32_t before = all.requestUpperBound();
    ASSERT_TRUE(road.traderExits(nifty));
    ASSERT_TRUE(road.runUntil([&] { return all.requestUpperBound() > before && road.nothingWorking(); }, 30000))
        << road.requestsText();
    road.run(3000);
    ASSERT_EQ(all.requestUpperBound(), before + 1) << road.requestsText();
    EXPECT_EQ(all.request(before + 1).BuySell, QStringLiteral("BUY")) << road.requestsText();
    EXPECT_EQ(all.request(before + 1).Quantity, 50) << road.requestsText();
    EXPECT_EQ(e.NetQty, 0) << road.requestsText() << road.logTail();
    road.expectPositionsAreTheBrokers();
}

}  // namespace traderexit
}  // namespace zentor::e2e
