#include "orders/OrderPipeline.h"

#include "base/EventLog.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/DateTime.h"
#include "marketdata/MdlServerClock.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <utility>
#include "orders/ExitCounting.h"
#include "orders/OrderTags.h"
#include "orders/RequestStatus.h"
#include "trademanager/AutoSquareOff.h"
#include "trademanager/HeldAtQuit.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"

namespace zentor {

OrderPipeline::OrderPipeline(const TradeManagerServices& services)
    : services_(services),
      limits_(ApiLimitConfig::FromSettings(services.settings)),
      limiter_(services.clock, limits_),
      broker_(limiter_, services.eventLog, services.errorLogs, services.clock),
      transitions_(services, requests_, book_, identity_.UserName, identity_.DealerId),
      process_(requests_, services, identity_, *this, this),
      executionPass_(requests_, execution_, services, limiter_, broker_,
                     [this](std::int32_t requestNo) {
                         countExitFill(requestNo);
                         const BookedFigures before = bookedFigures(requestNo);
                         foldFill(requestNo);
                         tellBooked(requestNo, before);
                     },
                     [this] { tellBookedLines(); }),
      nest_(services, book_, transitions_) {
    broker_.LoadBrokerTable();
    execution_.RunTag = RunTagOf(services.clock.now());
}

void OrderPipeline::SetExternalOrderBook(ExternalOrderBook* terminal) {
    external_ = terminal;
    if (!terminal) {
        transitions_.SetExternalImport({});
        return;
    }
    transitions_.SetExternalImport([this] {
        if (external_) nest_.CopyNestOrderbookTransitions(*external_, LastExternalOrderNo, 2);
    });
}

std::int32_t OrderPipeline::OrderInitiation(std::int32_t scripId, const QString& side, std::int32_t kind,
                                            std::int32_t initiatedBy) {
    QString sideNow = side;
    // The trader's EXIT means flat: the scrip's orders still working (the rest of an order that
    // closes or adds, an exit of the robot's) are cancelled first and their fills booked, so that
    // the exit is of what the broker then holds and nothing works beside it to turn or reopen the
    // position. The side is the one that closes what the book then holds, whatever side was shown:
    // it may have been cleared while an exit worked, or read off a position that the cancelled
    // orders' fills have since turned round (sent as shown, it would double the new position).
    const std::int32_t t = MdlTradeManager::GetTradeManagerIndex(services_.state, scripId);
    if (kind == OrderKinds::Exit && initiatedBy == OrderInitiators::Customer && t > 0 &&
        services_.state.at(t).NetQty > 0) {
        process_.CancelBeforeTradersExit(scripId);
        settleRequests();
        if (execution_.SessionExpired) brokerSessionExpired();
        const TradeManagerEntry& e = services_.state.at(t);
        if (e.NetQty > 0 && e.BookSide == QLatin1String("BUY")) sideNow = QStringLiteral("SELL");
        if (e.NetQty > 0 && e.BookSide == QLatin1String("SELL")) sideNow = QStringLiteral("BUY");
    }
    // What the robot's exit is sent to close, read before the request joins the queue.
    const HeldPosition held = heldPosition(scripId);
    const std::int32_t n = process_.OrderInitiation(scripId, sideNow, kind, initiatedBy);
    if (n > 0) {
        OrderRequest& r = requests_.request(n);
        if (r.InitiationType == OrderKinds::Exit && r.InitiatedBy == OrderInitiators::System) r.Closes = held;
    }
    settleRequests();
    return n;
}

HeldPosition OrderPipeline::heldPosition(std::int32_t scripId) {
    const std::int32_t p = transitions_.FindNetPosition(scripId);
    if (p < 1) return {};
    const NetPosition& pos = book_.NetPositions[static_cast<std::size_t>(p)];
    return {pos.BuySell, pos.NetQty, pos.AvgPrice, pos.BeganWith};
}

void OrderPipeline::PendingOrderExecute(std::int32_t mode) {
    // The limits are the trading settings in force: a change applies from the next pass.
    limits_ = ApiLimitConfig::FromSettings(services_.settings);
    executionPass_.PendingOrderExecute(mode);
    tellBookedLines();
    // A cancel the request limit held back goes again once the limit has room.
    if (limiter_.GetOrderRateStatus(1) == QLatin1String("SUCCESS") && !execution_.SessionExpired)
        process_.RetryCancelsHeldByLimit();
    settleRequests();
    if (execution_.SessionExpired) brokerSessionExpired();
    // The book of the day that could not be read at the connect is read again until it answers.
    if (services_.state.BrokerBookUnread.any() && services_.state.LiveTradingInForce() && bookOfTheDayHandler_) {
        const QDateTime now = services_.clock.now();
        if (!lastBookOfTheDayTry_.isValid() || lastBookOfTheDayTry_.secsTo(now) >= 10 || now < lastBookOfTheDayTry_) {
            lastBookOfTheDayTry_ = now;
            bookOfTheDayHandler_();
        }
    }
}

// The broker refused a call because its session expired: every later call would be refused too. The
// trader hears it in the broker's words, and the account is disconnected as the account button does
// it (the positions left at the broker listed), so that the trader connects again.
void OrderPipeline::brokerSessionExpired() {
    execution_.SessionExpired = false;
    executionPass_.SessionLost();
    settleRequests();
    if (!services_.state.LiveTradingInForce()) return;
    // The broker's own words are in the line its bridge logged ("Err-Api: ..."); a last order's
    // reject reason here would be another order's.
    services_.eventLog.LogEvent(QStringLiteral("The broker's session has expired: no order is sent until the "
                                               "broker account is connected again."),
                                0x0000FFu);
    if (sessionExpiredHandler_) sessionExpiredHandler_();
}

void OrderPipeline::GetCancelAllPendingOrder(std::int32_t scripId, const QString& exchange) {
    process_.GetCancelAllPendingOrder(scripId, exchange);
    settleRequests();
    if (execution_.SessionExpired) brokerSessionExpired();
}

void OrderPipeline::CancelQueuedHere(std::int32_t scripId, const QString& exchange) {
    process_.CancelQueuedHere(scripId, exchange);
    settleRequests();
}

bool OrderPipeline::CancelWorkingOpenings(std::int32_t scripId) {
    const bool working = process_.CancelWorkingOpenings(scripId);
    settleRequests();
    if (execution_.SessionExpired) brokerSessionExpired();
    return working;
}

bool OrderPipeline::OpeningWorks(std::int32_t scripId, const QString& side) {
    return process_.OpeningWorks(scripId, side);
}

void OrderPipeline::BrokerAccountDisconnected() {
    services_.state.BrokerBookUnread.clear();
    process_.BrokerAccountDisconnected();
    settleRequests();
}

void OrderPipeline::CancelPendingBeforeSquareOff(const QString& exchange) {
    process_.CancelBeforeSquareOff(exchange);
    settleRequests();
    if (execution_.SessionExpired) brokerSessionExpired();
}

// The robot's exit counts as a target, stop-loss or neutral exit at its first fill, measured on the
// position it was made to close: the book may have moved on by the time its fill is read (an order
// sent beside it, read filled first). One exit of a position counts once, however many orders it
// took: the remainder sent after the broker filled a part and cancelled the rest is the same exit.
// The square-off's exit is no hit at all.
void OrderPipeline::countExitFill(std::int32_t requestNo) {
    try {
        OrderRequest& r = requests_.request(requestNo);
        if (r.ExitCounted || r.InitiationType != OrderKinds::Exit || r.InitiatedBy != OrderInitiators::System)
            return;
        if (BookedQuantity(r) <= r.FoldedQty) return;
        r.ExitCounted = true;
        if (r.ExitCause == ExitCauses::SquareOff) return;
        const std::int32_t t = MdlTradeManager::GetTradeManagerIndex(services_.state, r.ScripID);
        if (t < 1) return;
        TradeManagerEntry& e = services_.state.at(t);
        // An exit made before this run (taken back from the day's book) was not seen made: the book's
        // position now stands for the one it closes.
        const HeldPosition closed = r.Closes.Qty > 0 ? r.Closes : heldPosition(r.ScripID);
        if (closed.BeganWith != 0 && e.ExitCountedFor == closed.BeganWith) return;
        e.ExitCountedFor = closed.BeganWith;
        CountExitFill(services_, t, r.OrderPrice, r.ExitCause, &closed);
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("countExitFill"), error.description(), error.number());
    }
}

