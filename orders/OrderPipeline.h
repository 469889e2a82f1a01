#pragma once

// The order pipeline as the robot timer and the strategies see it: one object that owns the
// request and queue tables, the order book, the rate limiter and the broker dispatch, and answers
// the trade manager's `OrderPort`. Initiation queues; the execution pass fills on paper or works
// the broker; every fill is folded into the order book, its net position and its trade-manager
// entry at once. Everything runs on the user-interface thread.

#include "orders/ApiBridgeOrderControl.h"
#include "orders/ApiNestTrader.h"
#include "orders/ApiOrderProcess.h"
#include "orders/BrokerTable.h"
#include "orders/OrderBook.h"
#include "orders/OrderRequest.h"
#include "orders/PaperDay.h"
#include "orders/PendingExecution.h"
#include "trademanager/OrderPort.h"
#include "trademanager/TradeManagerEntry.h"

#include <QStringList>
#include <QDateTime>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace zentor {

struct TradeManagerServices;

// The lines of AtTheBrokerNow as a question's closing paragraph; empty when there are none.
QString StillAtTheBroker(const QStringList& lines);

class OrderPipeline final : public OrderPort, private OrderBookReset, private BrokerOrderCancel {
public:
    explicit OrderPipeline(const TradeManagerServices& services);
    OrderPipeline(const OrderPipeline&) = delete;
    OrderPipeline& operator=(const OrderPipeline&) = delete;

    // The login session's user and dealer and the broker account's user id; the program keeps
    // them current.
    OrderIdentity& Identity() { return identity_; }
    OrderRequestState& Requests() { return requests_; }
    const OrderRequestState& Requests() const { return requests_; }
    OrderBookState& Book() { return book_; }
    const OrderBookState& Book() const { return book_; }
    ApiOrderProcess& Process() { return process_; }
    ApiOrderBookTransitions& BookTransitions() { return transitions_; }
    ApiBridgeOrderControl& Limiter() { return limiter_; }
    ApiBridgeCommon& Broker() { return broker_; }
    OrderExecutionState& Execution() { return execution_; }
    // Links another terminal whose order book the order book's import mode reads into the
    // transitions table; null unlinks. Not owned. Nothing in the program links one by itself.
    void SetExternalOrderBook(ExternalOrderBook* terminal);
    ApiNestTrader& ExternalImport() { return nest_; }
    // The highest order number of the terminal seen so far; the import takes rows above it.
    double LastExternalOrderNo = 0;

    // OrderPort
    std::int32_t OrderInitiation(std::int32_t scripId, const QString& side, std::int32_t kind,
                                 std::int32_t initiatedBy) override;
    void PendingOrderExecute(std::int32_t mode) override;
    InitiationRefusal LastInitiationRefusal() const override { return process_.LastInitiationRefusal(); }
    void GetCancelAllPendingOrder(std::int32_t scripId, const QString& exchange) override;
    // The broker account's connect: see ApiOrderProcess::CancelQueuedHere. No broker is called.
    void CancelQueuedHere(std::int32_t scripId, const QString& exchange);
    // The broker account has just connected: a session that expired before is a new one now.
    void BrokerAccountConnected() { execution_.SessionDead = false; }
    // The broker account has just disconnected: see ApiOrderProcess::BrokerAccountDisconnected.
    void BrokerAccountDisconnected();
    // After the broker account connected: reads the broker's order book of the day and takes in this
    // system's own orders (by their tags) that no request follows, from an earlier run today: a fill
    // is booked into its scrip's net position, an order still working is followed. Returns the
    // scrips of the orders it took in, whose positions need an entry; where the book cannot be read, or this broker has none, the
    // trader is told in red.
    std::vector<std::int32_t> TakeInBrokerOrdersOfTheDay();
    // Once the taken-in scrips have their entries: each entry takes its position from the book and
    // counts the orders still working on it, so that an entry flat with an order working is held
    // for that order, not freed as flat before its fill.
    void TakenInEntriesAdded();
    // For the Quit and Disconnect questions: the orders still working at the broker (what of each
    // is not filled yet) and the positions held there, one line each with its product ("(NRML)");
    // empty when there are none.
    QStringList AtTheBrokerNow() const;
    // Why Delete All Orders may not run now, as the line that tells the trader ("Delete All Orders
    // was not run: ..."); empty when it may. Not inside a wait for the broker's answer (the call
    // holds a request of the tables), nor while an order is at the broker, on its way there or of
    // unknown fate there: forgotten, its fill would go unbooked.
    QString DeleteAllOrdersRefusal() const;

    // Keeps the paper day in the file at `path` (in the data folder): every paper fill is written
    // there as it is booked (PaperDay.h).
    void KeepPaperDayIn(const QString& path);
    // At the start of a run, the symbol master loaded: the paper fills kept for today are folded in
    // again in the order they were booked, so that the order book, the positions, the P/L rows and
    // the day's booked P/L stand where the last run of the day left them. Returns the scrips of the
    // fills taken back, whose positions need an entry. Once a run; what cannot be read is said in red.
    std::vector<std::int32_t> TakeInPaperDay();
    // For the Quit question: the positions held on paper, which the next start today takes back,
    // as its closing paragraph; empty when none is held.
    QString PaperAtQuit() const;

