// The robot's reversal end to end on the simulated broker through the real main window: its exit and
// its entry go out together, and the gateway in front of the broker fails the exit's status reads
// for a while, so the entry's fill is learnt first and turns the program's position round before the
// exit's fill is read. The exit is still judged on the position it was sent to close, as the broker's
// own fills value it: at a gain a target hit, at a loss a stop-loss hit, never neutral; and the
// stop-loss limit that loss reaches holds at the robot's next signal; the position the entry opened is
// at the entry's price and the exit booked the close, as the broker filled them. And while the reversal's exit
// still works at the broker (its entry filled first), the robot's next signal opens nothing: the
// position the program last read is not the broker's until that exit is settled; read working after
// the entry's fill, the exit is the later fill in the program's figures too.

#include "chart/window/ChartWindow.h"
#include "orders/OrderPipeline.h"
#include "settings_store/RobotSettings.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadFixture.h"
#include "trademanager/MdlTradeManagerLookups.h"

#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include <gtest/gtest.h>

namespace zentor::e2e {
namespace reversalreads {

const OrderRequestState& requests(const Road& road) { return road.main->robotTrading().orders().Requests(); }

// The robot's first request of `kind` on the NIFTY future after request `after`; 0 when none.
std::int32_t robotRequestAfter(const Road& road, std::int32_t kind, std::int32_t after) {
    const OrderRequestState& r = requests(road);
    for (std::int32_t n = after + 1; n <= r.requestUpperBound(); ++n) {
        const OrderRequest& q = r.request(n);
        if (q.ScripID == road.niftyId && q.InitiationType == kind && q.InitiatedBy == OrderInitiators::System) return n;
    }
    return 0;
}

// What the broker's fills of the contract, folded by hand, hold (bought less sold), at what average,
// and what their closes booked (in price times quantity).
struct BrokerFold {
    qint64 held = 0;
    double average = 0;
    double booked = 0;

