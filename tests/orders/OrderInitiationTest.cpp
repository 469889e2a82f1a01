/*
 * Drives OrderInitiation through whole calls and checks what each one leaves behind: the request
 * row, the queue item that points to it, the fields of the trade-manager entry, and the log lines.
 * A call returns the number of the new request, or 0 when it is declined, so the tests assert on
 * that number before they read the row. The larger groups are tables of cases, each run in a world
 * of its own, because request numbers, stop flags and log lines build up within one world. Two
 * small tests at the end check the static helpers for the initiation type and whole lots directly.
 */
#include "tests/orders/OrderInitiationFixture.h"
#include "platform/DateTime.h"
#include "trademanager/OrderPort.h"
#include "tests/support/Sides.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

using ::zentor::test::kBuy;
using ::zentor::test::kSell;

// GoogleTest builds a new fixture object for each test, so every test here starts with empty
// request and queue tables and can expect its first accepted request to be number 1.
class OrderInitiationTest : public ::testing::Test {
protected:
    OrderInitiationWorld w;
};

TEST_F(OrderInitiationTest, QueuedEntryCarriesTheEntryAndTheSession) {
    // Four decimals make rounding visible: a field that holds 101.23 was rounded to two places,
    // one that holds 101.2345 was not.
    const std::int32_t scrip = w.addFuture(50, 101.2345);
    TradeManagerEntry& e = w.entryOf(scrip);
    // Given with decimals on purpose of the check below: the request carries the strike as
    // "17500", without the trailing zeros.
    e.StrikePrice = QStringLiteral("17500.00");
    e.OptionType = QStringLiteral("CE");
    w.state.TradingState = TradingStates::Live;
    w.state.BrokerAccountActive = 1;

    const std::int32_t n =
        w.process.OrderInitiation(scrip, kBuy, OrderKinds::Entry, OrderInitiators::Customer);

    ASSERT_EQ(n, 1);
    const OrderRequest& r = w.orders.request(1);
    EXPECT_EQ(r.RecordNo, 1);
    EXPECT_EQ(r.Status, OrderStatuses::Pending);
    EXPECT_TRUE(r.Queued);
    EXPECT_EQ(r.Quantity, 50);
    EXPECT_EQ(r.InitiationType, OrderKinds::Entry);
    EXPECT_EQ(r.InitiatedBy, OrderInitiators::Customer);
    EXPECT_EQ(r.BuySell, kBuy);
    EXPECT_EQ(r.StrikePrice, QStringLiteral("17500"));
    EXPECT_EQ(r.OptionType, QStringLiteral("CE"));
    EXPECT_EQ(r.TradingSymbolApi, e.SymbolApi);
    EXPECT_EQ(r.LotSize, 25);
    // The stamp keeps its leading zeros: 09:05:07.
    EXPECT_EQ(r.OrderStamp, 20240325090507.0);
    EXPECT_EQ(r.OrderDate, QStringLiteral("25/03/2024 09:05:07"));
    // With the account active in the Live state, both ids are the broker's user id. The paper test
    // below, with the account inactive, gets the login's user name as ClientId instead.
    EXPECT_EQ(r.ClientId, QStringLiteral("FT0042"));
    EXPECT_EQ(r.AccountId, QStringLiteral("FT0042"));
    EXPECT_EQ(r.UserName, QStringLiteral("TRADER1"));
    EXPECT_EQ(r.DealerId, QStringLiteral("DL7"));
    EXPECT_EQ(r.MadeInState, TradingStates::Live);
    // The request's own prices are rounded to two places, while the entry keeps the unrounded
    // price. The order value is also worked from the unrounded one: 50 * 101.2345 is 5061.725,
    // where the rounded price would give 5061.50.
    EXPECT_DOUBLE_EQ(r.RefPrice, 101.23);
    EXPECT_DOUBLE_EQ(r.OrderPrice, 101.23);
    EXPECT_DOUBLE_EQ(e.FirstOrderPrice, 101.2345);
    EXPECT_DOUBLE_EQ(r.OrderValue, 50 * 101.2345);
    EXPECT_EQ(w.orders.queueUpperBound(), 1);
    // The queue item holds the request's number rather than a copy of its data, so the number must
    // stay valid for as long as the item is active.
    EXPECT_EQ(w.orders.item(1).RequestNo, 1);
    EXPECT_TRUE(w.orders.item(1).Active);
    // Raised by the accepted initiation; it is the only sign in the shared state that an order
    // step is due.
    EXPECT_TRUE(w.state.OrderProcessRequest);
    // Element 0 of both tables stays blank.
    EXPECT_EQ(w.orders.OrderRequests[0].RecordNo, 0);
    EXPECT_EQ(w.orders.OrderRequests[0].Status, QString());
    EXPECT_EQ(w.orders.PendingOrderQueue[0].RequestNo, 0);
}

