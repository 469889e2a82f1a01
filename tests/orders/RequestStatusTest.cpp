// The table of a request's life: the broker's final word is never left, whatever comes after it;
// this system's own conclusions (not placed, unknown, followed no more) are corrected by a later
// read of the broker; a move the table does not hold leaves the request as it was and is written
// to the error file.

#include "orders/RequestStatus.h"
#include "tests/trademanager/TradeManagerFixture.h"

#include <gtest/gtest.h>

#include "tests/support/PrintQString.h"

namespace zentor {
namespace {

namespace C = RequestConclusions;

constexpr RequestEvent kEvents[] = {
    RequestEvent::Queued,        RequestEvent::TakenIn,        RequestEvent::AttemptsSpent,
    RequestEvent::RateLimitGivenUp, RequestEvent::PaperFilled, RequestEvent::CancelledHere,
    RequestEvent::SessionRefused, RequestEvent::Taken,         RequestEvent::AnswerLost,
    RequestEvent::NotPlaced,     RequestEvent::FollowedNoMore, RequestEvent::BrokerWorking,
    RequestEvent::BrokerFinal,   RequestEvent::RecordMismatch, RequestEvent::PlacementRefused,
};

// A fill, the broker's cancel and its refusal, and a placement the broker refused or never got:
// no event moves them, not even a later read that says otherwise.
TEST(RequestStatusTable, TheBrokersFinalWordIsNeverLeft) {
    const RequestState finals[] = {{OrderStatuses::Complete}, {OrderStatuses::Canceled}, {OrderStatuses::Rejected},
                                   {OrderStatuses::Failure}};
    for (const RequestState& from : finals) {
        EXPECT_TRUE(IsFinalStatus(from)) << from.Status.toStdString();
        for (const RequestEvent event : kEvents) {
            for (const QString& broker : {OrderStatuses::Complete, OrderStatuses::Canceled, OrderStatuses::Process}) {
                EXPECT_FALSE(NextRequestState(from, event, broker).has_value())
                    << from.Status.toStdString() << " left on " << RequestEventName(event).toStdString() << " "
                    << broker.toStdString();
            }
        }
    }
}

struct Move {
    RequestState from;
    RequestEvent event;
    QString broker;
    std::optional<RequestState> to;  // nothing: refused
};

void expectMove(const Move& m) {
    const std::optional<RequestState> to = NextRequestState(m.from, m.event, m.broker);
    ASSERT_EQ(to.has_value(), m.to.has_value())
        << m.from.Status.toStdString() << "/" << m.from.Conclusion << " on " << RequestEventName(m.event).toStdString()
        << " " << m.broker.toStdString();
    if (!to) return;
    EXPECT_EQ(to->Status, m.to->Status) << m.from.Status.toStdString() << " on " << RequestEventName(m.event).toStdString();
    EXPECT_EQ(to->Conclusion, m.to->Conclusion) << m.from.Status.toStdString() << " on " << RequestEventName(m.event).toStdString();
}

// This system's conclusions are not final: the broker's book or a read of the order corrects them.
// And what the broker has not said cannot be concluded over what it has.
TEST(RequestStatusTable, OwnConclusionsAreCorrectedByTheBroker) {
    const RequestState pending{OrderStatuses::Pending};
    const RequestState process{OrderStatuses::Process};
    const RequestState lost{OrderStatuses::Unknown, C::AnswerLost};
    const RequestState notPlaced{OrderStatuses::Failure, C::NotPlaced};
    const RequestState unfollowed{OrderStatuses::Unknown, C::FollowedNoMore};
    const RequestState onItsWay{OrderStatuses::Pending, C::None, true};
    const RequestState notSent{OrderStatuses::Canceled, C::NotSent};
    const Move moves[] = {
        // A placement called not placed that the book shows later is the broker's order.
        {notPlaced, RequestEvent::Taken, {}, process},
        {lost, RequestEvent::Taken, {}, process},
        {lost, RequestEvent::NotPlaced, {}, notPlaced},
        {lost, RequestEvent::AnswerLost, {}, lost},
        // Followed no more after an expired session: the read after the next connect books it.
        {process, RequestEvent::FollowedNoMore, {}, unfollowed},
        {unfollowed, RequestEvent::BrokerFinal, OrderStatuses::Complete, RequestState{OrderStatuses::Complete}},
        {unfollowed, RequestEvent::BrokerFinal, OrderStatuses::Canceled, RequestState{OrderStatuses::Canceled}},
        {unfollowed, RequestEvent::BrokerWorking, {}, process},
        {process, RequestEvent::BrokerFinal, OrderStatuses::Rejected, RequestState{OrderStatuses::Rejected}},
        {pending, RequestEvent::Taken, {}, process},
        {pending, RequestEvent::AnswerLost, {}, lost},
        // Cancelled here as never sent: should the broker's book show its tag after all, it is the
        // broker's order.
        {pending, RequestEvent::CancelledHere, {}, notSent},
        {notSent, RequestEvent::Taken, {}, process},
        {onItsWay, RequestEvent::Taken, {}, process},
        {onItsWay, RequestEvent::AnswerLost, {}, lost},
        // A conclusion is not a fill, nor a cancel here of what the broker may hold.
        {notPlaced, RequestEvent::BrokerFinal, OrderStatuses::Complete, std::nullopt},
        {lost, RequestEvent::BrokerFinal, OrderStatuses::Complete, std::nullopt},
        {lost, RequestEvent::CancelledHere, {}, std::nullopt},
        {unfollowed, RequestEvent::CancelledHere, {}, std::nullopt},
        {process, RequestEvent::CancelledHere, {}, std::nullopt},
        {process, RequestEvent::AttemptsSpent, {}, std::nullopt},
        {process, RequestEvent::PlacementRefused, {}, std::nullopt},
        {lost, RequestEvent::PlacementRefused, {}, std::nullopt},
        {process, RequestEvent::Taken, {}, std::nullopt},
        {process, RequestEvent::BrokerFinal, OrderStatuses::Process, std::nullopt},
        {unfollowed, RequestEvent::NotPlaced, {}, std::nullopt},
        {pending, RequestEvent::BrokerFinal, OrderStatuses::Complete, std::nullopt},
        // On its way, the broker may have it: never concluded not sent.
        {onItsWay, RequestEvent::CancelledHere, {}, std::nullopt},
        {notSent, RequestEvent::PaperFilled, {}, std::nullopt},
        {notSent, RequestEvent::BrokerFinal, OrderStatuses::Complete, std::nullopt},
    };
    for (const Move& m : moves) {
        expectMove(m);
        EXPECT_FALSE(IsFinalStatus(m.from)) << m.from.Status.toStdString();
    }
}

// The broker's book of the day shows fills of an order a read ended before without them (refused,
// or cancelled with nothing filled): the book's word stands, for the position the broker holds is
// made of those fills. Nothing else leaves a final status that way: a fill is never undone, and
// the book's word must hold fills.
TEST(RequestStatusTable, TheBooksFillsOverrideAnEarlierEndWithoutThem) {
    const RequestState complete{OrderStatuses::Complete};
    const RequestState canceled{OrderStatuses::Canceled};
    const RequestState rejected{OrderStatuses::Rejected};
    const RequestState process{OrderStatuses::Process};
    const Move moves[] = {
        {rejected, RequestEvent::BookContradicts, OrderStatuses::Complete, complete},
        {canceled, RequestEvent::BookContradicts, OrderStatuses::Complete, complete},
        {canceled, RequestEvent::BookContradicts, OrderStatuses::Canceled, canceled},
        {rejected, RequestEvent::BookContradicts, OrderStatuses::Canceled, canceled},
        {rejected, RequestEvent::BookContradicts, OrderStatuses::Rejected, std::nullopt},
        {rejected, RequestEvent::BookContradicts, OrderStatuses::Process, std::nullopt},
        {complete, RequestEvent::BookContradicts, OrderStatuses::Canceled, std::nullopt},
        {complete, RequestEvent::BookContradicts, OrderStatuses::Complete, std::nullopt},
        {RequestState{OrderStatuses::Failure}, RequestEvent::BookContradicts, OrderStatuses::Complete, std::nullopt},
        // Still followed, or of this system's own conclusion: the reads and the take-in settle them.
        {process, RequestEvent::BookContradicts, OrderStatuses::Complete, std::nullopt},
        {RequestState{OrderStatuses::Canceled, C::NotSent}, RequestEvent::BookContradicts, OrderStatuses::Complete,
         std::nullopt},
        {RequestState{OrderStatuses::Failure, C::NotPlaced}, RequestEvent::BookContradicts, OrderStatuses::Complete,
         std::nullopt},
    };
    for (const Move& m : moves) expectMove(m);
}

TEST(RequestStatusTable, ARefusedMoveLeavesTheRequestAndIsWrittenDown) {
    test::TradeManagerWorld w;
    OrderRequest r;
    r.BuySell = QStringLiteral("SELL");
    r.TradingSymbol = QStringLiteral("NIFTY26JANFUT");
    r.Quantity = 50;
    ASSERT_TRUE(MoveRequest(r, RequestEvent::Queued, w.services));
    ASSERT_TRUE(MoveRequest(r, RequestEvent::Taken, w.services));
    ASSERT_TRUE(MoveRequest(r, RequestEvent::BrokerFinal, w.services, OrderStatuses::Complete));
    EXPECT_FALSE(MoveRequest(r, RequestEvent::FollowedNoMore, w.services));
    EXPECT_EQ(r.Status, OrderStatuses::Complete);
    EXPECT_EQ(r.Conclusion, C::None);
    EXPECT_TRUE(w.errorLogText().contains(QStringLiteral("SELL NIFTY26JANFUT 50 | Status: COMPLETE | Refused: "
                                                         "followed no more")))
        << w.errorLogText().toStdString();
}

// The square-off paces its exit after refusals by the broker's acceptances: only a status that shows
// the broker took the order past its own checks counts. One still in those checks may be refused yet.
TEST(RequestStatusTable, OnlyAnOrderPastTheBrokersChecksSaysTheBrokerTakesOrders) {
    struct Case {
        const char* status;
        bool past;
    };
    const Case cases[] = {
        {"OPEN", true},           {"open", true},          {"TRIGGER_PENDING", true},
        {"TRIGGER PENDING", true}, {"COMPLETE", true},     {"Partially Filled", true},
        {"PENDING", false},       {"VALIDATION PENDING", false}, {"validation  pending", false},
        {"PUT ORDER REQ RECEIVED", false}, {"OPEN PENDING", false}, {"REJECTED", false},
        {"CANCELED", false},      {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(BrokerTookPastItsChecks(QString::fromLatin1(c.status)), c.past) << c.status;
}

}  // namespace
}  // namespace zentor