OrderPipeline::BookedFigures OrderPipeline::bookedFigures(std::int32_t requestNo) {
    BookedFigures figures;
    const std::int32_t scripId = requests_.request(requestNo).ScripID;
    for (const MdlTradeManager::RealisedRow& row : transitions_.RealisedRows()) {
        if (!row.HasRequest) continue;
        const double m = row.LotMultiplier;
        const double pl = m * row.SellQty * row.SellAvgPrice - m * row.BuyQty * row.BuyAvgPrice;
        if (row.Paper) {
            figures.paperApart = true;
            figures.paperDay += pl;
        } else {
            figures.day += pl;
        }
        if (row.ScripID != scripId) continue;
        figures.scrip += pl;
        figures.closedQty += static_cast<std::int64_t>(row.BuyQty) + row.SellQty;
    }
    return figures;
}

void OrderPipeline::tellBooked(std::int32_t requestNo, const BookedFigures& before) {
    try {
        const BookedFigures after = bookedFigures(requestNo);
        // A fill read after a later order's, which the broker filled first, is folded in the broker's
        // order: what the later fill was told to book is booked again, and the trader reads the
        // scrip's whole booked P/L as it now stands.
        const bool refolded = transitions_.LastFoldRefolded() &&
                              (after.closedQty != before.closedQty || after.scrip != before.scrip);
        // Only a fill that closed quantity books anything: an opening or an addition says nothing.
        if (after.closedQty <= before.closedQty && !refolded) return;
        const OrderRequest& r = requests_.request(requestNo);
        const auto rupees = [](double value) { return QString::number(basic::roundHalfEven(value, 2), 'f', 2); };
        const double booked = refolded ? after.scrip : after.scrip - before.scrip;
        const QString head = r.InitiationType == OrderKinds::Exit && r.ExitCause == ExitCauses::SquareOff
                                 ? QStringLiteral("Square-off: ")
                                 : QString();
        const QString paper =
            r.MadeInState != TradingStates::Live ? QStringLiteral(" (paper)") : QString();
        const RobotSettings& settings = services_.settings;
        const auto colour = static_cast<std::uint32_t>(booked < 0 ? settings.NegativeTextColor
                                                                  : settings.PositiveTextColor);
        bookedLines_.push_back({head + r.TradingSymbol + QStringLiteral(" booked P/L ") + rupees(booked) + paper +
                                    (refolded ? QStringLiteral(" in all, its fills taken in the order the broker "
                                                               "filled them")
                                              : QString()) +
                                    QStringLiteral(" | the day's booked P/L ") + rupees(after.day) +
                                    (after.paperApart ? QStringLiteral(" | on paper apart ") + rupees(after.paperDay)
                                                      : QString()),
                                colour});
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("tellBooked"), error.description(), error.number());
    }
}

void OrderPipeline::tellBookedLines() {
    const std::vector<BookedLine> lines = std::exchange(bookedLines_, {});
    for (const BookedLine& line : lines) services_.eventLog.LogEvent(line.text, line.colour);
}

void OrderPipeline::settleRequests() {
    handBackUnfilledExits();
    process_.MarkWorkingOrders();
}

// Queuing an exit takes the entry's side and open flag (the engine, the chart's order manager and
// the trade manager's EXIT all leave the entry alone until a fill is folded in). An exit the broker
// refused, that failed or was cancelled, or that filled only in part, folds nothing that would give
// them back: the entry takes its position from the book again, the quantity still open on its
// side, and what the engine's hit disarmed, so that its stop loss, target, the square-off and EXIT
// act on it again.
void OrderPipeline::handBackUnfilledExits() {
    TradeManagerState& state = services_.state;
    try {
        for (std::int32_t n = 1; n <= requests_.requestUpperBound(); ++n) {
            OrderRequest& r = requests_.request(n);
            if (r.EndSettled) continue;
            if (r.Status != OrderStatuses::Canceled && r.Status != OrderStatuses::Rejected &&
                r.Status != OrderStatuses::Failure)
                continue;
            r.EndSettled = true;
            if (r.InitiationType != OrderKinds::Exit && r.InitiationType != OrderKinds::PartialExit &&
                r.InitiationType != OrderKinds::Reverse)
                continue;
            const std::int32_t t = MdlTradeManager::GetTradeManagerIndex(state, r.ScripID);
            if (t < 1) continue;
            transitions_.SetNetOpenToTradeManager(t);
            TradeManagerEntry& e = state.at(t);
            if (r.Status == OrderStatuses::Rejected) MdlTradeManager::CountSquareOffRefusal(e, n, r.RejectReason);
            // The square-off's exit has ended, refused or not: an order that works from here on is
            // another's, and holds the square-off back. One the broker took that ended without a
            // refusal (filled in part, cancelled as stale) shows the broker taking its exits: the
            // refusals one after another start again.
            if (e.SquareOffRefused.RequestNo == n) {
                e.SquareOffRefused.RequestNo = 0;
                if (r.Status == OrderStatuses::Canceled && r.BrokerOrderNo != 0)
                    MdlTradeManager::EndSquareOffRefusals(e.SquareOffRefused);
            }
            const bool squareOffExit = r.ExitCause == ExitCauses::SquareOff;
            if (e.DisarmedByExit.RequestNo == n) {
                if (e.PositionOpen) {
                    e.TargetModified = e.DisarmedByExit.TargetModified;
                    e.StopLossModified = e.DisarmedByExit.StopLossModified;
                    e.PLMode = e.DisarmedByExit.PLMode;
                    e.ExitCause = e.DisarmedByExit.ExitCause;
                }
                e.DisarmedByExit = {};
            }
            state.TradeViewRefreshRequest = true;
            // The square-off's exit is the square-off's to send again, and it says what it leaves.
            if (!e.PositionOpen || squareOffExit) continue;
            services_.eventLog.LogEvent(
                QStringLiteral("EXIT NOT FILLED | ") + r.BuySell + QLatin1Char(' ') + r.TradingSymbol +
                    QLatin1Char(' ') + QString::number(r.Quantity) + QStringLiteral(" ended ") + r.Status +
                    QStringLiteral(": the open ") + e.NetSide + QStringLiteral(" position of ") +
                    QString::number(e.NetQty) + QStringLiteral(" is managed again."),
                static_cast<std::uint32_t>(services_.settings.OthersTextColor));
        }
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("handBackUnfilledExits"), error.description(), error.number());
    }
}

