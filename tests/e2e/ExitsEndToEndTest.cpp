// Orders that do not end as asked, end to end on the simulator's broker: a chart closed while its
// opening order works, an exit the broker refuses, a stop loss hit while an exit works, an order whose
// product the trader changes in the settings while it works or its position is held, one hit exited
// in two orders, an opening queued before the robot stopped trading, the rest of a part-filled
// order left working at the robot's next signal, the square-off of an MCX position after a
// reversal whose entry filled before its exit, and the rest of an opening that the broker comes to
// hold after a hit's exit because its cancel was refused or crossed its fill. The program's position follows the broker's fills:
// every run ends with the program's net position per symbol and product equal to the simulated
// broker's book.

#include "marketdata/QuoteStore.h"
#include "orders/OrderPipeline.h"
#include "platform/grid/FlexGrid.h"
#include "settings_store/RobotSettings.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MainMenu.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadDraws.h"
#include "tests/e2e/RoadFixture.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "tools/demo/DemoHand.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <gtest/gtest.h>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <optional>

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

// The pipeline's requests of the NIFTY future, for a failure's message.
std::string niftyRequestsText(const Road& road) {
    std::string out;
    const OrderRequestState& r = requests(road);
    for (std::int32_t n = 1; n <= r.requestUpperBound(); ++n) {
        const OrderRequest& q = r.request(n);
        out += "\n#" + std::to_string(n) + " " + q.BuySell.toStdString() + " " + std::to_string(q.Quantity) +
               " kind " + std::to_string(q.InitiationType) + " " + q.Status.toStdString() + " " +
               q.RejectReason.toStdString() + " " + q.OrderDate.toStdString();
    }
    return out;
}

bool holdsQuietPosition(Road& road) {
    return road.entry().PositionOpen && road.entry().NetQty != 0 && road.nothingWorking();
}

// The NIFTY request that last filled of `kind` after request `after`; 0 when none.
std::int32_t lastFilled(const Road& road, std::int32_t kind, std::int32_t after = 0) {
    const OrderRequestState& r = requests(road);
    std::int32_t found = 0;
    for (std::int32_t n = after + 1; n <= r.requestUpperBound(); ++n) {
        const OrderRequest& q = r.request(n);
        if (q.ScripID == road.niftyId && q.InitiationType == kind && q.Status == OrderStatuses::Complete) found = n;
    }
    return found;
}

QString closingSideOf(const TradeManagerEntry& e) {
    return e.NetSide == QLatin1String("BUY") ? QStringLiteral("SELL") : QStringLiteral("BUY");
}

// The trader's exit of the position held, which the broker works `seconds` simulated seconds before
// it fills: run until it works at the broker.
void traderExitWorking(Road& road, int seconds, std::int32_t& exitNo) {
    const QString closing = closingSideOf(road.entry());
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=work&seconds=%1&side=").arg(seconds) +
                             closing.left(1)));
    exitNo = road.main->robotTrading().orders().OrderInitiation(road.niftyId, closing, OrderKinds::Exit,
                                                                OrderInitiators::Customer);
    ASSERT_NE(exitNo, 0);
    ASSERT_TRUE(road.runUntil([&] { return workingAtBroker(road, OrderKinds::Exit) == exitNo; }, 20000));
}

// A position held, quiet, whose gain or loss is clear of the price's jitter: what an exit made now
// counts as (a target hit for a gain, a stop-loss hit for a loss) is known before it fills.
bool holdsClearGainOrLoss(Road& road) { return holdsQuietPosition(road) && std::abs(road.entry().MtoM) >= 250; }

// Arms, where the price already is, the target of a position in gain or the stop loss of one at a
// loss: the engine hits it within a second. Without the ratio thresholds of the trading settings an
// exit at a gain counts as a target hit and one at a loss as a stop-loss hit, as the hit was.
void armHitWherePriceIs(Road& road) {
    road.program->robotSettings().OrderTgtSLRatioOn = false;
    TradeManagerEntry& e = road.entry();
    const bool buy = e.NetSide == QLatin1String("BUY");
    const double last = road.program->quotes().SymbolAt(road.niftyId)->LastPrice;
    if (e.MtoM > 0) {
        e.TargetPrice = buy ? last - 50 : last + 50;
        e.TargetModified = true;
        return;
    }
    e.StopLossPrice = buy ? last + 50 : last - 50;
    e.StopLossModified = true;
}

// The robot's exits counted on the entry: target hits, stop-loss hits and neutral exits.
struct Hits {
    std::int32_t all = 0;
    explicit Hits(const TradeManagerEntry& e) : all(e.TargetHits + e.SLHits + e.NeutralExits) {}
};

// The first request of `kind` made by the System after request `after`; 0 when none.
std::int32_t systemRequestAfter(const Road& road, std::int32_t kind, std::int32_t after) {
    const OrderRequestState& r = requests(road);
    for (std::int32_t n = after + 1; n <= r.requestUpperBound(); ++n) {
        const OrderRequest& q = r.request(n);
        if (q.ScripID == road.niftyId && q.InitiationType == kind && q.InitiatedBy == OrderInitiators::System) return n;
    }
    return 0;
}

// Live on the simulator's broker, the NIFTY chart trading.
void startLive(Road& road) {
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
}

enum class FirstOrder { Whole, OneLotOfTwo };

// The NIFTY future's lot on the simulator.
constexpr std::int32_t kNiftyLot = 50;

// Live, the robot trading the NIFTY chart in two lots: the exchange fills whole lots, so an order can
// fill in part. With `OneLotOfTwo` the exchange fills one lot of the first order and works the rest;
// that is set before the robot starts, for the robot may send its opening while the test waits on the
// simulator.
void robotTradingTwoLots(Road& road, FirstOrder first = FirstOrder::Whole) {
    ASSERT_NO_FATAL_FAILURE(startLive(road));
    if (first == FirstOrder::OneLotOfTwo) {
        ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=part&fill=%1").arg(kNiftyLot)));
    }
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_EQ(road.entry().LotSize, kNiftyLot);
    road.entry().Quantity = 2 * road.entry().LotSize;
}

