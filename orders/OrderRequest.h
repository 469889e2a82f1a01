#pragma once

// The order request and the tables of requests and of the pending-order queue. Every order of the
// system is one `OrderRequest`: order initiation appends it, the pending-order execution sends or
// fills it, and the order-book fold books its fill. The tables live in `OrderRequestState`, which
// the program object owns and passes by reference; there is no global of it.
//
// Element 0 of both tables always exists, stays blank and means "none": request n lies at index n,
// queue item n at index n, and nothing ever writes element 0. Requests are appended and never
// removed one by one; only deleting all orders cuts the tables back to element 0.

#include "platform/BasicError.h"
#include "trademanager/OrderPort.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <deque>
#include <vector>

namespace zentor {

// `OrderRequest::Status` texts. A broker's own texts ("OPEN" and the like) are taken over as they
// come; an empty status marks a request that initiation appended and then declined.
namespace OrderStatuses {
inline const QString Pending = QStringLiteral("PENDING");
inline const QString Process = QStringLiteral("PROCESS");
inline const QString Complete = QStringLiteral("COMPLETE");
inline const QString Canceled = QStringLiteral("CANCELED");
inline const QString Rejected = QStringLiteral("REJECTED");
inline const QString Failure = QStringLiteral("FAILURE");
// A placement whose answer was lost and which could not be found at the broker: it may be there.
// It is never sent again, keeps its entry waiting, and is looked up again on the next passes.
inline const QString Unknown = QStringLiteral("UNKNOWN");
}  // namespace OrderStatuses

// `OrderRequest::InitiationType`: one of OrderKinds::Entry to Reverse (trademanager/OrderPort.h; kind 6
// decides one of those from the open position), or None when none was decided.
namespace InitiationTypes {
inline constexpr std::int32_t None = 0;
}  // namespace InitiationTypes

// A position of a scrip as the book holds it: its side ("BUY", "SELL"; empty when flat), quantity,
// average price, and the request whose fill began it (NetPosition::BeganWith).
struct HeldPosition {
    QString Side;
    std::int32_t Qty = 0;
    double AvgPrice = 0;
    std::int32_t BeganWith = 0;
};

// One order request. Fields in their record order. Flags are plain bools (true where the record
// format says -1). Prices and values are rupees; quantities are units as the exchange counts them.
struct OrderRequest {
    std::int32_t RecordNo = 0;  // equal to the request's index in the table
    double OrderStamp = 0;      // server clock at initiation as the number yyyymmddhhmmss
    QString OrderDate;          // server clock at initiation, "dd/MM/yyyy hh:mm:ss"
    QString UserName;
    QString DealerId;
    QString ClientId;           // the broker user id while a broker account is active, else the user name
    QString AccountId;          // the client id at initiation; an external order's account when rebuilt
    std::int32_t Attempts = 0;  // send attempts, counted by the pending-order execution
    std::int32_t ScripID = 0;   // the join key to the trade-manager entry, net position and P/L row
    QString Exchange;           // "NSE", "NFO" or "MCX"
    QString TradingSymbol;      // the name used in messages
    QString TradingSymbolApi;   // the broker's symbol
    QString ScripName;
    QString ExpiryDate;
    QString InstName;
    QString OptionType;
    QString StrikePrice;  // plain decimal text; "0" for an empty or non-numeric strike
    std::int32_t LotSize = 0;
    std::int32_t LotMultiplier = 0;
    std::int32_t Token = 0;
    QString BuySell;  // "BUY" or "SELL"
    std::int32_t Quantity = 0;
    std::int32_t FilledQty = 0;
    double OrderPrice = 0;  // the reference price at initiation; the fill price once filled
    double Points = 0;      // gain per unit of the open position an opposite order closes
    double RefPrice = 0;    // last price at initiation, 2 decimals
    double OrderValue = 0;  // quantity x lot multiplier x the entry's first order price
    QString ProductType;
    QString OrderType;  // only for requests rebuilt from an external terminal's order
    double BrokerOrderNo = 0;
    QString Status;  // moved only through MoveRequest (RequestStatus.h)
    QString RejectReason;
    std::int32_t RemarkNo = 0;
    std::int32_t InitiationType = InitiationTypes::None;
    std::int32_t InitiatedBy = 0;  // OrderInitiators (trademanager/OrderPort.h)
    bool Completed = false;        // the fill has been folded into the net positions
    bool Queued = false;           // queued as "PENDING"

