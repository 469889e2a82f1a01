#pragma once

// The execution step of the order pipeline: once a second the robot timer works the queue of
// order requests. In paper trading a request is filled at once; in live trading it is sent to the
// broker through the dispatch, and its status is read back in the same pass and, while the broker
// still holds it open, on every later pass until the broker gives a final status. A request the
// broker accepted is never placed a second time. Everything runs on the user-interface thread.

#include "orders/BrokerBridge.h"
#include "orders/OrderRequest.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zentor {

class ApiBridgeCommon;
class ApiBridgeOrderControl;
struct TradeManagerServices;
struct TradeManagerEntry;

// Program-wide values of the execution step; the program object owns the one instance.
struct OrderExecutionState {
    std::int32_t OrderRequestSequence = 0;  // one per queue item handled; its text is the order remark
    bool OrderQueueBusy = false;            // the queue holds requests that still need work
    bool OrderSendInProgress = false;       // a broker send is under way
    // The broker answered that its session expired: the pass stopped sending, and the pipeline
    // hands the account's disconnect to the program once the pass is over.
    bool SessionExpired = false;
    // The broker's session expired and no connect has come since: every call would be refused, so
    // the orders the broker holds are read again only after the next connect.
    bool SessionDead = false;
    // Starts every tag this run gives its placements: the day and the time the pipeline was made,
    // so that a tag never names another run's order, today or another day.
    QString RunTag;
};

// `PendingOrderExecute` modes.
namespace ExecutionModes {
inline constexpr std::int32_t Paper = 1;
inline constexpr std::int32_t Live = 2;
}  // namespace ExecutionModes

// What the broker's order book of the day, as read, says of the placement of request `r` whose
// answer was lost. Found: `record` is the placement. Unknown: the book cannot tell (a request without
// a tag, or a record that would be it but for a quantity that could not be read exactly). NotFound:
// the broker did not take it. `heldElsewhere` tells an order number another request follows.
struct PlacementMatch {
    PlacementLookup outcome = PlacementLookup::NotFound;
    const BrokerBookOrder* record = nullptr;
};
PlacementMatch MatchPlacement(const OrderRequest& r, const std::vector<BrokerBookOrder>& book,
                              const std::function<bool(double orderNo)>& heldElsewhere);

// How the line that tells of an order found in the broker's book goes on after its number, by what
// its record there says: "; it is followed" while it works, else how it ended (", which the broker
// has filled", ", which the broker cancelled with 50 filled", ", which the broker refused with
// nothing filled").
QString FoundRecordTail(const BrokerBookOrder& record);
// Whether a record of the broker's book says the order has ended there.
bool RecordHasEnded(const BrokerBookOrder& record);

class PendingOrderExecution {
public:
    // `bookFill` folds a just-completed request into the order book, its net position and its
    // trade-manager entry (the order book's fill mode). `fillTold` runs once the event log has told
    // a fill, so that what the fill booked is told after it.
    PendingOrderExecution(OrderRequestState& orders, OrderExecutionState& execution,
                          const TradeManagerServices& services, ApiBridgeOrderControl& limiter,
                          ApiBridgeCommon& broker, std::function<void(std::int32_t requestNo)> bookFill,
                          std::function<void()> fillTold = {});

    void PendingOrderExecute(std::int32_t mode);
    void OrderExecuteProcess(std::int32_t mode);
    // Reads the final status of an order the broker has just confirmed cancelled, so a part it
    // filled before is booked at once. False when the broker did not answer for the order.
    bool ReadAfterCancel(std::int32_t requestNo);
    // The broker's session expired: no read reaches the orders it holds until the next connect.
    // Each is followed no more ("UNKNOWN", read again after the next connect), and the trader is
    // told in red that its fate is unknown.
    void SessionLost();
    // A record of the broker's book of the day (read at a connect) for the order request
    // `requestNo` follows. Where the record has ended and the request still waits for the reads,
    // its end is taken at once: a read of the order may not answer again before the day ends.
    // Where it shows fills of an order a read ended before without them (refused, cancelled), they
    // are booked and the trader is told in red. False when the record changes nothing.
    bool TakeBookRecord(std::int32_t requestNo, const BrokerBookOrder& record);
    // Looks up now, in the broker's order book, each placement of the scrip whose answer was lost and
    // whose fate is still unknown, as the pass does; found, it is followed and what it filled booked.
    void LookUpLostPlacementsOf(std::int32_t scripId, std::int32_t mode);