// The robot's opening, made on `robotTradingTwoLots(road, FirstOrder::OneLotOfTwo)`, fills one lot of
// its two at the broker and works the rest: run until the entry holds the lot; `opening` is its request.
void openingFilledInPart(Road& road, std::int32_t& opening) {
    const std::int32_t lot = road.entry().LotSize;
    ASSERT_TRUE(road.runUntil(
        [&] {
            opening = workingAtBroker(road, OrderKinds::Entry);
            return opening != 0 && requests(road).request(opening).FilledQty == lot && road.entry().NetQty == lot &&
                   road.entry().PositionOpen;
        },
        120000))
        << niftyRequestsText(road);
}

// The target or stop loss is armed where the price is, on the entry holding a lot while `rest` (the
// rest of its opening) works at the broker: the hit's exit goes after request `last`, the rest is
// cancelled (at once, or once the broker confirms when `awaitCancel`), and when the broker turns
// healthy nothing fills to hold a position again.
void hitCancelsTheRestThenExits(Road& road, std::int32_t last, std::int32_t rest, bool awaitCancel) {
    TradeManagerEntry& e = road.entry();
    armHitWherePriceIs(road);
    std::int32_t exitNo = 0;
    ASSERT_TRUE(road.runUntil([&] { return (exitNo = systemRequestAfter(road, OrderKinds::Exit, last)) != 0; }, 30000))
        << niftyRequestsText(road);
    e.RobotTradeOn = false;  // no signal after the hit: what the broker holds is the hit's doing
    if (awaitCancel) {
        ASSERT_TRUE(
            road.runUntil([&] { return requests(road).request(rest).Status == OrderStatuses::Canceled; }, 30000))
            << niftyRequestsText(road);
    }
    EXPECT_EQ(requests(road).request(rest).Status, OrderStatuses::Canceled) << niftyRequestsText(road);
    ASSERT_TRUE(road.runUntil([&] { return requests(road).request(exitNo).Status == OrderStatuses::Complete; }, 30000))
        << niftyRequestsText(road);
    ASSERT_TRUE(road.healBrokerAt(road.clock->now()));
    road.run(8000);
    EXPECT_EQ(e.NetQty, 0) << niftyRequestsText(road);
    EXPECT_TRUE(road.nothingWorking()) << niftyRequestsText(road);
    road.expectPositionsAreTheBrokers();
    // The cancel was the robot's own: the event log says so, and no refusal is written for it.
    EXPECT_GE(road.logLinesWith(QStringLiteral("Cancelled at the broker: order ")), 1) << road.logTail();
    EXPECT_FALSE(road.logText(QStringLiteral("Error.txt")).contains(QStringLiteral("Refused: ended at the broker")))
        << road.logText(QStringLiteral("Error.txt")).toStdString();
    // The log names the opening still working by the number the broker gave it.
    const QString working = QStringLiteral(" ") + BrokerOrderNoText(requests(road).request(rest).BrokerOrderNo) +
                            QStringLiteral(" | Initiated By");
    EXPECT_TRUE(road.logText(QStringLiteral("Event.txt")).contains(working))
        << working.toStdString() << road.logText(QStringLiteral("Event.txt")).toStdString();
}

}  // namespace

// "Close &All Charts" while the chart's first opening order still works at the broker: the entry is
// kept for that order, takes its fill, and the square-off closes it; then the entry goes.
TEST(RoadExits, AChartClosedWhileItsOpeningOrderWorksThenTheSquareOff) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(startLive(road));
    // The first order works for five simulated minutes before it fills.
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=work&seconds=300")));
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
    road.expectPositionsAreTheBrokers();
}

// The broker refuses the exit of the next signal and the reversal's entry at their status reads
// ("RMS:Margin Exceeds"): the entry holds its position again, and the signal after that adds
// nothing to it (before, the entry read flat and the next signal doubled the position). The robot
// trades on to the square-off.
TEST(RoadExits, AnExitTheBrokerRefusesThenTheNextSignal) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(startLive(road));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return holdsQuietPosition(road); }, 120000));
    const std::int32_t quantity = road.entry().Quantity;
    // Two refusals in a row do not stop the entry for failed requests.
    road.program->robotSettings().ApiFailedRequestCount = 5;
    const QString closing = road.entry().NetSide == QLatin1String("BUY") ? QStringLiteral("S") : QStringLiteral("B");
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=reject&times=2&side=") + closing +
                             QStringLiteral("&emsg=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("RMS:Margin Exceeds")))));

    const auto refusedExit = [&] {
        const OrderRequestState& r = requests(road);
        for (std::int32_t n = 1; n <= r.requestUpperBound(); ++n) {
            const OrderRequest& q = r.request(n);
            const bool closes = q.InitiationType == OrderKinds::Exit || q.InitiationType == OrderKinds::PartialExit ||
                                q.InitiationType == OrderKinds::Reverse;
            if (q.ScripID == road.niftyId && closes && q.Status == OrderStatuses::Rejected)
                return true;
        }
        return false;
    };
    std::int32_t most = 0;
    ASSERT_TRUE(road.runUntil([&] { return refusedExit(); }, 150000)) << niftyRequestsText(road);
    // The entry took its position back.
    const grid::FlexGridModel& log = road.main->messageEvents().FlxEvents().gridModel();
    bool handedBack = false;
    for (int row = 1; row < log.rows() && !handedBack; ++row)
        handedBack = log.text(row, 1).startsWith(QStringLiteral("EXIT NOT FILLED | "));
    EXPECT_TRUE(handedBack);

    ASSERT_TRUE(road.runUntil(
        [&] {
            most = std::max(most, road.entry().NetQty);
            return road.program->tradeManager().SquaredOffFlags.Nfo && road.entry().NetQty == 0 &&
                   road.nothingWorking();
        },
        150000))
        << niftyRequestsText(road) << "\nentry " << road.entry().NetSide.toStdString() << " " << road.entry().NetQty
        << " open " << road.entry().PositionOpen << " stopped " << road.entry().TradingStopped << " code "
        << road.entry().StopCode;
    EXPECT_LE(most, quantity);
    road.run(1500);
    road.expectPositionsAreTheBrokers();
}