    // What disconnects the broker account when the broker says its session expired (the program's
    // broker desk: the account button's disconnect without its question, then this pipeline's
    // BrokerAccountDisconnected). Called after a pass, never inside one.
    void SetSessionExpiredHandler(std::function<void()> handler) { sessionExpiredHandler_ = std::move(handler); }
    // What takes the broker's orders of the day in again (the broker desk's take-in, which also
    // makes the entries): called after a pass, at most every ten seconds, while the book could not
    // be read since the connect.
    void SetBookOfTheDayHandler(std::function<void()> handler) { bookOfTheDayHandler_ = std::move(handler); }
    void CancelPendingBeforeSquareOff(const QString& exchange) override;
    // The robot's next signal or a hit of the entry's target or stop loss needs the entry: an opening
    // of the scrip still working (the rest of an order the exchange filled in part) is cancelled, its
    // fills booked. True while one still works.
    bool CancelWorkingOpenings(std::int32_t scripId) override;
    bool OpeningWorks(std::int32_t scripId, const QString& side) override;
    QString HeldProduct(std::int32_t scripId) const override { return process_.HeldProduct(scripId); }
    bool GetPrvsOrdRqstIsPending(std::int32_t scripId, std::int32_t initiationType) override;
    bool SyncOrderTransitions() override;
    std::vector<MdlTradeManager::RealisedRow> RealisedRows() override;
    QString GetApiLimitStatus(std::int32_t limiter) override;
    std::vector<OrderAtBroker> OrdersAtBroker(std::int32_t scripId) override;
    SquareOffExit LastSquareOffExit(std::int32_t scripId, const QString& side) override;
    bool ReadBookBeforeSquareOffExit(std::int32_t scripId) override;
    void LookUpUnknownOrders(std::int32_t scripId) override;

private:
    // After requests moved: the exits that ended without a fill hand their entries back what the
    // book holds, and every entry's count of working orders is brought up to date.
    void settleRequests();
    void closePaperPositionOf(std::int32_t scrip);
    void rebuildSquareOffRefusals(const std::vector<BrokerBookOrder>& book, const QString& ownStamp);
    void applyRebuiltRefusals();
    std::int32_t takeInRecord(const BrokerBookOrder& o, std::int32_t scrip, const QString& status, std::int32_t filled,
                              std::int32_t initiatedBy);
    // Folds a filled request into the book; a paper fill is kept in the paper day as well.
    void foldFill(std::int32_t requestNo);
    // The positions the book holds on paper, one opening line each at its exact average price.
    std::vector<PaperFill> heldOnPaper() const;
    PaperFill paperFillOf(const OrderRequest& r, const QString& side, std::int32_t quantity, double price) const;
    std::int32_t newRequestOf(std::int32_t scrip, const QString& client);
    void queueAgain(std::int32_t n);
    void brokerSessionExpired();
    void countExitFill(std::int32_t requestNo);
    HeldPosition heldPosition(std::int32_t scripId);
    // What the book has booked, exact in rupees: on the request's scrip and on the day, and the
    // scrip's quantity closed so far. Beside the broker's trades the day's figure is the broker's
    // alone, as on the status bar and the P/L report, and the paper closes are summed apart.
    struct BookedFigures {
        double scrip = 0;
        double day = 0;
        bool paperApart = false;
        double paperDay = 0;
        std::int64_t closedQty = 0;
    };
    BookedFigures bookedFigures(std::int32_t requestNo);
    // After a fill: the booked P/L of a fill that closed quantity, and the day's, as an event-log
    // line of its own (the terminal of an offscreen run echoes the event log), marked at the
    // square-off and on paper. The line waits for the fill's own line (`tellBookedLines`), so the
    // trader reads the close before what it booked.
    void tellBooked(std::int32_t requestNo, const BookedFigures& before);
    // Writes the booked lines waiting for their fills' lines. The execution pass runs it once it has
    // told a fill, and the pipeline once the pass is over: a fill told by no line of its own (read
    // after the cancel the trader asked for) leaves its booked line to the end of the call.
    void tellBookedLines();
    void handBackUnfilledExits();

    // OrderBookReset
    void ClearPositionsAndSummary() override;
    QString PositionProduct(std::int32_t scripId) const override;
    // BrokerOrderCancel
    CancelOutcome CancelAtBroker(const OrderRequest& request) override;
    bool ReadAfterCancel(std::int32_t requestNo) override;

    const TradeManagerServices& services_;
    OrderIdentity identity_;
    OrderRequestState requests_;
    OrderExecutionState execution_;
    OrderBookState book_;
    ApiLimitConfig limits_;
    ApiBridgeOrderControl limiter_;
    ApiBridgeCommon broker_;
    ApiOrderBookTransitions transitions_;
    ApiOrderProcess process_;
    PendingOrderExecution executionPass_;
    ApiNestTrader nest_;
    ExternalOrderBook* external_ = nullptr;
    std::function<void()> sessionExpiredHandler_;
    std::function<void()> bookOfTheDayHandler_;
    QDateTime lastBookOfTheDayTry_;
    std::optional<PaperDay> paperDay_;
    bool paperDayTakenIn_ = false;
    bool wholeBookToldUnread_ = false;  // the red line of a whole book unread stands
    // The square-off's refusals an earlier run of the day left, by scrip, until its entry takes them.
    std::map<std::int32_t, TradeManagerEntry::SquareOffRefusals> rebuiltRefusals_;
    struct BookedLine {
        QString text;
        std::uint32_t colour = 0;
    };
    std::vector<BookedLine> bookedLines_;  // booked lines waiting for their fills' lines
};

}  // namespace zentor
