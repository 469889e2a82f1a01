#include "orders/PendingExecution.h"

#include "orders/ApiBridgeOrderControl.h"
#include "orders/BrokerTable.h"
#include "tests/orders/OrderInitiationFixture.h"
#include "tests/orders/ScriptedBridge.h"

#include <gtest/gtest.h>

#include "tests/support/PrintQString.h"

namespace zentor {
namespace {

using namespace std::chrono_literals;
using orderstest::ScriptedBridge;
using orderstest::StatusAnswer;

class Execution : public ::testing::Test, public test::OrderInitiationWorld {
protected:
    Execution() {
        robot.ApiFailedRequestCount = 1;
        robot.NfoProductType = "NRML";
        robot.NfoOrderType = "MARKET";
        common.SetBridge(BrokerIds::Zebu, &bridge);
        common.Session().BrokerId = BrokerIds::Zebu;
        common.Session().UserId = "FT0042";
        scrip = addFuture(50, 100);
    }

    // A queued "PENDING" request for the future, made in `state`.
    std::int32_t queue(const QString& side = "BUY", std::int32_t madeIn = TradingStates::Live) {
        const std::int32_t n = orders.appendRequest();
        OrderRequest& r = orders.request(n);
        r.ScripID = scrip;
        r.Exchange = "NFO";
        r.TradingSymbol = "FUT1";
        r.TradingSymbolApi = "FUT1-API";
        r.ClientId = "FT0042";
        r.BuySell = side;
        r.Quantity = 50;
        r.OrderPrice = 100;
        r.Status = OrderStatuses::Pending;
        r.MadeInState = madeIn;
        orders.item(orders.appendQueueItem(n)).Active = true;
        return n;
    }
    // The broker's record of the request, with `status`.
    static StatusAnswer record(const QString& status, const QString& quantity = "50") {
        StatusAnswer a;
        a.status = status;
        a.filledQty = status == "COMPLETE" ? "50" : "0";
        a.avgPrice = "101.5";
        a.rejectReason = status == "REJECTED" ? "margin" : "";
        a.symbol = "FUT1-API";
        a.userId = "FT0042";
        a.exchange = "NFO";
        a.product = "NRML";
        a.side = "BUY";
        a.quantity = quantity;
        return a;
    }
    void pass(std::int32_t mode = ExecutionModes::Live) {
        execution.PendingOrderExecute(mode);
        clock.advance(1s);
    }
    QString errorFile() {
        return QString::fromLatin1(test::TempRoot::readAll(errorLogs.logsFolder() + "/Error.txt"));
    }