// The trader's exit works at the broker when the price crosses the stop loss: no second exit goes
// (both would fill and turn the position round); the exit fills and the position is flat.
TEST(RoadExits, AStopLossHitWhileAnExitWorks) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(startLive(road));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return holdsQuietPosition(road); }, 120000));
    TradeManagerEntry& e = road.entry();
    const QString closing = closingSideOf(e);
    // The exit works for five simulated minutes before it fills.
    std::int32_t exitNo = 0;
    ASSERT_NO_FATAL_FAILURE(traderExitWorking(road, 300, exitNo));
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
    road.expectPositionsAreTheBrokers();
}

// An order keeps the product it was sent with, and an exit goes in the product of the position it
// closes, whatever the trading settings say by then. The trader trades NFO as MIS; while the exit of
// the MIS position works at the broker, the trader sets NFO to NRML in the settings window: the exit
// is still read and booked (before, its product was overwritten, the broker's record no longer
// matched it and its fill was never booked). The robot's next position goes NRML; the trader sets
// MIS again while it is held, and what closes it goes NRML (before, MIS: the broker held NRML +50
// and MIS -50 while the program read flat). The broker ends flat in every product.
TEST(RoadExits, AnOrderKeepsItsProductWhenTheTraderChangesTheSetting) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.setNfoProduct(QStringLiteral("MIS")));
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return holdsQuietPosition(road); }, 120000));
    // The trader's exit works for two simulated minutes before it fills.
    std::int32_t exitNo = 0;
    ASSERT_NO_FATAL_FAILURE(traderExitWorking(road, 120, exitNo));
    ASSERT_NO_FATAL_FAILURE(road.setNfoProduct(QStringLiteral("NRML")));
    ASSERT_TRUE(road.runUntil([&] { return requests(road).request(exitNo).Status == OrderStatuses::Complete; },
                              60000))
        << niftyRequestsText(road);
    EXPECT_EQ(requests(road).request(exitNo).ProductType, QStringLiteral("MIS"));
    road.expectPositionsAreTheBrokers();

    // The robot's next position, opened under NRML.
    std::int32_t opened = 0;
    ASSERT_TRUE(road.runUntil(
        [&] {
            opened = lastFilled(road, OrderKinds::Entry, exitNo);
            return opened != 0 && holdsQuietPosition(road);
        },
        120000))
        << niftyRequestsText(road);
    EXPECT_EQ(requests(road).request(opened).ProductType, QStringLiteral("NRML"));
    ASSERT_NO_FATAL_FAILURE(road.setNfoProduct(QStringLiteral("MIS")));
    ASSERT_TRUE(road.runUntilSquaredOff()) << niftyRequestsText(road);
    road.run(1500);
    road.expectPositionsAreTheBrokers();
}

// The robot's target or stop loss is hit; the exchange fills one lot of the exit's two and the broker
// cancels the rest; the entry holds the lot again and the robot sends an exit of the lot left. One exit of one position:
// one hit, however many orders it took (before, two, and the stop-loss stage and the next entry's
// quantity grew twice). The square-off's exit at the day's end is no hit at all.
TEST(RoadExits, OneHitExitedInTwoOrdersCountsOnceAndTheSquareOffNone) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(robotTradingTwoLots(road));
    TradeManagerEntry& e = road.entry();
    const std::int32_t lot = e.LotSize;
    ASSERT_TRUE(road.runUntil([&] { return holdsClearGainOrLoss(road) && e.NetQty == 2 * lot; }, 120000));
    const std::int32_t held = e.NetQty;
    const Hits before(e);
    const std::int32_t last = requests(road).requestUpperBound();
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=cancel&fill=%1&side=").arg(lot) +
                             closingSideOf(e).left(1)));
    armHitWherePriceIs(road);
    std::int32_t first = 0, rest = 0;
    ASSERT_TRUE(road.runUntil(
        [&] {
            first = systemRequestAfter(road, OrderKinds::Exit, last);
            rest = first ? systemRequestAfter(road, OrderKinds::Exit, first) : 0;
            return rest != 0 && requests(road).request(rest).Status == OrderStatuses::Complete;
        },
        120000))
        << niftyRequestsText(road);
    ASSERT_EQ(requests(road).request(first).Status, OrderStatuses::Canceled) << niftyRequestsText(road);
    ASSERT_EQ(requests(road).request(first).FilledQty, lot);
    ASSERT_EQ(requests(road).request(rest).Quantity, held - lot);
    const Hits after(e);
    EXPECT_EQ(after.all - before.all, 1) << niftyRequestsText(road);

    // A position the robot holds, left to the square-off.
    ASSERT_TRUE(road.runUntil([&] { return holdsQuietPosition(road); }, 120000));
    e.RobotTradeOn = false;
    const Hits atSquareOff(e);
    ASSERT_TRUE(road.runUntilSquaredOff()) << niftyRequestsText(road);
    bool squaredOff = false;
    for (std::int32_t n = rest + 1; n <= requests(road).requestUpperBound(); ++n)
        squaredOff = squaredOff || (requests(road).request(n).InitiationType == OrderKinds::Exit &&
                                    requests(road).request(n).Status == OrderStatuses::Complete);
    EXPECT_TRUE(squaredOff) << niftyRequestsText(road);
    EXPECT_EQ(Hits(e).all, atSquareOff.all);
    road.run(1500);
    road.expectPositionsAreTheBrokers();
}

