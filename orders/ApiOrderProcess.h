#pragma once

// Order initiation and the housekeeping of the order queue. Every order of the system enters the
// pipeline through `OrderInitiation`: it appends one request, fills it from the scrip's
// trade-manager entry, decides its quantity and initiation type from the entry's quantity and open
// position, and queues it as "PENDING". It sends nothing; the pending-order execution works the
// queue on the robot timer's tick, which initiation hurries by raising the order-step request.
// Everything runs on the user-interface thread.

#include "orders/BrokerBridge.h"
#include "orders/OrderRequest.h"
#include "platform/DateTime.h"
#include "trademanager/OrderPort.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>

namespace zentor {

class MdlServerClock;
struct TradeManagerServices;
struct TradeManagerEntry;

// Who places the orders. The program object keeps it current: the login session's user and
// dealer, and the broker account's user id while a broker session stands.
struct OrderIdentity {
    QString UserName;
    QString DealerId;
    QString BrokerUserId;
};

// A request made `now` (the program's clock): stamped and dated, placed by the identity's user and
// dealer for `client` (its client and account).
void StampNewRequest(OrderRequest& request, dt::OleDate now, const OrderIdentity& identity, const QString& client);
// A contract's strike as a request carries it: the number in its shortest form, "0" for none.
QString NormalisedStrike(const QString& strike);

// The broker's side of cancelling a request the broker holds ("PROCESS" with its order number).
class BrokerOrderCancel {
public:
    virtual ~BrokerOrderCancel() = default;
    // Cancelled only when the broker confirmed that it cancelled the order.
    virtual CancelOutcome CancelAtBroker(const OrderRequest& request) = 0;
    // Right after the broker confirmed a cancel: reads the order's final status, so a part filled
    // before the cancel is booked. False when it could not be read; the request is then cancelled.
    virtual bool ReadAfterCancel(std::int32_t requestNo) {
        (void)requestNo;
        return false;
    }
};

// What deleting all orders needs of the order book: the net positions and the profit-and-loss rows
// cut back to element 0, and the entries' positions copied from the emptied book (the summary).
class OrderBookReset {
public:
    virtual ~OrderBookReset() = default;
    virtual void ClearPositionsAndSummary() = 0;
    // The product of the open position of the scrip (the product its opening order was sent with);
    // empty when the scrip holds none.
    virtual QString PositionProduct(std::int32_t scripId) const {
        (void)scripId;
        return {};
    }
};

// The product and order type the trading settings give the orders of an exchange (an NFO index
// option has its own pair); empty for another exchange.
struct OrderDefaults {
    QString ProductType;
    QString OrderType;
};
struct RobotSettings;
OrderDefaults OrderDefaultsOf(const RobotSettings& settings, const QString& exchange, const QString& instName);

class ApiOrderProcess {
public:
    // `brokerCancel` may be null: no bridge can cancel, so requests at the broker stay waiting.
    ApiOrderProcess(OrderRequestState& orders, const TradeManagerServices& services,
                    const OrderIdentity& identity, OrderBookReset& orderBook,
                    BrokerOrderCancel* brokerCancel = nullptr)
        : orders_(orders),
          services_(services),
          identity_(identity),
          orderBook_(orderBook),
          brokerCancel_(brokerCancel) {}

    // Queues a "PENDING" request of `kind` (OrderKinds) for the entry that holds the scrip. The
    // number of the queued request, or 0 when nothing was queued (the entry is stopped or missing,
    // the kind does not apply to its position, or the call failed).
    std::int32_t OrderInitiation(std::int32_t scripId, const QString& side, std::int32_t kind,
                                 std::int32_t initiatedBy);
    // Why the last OrderInitiation queued nothing (OrderPort::LastInitiationRefusal). A refusal of
    // the trader's order is written to the event log at every click; one the robot repeats every
    // second, once per reason.
    const InitiationRefusal& LastInitiationRefusal() const { return lastRefusal_; }

    // A request of the scrip with that initiation type is waiting ("PENDING" or "PROCESS" with its
    // queue item active). Only requests of the trading in force count: a broker request left from
    // before a disconnect does not hold back the scrip's paper orders, nor a paper request the
    // broker's.
    bool GetPrvsOrdRqstIsPending(std::int32_t scripId, std::int32_t initiationType);

    // The waiting request of the scrip that takes quantity off its position (Exit, PartialExit or
    // Reverse), of whichever trading; null when there is none.
    const OrderRequest* WorkingExit(std::int32_t scripId) const;
    // An order of the scrip still working, pending or of unknown fate; nullptr when none.
    const OrderRequest* WorkingOrderOf(std::int32_t scripId) const;
    // The product an order of the scrip made now takes instead of the settings' (OrderPort::HeldProduct).
    QString HeldProduct(std::int32_t scripId) const;

    // The request of the scrip whose state at the broker is unknown (its answer was lost and the
    // broker's book could not tell); null when there is none.
    const OrderRequest* UnknownOrder(std::int32_t scripId) const;