bool OrderPipeline::GetPrvsOrdRqstIsPending(std::int32_t scripId, std::int32_t initiationType) {
    return process_.GetPrvsOrdRqstIsPending(scripId, initiationType);
}

bool OrderPipeline::SyncOrderTransitions() { return transitions_.SyncOrderTransitions(); }

std::vector<MdlTradeManager::RealisedRow> OrderPipeline::RealisedRows() {
    return transitions_.RealisedRows();
}

QString OrderPipeline::GetApiLimitStatus(std::int32_t limiter) { return limiter_.GetApiLimitStatus(limiter); }

std::vector<OrderAtBroker> OrderPipeline::OrdersAtBroker(std::int32_t scripId) {
    std::vector<OrderAtBroker> orders;
    for (std::int32_t q = 1; q <= requests_.queueUpperBound(); ++q) {
        const PendingOrderItem& item = requests_.item(q);
        if (!item.Active) continue;
        const OrderRequest& r = requests_.request(item.RequestNo);
        if (r.ScripID != scripId || r.MadeInState != TradingStates::Live) continue;
        if (r.Status != OrderStatuses::Process && r.Status != OrderStatuses::Unknown) continue;
        const QString what = r.BuySell + QLatin1Char(' ') + r.TradingSymbol + QLatin1Char(' ') + QString::number(r.Quantity);
        const QString name = r.BrokerOrderNo != 0 ? QString(QStringLiteral("order ") + BrokerOrderNoText(r.BrokerOrderNo) +
                                                             QStringLiteral(" (") + what + QLatin1Char(')'))
                                                   : QString(QStringLiteral("the order ") + what);
        // One without a number of its own is followed by no read either.
        orders.push_back({name, r.Status == OrderStatuses::Unknown || r.BrokerOrderNo == 0});
    }
    return orders;
}

// The fate of the last exit the broker saw: one lost on its way and found not placed after it says
// nothing of what the broker did with the exits before it. NotSent only when none reached it.
SquareOffExit OrderPipeline::LastSquareOffExit(std::int32_t scripId, const QString& side) {
    bool made = false;
    for (std::int32_t n = requests_.requestUpperBound(); n >= 1; --n) {
        const OrderRequest& r = requests_.request(n);
        if (r.ScripID != scripId || r.BuySell != side || r.MadeInState != TradingStates::Live) continue;
        // An order taken in from the broker's book is an earlier run's: stamped at the take-in, it
        // may read as made after the square-off began, but it is no exit this run sent.
        if (r.InitiationType == InitiationTypes::None) continue;
        const double began = process_.SquareOffBegan(r.Exchange);
        if (began == 0 || r.OrderStamp < began) continue;
        if (r.Status == OrderStatuses::Complete) continue;
        // An exit made after this one: the square-off makes none while one works, so this one had
        // ended by then.
        const bool laterMade = made;
        made = true;
        // Refused after it was taken, or at its placement: the broker gave its reason and no number.
        if (r.Status == OrderStatuses::Rejected ||
            (r.Status == OrderStatuses::Failure && r.Conclusion == RequestConclusions::None && !r.RejectReason.isEmpty()))
            return {SquareOffExitFate::Refused, r.RejectReason.trimmed()};
        // Taken: the broker gave it a number.
        if (r.BrokerOrderNo == 0) continue;
        // Cancelled as stale only once the broker's record says so: a cancel it refused left the exit
        // working, and the market closed before it filled. One cancelled while the market was open
        // (by the broker on its own, or at the trader's asking) ended before the close too, and so did
        // one the broker cancelled on its own with the next exit made after it; one read cancelled
        // only after the close, with nothing made after it, may have been the close's.
        const bool cancelled =
            r.Status == OrderStatuses::Canceled &&
            (r.CancelledAsStale || r.CancelledWhileOpen || (!r.CancelAsked && laterMade));
        return {cancelled ? SquareOffExitFate::CancelledAsStale : SquareOffExitFate::WorkingAtClose, {}};
    }
    return {made ? SquareOffExitFate::NotSent : SquareOffExitFate::None, {}};
}

void OrderPipeline::ClearPositionsAndSummary() {
    // The request numbers start again: an exit counted for an old position names no new one.
    for (std::int32_t t = 1; t <= services_.state.upperBound(); ++t) services_.state.at(t).ExitCountedFor = 0;
    book_.resetPositionsAndReports();
    transitions_.OrderTransitionsProcess(0, OrderBookModes::ResetEntries);
    // The day's paper orders are deleted with the rest: a start again today takes none back.
    if (paperDay_) paperDay_->Forget();
}

QString OrderPipeline::PositionProduct(std::int32_t scripId) const {
    const std::int32_t p = transitions_.FindNetPosition(scripId);
    if (p < 1) return {};
    const NetPosition& pos = book_.NetPositions[static_cast<std::size_t>(p)];
    if (pos.NetQty < 1 || pos.RequestLinks.size() < 2) return {};
    return requests_.request(pos.RequestLinks[1].RequestNo).ProductType;
}

CancelOutcome OrderPipeline::CancelAtBroker(const OrderRequest& request) {
    // The broker refuses every call of a session that expired: none is made until the next connect.
    if (execution_.SessionDead) return CancelOutcome::NotSent;
    const BrokerSession& session = broker_.Session();
    const CancelOutcome outcome = broker_.CancelOrder(session.BrokerId, session.UserId, session.SessionToken,
                                                      BrokerOrderNoText(request.BrokerOrderNo));
    if (session.LastAnswerSessionExpired) execution_.SessionExpired = true;
    return outcome;
}