// The robot's exit of a hit waits at the broker's request limit, and the reversal's entry is queued
// behind it. The exit fills and reaches the target or stop-loss count of the trading settings:
// "STOPPED TRADING". The entry queued before is not sent (before, it was sent after the stop, filled,
// and its position was held unmanaged to the square-off).
TEST(RoadExits, NoOpeningIsSentAfterTheRobotStopsTrading) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(startLive(road));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return holdsClearGainOrLoss(road); }, 120000));
    TradeManagerEntry& e = road.entry();
    // One more hit of either kind stops the entry.
    RobotSettings& settings = road.program->robotSettings();
    settings.OrderTargetRejected = true;
    settings.OrderNoOfTarget = e.TargetHits + 1;
    settings.OrderStoplossRejected = true;
    settings.OrderNoOfStoploss = e.SLHits + 1;
    const QString closing = closingSideOf(e);
    const std::int32_t last = requests(road).requestUpperBound();
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=rate-limit&times=1")));
    armHitWherePriceIs(road);
    std::int32_t exitNo = 0;
    ASSERT_TRUE(road.runUntil(
        [&] {
            exitNo = systemRequestAfter(road, OrderKinds::Exit, last);
            return exitNo != 0 && requests(road).request(exitNo).RateLimitRefusals > 0;
        },
        30000));
    ASSERT_EQ(requests(road).request(exitNo).Status, OrderStatuses::Pending) << niftyRequestsText(road);
    // The reversal's entry, as the chart's order manager queues it behind the exit.
    const std::int32_t entryNo = road.main->robotTrading().orders().OrderInitiation(
        road.niftyId, closing, OrderKinds::Entry, OrderInitiators::System);
    ASSERT_NE(entryNo, 0);
    ASSERT_TRUE(road.runUntil([&] { return requests(road).request(entryNo).Status != OrderStatuses::Pending; }, 30000));
    EXPECT_EQ(requests(road).request(exitNo).Status, OrderStatuses::Complete) << niftyRequestsText(road);
    EXPECT_TRUE(e.TradingStopped);
    EXPECT_EQ(requests(road).request(entryNo).Status, OrderStatuses::Canceled) << niftyRequestsText(road);
    EXPECT_EQ(requests(road).request(entryNo).BrokerOrderNo, 0);
    road.run(3000);
    EXPECT_EQ(e.NetQty, 0) << niftyRequestsText(road);
    road.expectPositionsAreTheBrokers();
}

// The robot reaches the target or stop-loss count of the trading settings ("STOPPED TRADING"), and
// the trader quits and starts the program again the same day, connects and starts the robot. The
// entry comes back with the day's hits and stopped, and at the robot's next signal the limit holds:
// nothing opens (before, the counts started from 0 and the robot opened the contract again).
TEST(RoadExits, TheHitLimitReachedBeforeAQuitHoldsAfterTheStartAgain) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(startLive(road));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return holdsClearGainOrLoss(road); }, 120000));
    const auto oneMoreHitStops = [&](std::int32_t targets, std::int32_t stopLosses) {
        RobotSettings& settings = road.program->robotSettings();
        settings.OrderTargetRejected = true;
        settings.OrderNoOfTarget = targets + 1;
        settings.OrderStoplossRejected = true;
        settings.OrderNoOfStoploss = stopLosses + 1;
    };
    oneMoreHitStops(road.entry().TargetHits, road.entry().SLHits);
    const bool lossHit = road.entry().MtoM < 0;
    armHitWherePriceIs(road);
    ASSERT_TRUE(road.runUntil(
        [&] { return road.entry().TradingStopped && road.entry().NetQty == 0 && road.nothingWorking(); }, 30000))
        << niftyRequestsText(road);
    const std::int32_t targets = road.entry().TargetHits, stopLosses = road.entry().SLHits;
    const std::int32_t code = road.entry().StopCode;
    ASSERT_EQ(code, lossHit ? StopCodes::StopLossHitLimit : StopCodes::TargetHitLimit);
    const QString reached = (lossHit ? QStringLiteral("STOPLOSS LIMIT REACHED in ")
                                     : QStringLiteral("TARGET LIMIT REACHED in ")) +
                            road.entry().TradingSymbol;

    ASSERT_NO_FATAL_FAILURE(road.restart());
    // The trader's settings, as the first run had them.
    oneMoreHitStops(targets - (lossHit ? 0 : 1), stopLosses - (lossHit ? 1 : 0));
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    TradeManagerState& state = road.program->tradeManager();
    ASSERT_TRUE(road.runUntil([&] { return !state.BrokerBookUnread.any(); }, 30000));
    road.run(2000);
    const std::int32_t last = requests(road).requestUpperBound();
    const std::int32_t slot = MdlTradeManager::GetTradeManagerIndex(state, road.niftyId);
    if (slot > 0) {
        // Taken in for the day's orders before any chart: the day's hits and their stop came back.
        EXPECT_EQ(state.at(slot).SLHits, stopLosses);
        EXPECT_EQ(state.at(slot).TargetHits, targets);
        EXPECT_TRUE(state.at(slot).TradingStopped);
        EXPECT_EQ(state.at(slot).StopCode, code);
    }
    const int reachedBefore = road.logLinesWith(reached);
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    EXPECT_EQ(road.entry().SLHits, stopLosses);
    EXPECT_EQ(road.entry().TargetHits, targets);
    // The robot's next signal: refused at the limit, or (the fault) an opening sent.
    ASSERT_TRUE(road.runUntil(
        [&] { return road.logLinesWith(reached) > reachedBefore || countOf(road, OrderKinds::Entry, last) > 0; },
        120000))
        << road.logTail();
    road.run(3000);
    EXPECT_EQ(countOf(road, OrderKinds::Entry, last), 0) << niftyRequestsText(road);
    EXPECT_EQ(road.entry().NetQty, 0);
    road.expectPositionsAreTheBrokers();
}

