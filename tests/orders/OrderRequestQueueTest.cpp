#include "tests/orders/OrderInitiationFixture.h"
#include "trademanager/OrderPort.h"
#include "tests/support/Sides.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

using ::zentor::test::kBuy;
using ::zentor::test::kSell;

class OrderRequestQueueTest : public ::testing::Test {
protected:
    // Queues an Entry request of a new NFO future (or one of `exchange`) and gives the request's number.
    std::int32_t queueEntry(const QString& exchange = QStringLiteral("NFO")) {
        const std::int32_t scrip = w.addFuture();
        w.entryOf(scrip).Exchange = exchange;
        return w.process.OrderInitiation(scrip, kBuy, OrderKinds::Entry, OrderInitiators::System);
    }
    QString status(std::int32_t n) { return w.orders.request(n).Status; }
    // The request is at the broker, under an order number of the broker's.
    void holdAtBroker(std::int32_t n) {
        w.orders.request(n).Status = OrderStatuses::Process;
        w.orders.request(n).BrokerOrderNo = 5000 + n;
    }

    OrderInitiationWorld w;
};

TEST_F(OrderRequestQueueTest, WaitingTestMatchesScripTypeAndWaitingStatus) {
    const std::int32_t n = queueEntry();
    const std::int32_t scrip = w.orders.request(n).ScripID;
    EXPECT_TRUE(w.process.GetPrvsOrdRqstIsPending(scrip, OrderKinds::Entry));
    EXPECT_FALSE(w.process.GetPrvsOrdRqstIsPending(scrip, OrderKinds::Exit));
    EXPECT_FALSE(w.process.GetPrvsOrdRqstIsPending(scrip + 1, OrderKinds::Entry));
    w.orders.request(n).Status = OrderStatuses::Process;
    EXPECT_TRUE(w.process.GetPrvsOrdRqstIsPending(scrip, OrderKinds::Entry));
    for (const QString& final : {OrderStatuses::Complete, OrderStatuses::Canceled}) {
        w.orders.request(n).Status = final;
        EXPECT_FALSE(w.process.GetPrvsOrdRqstIsPending(scrip, OrderKinds::Entry));
    }
    w.orders.request(n).Status = OrderStatuses::Pending;
    w.orders.item(1).Active = false;
    EXPECT_FALSE(w.process.GetPrvsOrdRqstIsPending(scrip, OrderKinds::Entry));
}

TEST_F(OrderRequestQueueTest, WaitingTestOnABrokenQueueIsFalseAndLogged) {
    const std::int32_t n = queueEntry();
    w.orders.item(1).RequestNo = 99;
    EXPECT_FALSE(w.process.GetPrvsOrdRqstIsPending(w.orders.request(n).ScripID, OrderKinds::Entry));
    EXPECT_TRUE(w.errorLogText().contains(QStringLiteral("GetPrvsOrdRqstIsPending>> : ")));
}

