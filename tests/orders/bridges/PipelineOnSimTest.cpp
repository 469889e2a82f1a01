// The order pipeline's behaviours with the broker held, on the whole pipeline and the real Zebu
// bridge against marketsim's dialect broker: each scenario checks what the workstation recorded and
// what the broker's own book says.

#include "tests/orders/bridges/PipelineOnSim.h"

#include <gtest/gtest.h>

#include "tests/support/PrintQString.h"

namespace zentor {
namespace {

using bridgetest::ZebuPipelineOnSim;

const QString kStatus = QStringLiteral("status");

// A fill and an order left open in the same pass: the fill is booked and the trade views' refresh
// it asked for stands, though the later order of the pass did not fill.
TEST(PipelineOnSim, AFillThenAnOpenOrderInOnePassKeepsTheRefresh) {
    ZebuPipelineOnSim s;
    ASSERT_TRUE(s.start()) << s.why();
    // Every order is read working twice, then filled.
    ASSERT_TRUE(s.brokerMode(QStringLiteral("open_polls=2")));
    const std::int32_t reliance = s.addEquity(QStringLiteral("RELIANCE"));
    const std::int32_t tcs = s.addEquity(QStringLiteral("TCS"));

    const std::int32_t first = s.buy(reliance);
    s.pass();  // placed, read open
    s.pass();  // read open again
    ASSERT_EQ(s.status(first), OrderStatuses::Process);
    const std::int32_t second = s.buy(tcs);
    s.w.state.TradeViewRefreshRequest = false;
    s.pass();  // the first read COMPLETE, then the second placed and read open

    EXPECT_EQ(s.status(first), OrderStatuses::Complete) << s.w.errorLogText().toStdString();
    EXPECT_EQ(s.status(second), OrderStatuses::Process);
    EXPECT_TRUE(s.w.state.TradeViewRefreshRequest);
    const NetPosition* filled = s.position(reliance);
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->NetQty, 10);
    EXPECT_EQ(s.entryOf(reliance).NetQty, 10);
    EXPECT_EQ(s.position(tcs), nullptr);
    EXPECT_EQ(s.entryOf(tcs).NetQty, 0);