// The exchange fills one lot of the robot's first order of two and works the rest. At the robot's next
// signal the rest is cancelled first, its fill booked, and the signal is acted on: the robot trades on
// (before, it closed its lot and sent nothing more all day, the rest of the first order still working).
// The broker refuses the first cancels: while the signal waits, the trade manager says why.
TEST(RoadExits, ARestLeftWorkingIsCancelledAtTheRobotsNextSignal) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(robotTradingTwoLots(road, FirstOrder::OneLotOfTwo));
    const std::int32_t lot = road.entry().LotSize;
    std::int32_t first = 0;
    ASSERT_NO_FATAL_FAILURE(openingFilledInPart(road, first));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=CancelOrder&answer=http&code=503&times=3")));
    // The wait may last less than a pass of the test's loop on a busy machine: the trade manager's
    // grid is looked at in every pass of events, inside the program's waits too.
    std::set<QString> shown;  // what the rows' trend column said meanwhile
    const auto lookForTheWait = [&] {
        const grid::FlexGridModel& grid = road.tradeManager->gridModel();
        for (int row = 1; row < grid.rows() && grid.cols() > 8; ++row) shown.insert(grid.text(row, 8));
    };
    road.pacer->inWait = lookForTheWait;
    // Dropped before what it looks with, however the test ends.
    const struct Unset {
        SimPacedPump& pacer;
        ~Unset() { pacer.inWait = nullptr; }
    } unset{*road.pacer};
    ASSERT_TRUE(road.runUntil(
        [&] {
            lookForTheWait();
            return requests(road).request(first).Status == OrderStatuses::Canceled &&
                   lastFilled(road, OrderKinds::Entry, first) != 0;
        },
        150000))
        << niftyRequestsText(road);
    EXPECT_EQ(requests(road).request(first).FilledQty, lot);
    EXPECT_TRUE(shown.count(QStringLiteral("WAITS: CANCEL AT BROKER")) != 0)
        << "shown: " << QStringList(shown.begin(), shown.end()).join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(road.runUntilSquaredOff()) << niftyRequestsText(road);
    road.run(1500);
    road.expectPositionsAreTheBrokers();
}

// The exchange fills one lot of the robot's opening of two and works the rest; the target or stop
// loss is hit on the lot held. The rest is cancelled first, its fill booked, and one exit closes what
// the broker then holds: when the broker turns healthy afterwards nothing fills to open a position
// again (before, the exit of the one lot went while the rest worked, the rest filled after it, and the
// broker held a lot with the target and stop loss disarmed by the hit).
TEST(RoadExits, AHitWhileTheRestOfTheOpeningWorksCancelsTheRestFirst) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(robotTradingTwoLots(road, FirstOrder::OneLotOfTwo));
    std::int32_t opening = 0;
    ASSERT_NO_FATAL_FAILURE(openingFilledInPart(road, opening));
    const std::int32_t last = requests(road).requestUpperBound();
    ASSERT_NO_FATAL_FAILURE(hitCancelsTheRestThenExits(road, last, opening, false));
}

// As above, across a restart: the rest of the opening still works at the broker when the program
// starts again, and the connect takes it in from the broker's book as an order of no kind. The hit
// cancels it first all the same (before, only the robot's own entries and averages were cancelled:
// the rest filled after the exit and the broker held a lot again, unguarded).
TEST(RoadExits, AHitCancelsFirstTheRestOfAnOpeningTakenInAfterARestart) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(robotTradingTwoLots(road, FirstOrder::OneLotOfTwo));
    std::int32_t opening = 0;
    ASSERT_NO_FATAL_FAILURE(openingFilledInPart(road, opening));
    const std::int64_t restOrderNo = requests(road).request(opening).BrokerOrderNo;
    ASSERT_NE(restOrderNo, 0);

    ASSERT_NO_FATAL_FAILURE(road.restart());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    std::int32_t rest = 0;
    ASSERT_TRUE(road.runUntil(
        [&] {
            for (std::int32_t n = 1; n <= requests(road).requestUpperBound(); ++n)
                if (requests(road).request(n).BrokerOrderNo == restOrderNo &&
                    requests(road).request(n).Status == OrderStatuses::Process)
                    rest = n;
            return rest != 0;
        },
        30000))
        << niftyRequestsText(road) << road.logTail();
    const TradeManagerState& state = road.program->tradeManager();
    road.entryId = MdlTradeManager::GetTradeManagerIndex(state, road.niftyId);
    ASSERT_GT(road.entryId, 0);
    TradeManagerEntry& e = road.entry();
    ASSERT_TRUE(road.runUntil([&] { return e.PositionOpen && e.NetQty == e.LotSize; }, 30000)) << niftyRequestsText(road);

    // The robot manages the position taken in; its stop loss or target is hit where the price is.
    e.RobotTradeOn = true;
    const std::int32_t last = requests(road).requestUpperBound();
    ASSERT_NO_FATAL_FAILURE(hitCancelsTheRestThenExits(road, last, rest, true));
}

// The robot holds a quiet MIS position of 100 and the trader sets NFO to NRML; the broker meets the
// reversal's exit with `exitFate` (a mode of its next order on the closing side). Runs until the
// reversal's entry has filled while its exit still works at the broker.
void reversalAfterTheProductChange(Road& road, const QString& exitFate, QString& closing, std::int32_t& entryNo) {
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.setNfoProduct(QStringLiteral("MIS")));
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    road.setQuantity(DemoHand::FindNiftyFuture(*road.program), 100);
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return holdsQuietPosition(road); }, 120000));
    closing = closingSideOf(road.entry());
    const std::int32_t before = requests(road).requestUpperBound();
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?") + exitFate + QStringLiteral("&side=") + closing.left(1)));
    ASSERT_NO_FATAL_FAILURE(road.setNfoProduct(QStringLiteral("NRML")));
    ASSERT_TRUE(road.runUntil(
        [&] {
            entryNo = lastFilled(road, OrderKinds::Entry, before);
            return entryNo != 0 && requests(road).request(entryNo).BuySell == closing &&
                   workingAtBroker(road, OrderKinds::Exit) != 0;
        },
        240000))
        << niftyRequestsText(road);
}