    // Counts into every entry's `WorkingOrders` the waiting requests of its scrip.
    void MarkWorkingOrders();

    // Cancels the waiting requests of the scrip (non-zero id) or of the exchange (non-empty text),
    // or all of them when both are empty. A "PENDING" request never reached the broker and is
    // cancelled here. One the broker holds is withdrawn at the broker and becomes "CANCELED" only
    // when the broker confirms; when it cannot be withdrawn (the broker refused, its bridge cannot
    // cancel, or there is no order number to name it by) it stays "PROCESS", read until the broker
    // gives its final status, and the trader is told once in the event log.
    void GetCancelAllPendingOrder(std::int32_t scripId, const QString& exchange);
    // The connect's cancel of the waiting requests, chosen as above: only those that never left this
    // program (queued, not on their way) are cancelled, here. An order the broker holds, or may hold,
    // is no one's to cancel at a connect: it is read and followed to its end.
    void CancelQueuedHere(std::int32_t scripId, const QString& exchange);

    // After the broker account has disconnected: the broker requests that were never taken are
    // cancelled here (they can no longer be sent, and a connect would cancel them), and the trader
    // is told of each order the broker still holds, which is read on until it is final.
    void BrokerAccountDisconnected();

    // Before a square-off of the exchange: every waiting request of the exchange made before the
    // day's square-off began is cancelled as above, exits too: an exit sized for a position that has
    // changed since (a part of it or of another order filled) would leave the broker holding a
    // remainder, or turn the position round. Its part is booked, and the square-off sends one exit
    // of what the broker then holds once nothing of the entry works. Whatever would open a position
    // goes whenever it was made; the exits the square-off made itself are left to work when it
    // repeats.
    void CancelBeforeSquareOff(const QString& exchange);
    // The server clock's stamp (yyyymmddhhmmss) at which the exchange's square-off of the server
    // clock's day began, or 0 when it has not begun.
    double SquareOffBegan(const QString& exchange) const;
    // Cancels the waiting requests of the scrip that open or add to its position (Entry, Average), as
    // above: one the broker holds is withdrawn there and its part filled is booked. True while one of
    // them still works (its cancel not confirmed, or its fate unknown).
    bool CancelWorkingOpenings(std::int32_t scripId);
    // An order of the scrip that opens or adds on `side` still waits (see OrderPort::OpeningWorks).
    bool OpeningWorks(std::int32_t scripId, const QString& side) const;
    // The trader's EXIT means flat: every waiting request of the scrip is cancelled first, as above,
    // its part booked. Whatever still works afterwards (a cancel the broker refused or has not
    // answered) holds the trader's exit back in the queue (`OrderRequest::WaitsForScripOrders`).
    void CancelBeforeTradersExit(std::int32_t scripId);
    // Asks again for the cancels this system's request limiter held back, and asks for the ones
    // asked while the placement was on its way, of requests the broker now holds.
    void RetryCancelsHeldByLimit();

    // Cuts the requests, the queue, the net positions and the P/L rows back to element 0.
    void DeleteAllOrders();

    // The type the chart order manager asks for next on entry `tradeManagerId`: 1 Entry when flat,
    // 4 Average when the open quantity is at most the entry's quantity, 3 PartialExit when larger.
    // Failures (an id outside the table) travel to the caller.
    std::int16_t GetNextInitiationType(std::int32_t tradeManagerId) const;

    // The initiation type of an order of `newSide` and `newQty` on an open position.
    static std::int16_t GetOrderInitiationType(std::int32_t openQty, const QString& openSide,
                                               const QString& newSide, std::int32_t newQty);
    // A positive quantity that is a whole number of lots. A lot size of 0 fails with
    // "Division by zero".
    static bool IsLotMultiple(std::int32_t quantity, std::int32_t lotSize);

private:
    std::int32_t initiate(std::int32_t scripId, const QString& side, std::int32_t kind,
                          std::int32_t initiatedBy);
    bool isWaiting(const PendingOrderItem& item) const;
    void cancelAtBroker(OrderRequest& request);
    QString describe(const OrderRequest& request) const;
    void cancelWaiting(const QString& procedure, const std::function<bool(const OrderRequest&)>& chosen);
    void reject(const QString& text) const;
    void rejectOnce(TradeManagerEntry& entry, const QString& reason, const QString& text,
                    std::int32_t initiatedBy) const;
    // A waiting request of the scrip on `side`; null when there is none.
    const OrderRequest* workingOnSide(std::int32_t scripId, const QString& side) const;

    OrderRequestState& orders_;
    const TradeManagerServices& services_;
    const OrderIdentity& identity_;
    OrderBookReset& orderBook_;
    BrokerOrderCancel* brokerCancel_;
    // The server clock's stamp at which each exchange's square-off of a day began ("NFO/20261214").
    std::map<QString, double> squareOffBegan_;
    // Why the last initiation queued nothing; written by the refusals.
    mutable InitiationRefusal lastRefusal_;
};

}  // namespace zentor
