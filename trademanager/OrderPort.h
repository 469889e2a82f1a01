#pragma once

// What the trade-manager engine and the robot timer need of the order pipeline. The pipeline
// implements this face; the engine never reaches into the order tables itself, and tests stand in
// a recording implementation. Everything is called on the user-interface thread.

#include "trademanager/MdlTradeManagerProfitAndLoss.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace zentor {

// The kinds of an order initiation (`OrderRequest.InitiationType` of a queued request).
namespace OrderKinds {
inline constexpr std::int32_t Entry = 1;
inline constexpr std::int32_t Exit = 2;
inline constexpr std::int32_t PartialExit = 3;
inline constexpr std::int32_t Average = 4;
inline constexpr std::int32_t Reverse = 5;
inline constexpr std::int32_t FromPosition = 6;
}  // namespace OrderKinds

// Who asked for an order.
namespace OrderInitiators {
inline constexpr std::int32_t System = 1;
inline constexpr std::int32_t Customer = 2;
}  // namespace OrderInitiators

// How the pending requests are worked: filled at once on paper, or sent to the broker.
namespace PendingModes {
inline constexpr std::int32_t Paper = 1;
inline constexpr std::int32_t Live = 2;
}  // namespace PendingModes

// An order made for the broker that still works there, or whose fate there is unknown.
struct OrderAtBroker {
    QString Name;              // "order 2612140000003 (SELL NIFTY26DECFUT 50)"
    bool FateUnknown = false;  // no read can tell whether it filled (its answer was lost, its session expired)
};

// What became of the square-off's last exit of a position that the broker saw (one lost on its way
// after it and found not placed is passed over); NotSent when none reached the broker
// (OrderPort::LastSquareOffExit).
enum class SquareOffExitFate {
    None,              // no order was made
    NotSent,           // it never reached the broker (queued, cancelled before the broker took it)
    Refused,           // the broker refused it, at its placement or after
    WorkingAtClose,    // the broker took it, and it had not filled whole when the market closed
    CancelledAsStale,  // the broker took it; it worked unfilled and was cancelled before the close (here, or by the broker)
};

// That exit's fate, and the broker's words where it refused it.
struct SquareOffExit {
    SquareOffExitFate Fate = SquareOffExitFate::None;
    QString RefusedFor;
};

// Why the last order initiation queued nothing (OrderPort::LastInitiationRefusal). One click of the
// trader gets one line with one reason: the pipeline's own where it wrote one, else the reason it
// knows, never one read off the entry by its caller.
struct InitiationRefusal {
    // A line of the pipeline's own told the trader why: nothing more is to be said.
    bool Told = false;
    // Else what held the order back, where the pipeline knows it ("an order of it is still
    // working"); empty where it does not.
    QString Reason;
};

class OrderPort {
public:
    virtual ~OrderPort() = default;

    // ApiOrderProcess.OrderInitiation: queues a "PENDING" request for the entry that holds the
    // scrip; the pipeline decides the quantity from the entry. The number of the queued request,
    // or 0 when nothing was queued (the entry is stopped, the kind does not apply to its position,
    // or the call failed). A caller that marks a position closed does so only on a queued exit.
    virtual std::int32_t OrderInitiation(std::int32_t scripId, const QString& side, std::int32_t kind,
                                         std::int32_t initiatedBy) = 0;

    // Why the last OrderInitiation queued nothing. A port that keeps no reasons told nothing and
    // knows none.
    virtual InitiationRefusal LastInitiationRefusal() const { return {}; }

    // ApiOrderProcess.PendingOrderExecute: one pass over the queue in PendingModes::Paper or Live.
    virtual void PendingOrderExecute(std::int32_t mode) = 0;

    // ApiOrderProcess.GetCancelAllPendingOrder: every waiting request ("PENDING" or "PROCESS") of
    // the scrip (non-zero id) or of the exchange (non-empty text), or every waiting request when
    // both are empty, becomes "CANCELED" locally.
    virtual void GetCancelAllPendingOrder(std::int32_t scripId, const QString& exchange) = 0;