// The robot reverses a MIS position after the trader set NFO to NRML, and the broker fills the exit
// in part and works the rest: the reversal's entry fills while that exit still works, so the book's
// position turns round without passing flat, and the broker holds it in one product only if the
// reversal's entry went in the product of the position it was queued behind. Before, the entry went
// NRML; the robot's next exit went MIS, the product of the first order of the book's position, and
// the broker held MIS -100 and NRML +100 to the close while the program read flat. The broker is
// healthy from the entry's fill on and ends flat in every product.
TEST(RoadExits, AReversalWhoseExitFillsInPartAfterTheTraderChangesTheProduct) {
    Road road;
    QString closing;
    std::int32_t entryNo = 0;
    ASSERT_NO_FATAL_FAILURE(reversalAfterTheProductChange(road, QStringLiteral("next=part&fill=50"), closing, entryNo));
    EXPECT_EQ(requests(road).request(entryNo).ProductType, QStringLiteral("MIS"));
    ASSERT_TRUE(road.healBrokerAt(road.clock->now()));
    ASSERT_TRUE(road.runUntilSquaredOff()) << niftyRequestsText(road);
    road.run(1500);
    EXPECT_EQ(road.entry().NetQty, 0) << niftyRequestsText(road);
    road.expectPositionsAreTheBrokers();
}

// The same reversal after the trader set NFO to NRML, with the exit working whole: the reversal's
// entry fills first, so the book reads flat while the exit of the MIS position still works at the
// broker, and the robot's next signal opens again. That opening goes in MIS, the product of the
// order still working: before, it took the settings' NRML, and once the exit filled the broker held
// MIS -100 and NRML +100 while the program read flat; the robot's next exit then went NRML and the
// broker held MIS -100 alone (a live day of the random road, its seed 30006).
TEST(RoadExits, AnOpeningWhileTheReversalsExitStillWorksAfterTheTraderChangesTheProduct) {
    Road road;
    QString closing;
    std::int32_t entryNo = 0;
    ASSERT_NO_FATAL_FAILURE(reversalAfterTheProductChange(road, QStringLiteral("next=work&seconds=900"), closing, entryNo));
    ASSERT_EQ(requests(road).request(workingAtBroker(road, OrderKinds::Exit)).FilledQty, 0) << niftyRequestsText(road);

    // The robot's next signal, the other way.
    std::int32_t openingNo = 0;
    ASSERT_TRUE(road.runUntil(
        [&] {
            const OrderRequestState& r = requests(road);
            for (std::int32_t n = entryNo + 1; n <= r.requestUpperBound() && openingNo == 0; ++n)
                if (r.request(n).ScripID == road.niftyId && r.request(n).BuySell != closing) openingNo = n;
            return openingNo != 0;
        },
        300000))
        << niftyRequestsText(road);
    EXPECT_EQ(requests(road).request(openingNo).ProductType, QStringLiteral("MIS")) << niftyRequestsText(road);
    ASSERT_TRUE(road.healBrokerAt(road.clock->now()));
    ASSERT_TRUE(road.runUntilSquaredOff()) << niftyRequestsText(road);
    road.run(1500);
    road.expectPositionsAreTheBrokers();
}

namespace {

// An MCX future of three lots (one a lot, as the master gives GOLD) held short at the simulated broker
// in MIS. The exchange cancels an exit of the three with two filled; the reversal's exit of the one
// left works at the broker while its entry of three fills two and works the rest, so the book turns
// round before the exit fills. The broker turns healthy (half a minute before the square-off, as on
// the random road's healed days, or at it) and fills both: it holds three long, and the square-off
// sells those three in one order, then the broker is flat.
void squareOffAfterAReversalOverAWorkingExit(int healBefore) {  // seconds before the square-off
    Road road;
    ASSERT_NO_FATAL_FAILURE(startLive(road));
    const std::int32_t gold = RoadDraws::ScripOf(road.program->quotes(), {ContractKind::McxFuture, 1, 3});
    ASSERT_GT(gold, 0);
    ASSERT_TRUE(road.program->quotes().SymbolAt(gold)->TradingSymbol.startsWith(QStringLiteral("GOLD")));
    road.program->robotSettings().McxProductType = QStringLiteral("MIS");
    ASSERT_NO_FATAL_FAILURE(road.openTradedCharts({gold}));
    TradeManagerEntry& e = road.entry();
    const std::int32_t lot = e.LotSize;
    ASSERT_GT(lot, 0);
    e.Quantity = 3 * lot;
    OrderPipeline& orders = road.main->robotTrading().orders();
    const OrderRequestState& all = requests(road);
    const auto text = [&] { return road.requestsText(); };

    ASSERT_NE(orders.OrderInitiation(gold, QStringLiteral("SELL"), OrderKinds::Entry, OrderInitiators::System), 0);
    ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 3 * lot && road.nothingWorking(); }, 60000)) << text();
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=cancel&fill=%1&side=B").arg(2 * lot)));
    const std::int32_t cut =
        orders.OrderInitiation(gold, QStringLiteral("BUY"), OrderKinds::Exit, OrderInitiators::System);
    ASSERT_NE(cut, 0);
    ASSERT_TRUE(road.runUntil([&] { return all.request(cut).Status == OrderStatuses::Canceled && road.nothingWorking(); },
                              60000))
        << text();
    ASSERT_EQ(e.NetQty, lot) << text();
    ASSERT_EQ(e.BookSide, QStringLiteral("SELL"));

    // The reversal, as the chart's order manager sends it: the exit, then the entry behind it.
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=work&seconds=36000&side=B")));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=part&fill=%1&side=B").arg(2 * lot)));
    const std::int32_t exitNo =
        orders.OrderInitiation(gold, QStringLiteral("BUY"), OrderKinds::Exit, OrderInitiators::System);
    ASSERT_NE(exitNo, 0);
    e.NetSide.clear();
    e.PositionOpen = false;
    const std::int32_t entryNo =
        orders.OrderInitiation(gold, QStringLiteral("BUY"), OrderKinds::Entry, OrderInitiators::System);
    ASSERT_NE(entryNo, 0) << text();
    ASSERT_TRUE(road.runUntil(
        [&] {
            return all.request(entryNo).FilledQty == 2 * lot && all.request(exitNo).Status == OrderStatuses::Process &&
                   all.request(exitNo).BrokerOrderNo != 0;
        },
        60000))
        << text();

    const std::int32_t before = all.requestUpperBound();
    const QDateTime squareOffAt(road.options.simStart.date(), road.options.marketClose.addSecs(-300));
    ASSERT_TRUE(road.healBrokerAt(squareOffAt.addSecs(-healBefore)));
    ASSERT_TRUE(road.runUntil(
        [&] {
            return road.program->tradeManager().SquaredOffFlags.Mcx && e.NetQty == 0 && road.nothingWorking() &&
                   all.requestUpperBound() > before;
        },
        150000))
        << text();
    std::int32_t squareOff = 0;
    for (std::int32_t n = before + 1; n <= all.requestUpperBound() && squareOff == 0; ++n)
        if (all.request(n).ScripID == gold && all.request(n).InitiationType == OrderKinds::Exit) squareOff = n;
    ASSERT_NE(squareOff, 0) << text();
    EXPECT_EQ(all.request(squareOff).BuySell, QStringLiteral("SELL")) << text();
    EXPECT_EQ(all.request(squareOff).Quantity, 3 * lot) << text();
    road.run(1500);
    road.expectPositionsAreTheBrokers();
}

}  // namespace

