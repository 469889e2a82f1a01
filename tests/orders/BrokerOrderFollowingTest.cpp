// Orders the broker holds, on the whole pipeline with a scripted broker: the trader's cancels go to
// the broker and count only once it confirms; a disconnect neither strands the scrip's paper
// trading nor leaves a fill the broker made unbooked, nor a part it filled before a cancel; a
// placement whose answer was lost is looked up before it fails; an exit that ends without a fill
// gives its position back to the entry, and while an exit works nothing else closes or adds to it.

#include "tests/orders/BrokerOrdersFixture.h"
#include "trademanager/OpenPositionEntries.h"
#include "trademanager/PLEngine.h"
#include "tests/support/Sides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace zentor::test {
namespace {

using ::zentor::test::kBuy;
using ::zentor::test::kSell;

// "&Cancel Pending Order", Stop ALL, the square-off and the day limits all cancel through here.
// The broker is asked to withdraw the orders it holds; a request is "CANCELED" only when it
// confirms. When it will not (it refused, or this broker's connection has no cancel), the trader is
// told, and the order is read on to its final status, so a fill is still booked.
TEST_F(BrokerOrders, ACancelGoesToTheBrokerAndCountsOnlyWhenItConfirms) {
    struct Case {
        const char* name;
        bool canCancel;
        CancelOutcome answer;
        const char* status;  // after the cancel
        const char* told;    // a part of the event line
    };
    const Case cases[] = {
        // Confirmed, it is read on until a read says what it filled before the cancel (here none
        // answers at once), and the broker is not asked again.
        {"confirmed", true, CancelOutcome::Cancelled, "PROCESS", "Cancelled at the broker: order 1001"},
        {"refused", true, CancelOutcome::Failed, "PROCESS", "The broker did not cancel order 1001"},
        {"no cancel call", false, CancelOutcome::NotSupported, "PROCESS",
         "Cannot cancel order 1001 (BUY NIFTY26JANFUT 50) from here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pipeline.Process().DeleteAllOrders();
        w.eventLog.lines.clear();
        bridge.cancels.clear();
        bridge.nextOrderNo = 1001;
        bridge.canCancel = c.canCancel;
        bridge.cancelAnswer = c.answer;
        const std::int32_t held = heldEntry();
        const std::int32_t unsent = entry(1);  // queued, never sent

        pipeline.GetCancelAllPendingOrder(0, QString());

        EXPECT_EQ(status(unsent), OrderStatuses::Canceled);
        EXPECT_EQ(status(held), c.status);
        EXPECT_EQ(bridge.cancels, c.canCancel ? QStringList{"1001"} : QStringList{});
        EXPECT_EQ(linesWith(QString::fromLatin1(c.told)), 1);
        if (QString::fromLatin1(c.status) != "PROCESS") continue;

        // Asked again (the square-off repeats it): the trader is not told twice.
        pipeline.GetCancelAllPendingOrder(0, QString());
        EXPECT_EQ(linesWith(QString::fromLatin1(c.told)), 1);
        // The order is still followed: its fill is booked.
        bridge.statuses = {Echo("COMPLETE", "50", "201")};
        pass();
        EXPECT_EQ(status(held), OrderStatuses::Complete);
        EXPECT_EQ(w.state.at(1).NetQty, 50);
    }
}

// A request the broker took without an order number cannot be named to the broker: no cancel is
// sent for "0", and the trader is told to look at the broker.
TEST_F(BrokerOrders, ARequestWithoutAnOrderNumberIsNeverCancelledAtTheBrokerAsNumberZero) {
    bridge.canCancel = true;
    const std::int32_t n = entry();
    bridge.statuses = {Echo("OPEN")};
    pass();
    pipeline.Requests().request(n).BrokerOrderNo = 0;  // as an answer for another order leaves it
    pipeline.GetCancelAllPendingOrder(0, QString());
    EXPECT_TRUE(bridge.cancels.isEmpty());
    EXPECT_EQ(status(n), OrderStatuses::Process);
    EXPECT_EQ(linesWith(QStringLiteral("without an order number")), 1);
}

// Order numbers are sent to the broker as the broker wrote them, also the long ones.
TEST_F(BrokerOrders, ALongOrderNumberIsSentAsPlainDigits) {
    bridge.canCancel = true;
    bridge.nextOrderNo = 2401240000012345;
    const std::int32_t n = heldEntry();
    EXPECT_EQ(bridge.statusReads, QStringList{"2401240000012345"});
    bridge.statuses = {Echo("CANCELED")};
    pipeline.GetCancelAllPendingOrder(0, QString());
    EXPECT_EQ(bridge.cancels, QStringList{"2401240000012345"});
    EXPECT_EQ(status(n), OrderStatuses::Canceled);
}

// At a disconnect the broker requests never taken are cancelled, and those the broker holds no
// longer hold back the scrip's paper trading; the held ones are still read on the paper passes,
// and the broker's fill is booked.
TEST_F(BrokerOrders, ADisconnectStrandsNoScripAndLeavesNoBrokerFillUnbooked) {
    const std::int32_t held = heldEntry(0);
    const std::int32_t unsent = entry(1);
    ASSERT_EQ(status(unsent), OrderStatuses::Pending);

    disconnect();
    EXPECT_EQ(status(unsent), OrderStatuses::Canceled);
    EXPECT_EQ(status(held), OrderStatuses::Process);
    EXPECT_EQ(linesWith(QStringLiteral("Still at the broker after the disconnect: order 1001")), 1);
    for (const std::int32_t scrip : scrips) {
        EXPECT_FALSE(pipeline.GetPrvsOrdRqstIsPending(scrip, OrderKinds::Entry));
    }

    // Paper trading goes on for the second scrip; the broker's order is read on the same passes.
    const std::int32_t paper = entry(1);
    ASSERT_NE(paper, 0);
    bridge.statuses = {Echo("TRIGGER_PENDING")};
    pass();
    EXPECT_EQ(status(paper), OrderStatuses::Complete);
    EXPECT_EQ(status(held), OrderStatuses::Process);
    bridge.statuses = {Echo("COMPLETE", "50", "202")};
    pass();
    EXPECT_EQ(status(held), OrderStatuses::Complete);
    EXPECT_EQ(w.state.at(1).NetQty, 50);
    EXPECT_DOUBLE_EQ(w.state.at(1).NetPrice, 202);
    EXPECT_EQ(bridge.placed.size(), 1u);  // nothing new went to the broker
    EXPECT_EQ(bridge.statusReads.size(), 3);
}

// Disconnected, a broker that stops answering is not asked forever: the trader is told the order is
// no longer followed, and the next connect follows it again.
TEST_F(BrokerOrders, AfterADisconnectAnOrderTheBrokerNoLongerAnswersForIsToldAndFollowedAtTheNextConnect) {
    const std::int32_t held = heldEntry();
    disconnect();
    for (int i = 0; i < PendingOrderExecution::DisconnectedReadLimit + 5; ++i) pass();
    EXPECT_EQ(bridge.statusReads.size(), 1 + PendingOrderExecution::DisconnectedReadLimit);
    EXPECT_EQ(linesWith(QStringLiteral("is at the broker and is no longer followed")), 1);
    EXPECT_EQ(status(held), OrderStatuses::Unknown);

    connect();
    bridge.statuses = {Echo("complete", "50", "199")};
    pass();
    EXPECT_EQ(status(held), OrderStatuses::Complete);
    EXPECT_EQ(w.state.at(1).NetQty, 50);
}

// A long 50 whose exit ended without a fill, however it ended: the entry holds its 50 again on
// its side, managed (the next exit goes), and the trader reads why in the event log. Before, the
// entry read flat while the broker held +50, and the square-off and the stop loss sent nothing.
TEST_F(BrokerOrders, AnExitThatEndsWithoutAFillGivesTheEntryBackItsPosition) {
    StatusAnswer refused = Echo("REJECTED");
    refused.rejectReason = QStringLiteral("RMS:Margin Exceeds");
    struct Case {
        const char* name;
        std::vector<StatusAnswer> answers;  // at the send's status read
        bool placementFails;
        bool traderCancels;
        const char* status;
    };
    const Case cases[] = {
        {"refused at the status read", {refused}, false, false, "REJECTED"},
        {"cancelled by the broker", {Echo("CANCELLED")}, false, false, "CANCELED"},
        {"cancelled by the trader", {Echo("OPEN")}, false, true, "CANCELED"},
        {"placement failed", {}, true, false, "FAILURE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pipeline.Process().DeleteAllOrders();
        w.eventLog.lines.clear();
        bridge.acceptOrders = true;
        bridge.canCancel = c.traderCancels;
        bridge.cancelAnswer = CancelOutcome::Cancelled;
        filledPosition(kBuy);

        const std::int32_t n = exitOf(kSell);
        ASSERT_NE(n, 0);
        bridge.acceptOrders = !c.placementFails;
        bridge.statuses.assign(c.answers.begin(), c.answers.end());
        pass();
        if (c.placementFails) pass();  // the attempts are spent
        if (c.traderCancels) {
            EXPECT_EQ(w.state.at(1).WorkingOrders, 1);
            bridge.statuses = {Echo("CANCELLED")};  // the read after the broker confirmed the cancel
            pipeline.GetCancelAllPendingOrder(scrips[0], QString());
        }
        EXPECT_EQ(status(n), c.status);

        const TradeManagerEntry& e = w.state.at(1);
        EXPECT_EQ(e.NetSide, kBuy);
        EXPECT_EQ(e.NetQty, 50);
        EXPECT_TRUE(e.PositionOpen);
        EXPECT_EQ(e.WorkingOrders, 0);
        EXPECT_EQ(linesWith(QStringLiteral("EXIT NOT FILLED | SELL NIFTY26JANFUT 50 ended ") + c.status +
                            QStringLiteral(": the open BUY position of 50 is managed again.")),
                  1);
        bridge.acceptOrders = true;
        EXPECT_NE(pipeline.OrderInitiation(scrips[0], kSell, OrderKinds::Exit, OrderInitiators::Customer), 0);
    }
}

// Short 50 with the robot's exit at the broker: nothing else the robot sends takes quantity off it
// (both would fill and turn it long), and no SELL entry adds to it: short 100 once the exit is
// refused. The reversal's entry, on the exit's side, still goes. Each working order keeps the entry
// held. (The trader's EXIT cancels the working orders first: end to end in RoadTraderExit.)
TEST_F(BrokerOrders, WhileAnExitWorksNothingElseClosesOrAddsToThePosition) {
    filledPosition(kSell);
    const std::int32_t exit = exitOf(kBuy);
    bridge.statuses = {Echo("OPEN")};
    pass();
    ASSERT_EQ(status(exit), OrderStatuses::Process);
    EXPECT_EQ(w.state.at(1).WorkingOrders, 1);
    EXPECT_TRUE(HoldsOpenPosition(w.state.at(1)));

    for (const std::int32_t kind : {OrderKinds::Exit, OrderKinds::PartialExit, OrderKinds::Reverse})
        EXPECT_EQ(pipeline.OrderInitiation(scrips[0], kBuy, kind, OrderInitiators::System), 0) << kind;
    EXPECT_EQ(entry(0, kSell), 0);
    const std::int32_t reversal = entry(0, kBuy);
    EXPECT_NE(reversal, 0);
    EXPECT_EQ(w.state.at(1).WorkingOrders, 2);

    // The exit is refused: short 50 again, and the next SELL signal adds nothing.
    StatusAnswer refused = Echo("REJECTED");
    refused.rejectReason = QStringLiteral("RMS:Margin Exceeds");
    bridge.statuses = {refused, Echo("OPEN")};
    pass();
    EXPECT_EQ(status(exit), OrderStatuses::Rejected);
    EXPECT_EQ(w.state.at(1).NetSide, kSell);
    EXPECT_EQ(w.state.at(1).NetQty, 50);
    EXPECT_EQ(entry(0, kSell), 0);
    EXPECT_EQ(w.state.at(1).WorkingOrders, 1);  // the reversal's entry
}

// The engine's stop-loss exit is refused by the broker: the position comes back with its stop loss
// armed, and the next second's hit sends the exit again, which fills.
TEST_F(BrokerOrders, AStopLossExitTheBrokerRefusesIsSentAgain) {
    filledPosition(kBuy);
    TradeManagerEntry& e = w.state.at(1);
    e.RobotTradeOn = true;
    armPrices(w, 1, 220, 190);
    e.PLMode = EntryPLModes::Nobody;
    PLEngine engine{w.services, w.robot, pipeline};
    setLastPrice(w, scrips[0], 189);

    engine.PLCalculations();
    EXPECT_FALSE(e.PositionOpen);
    StatusAnswer refused = Echo("REJECTED");
    refused.rejectReason = QStringLiteral("RMS:Margin Exceeds");
    bridge.statuses = {refused};
    pass();
    EXPECT_TRUE(e.PositionOpen);
    EXPECT_TRUE(e.StopLossModified);
    EXPECT_TRUE(e.TargetModified);
    EXPECT_EQ(e.PLMode, EntryPLModes::Nobody);
    EXPECT_EQ(e.DisarmedByExit.RequestNo, 0);

    engine.PLCalculations();
    bridge.statuses = {Echo("COMPLETE", "50", "189")};
    pass();
    EXPECT_EQ(bridge.placed.size(), 3u);
    EXPECT_EQ(bridge.placed.back().Side, kSell);
    EXPECT_EQ(e.NetQty, 0);
    EXPECT_FALSE(e.PositionOpen);
}

// An order the broker ended with part of it filled (cancelled from here, or at the broker) books
// the part: the order book's position, the entry's quantity and the request's fill.
TEST_F(BrokerOrders, APartFillThenACancelBooksThePart) {
    const bool fromHere[] = {true, false};
    for (const bool cancelledHere : fromHere) {
        SCOPED_TRACE(cancelledHere ? "cancelled from here" : "cancelled at the broker");
        pipeline.Process().DeleteAllOrders();
        w.eventLog.lines.clear();
        bridge.canCancel = true;
        bridge.cancelAnswer = CancelOutcome::Cancelled;
        const std::int32_t held = heldEntry();
        bridge.statuses = {Echo("CANCELED", "25", "201.5")};
        if (cancelledHere) {
            pipeline.GetCancelAllPendingOrder(0, QString());
        } else {
            pass();
        }
        EXPECT_EQ(status(held), OrderStatuses::Canceled);
        EXPECT_EQ(request(held).FilledQty, 25);
        EXPECT_DOUBLE_EQ(request(held).OrderPrice, 201.5);
        const TradeManagerEntry& e = w.state.at(1);
        EXPECT_EQ(e.NetQty, 25);
        EXPECT_EQ(e.NetSide, kBuy);
        EXPECT_DOUBLE_EQ(e.NetPrice, 201.5);
        EXPECT_TRUE(e.PositionOpen);
        std::int32_t booked = 0;
        for (const NetPosition& p : pipeline.Book().NetPositions)
            booked += p.HasRequest && p.ScripID == scrips[0] ? p.NetQty : 0;
        EXPECT_EQ(booked, 25);
        EXPECT_EQ(linesWith(QStringLiteral("FILLED 25 OF 50")), 1);
        // Read again, the part is not booked twice.
        pass();
        EXPECT_EQ(w.state.at(1).NetQty, 25);
    }
}

// A reversal's exit and entry go out in one pass, the exit first. It filled first unless a read
// showed it still working after the entry's fill was read: the broker kept it working. The
// position's average and the P/L booked follow the broker's order of the fills, whatever the order
// their reads came in.
TEST_F(BrokerOrders, AReversalsFillsAreFoldedInTheOrderTheBrokerFilledThem) {
    const StatusAnswer failed{false};
    struct Case {
        const char* what;
        std::vector<StatusAnswer> reads;  // the exit's and the entry's, pass by pass
        double average;                   // of the long the reversal leaves
        double booked;                    // by the close of the short 50 at 200
    };
    const Case cases[] = {
        {"the exit's reads fail until the entry's fill is read", {failed, Echo("COMPLETE", "50", "210"),
                                                                   Echo("COMPLETE", "50", "205")},
         210, -250},
        {"the exit read working only before the entry's fill", {Echo("OPEN"), Echo("COMPLETE", "50", "210"),
                                                                 Echo("COMPLETE", "50", "205")},
         210, -250},
        {"the exit read working after the entry's fill was read", {Echo("OPEN"), Echo("COMPLETE", "50", "210"),
                                                                    Echo("OPEN"), Echo("COMPLETE", "50", "205")},
         205, -500},
        {"the exit read working after the entry's fill, in a later pass", {Echo("OPEN"), failed, Echo("OPEN"),
                                                                           Echo("COMPLETE", "50", "210"),
                                                                           Echo("OPEN"),
                                                                           Echo("COMPLETE", "50", "205")},
         205, -500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pipeline.Process().DeleteAllOrders();
        ASSERT_NO_FATAL_FAILURE(filledPosition(kSell));
        const std::int32_t exit = exitOf(kBuy);
        const std::int32_t reversal = entry(0, kBuy);
        ASSERT_NE(reversal, 0);
        bridge.statuses.assign(c.reads.begin(), c.reads.end());
        for (int i = 0; i < 4 && !bridge.statuses.empty(); ++i) pass();
        ASSERT_EQ(status(exit), OrderStatuses::Complete);
        ASSERT_EQ(status(reversal), OrderStatuses::Complete);
        const TradeManagerEntry& e = w.state.at(1);
        EXPECT_EQ(e.NetSide, kBuy);
        EXPECT_EQ(e.NetQty, 50);
        EXPECT_DOUBLE_EQ(e.NetPrice, c.average);
        double booked = 0;
        for (const PLReport& row : pipeline.Book().PLReports)
            if (row.ScripID == scrips[0]) booked += row.SellValue - row.BuyValue;
        EXPECT_DOUBLE_EQ(booked, c.booked);
        // The last booked line the trader reads is the booked figure as it now stands.
        QString lastBooked;
        for (const auto& line : w.eventLog.lines)
            if (line.text.contains(QLatin1String(" booked P/L "))) lastBooked = line.text;
        EXPECT_TRUE(lastBooked.endsWith(QStringLiteral("the day's booked P/L ") + QString::number(c.booked, 'f', 2)))
            << lastBooked.toStdString();
    }
}

// The robot's BUY 50 goes out and its reads fail; the trader buys 50 beside it, read filled at once;
// the robot's exit, sized on the 50 the book shows, fills and is counted. The robot's BUY is then read
// filled: it filled first, and the trader's BUY added to the position it began. The robot's second
// exit closes the rest of that one position: one position closed by two exits is one exit counted,
// as the day's target and stop-loss limits count them.
TEST_F(BrokerOrders, OnePositionClosedByTwoExitsCountsOnceWhenItsFirstFillIsReadLate) {
    const StatusAnswer failed{false};
    const std::int32_t robots = entry(0, kBuy);
    ASSERT_NE(robots, 0);
    bridge.statuses = {failed};
    pass();
    const std::int32_t traders = pipeline.OrderInitiation(scrips[0], kBuy, OrderKinds::Entry, OrderInitiators::Customer);
    ASSERT_NE(traders, 0);
    bridge.statuses = {failed, Echo("COMPLETE", "50", "201")};
    pass();
    ASSERT_EQ(status(traders), OrderStatuses::Complete);
    const TradeManagerEntry& e = w.state.at(1);
    ASSERT_EQ(e.NetQty, 50);
    const auto counted = [&] { return e.TargetHits + e.SLHits + e.NeutralExits; };

    const std::int32_t first = exitOf(kSell);
    ASSERT_NE(first, 0);
    bridge.statuses = {failed, Echo("COMPLETE", "50", "210")};
    pass();
    ASSERT_EQ(status(first), OrderStatuses::Complete);
    ASSERT_EQ(counted(), 1);

    bridge.statuses = {Echo("COMPLETE", "50", "199")};
    pass();
    ASSERT_EQ(status(robots), OrderStatuses::Complete);
    ASSERT_EQ(e.NetQty, 50);
    const std::int32_t second = exitOf(kSell);
    ASSERT_NE(second, 0);
    bridge.statuses = {Echo("COMPLETE", "50", "211")};
    pass();
    ASSERT_EQ(status(second), OrderStatuses::Complete);
    EXPECT_EQ(e.NetQty, 0);
    EXPECT_EQ(counted(), 1) << "target " << e.TargetHits << ", stop loss " << e.SLHits << ", neutral "
                            << e.NeutralExits;
}

// The event log tells a fill, then what it booked: the trader reads the close, then its P/L. So it
// is for a fill at the broker, for a part the broker filled of an order still working or of one it
// cancelled, and for a fill on paper.
TEST_F(BrokerOrders, AFillIsToldBeforeWhatItBooked) {
    const struct {
        const char* what;
        bool paper;
        StatusAnswer exitAnswer;
        const char* fillLine;
    } cases[] = {
        {"filled at the broker", false, Echo("COMPLETE", "50", "210"), "| ORDER COMPLETE"},
        {"a part filled, the rest working", false, Echo("OPEN", "25", "210"), "| ORDER OPEN | FILLED 25 OF 50"},
        {"a part filled, the rest cancelled", false, Echo("CANCELED", "25", "210"), "| ORDER CANCELED | FILLED 25 OF 50"},
        {"filled on paper", true, StatusAnswer{}, "| ORDER COMPLETED ON PAPER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pipeline.Process().DeleteAllOrders();
        if (c.paper) {
            disconnect();
            entry();
            pass();
        } else {
            connect();
            ASSERT_NO_FATAL_FAILURE(filledPosition(kBuy));
        }
        w.eventLog.lines.clear();
        w.quotes.SymbolAt(scrips[0])->LastPrice = 210;
        exitOf(kSell);
        bridge.statuses = {c.exitAnswer};
        pass();
        const auto& lines = w.eventLog.lines;
        const auto booked = std::find_if(lines.begin(), lines.end(), [](const auto& line) {
            return line.text.contains(QStringLiteral(" booked P/L "));
        });
        ASSERT_NE(booked, lines.end());
        ASSERT_NE(booked, lines.begin()) << booked->text.toStdString();
        const QString fill = std::prev(booked)->text;
        EXPECT_TRUE(fill.startsWith(QStringLiteral("Response in SELL NIFTY26JANFUT ")) && fill.endsWith(c.fillLine))
            << fill.toStdString() << "\n then " << booked->text.toStdString();
    }
}

// A placement whose answer was lost is looked up in the broker's order book before it is called a
// failure: found, it is followed as placed; where the broker gives no way to find it (or its book
// cannot be read), it is unknown, never sent again nor called a failure, its entry waits and the
// trader is told once to check the broker.
TEST_F(BrokerOrders, APlacementWhoseAnswerWasLostIsLookedUpAtTheBroker) {
    struct Case {
        const char* name;
        bool hasOrderBook;
        int unreadableBooks;
        const char* afterFirstPass;
        const char* atTheEnd;
    };
    const Case cases[] = {
        {"found in the order book", true, 0, "COMPLETE", "COMPLETE"},
        {"found once the book could be read", true, 1, "UNKNOWN", "COMPLETE"},
        {"no way to find it", false, 0, "UNKNOWN", "UNKNOWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pipeline.Process().DeleteAllOrders();
        w.eventLog.lines.clear();
        bridge.placed.clear();
        bridge.taken.clear();
        bridge.nextOrderNo = 1001;
        bridge.lostAnswers = 1;
        bridge.hasOrderBook = c.hasOrderBook;
        bridge.unreadableBooks = c.unreadableBooks;
        const std::int32_t n = entry();
        bridge.statuses = {Echo("COMPLETE", "50", "201")};
        pass();
        EXPECT_EQ(status(n), QString::fromLatin1(c.afterFirstPass));
        for (int i = 0; i < 3; ++i) pass();
        EXPECT_EQ(status(n), QString::fromLatin1(c.atTheEnd));
        EXPECT_EQ(bridge.placed.size(), 1u);  // never placed twice
        EXPECT_EQ(linesWith(QStringLiteral("UNABLE TO PLACED")), 0);
        if (QString::fromLatin1(c.atTheEnd) == OrderStatuses::Complete) {
            EXPECT_EQ(request(n).BrokerOrderNo, 1001);
            EXPECT_EQ(w.state.at(1).NetQty, 50);
            EXPECT_EQ(linesWith(QStringLiteral("could not be read to find it")),
                      c.unreadableBooks > 0 ? 1 : 0);
        } else {
            EXPECT_EQ(linesWith(QStringLiteral("could not be read to find it")), 1);
            EXPECT_TRUE(pipeline.GetPrvsOrdRqstIsPending(scrips[0], OrderKinds::Entry));
            EXPECT_EQ(w.state.at(1).NetQty, 0);
            // Asked to cancel it, this system cannot name it to the broker: the trader is told.
            bridge.canCancel = true;
            pipeline.GetCancelAllPendingOrder(0, QString());
            EXPECT_TRUE(bridge.cancels.isEmpty());
            EXPECT_EQ(status(n), OrderStatuses::Unknown);
            bridge.canCancel = false;
        }
    }
}

// The broker takes the order and gives its number, but the read of its status right after fails: the
// order is at the broker and is read again, so the trader never reads that it could not be placed
// (a click to place it again would double it). A placement the broker did not take still says so.
TEST_F(BrokerOrders, AnOrderTakenWhoseFirstReadFailsIsNeverCalledUnplaced) {
    const std::int32_t taken = entry();
    bridge.statuses.clear();  // the read fails
    pass();
    EXPECT_EQ(status(taken), OrderStatuses::Process);
    EXPECT_EQ(request(taken).BrokerOrderNo, 1001);
    EXPECT_EQ(linesWith(QStringLiteral("UNABLE TO PLACED")), 0);
    EXPECT_EQ(linesWith(QStringLiteral("| ORDER PLACED as order 1001; its status could not be read yet")), 1);
    bridge.statuses = {Echo("COMPLETE", "50", "201")};
    pass();
    EXPECT_EQ(status(taken), OrderStatuses::Complete);
    EXPECT_EQ(w.state.at(1).NetQty, 50);
    EXPECT_EQ(bridge.placed.size(), 1u);

    bridge.acceptOrders = false;
    const std::int32_t refused = entry(1);
    pass();
    EXPECT_EQ(request(refused).BrokerOrderNo, 0);
    EXPECT_EQ(linesWith(QStringLiteral("UNABLE TO PLACED")), 1);
}

// A placement whose answer was lost may still be on its way to the broker (timed out here, taken
// there a moment later): the book read right after it does not show it yet. It stays unknown, is
// never sent again, and is looked up on every pass; found, it is followed; still not in the book
// half a minute after the answer was lost, it was not taken, and the placement failed as any
// placement the broker did not take.
class LostPlacementNotInTheBookYet : public BrokerOrders, public ::testing::WithParamInterface<bool> {};

TEST_P(LostPlacementNotInTheBookYet, StaysUnknownForAWhile) {
    const bool arrives = GetParam();
    {
        bridge.lostAnswers = 1;
        bridge.takeLost = false;
        bridge.hasOrderBook = true;
        const std::int32_t n = entry();
        ASSERT_GT(n, 0);
        pass();
        EXPECT_EQ(bridge.lookups, 1);
        EXPECT_EQ(status(n), OrderStatuses::Unknown);
        EXPECT_EQ(linesWith(QStringLiteral("UNABLE TO PLACED")), 0);
        for (int second = 0; second < 5; ++second) pass();
        EXPECT_EQ(status(n), OrderStatuses::Unknown);
        if (arrives) {
            bridge.taken[QString::number(bridge.nextOrderNo++)] = bridge.placed.back();
            bridge.statuses = {Echo("COMPLETE", "50", "200")};
            pass();
            pass();
            EXPECT_EQ(status(n), OrderStatuses::Complete);
            EXPECT_EQ(w.state.at(1).NetQty, 50);
        } else {
            for (int second = 0; second < 30; ++second) pass();
            EXPECT_EQ(linesWith(QStringLiteral("whose answer was lost was not placed")), 1);
            EXPECT_EQ(status(n), OrderStatuses::Failure);
        }
        EXPECT_EQ(bridge.placed.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(TakenLaterOrNever, LostPlacementNotInTheBookYet, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("TakenAFewSecondsLater") : std::string("NeverTaken");
                         });

// A placement called not placed reaches the broker after all: the next look at the broker's book
// (the minute's look on a pass, or the take-in of the next connect) finds it, and its own request
// follows it and books its fill; it is never placed again, and the trader hears it in red.
class NotPlacedArrivesLater : public BrokerOrders, public ::testing::WithParamInterface<bool> {};

TEST_P(NotPlacedArrivesLater, IsBookedOnItsOwnRequest) {
    const bool atTheConnect = GetParam();
    bridge.lostAnswers = 1;
    bridge.takeLost = false;
    bridge.hasOrderBook = true;
    const std::int32_t n = entry();
    ASSERT_GT(n, 0);
    for (int second = 0; second < 40; ++second) pass();
    ASSERT_EQ(status(n), OrderStatuses::Failure);
    ASSERT_EQ(w.state.at(1).NetQty, 0);

    bridge.taken[QString::number(bridge.nextOrderNo++)] = bridge.placed.back();
    bridge.statuses = {Echo("COMPLETE", "50", "200")};
    if (atTheConnect) {
        pipeline.TakeInBrokerOrdersOfTheDay();
        pass();
    } else {
        for (int second = 0; second < 61; ++second) pass();
    }
    EXPECT_EQ(status(n), OrderStatuses::Complete);
    EXPECT_EQ(request(n).BrokerOrderNo, bridge.nextOrderNo - 1);
    EXPECT_EQ(w.state.at(1).NetQty, 50);
    EXPECT_EQ(linesWith(QStringLiteral("Found at the broker after all: the order BUY NIFTY26JANFUT 50")), 1);
    EXPECT_EQ(bridge.placed.size(), 1u);
    EXPECT_EQ(pipeline.Requests().requestUpperBound(), 1);  // no request of its own for the same order
}

INSTANTIATE_TEST_SUITE_P(AfterAll, NotPlacedArrivesLater, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("FoundByTheTakeInOfTheConnect")
                                               : std::string("FoundByTheMinutesLook");
                         });

}  // namespace
}  // namespace zentor::test
