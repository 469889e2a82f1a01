// Orders that do not end as asked, end to end on the simulator's broker: a chart closed while its
// opening order works, an exit the broker refuses, and a stop loss hit while an exit works. The
// program's position follows the broker's fills: every run ends with the program's net position per
// symbol equal to the simulated broker's book.

#include "marketdata/QuoteStore.h"
#include "orders/OrderPipeline.h"
#include "shell/MainMenu.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest.h>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>
#include <map>

namespace zentor::e2e {
namespace {

const OrderRequestState& requests(const Road& road) { return road.main->robotTrading().orders().Requests(); }

// The NIFTY request of `kind` the broker holds without a final status; 0 when none.
std::int32_t workingAtBroker(const Road& road, std::int32_t kind) {
    const OrderRequestState& r = requests(road);
    for (std::int32_t n = 1; n <= r.requestUpperBound(); ++n) {
        const OrderRequest& q = r.request(n);
        if (q.ScripID == road.niftyId && q.InitiationType == kind && q.Status == OrderStatuses::Process &&
            q.BrokerOrderNo != 0)
            return n;
    }
    return 0;
}

int countOf(const Road& road, std::int32_t kind, std::int32_t after = 0) {
    int count = 0;
    const OrderRequestState& r = requests(road);
    for (std::int32_t n = after + 1; n <= r.requestUpperBound(); ++n)
        count += r.request(n).ScripID == road.niftyId && r.request(n).InitiationType == kind ? 1 : 0;
    return count;
}

bool nothingWorking(const Road& road) {
    return road.requestsIn(OrderStatuses::Pending) + road.requestsIn(OrderStatuses::Process) == 0;
}

bool holdsQuietPosition(Road& road) {
    return road.entry().PositionOpen && road.entry().NetQty != 0 && nothingWorking(road);
}

// The program's net position per broker symbol (its order book) equals the broker's (the
// simulator's fills); symbols flat on both sides are left out.
void expectTheBrokersBook(Road& road) {
    std::map<QString, int> program;
    for (const NetPosition& p : road.main->robotTrading().orders().Book().NetPositions) {
        if (p.ScripID < 1 || p.NetQty == 0) continue;
        const SymbolRecord* s = road.program->quotes().SymbolAt(p.ScripID);
        ASSERT_NE(s, nullptr);
        program[s->TradingSymbolApi] += p.BuySell == QLatin1String("SELL") ? -p.NetQty : p.NetQty;
    }
    std::map<QString, int> broker;
    for (const QJsonValue& v : road.simJson(QStringLiteral("/sim/broker/orders"))) {
        const QJsonObject o = v.toObject();
        const int filled = o.value(QStringLiteral("fillshares")).toInt();
        broker[o.value(QStringLiteral("tsym")).toString()] +=
            o.value(QStringLiteral("trantype")).toString() == QLatin1String("S") ? -filled : filled;
    }
    std::erase_if(program, [](const auto& kv) { return kv.second == 0; });
    std::erase_if(broker, [](const auto& kv) { return kv.second == 0; });
    std::string why;
    const OrderRequestState& r = requests(road);
    for (std::int32_t n = 1; n <= r.requestUpperBound(); ++n) {
        const OrderRequest& q = r.request(n);
        why += "\n#" + std::to_string(n) + " " + q.BuySell.toStdString() + " " + std::to_string(q.Quantity) +
               " kind " + std::to_string(q.InitiationType) + " " + q.Status.toStdString() + " no " +
               BrokerOrderNoText(q.BrokerOrderNo).toStdString() + " " + q.OrderDate.toStdString();
    }
    EXPECT_EQ(program, broker) << why << "\n" << road.simText(QStringLiteral("/sim/broker/orders")).toStdString();
}

// Live on the simulator's broker, the NIFTY chart trading.
void startLive(Road& road) {
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
}

}  // namespace

// "Close &All Charts" while the chart's first opening order still works at the broker: the entry is
// kept for that order, takes its fill, and the square-off closes it; then the entry goes.
TEST(RoadExits, AChartClosedWhileItsOpeningOrderWorksThenTheSquareOff) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(startLive(road));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?open_polls=12")));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return workingAtBroker(road, OrderKinds::Entry) != 0; }, 120000));
    ASSERT_EQ(road.entry().NetQty, 0);