TEST_F(OrderInitiationTest, PaperRequestUsesTheUserNameAndItsState) {
    const std::int32_t scrip = w.addFuture();
    w.state.TradingState = TradingStates::Paper;
    w.state.BrokerAccountActive = 0;
    ASSERT_EQ(w.process.OrderInitiation(scrip, kBuy, OrderKinds::Entry, OrderInitiators::System), 1);
    EXPECT_EQ(w.orders.request(1).ClientId, QStringLiteral("TRADER1"));
    EXPECT_EQ(w.orders.request(1).MadeInState, TradingStates::Paper);
}

TEST_F(OrderInitiationTest, WithoutALivePriceTheEntryPriceIsUsed) {
    // A last price of 0 counts as no live price, and the entry's LTP takes its place.
    const std::int32_t scrip = w.addFuture(50, 0);
    w.entryOf(scrip).LTP = 88.125;
    ASSERT_EQ(w.process.OrderInitiation(scrip, kBuy, OrderKinds::Entry, OrderInitiators::System), 1);
    // 88.125 is exact in binary, so this is a true tie. It goes to the even digit, 88.12; rounding
    // halves up would give 88.13. The entry again keeps all three decimals.
    EXPECT_DOUBLE_EQ(w.orders.request(1).RefPrice, 88.12);
    EXPECT_DOUBLE_EQ(w.entryOf(scrip).FirstOrderPrice, 88.125);
}

TEST_F(OrderInitiationTest, PointsOnlyForTheSideThatClosesThePosition) {
    const std::int32_t scrip = w.addFuture(50, 103.456);
    // The world has a single entry, so it is number 1. The position is long 50 at 100.
    w.openPosition(1, kBuy, 50, 100);
    ASSERT_NE(w.process.OrderInitiation(scrip, kSell, OrderKinds::FromPosition, OrderInitiators::Customer),
              0);
    // Price less the position's average for a SELL that closes the long: 103.456 - 100 = 3.456,
    // rounded to 3.46.
    EXPECT_DOUBLE_EQ(w.orders.request(1).Points, 3.46);
    // The BUY adds to the long and realises nothing, so its points are 0. It also becomes request
    // 2 while request 1 is still pending, so an unfinished request does not hold up this one.
    ASSERT_NE(w.process.OrderInitiation(scrip, kBuy, OrderKinds::FromPosition, OrderInitiators::Customer), 0);
    EXPECT_DOUBLE_EQ(w.orders.request(2).Points, 0);
}

// The scrip exists in no entry, so the lookup ends at the blank element 0. Two calls show that the
// rejection stores nothing: a stop flag written to element 0 could silence the second call, as it
// does for an entry with zero quantity.
TEST_F(OrderInitiationTest, ScripWithoutAnEntryIsRejectedAndElementZeroStaysBlank) {
    w.addFuture();
    for (int call = 1; call <= 2; ++call) {
        EXPECT_EQ(w.process.OrderInitiation(77, kBuy, OrderKinds::Entry, OrderInitiators::System), 0);
        ASSERT_EQ(w.eventLog.lines.size(), static_cast<std::size_t>(call));
    }
    // With no entry there is no symbol to show, so the message names the bare scrip code. The text
    // is compared in full, and a change to the wording has to be made here as well.
    EXPECT_EQ(w.eventLog.lines.back().text,
              QStringLiteral(
                  "Request to BUY 77 in Order Initialize was rejected due to invalied 'Code or Quantity'."));
    EXPECT_EQ(w.statusBar.texts[1], w.eventLog.lines.back().text);
    EXPECT_FALSE(w.state.at(0).TradingStopped);
    EXPECT_EQ(w.state.at(0).StopCode, StopCodes::None);
    EXPECT_EQ(w.orders.requestUpperBound(), 0);
}