bool OrderPipeline::ReadAfterCancel(std::int32_t requestNo) {
    const bool answered = executionPass_.ReadAfterCancel(requestNo);
    tellBookedLines();
    return answered;
}

}  // namespace zentor

namespace zentor {

namespace {

constexpr std::uint32_t kRedLine = 0x0000FF;

// The symbol the broker's record names, by exchange and the broker's trading symbol; 0 for none.
std::int32_t symbolOfBrokerRecord(const QuoteStore& quotes, const BrokerBookOrder& o) {
    for (std::int32_t n = 1; n <= quotes.SymbolCount(); ++n) {
        const SymbolRecord& s = quotes.Symbols()[static_cast<std::size_t>(n)];
        if (s.Exchange == o.Exchange && NamesContract(o, s.TradingSymbolApi, s.Token)) return n;
    }
    return 0;
}

QString brokerStatusOf(const QString& text) {
    const QString status = text.trimmed().toUpper();
    if (status == OrderStatuses::Complete) return OrderStatuses::Complete;
    if (status == OrderStatuses::Canceled || status == QLatin1String("CANCELLED")) return OrderStatuses::Canceled;
    if (status == OrderStatuses::Rejected) return OrderStatuses::Rejected;
    return OrderStatuses::Process;
}

// Where a record of the broker's book falls in the day: its fill (or last change) when the broker
// says, else its placing, then its order number.
std::pair<qint64, double> takeInOrderKey(const BrokerBookOrder& o) {
    const QDateTime& when = o.FilledAt.isValid() ? o.FilledAt : o.PlacedAt;
    return {when.isValid() ? when.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(),
            basic::strictNumber(o.OrderNo.trimmed()).value_or(0)};
}

// What the last quit left at the broker stays named until a read of the broker's book speaks for
// it: a book speaks only for the contracts this system's orders in it name. A book that holds no
// orders of an exchange, or an earlier day's position the day's book does not show, leaves the line,
// and the trader is told it is not settled (`tell`: once for a book read again while a part of it,
// `unread`, stays unanswered).
void settleHeldAtQuit(const TradeManagerServices& services, const std::vector<const BrokerBookOrder*>& ours,
                      const QStringList& unread, bool tell) {
    QStringList& held = services.state.HeldAtBrokerAtQuit;
    if (held.isEmpty()) return;
    QStringList named;
    for (const BrokerBookOrder* o : ours) {
        const std::int32_t scrip = symbolOfBrokerRecord(services.quotes, *o);
        if (scrip > 0) named << QLatin1Char(' ') + services.quotes.SymbolAt(scrip)->TradingSymbol + QLatin1Char(' ');
    }
    QStringList kept;
    for (const QString& line : held) {
        if (IsCarriedFromEarlierDay(line)) {
            // A book of the day shows the day's orders, never a position carried from an earlier
            // day: the trader is told here, where the broker can be looked at, and it is not named again.
            services.eventLog.LogEvent(line + QStringLiteral(". The broker's order book of the day cannot show a "
                                                             "position carried from an earlier day: check the "
                                                             "broker's positions."),
                                       kRedLine);
            continue;
        }
        if (std::any_of(named.begin(), named.end(), [&](const QString& name) { return line.contains(name); }))
            continue;
        kept << line;
        if (!tell) continue;
        services.eventLog.LogEvent(
            (unread.isEmpty() ? QStringLiteral("Held at the last quit and not shown by the broker's order book of the day")
                              : QStringLiteral("Held at the last quit and not in the part of the broker's order book of "
                                               "the day that could be read (its ") +
                                    unread.join(QStringLiteral(", ")) + QStringLiteral(" book could not be)")) +
                QStringLiteral(": ") + line + QStringLiteral(". Check it with the broker."),
            kRedLine);
    }
    held = kept;
}

}  // namespace

QString OrderPipeline::DeleteAllOrdersRefusal() const {
    const QString head = QStringLiteral("Delete All Orders was not run: ");
    const QString tail = QStringLiteral(" Nothing was deleted.");
    for (std::int32_t n = 1; n <= requests_.requestUpperBound(); ++n) {
        const OrderRequest& r = requests_.request(n);
        const QString order = r.BuySell + QLatin1Char(' ') + r.TradingSymbol + QLatin1Char(' ') + QString::number(r.Quantity);
        if (r.Sending)
            return head + QStringLiteral("the order ") + order +
                   QStringLiteral(" is on its way to the broker, its answer awaited; forgotten, its fill would go "
                                  "unbooked.") +
                   tail;
        if (ReadableAtBroker(r) && r.Status == OrderStatuses::Process)
            return head + QStringLiteral("order ") + BrokerOrderNoText(r.BrokerOrderNo) + QStringLiteral(" (") + order +
                   QStringLiteral(") still works at the broker; forgotten, its fill would go unbooked. Delete them "
                                  "once it has ended.") +
                   tail;
        if (r.Status == OrderStatuses::Unknown)
            return head + QStringLiteral("the order ") + order +
                   QStringLiteral(" is of unknown fate at the broker and is still looked for there; forgotten, a "
                                  "fill of it would go unbooked.") +
                   tail;
    }
    if (broker_.AnswerAwaited() || services_.state.OrderProcessBusy)
        return head + QStringLiteral("this system is waiting for the broker's answer to a call of its orders. Ask "
                                     "again once the answer has come.") +
               tail;
    return {};
}

std::vector<std::int32_t> OrderPipeline::TakeInBrokerOrdersOfTheDay() {
    std::vector<std::int32_t> booked;
    try {
        BrokerSession& session = broker_.Session();
        std::vector<BrokerBookOrder> book;
        const BookRead read = broker_.ReadOrderBook(session.BrokerId, session.UserId, session.SessionToken, book);
        PerExchange<bool>& unread = services_.state.BrokerBookUnread;
        const PerExchange<bool> toldUnread = unread;
        if (!toldUnread.any()) wholeBookToldUnread_ = false;
        unread.clear();
        if (read == BookRead::Unreadable) {
            unread.Nse = unread.Nfo = unread.Mcx = true;
        } else if (read == BookRead::PartlyRead) {
            for (const QString& exchange : session.LastBookUnread)
                if (bool* flag = unread.find(exchange)) *flag = true;
        }
        if (read == BookRead::NotSupported) {
            services_.eventLog.LogEvent(
                QStringLiteral("This broker gives no way to read its order book: orders placed by an earlier run "
                               "today and the positions they hold are not known here. Check the broker's order "
                               "book and positions."),
                kRedLine);
            return booked;
        }
        if (read == BookRead::Unreadable) {
            if (!toldUnread.any()) {
                wholeBookToldUnread_ = true;
                services_.eventLog.LogEvent(
                    QStringLiteral("The broker's order book could not be read at the connect: orders placed by an "
                                   "earlier run today and the positions they hold are not known here. Nothing new "
                                   "opens at the broker until the book is read; it is read again every ten seconds."),
                    kRedLine);
            }
            return booked;
        }
        // What the broker keeps in a book of its own that did not answer (an account without a
        // commodity segment: all day) is not known; the rest of the book is taken in and trades.
        // Told once, or again where the line of the whole book was said before (it said nothing
        // opens); a read again that found the whole book silent once told nothing, and the line
        // of the one book still stands.
        const bool wasWhollyUnread = wholeBookToldUnread_;
        wholeBookToldUnread_ = false;
        QStringList newlyUnread;
        for (const QString& exchange : session.LastBookUnread) {
            const bool* told = toldUnread.find(exchange);
            if (read == BookRead::PartlyRead && (wasWhollyUnread || !told || !*told)) newlyUnread << exchange;
        }
        if (!newlyUnread.isEmpty()) {
            const QString exchanges = newlyUnread.join(QStringLiteral(", "));
            services_.eventLog.LogEvent(
                QStringLiteral("The broker's ") + exchanges +
                    QStringLiteral(" order book could not be read: ") + exchanges +
                    QStringLiteral(" orders placed by an earlier run today and the positions they hold are not known "
                                   "here. Nothing new opens on ") +
                    exchanges +
                    QStringLiteral(" at the broker until that book is read; it is read again every ten seconds. "
                                   "Orders of the other exchanges are taken in and trade."),
                kRedLine);
        }
        if (toldUnread.any() && !unread.any())
            services_.eventLog.LogEvent(QStringLiteral("The broker's order book of the day was read: orders of an "
                                                       "earlier run today are taken in."),
                                        static_cast<std::uint32_t>(services_.settings.OthersTextColor));
        // A book that holds no commodity orders cannot show an earlier run's MCX orders.
        if (!broker_.BookHolds(session.BrokerId, QStringLiteral("MCX"))) {
            services_.eventLog.LogEvent(
                QStringLiteral("This broker's order book holds no MCX orders: MCX orders placed by an earlier run "
                               "today and the positions they hold are not known here. Check them with the broker."),
                kRedLine);
        }
        // This system's orders of this run and of the runs before it, whatever day they started on (a
        // run left going overnight tags its morning's orders with the evening's date). A run that
        // started after this one is another copy of the program on the account: its orders are its own.
        const QString ownStamp = RunStampOf(execution_.RunTag);
        std::vector<const BrokerBookOrder*> ours;
        for (const BrokerBookOrder& o : book) {
            const std::optional<ReadTag> tag = ReadOrderTag(o.Remarks);
            if (!tag || o.Refused) continue;
            if (tag->runStamp > ownStamp) {
                services_.eventLog.LogEvent(QStringLiteral("Not taken in: the order ") + o.Side + QLatin1Char(' ') +
                                                o.TradingSymbol + QLatin1Char(' ') +
                                                (o.Quantity ? QString::number(*o.Quantity) : QStringLiteral("?")) +
                                                QStringLiteral(" (order ") + o.OrderNo +
                                                QStringLiteral(") was sent by another copy of this system started "
                                                               "later on this account; that copy manages it."),
                                            kRedLine);
                continue;
            }
            ours.push_back(&o);
        }
        // What the last quit left at the broker is settled by this read only where the book speaks for
        // it (the contracts this system's orders in it name).
        settleHeldAtQuit(services_, ours, read == BookRead::PartlyRead ? session.LastBookUnread : QStringList(),
                         !(read == BookRead::PartlyRead && toldUnread == unread));
        rebuildSquareOffRefusals(book, ownStamp);
        // A position is the fold of its fills in the order they happened; the brokers list their book
        // newest first or in no stated order.
        std::stable_sort(ours.begin(), ours.end(), [](const BrokerBookOrder* a, const BrokerBookOrder* b) {
            return takeInOrderKey(*a) < takeInOrderKey(*b);
        });
        for (const BrokerBookOrder* record : ours) {
            const BrokerBookOrder& o = *record;
            if (!o.Quantity || *o.Quantity < 1) continue;
            const auto number = basic::strictNumber(o.OrderNo.trimmed());
            if (!number || *number == 0) continue;
            // The request that follows the order under its number, else the one whose placement
            // carried its tag, whatever this system concluded of that placement.
            std::int32_t known = 0;
            for (std::int32_t i = 1; i <= requests_.requestUpperBound() && known == 0; ++i)
                if (requests_.request(i).BrokerOrderNo == *number) known = i;
            for (std::int32_t i = 1; i <= requests_.requestUpperBound() && known == 0; ++i)
                if (requests_.request(i).PlacedRemarks == o.Remarks) known = i;
            if (known != 0) {
                OrderRequest& r = requests_.request(known);
                // Taken without a number this system could follow: the book gives it, and the reads
                // follow the order from here.
                if (r.BrokerOrderNo == 0 && r.Status == OrderStatuses::Process) {
                    r.BrokerOrderNo = *number;
                    services_.eventLog.LogEvent(QStringLiteral("Found at the broker: the order ") + r.BuySell +
                                                    QLatin1Char(' ') + r.TradingSymbol + QLatin1Char(' ') +
                                                    QString::number(r.Quantity) +
                                                    QStringLiteral(" sent without an order number is order ") +
                                                    o.OrderNo + FoundRecordTail(o) + QLatin1Char('.'),
                                                static_cast<std::uint32_t>(services_.settings.OthersTextColor));
                    executionPass_.TakeBookRecord(known, o);
                    continue;
                }
                // Followed under its number: a record that has ended is the broker's final word now,
                // and fills of an order read before as refused or cancelled without them are booked.
                if (r.BrokerOrderNo == *number) {
                    executionPass_.TakeBookRecord(known, o);
                    continue;
                }
                // This system concluded it not placed, or not sent: the broker got it after all, and
                // the order is followed and booked there.
                const QString concluded = r.Status == OrderStatuses::Canceled ? QStringLiteral("cancelled as not sent")
                                          : r.Status == OrderStatuses::Unknown ? QStringLiteral("of unknown fate")
                                                                               : QStringLiteral("called not placed");
                if (r.BrokerOrderNo == 0 && MoveRequest(r, RequestEvent::Taken, services_)) {
                    r.BrokerOrderNo = *number;
                    // Where its record says it ended with nothing filled (refused, or cancelled), that
                    // is the broker's final word: no read of the order may answer before the day ends,
                    // and it would be followed as working until then. One that filled or works is
                    // followed, and the reads book its fills.
                    const QString ended = brokerStatusOf(o.Status);
                    if ((ended == OrderStatuses::Rejected || ended == OrderStatuses::Canceled) && o.FilledQty < 1 &&
                        MoveRequest(r, RequestEvent::BrokerFinal, services_, ended)) {
                        r.RejectReason = o.RejectReason;
                        services_.eventLog.LogEvent(QStringLiteral("Found at the broker after all: the order ") + r.BuySell +
                                                        QLatin1Char(' ') + r.TradingSymbol + QLatin1Char(' ') +
                                                        QString::number(r.Quantity) + QLatin1Char(' ') + concluded +
                                                        QStringLiteral(" is order ") + o.OrderNo +
                                                        QStringLiteral(", which the broker ") +
                                                        (ended == OrderStatuses::Rejected ? QStringLiteral("refused")
                                                                                          : QStringLiteral("cancelled")) +
                                                        QStringLiteral(" with nothing filled."),
                                                    kRedLine);
                        continue;
                    }
                    const bool endedThere = RecordHasEnded(o);
                    if (!endedThere) queueAgain(known);
                    services_.eventLog.LogEvent(QStringLiteral("Found at the broker after all: the order ") + r.BuySell +
                                                    QLatin1Char(' ') + r.TradingSymbol + QLatin1Char(' ') +
                                                    QString::number(r.Quantity) + QLatin1Char(' ') + concluded +
                                                    QStringLiteral(" is order ") + o.OrderNo + FoundRecordTail(o) +
                                                    (endedThere ? QStringLiteral("; its fills are booked.")
                                                           : QStringLiteral(" and its fills are booked.")),
                                                kRedLine);
                    // Its record has ended with fills: booked now, whatever a read would answer.
                    if (endedThere) executionPass_.TakeBookRecord(known, o);
                }
                continue;
            }
            const QString status = brokerStatusOf(o.Status);
            const std::int32_t filled = status == OrderStatuses::Complete ? *o.Quantity : std::min(o.FilledQty, *o.Quantity);
            if (status != OrderStatuses::Process && filled < 1) continue;  // ended with nothing filled
            const std::int32_t scrip = symbolOfBrokerRecord(services_.quotes, o);
            if (scrip == 0) {
                services_.eventLog.LogEvent(QStringLiteral("An order of an earlier run today is not in the symbol "
                                                           "master: ") +
                                                o.Side + QLatin1Char(' ') + o.TradingSymbol + QLatin1Char(' ') +
                                                QString::number(*o.Quantity) + QStringLiteral(" (order ") + o.OrderNo +
                                                QStringLiteral("). Check it with the broker."),
                                            kRedLine);
                continue;
            }
            if (std::find(booked.begin(), booked.end(), scrip) == booked.end()) closePaperPositionOf(scrip);
            const std::int32_t n = takeInRecord(o, scrip, status, filled, ReadOrderTag(o.Remarks)->initiatedBy);
            const OrderRequest& r = requests_.request(n);
            const QString what = o.Side + QLatin1Char(' ') + o.TradingSymbol + QLatin1Char(' ') +
                                 QString::number(*o.Quantity) + QStringLiteral(" (order ") + o.OrderNo + QLatin1Char(')');
            if (std::find(booked.begin(), booked.end(), scrip) == booked.end()) booked.push_back(scrip);
            // Red where it warns: an order still working at the broker. A record that ended is told
            // in the normal colour; what it leaves held is the entry's.
            services_.eventLog.LogEvent(QStringLiteral("Taken in from the broker's order book of the day: ") + what +
                                            QStringLiteral(", ") + r.Status + QStringLiteral(", filled ") +
                                            QString::number(filled) + QLatin1Char('.'),
                                        status == OrderStatuses::Process
                                            ? kRedLine
                                            : static_cast<std::uint32_t>(services_.settings.OthersTextColor));
        }
        services_.state.TradeViewRefreshRequest = true;
        settleRequests();
        applyRebuiltRefusals();
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("TakeInBrokerOrdersOfTheDay"), error.description(), error.number());
    }
    return booked;
}