TEST(RoadExits, TheSquareOffSellsWhatTheBrokerHoldsAfterAReversalOverAWorkingExit) {
    for (const int healBefore : {30, 0}) {
        SCOPED_TRACE(healBefore);
        squareOffAfterAReversalOverAWorkingExit(healBefore);
    }
}

}  // namespace zentor::e2e

namespace zentor::e2e {
namespace {

// How the broker meets the cancel a hit sends for the rest of the opening.
enum class RestAtTheCancel {
    Refused,  // the cancel is refused and the rest works on, to fill later
    Crossed,  // the rest fills whole in the moment the cancel arrives, which is refused
};

// The exchange fills one lot of the robot's opening of two and works the rest; the target or stop
// loss is hit on the lot held, and the broker meets the cancel of the rest as `how` says. The hit's
// exit goes for the lot read; what the broker comes to hold of the rest afterwards is exited within
// two passes of the robot's timer from the read of its fill, the price still through the hit's (the
// hit armed it where the price was), with the robot on or turned off after the hit; it is one hit,
// and the broker ends flat. Before, the hit disarmed the target and stop loss, and the rest stayed at
// the broker unguarded: to the robot's next signal, or with the robot off to the square-off.
void restHeldAfterTheHitIsExited(RestAtTheCancel how, bool robotOn) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(robotTradingTwoLots(road, FirstOrder::OneLotOfTwo));
    std::int32_t opening = 0;
    ASSERT_NO_FATAL_FAILURE(openingFilledInPart(road, opening));
    TradeManagerEntry& e = road.entry();
    const std::int32_t lot = e.LotSize;
    ASSERT_TRUE(road.simPost(how == RestAtTheCancel::Refused
                                 ? QStringLiteral("/sim/broker/mode?op=CancelOrder&answer=not-ok&emsg=") +
                                       QString::fromLatin1(QUrl::toPercentEncoding(
                                           QStringLiteral("Rejected : RMS:Cancel not allowed")))
                                 : QStringLiteral("/sim/broker/mode?op=CancelOrder&answer=filled&times=1")));
    const int hitsBefore = Hits(e).all;
    const std::int32_t last = requests(road).requestUpperBound();
    armHitWherePriceIs(road);
    std::int32_t exitNo = 0;
    ASSERT_TRUE(road.runUntil([&] { return (exitNo = systemRequestAfter(road, OrderKinds::Exit, last)) != 0; }, 30000))
        << niftyRequestsText(road);
    if (!robotOn) e.RobotTradeOn = false;  // the trader turns the robot off after the hit
    EXPECT_EQ(requests(road).request(exitNo).Quantity, lot) << niftyRequestsText(road);
    if (how == RestAtTheCancel::Refused) {
        ASSERT_TRUE(
            road.runUntil([&] { return requests(road).request(exitNo).Status == OrderStatuses::Complete; }, 30000))
            << niftyRequestsText(road);
        ASSERT_EQ(requests(road).request(opening).Status, OrderStatuses::Process) << niftyRequestsText(road);
        ASSERT_TRUE(road.healBrokerAt(road.clock->now()));  // the rest fills at last
    }