    road.main->menu().action(QStringLiteral("mnuCloseAllCharts"))->trigger();
    road.chart = nullptr;
    ASSERT_TRUE(road.runUntil([&] { return road.openCharts().empty(); }, 10000));
    EXPECT_TRUE(road.entry().InUse);
    EXPECT_EQ(road.entry().ScripID, road.niftyId);

    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty != 0; }, 60000));
    EXPECT_TRUE(road.entry().InUse);
    ASSERT_TRUE(road.runUntilSquaredOff());
    road.run(1500);
    EXPECT_FALSE(road.entry().InUse);
    EXPECT_EQ(road.entry().StopCode, StopCodes::Freed);
    expectTheBrokersBook(road);
}

// The broker refuses the placement of the exit at the next signal ("RMS:Margin Exceeds") until the
// request is given up: the entry holds its position again, never more than the configured
// quantity, and the robot trades on to the square-off.
TEST(RoadExits, AnExitTheBrokerRefusesThenTheNextSignal) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(startLive(road));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return holdsQuietPosition(road); }, 120000));
    const std::int32_t quantity = road.entry().Quantity;
    const int refusals = 2 * (road.program->robotSettings().ApiFailedRequestCount + 1);
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=not-ok&times=") +
                             QString::number(refusals) + QStringLiteral("&emsg=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("RMS:Margin Exceeds")))));

    const auto refusedExit = [&] {
        const OrderRequestState& r = requests(road);
        for (std::int32_t n = 1; n <= r.requestUpperBound(); ++n) {
            const OrderRequest& q = r.request(n);
            if (q.ScripID == road.niftyId && q.InitiationType == OrderKinds::Exit &&
                q.Status == OrderStatuses::Failure)
                return true;
        }
        return false;
    };
    std::int32_t most = 0;
    ASSERT_TRUE(road.runUntil([&] { return refusedExit(); }, 150000));
    road.run(500);
    EXPECT_NE(road.entry().NetQty, 0);

    ASSERT_TRUE(road.runUntil(
        [&] {
            most = std::max(most, road.entry().NetQty);
            return road.program->tradeManager().SquaredOffFlags.Nfo && road.entry().NetQty == 0 &&
                   nothingWorking(road);
        },
        150000));
    EXPECT_LE(most, quantity);
    road.run(1500);
    expectTheBrokersBook(road);
}

// The trader's exit works at the broker when the price crosses the stop loss: no second exit goes
// (both would fill and turn the position round); the exit fills and the position is flat.
TEST(RoadExits, AStopLossHitWhileAnExitWorks) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(startLive(road));
    // Every order works for its first ten status reads (the mode reads an order's history as a
    // whole: set before the first order).
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?open_polls=10")));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return holdsQuietPosition(road); }, 120000));
    TradeManagerEntry& e = road.entry();
    const QString closing = e.NetSide == QLatin1String("BUY") ? QStringLiteral("SELL") : QStringLiteral("BUY");
    const std::int32_t exitNo = road.main->robotTrading().orders().OrderInitiation(
        road.niftyId, closing, OrderKinds::Exit, OrderInitiators::Customer);
    ASSERT_NE(exitNo, 0);
    ASSERT_TRUE(road.runUntil([&] { return workingAtBroker(road, OrderKinds::Exit) == exitNo; }, 20000));
    // The stop loss set where the price already is.
    const double last = road.program->quotes().SymbolAt(road.niftyId)->LastPrice;
    e.StopLossPrice = closing == QLatin1String("SELL") ? last + 50 : last - 50;
    e.StopLossModified = true;

    ASSERT_TRUE(road.runUntil([&] { return requests(road).request(exitNo).Status == OrderStatuses::Complete; },
                              60000));
    EXPECT_EQ(countOf(road, OrderKinds::Exit, exitNo), 0);
    EXPECT_EQ(countOf(road, OrderKinds::PartialExit, exitNo), 0);
    road.run(500);
    ASSERT_TRUE(road.runUntilSquaredOff());
    road.run(1500);
    expectTheBrokersBook(road);
}

}  // namespace zentor::e2e