// The first call stops the entry with the code Freed and logs one line. The second finds the entry
// already stopped and returns 0 without a word, hence one line after two calls.
TEST_F(OrderInitiationTest, ZeroQuantityStopsTheEntryAndReportsOnce) {
    const std::int32_t scrip = w.addFuture(0);
    EXPECT_EQ(w.process.OrderInitiation(scrip, kSell, OrderKinds::Entry, OrderInitiators::System), 0);
    EXPECT_EQ(w.process.OrderInitiation(scrip, kSell, OrderKinds::Entry, OrderInitiators::System), 0);
    EXPECT_TRUE(w.entryOf(scrip).TradingStopped);
    EXPECT_EQ(w.entryOf(scrip).StopCode, StopCodes::Freed);
    EXPECT_EQ(w.eventLog.lines.size(), 1u);
    EXPECT_EQ(w.orders.requestUpperBound(), 0);
}

TEST_F(OrderInitiationTest, EntryStoppedForFailedRequestsReportsOnEveryCall) {
    const std::int32_t scrip = w.addFuture();
    w.entryOf(scrip).TradingStopped = true;
    // The stop code decides whether a stopped entry speaks: Freed stays silent after its first
    // report, while FailedRequests logs a line for each attempt, so three calls give three lines.
    w.entryOf(scrip).StopCode = StopCodes::FailedRequests;
    // A colour other than 0 is set so that the check below can tell the robot's configured colour
    // from a default.
    w.robot.PositiveTextColor = 0x00AA00;
    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(w.process.OrderInitiation(scrip, kBuy, OrderKinds::Entry, OrderInitiators::System), 0);
    ASSERT_EQ(w.eventLog.lines.size(), 3u);
    EXPECT_EQ(
        w.eventLog.lines[2].text,
        QStringLiteral("Request to BUY FUT1 in Order Initialize was rejected due to too many attempts'"));
    EXPECT_EQ(w.eventLog.lines[2].colour, 0x00AA00u);
    EXPECT_EQ(w.orders.requestUpperBound(), 0);
}

TEST_F(OrderInitiationTest, QueueNumbersRestartWhenNoItemIsActive) {
    const std::int32_t scrip = w.addFuture();
    ASSERT_EQ(w.process.OrderInitiation(scrip, kBuy, OrderKinds::Entry, OrderInitiators::System), 1);
    // Stands in for the order execution, which is not run in this test. The request row stays;
    // only the queue item is spent.
    w.orders.item(1).Active = false;  // worked off by the execution
    // Request numbers keep growing and the queue numbers do not: request 2 goes into queue place
    // 1, because no item was active when it was added. Code that holds a queue number must not
    // take it for a request number.
    ASSERT_EQ(w.process.OrderInitiation(scrip, kBuy, OrderKinds::Entry, OrderInitiators::System), 2);
    EXPECT_EQ(w.orders.queueUpperBound(), 1);
    EXPECT_EQ(w.orders.item(1).RequestNo, 2);
    // With an active item the queue grows.
    ASSERT_EQ(w.process.OrderInitiation(scrip, kBuy, OrderKinds::Entry, OrderInitiators::System), 3);
    EXPECT_EQ(w.orders.queueUpperBound(), 2);
    EXPECT_EQ(w.orders.item(2).RequestNo, 3);
}

// One call of a kind on an entry with entry quantity `quantity`, lot size 25 and an open position.
struct KindCase {
    // GoogleTest needs the names of parameterised tests to be unique and free of spaces and
    // punctuation, so a new row must keep to that.
    const char* name;
    std::int32_t kind;
    QString side;
    std::int32_t quantity;
    QString openSide;  // empty: flat
    std::int32_t openQty;
    std::int32_t wantQty;   // 0: declined
    // The stored type tells what the order does to the position, which can differ from the kind
    // asked for. 1 opens from flat, 2 closes the whole, 3 takes off a part, 4 adds, 5 goes through
    // flat to the other side. An Average that shrinks the position is therefore stored as 3.
    std::int32_t wantType;  // initiation type of the queued request
    bool raisesOrderStep;   // for a declined request
};

class OrderKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(OrderKindTest, DecidesQuantityAndType) {
    const KindCase& c = GetParam();
    OrderInitiationWorld w;
    const std::int32_t scrip = w.addFuture(c.quantity);
    // openPosition is left out for a flat case, so the entry keeps the state it was created with.
    if (!c.openSide.isEmpty()) w.openPosition(1, c.openSide, c.openQty, 100);

    const std::int32_t n = w.process.OrderInitiation(scrip, c.side, c.kind, OrderInitiators::Customer);

    // A wanted quantity of 0 marks the whole row as a refusal; its wantType is then not looked at.
    if (c.wantQty == 0) {
        // A refused initiation leaves no request behind (no "BUY 0" row with an empty status).
        EXPECT_EQ(n, 0);
        EXPECT_EQ(w.orders.requestUpperBound(), 0);
        // Most declined rows still raise the order step. The two that leave it down are a reversal
        // with no position and a FromPosition quantity that is not in whole lots.
        EXPECT_EQ(w.state.OrderProcessRequest, c.raisesOrderStep);
    } else {
        ASSERT_EQ(w.orders.requestUpperBound(), 1);
        const OrderRequest& r = w.orders.request(1);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(r.Status, OrderStatuses::Pending);
        EXPECT_EQ(r.Quantity, c.wantQty);
        EXPECT_EQ(r.InitiationType, c.wantType);
        EXPECT_TRUE(w.orders.item(1).Active);
        EXPECT_TRUE(w.state.OrderProcessRequest);
    }
}

const QString B = QStringLiteral("BUY");
const QString S = QStringLiteral("SELL");

// A partial exit sends half the open lots, rounded down: 75 is 3 lots, so 1 lot or 25 goes; 100 is
// 4 lots, so 50 goes; a single lot has no half and is declined. Average sends the gap between the
// entry quantity and the open one, 75 - 50 = 25 off or 50 - 25 = 25 on. Reverse sends both
// together, 50 + 50 = 100. FromPosition sends the entry quantity as it stands, and the position
// decides the type: against a long 50, a SELL of 25 is 3, of 50 is 2 and of 75 is 5.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OrderKindTest,
    ::testing::Values(KindCase{"EntryFlat", OrderKinds::Entry, B, 50, {}, 0, 50, 1, true},
                      KindCase{"EntryWithPosition", OrderKinds::Entry, B, 50, B, 50, 0, 0, true},
                      KindCase{"ExitOpen", OrderKinds::Exit, S, 50, B, 75, 75, 2, true},
                      KindCase{"ExitFlat", OrderKinds::Exit, S, 50, {}, 0, 0, 0, true},
                      KindCase{"Partial3Lots", OrderKinds::PartialExit, S, 50, B, 75, 25, 3, true},
                      KindCase{"Partial4Lots", OrderKinds::PartialExit, S, 50, B, 100, 50, 3, true},
                      KindCase{"Partial2Lots", OrderKinds::PartialExit, S, 50, B, 50, 25, 3, true},
                      KindCase{"Partial1Lot", OrderKinds::PartialExit, S, 50, B, 25, 0, 0, true},
                      KindCase{"Partial40", OrderKinds::PartialExit, S, 50, B, 40, 0, 0, true},
                      KindCase{"AverageShrinks", OrderKinds::Average, S, 50, B, 75, 25, 3, true},
                      KindCase{"AverageGrows", OrderKinds::Average, B, 50, B, 25, 25, 4, true},
                      KindCase{"AverageEqual", OrderKinds::Average, B, 50, B, 50, 0, 0, true},
                      KindCase{"ReverseOpen", OrderKinds::Reverse, S, 50, B, 50, 100, 5, true},
                      KindCase{"ReverseFlat", OrderKinds::Reverse, S, 50, {}, 0, 0, 0, false},
                      KindCase{"FromPositionExit", OrderKinds::FromPosition, S, 50, B, 50, 50, 2, true},
                      KindCase{"FromPositionPartial", OrderKinds::FromPosition, S, 25, B, 50, 25, 3, true},
                      KindCase{"FromPositionReverse", OrderKinds::FromPosition, S, 75, B, 50, 75, 5, true},
                      KindCase{"FromPositionAverage", OrderKinds::FromPosition, B, 50, B, 50, 50, 4, true},
                      KindCase{"FromPositionFlat", OrderKinds::FromPosition, B, 50, {}, 0, 50, 1, true},
                      KindCase{"FromPositionNotLots", OrderKinds::FromPosition, B, 30, B, 50, 0, 0, false},
                      KindCase{"UnknownKind", 9, B, 50, {}, 0, 0, 0, true}),
    CaseName{});