    // The robot's timer passes from the read of the rest's fill to the exit of what it added.
    auto* timer = road.main->findChild<QTimer*>(QStringLiteral("Timer_RoboTrade"));
    ASSERT_NE(timer, nullptr);
    int passes = -1;
    const QMetaObject::Connection counting = QObject::connect(timer, &QTimer::timeout, [&] {
        if (passes >= 0) ++passes;
    });
    std::int32_t restExit = 0;
    ASSERT_TRUE(road.runUntil(
        [&] {
            if (passes < 0 && requests(road).request(opening).Status == OrderStatuses::Complete) passes = 0;
            return passes >= 0 && (restExit = systemRequestAfter(road, OrderKinds::Exit, exitNo)) != 0;
        },
        60000))
        << niftyRequestsText(road) << "\nentry " << e.NetSide.toStdString() << " " << e.NetQty;
    QObject::disconnect(counting);
    // Within a few seconds, not at the robot's next signal or the square-off minutes later: two passes
    // on a quiet machine, four seen at CI's busiest moment, when the timer's passes outrun the
    // program's reads.
    EXPECT_LE(passes, 5) << niftyRequestsText(road);
    // The hits counted once the rest's exit has filled: a robot still on trades on after it.
    int hits = -1;
    ASSERT_TRUE(road.runUntil(
        [&] {
            if (requests(road).request(restExit).Status != OrderStatuses::Complete) return false;
            hits = Hits(e).all;
            return true;
        },
        30000))
        << niftyRequestsText(road);
    EXPECT_EQ(hits, hitsBefore + 1) << niftyRequestsText(road);
    EXPECT_EQ(requests(road).request(opening).FilledQty, 2 * lot);
    EXPECT_EQ(requests(road).request(restExit).Quantity, lot);
    // The broker holds nothing of the NIFTY future after the rest's exit: its orders up to it net out.
    std::int32_t held = 0;
    for (std::int32_t n = 1; n <= restExit; ++n) {
        const OrderRequest& q = requests(road).request(n);
        if (q.ScripID == road.niftyId) held += (q.BuySell == QLatin1String("BUY") ? 1 : -1) * BookedQuantity(q);
    }
    EXPECT_EQ(held, 0) << niftyRequestsText(road);
    ASSERT_TRUE(road.runUntil([&] { return road.nothingWorking(); }, 30000)) << niftyRequestsText(road);
    road.expectPositionsAreTheBrokers();
}

// The exchange fills one lot of the robot's opening of two and works the rest; the trader turns the
// robot off, so the rest still works when the square-off begins. The square-off cancels it, and the
// broker meets the cancel as `how` says. No exit of the square-off goes while the rest works at the
// broker: the one exit goes once the rest has ended, of the two lots the broker then holds, and the
// broker ends flat. An exit sized on the lot read while the rest worked would leave what the rest
// adds to another exit, or at the broker past the close.
void squareOffWaitsForTheRest(RestAtTheCancel how) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(robotTradingTwoLots(road, FirstOrder::OneLotOfTwo));
    std::int32_t opening = 0;
    ASSERT_NO_FATAL_FAILURE(openingFilledInPart(road, opening));
    TradeManagerEntry& e = road.entry();
    e.RobotTradeOn = false;
    const std::int32_t lot = e.LotSize;
    const std::int32_t last = requests(road).requestUpperBound();
    ASSERT_TRUE(road.simPost(how == RestAtTheCancel::Refused
                                 ? QStringLiteral("/sim/broker/mode?op=CancelOrder&answer=not-ok&emsg=") +
                                       QString::fromLatin1(QUrl::toPercentEncoding(
                                           QStringLiteral("Rejected : RMS:Cancel not allowed")))
                                 : QStringLiteral("/sim/broker/mode?op=CancelOrder&answer=filled&times=1")));
    // Watched at every step from here: an exit made while the rest still works at the broker.
    std::string exitWhileRestWorks;
    const auto watchedUntil = [&](const std::function<bool()>& done, int ms) {
        return road.runUntil(
            [&] {
                const std::int32_t exitNo = systemRequestAfter(road, OrderKinds::Exit, last);
                if (exitNo != 0 && exitWhileRestWorks.empty() &&
                    requests(road).request(opening).Status == OrderStatuses::Process)
                    exitWhileRestWorks = "exit #" + std::to_string(exitNo) + " made while the rest works" +
                                         niftyRequestsText(road);
                return done();
            },
            ms);
    };
    // The square-off begins at 10:45 (five minutes before the close).
    ASSERT_TRUE(watchedUntil([&] { return road.clock->now().time() >= QTime(10, 45, 10); }, 150000))
        << niftyRequestsText(road);
    if (how == RestAtTheCancel::Refused) {
        // The rest works on, its cancels refused, for half a minute of the square-off; then it fills.
        ASSERT_EQ(requests(road).request(opening).Status, OrderStatuses::Process) << niftyRequestsText(road);
        const QDateTime until = road.clock->now().addSecs(30);
        ASSERT_TRUE(watchedUntil([&] { return road.clock->now() >= until; }, 60000));
        ASSERT_EQ(requests(road).request(opening).Status, OrderStatuses::Process) << niftyRequestsText(road);
        ASSERT_TRUE(road.healBrokerAt(road.clock->now()));
    }
    ASSERT_TRUE(watchedUntil([&] { return e.NetQty == 0 && road.nothingWorking(); }, 90000)) << niftyRequestsText(road);
    EXPECT_EQ(exitWhileRestWorks, "");
    EXPECT_EQ(requests(road).request(opening).FilledQty, 2 * lot) << niftyRequestsText(road);
    EXPECT_EQ(countOf(road, OrderKinds::Exit, last), 1) << niftyRequestsText(road);
    const std::int32_t exitNo = systemRequestAfter(road, OrderKinds::Exit, last);
    ASSERT_NE(exitNo, 0);
    EXPECT_EQ(requests(road).request(exitNo).Quantity, 2 * lot) << niftyRequestsText(road);
    road.run(1500);
    road.expectPositionsAreTheBrokers();
}

}  // namespace

TEST(RoadSquareOffRest, ARestWhoseCancelIsRefusedIsWaitedForThenExitedWhole) {
    squareOffWaitsForTheRest(RestAtTheCancel::Refused);
}

TEST(RoadSquareOffRest, ARestThatFillsAsItsCancelArrivesIsExitedInTheOneExit) {
    squareOffWaitsForTheRest(RestAtTheCancel::Crossed);
}

TEST(RoadHitRest, ARestThatFillsAfterItsCancelWasRefusedIsExited) {
    for (const bool robotOn : {false, true}) {
        SCOPED_TRACE(robotOn ? "robot on" : "robot off");
        restHeldAfterTheHitIsExited(RestAtTheCancel::Refused, robotOn);
    }
}

TEST(RoadHitRest, ARestThatFillsAsItsCancelArrivesIsExited) {
    for (const bool robotOn : {false, true}) {
        SCOPED_TRACE(robotOn ? "robot on" : "robot off");
        restHeldAfterTheHitIsExited(RestAtTheCancel::Crossed, robotOn);
    }
}

}  // namespace zentor::e2e
