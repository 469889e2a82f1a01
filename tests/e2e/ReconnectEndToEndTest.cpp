// A connect after the broker's session expired, end to end on the simulator's brokers through the
// real main window. The trader holds a short position by hand (the row's robot stopped) and its EXIT
// works at the broker (OPEN, or TRIGGER PENDING) when the session expires. The trader connects again: the broker's word is read
// before anything is done to that order. It is taken in and followed, never cancelled (the trader
// asked for no cancel), no line says it ended unfilled or that the position is managed again, and
// when the broker fills it the position is booked flat, as the broker's is.

#include "orders/BrokerTable.h"
#include "orders/OrderPipeline.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest.h>
#include <QJsonObject>
#include <ostream>

namespace zentor::e2e {
namespace reconnect {

const OrderRequestState& requestsOf(Road& road) { return road.main->robotTrading().orders().Requests(); }

// The trader's exit of the scrip that the broker holds working; null while there is none.
const OrderRequest* exitAtTheBroker(Road& road) {
    const OrderRequestState& all = requestsOf(road);
    for (std::int32_t n = 1; n <= all.requestUpperBound(); ++n) {
        const OrderRequest& r = all.request(n);
        if (r.InitiationType == OrderKinds::Exit && r.InitiatedBy == OrderInitiators::Customer &&
            r.Status == OrderStatuses::Process && r.BrokerOrderNo != 0)
            return &r;
    }
    return nullptr;
}

// The status the broker's list gives the order now; empty when the list does not hold it.
QString brokerStatusOf(Road& road, double orderNo) {
    for (const QJsonValue& v : road.brokerOrders())
        if (v.toObject().value(QStringLiteral("norenordno")).toString() == BrokerOrderNoText(orderNo))
            return v.toObject().value(QStringLiteral("status")).toString();
    return {};
}

// The broker the trader trades at, and how the broker keeps the EXIT working until it is healed.
struct WorkingExit {
    const char* name;
    std::int16_t brokerId;
    const char* working;  // the simulator's route, posted just before the EXIT
};

void PrintTo(const WorkingExit& exit, std::ostream* out) { *out << exit.name; }

class ExitWorkingAtAConnect : public ::testing::TestWithParam<WorkingExit> {};

TEST_P(ExitWorkingAtAConnect, IsFollowedNotCancelledAndItsFillIsBooked) {
    Road road(WithoutSquareOffInTheMorning());
    road.brokerId = GetParam().brokerId;
    std::int32_t nifty = 0;
    ASSERT_NO_FATAL_FAILURE(StartTradingNiftyByHand(road, 100, nifty));
    const TradeManagerEntry& e = road.entry();
    ASSERT_FALSE(e.RobotTradeOn);
    ASSERT_TRUE(road.traderOrders(QStringLiteral("SELL")));
    ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 100 && road.nothingWorking(); }, 30000)) << road.requestsText();
    ASSERT_EQ(e.BookSide, QStringLiteral("SELL"));

    // The EXIT (a BUY of 100) works at the broker until the broker is healed.
    ASSERT_TRUE(road.simPost(QString::fromLatin1(GetParam().working)));
    ASSERT_TRUE(road.traderExits(nifty));
    ASSERT_TRUE(road.runUntil([&] { return exitAtTheBroker(road) != nullptr; }, 30000))
        << road.requestsText() << road.logTail();
    const OrderRequest exit = *exitAtTheBroker(road);
    ASSERT_EQ(exit.BuySell, QStringLiteral("BUY"));
    ASSERT_EQ(exit.Quantity, 100);

    ASSERT_TRUE(road.simBroker(QStringLiteral("/sim/broker/expire")));
    const TradeManagerState& state = road.program->tradeManager();
    ASSERT_TRUE(road.runUntil([&] { return !state.BrokerConnected; }, 60000)) << road.logTail();
    const int handedBack = road.logLinesWith(QStringLiteral("EXIT NOT FILLED | "));

    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    // The robot timer's passes after the connect read the order by its number.
    ASSERT_TRUE(road.runUntil(
        [&] { return requestsOf(road).request(exit.RecordNo).Status != OrderStatuses::Unknown; }, 30000))
        << road.requestsText() << road.logTail();
    road.run(3000);
    const QString atTheBroker = brokerStatusOf(road, exit.BrokerOrderNo);
    EXPECT_FALSE(atTheBroker.isEmpty());
    EXPECT_FALSE(atTheBroker.contains(QStringLiteral("CANCEL"), Qt::CaseInsensitive))
        << atTheBroker.toStdString() << "\n" << road.logTail();
    EXPECT_EQ(requestsOf(road).request(exit.RecordNo).Status, OrderStatuses::Process) << road.requestsText();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Cancelled at the broker")), 0) << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("The cancel of ")), 0) << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("EXIT NOT FILLED | ")), handedBack) << road.logTail();
    EXPECT_EQ(e.NetQty, 100);

    // The broker fills it: the position is booked flat, as the broker's is.
    ASSERT_TRUE(road.healBrokerAt(road.clock->now()));
    ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 0 && road.nothingWorking(); }, 30000))
        << road.requestsText() << road.logTail();
    EXPECT_EQ(requestsOf(road).request(exit.RecordNo).Status, OrderStatuses::Complete) << road.requestsText();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("EXIT NOT FILLED | ")), handedBack) << road.logTail();
    road.run(1500);
    road.expectPositionsAreTheBrokers();
}

INSTANTIATE_TEST_SUITE_P(
    RoadReconnect, ExitWorkingAtAConnect,
    ::testing::Values(WorkingExit{"ZebuOpen", BrokerIds::Zebu, "/sim/broker/mode?next=work&seconds=3600&side=B"},
                      WorkingExit{"ZebuTriggerPending", BrokerIds::Zebu,
                                  "/sim/broker/mode?working=TRIGGER_PENDING&then=stay"},
                      WorkingExit{"NuvamaOpen", BrokerIds::Nuvama, "/sim/nuvama/mode?next=work&seconds=3600&side=B"},
                      WorkingExit{"NuvamaTriggerPending", BrokerIds::Nuvama,
                                  "/sim/nuvama/mode?step=status&answer=trigger&polls=100000"}),
    [](const ::testing::TestParamInfo<WorkingExit>& info) { return std::string(info.param.name); });

}  // namespace reconnect
}  // namespace zentor::e2e