    std::int32_t scrip = 0;
    ApiLimitConfig config;
    ApiBridgeOrderControl limiter{clock, config};
    orderstest::RecordingEventLog brokerEvents;
    ApiBridgeCommon common{limiter, brokerEvents, errorLogs, clock};
    ScriptedBridge bridge;
    OrderExecutionState execution_state;
    std::vector<std::int32_t> booked;
    PendingOrderExecution execution{
        orders, execution_state, services, limiter, common, [this](std::int32_t n) { booked.push_back(n); }};
};

TEST_F(Execution, EmptyAndFinishedQueues) {
    pass();
    EXPECT_FALSE(execution_state.OrderQueueBusy);
    const std::int32_t n = queue("BUY", TradingStates::Paper);
    orders.request(n).Status = OrderStatuses::Complete;
    pass(ExecutionModes::Paper);
    EXPECT_EQ(orders.queueUpperBound(), 0);
    EXPECT_FALSE(execution_state.OrderQueueBusy);
    EXPECT_TRUE(bridge.placed.empty());
}

// A paper fill says it is on paper from the first order on, in the event log and on the status
// bar, whether or not a broker account is connected beside it: a trader who never connected one
// must not read the robot's first fills as the broker's.
TEST_F(Execution, PaperFillSaysPaperWithOrWithoutABrokerAccount) {
    for (const std::int32_t accountActive : {0, 1}) {
        SCOPED_TRACE(accountActive);
        state.BrokerAccountActive = accountActive;
        booked.clear();
        eventLog.lines.clear();
        const std::int32_t n = queue("BUY", TradingStates::Paper);
        pass(accountActive == 1 ? ExecutionModes::Live : ExecutionModes::Paper);
        EXPECT_EQ(orders.request(n).Status, "COMPLETE");
        EXPECT_EQ(booked, std::vector<std::int32_t>{n});
        EXPECT_TRUE(state.TradeViewRefreshRequest);
        ASSERT_FALSE(eventLog.lines.empty());
        EXPECT_EQ(eventLog.lines.back().text,
                  "Response in BUY FUT1 100 @ 50 | Initiated By : -NIL- | Initiated Type : -NIL- | ORDER COMPLETED "
                  "ON PAPER");
        EXPECT_EQ(statusBar.texts[1], "Response in BUY FUT1 100 @ 50 | ORDER COMPLETED ON PAPER");
    }
    EXPECT_EQ(limiter.Counters(1).DailyApiCount, 2);
    EXPECT_EQ(limiter.Counters(1).DailyOrderCount, 2);
    EXPECT_EQ(limiter.Counters(1).TradeCount, 2);
    EXPECT_TRUE(bridge.placed.empty());
}

// A request made before its scrip had any price waits on paper and then fills at the first price;
// it is never filled at 0.
TEST_F(Execution, APaperRequestWithoutAPriceWaitsForTheFirstPrice) {
    const std::int32_t n = queue("BUY", TradingStates::Paper);
    orders.request(n).OrderPrice = 0;
    quotes.SymbolAt(scrip)->LastPrice = 0;
    pass(ExecutionModes::Paper);
    EXPECT_EQ(orders.request(n).Status, "PENDING");
    EXPECT_TRUE(booked.empty());
    quotes.SymbolAt(scrip)->LastPrice = 101.456;
    pass(ExecutionModes::Paper);
    EXPECT_EQ(orders.request(n).Status, "COMPLETE");
    EXPECT_DOUBLE_EQ(orders.request(n).OrderPrice, 101.46);
    EXPECT_EQ(booked, std::vector<std::int32_t>{n});
}

// A broker request is never filled on paper; a paper request (the exit of a paper position once the
// account connected) never reaches the broker: it is filled on paper, where its position was opened.
TEST_F(Execution, ABrokerRequestIsNeverFilledOnPaperNorAPaperOneSentToTheBroker) {
    const std::int32_t live = queue("BUY", TradingStates::Live);
    pass(ExecutionModes::Paper);  // the broker disconnected: the engine runs on paper now
    EXPECT_EQ(orders.request(live).Status, "PENDING");
    EXPECT_TRUE(booked.empty());
    const std::int32_t paper = queue("SELL", TradingStates::Paper);
    pass(ExecutionModes::Live);
    EXPECT_EQ(orders.request(paper).Status, "COMPLETE");
    EXPECT_EQ(booked, std::vector<std::int32_t>{paper});
    EXPECT_EQ(bridge.placed.size(), 1u);  // the broker request alone
}

TEST_F(Execution, LiveCompleteAtOnce) {
    const std::int32_t n = queue();
    bridge.statuses = {record("COMPLETE")};
    bridge.statuses[0].status = " COMPLETE ";  // broker texts come with blanks
    pass();
    const OrderRequest& r = orders.request(n);
    EXPECT_EQ(r.Status, "COMPLETE");
    EXPECT_EQ(r.FilledQty, 50);
    EXPECT_DOUBLE_EQ(r.OrderPrice, 101.5);
    EXPECT_DOUBLE_EQ(r.BrokerOrderNo, 1001);
    EXPECT_TRUE(r.Completed);
    EXPECT_EQ(booked, std::vector<std::int32_t>{n});
    EXPECT_EQ(bridge.placed.size(), 1u);
    EXPECT_EQ(bridge.placed[0].Product, "NRML");
    EXPECT_EQ(bridge.placed[0].Remarks, "1");
    pass();  // complete: nothing more goes to the broker
    EXPECT_EQ(bridge.placed.size(), 1u);
    EXPECT_EQ(bridge.statusReads.size(), 1);
}

// The system's order queued as its market closes is not sent: the close is read on the program's
// clock, not on the server clock's time of day, which the clock timer copies from it only once a
// tick. The last tick at 15:29:53 and the program's clock at 15:30:05: the NFO market has closed.
TEST_F(Execution, ASystemOrderQueuedPastTheCloseIsNotSentWhateverTheLastTickRead) {
    settingsStore.LoadMarketTimes();  // the NFO's close at 15:30
    struct Case {
        const char* name;
        QTime clockAt;
        bool sent;
    };
    const Case cases[] = {
        {"the clock before the close", QTime(15, 29, 58), true},
        {"the clock past the close, the last tick before it", QTime(15, 30, 5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t placedBefore = bridge.placed.size();
        eventLog.lines.clear();
        setServerTime(15, 29, 53);
        clock.setNow(QDateTime(clock.now().date(), c.clockAt));  // no tick since
        const std::int32_t n = queue("SELL");
        orders.request(n).InitiatedBy = OrderInitiators::System;
        bridge.statuses = {record("OPEN")};

        execution.PendingOrderExecute(ExecutionModes::Live);

        EXPECT_EQ(bridge.placed.size(), placedBefore + (c.sent ? 1u : 0u));
        bool toldClosed = false;
        for (const auto& line : eventLog.lines)
            toldClosed = toldClosed || line.text.contains(QStringLiteral("the NFO market has closed."));
        EXPECT_EQ(toldClosed, !c.sent);
    }
}

TEST_F(Execution, OpenThenCompleteOnALaterPoll) {
    const std::int32_t n = queue();
    bridge.statuses = {record("OPEN"), record("PENDING "), record("COMPLETE")};
    pass();
    EXPECT_EQ(orders.request(n).Status, "PROCESS");
    EXPECT_DOUBLE_EQ(orders.request(n).BrokerOrderNo, 1001);
    EXPECT_TRUE(booked.empty());
    pass();
    pass();
    EXPECT_EQ(orders.request(n).Status, "COMPLETE");
    EXPECT_EQ(orders.request(n).FilledQty, 50);
    EXPECT_EQ(booked, std::vector<std::int32_t>{n});
    EXPECT_EQ(bridge.placed.size(), 1u);
    EXPECT_EQ(bridge.statusReads, (QStringList{"1001", "1001", "1001"}));
}

TEST_F(Execution, FailedStatusReadKeepsTheOrderNumberAndPolls) {
    const std::int32_t n = queue();
    bridge.statuses = {StatusAnswer{false}, record("COMPLETE")};
    pass();
    EXPECT_EQ(orders.request(n).Status, "PROCESS");
    EXPECT_DOUBLE_EQ(orders.request(n).BrokerOrderNo, 1001);
    pass();
    pass();  // attempts beyond the limit never turn an order at the broker into a new send
    EXPECT_EQ(orders.request(n).Status, "COMPLETE");
    EXPECT_EQ(bridge.placed.size(), 1u);
}

TEST_F(Execution, Rejected) {
    const std::int32_t n = queue();
    bridge.statuses = {record("REJECTED")};
    pass();
    EXPECT_EQ(orders.request(n).Status, "REJECTED");
    EXPECT_EQ(orders.request(n).RejectReason, "margin");
    EXPECT_EQ(entryOf(scrip).FailedRequestCount, 1);
    EXPECT_DOUBLE_EQ(entryOf(scrip).LastBrokerOrderNo, 1001);
    EXPECT_TRUE(booked.empty());
    EXPECT_EQ(eventLog.lines.back().text, "REJECTED REASON : (margin)");
    pass();
    EXPECT_EQ(bridge.placed.size(), 1u);
}

TEST_F(Execution, BrokerRefusalRetriesUntilTheAttemptLimit) {
    const std::int32_t n = queue();
    bridge.acceptOrders = false;
    pass();
    EXPECT_EQ(orders.request(n).Status, "PENDING");
    EXPECT_EQ(orders.request(n).Attempts, 1);
    pass();
    EXPECT_EQ(orders.request(n).Status, "FAILURE");
    EXPECT_EQ(bridge.placed.size(), 1u);
}

TEST_F(Execution, DisagreeingRecordIsLeftToTheTrader) {
    const std::int32_t n = queue();
    bridge.statuses = {record("COMPLETE", "40")};
    pass();
    EXPECT_EQ(orders.request(n).Status, "PROCESS");
    EXPECT_TRUE(booked.empty());
    EXPECT_TRUE(errorFile().contains("| OrderStatus: COMPLETE | Reason:  | Status: UNABLE TO MANAGED)"))
        << errorFile().toStdString();
    pass();
    EXPECT_EQ(bridge.statusReads.size(), 1);  // never read or sent again
    EXPECT_EQ(bridge.placed.size(), 1u);
}

TEST_F(Execution, PerSecondLimitEndsThePassMidway) {
    config.PerSecondLimit = 1;
    const std::int32_t a = queue("BUY", TradingStates::Paper);
    const std::int32_t b = queue("SELL", TradingStates::Paper);
    execution.PendingOrderExecute(ExecutionModes::Paper);
    EXPECT_EQ(orders.request(a).Status, "COMPLETE");
    EXPECT_EQ(orders.request(b).Status, "PENDING");
    EXPECT_TRUE(statusBar.texts[1].startsWith("ERROR: API order limits exceeded (1)"));
    EXPECT_EQ(eventLog.lines.back().colour, 0xFF0000u);
    clock.advance(1s);
    execution.PendingOrderExecute(ExecutionModes::Paper);
    EXPECT_EQ(orders.request(b).Status, "COMPLETE");
}

// A fill booked in a pass asks for the trade-manager refresh and the order-book sync behind it,
// whatever a later request of the same pass answers: open, trigger-pending, rejected or cancelled.
TEST_F(Execution, AFillKeepsItsRefreshWhateverALaterRequestOfThePassAnswers) {
    for (const char* later : {"OPEN", "TRIGGER_PENDING", "REJECTED", "CANCELED"}) {
        SCOPED_TRACE(later);
        orders.resetAll();
        state.TradeViewRefreshRequest = false;
        const std::int32_t filled = queue();
        const std::int32_t other = queue();
        bridge.statuses = {record("COMPLETE"), record(later)};
        pass();
        EXPECT_EQ(orders.request(filled).Status, "COMPLETE");
        EXPECT_NE(orders.request(other).Status, "COMPLETE");
        EXPECT_TRUE(state.TradeViewRefreshRequest);
    }
    // An order still open at the broker and polled after a fill of the same pass, likewise.
    orders.resetAll();
    const std::int32_t filled = queue();
    const std::int32_t held = queue();
    orders.request(filled).MadeInState = TradingStates::Backtest;  // left alone by the first live pass
    bridge.statuses = {record("OPEN")};
    pass();
    ASSERT_EQ(orders.request(held).Status, "PROCESS");
    orders.request(filled).MadeInState = TradingStates::Live;
    state.TradeViewRefreshRequest = false;
    bridge.statuses = {record("COMPLETE"), record("OPEN")};
    pass();
    EXPECT_EQ(orders.request(filled).Status, "COMPLETE");
    EXPECT_EQ(orders.request(held).Status, "PROCESS");
    EXPECT_TRUE(state.TradeViewRefreshRequest);
}

// Brokers write their statuses in their own letter case, and say "CANCELLED" as often as
// "CANCELED"; every status that is not final (the public APIs' trigger-pending, validation and
// request-received statuses among them) keeps the order open: polled again, never taken as final.
TEST_F(Execution, StatusesAreReadInAnyCaseAndEveryOtherStatusIsOpen) {
    struct Case {
        const char* answer;
        const char* status;  // the request's status after the pass
    };
    const Case cases[] = {
        {"complete", "COMPLETE"},
        {"Complete", "COMPLETE"},
        {" COMPLETE ", "COMPLETE"},
        {"rejected", "REJECTED"},
        {"Rejected", "REJECTED"},
        {"canceled", "CANCELED"},
        {"Cancelled", "CANCELED"},
        {"CANCELLED", "CANCELED"},
        {"TRIGGER_PENDING", "PROCESS"},
        {"trigger pending", "PROCESS"},
        {"OPEN", "PROCESS"},
        {"open", "PROCESS"},
        {"PENDING", "PROCESS"},
        {"VALIDATION PENDING", "PROCESS"},
        {"PUT ORDER REQ RECEIVED", "PROCESS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        orders.resetAll();
        booked.clear();
        bridge.statusReads.clear();
        entryOf(scrip).FailedRequestCount = 0;
        const std::int32_t n = queue();
        bridge.statuses = {record(c.answer)};
        bridge.statuses[0].filledQty = "50";
        pass();
        EXPECT_EQ(orders.request(n).Status, c.status);
        const bool complete = QString::fromLatin1(c.status) == "COMPLETE";
        EXPECT_EQ(booked.size(), complete ? 1u : 0u);
        if (QString::fromLatin1(c.status) != "PROCESS") continue;
        // Still open: no failure counted, and the next pass reads it again until it fills.
        EXPECT_EQ(entryOf(scrip).FailedRequestCount, 0);
        bridge.statuses = {record("complete")};
        pass();
        EXPECT_EQ(orders.request(n).Status, "COMPLETE");
        EXPECT_EQ(booked, std::vector<std::int32_t>{n});
        EXPECT_EQ(bridge.statusReads.size(), 2);
    }
}

// The broker's request-limit refusal means the order was not taken: it waits, without spending a
// send attempt, and goes again on a later pass; once taken it is never sent again. The refusal
// also holds back the requests behind it until the next pass.
TEST_F(Execution, ARateLimitRefusalWaitsAndIsSentAgainWithoutSpendingAnAttempt) {
    const std::int32_t n = queue();
    const std::int32_t behind = queue("SELL");
    bridge.rateLimitedOrders = 2;
    bridge.statuses = {record("COMPLETE")};
    pass();
    EXPECT_EQ(orders.request(n).Status, "PENDING");
    EXPECT_EQ(orders.request(n).Attempts, 0);
    EXPECT_EQ(orders.request(behind).Attempts, 0);
    EXPECT_EQ(bridge.placed.size(), 1u);
    pass();
    EXPECT_EQ(orders.request(n).Status, "PENDING");
    EXPECT_EQ(bridge.placed.size(), 2u);
    pass();
    EXPECT_EQ(orders.request(n).Status, "COMPLETE");
    EXPECT_EQ(booked, std::vector<std::int32_t>{n});
    EXPECT_EQ(bridge.placed.size(), 4u);  // the order once taken, and the one behind it
    pass();
    EXPECT_EQ(bridge.placed.size(), 4u);
    int told = 0;
    for (const auto& line : eventLog.lines) told += line.text.contains("request limit") ? 1 : 0;
    EXPECT_EQ(told, 1) << "told at the first refusal";
}

TEST_F(Execution, ABrokerThatKeepsRefusingForItsLimitHasTheOrderGivenUpAndSaysSo) {
    const std::int32_t n = queue();
    bridge.rateLimitedOrders = 1000;
    for (int i = 0; i < PendingOrderExecution::RateLimitRefusalLimit + 3; ++i) pass();
    EXPECT_EQ(orders.request(n).Status, "FAILURE");
    EXPECT_EQ(bridge.placed.size(), static_cast<std::size_t>(PendingOrderExecution::RateLimitRefusalLimit));
    ASSERT_FALSE(eventLog.lines.empty());
    bool givenUp = false;
    for (const auto& line : eventLog.lines)
        givenUp |=
            line.colour == 0x0000FFu && line.text.contains("request limit") && line.text.contains("given up");
    EXPECT_TRUE(givenUp);
}

// A status read refused for the request limit is no failure of the order: it is read again.
TEST_F(Execution, ARateLimitedStatusReadIsReadAgain) {
    const std::int32_t n = queue();
    StatusAnswer limited;
    limited.rateLimited = true;
    bridge.statuses = {limited, record("COMPLETE")};
    pass();
    EXPECT_EQ(orders.request(n).Status, "PROCESS");
    EXPECT_EQ(orders.request(n).FailedStatusReads, 0);
    pass();
    EXPECT_EQ(orders.request(n).Status, "COMPLETE");
    EXPECT_EQ(bridge.placed.size(), 1u);
}

}  // namespace
}  // namespace zentor