// Makes the request that follows a record of the broker's book of the day, in `status` with
// `filled` of it filled: an order still working is followed, a fill is booked into the scrip's net
// position.
std::int32_t OrderPipeline::takeInRecord(const BrokerBookOrder& o, std::int32_t scrip, const QString& status,
                                         std::int32_t filled, std::int32_t initiatedBy) {
    const SymbolRecord& symbol = *services_.quotes.SymbolAt(scrip);
    const std::int32_t n = newRequestOf(scrip, identity_.BrokerUserId);
    OrderRequest& r = requests_.request(n);
    // The trader reads the order's own time, where the broker gives it, not the take-in's.
    // The stamp the square-off compares with the program's clock stays the take-in's: the
    // broker's clock is not the program's.
    if (o.PlacedAt.isValid()) r.OrderDate = dt::formatDateTime(dt::fromQDateTime(o.PlacedAt));
    r.BuySell = o.Side;
    r.Quantity = *o.Quantity;
    r.FilledQty = filled;
    r.OrderPrice = o.AvgPrice > 0 ? o.AvgPrice : symbol.LastPrice;
    r.RefPrice = r.OrderPrice;
    r.ProductType = o.Product;
    r.BrokerOrderNo = basic::strictNumber(o.OrderNo.trimmed()).value_or(0);
    r.PlacedRemarks = o.Remarks;
    r.InitiatedBy = initiatedBy;
    r.MadeInState = TradingStates::Live;
    services_.state.LiveOrdersMade = true;
    MoveRequest(r, RequestEvent::TakenIn, services_, status);
    r.Completed = status != OrderStatuses::Process;
    r.EndSettled = true;
    // An order taken in is this system's order at the broker, also one that ended: the P/L
    // row its fill closes into counts in the day's booked figure from the take-in on, not
    // only once a later order of the scrip closes into the row.
    r.Queued = true;
    if (status == OrderStatuses::Process) {
        const std::int32_t q = requests_.appendQueueItem(n);
        requests_.item(q).Active = true;
    }
    // An order against the position folded so far closes it (an exit, as it was sent): its
    // points are its price less the position's entry price, as they were when it was made.
    // One on the side held, or on a flat scrip, opens or adds (an entry).
    r.TakenInKind = OrderKinds::Entry;
    if (const std::int32_t p = transitions_.FindNetPosition(scrip); p > 0) {
        const NetPosition& held = book_.NetPositions[static_cast<std::size_t>(p)];
        const bool against = held.NetQty > 0 && !held.BuySell.isEmpty() && held.BuySell != r.BuySell;
        if (against) r.TakenInKind = OrderKinds::Exit;
        if (against && held.AvgPrice > 0 && r.OrderPrice > 0)
            r.Points = basic::roundHalfEven(held.BuySell == QLatin1String("BUY") ? r.OrderPrice - held.AvgPrice
                                                                                  : held.AvgPrice - r.OrderPrice,
                                            2);
    }
    if (filled > 0) transitions_.OrderTransitionsProcess(n, OrderBookModes::Fill);
    return n;
}