    // The trading state (TradingStates, trademanager/TradeManagerEntry.h) the request was made in.
    // A request made for the broker is never filled on paper, even after a disconnect.
    std::int32_t MadeInState = 0;

    // The execution's own bookkeeping of a broker request, never part of the stored record.
    std::int32_t RateLimitRefusals = 0;    // placements the broker refused for its request limit
    std::int32_t FailedStatusReads = 0;    // status reads that failed since the broker last answered
    bool BrokerCancelRefusalTold = false;  // the trader has been told the broker kept the order
    bool CancelWaitTold = false;           // ... that its cancel waits for the next connect
    bool CancelHeldByLimit = false;        // a cancel waits for this system's request limit
    QString PlacedRemarks;                 // the remarks (this system's tag) its placement carried
    bool UnknownTold = false;              // the trader has been told its state at the broker is unknown
    QDateTime AnswerLostAt;                // when its placement's answer was lost (the program's clock)
    bool EndSettled = false;               // its end without a fill has been handed back to its entry
    // What of its fills the order book holds already, and at what average price: a part filled
    // while the order works is folded at once, and the rest when it comes.
    std::int32_t FoldedQty = 0;
    double FoldedPrice = 0;
    // Its place among its scrip's fills in the order book's fold (set at its first fill folded): the
    // book's count of orders folded then, or a place before later orders read filled first where
    // the broker will have filled it before them.
    double FoldOrder = 0;
    // The book's count of orders folded when a read of the broker last showed it working with no
    // fill beyond those folded: orders folded until then filled before any later fill of its own.
    std::int64_t SeenUnfilledAtFold = 0;
    bool CancelAsked = false;      // this system asked the broker to cancel it
    qint64 CancelReachedBrokerAtMs = 0;  // the clock's time of the last cancel that reached the broker
    bool CancelAskedAfterClose = false;  // that cancel was asked once the order's market had closed
    // Its placement is on its way to the broker (the call lets other events run): a cancel asked
    // meanwhile waits for the answer, for the broker may take it (`CancelWhenTaken`).
    bool Sending = false;
    bool CancelWhenTaken = false;
    bool CancelConfirmed = false;  // the broker confirmed the cancel; read on for what filled before
    // The square-off's own exit, left working unfilled a minute while the market was open, was
    // cancelled here so that the next round sends an exit of what the broker then holds: the broker
    // confirmed the cancel, or its record read cancelled, before the close. A cancel the broker
    // refused leaves the exit working, and it is not one.
    bool CancelledAsStale = false;
    bool StaleCancelAsked = false;  // the square-off asked the broker to cancel it as stale, market open
    // Cancelled while the market was open: the broker's record read so then, or the broker took a
    // cancel asked then (the trader's, the square-off's, the day's limits'), whenever its answer
    // came. It ended before the close, which cannot have been the close's own cancel.
    bool CancelledWhileOpen = false;
    // When the broker took it (the program's clock; 0 while no broker has): its minute of work counts
    // from then, not from its making, for its placement may have been held up on the way.
    qint64 TakenAtMs = 0;
    bool BrokerAccepted = false;  // a read of the broker showed it working or filled (counted once)
    bool ExitCounted = false;   // its fill has been counted as the robot's target or stop-loss exit
    // The robot's exit: the position it was made to close, as the book held it then. Its fill is
    // judged against that position, which other fills learnt before its own may since have changed
    // or turned round (the entry of a reversal read filled before its exit).
    HeldPosition Closes;
    std::int32_t ExitCause = 0;  // an exit's: why it was made (ExitCauses), the entry's cause then
    // Why its status is this system's own conclusion, which a later read of the broker may correct
    // (RequestConclusions, RequestStatus.h); 0 for the broker's word.
    std::int32_t Conclusion = 0;
    QDateTime NextLookUpAt;  // a placement called not placed is looked for in the broker's book again from then
    // The trader's exit queued while another order of the scrip still worked after its cancel: it is
    // sent once none works, of what the broker then holds (none held: it is cancelled here).
    bool WaitsForScripOrders = false;
    // One taken in from the broker's book of the day was no decision of this run, and its kind
    // stays None for the rules, which weigh its side against what is held when they act. What it
    // did to its scrip's position folded before it is kept for the trader to read, as before the
    // restart: OrderKinds::Entry where it opened or added to it, OrderKinds::Exit where it reduced
    // or closed it.
    std::int32_t TakenInKind = InitiationTypes::None;
};

// The kind the trader reads of a request: its own, or what a request taken in from the broker's
// book did to its position.
inline std::int32_t KindShown(const OrderRequest& r) {
    return r.InitiationType != InitiationTypes::None ? r.InitiationType : r.TakenInKind;
}

// The quantity a request's fills book into the order book: the whole order once complete (a paper
// fill leaves FilledQty 0), else the part the broker has filled so far, whether the order still
// works or ended otherwise (cancelled with part filled). A part counts as soon as a read shows it.
inline std::int32_t BookedQuantity(const OrderRequest& r) {
    if (r.Status == OrderStatuses::Complete) return r.Quantity;
    if (r.FilledQty > 0) return r.FilledQty < r.Quantity ? r.FilledQty : r.Quantity;
    return 0;
}

// A broker's order number as the broker writes it: plain decimal digits, never an exponent.
inline QString BrokerOrderNoText(double number) { return QString::number(number, 'f', 0); }

// One item of the pending-order queue.
struct PendingOrderItem {
    std::int32_t RequestNo = 0;  // index of the request in `OrderRequests`
    bool Active = false;         // the request is still to be worked
};

// The tables of requests and of the queue. One instance, owned by the program object; everything
// runs on the user-interface thread, so nothing locks it. A broker call lets the thread's other
// events run while it waits for the answer, and they may add requests: the tables are deques, whose
// rows stay where they are as rows are added, so that a request the pass holds is not moved away
// under it.
class OrderRequestState {
public:
    OrderRequestState() : OrderRequests(1), PendingOrderQueue(1) {}

