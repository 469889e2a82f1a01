#pragma once

// The life of an order request as one table: every change of `OrderRequest::Status` goes through
// `MoveRequest`, which takes the event that happened (an initiation, a paper fill, a placement's
// answer or its loss, a read of the broker, a cancel here, an expired session, a take-in from the
// broker's book) and moves the request to the status the table gives. A pair of status and event
// the table does not hold is refused: the request is left as it is and the refusal is written to
// the error file.
//
// Two kinds of status are told apart. The broker's final word ("COMPLETE", "CANCELED",
// "REJECTED", and "FAILURE" of a placement the broker refused or never got) is never left: a fill
// is final. This system's own conclusions (`RequestConclusions`) are not the broker's word: a
// lookup that did not find a lost placement ("FAILURE", not placed), a placement whose fate could
// not be looked up ("UNKNOWN"), an order at the broker that no read can reach any more after its
// session expired ("UNKNOWN", followed no more). A later read of the broker may still show such an
// order taken, working or filled, and the table lets that read correct it.

#include "orders/OrderRequest.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace zentor {

struct TradeManagerServices;

// `OrderRequest::Conclusion`: why its status is this system's conclusion rather than the broker's.
namespace RequestConclusions {
inline constexpr std::int32_t None = 0;
// "UNKNOWN": the placement's answer was lost and the broker's book has not shown it yet.
inline constexpr std::int32_t AnswerLost = 1;
// "FAILURE": the lost placement was not in the broker's book once it had time to arrive; a
// placement held up on its way may still reach the broker later.
inline constexpr std::int32_t NotPlaced = 2;
// "UNKNOWN": the broker holds the order under its number, and no read can reach it (the broker's
// session expired, or the broker stopped answering while the account was disconnected) until the
// account is connected again.
inline constexpr std::int32_t FollowedNoMore = 3;
// "CANCELED" here before any broker took it. Nothing here sent it; should the broker's book still
// show its tag (a placement that left after all), the broker's word holds and the order is followed.
inline constexpr std::int32_t NotSent = 4;
}  // namespace RequestConclusions

enum class RequestEvent {
    Queued,            // initiation queued it
    TakenIn,           // made from a record of the broker's (or another terminal's) book, or of the
                       // paper day, as that status
    AttemptsSpent,     // its send attempts are spent before it was taken
    RateLimitGivenUp,  // the broker refused it for its request limit too many times in a row
    PlacementRefused,  // the broker refused its placement, and it is not sent again
    PaperFilled,       // filled on paper
    CancelledHere,     // cancelled before any broker took it
    SessionRefused,    // its placement was refused because the broker's session expired
    Taken,             // the broker has it: the placement's answer, or found in the broker's book
    AnswerLost,        // its placement's answer was lost and the broker's book cannot say yet
    NotPlaced,         // its lost placement was not in the broker's book once it had time to arrive
    FollowedNoMore,    // at the broker under its number, and no read can reach it any more
    BrokerWorking,     // a read of the broker: it works there
    BrokerFinal,       // a read of the broker: its final status ("COMPLETE", "CANCELED", "REJECTED")
    RecordMismatch,    // a read answered with a record that is not the order asked for
    // The broker's book of the day shows fills of an order a read of the broker ended before
    // without them ("REJECTED", "CANCELED"): the book's later word ("COMPLETE", or "CANCELED" with
    // the part filled) stands, for the position the broker holds is made of those fills.
    BookContradicts,
};

// The status and conclusion a request moves to.
struct RequestState {
    QString Status;
    std::int32_t Conclusion = RequestConclusions::None;
    // Its placement is on its way to the broker, the answer awaited: the broker may have it already,
    // so nothing here may conclude that it was not sent.
    bool OnItsWay = false;
};

// The table: where a request in `from` goes on `event`; nothing when the table refuses the pair.
// `brokerStatus` is the status of BrokerFinal and TakenIn.
std::optional<RequestState> NextRequestState(const RequestState& from, RequestEvent event,
                                             const QString& brokerStatus = {});

// The broker's final word, or this system's definitive one of an order no broker ever took: never
// left.
bool IsFinalStatus(const RequestState& state);

// The broker holds it under its number, or may: a read of the broker tells its state ("PROCESS",
// or "UNKNOWN" followed no more).
bool ReadableAtBroker(const OrderRequest& request);

// A broker's status of an order that shows the broker took it past its own checks: working at the
// exchange ("OPEN", "TRIGGER PENDING", filled in part) or filled. Not one still held in those
// checks ("PENDING", "VALIDATION PENDING", a request received), which may be refused yet, nor one
// that ended unfilled. Any letter case and spacing, "_" for a blank.
bool BrokerTookPastItsChecks(const QString& brokerStatus);

// The event's name, for the lines that tell of a refused move.
QString RequestEventName(RequestEvent event);

// Moves the request through the table; false, with the request unchanged and a line in the
// error file, when the table refuses the move.
bool MoveRequest(OrderRequest& request, RequestEvent event, const TradeManagerServices& services,
                 const QString& brokerStatus = {});

}  // namespace zentor