void OrderPipeline::LookUpUnknownOrders(std::int32_t scripId) {
    // While a pass or a call of the broker waits for its answer, the square-off runs inside that wait:
    // the pass looks the order up, and no second call is made beside the one on its way.
    if (services_.state.OrderProcessBusy || broker_.AnswerAwaited()) return;
    executionPass_.LookUpLostPlacementsOf(scripId, services_.state.TradingState == TradingStates::Live
                                                       ? ExecutionModes::Live
                                                       : ExecutionModes::Paper);
    tellBookedLines();
    settleRequests();
    if (execution_.SessionExpired) brokerSessionExpired();
}

bool OrderPipeline::ReadBookBeforeSquareOffExit(std::int32_t scripId) {
    try {
        const SymbolRecord* symbol = services_.quotes.SymbolAt(scripId);
        if (symbol == nullptr) return true;
        BrokerSession& session = broker_.Session();
        std::vector<BrokerBookOrder> book;
        const BookRead read = broker_.ReadOrderBook(session.BrokerId, session.UserId, session.SessionToken, book);
        if (read == BookRead::NotSupported) return true;
        if (read == BookRead::Unreadable ||
            (read == BookRead::PartlyRead && session.LastBookUnread.contains(symbol->Exchange)))
            return false;
        const QString product = process_.HeldProduct(scripId);
        std::vector<const BrokerBookOrder*> traders;
        for (const BrokerBookOrder& o : book) {
            if (ReadOrderTag(o.Remarks) || o.Refused || !o.Quantity || *o.Quantity < 1) continue;
            if (!product.isEmpty() && o.Product != product) continue;
            if (symbolOfBrokerRecord(services_.quotes, o) != scripId) continue;
            const double number = basic::strictNumber(o.OrderNo.trimmed()).value_or(0);
            if (number == 0) continue;
            bool known = false;
            for (std::int32_t i = 1; i <= requests_.requestUpperBound() && !known; ++i)
                known = requests_.request(i).BrokerOrderNo == number;
            if (!known) traders.push_back(&o);
        }
        std::stable_sort(traders.begin(), traders.end(), [](const BrokerBookOrder* a, const BrokerBookOrder* b) {
            return takeInOrderKey(*a) < takeInOrderKey(*b);
        });
        bool takenIn = false;
        for (const BrokerBookOrder* record : traders) {
            const BrokerBookOrder& o = *record;
            const QString status = brokerStatusOf(o.Status);
            const std::int32_t filled = status == OrderStatuses::Complete ? *o.Quantity : std::min(o.FilledQty, *o.Quantity);
            if (status != OrderStatuses::Process && filled < 1) continue;  // ended with nothing filled
            takeInRecord(o, scripId, status, filled, OrderInitiators::Customer);
            takenIn = true;
            services_.eventLog.LogEvent(QStringLiteral("Placed at the broker outside this system and taken in: ") + o.Side +
                                            QLatin1Char(' ') + o.TradingSymbol + QLatin1Char(' ') +
                                            QString::number(*o.Quantity) + QStringLiteral(" (order ") + o.OrderNo +
                                            QStringLiteral("), ") + status + QStringLiteral(", filled ") +
                                            QString::number(filled) + QLatin1Char('.'),
                                        kRedLine);
        }
        // The entry takes its position from the book again, and counts an order of the trader's that
        // still works: the square-off waits for it.
        if (takenIn) {
            services_.state.TradeViewRefreshRequest = true;
            TakenInEntriesAdded();
        }
        return true;
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("ReadBookBeforeSquareOffExit"), error.description(), error.number());
        return false;
    }
}