TEST_F(OrderInitiationTest, ExitsWriteTheEntryByInitiator) {
    const std::int32_t scrip = w.addFuture(50, 100);
    w.openPosition(1, kBuy, 50, 100);
    // Set beforehand so that the full exit can be seen to clear it.
    w.entryOf(scrip).PartialBooked = true;
    ASSERT_NE(w.process.OrderInitiation(scrip, kSell, OrderKinds::Exit, OrderInitiators::Customer), 0);
    EXPECT_EQ(w.entryOf(scrip).ExitCause, ExitCauses::Trader);
    EXPECT_FALSE(w.entryOf(scrip).PartialBooked);
    // One sum covers the three exit counters: the trader's own exit adds to none of them.
    EXPECT_EQ(w.entryOf(scrip).NeutralExits + w.entryOf(scrip).TargetHits + w.entryOf(scrip).SLHits, 0);
    w.orders.request(1).Status = OrderStatuses::Canceled;  // one exit at a time

    // A System exit counts nothing when it is sent: it counts when it fills (a refused one closed
    // nothing, and the exit sent again for it would count twice).
    ASSERT_NE(w.process.OrderInitiation(scrip, kSell, OrderKinds::Exit, OrderInitiators::System), 0);
    EXPECT_EQ(w.entryOf(scrip).NeutralExits + w.entryOf(scrip).TargetHits + w.entryOf(scrip).SLHits, 0);
    w.orders.request(2).Status = OrderStatuses::Canceled;

    // Half of the 2 open lots goes out, and the entry remembers that a part was booked. The flag
    // is set when the request is made, before any fill.
    ASSERT_NE(w.process.OrderInitiation(scrip, kSell, OrderKinds::PartialExit, OrderInitiators::System), 0);
    EXPECT_TRUE(w.entryOf(scrip).PartialBooked);
}

TEST_F(OrderInitiationTest, FailuresEndTheCallAndAreLogged) {
    const std::int32_t scrip = w.addFuture(50);
    // FromPosition checks for whole lots, which divides by the lot size. With 0 that raises error
    // 11, which is caught inside OrderInitiation: the caller sees only the return value 0 and the
    // log lines.
    w.entryOf(scrip).LotSize = 0;
    EXPECT_EQ(w.process.OrderInitiation(scrip, kBuy, OrderKinds::FromPosition, OrderInitiators::Customer), 0);
    ASSERT_FALSE(w.eventLog.lines.empty());
    EXPECT_TRUE(w.eventLog.lines.back().text.startsWith(QStringLiteral("OrderInitiation>>: ")));
    EXPECT_EQ(w.eventLog.lines.back().colour, 0u);
    EXPECT_TRUE(w.errorLogText().contains(QStringLiteral("OrderInitiation>> : ")));
    EXPECT_TRUE(w.errorLogText().contains(QStringLiteral(",ErrNo: 11")));
    // A failure leaves no request behind: nothing is written before the order is decided.
    EXPECT_EQ(w.orders.requestUpperBound(), 0);

    // A reverse whose quantity overflows 32 bits fails instead of wrapping.
    w.entryOf(scrip).LotSize = 25;
    // A whole number of lots of 25, so the quantity itself is acceptable. Adding the 100 held
    // gives 2147483700, which is 53 above the largest 32-bit value.
    w.entryOf(scrip).Quantity = 2147483600;
    w.openPosition(1, kBuy, 100, 100);
    EXPECT_EQ(w.process.OrderInitiation(scrip, kSell, OrderKinds::Reverse, OrderInitiators::Customer), 0);
    // The error log still holds the first failure, but that one carried number 11, so a 6 can come
    // only from the reversal.
    EXPECT_TRUE(w.errorLogText().contains(QStringLiteral(",ErrNo: 6")));
}