TEST_F(OrderRequestQueueTest, CancelChoosesByScripOrExchange) {
    struct Case {
        const char* name;
        bool byScrip;  // the first request's scrip, else 0
        const char* exchange;
        std::vector<bool> cancelled;  // NSE, NFO, MCX requests
    };
    const Case cases[] = {
        {"EveryWaiting", false, "", {true, true, true}},
        {"OneExchange", false, "NSE", {true, false, false}},
        {"OneScrip", true, "", {true, false, false}},
        {"ExchangeIsCaseSensitive", false, "nfo", {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrderInitiationWorld fresh;
        std::vector<std::int32_t> numbers;
        for (const char* exchange : {"NSE", "NFO", "MCX"}) {
            const std::int32_t scrip = fresh.addFuture();
            fresh.entryOf(scrip).Exchange = QString::fromLatin1(exchange);
            numbers.push_back(
                fresh.process.OrderInitiation(scrip, kBuy, OrderKinds::Entry, OrderInitiators::System));
        }
        fresh.process.GetCancelAllPendingOrder(c.byScrip ? fresh.orders.request(numbers[0]).ScripID : 0,
                                               QString::fromLatin1(c.exchange));
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            EXPECT_EQ(fresh.orders.request(numbers[i]).Status,
                      c.cancelled[i] ? OrderStatuses::Canceled : OrderStatuses::Pending)
                << i;
            EXPECT_TRUE(fresh.orders.item(static_cast<std::int32_t>(i) + 1).Active);
        }
    }
}

// Before an exit, the orders still working that open or add to the position are cancelled: the
// robot's entries and averages, and an order taken in from the broker's book (it carries no kind) on
// the side the entry holds. An exit, or a taken-in order on the other side, is left to work.
TEST_F(OrderRequestQueueTest, AnExitCancelsFirstWhatOpensOrAddsToThePosition) {
    struct Case {
        const char* name;
        std::int32_t kind;
        const char* side;
        const char* held;
        bool cancelled;
    };
    const Case cases[] = {
        {"the robot's entry", OrderKinds::Entry, "BUY", "BUY", true},
        {"an average", OrderKinds::Average, "BUY", "BUY", true},
        {"taken in, adding", InitiationTypes::None, "BUY", "BUY", true},
        {"taken in, closing", InitiationTypes::None, "SELL", "BUY", false},
        {"taken in, entry flat", InitiationTypes::None, "BUY", "", false},
        {"an exit", OrderKinds::Exit, "SELL", "BUY", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrderInitiationWorld fresh;
        const std::int32_t scrip = fresh.addFuture();
        const std::int32_t n =
            fresh.process.OrderInitiation(scrip, QString::fromLatin1(c.side), OrderKinds::Entry, OrderInitiators::System);
        ASSERT_GT(n, 0);
        OrderRequest& r = fresh.orders.request(n);
        r.InitiationType = c.kind;
        r.Status = OrderStatuses::Process;
        r.BrokerOrderNo = 7001;
        fresh.entryOf(scrip).NetSide = QString::fromLatin1(c.held);
        EXPECT_EQ(fresh.process.CancelWorkingOpenings(scrip), c.cancelled);
        EXPECT_EQ(fresh.broker.asked, c.cancelled ? std::vector<std::int32_t>{n} : std::vector<std::int32_t>{});
    }
}

TEST_F(OrderRequestQueueTest, CancelNeverTouchesFinishedRequests) {
    const std::int32_t complete = queueEntry();
    const std::int32_t rejected = queueEntry();
    w.orders.request(complete).Status = OrderStatuses::Complete;
    w.orders.request(rejected).Status = OrderStatuses::Rejected;
    w.process.GetCancelAllPendingOrder(0, QString());
    EXPECT_EQ(status(complete), OrderStatuses::Complete);
    EXPECT_EQ(status(rejected), OrderStatuses::Rejected);
    EXPECT_TRUE(w.broker.asked.empty());
}

TEST_F(OrderRequestQueueTest, RequestAtTheBrokerIsCancelledOnlyWhenTheBrokerConfirms) {
    const std::int32_t pending = queueEntry();
    const std::int32_t atBroker = queueEntry();
    holdAtBroker(atBroker);

    w.broker.confirm = false;
    w.process.GetCancelAllPendingOrder(0, QString());
    EXPECT_EQ(status(pending), OrderStatuses::Canceled);
    EXPECT_EQ(status(atBroker), OrderStatuses::Process);
    EXPECT_EQ(w.broker.asked, std::vector<std::int32_t>{atBroker});
    EXPECT_TRUE(w.process.GetPrvsOrdRqstIsPending(w.orders.request(atBroker).ScripID, OrderKinds::Entry));

    // Confirmed, it is read until a read says what filled before the cancel; this broker's read
    // fails, so it stays followed, and is never asked to cancel again.
    w.broker.confirm = true;
    w.process.GetCancelAllPendingOrder(0, QString());
    EXPECT_EQ(status(atBroker), OrderStatuses::Process);
    EXPECT_TRUE(w.orders.request(atBroker).CancelConfirmed);
    w.process.GetCancelAllPendingOrder(0, QString());
    EXPECT_EQ(w.broker.asked, (std::vector<std::int32_t>{atBroker, atBroker}));
}

// A strategy runs at every trade a chart's timer hands over and asks for the cancel of its working
// opening at each while its signal stands. The broker refuses: it hears one cancel a second, and the
// signal keeps waiting for it; a trader's Cancel All goes at once.
TEST_F(OrderRequestQueueTest, AStrategysCancelOfItsOpeningReachesTheBrokerOnceASecond) {
    const std::int32_t opening = queueEntry();
    holdAtBroker(opening);
    const std::int32_t scrip = w.orders.request(opening).ScripID;
    w.broker.confirm = false;
    for (int trade = 0; trade < 5; ++trade) EXPECT_TRUE(w.process.CancelWorkingOpenings(scrip));
    EXPECT_EQ(w.broker.asked, std::vector<std::int32_t>{opening});
    EXPECT_TRUE(w.orders.request(opening).CancelAsked);
    w.clock.advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(w.process.CancelWorkingOpenings(scrip));
    EXPECT_EQ(w.broker.asked.size(), 1u);
    w.clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(w.process.CancelWorkingOpenings(scrip));
    EXPECT_EQ(w.broker.asked, (std::vector<std::int32_t>{opening, opening}));
    w.process.GetCancelAllPendingOrder(0, QString());
    EXPECT_EQ(w.broker.asked, (std::vector<std::int32_t>{opening, opening, opening}));
}

TEST_F(OrderRequestQueueTest, WithoutABridgeThatCancelsARequestAtTheBrokerStaysWaiting) {
    ApiOrderProcess noCancel(w.orders, w.services, w.identity, w.book, nullptr);
    const std::int32_t atBroker = queueEntry();
    holdAtBroker(atBroker);
    noCancel.GetCancelAllPendingOrder(0, QString());
    EXPECT_EQ(status(atBroker), OrderStatuses::Process);
}

// Before a square-off every waiting request of the exchange made before it began goes, exits too
// (sized for a position that may have changed since); those the broker holds are asked at the broker.
// Other exchanges are not touched; when the square-off repeats, the exits it made itself stay, and an
// order that would open a position goes whenever it was made.
TEST_F(OrderRequestQueueTest, SquareOffCancelTakesWhatWasMadeBeforeItAndSparesItsOwnExits) {
    const std::int32_t entry = queueEntry();
    const std::int32_t entryAtBroker = queueEntry();
    const std::int32_t exitPending = queueEntry();
    const std::int32_t exitAtBroker = queueEntry();
    const std::int32_t mcxEntry = queueEntry(QStringLiteral("MCX"));
    holdAtBroker(entryAtBroker);
    w.orders.request(exitPending).InitiationType = OrderKinds::Exit;
    w.orders.request(exitAtBroker).InitiationType = OrderKinds::Exit;
    holdAtBroker(exitAtBroker);
    w.broker.confirm = false;
    w.clock.setNow(QDateTime(QDate(2024, 3, 25), QTime(15, 25)));
    w.serverClock.SetServerClock(QStringLiteral("25/03/2024 15:25:00"));

    w.process.CancelBeforeSquareOff(QStringLiteral("NFO"));

    EXPECT_EQ(status(entry), OrderStatuses::Canceled);
    EXPECT_EQ(status(exitPending), OrderStatuses::Canceled);
    EXPECT_EQ(status(entryAtBroker), OrderStatuses::Process) << "the broker did not confirm";
    EXPECT_EQ(status(exitAtBroker), OrderStatuses::Process) << "the broker did not confirm";
    EXPECT_EQ(w.broker.asked, (std::vector<std::int32_t>{entryAtBroker, exitAtBroker}));
    EXPECT_EQ(status(mcxEntry), OrderStatuses::Pending);

    // The square-off's own exit, made after it began, works on when it repeats.
    const std::int32_t ownExit = queueEntry();
    w.orders.request(ownExit).InitiationType = OrderKinds::Exit;
    w.serverClock.SetServerClock(QStringLiteral("25/03/2024 15:25:05"));
    const std::int32_t lateEntry = queueEntry();
    w.process.CancelBeforeSquareOff(QStringLiteral("NFO"));
    EXPECT_EQ(status(ownExit), OrderStatuses::Pending);
    EXPECT_EQ(status(lateEntry), OrderStatuses::Canceled);
}

TEST_F(OrderRequestQueueTest, DeleteAllOrdersEmptiesTheTablesAndNumbersRestart) {
    w.process.DeleteAllOrders();
    EXPECT_EQ(w.book.clears, 0) << "no request: the book is not touched";

    queueEntry();
    queueEntry();
    w.process.DeleteAllOrders();
    EXPECT_EQ(w.orders.requestUpperBound(), 0);
    EXPECT_EQ(w.orders.queueUpperBound(), 0);
    EXPECT_EQ(w.book.clears, 1);
    EXPECT_EQ(queueEntry(), 1);
    EXPECT_EQ(w.orders.item(1).RequestNo, 1);
}

TEST_F(OrderRequestQueueTest, NextInitiationTypeFromTheOpenPosition) {
    const std::int32_t scrip = w.addFuture(50);
    const std::int32_t id = 1;
    ASSERT_EQ(w.entryOf(scrip).ScripID, scrip);
    EXPECT_EQ(w.process.GetNextInitiationType(id), OrderKinds::Entry);
    const std::pair<std::int32_t, std::int16_t> rows[] = {{50, 4}, {75, 3}, {25, 4}};
    for (const auto& [open, want] : rows) {
        w.openPosition(id, kSell, open, 100);
        EXPECT_EQ(w.process.GetNextInitiationType(id), want) << open;
    }
    EXPECT_THROW(w.process.GetNextInitiationType(5), BasicError);
}

}  // namespace
}  // namespace zentor::test