    // How many times in a row the broker may refuse a placement for its request limit before the
    // order is given up (marked "FAILURE", the trader told in red). One refusal per pass, a pass a
    // second: about a minute, long enough for a broker's per-second and per-minute windows to pass.
    static constexpr std::int32_t RateLimitRefusalLimit = 60;
    // How many status reads in a row may fail, while the broker account is disconnected, before an
    // order the broker holds is no longer followed (the trader told); a connect follows it again.
    static constexpr std::int32_t DisconnectedReadLimit = 30;

private:
    // False ends the pass.
    bool paperFill(std::int32_t requestNo, TradeManagerEntry& entry);
    bool unknownOfScrip(std::int32_t scripId) const;
    // The trader's exit `requestNo` queued while other orders of its scrip still worked: false while
    // one made before it still works; then it is sized on what the entry holds, or cancelled here
    // when nothing it would close is held any more (true: it goes on to be sent).
    bool traderExitReady(std::int32_t requestNo);
    // A robot's order that would open or enlarge a position, of an entry whose trading has stopped
    // (the target, stop-loss or stage count, failed requests, or the day's limits).
    bool stoppedForOpenings(const OrderRequest& r, const TradeManagerEntry& entry) const;
    // False ends the pass.
    bool liveSend(std::int32_t requestNo, std::int32_t entryIndex, TradeManagerEntry& entry,
                  const InstrumentDetails& instrument, const QString& orderType);
    void rateLimited(std::int32_t requestNo);
    // The broker's session expired on a call for the request: sending stops; true when it did.
    bool sessionExpired(const QString& call);
    // `found` holds the broker's record of the placement when it is Found.
    PlacementLookup lookUpPlacement(std::int32_t requestNo, std::optional<BrokerBookOrder>& found);
    // A placement just found in the broker's book: a record that has ended there is the broker's
    // final word at once; one still working is read.
    void followFound(std::int32_t requestNo, std::int32_t entryIndex, TradeManagerEntry& entry,
                     const InstrumentDetails& instrument, const BrokerBookOrder& found);
    bool heldByAnother(std::int32_t requestNo, double orderNo) const;
    void unknownAtBroker(std::int32_t requestNo, bool bookRead = false);
    // A lost placement may still be on its way to the broker: the book is not trusted to say it is
    // missing until this long after the answer was lost.
    static constexpr qint64 kLostPlacementSettleSeconds = 30;
    bool mayStillArrive(OrderRequest& r) const;
    void lookUpAgain(std::int32_t requestNo, std::int32_t entryIndex, TradeManagerEntry& entry,
                     const InstrumentDetails& instrument);
    // How often the broker's book is read again for a placement called not placed.
    static constexpr qint64 kNotPlacedLookUpSeconds = 60;
    void lookUpNotPlaced(std::int32_t requestNo, std::int32_t entryIndex, TradeManagerEntry& entry,
                         const InstrumentDetails& instrument);
    void pollHeldOrder(std::int32_t requestNo, std::int32_t entryIndex, TradeManagerEntry& entry,
                       const InstrumentDetails& instrument, std::int32_t mode);
    // Reads the broker's status of an order it holds and books what it says. `matched` tells
    // whether the answer was for this order.
    bool readStatus(std::int32_t requestNo, TradeManagerEntry& entry, const InstrumentDetails& instrument,
                    const QString& orderNo, bool& matched);
    // What the broker says of an order, by a read of it or by its record in the broker's book.
    struct RecordRead {
        QString status;  // "COMPLETE", "CANCELED", "REJECTED"; empty while it works
        QString brokerStatus;  // as the broker words it ("OPEN", "TRIGGER PENDING", "VALIDATION PENDING")
        bool agrees = false;  // the record is of the order asked for (contract, side, product, quantity)
        double number = 0;
        std::int32_t filled = 0;
        std::optional<double> avgPrice;
        QString rejectReason;
    };
    static RecordRead readOfBookRecord(const BrokerBookOrder& record, double number);
    // Books what the broker says of the order; true when it filled whole.
    bool takeRecord(std::int32_t requestNo, TradeManagerEntry& entry, const RecordRead& read);
    void tellFilledWhileDisconnected(std::int32_t requestNo, const TradeManagerEntry& entry);
    // A read of the broker showed the order in `brokerStatus`, working or filled: where the broker
    // took it past its checks, it accepts orders of the account (TradeManagerState::BrokerAcceptances),
    // counted once per order.
    void noteAccepted(OrderRequest& r, const QString& brokerStatus);
    void outcomeLines(std::int32_t requestNo, std::int32_t entryIndex, const TradeManagerEntry& entry,
                      bool result, bool matched);
    std::int32_t attemptLimit() const;
    QString stamp() const;
    // The event log has just told a fill.
    void fillTold() const;

    OrderRequestState& orders_;
    OrderExecutionState& execution_;
    const TradeManagerServices& services_;
    ApiBridgeOrderControl& limiter_;
    ApiBridgeCommon& broker_;
    std::function<void(std::int32_t)> bookFill_;
    std::function<void()> fillTold_;
};

}  // namespace zentor