// Past the square-off time of its exchange nothing opens or adds there, whoever asks and whatever
// the kind; an exit or a part of the position still goes. What an order would do is read off the
// position the book holds: a robot's exit of the long works, which clears the entry's own side, and
// a BUY of the trader is still an addition to the long (before, it was taken for an exit, declined
// without a word, and the order bar guessed a reason).
struct PastSquareOffCase {
    const char* name;
    std::int32_t kind;
    std::int32_t by;
    const char* side;
    std::int32_t quantity;  // the entry's quantity
    const char* held;       // the position's side; empty: flat
    std::int32_t heldQty;
    bool exitWorks;  // the robot's exit of the position works, the entry's side cleared as its hit does
    bool refused;
};

TEST(OrderInitiationPastSquareOff, AdditionsAreRefusedWithTheirReasonAndExitsGo) {
    const std::int32_t C = OrderInitiators::Customer;
    const std::int32_t R = OrderInitiators::System;
    // What matters is the position after the order. A SELL of 100 against a long 50 would leave a
    // short 50, so it is refused although it starts as an exit; a SELL of 50 or 25 ends flat or
    // smaller and goes. The same kind can fall on either side: an Average to 50 adds 25 to a
    // holding of 25, and takes 25 off a holding of 75.
    const PastSquareOffCase cases[] = {
        {"the trader's BUY on the long", OrderKinds::FromPosition, C, "BUY", 50, "BUY", 50, false, true},
        {"the trader's smaller BUY on the long", OrderKinds::FromPosition, C, "BUY", 25, "BUY", 50, false, true},
        {"the trader's SELL past the long", OrderKinds::FromPosition, C, "SELL", 100, "BUY", 50, false, true},
        {"the trader's SELL on the short", OrderKinds::FromPosition, C, "SELL", 50, "SELL", 50, false, true},
        {"the trader's BUY past the short", OrderKinds::FromPosition, C, "BUY", 100, "SELL", 50, false, true},
        {"the trader's BUY from flat", OrderKinds::FromPosition, C, "BUY", 50, "", 0, false, true},
        {"the trader's BUY on the long whose exit works", OrderKinds::FromPosition, C, "BUY", 50, "BUY", 50, true, true},
        {"the trader's smaller BUY on the long whose exit works", OrderKinds::FromPosition, C, "BUY", 25, "BUY", 50,
         true, true},
        {"the trader's SELL past the long whose exit works", OrderKinds::FromPosition, C, "SELL", 100, "BUY", 50, true,
         true},
        {"the robot's entry", OrderKinds::Entry, R, "BUY", 50, "", 0, false, true},
        {"the robot's average that adds", OrderKinds::Average, R, "BUY", 50, "BUY", 25, false, true},
        {"the robot's reversal", OrderKinds::Reverse, R, "SELL", 50, "BUY", 50, false, true},
        {"the trader's SELL of the long", OrderKinds::FromPosition, C, "SELL", 50, "BUY", 50, false, false},
        {"the trader's SELL of part of the long", OrderKinds::FromPosition, C, "SELL", 25, "BUY", 50, false, false},
        {"the trader's BUY of the short", OrderKinds::FromPosition, C, "BUY", 50, "SELL", 50, false, false},
        {"the trader's EXIT", OrderKinds::Exit, C, "SELL", 50, "BUY", 50, false, false},
        {"the trader's EXIT while the robot's works", OrderKinds::Exit, C, "SELL", 50, "BUY", 50, true, false},
        {"the robot's part exit", OrderKinds::PartialExit, R, "SELL", 50, "BUY", 50, false, false},
        {"the robot's average that takes off", OrderKinds::Average, R, "SELL", 50, "BUY", 75, false, false},
    };
    for (const PastSquareOffCase& c : cases) {
        SCOPED_TRACE(c.name);
        OrderInitiationWorld w;
        w.state.TradingType = TradingTypes::Automatic;
        w.robot.StopTimeOn = 1;
        // The date is day zero of OLE Automation dates, so the value amounts to a time of day.
        // 09:00 is about five minutes before the world's clock, and this one stop time also
        // governs the NFO future used here.
        w.robot.NseStopTime = *dt::fromParts(1899, 12, 30, 9, 0, 0);  // the clock reads 09:05:07
        w.robot.NfoProductType = QStringLiteral("NRML");
        const std::int32_t scrip = w.addFuture(c.quantity);
        const QString side = QString::fromLatin1(c.side);
        if (c.heldQty > 0) w.openPosition(1, QString::fromLatin1(c.held), c.heldQty, 100);
        if (c.exitWorks) {
            // The exit goes to the side opposite the one held. It is sent after the stop time has
            // passed and must be accepted, or the case would not test what its name says.
            ASSERT_NE(w.process.OrderInitiation(scrip, qstrcmp(c.held, "BUY") == 0 ? kSell : kBuy, OrderKinds::Exit,
                                                OrderInitiators::System),
                      0);
            // Only the side and the open flag are cleared; the quantity is left alone. An order
            // judged by the entry's side alone would now take the position for flat.
            w.entryOf(scrip).NetSide.clear();
            w.entryOf(scrip).PositionOpen = false;
        }
        // Counted after the robot's exit, so that its request and any line it logged are not put
        // down to the call under test.
        const std::int32_t requests = w.orders.requestUpperBound();
        const std::size_t lines = w.eventLog.lines.size();

        const std::int32_t n = w.process.OrderInitiation(scrip, side, c.kind, c.by);

        if (c.refused) {
            EXPECT_EQ(n, 0);
            EXPECT_EQ(w.orders.requestUpperBound(), requests);
            EXPECT_EQ(w.eventLog.lines.size(), lines + 1);
            // EXPECT_EQ does not end the test, so this guard keeps back() from reading an empty
            // log or comparing an unrelated line when the count is off.
            if (w.eventLog.lines.size() == lines + 1) {
                EXPECT_EQ(w.eventLog.lines.back().text,
                          QStringLiteral("Request to ") + side +
                              QStringLiteral(" FUT1 was not sent: past the square-off time of NFO (") +
                              dt::formatTime(w.robot.NseStopTime) +
                              QStringLiteral(") nothing opens or adds there; exits still go."));
            }
        } else {
            // A trader's exit is accepted even while the robot's exit is still pending, and adds a
            // request of its own.
            EXPECT_NE(n, 0);
            EXPECT_EQ(w.orders.requestUpperBound(), requests + 1);
        }
    }
}