    const QJsonObject broker1 = s.brokerOrder(s.request(first).BrokerOrderNo);
    const QJsonObject broker2 = s.brokerOrder(s.request(second).BrokerOrderNo);
    EXPECT_EQ(broker1[kStatus].toString(), "COMPLETE");
    EXPECT_DOUBLE_EQ(broker1["avgprc"].toString().toDouble(), filled->AvgPrice);
    EXPECT_EQ(broker2[kStatus].toString(), "OPEN");
}

// Statuses in the letters other brokers use are the same states: a fill is booked, and an order
// waiting for its trigger is read again on every pass, never taken as final, until it fills.
TEST(PipelineOnSim, StatusesInAnyCaseAndTriggerPendingAreFollowedToTheFill) {
    struct Case {
        const char* name;
        const char* mode;
        int pendingPasses;  // passes the order is read working before the fill
    };
    const Case cases[] = {
        {"lower, filled at once", "status_case=lower", 0},
        {"title, filled at once", "status_case=title", 0},
        {"lower, trigger pending", "status_case=lower&working=TRIGGER_PENDING&open_polls=2", 2},
        {"title, trigger pending", "status_case=title&working=TRIGGER_PENDING&open_polls=2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZebuPipelineOnSim s;
        ASSERT_TRUE(s.start()) << s.why();
        ASSERT_TRUE(s.brokerMode(QString::fromLatin1(c.mode)));
        const std::int32_t scrip = s.addEquity(QStringLiteral("RELIANCE"));
        const std::int32_t n = s.buy(scrip);
        for (int pass = 0; pass < c.pendingPasses; ++pass) {
            s.pass();
            EXPECT_EQ(s.status(n), OrderStatuses::Process);
            // The broker's book shows what its next read will say.
            if (pass + 1 < c.pendingPasses) {
                EXPECT_EQ(s.brokerOrder(s.request(n).BrokerOrderNo)[kStatus].toString(), "TRIGGER_PENDING");
            }
            EXPECT_EQ(s.entryOf(scrip).NetQty, 0);
        }
        s.pass();
        EXPECT_EQ(s.status(n), OrderStatuses::Complete) << s.w.errorLogText().toStdString();
        const QJsonObject broker = s.brokerOrder(s.request(n).BrokerOrderNo);
        EXPECT_EQ(broker[kStatus].toString(), "COMPLETE");
        ASSERT_NE(s.position(scrip), nullptr);
        EXPECT_EQ(s.position(scrip)->NetQty, 10);
        EXPECT_DOUBLE_EQ(s.position(scrip)->AvgPrice, broker["avgprc"].toString().toDouble());
        EXPECT_EQ(s.entryOf(scrip).NetQty, 10);
        EXPECT_EQ(s.brokerRequests(QStringLiteral("SingleOrdHist")), c.pendingPasses + 1);
    }
}

// The broker's request-limit refusal took nothing: the request waits "PENDING" without spending an
// attempt (one is all it has here), goes again on the next pass and fills, and is placed once.
TEST(PipelineOnSim, ARateLimitedPlacementWaitsAndIsPlacedOnce) {
    ZebuPipelineOnSim s;
    ASSERT_TRUE(s.start()) << s.why();
    s.w.robot.ApiFailedRequestCount = 1;
    const std::int32_t scrip = s.addEquity(QStringLiteral("RELIANCE"));
    ASSERT_TRUE(s.brokerMode(QStringLiteral("op=PlaceOrder&answer=rate-limit&times=1")));
    const std::int32_t n = s.buy(scrip);

    s.pass();
    EXPECT_EQ(s.status(n), OrderStatuses::Pending);
    EXPECT_EQ(s.request(n).Attempts, 0);
    EXPECT_TRUE(s.brokerOrders().isEmpty());
    EXPECT_EQ(s.eventLines(QStringLiteral("not taken: the broker's request limit is exceeded")).size(), 1);

    s.pass();
    EXPECT_EQ(s.status(n), OrderStatuses::Complete) << s.w.errorLogText().toStdString();
    for (int i = 0; i < 3; ++i) s.pass();
    EXPECT_EQ(s.brokerRequests(QStringLiteral("PlaceOrder")), 2);
    const QJsonArray book = s.brokerOrders();
    ASSERT_EQ(book.size(), 1);
    EXPECT_EQ(book[0][kStatus].toString(), "COMPLETE");
    EXPECT_EQ(book[0]["norenordno"].toString(), BrokerOrderNoText(s.request(n).BrokerOrderNo));
    ASSERT_NE(s.position(scrip), nullptr);
    EXPECT_EQ(s.position(scrip)->NetQty, 10);
    EXPECT_EQ(s.entryOf(scrip).NetQty, 10);
}

// The cancel-all of "&Cancel Pending Order" and Stop ALL withdraws an order the broker holds; the
// request is "CANCELED" once the broker confirms it. A cancel whose answer never comes back (the
// broker cancels, the answer is cut off) is not called refused: the trader is told the answer could
// not be read, and the next read finds the order cancelled.
TEST(PipelineOnSim, CancelAllWithdrawsTheOrderTheBrokerHolds) {
    struct Case {
        const char* name;
        const char* cancelMode;  // before the cancel, if any
        bool endsAtTheCancel;    // the broker's confirmation ends the request before the next pass
        const char* told;        // the line's start, before the order number
    };
    const Case cases[] = {
        {"confirmed", nullptr, true, "Cancelled at the broker: order "},
        {"answer lost", "op=CancelOrder&answer=booked-drop&times=1", false,
         "The broker's answer to the cancel of order "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZebuPipelineOnSim s;
        ASSERT_TRUE(s.start()) << s.why();
        ASSERT_TRUE(s.brokerMode(QStringLiteral("working=OPEN&then=stay")));
        const std::int32_t scrip = s.addEquity(QStringLiteral("RELIANCE"));
        const std::int32_t n = s.placeHeld(scrip);
        ASSERT_EQ(s.status(n), OrderStatuses::Process);
        const double orderNo = s.request(n).BrokerOrderNo;
        ASSERT_EQ(s.brokerOrder(orderNo)[kStatus].toString(), "OPEN");
        if (c.cancelMode != nullptr) {
            ASSERT_TRUE(s.brokerMode(QString::fromLatin1(c.cancelMode)));
        }

        s.pipeline.GetCancelAllPendingOrder(0, QString());

        EXPECT_EQ(s.status(n), c.endsAtTheCancel ? OrderStatuses::Canceled : OrderStatuses::Process);
        EXPECT_EQ(s.brokerOrder(orderNo)[kStatus].toString(), "CANCELED");
        EXPECT_EQ(s.eventLines(QString::fromLatin1(c.told) + BrokerOrderNoText(orderNo)).size(), 1);
        EXPECT_TRUE(s.eventLines(QStringLiteral("The broker did not cancel")).isEmpty());
        s.pass();
        EXPECT_EQ(s.status(n), OrderStatuses::Canceled);
        EXPECT_EQ(s.position(scrip), nullptr);
        EXPECT_EQ(s.entryOf(scrip).NetQty, 0);
    }
}

// A cancel the broker refuses leaves the request as the broker has it, tells the trader, and the
// order is followed on: filled before the cancel came, its fill is booked; refused for the request
// limit, it is still working and a later cancel withdraws it.
TEST(PipelineOnSim, ARefusedCancelIsToldAndTheOrderFollowed) {
    struct Case {
        const char* name;
        const char* mode;        // before the order
        const char* cancelMode;  // before the cancel, if any
        const char* brokerAfter;
    };
    const Case cases[] = {
        {"filled before the cancel", "open_polls=1", nullptr, "COMPLETE"},
        {"cancel refused for the request limit", "working=OPEN&then=stay",
         "op=CancelOrder&answer=rate-limit&times=1", "OPEN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZebuPipelineOnSim s;
        ASSERT_TRUE(s.start()) << s.why();
        ASSERT_TRUE(s.brokerMode(QString::fromLatin1(c.mode)));
        const std::int32_t scrip = s.addEquity(QStringLiteral("RELIANCE"));
        const std::int32_t n = s.placeHeld(scrip);
        ASSERT_EQ(s.status(n), OrderStatuses::Process);
        const double orderNo = s.request(n).BrokerOrderNo;
        if (c.cancelMode != nullptr) {
            ASSERT_TRUE(s.brokerMode(QString::fromLatin1(c.cancelMode)));
        }

        s.pipeline.GetCancelAllPendingOrder(0, QString());

        EXPECT_EQ(s.status(n), OrderStatuses::Process);
        EXPECT_EQ(s.brokerRequests(QStringLiteral("CancelOrder")), 1);
        EXPECT_EQ(s.brokerOrder(orderNo)[kStatus].toString(), QString::fromLatin1(c.brokerAfter));
        EXPECT_EQ(s.eventLines(QStringLiteral("The broker did not cancel order ") + BrokerOrderNoText(orderNo))
                      .size(),
                  1);

        if (QString::fromLatin1(c.brokerAfter) == "COMPLETE") {
            s.pass();
            EXPECT_EQ(s.status(n), OrderStatuses::Complete);
            ASSERT_NE(s.position(scrip), nullptr);
            EXPECT_EQ(s.position(scrip)->NetQty, 10);
            EXPECT_EQ(s.entryOf(scrip).NetQty, 10);
        } else {
            s.pass();
            EXPECT_EQ(s.status(n), OrderStatuses::Process);
            s.pipeline.GetCancelAllPendingOrder(0, QString());
            EXPECT_EQ(s.status(n), OrderStatuses::Canceled);
            EXPECT_EQ(s.brokerOrder(orderNo)[kStatus].toString(), "CANCELED");
            EXPECT_EQ(s.entryOf(scrip).NetQty, 0);
        }
    }
}

// A cancel this system's own request limiter holds back never reached the broker: the trader reads
// that it waits for the request limit (not that the broker refused it), and once the limit has
// room a later pass sends it and the broker withdraws the order.
TEST(PipelineOnSim, ACancelHeldByTheRequestLimitWaitsAndGoesOnceTheLimitAllows) {
    ZebuPipelineOnSim s;
    ASSERT_TRUE(s.start()) << s.why();
    // One order a minute: the placement takes this minute's room.
    s.w.robot.ApiLimitsSaved = true;
    s.w.robot.ApiLimitPerSecond = 10;
    s.w.robot.ApiLimitPerMinuteOn = true;
    s.w.robot.ApiLimitPerMinute = 1;
    ASSERT_TRUE(s.brokerMode(QStringLiteral("working=OPEN&then=stay")));
    const std::int32_t scrip = s.addEquity(QStringLiteral("RELIANCE"));
    const std::int32_t n = s.placeHeld(scrip);
    ASSERT_EQ(s.status(n), OrderStatuses::Process);
    const double orderNo = s.request(n).BrokerOrderNo;

    s.pipeline.GetCancelAllPendingOrder(0, QString());
    s.pipeline.GetCancelAllPendingOrder(0, QString());  // asked again: told once

    EXPECT_EQ(s.status(n), OrderStatuses::Process);
    EXPECT_EQ(s.brokerRequests(QStringLiteral("CancelOrder")), 0);
    EXPECT_TRUE(s.eventLines(QStringLiteral("The broker did not cancel")).isEmpty());
    EXPECT_EQ(s.eventLines(QStringLiteral("is waiting for the request limit")).size(), 1);

    s.pass();  // still this minute: nothing goes
    EXPECT_EQ(s.status(n), OrderStatuses::Process);
    EXPECT_EQ(s.brokerRequests(QStringLiteral("CancelOrder")), 0);

    s.w.clock.advance(std::chrono::seconds(61));
    s.pass();
    EXPECT_EQ(s.brokerRequests(QStringLiteral("CancelOrder")), 1);
    EXPECT_EQ(s.status(n), OrderStatuses::Canceled);
    EXPECT_EQ(s.brokerOrder(orderNo)[kStatus].toString(), "CANCELED");
    EXPECT_EQ(s.entryOf(scrip).NetQty, 0);
    EXPECT_TRUE(s.eventLines(QStringLiteral("The broker did not cancel")).isEmpty());
}

// An order open at the broker when the account disconnects is read on the paper passes to its
// fill, which is booked; until then no paper order goes for its scrip.
TEST(PipelineOnSim, AnOrderOpenAtTheDisconnectIsFollowedToItsFill) {
    ZebuPipelineOnSim s;
    ASSERT_TRUE(s.start()) << s.why();
    ASSERT_TRUE(s.brokerMode(QStringLiteral("open_polls=3")));
    const std::int32_t scrip = s.addEquity(QStringLiteral("RELIANCE"));
    const std::int32_t held = s.placeHeld(scrip);
    ASSERT_EQ(s.status(held), OrderStatuses::Process);
    const double orderNo = s.request(held).BrokerOrderNo;

    s.disconnect();
    EXPECT_EQ(s.status(held), OrderStatuses::Process);
    EXPECT_EQ(s.eventLines(QStringLiteral("Still at the broker after the disconnect: order ") +
                           BrokerOrderNoText(orderNo))
                  .size(),
              1);
    EXPECT_FALSE(s.pipeline.GetPrvsOrdRqstIsPending(scrip, OrderKinds::Entry));

    // No paper order goes for the scrip while the broker's may still fill (the two would be netted
    // into one position); the broker's order is read on the paper passes.
    EXPECT_EQ(s.buy(scrip), 0);
    s.pass();
    EXPECT_EQ(s.status(held), OrderStatuses::Process);
    EXPECT_EQ(s.brokerOrder(orderNo)[kStatus].toString(), "OPEN");
    s.pass();
    EXPECT_EQ(s.status(held), OrderStatuses::Process);
    s.pass();
    EXPECT_EQ(s.status(held), OrderStatuses::Complete) << s.w.errorLogText().toStdString();
    const QJsonObject broker = s.brokerOrder(orderNo);
    EXPECT_EQ(broker[kStatus].toString(), "COMPLETE");
    EXPECT_EQ(broker["fillshares"].toInt(), 10);
    // The broker's fill is the scrip's position.
    ASSERT_NE(s.position(scrip), nullptr);
    EXPECT_EQ(s.position(scrip)->NetQty, 10);
    EXPECT_EQ(s.entryOf(scrip).NetQty, 10);
    EXPECT_EQ(s.brokerRequests(QStringLiteral("PlaceOrder")), 1);
    s.pass();
    EXPECT_EQ(s.entryOf(scrip).NetQty, 10);
}

// An expired session: the status read is refused with the broker's words, the request waits with
// its order number, and after a new login it is read to its fill and booked once.
TEST(PipelineOnSim, AnExpiredSessionLosesNoRequestAndBooksNothingTwice) {
    ZebuPipelineOnSim s;
    ASSERT_TRUE(s.start()) << s.why();
    ASSERT_TRUE(s.brokerMode(QStringLiteral("open_polls=2")));
    const std::int32_t scrip = s.addEquity(QStringLiteral("RELIANCE"));
    const std::int32_t n = s.placeHeld(scrip);
    ASSERT_EQ(s.status(n), OrderStatuses::Process);
    const double orderNo = s.request(n).BrokerOrderNo;

    ASSERT_TRUE(s.sim.control("/sim/broker/expire"));
    for (int i = 0; i < 3; ++i) s.pass();
    EXPECT_EQ(s.status(n), OrderStatuses::Unknown);
    EXPECT_EQ(s.request(n).BrokerOrderNo, orderNo);
    // Refused once: the dead session is not asked again.
    EXPECT_EQ(s.eventLines(QStringLiteral("Invalid Session Key")).size(), 1);
    EXPECT_EQ(s.entryOf(scrip).NetQty, 0);
    EXPECT_EQ(s.brokerOrder(orderNo)[kStatus].toString(), "OPEN");

    ASSERT_TRUE(s.login());
    s.pass();
    EXPECT_EQ(s.status(n), OrderStatuses::Process);
    s.pass();
    EXPECT_EQ(s.status(n), OrderStatuses::Complete) << s.w.errorLogText().toStdString();
    for (int i = 0; i < 3; ++i) s.pass();
    EXPECT_EQ(s.brokerOrders().size(), 1);
    EXPECT_EQ(s.brokerOrder(orderNo)[kStatus].toString(), "COMPLETE");
    ASSERT_NE(s.position(scrip), nullptr);
    EXPECT_EQ(s.position(scrip)->NetQty, 10);
    EXPECT_EQ(s.position(scrip)->RequestCount, 1);
    EXPECT_EQ(s.entryOf(scrip).NetQty, 10);
}

}  // namespace
}  // namespace zentor
