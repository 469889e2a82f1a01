/*
 * Decides which status an order request may take next, and is the gate through which a request's
 * status is changed. NextRequestState is a pure table: from the present status, conclusion and
 * event it gives the next state, or nothing when the event does not fit. MoveRequest asks that
 * table, then either writes the new state with its time and cancel marks into the request, or logs
 * the refusal and leaves the request as it was. A status text alone does not tell the state, since
 * the conclusion beside it separates, say, a cancel known from the broker from one made before
 * sending.
 */
#include "orders/RequestStatus.h"

#include "base/ClsErrorLogs.h"
#include "platform/Basic.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "trademanager/AutoSquareOff.h"
#include "trademanager/TradeManagerServices.h"

namespace zentor {

namespace {

namespace C = RequestConclusions;

// Without a third argument this matches only a state with no conclusion: "CANCELED" with NotSent
// is not a match for plain Canceled.
bool is(const RequestState& s, const QString& status, std::int32_t conclusion = C::None) {
    return s.Status == status && s.Conclusion == conclusion;
}

// Failure is left out because it is given here, not read from the broker; BrokerFinal accepts
// these three texts and no other.
bool brokersFinalText(const QString& status) {
    return status == OrderStatuses::Complete || status == OrderStatuses::Canceled ||
           status == OrderStatuses::Rejected;
}

// A paper request waits as "PENDING", or as "OPEN" when it was made from another terminal's row.
bool waitingHere(const RequestState& s) {
    return is(s, OrderStatuses::Pending) || is(s, QStringLiteral("OPEN"));
}

// The broker holds it under its number, or may: what a read of the broker may correct.
bool readable(const RequestState& s) {
    // Unknown with AnswerLost does not count: that state is left through Taken or NotPlaced, not
    // through a status read.
    return is(s, OrderStatuses::Process) || is(s, OrderStatuses::Unknown, C::FollowedNoMore);
}

}  // namespace

// A conclusion keeps even Canceled or Failure open, so a request marked NotSent or NotPlaced can
// still move to Process if the broker turns out to hold it.
bool IsFinalStatus(const RequestState& state) {
    if (state.Conclusion != C::None) return false;
    return brokersFinalText(state.Status) || state.Status == OrderStatuses::Failure;
}

std::optional<RequestState> NextRequestState(const RequestState& from, RequestEvent event,
                                             const QString& brokerStatus) {
    // A refusal or cancel read before, which the broker's book shows filled: the only way out of a
    // final status, and only to one that holds fills.
    if (event == RequestEvent::BookContradicts) {
        // Canceled to Canceled is allowed on purpose: a cancel booked with no fills may show, say,
        // 50 filled in the book. Complete is not reopened, and neither is a cancel marked NotSent.
        const bool endedUnfilled = is(from, OrderStatuses::Rejected) || is(from, OrderStatuses::Canceled);
        const bool holdsFills = brokerStatus == OrderStatuses::Complete || brokerStatus == OrderStatuses::Canceled;
        if (endedUnfilled && holdsFills) return RequestState{brokerStatus};
        return std::nullopt;
    }
    // Has to stay below the BookContradicts branch, which starts from final statuses and would
    // otherwise be refused here.
    if (IsFinalStatus(from)) return std::nullopt;
    const bool blank = from.Status.isEmpty();
    switch (event) {
        case RequestEvent::Queued:
            if (blank) return RequestState{OrderStatuses::Pending};
            break;
        case RequestEvent::TakenIn:
            if (blank && !brokerStatus.isEmpty()) return RequestState{brokerStatus};
            break;
        // These three end only a request still Pending. Once an answer was lost the broker may
        // hold the order, so a plain final Failure is no longer open to it.
        case RequestEvent::AttemptsSpent:
        case RequestEvent::RateLimitGivenUp:
        case RequestEvent::PlacementRefused:
            if (is(from, OrderStatuses::Pending)) return RequestState{OrderStatuses::Failure};
            break;
        case RequestEvent::PaperFilled:
            // A paper position closed on the spot is a request made and filled at once.
            if (blank || waitingHere(from)) return RequestState{OrderStatuses::Complete};
            break;
        case RequestEvent::CancelledHere:
            // A request whose send is under way cannot be cancelled here, since the broker may be
            // taking it at that moment.
            if (waitingHere(from) && !from.OnItsWay) return RequestState{OrderStatuses::Canceled, C::NotSent};
            break;
        case RequestEvent::SessionRefused:
            if (is(from, OrderStatuses::Pending)) return RequestState{OrderStatuses::Rejected};
            break;
        // Covers a placement found late: Pending, then Unknown with AnswerLost, then Failure with
        // NotPlaced, and still Process once the broker's book shows it.
        case RequestEvent::Taken:
            if (is(from, OrderStatuses::Pending) || is(from, OrderStatuses::Unknown, C::AnswerLost) ||
                is(from, OrderStatuses::Failure, C::NotPlaced) || is(from, OrderStatuses::Canceled, C::NotSent))
                return RequestState{OrderStatuses::Process};
            break;
        case RequestEvent::AnswerLost:
            // Repeating the event on the same state is accepted, so a further look-up without a
            // result is not logged as a refusal.
            if (is(from, OrderStatuses::Pending) || is(from, OrderStatuses::Unknown, C::AnswerLost))
                return RequestState{OrderStatuses::Unknown, C::AnswerLost};
            break;
        case RequestEvent::NotPlaced:
            if (is(from, OrderStatuses::Unknown, C::AnswerLost)) return RequestState{OrderStatuses::Failure, C::NotPlaced};
            break;
        case RequestEvent::FollowedNoMore:
            if (is(from, OrderStatuses::Process) || is(from, OrderStatuses::Unknown, C::FollowedNoMore))
                return RequestState{OrderStatuses::Unknown, C::FollowedNoMore};
            break;
        // Both lead to Process, so an order followed no more is followed again, and a record that
        // does not match never ends the request.
        case RequestEvent::BrokerWorking:
        case RequestEvent::RecordMismatch:
            if (readable(from)) return RequestState{OrderStatuses::Process};
            break;
        case RequestEvent::BrokerFinal:
            if (readable(from) && brokersFinalText(brokerStatus)) return RequestState{brokerStatus};
            break;
        case RequestEvent::BookContradicts:
            break;
    }
    return std::nullopt;
}

// A broker number of 0 means there is nothing to ask for, whatever the status says.
bool ReadableAtBroker(const OrderRequest& request) {
    return request.BrokerOrderNo != 0 && readable(RequestState{request.Status, request.Conclusion});
}

bool BrokerTookPastItsChecks(const QString& brokerStatus) {
    // Evens out spelling before comparing: " trigger_pending " becomes "TRIGGER PENDING". A text
    // such as "VALIDATION PENDING" matches nothing below and gives false.
    const QString status = brokerStatus.simplified().toUpper().replace(u'_', u' ');
    return status == QLatin1String("OPEN") || status == QLatin1String("TRIGGER PENDING") ||
           status == QLatin1String("PARTIALLY FILLED") || status == QLatin1String("COMPLETE") ||
           status == QLatin1String("COMPLETED") || status == QLatin1String("FILLED");
}

QString RequestEventName(RequestEvent event) {
    switch (event) {
        case RequestEvent::Queued: return QStringLiteral("queued");
        case RequestEvent::TakenIn: return QStringLiteral("taken in");
        case RequestEvent::AttemptsSpent: return QStringLiteral("attempts spent");
        case RequestEvent::RateLimitGivenUp: return QStringLiteral("given up at the request limit");
        case RequestEvent::PlacementRefused: return QStringLiteral("placement refused");
        case RequestEvent::PaperFilled: return QStringLiteral("filled on paper");
        case RequestEvent::CancelledHere: return QStringLiteral("cancelled before the broker took it");
        case RequestEvent::SessionRefused: return QStringLiteral("refused for an expired session");
        case RequestEvent::Taken: return QStringLiteral("taken by the broker");
        case RequestEvent::AnswerLost: return QStringLiteral("answer lost");
        case RequestEvent::NotPlaced: return QStringLiteral("not placed");
        case RequestEvent::FollowedNoMore: return QStringLiteral("followed no more");
        case RequestEvent::BrokerWorking: return QStringLiteral("working at the broker");
        case RequestEvent::BrokerFinal: return QStringLiteral("ended at the broker");
        case RequestEvent::RecordMismatch: return QStringLiteral("the broker's record did not match");
        case RequestEvent::BookContradicts: return QStringLiteral("filled in the broker's book");
    }
    return {};
}

// On false nothing in the request has changed, so a caller must not book or tell the event as if
// it had happened.
bool MoveRequest(OrderRequest& request, RequestEvent event, const TradeManagerServices& services,
                 const QString& brokerStatus) {
    const std::optional<RequestState> next =
        NextRequestState(RequestState{request.Status, request.Conclusion, request.Sending}, event, brokerStatus);
    // A final request asked to end again lands here: the line then closes with "Status: COMPLETE |
    // Refused: ended at the broker CANCELED)".
    if (!next) {
        services.errorLogs.AppendDetails(
            dt::formatDateTime(services.clock.nowOle()),
            QStringLiteral("Request order(") + request.BuySell + QLatin1Char(' ') + request.TradingSymbol +
                QLatin1Char(' ') + basic::numberToText(static_cast<std::int64_t>(request.Quantity)) +
                QStringLiteral(" | Status: ") + request.Status + QStringLiteral(" | Refused: ") +
                RequestEventName(event) + (brokerStatus.isEmpty() ? QString() : QLatin1Char(' ') + brokerStatus) +
                QLatin1Char(')'),
            0);
        return false;
    }
    // Only the first move to Process sets the time; a request that returns to Process after being
    // followed no more keeps it.
    if (next->Status == OrderStatuses::Process && request.TakenAtMs == 0)
        request.TakenAtMs = services.clock.now().toMSecsSinceEpoch();
    // The broker's record reads cancelled an exit the square-off asked to cancel as stale: while the
    // market is still open, it was cancelled before the close; read only after the close, it is not
    // known that it was, and it had not filled when the market closed.
    if (next->Status == OrderStatuses::Canceled && request.Status != OrderStatuses::Canceled &&
        request.StaleCancelAsked && !MdlTradeManager::MarketClosed(services, request.Exchange))
        request.CancelledAsStale = true;
    // Compares with the old status, so a cancel corrected to a cancel with fills does not set the
    // mark a second time, perhaps at another hour.
    if (next->Status == OrderStatuses::Canceled && request.Status != OrderStatuses::Canceled &&
        !MdlTradeManager::MarketClosed(services, request.Exchange))
        request.CancelledWhileOpen = true;
    // Written last because the checks above need the status before the move. The conclusion is
    // replaced with it, so an old AnswerLost does not linger beside a new status.
    request.Status = next->Status;
    request.Conclusion = next->Conclusion;
    return true;
}

}  // namespace zentor