    // One order of the broker's list, its fill folded in.
    void add(const QJsonObject& o) {
        const double price = o.value(QStringLiteral("avgprc")).toString().toDouble();
        const qint64 filled = o.value(QStringLiteral("fillshares")).toInteger();
        if (filled == 0) return;
        const qint64 signedQty = o.value(QStringLiteral("trantype")).toString() == QLatin1String("B") ? filled : -filled;
        if (held != 0 && (signedQty > 0) != (held > 0))
            booked += static_cast<double>(std::min(std::abs(held), filled)) * (price - average) * (held > 0 ? 1 : -1);
        const qint64 after = held + signedQty;
        if (held == 0 || (after != 0 && (after > 0) != (held > 0))) {
            average = price;  // opened, or turned round: the new position's own price
        } else if ((signedQty > 0) == (held > 0)) {
            average = (average * static_cast<double>(std::abs(held)) + price * static_cast<double>(filled)) /
                      static_cast<double>(std::abs(after));
        }
        held = after;
        if (held == 0) average = 0;
    }
};

// What the broker's fills, in the order it took the orders, held of the contract just before the
// order `orderNo` and at what average, and the price that order filled at.
struct BeforeTheOrder {
    qint64 held = 0;  // bought less sold
    double average = 0;
    double fillPrice = 0;
    bool found = false;
};

BeforeTheOrder heldBefore(Road& road, const QString& orderNo) {
    BrokerFold fold;
    for (const QJsonValue& value : road.brokerOrders()) {
        const QJsonObject o = value.toObject();
        if (o.value(QStringLiteral("norenordno")).toString() == orderNo)
            return {fold.held, fold.average, o.value(QStringLiteral("avgprc")).toString().toDouble(), true};
        fold.add(o);
    }
    return {fold.held, fold.average, 0, false};
}

// An order the broker kept working until just after a later one (`filledBefore`) had filled.
struct LateFill {
    QString late, filledBefore;
};

// The broker's fills of the contract folded in the order the broker took them (its list), but for the
// late fills.
BrokerFold brokerFold(Road& road, const std::vector<LateFill>& lateFills) {
    BrokerFold fold;
    std::map<QString, QJsonObject> held;  // the late ones, by the order they follow
    for (const QJsonValue& value : road.brokerOrders()) {
        const QJsonObject o = value.toObject();
        const QString number = o.value(QStringLiteral("norenordno")).toString();
        const auto late = std::find_if(lateFills.begin(), lateFills.end(),
                                       [&](const LateFill& f) { return f.late == number; });
        if (late != lateFills.end()) {
            held[late->filledBefore] = o;
            continue;
        }
        fold.add(o);
        if (const auto after = held.find(number); after != held.end()) {
            fold.add(after->second);
            held.erase(after);
        }
    }
    for (const auto& [before, o] : held) fold.add(o);
    return fold;
}

// The program's position of the NIFTY future, its average and its booked P/L are what the broker's
// fills give, taken in the order the broker filled them.
void expectTheBrokersFigures(Road& road, const std::vector<LateFill>& lateFills = {}) {
    const BrokerFold fold = brokerFold(road, lateFills);
    const TradeManagerEntry& e = road.entry();
    const qint64 ours = e.PositionOpen ? (e.NetSide == QLatin1String("BUY") ? e.NetQty : -e.NetQty) : 0;
    const double m = e.LotMultiplier > 0 ? e.LotMultiplier : 1;
    EXPECT_EQ(ours, fold.held) << road.requestsText();
    if (fold.held != 0) {
        EXPECT_NEAR(e.NetPrice, fold.average, 0.006) << road.requestsText();
    }
    EXPECT_NEAR(road.bookedPL(road.niftyId), fold.booked * m, 0.01 * m) << road.requestsText();
}

// The road's watch ends with the scope that set it.
struct WatchEnds {
    Road& road;
    ~WatchEnds() { road.watch = nullptr; }
};

struct ExitCounts {
    std::int32_t targets = 0, stopLosses = 0, neutral = 0;
    explicit ExitCounts(const TradeManagerEntry& e)
        : targets(e.TargetHits), stopLosses(e.SLHits), neutral(e.NeutralExits) {}
};

class RoadReversalReads : public ::testing::TestWithParam<std::int16_t> {};

TEST_P(RoadReversalReads, TheExitCountsOnThePositionItClosedThoughTheEntrysFillIsReadFirst) {
    Road road;
    road.brokerId = GetParam();
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    TradeManagerEntry& e = road.entry();
    RobotSettings& settings = road.program->robotSettings();
    // A gain counts as a target hit and a loss as a stop-loss hit, as the broker's fills give them.
    settings.OrderTgtSLRatioOn = false;
    settings.NetTaxOn = false;
    settings.OrderTargetRejected = false;
    settings.OrderStoplossRejected = true;
    const OrderRequestState& all = requests(road);
    const auto text = [&] { return road.requestsText(); };
    const QDateTime squareOff(road.options.simStart.date(), road.options.marketClose.addSecs(-300));

    bool lossSeen = false;
    std::int32_t lossEntry = 0;
    for (int reversal = 0; !lossSeen && road.clock->now() < squareOff.addSecs(-600); ++reversal) {
        SCOPED_TRACE(reversal);
        ASSERT_TRUE(road.runUntil([&] { return e.PositionOpen && e.NetQty > 0 && road.nothingWorking(); }, 120000))
            << text();
        // The reversal's entry is larger than the position it turns, so the book passes to the other
        // side as soon as that entry's fill is read; the next stop loss stops the robot.
        e.Quantity = e.NetQty + e.LotSize;
        settings.OrderNoOfStoploss = e.SLHits + 1;
        const QString closing = e.NetSide == QLatin1String("BUY") ? QStringLiteral("S") : QStringLiteral("B");
        const std::int32_t last = all.requestUpperBound();
        const ExitCounts before(e);
        ASSERT_TRUE(road.simBroker(QStringLiteral("/sim/broker/mode?next=unread&reads=3&side=") + closing));

        bool entryReadFirst = false;
        std::int32_t exitNo = 0, entryNo = 0;
        // The counts as the exit's fill left them: a signal that waited for the exit is acted on as
        // soon as it is read, and its own exit may fill before the road looks again.
        std::optional<ExitCounts> afterExit;
        const WatchEnds watchEnds{road};
        road.watch = [&] {
            exitNo = robotRequestAfter(road, OrderKinds::Exit, last);
            entryNo = exitNo ? robotRequestAfter(road, OrderKinds::Entry, exitNo) : 0;
            entryReadFirst = entryReadFirst || (entryNo && all.request(entryNo).Status == OrderStatuses::Complete &&
                                                all.request(exitNo).Status == OrderStatuses::Process);
            if (exitNo && !afterExit && all.request(exitNo).Status == OrderStatuses::Complete) afterExit.emplace(e);
        };
        ASSERT_TRUE(road.runUntil(
            [&] {
                return exitNo && all.request(exitNo).Status == OrderStatuses::Complete && road.nothingWorking();
            },
            300000))
            << text();
        if (entryNo == 0) continue;  // an exit without an entry: no reversal, the fate was spent on it
        ASSERT_EQ(all.request(entryNo).Status, OrderStatuses::Complete) << text();
        ASSERT_TRUE(entryReadFirst) << text();
        // The broker filled the exit first: the position the entry opened is at the entry's price, and
        // the exit booked the close, however late its fill was read.
        expectTheBrokersFigures(road);

        const BeforeTheOrder closed = heldBefore(road, BrokerOrderNoText(all.request(exitNo).BrokerOrderNo));
        ASSERT_TRUE(closed.found);
        ASSERT_EQ(std::abs(closed.held), all.request(exitNo).Quantity) << text();
        const double rupees = (closed.fillPrice - closed.average) * static_cast<double>(closed.held);
        ASSERT_TRUE(afterExit.has_value());
        const ExitCounts& after = *afterExit;
        EXPECT_EQ(after.neutral, before.neutral) << rupees << text();
        if (std::abs(rupees) < 2) continue;  // too near even to call
        lossSeen = rupees < 0;
        if (lossSeen) lossEntry = entryNo;
        EXPECT_EQ(after.targets - before.targets, rupees > 0 ? 1 : 0) << rupees << text();
        EXPECT_EQ(after.stopLosses - before.stopLosses, rupees < 0 ? 1 : 0) << rupees << text();
    }
    ASSERT_TRUE(lossSeen) << "no reversal at a loss before the square-off\n" << text();

    // The loss reached the stop-loss limit: the robot's next signal closes what the reversal's entry
    // holds and opens nothing.
    const QString reached = QStringLiteral("STOPLOSS LIMIT REACHED in ") + e.TradingSymbol;
    ASSERT_TRUE(road.runUntil(
        [&] { return road.logLinesWith(reached) > 0 || robotRequestAfter(road, OrderKinds::Entry, lossEntry) != 0; },
        300000))
        << text();
    road.run(3000);
    EXPECT_EQ(robotRequestAfter(road, OrderKinds::Entry, lossEntry), 0) << text();
    EXPECT_GE(road.logLinesWith(reached), 1) << road.logTail();
    ASSERT_TRUE(road.runUntil([&] { return road.nothingWorking(); }, 30000)) << text();
    road.expectPositionsAreTheBrokers();
}

// The robot's first request of any kind on the NIFTY future after request `after`; 0 when none.
std::int32_t anyRobotRequestAfter(const Road& road, std::int32_t after) {
    const OrderRequestState& r = requests(road);
    for (std::int32_t n = after + 1; n <= r.requestUpperBound(); ++n)
        if (r.request(n).ScripID == road.niftyId && r.request(n).InitiatedBy == OrderInitiators::System) return n;
    return 0;
}

TEST(RoadReversalWorkingExit, TheNextSignalOpensNothingWhileTheReversalsExitStillWorks) {
    Road road;
    road.brokerId = BrokerIds::Zebu;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    TradeManagerEntry& e = road.entry();
    RobotSettings& settings = road.program->robotSettings();
    settings.OrderTargetRejected = false;
    settings.OrderStoplossRejected = false;
    const OrderRequestState& all = requests(road);
    const auto text = [&] { return road.requestsText(); };

    ASSERT_TRUE(road.runUntil([&] { return e.PositionOpen && e.NetQty > 0 && road.nothingWorking(); }, 120000))
        << text();
    // The reversal's exit works at the broker for ten minutes; its entry fills at once.
    const QString closing = e.NetSide == QLatin1String("BUY") ? QStringLiteral("S") : QStringLiteral("B");
    const std::int32_t last = all.requestUpperBound();
    ASSERT_TRUE(road.simBroker(QStringLiteral("/sim/broker/mode?next=work&seconds=600&side=") + closing));
    std::int32_t exitNo = 0, entryNo = 0;
    ASSERT_TRUE(road.runUntil(
        [&] {
            exitNo = robotRequestAfter(road, OrderKinds::Exit, last);
            entryNo = exitNo ? robotRequestAfter(road, OrderKinds::Entry, exitNo) : 0;
            return entryNo && all.request(entryNo).Status == OrderStatuses::Complete;
        },
        300000))
        << text();
    ASSERT_NE(all.request(exitNo).Status, OrderStatuses::Complete) << text();

    // The chart's next signal against the reversal's side comes while the exit works: nothing goes.
    const QString reversedTo = all.request(entryNo).BuySell;
    const std::int32_t entryRecord = road.chart->signal.CurrentSignalRecord;
    const auto nextSignalSeen = [&] {
        const ChartSignalState& s = road.chart->signal;
        return s.CurrentSignalRecord > entryRecord && (s.CurrentSignal == QLatin1String("BUY") ||
                                                       s.CurrentSignal == QLatin1String("SELL")) &&
               s.CurrentSignal != reversedTo;
    };
    bool sentWhileWorking = false;
    const WatchEnds watchEnds{road};
    road.watch = [&] {
        if (all.request(exitNo).Status != OrderStatuses::Complete && anyRobotRequestAfter(road, entryNo) != 0)
            sentWhileWorking = true;
    };
    ASSERT_TRUE(road.runUntil([&] { return nextSignalSeen() || sentWhileWorking; }, 540000)) << text();
    road.run(5000);
    EXPECT_FALSE(sentWhileWorking) << text();
    ASSERT_TRUE(road.runUntil([&] { return all.request(exitNo).Status == OrderStatuses::Complete; }, 600000))
        << text();
    ASSERT_TRUE(road.runUntil([&] { return road.nothingWorking(); }, 60000)) << text();
    EXPECT_FALSE(sentWhileWorking) << text();
    road.expectPositionsAreTheBrokers();
    // The broker filled the entry while the exit worked: the exit filled after it.
    expectTheBrokersFigures(road, {{BrokerOrderNoText(all.request(exitNo).BrokerOrderNo),
                                    BrokerOrderNoText(all.request(entryNo).BrokerOrderNo)}});
}

INSTANTIATE_TEST_SUITE_P(Brokers, RoadReversalReads, ::testing::Values(BrokerIds::Zebu, BrokerIds::Nuvama),
                         [](const ::testing::TestParamInfo<std::int16_t>& info) {
                             return BrokerDisplayName(info.param).remove(u' ').toStdString();
                         });

}  // namespace reversalreads
}  // namespace zentor::e2e