    // Element 0 of both always exists and stays blank.
    std::deque<OrderRequest> OrderRequests;
    std::deque<PendingOrderItem> PendingOrderQueue;
    // How many orders the order book has begun folding (their first fill) since the tables began.
    std::int64_t FoldsMade = 0;

    // Upper bounds (0 when a table holds element 0 alone).
    std::int32_t requestUpperBound() const { return static_cast<std::int32_t>(OrderRequests.size()) - 1; }
    std::int32_t queueUpperBound() const { return static_cast<std::int32_t>(PendingOrderQueue.size()) - 1; }

    // Request n (1 to the upper bound); any other number fails with "Subscript out of range", so
    // element 0 can never be written through here.
    OrderRequest& request(std::int32_t n) {
        if (n < 1 || n > requestUpperBound()) throw BasicError::subscriptOutOfRange();
        return OrderRequests[static_cast<std::size_t>(n)];
    }
    const OrderRequest& request(std::int32_t n) const {
        return const_cast<OrderRequestState*>(this)->request(n);
    }
    // Queue item q (1 to the upper bound), likewise.
    PendingOrderItem& item(std::int32_t q) {
        if (q < 1 || q > queueUpperBound()) throw BasicError::subscriptOutOfRange();
        return PendingOrderQueue[static_cast<std::size_t>(q)];
    }
    const PendingOrderItem& item(std::int32_t q) const {
        return const_cast<OrderRequestState*>(this)->item(q);
    }

    // Appends a blank request numbered after the last one and returns its number.
    std::int32_t appendRequest() {
        OrderRequests.emplace_back();
        const std::int32_t n = requestUpperBound();
        OrderRequests.back().RecordNo = n;
        return n;
    }
    // Appends an inactive queue item for request n and returns the item's number.
    std::int32_t appendQueueItem(std::int32_t requestNo) {
        PendingOrderQueue.push_back(PendingOrderItem{requestNo, false});
        return queueUpperBound();
    }
    // Back to element 0: the queue alone (when no item needs work), or both tables.
    void resetQueue() { PendingOrderQueue.assign(1, PendingOrderItem{}); }
    void resetAll() {
        OrderRequests.assign(1, OrderRequest{});
        resetQueue();
    }

    // `OrderProcessRequested` is TradeManagerState::OrderProcessRequest: the robot timer reads it
    // there, so the pipeline raises that one flag.
};

}  // namespace zentor