TEST(OrderInitiationTypeTest, Table) {
    struct Row {
        std::int32_t openQty;
        const char* openSide;
        const char* newSide;
        std::int32_t newQty;
        std::int16_t want;
    };
    // On the opposite side the size decides: equal is 2, smaller 3, larger 5. On the same side any
    // size is 4, and an open quantity of 0 is 1. The -50 row shows that a short's sign is dropped
    // before the sizes are compared. The lower-case row shows that sides are compared by exact
    // case: "buy" is not "BUY", so it counts as the opposite side and closes.
    const Row rows[] = {{50, "BUY", "SELL", 50, 2}, {50, "BUY", "SELL", 25, 3}, {50, "BUY", "SELL", 75, 5},
                        {50, "BUY", "BUY", 10, 4},  {0, "", "SELL", 50, 1},     {-50, "SELL", "BUY", 50, 2},
                        {50, "BUY", "buy", 50, 2}};
    for (const Row& r : rows) {
        EXPECT_EQ(ApiOrderProcess::GetOrderInitiationType(r.openQty, QString::fromLatin1(r.openSide),
                                                          QString::fromLatin1(r.newSide), r.newQty),
                  r.want)
            << r.openQty << r.openSide << r.newSide << r.newQty;
    }
}

TEST(IsLotMultipleTest, WholeLotsOfAPositiveQuantity) {
    EXPECT_TRUE(ApiOrderProcess::IsLotMultiple(75, 25));
    EXPECT_FALSE(ApiOrderProcess::IsLotMultiple(70, 25));
    EXPECT_FALSE(ApiOrderProcess::IsLotMultiple(0, 25));
    EXPECT_FALSE(ApiOrderProcess::IsLotMultiple(-25, 25));
    // The quantity is tested before the division, so 0 with a lot size of 0 is simply false. A
    // positive quantity reaches the division and throws, and a caller must be ready to catch that.
    EXPECT_FALSE(ApiOrderProcess::IsLotMultiple(0, 0));
    EXPECT_THROW(ApiOrderProcess::IsLotMultiple(25, 0), BasicError);
}

}  // namespace
}  // namespace zentor::test