    // The cancel that comes before a square-off of the exchange (the stop time and the day limits,
    // repeated while positions remain): every waiting request of the exchange made before the
    // day's square-off began is cancelled, exits too (one the broker holds is withdrawn there and
    // read until its final record books what it filled). The square-off then sends one exit of
    // what the broker holds once nothing of the entry works; the exits it made itself are left to
    // work when it repeats.
    virtual void CancelPendingBeforeSquareOff(const QString& exchange) = 0;

    // The orders of the scrip still working that open or add to its position (the rest of an order
    // the exchange filled in part) are cancelled, their fills booked; true while one still works.
    // A port without a broker has none to cancel.
    virtual bool CancelWorkingOpenings(std::int32_t scripId) {
        (void)scripId;
        return false;
    }

    // An order of the scrip that opens or adds on `side` (an opening, an addition, or one taken in from
    // the broker's book on that side) still works, or its fate at the broker is unknown.
    virtual bool OpeningWorks(std::int32_t scripId, const QString& side) {
        (void)scripId;
        (void)side;
        return false;
    }

    // The product an order of the scrip made now goes with when it is not the trading settings':
    // that of the position the scrip holds, or, while the book reads flat, that of its order still
    // working. Empty when the order takes the settings' product. What the manual order bar shows.
    virtual QString HeldProduct(std::int32_t scripId) const {
        (void)scripId;
        return {};
    }

    // ApiOrderProcess.GetPrvsOrdRqstIsPending: a request of the scrip with that initiation type is
    // waiting ("PENDING" or "PROCESS" with its queue item active).
    virtual bool GetPrvsOrdRqstIsPending(std::int32_t scripId, std::int32_t initiationType) = 0;

    // ApiOrderBookTransitions.SyncOrderTransitions: true when a request was added.
    virtual bool SyncOrderTransitions() = 0;

    // The realised profit-and-loss rows (`PLReports` 1 to n, in order), each with the fields of
    // its linked request, for the booked figures.
    virtual std::vector<MdlTradeManager::RealisedRow> RealisedRows() = 0;

    // ApiBridgeOrderControl.GetApiLimitStatus: the rate limiter's status text of limiter n.
    virtual QString GetApiLimitStatus(std::int32_t limiter) = 0;

    // The scrip's orders made for the broker that work there or whose fate there is unknown, so
    // that a position left open can be named with what may still change it.
    virtual std::vector<OrderAtBroker> OrdersAtBroker(std::int32_t scripId) {
        (void)scripId;
        return {};
    }

    // What became of the newest order (`side`) of the scrip made for the broker since the exchange's
    // square-off of the day began, one that filled whole aside: the square-off's red line at the
    // close says what happened to it.
    virtual SquareOffExit LastSquareOffExit(std::int32_t scripId, const QString& side) {
        (void)scripId;
        (void)side;
        return {};
    }

    // Before the square-off's exit of the scrip goes again: the broker's order book of the day is
    // read, and an order of the same contract and product that this system did not place (the
    // trader's own, at the broker) is taken in and followed, its fills booked, so that the exit is
    // sized on what the broker then holds. False when that book could not be read: what the trader
    // did there is not known. A port without a broker's book has nothing to read.
    virtual bool ReadBookBeforeSquareOffExit(std::int32_t scripId) {
        (void)scripId;
        return true;
    }

    // Before the square-off decides on the scrip while an order of it is of unknown fate (its
    // placement's answer lost): the broker's order book is read for that order now, and what it
    // shows is taken, so that the square-off acts on what the broker holds rather than on the order
    // pass's last read, which may have failed a moment ago while the next comes only after the close.
    virtual void LookUpUnknownOrders(std::int32_t scripId) { (void)scripId; }
};

}  // namespace zentor