void OrderPipeline::TakenInEntriesAdded() {
    transitions_.OrderTransitionsProcess(0, OrderBookModes::ResetEntries);
    settleRequests();
    applyRebuiltRefusals();
}

// The square-off's exits an earlier run of the day sent, as the broker's book lists them: the
// refusals one after another of each scrip, so that a restart during the square-off's slower pace
// keeps that pace (and does not send three exits in its first minute to be refused again).
void OrderPipeline::rebuildSquareOffRefusals(const std::vector<BrokerBookOrder>& book, const QString& ownStamp) {
    std::vector<const BrokerBookOrder*> exits;
    for (const BrokerBookOrder& o : book) {
        const std::optional<ReadTag> tag = ReadOrderTag(o.Remarks);
        if (tag && tag->squareOffExit && tag->runStamp < ownStamp) exits.push_back(&o);
    }
    std::stable_sort(exits.begin(), exits.end(), [](const BrokerBookOrder* a, const BrokerBookOrder* b) {
        return takeInOrderKey(*a) < takeInOrderKey(*b);
    });
    const std::int32_t now = services_.SecondOfDay();
    for (const BrokerBookOrder* o : exits) {
        const std::int32_t scrip = symbolOfBrokerRecord(services_.quotes, *o);
        if (scrip == 0) continue;
        TradeManagerEntry::SquareOffRefusals& refused = rebuiltRefusals_[scrip];
        const QString status = brokerStatusOf(o->Status);
        if (o->Refused || status == OrderStatuses::Rejected) {
            MdlTradeManager::AddSquareOffRefusal(
                refused, o->RejectReason.trimmed().isEmpty() ? QStringLiteral("no reason given") : o->RejectReason);
            refused.SentAt = now;
            refused.AcceptancesAtSend = services_.state.BrokerAcceptances;
        } else if (status == OrderStatuses::Canceled) {
            MdlTradeManager::EndSquareOffRefusals(refused);
        }
    }
}

// An entry of this run that has counted no refusal of its own takes the count an earlier run left.
void OrderPipeline::applyRebuiltRefusals() {
    for (auto it = rebuiltRefusals_.begin(); it != rebuiltRefusals_.end();) {
        const std::int32_t t = MdlTradeManager::GetTradeManagerIndex(services_.state, it->first);
        if (t < 1) {
            ++it;
            continue;
        }
        TradeManagerEntry::SquareOffRefusals& refused = services_.state.at(t).SquareOffRefused;
        if (refused.Total == 0 && refused.RequestNo == 0) refused = it->second;
        it = rebuiltRefusals_.erase(it);
    }
}

// An entry holds one position, and the broker's of an earlier run is about to be taken into it. A
// paper one held there (or a paper order still waiting for its fill) would be netted with it, and the
// next exit sized and sent for a position that is neither: the paper one ends here, on paper, at the
// market price, and the entry then holds what the broker holds.
void OrderPipeline::closePaperPositionOf(std::int32_t scrip) {
    for (std::int32_t q = 1; q <= requests_.queueUpperBound(); ++q) {
        PendingOrderItem& item = requests_.item(q);
        OrderRequest& r = requests_.request(item.RequestNo);
        if (!item.Active || r.ScripID != scrip || r.MadeInState != TradingStates::Paper) continue;
        if (r.Status != OrderStatuses::Pending && r.Status != QLatin1String("OPEN")) continue;
        MoveRequest(r, RequestEvent::CancelledHere, services_);
        r.Completed = true;
        item.Active = false;
        services_.eventLog.LogEvent(QStringLiteral("The paper order ") + r.BuySell + QLatin1Char(' ') + r.TradingSymbol +
                                        QLatin1Char(' ') + QString::number(r.Quantity) +
                                        QStringLiteral(" is cancelled: the broker holds this system's orders of an "
                                                       "earlier run today on it, taken in here."),
                                    kRedLine);
    }
    const std::int32_t p = transitions_.FindNetPosition(scrip);
    if (p < 1) return;
    const NetPosition& pos = book_.NetPositions[static_cast<std::size_t>(p)];
    if (pos.NetQty < 1 || pos.RequestCount < 1) return;
    for (std::size_t i = 1; i < pos.RequestLinks.size(); ++i)
        if (requests_.request(pos.RequestLinks[i].RequestNo).MadeInState == TradingStates::Live) return;
    const std::int32_t n = newRequestOf(scrip, identity_.UserName);
    OrderRequest& closing = requests_.request(n);
    closing.BuySell = pos.BuySell == QLatin1String("BUY") ? QStringLiteral("SELL") : QStringLiteral("BUY");
    closing.Quantity = pos.NetQty;
    const SymbolRecord& symbol = *services_.quotes.SymbolAt(scrip);
    closing.OrderPrice = symbol.LastPrice > 0 ? basic::roundHalfEven(symbol.LastPrice, 2) : pos.AvgPrice;
    closing.RefPrice = closing.OrderPrice;
    closing.ProductType = requests_.request(pos.RequestLinks.back().RequestNo).ProductType;
    closing.InitiationType = OrderKinds::Exit;
    closing.InitiatedBy = OrderInitiators::System;
    closing.MadeInState = TradingStates::Paper;
    MoveRequest(closing, RequestEvent::PaperFilled, services_);
    closing.Completed = true;
    // Made and filled at once, as a queued paper order is: the scrip's paper P/L row it closes into
    // stays read by the P/L report and the booked figures (a row is read while its last close is).
    closing.Queued = true;
    services_.eventLog.LogEvent(QStringLiteral("The paper position ") + pos.BuySell + QLatin1Char(' ') +
                                    closing.TradingSymbol + QLatin1Char(' ') + QString::number(closing.Quantity) +
                                    QStringLiteral(" is closed on paper at ") + basic::numberToText(closing.OrderPrice) +
                                    QStringLiteral(": the broker holds this system's orders of an earlier run today on "
                                                   "it, taken in here."),
                                kRedLine);
    foldFill(n);
}

// Request n works again: its queue item is active, or a new one is.
void OrderPipeline::queueAgain(std::int32_t n) {
    for (std::int32_t q = 1; q <= requests_.queueUpperBound(); ++q) {
        if (requests_.item(q).RequestNo != n) continue;
        requests_.item(q).Active = true;
        return;
    }
    requests_.item(requests_.appendQueueItem(n)).Active = true;
}

// A new request for the contract of `scrip`, made now for `client`.
std::int32_t OrderPipeline::newRequestOf(std::int32_t scrip, const QString& client) {
    const SymbolRecord& symbol = *services_.quotes.SymbolAt(scrip);
    const std::int32_t n = requests_.appendRequest();
    OrderRequest& r = requests_.request(n);
    StampNewRequest(r, services_.Now(), identity_, client);
    r.ScripID = scrip;
    r.ScripName = symbol.ScripName;
    r.TradingSymbol = symbol.TradingSymbol;
    r.TradingSymbolApi = symbol.TradingSymbolApi;
    r.Exchange = symbol.Exchange;
    r.InstName = symbol.InstrumentType;
    r.OptionType = symbol.OptionType;
    r.StrikePrice = NormalisedStrike(symbol.StrikePrice);
    r.ExpiryDate = symbol.Expiry;
    r.LotSize = symbol.LotSize;
    r.LotMultiplier = symbol.LotMultiplier;
    r.Token = symbol.Token;
    return n;
}

namespace {
// The product of a line of what stays at the broker: whether the broker carries it overnight.
QString productNamed(const QString& product) {
    return product.isEmpty() ? QString() : QStringLiteral(" (") + product + QLatin1Char(')');
}
}  // namespace

QStringList OrderPipeline::AtTheBrokerNow() const {
    QStringList lines;
    for (std::int32_t q = 1; q <= requests_.queueUpperBound(); ++q) {
        const PendingOrderItem& item = requests_.item(q);
        if (!item.Active) continue;
        const OrderRequest& r = requests_.request(item.RequestNo);
        if (r.MadeInState != TradingStates::Live) continue;
        // Its placement left and its answer is awaited: the broker may have it, or not.
        if (r.Sending) {
            lines << OnItsWayLine(r.BuySell + QLatin1Char(' ') + r.TradingSymbol + QLatin1Char(' ') +
                                  QString::number(r.Quantity) + productNamed(r.ProductType));
            continue;
        }
        if (r.Status != OrderStatuses::Process && r.Status != OrderStatuses::Unknown) continue;
        // What still works is the order less its fills: a part filled is in the position named below.
        const std::int32_t filled = BookedQuantity(r);
        lines << QStringLiteral("Order working: ") + r.BuySell + QLatin1Char(' ') + r.TradingSymbol + QLatin1Char(' ') +
                     QString::number(r.Quantity - filled) +
                     (filled > 0 ? QStringLiteral(" (of ") + QString::number(r.Quantity) + QStringLiteral(", ") +
                                       QString::number(filled) + QStringLiteral(" filled)")
                                 : QString()) +
                     (r.Status == OrderStatuses::Unknown ? QStringLiteral(" (state unknown)") : QString()) +
                     productNamed(r.ProductType);
    }
    const TradeManagerState& state = services_.state;
    for (std::int32_t t = 1; t <= state.upperBound(); ++t) {
        const TradeManagerEntry& e = state.at(t);
        if (!e.PositionAtBroker || e.NetQty < 1) continue;
        lines << QStringLiteral("Position at the broker: ") + e.BookSide + QLatin1Char(' ') + e.TradingSymbol +
                     QLatin1Char(' ') + QString::number(e.NetQty) + productNamed(PositionProduct(e.ScripID));
    }
    return lines;
}

QString StillAtTheBroker(const QStringList& lines) {
    if (lines.isEmpty()) return {};
    return QStringLiteral("\r\n\r\nStill at the broker:\r\n") + lines.join(QStringLiteral("\r\n"));
}

}  // namespace zentor
