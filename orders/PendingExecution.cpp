#include "orders/PendingExecution.h"

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "marketdata/QuoteStore.h"
#include "orders/ApiBridgeOrderControl.h"
#include "orders/ApiOrderProcess.h"
#include "orders/BrokerTable.h"
#include "orders/OrderTags.h"
#include "orders/RequestStatus.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/AutoSquareOff.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"

#include <algorithm>
#include <cmath>

namespace zentor {

namespace {

constexpr std::uint32_t kBlue = 0xFF0000;  // 0x00BBGGRR
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::int32_t kTextState = 13;

// The instrument a request names, as the broker table describes it to a bridge.
InstrumentDetails instrumentOf(std::int32_t requestNo, const OrderRequest& r) {
    return MakeInstrumentDetails(requestNo, r.ScripName, r.TradingSymbolApi, r.Exchange, r.InstName,
                                 r.OptionType, r.StrikePrice, r.ExpiryDate);
}

QString initiatorText(std::int32_t by) {
    return by == 1   ? QStringLiteral("System")
           : by == 2 ? QStringLiteral("Customer")
                     : QStringLiteral("-NIL-");
}

QString kindText(std::int32_t type) {
    static constexpr const char* kKinds[] = {"Entry", "Exit", "PartialExit", "Average", "Reverse"};
    return type >= 1 && type <= 5 ? QString::fromLatin1(kKinds[type - 1]) : QStringLiteral("-NIL-");
}

QString num(double value) { return basic::numberToText(value); }
QString num(std::int32_t value) { return basic::numberToText(static_cast<std::int64_t>(value)); }

QString initiated(const OrderRequest& r) {
    return QStringLiteral(" | Initiated By : ") + initiatorText(r.InitiatedBy) +
           QStringLiteral(" | Initiated Type : ") + kindText(r.InitiationType);
}

// The square-off's own exit: its refusals are the square-off's to count and pace.
bool squareOffExitOf(const OrderRequest& r) {
    return r.InitiationType == OrderKinds::Exit && r.ExitCause == ExitCauses::SquareOff;
}

// "Response in BUY NIFTY 101.5 @ 50"
QString responsePrefix(const OrderRequest& r) {
    return QStringLiteral("Response in ") + r.BuySell + ' ' + r.TradingSymbol + ' ' + num(r.OrderPrice) +
           QStringLiteral(" @ ") + num(r.Quantity);
}

QString requestHead(const OrderRequest& r) {
    return QStringLiteral("Request order(") + r.BuySell + ' ' + r.TradingSymbol + ' ' + r.ExpiryDate + ' ' +
           num(r.Quantity) + ' ' + num(r.Quantity) + '@' + num(r.OrderPrice) + initiated(r);
}

bool isBuyOrder(const OrderRequest& r) { return r.BuySell == QLatin1String("BUY"); }
bool isSellOrder(const OrderRequest& r) { return r.BuySell == QLatin1String("SELL"); }

// Buys in the positive colour, sells in the negative one.
std::uint32_t sideColour(const OrderRequest& r, const RobotSettings& settings) {
    return static_cast<std::uint32_t>(isBuyOrder(r) ? settings.PositiveTextColor
                                                    : settings.NegativeTextColor);
}

// A broker's status in this system's words: "COMPLETE", "CANCELED" or "REJECTED" for the final
// ones, whatever their letter case and with the spelling "CANCELLED" too; empty for every other
// status ("OPEN", "TRIGGER_PENDING", "VALIDATION PENDING", ...), which leaves the order open.
QString finalStatus(const QString& answer) {
    const QString status = answer.trimmed().toUpper();
    if (status == OrderStatuses::Complete) return OrderStatuses::Complete;
    if (status == OrderStatuses::Canceled || status == QLatin1String("CANCELLED"))
        return OrderStatuses::Canceled;
    if (status == OrderStatuses::Rejected) return OrderStatuses::Rejected;
    return {};
}

// A quantity as the broker wrote it, only when it is an exact whole number: "49.5" is no order of
// 50, and a fill of "24.6" is not 25.
std::optional<std::int32_t> exactWholeNumber(const QString& text) {
    const auto value = basic::strictNumber(text);
    if (!value || *value != std::floor(*value) || std::fabs(*value) > 2147483647.0) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

// The broker's order number as a plain number; nullopt when it is not one.
std::optional<double> orderNumber(const QString& text) {
    const auto value = basic::strictNumber(text.trimmed());
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace

PendingOrderExecution::PendingOrderExecution(OrderRequestState& orders, OrderExecutionState& execution,
                                             const TradeManagerServices& services,
                                             ApiBridgeOrderControl& limiter, ApiBridgeCommon& broker,
                                             std::function<void(std::int32_t)> bookFill,
                                             std::function<void()> fillTold)
    : orders_(orders),
      execution_(execution),
      services_(services),
      limiter_(limiter),
      broker_(broker),
      bookFill_(std::move(bookFill)),
      fillTold_(std::move(fillTold)) {}

std::int32_t PendingOrderExecution::attemptLimit() const { return services_.settings.ApiFailedRequestCount; }

void PendingOrderExecution::fillTold() const {
    if (fillTold_) fillTold_();
}

QString PendingOrderExecution::stamp() const { return dt::formatDateTime(services_.clock.nowOle()); }

void PendingOrderExecution::PendingOrderExecute(std::int32_t mode) {
    try {
        if (orders_.queueUpperBound() < 1) {
            execution_.OrderQueueBusy = false;
            return;
        }
        bool needsWork = false;
        for (std::int32_t q = 1; q <= orders_.queueUpperBound(); ++q) {
            PendingOrderItem& item = orders_.item(q);
            OrderRequest& r = orders_.request(item.RequestNo);
            if (r.Status == OrderStatuses::Pending && item.Active) {
                if (mode == ExecutionModes::Live && r.MadeInState != TradingStates::Paper &&
                    r.Attempts >= attemptLimit())
                    MoveRequest(r, RequestEvent::AttemptsSpent, services_);
                needsWork = true;
            } else if (r.Status == OrderStatuses::Complete) {
                item.Active = false;
            } else {
                needsWork = true;
            }
        }
        if (!needsWork) orders_.resetQueue();
        execution_.OrderQueueBusy = needsWork;
        if (needsWork) OrderExecuteProcess(mode);
    } catch (const BasicError& e) {
        services_.LogFailure(QStringLiteral("PendingOrderExecute"), e.description(), e.number());
    }
}

void PendingOrderExecution::OrderExecuteProcess(std::int32_t mode) {
    try {
        if (orders_.queueUpperBound() < 1) {
            execution_.OrderQueueBusy = false;
            return;
        }
        execution_.OrderQueueBusy = true;
        const std::int32_t count = orders_.queueUpperBound();
        for (std::int32_t q = 1; q <= count; ++q) {
            services_.statusBar.SetPanelState(kTextState, 11, limiter_.GetApiLimitStatus(1));
            const QString room = limiter_.GetOrderRateStatus(1);
            if (room != QLatin1String("SUCCESS")) {
                if (!room.isEmpty()) {
                    services_.eventLog.LogEvent(room, kBlue);
                    services_.statusBar.SetPanelText(1, room);
                }
                return;
            }
            const std::int32_t n = orders_.item(q).RequestNo;
            OrderRequest& r = orders_.request(n);
            // A request keeps to the trading it was made in: a broker request is never filled on
            // paper, and a paper request never reaches the broker.
            const bool madeElsewhere =
                r.MadeInState != 0 &&
                r.MadeInState != (mode == ExecutionModes::Live ? TradingStates::Live : TradingStates::Paper);
            // A paper position is closed on paper, also once the account is connected: its exit
            // was made on paper and is filled on paper.
            const bool paperRequest = r.MadeInState == TradingStates::Paper;
            // An order the broker holds is read until it is final, also after the broker account
            // has disconnected: a fill the broker made is booked whatever the trading now.
            // One no read could reach any more (its session expired) is read again once one can.
            const bool heldAtBroker = ReadableAtBroker(r) &&
                                      (mode == ExecutionModes::Live || r.MadeInState == TradingStates::Live);
            // A placement whose answer was lost, or that was called not placed, may be at the broker
            // whatever the trading now (its answer was awaited when the account disconnected): it is
            // looked up in the broker's book as before, and followed if found.
            const bool lostAtBroker = (mode == ExecutionModes::Live || r.MadeInState == TradingStates::Live) &&
                                      r.BrokerOrderNo == 0 &&
                                      (r.Status == OrderStatuses::Unknown ||
                                       (r.Status == OrderStatuses::Failure &&
                                        r.Conclusion == RequestConclusions::NotPlaced));
            if (madeElsewhere && !heldAtBroker && !lostAtBroker && !paperRequest) continue;  // it waits, its attempts unspent
            if (r.Status == OrderStatuses::Pending && r.WaitsForScripOrders && !traderExitReady(n)) continue;
            // Disconnected, an order whose reads keep failing waits for the next connect.
            if (mode != ExecutionModes::Live && heldAtBroker && r.FailedStatusReads >= DisconnectedReadLimit)
                continue;
            r.Attempts = basic::checkedAdd32(r.Attempts, 1);
            execution_.OrderRequestSequence = basic::checkedAdd32(execution_.OrderRequestSequence, 1);
            const std::int32_t t = MdlTradeManager::GetTradeManagerIndex(services_.state, r.ScripID);
            // A request whose entry is gone works against a scratch copy: element 0 of the table is
            // never written.
            TradeManagerEntry spare;
            TradeManagerEntry& entry = t > 0 ? services_.state.at(t) : spare;
            const InstrumentDetails instrument = instrumentOf(n, r);
            // The order type goes with the placement; the product was fixed when the order was made
            // (the position's, for an order on a position held) and is never changed after: the
            // broker's record of an order sent names the product it was sent with.
            const OrderDefaults defaults = OrderDefaultsOf(services_.settings, r.Exchange, r.InstName);
            const QString orderType = defaults.OrderType;
            if (r.ProductType.isEmpty()) r.ProductType = defaults.ProductType;
            entry.OrderCounter = execution_.OrderRequestSequence;

            // The robot's opening queued before its entry stopped trading (the reversal's entry
            // behind an exit whose fill reached the target or stop-loss count, the day's limits)
            // would open a position nothing manages: it is not sent.
            if (r.Status == OrderStatuses::Pending && stoppedForOpenings(r, entry)) {
                MoveRequest(r, RequestEvent::CancelledHere, services_);
                services_.eventLog.LogEvent(QStringLiteral("Cancelled, not sent: ") + r.BuySell + ' ' + r.TradingSymbol +
                                                ' ' + num(r.Quantity) +
                                                QStringLiteral(" would open a position after trading stopped in ") +
                                                r.TradingSymbol + '.',
                                            static_cast<std::uint32_t>(services_.settings.OthersTextColor));
                continue;
            }

            // The system's order still queued when its market closes (the square-off's exit made
            // seconds before, the order pass coming round only after) would be refused by the
            // exchange: it is not sent, and the square-off names the position it was made for.
            if (mode == ExecutionModes::Live && r.Status == OrderStatuses::Pending && !paperRequest &&
                r.InitiatedBy == OrderInitiators::System && MdlTradeManager::MarketClosed(services_, r.Exchange)) {
                MoveRequest(r, RequestEvent::CancelledHere, services_);
                services_.eventLog.LogEvent(QStringLiteral("Cancelled, not sent: ") + r.BuySell + ' ' + r.TradingSymbol +
                                                ' ' + num(r.Quantity) + QStringLiteral(": the ") + r.Exchange +
                                                QStringLiteral(" market has closed."),
                                            static_cast<std::uint32_t>(services_.settings.OthersTextColor));
                continue;
            }

            if (mode == ExecutionModes::Live && r.Status == OrderStatuses::Pending && !paperRequest) {
                // An order of the scrip whose end cannot be seen may have filled: what was queued
                // behind it (a reversal's entry) waits until it is settled.
                if (unknownOfScrip(r.ScripID)) continue;
                if (!liveSend(n, t, entry, instrument, orderType)) return;
            } else if (heldAtBroker) {
                if (execution_.SessionDead) continue;
                pollHeldOrder(n, t, entry, instrument, mode);
                if (execution_.SessionExpired) return;
            } else if (lostAtBroker && r.Status == OrderStatuses::Unknown) {
                if (execution_.SessionDead) continue;
                lookUpAgain(n, t, entry, instrument);
                if (execution_.SessionExpired) return;
            } else if (lostAtBroker) {
                if (execution_.SessionDead) continue;
                lookUpNotPlaced(n, t, entry, instrument);
                if (execution_.SessionExpired) return;
            } else if ((mode == ExecutionModes::Paper || paperRequest) &&
                       (r.Status == OrderStatuses::Pending || r.Status == QLatin1String("OPEN"))) {
                // A paper fill is at a market price: a request made before its scrip had a price
                // takes the first one known, and waits until there is one.
                if (!(r.OrderPrice > 0)) {
                    const SymbolRecord* symbol = services_.quotes.SymbolAt(r.ScripID);
                    const double last = symbol != nullptr ? symbol->LastPrice : 0;
                    if (!(last > 0)) continue;
                    r.OrderPrice = basic::roundHalfEven(last, 2);
                }
                if (!paperFill(n, entry)) return;
            }
        }
    } catch (const BasicError& e) {
        services_.LogFailure(QStringLiteral("OrderExecuteProcess"), e.description(), e.number());
    }
}

void PendingOrderExecution::LookUpLostPlacementsOf(std::int32_t scripId, std::int32_t mode) {
    try {
        const std::int32_t count = orders_.queueUpperBound();
        for (std::int32_t q = 1; q <= count; ++q) {
            if (execution_.SessionDead || execution_.SessionExpired) return;
            const PendingOrderItem& item = orders_.item(q);
            if (!item.Active) continue;
            const std::int32_t n = item.RequestNo;
            const OrderRequest& r = orders_.request(n);
            if (r.ScripID != scripId || r.Status != OrderStatuses::Unknown || r.BrokerOrderNo != 0 ||
                (mode != ExecutionModes::Live && r.MadeInState != TradingStates::Live))
                continue;
            const std::int32_t t = MdlTradeManager::GetTradeManagerIndex(services_.state, r.ScripID);
            TradeManagerEntry spare;
            TradeManagerEntry& entry = t > 0 ? services_.state.at(t) : spare;
            lookUpAgain(n, t, entry, instrumentOf(n, r));
        }
    } catch (const BasicError& e) {
        services_.LogFailure(QStringLiteral("LookUpLostPlacementsOf"), e.description(), e.number());
    }
}

bool PendingOrderExecution::stoppedForOpenings(const OrderRequest& r, const TradeManagerEntry& entry) const {
    if (r.InitiatedBy != OrderInitiators::System) return false;  // the trader's own order is the trader's call
    if (r.InitiationType != OrderKinds::Entry && r.InitiationType != OrderKinds::Average) return false;
    if (services_.state.TradingSystemStopped) return true;
    if (!entry.TradingStopped) return false;
    return entry.StopCode == StopCodes::TargetHitLimit || entry.StopCode == StopCodes::StopLossHitLimit ||
           entry.StopCode == StopCodes::IncreaseStageLimit || entry.StopCode == StopCodes::FailedRequests;
}

bool PendingOrderExecution::traderExitReady(std::int32_t requestNo) {
    OrderRequest& r = orders_.request(requestNo);
    for (std::int32_t q = 1; q <= orders_.queueUpperBound(); ++q) {
        const PendingOrderItem& item = orders_.item(q);
        if (!item.Active || item.RequestNo >= requestNo) continue;
        const OrderRequest& other = orders_.request(item.RequestNo);
        if (other.ScripID == r.ScripID &&
            (other.Status == OrderStatuses::Pending || other.Status == OrderStatuses::Process ||
             other.Status == OrderStatuses::Unknown))
            return false;
    }
    r.WaitsForScripOrders = false;
    const std::int32_t t = MdlTradeManager::GetTradeManagerIndex(services_.state, r.ScripID);
    const TradeManagerEntry* e = t > 0 ? &services_.state.at(t) : nullptr;
    const QString closing = e == nullptr                           ? QString()
                            : e->BookSide == QLatin1String("BUY")  ? QStringLiteral("SELL")
                            : e->BookSide == QLatin1String("SELL") ? QStringLiteral("BUY")
                                                                   : QString();
    // The trader's EXIT means flat: where the orders it waited for turned the position round (an
    // order on the exit's side that filled as its cancel went), it closes the position now held.
    if (e != nullptr && e->NetQty > 0 && !closing.isEmpty()) {
        r.BuySell = closing;
        r.Quantity = e->NetQty;
        return true;
    }
    MoveRequest(r, RequestEvent::CancelledHere, services_);
    services_.eventLog.LogEvent(QStringLiteral("Cancelled, not sent: ") + r.BuySell + ' ' + r.TradingSymbol + ' ' +
                                    num(r.Quantity) +
                                    QStringLiteral(": the orders it waited for left nothing of the position it "
                                                   "would close."),
                                static_cast<std::uint32_t>(services_.settings.OthersTextColor));
    return false;
}

bool PendingOrderExecution::unknownOfScrip(std::int32_t scripId) const {
    for (std::int32_t q = 1; q <= orders_.queueUpperBound(); ++q) {
        const PendingOrderItem& item = orders_.item(q);
        if (!item.Active) continue;
        const OrderRequest& r = orders_.request(item.RequestNo);
        if (r.ScripID == scripId && r.Status == OrderStatuses::Unknown) return true;
    }
    return false;
}

bool PendingOrderExecution::paperFill(std::int32_t requestNo, TradeManagerEntry& entry) {
    (void)entry;
    const QString answer = limiter_.ApiRequestAllowed(1, QStringLiteral("ORDER"));
    if (answer != QLatin1String("SUCCESS")) {
        if (!answer.isEmpty()) services_.eventLog.LogEvent(answer, kBlue);
        return false;
    }
    MoveRequest(orders_.request(requestNo), RequestEvent::PaperFilled, services_);
    bookFill_(requestNo);
    services_.state.TradeViewRefreshRequest = true;
    const OrderRequest& r = orders_.request(requestNo);
    if (isBuyOrder(r) || isSellOrder(r)) {
        // Every paper fill says so, from the first order on: a trader who has not connected a
        // broker account must not read the robot's fills as the broker's, and one beside the
        // broker's (a paper position closed on paper after a connect) must not either.
        const QString done = QStringLiteral(" | ORDER COMPLETED ON PAPER");
        const std::uint32_t colour = sideColour(r, services_.settings);
        services_.eventLog.LogEvent(responsePrefix(r) + initiated(r) + done, colour);
        services_.statusBar.SetPanelText(1, responsePrefix(r) + done);
        fillTold();
    }
    limiter_.RecordApiTrade(1);
    return true;
}

bool PendingOrderExecution::liveSend(std::int32_t requestNo, std::int32_t entryIndex,
                                     TradeManagerEntry& entry, const InstrumentDetails& instrument,
                                     const QString& orderType) {
    OrderRequest& r = orders_.request(requestNo);
    services_.errorLogs.AppendDetails(stamp(), requestHead(r) + QStringLiteral("| Order Status: PROCESS...)"),
                                      2);
    if (isBuyOrder(r) || isSellOrder(r)) {
        const std::uint32_t colour = sideColour(r, services_.settings);
        const QString sent = QStringLiteral("Request sent to ") + r.BuySell + ' ' + r.TradingSymbol + ' ' +
                             num(r.OrderPrice) + QStringLiteral(" @ ") + num(r.Quantity);
        services_.eventLog.LogEvent(sent + initiated(r), colour);
        services_.statusBar.SetPanelText(1, sent);
    }
    execution_.OrderSendInProgress = true;
    bool matched = false;
    const BrokerSession& session = broker_.Session();
    // The order goes under the session's user, and the broker's record of it names that user: the
    // request says so too. One made while the connect was still under way (its "started" box open,
    // the robot trading) was given no broker user, and its record would never match it.
    r.ClientId = session.UserId;
    r.AccountId = r.ClientId;
    r.PlacedRemarks = OrderTag(execution_.RunTag, execution_.OrderRequestSequence, r.InitiatedBy, squareOffExitOf(r));
    r.Sending = true;
    const bool connectedWhenSent = services_.state.BrokerAccountActive == 1;
    std::optional<BrokerBookOrder> foundRecord;  // the placement's record, found in the broker's book
    bool result = broker_.PlaceOrder(
        session.BrokerId, session.UserId, r.Token, r.Exchange, r.TradingSymbolApi, instrument, r.BuySell,
        r.Quantity, r.OrderPrice, orderType, r.ProductType, session.SessionToken, r.PlacedRemarks, 0, 0, 0);
    r.Sending = false;
    // The square-off's exit waits in the queue for this pass, which a busy program may run long after
    // the exit was made: the minute before its next exit runs from when this one reached the broker.
    if (requestNo == entry.SquareOffRefused.RequestNo) entry.SquareOffRefused.SentAt = services_.SecondOfDay();
    // Cancelled while it was on its way, or the account disconnected meanwhile, and the broker did
    // not take it: it ends here, never sent again. One the broker took (or may have, its answer lost)
    // is followed: cancelled there once it is, or read to its final status after the disconnect.
    const bool disconnected = connectedWhenSent && services_.state.BrokerAccountActive != 1;
    if (!result && (r.CancelWhenTaken || disconnected) && !session.LastAnswerLost && !session.LastAnswerSessionExpired) {
        r.CancelWhenTaken = false;
        MoveRequest(r, RequestEvent::CancelledHere, services_);
        if (disconnected)
            services_.eventLog.LogEvent(QStringLiteral("Not taken by the broker, and not sent again after the broker "
                                                       "account disconnected: ") +
                                            r.BuySell + ' ' + r.TradingSymbol + ' ' + num(r.Quantity),
                                        static_cast<std::uint32_t>(services_.settings.OthersTextColor));
        return true;
    }
    if (!result && session.LastAnswerRateLimited) {
        // The broker did not take the order: it waits, and so does the rest of the queue.
        rateLimited(requestNo);
        return false;
    }
    if (!result && session.LastAnswerSessionExpired) {
        // Not taken: the broker refuses every call of an expired session. Nothing more is sent;
        // the request ends here without counting against the entry, and the account is
        // disconnected once the pass is over so that the trader connects again.
        MoveRequest(r, RequestEvent::SessionRefused, services_);
        r.RejectReason = QStringLiteral("the broker's session expired");
        sessionExpired(requestHead(r));
        return false;
    }
    if (!result && session.LastAnswerLost) {
        // The answer was lost, not the order: the broker may have taken it. Its order book says.
        r.AnswerLostAt = services_.clock.now();
        const PlacementLookup found = lookUpPlacement(requestNo, foundRecord);
        if (found == PlacementLookup::Unknown) {
            unknownAtBroker(requestNo);
            return true;
        }
        // Not in the book yet is not "not taken": a placement that timed out here may reach the
        // broker a moment later. It is looked up again until it has had time to arrive.
        if (found == PlacementLookup::NotFound && mayStillArrive(r)) {
            unknownAtBroker(requestNo, true);
            return true;
        }
        result = found == PlacementLookup::Found;
    }
    const bool squareOffExit = requestNo == entry.SquareOffRefused.RequestNo;
    if (!result && !session.LastAnswerLost &&
        (!session.LastOrderRejectReason.trimmed().isEmpty() || squareOffExit)) {
        // The broker refused the placement, in its words or with none (a gateway's error page). The
        // square-off's exit is not placed again here: the square-off counts the refusal and sends its
        // next exit at its own pace, sized on what the broker then holds.
        r.RejectReason = session.LastOrderRejectReason.trimmed();
        MdlTradeManager::CountSquareOffRefusal(
            entry, requestNo, r.RejectReason.isEmpty() ? QStringLiteral("no reason given") : r.RejectReason);
        if (squareOffExit) MoveRequest(r, RequestEvent::PlacementRefused, services_);
    }
    if (result) {
        // The broker has the order: from here on it is only ever read back, never placed again.
        const auto number = orderNumber(session.LastOrderNo);
        MoveRequest(r, RequestEvent::Taken, services_);
        if (number && *number != 0 && foundRecord && RecordHasEnded(*foundRecord)) {
            // Its record in the book has ended: the broker's final word, whatever a read would answer.
            r.BrokerOrderNo = *number;
            matched = true;
            result = takeRecord(requestNo, entry, readOfBookRecord(*foundRecord, *number));
        } else if (number && *number != 0) {
            r.BrokerOrderNo = *number;
            result = readStatus(requestNo, entry, instrument, BrokerOrderNoText(*number), matched);
        } else {
            // Without a usable order number the order cannot be followed; it waits for the trader.
            services_.errorLogs.AppendDetails(stamp(),
                                              requestHead(r) + QStringLiteral(" | OrderNo: ") +
                                                  session.LastOrderNo +
                                                  QStringLiteral(" | Status: UNABLE TO MANAGED)"),
                                              0);
        }
    }
    if (result) {
        services_.errorLogs.AppendDetails(
            stamp(),
            QStringLiteral("Response order(") + r.BuySell + ' ' + r.TradingSymbol + ' ' + r.ExpiryDate + ' ' +
                r.Exchange + ' ' + num(r.FilledQty) + '@' + num(r.OrderPrice) + ' ' + num(r.BrokerOrderNo) +
                initiated(r) + QStringLiteral(" | Status:") + r.Status + ')',
            2);
    } else {
        services_.errorLogs.AppendDetails(
            stamp(),
            QStringLiteral("Response order(") + r.BuySell + ' ' + r.TradingSymbol + ' ' + r.ExpiryDate + ' ' +
                r.Exchange + ' ' + num(r.Quantity) + '@' + num(r.OrderPrice) + ' ' + num(r.BrokerOrderNo) +
                initiated(r) + QStringLiteral(" | Status:") + r.Status +
                QStringLiteral(" | Rejecte Reason: ") + session.LastOrderRejectReason + ')',
            2);
    }
    outcomeLines(requestNo, entryIndex, entry, result, matched);
    return true;
}

// The broker's request-limit refusal: the order was not taken. It stays "PENDING" with its send
// attempt given back, and is sent again on a later pass; the trader hears of it at the first
// refusal, and again in red when the broker has refused it RateLimitRefusalLimit times in a row
// and the order is given up.
void PendingOrderExecution::rateLimited(std::int32_t requestNo) {
    OrderRequest& r = orders_.request(requestNo);
    r.Attempts = std::max(0, r.Attempts - 1);
    r.RateLimitRefusals = basic::checkedAdd32(r.RateLimitRefusals, 1);
    const QString order =
        r.BuySell + ' ' + r.TradingSymbol + ' ' + num(r.OrderPrice) + QStringLiteral(" @ ") + num(r.Quantity);
    services_.errorLogs.AppendDetails(stamp(),
                                      requestHead(r) + QStringLiteral(" | Status:") + r.Status +
                                          QStringLiteral(" | Broker request limit exceeded)"),
                                      2);
    const auto others = static_cast<std::uint32_t>(services_.settings.OthersTextColor);
    if (r.RateLimitRefusals >= RateLimitRefusalLimit) {
        MoveRequest(r, RequestEvent::RateLimitGivenUp, services_);
        const QString text = QStringLiteral("Order ") + order +
                             QStringLiteral(" given up: the broker refused it ") + num(r.RateLimitRefusals) +
                             QStringLiteral(" times in a row because its request limit was exceeded.");
        services_.eventLog.LogEvent(text, kRed);
        services_.statusBar.SetPanelText(1, text);
        return;
    }
    const QString text = QStringLiteral("Order ") + order +
                         QStringLiteral(
                             " not taken: the broker's request limit is exceeded. It waits and is "
                             "sent again.");
    if (r.RateLimitRefusals == 1) services_.eventLog.LogEvent(text, others);
    services_.statusBar.SetPanelText(1, text);
}

bool PendingOrderExecution::sessionExpired(const QString& call) {
    const BrokerSession& session = broker_.Session();
    if (!session.LastAnswerSessionExpired) return false;
    services_.errorLogs.AppendDetails(stamp(), call + QStringLiteral(" | Status: SESSION EXPIRED)"), 2);
    execution_.SessionExpired = true;
    execution_.SessionDead = true;
    return true;
}

// Looks for a placement whose answer was lost in the broker's order book, with the values and the
// remarks it was placed with. Found under a number no other request follows, it is the broker's
// order: its number is left in the session's LastOrderNo.
PlacementLookup PendingOrderExecution::lookUpPlacement(std::int32_t requestNo,
                                                       std::optional<BrokerBookOrder>& foundRecord) {
    foundRecord.reset();
    const OrderRequest& r = orders_.request(requestNo);
    BrokerSession& session = broker_.Session();
    // A broker without a book to read, or whose book does not hold this exchange's orders, can
    // never say the order is not there.
    if (!broker_.BookHolds(session.BrokerId, r.Exchange)) return PlacementLookup::Unknown;
    std::vector<BrokerBookOrder> book;
    const BookRead read = broker_.ReadOrderBook(session.BrokerId, session.UserId, session.SessionToken, book);
    PlacementLookup found = PlacementLookup::Unknown;
    // A book read but for the order's exchange says nothing of it either.
    const bool readForIt = read == BookRead::Read ||
                           (read == BookRead::PartlyRead && !session.LastBookUnread.contains(r.Exchange));
    if (read == BookRead::Unreadable) {
        // A book that could not be read says nothing: the order may well be there.
        sessionExpired(requestHead(r));
        return PlacementLookup::Unknown;
    } else if (readForIt) {
        const PlacementMatch match = MatchPlacement(r, book, [&](double number) {
            return heldByAnother(requestNo, number);
        });
        found = match.outcome;
        if (match.record != nullptr) {
            session.LastOrderNo = match.record->OrderNo;
            foundRecord = *match.record;
        }
    }
    if (found != PlacementLookup::Found) return found;
    services_.errorLogs.AppendDetails(
        stamp(),
        requestHead(r) + QStringLiteral(" | OrderNo: ") + session.LastOrderNo +
            QStringLiteral(" | Answer lost, order found in the broker's order book)"),
        2);
    return found;
}

bool PendingOrderExecution::heldByAnother(std::int32_t requestNo, double orderNo) const {
    for (std::int32_t i = 1; i <= orders_.requestUpperBound(); ++i) {
        if (i != requestNo && orders_.request(i).BrokerOrderNo == orderNo) return true;
    }
    return false;
}

// The broker's record of a placement whose answer was lost: the tag it carried, its instrument, side,
// exact quantity and product, a record of an order the broker took (not one it refused outright),
// placed no earlier than the request was made, and followed by no other request.
PlacementMatch MatchPlacement(const OrderRequest& r, const std::vector<BrokerBookOrder>& book,
                              const std::function<bool(double orderNo)>& heldElsewhere) {
    // The broker's clock and the server clock the request was stamped with may differ a little.
    constexpr qint64 kClockSlackSeconds = 120;
    const QDateTime made = QDateTime::fromString(BrokerOrderNoText(r.OrderStamp), QStringLiteral("yyyyMMddHHmmss"));
    // Without its tag an order cannot be told from another of the same kind.
    if (r.PlacedRemarks.isEmpty()) return {PlacementLookup::Unknown, nullptr};
    bool undecided = false;
    for (const BrokerBookOrder& o : book) {
        if (o.Refused || o.Remarks != r.PlacedRemarks || o.Exchange != r.Exchange ||
            !NamesContract(o, r.TradingSymbolApi, r.Token) || o.Side != r.BuySell || o.Product != r.ProductType)
            continue;
        if (o.PlacedAt.isValid() && made.isValid() && o.PlacedAt.secsTo(made) > kClockSlackSeconds) continue;
        const auto number = orderNumber(o.OrderNo);
        if (!number || *number == 0 || heldElsewhere(*number)) continue;
        // A quantity the broker gave as no exact whole number: this record may be the order.
        if (!o.Quantity) {
            undecided = true;
            continue;
        }
        if (*o.Quantity != r.Quantity) continue;
        return {PlacementLookup::Found, &o};
    }
    return {undecided ? PlacementLookup::Unknown : PlacementLookup::NotFound, nullptr};
}

bool RecordHasEnded(const BrokerBookOrder& record) { return !finalStatus(record.Status).isEmpty(); }

QString FoundRecordTail(const BrokerBookOrder& record) {
    const QString ended = finalStatus(record.Status);
    if (ended.isEmpty()) return QStringLiteral("; it is followed");
    if (ended == OrderStatuses::Complete) return QStringLiteral(", which the broker has filled");
    const QString how = ended == OrderStatuses::Rejected ? QStringLiteral("refused") : QStringLiteral("cancelled");
    const std::int32_t part = record.Quantity ? std::min(record.FilledQty, *record.Quantity) : record.FilledQty;
    return QStringLiteral(", which the broker ") + how +
           (part > 0 ? QStringLiteral(" with ") + num(part) + QStringLiteral(" filled")
                     : QStringLiteral(" with nothing filled"));
}

PendingOrderExecution::RecordRead PendingOrderExecution::readOfBookRecord(const BrokerBookOrder& record,
                                                                          double number) {
    RecordRead read;
    read.status = finalStatus(record.Status);
    read.brokerStatus = record.Status;
    // Matched by its tag, contract, side, product and exact quantity.
    read.agrees = record.Quantity.has_value();
    read.number = number;
    const std::int32_t quantity = record.Quantity.value_or(0);
    read.filled = read.status == OrderStatuses::Complete ? quantity : std::min(record.FilledQty, quantity);
    if (record.AvgPrice > 0) read.avgPrice = record.AvgPrice;
    read.rejectReason = record.RejectReason;
    return read;
}

bool PendingOrderExecution::TakeBookRecord(std::int32_t requestNo, const BrokerBookOrder& record) {
    OrderRequest& r = orders_.request(requestNo);
    if (!RecordHasEnded(record) || !record.Quantity || *record.Quantity != r.Quantity || r.BrokerOrderNo == 0)
        return false;
    const std::int32_t t = MdlTradeManager::GetTradeManagerIndex(services_.state, r.ScripID);
    TradeManagerEntry spare;
    TradeManagerEntry& entry = t > 0 ? services_.state.at(t) : spare;
    const RecordRead read = readOfBookRecord(record, r.BrokerOrderNo);
    if (ReadableAtBroker(r)) {
        const bool result = takeRecord(requestNo, entry, read);
        outcomeLines(requestNo, t, entry, result, true);
        return true;
    }
    // Read before as ended without these fills: the broker's later book is its word on what it
    // holds, and the position is made of its fills.
    const QString before = r.Status;
    if (read.filled <= BookedQuantity(r) || r.Conclusion != RequestConclusions::None) return false;
    const QString now = read.status == OrderStatuses::Complete ? OrderStatuses::Complete : OrderStatuses::Canceled;
    if (!MoveRequest(r, RequestEvent::BookContradicts, services_, now)) return false;
    r.FilledQty = read.filled;
    r.OrderPrice = read.avgPrice.value_or(r.OrderPrice);
    r.Completed = true;
    const QString text = QStringLiteral("The broker's order book of the day contradicts its earlier answer: order ") +
                         BrokerOrderNoText(r.BrokerOrderNo) + QStringLiteral(" (") + r.BuySell + ' ' + r.TradingSymbol +
                         ' ' + num(r.Quantity) + QStringLiteral("), read as ") + before +
                         QStringLiteral(", is ") + now + QStringLiteral(" there with ") + num(read.filled) +
                         QStringLiteral(" filled. Its fills are booked, and the position they leave is the one held.");
    services_.eventLog.LogEvent(text, kRed);
    services_.statusBar.SetPanelText(1, text);
    bookFill_(requestNo);
    entry.LastOrderStatus = now;
    services_.state.TradeViewRefreshRequest = true;
    fillTold();
    return true;
}

// A placement the broker may hold, which this system cannot follow: never sent again, never called a
// failure; the entry waits, and the trader is told once to look at the broker.
void PendingOrderExecution::unknownAtBroker(std::int32_t requestNo, bool bookRead) {
    OrderRequest& r = orders_.request(requestNo);
    MoveRequest(r, RequestEvent::AnswerLost, services_);
    services_.errorLogs.AppendDetails(
        stamp(), requestHead(r) + QStringLiteral(" | Status: UNKNOWN | Answer lost)"), 2);
    if (r.UnknownTold) return;
    r.UnknownTold = true;
    const QString text =
        QStringLiteral("The broker's answer to the order ") + r.BuySell + ' ' + r.TradingSymbol + ' ' +
        num(r.Quantity) +
        (bookRead ? QStringLiteral(" was lost, and the broker's order book does not show it yet: it may still "
                                   "reach the broker. Nothing new is sent for its entry, and it is looked up "
                                   "again.")
                  : QStringLiteral(
                        " was lost, and the broker's order book could not be read to find it: whether the broker "
                        "has it is unknown. Check it with the broker; nothing new is sent for its entry, and it is "
                        "looked up again."));
    services_.eventLog.LogEvent(text, kRed);
    services_.statusBar.SetPanelText(1, text);
}

bool PendingOrderExecution::mayStillArrive(OrderRequest& r) const {
    if (!r.AnswerLostAt.isValid()) return false;
    const QDateTime now = services_.clock.now();
    // A clock set back since proves nothing of the time passed: the wait starts again from now.
    if (now < r.AnswerLostAt) r.AnswerLostAt = now;
    return r.AnswerLostAt.secsTo(now) < kLostPlacementSettleSeconds;
}

// A placement whose state at the broker is unknown: looked up again. Found, it is followed as placed;
// not in the book the broker could read once it has had time to arrive, the placement failed.
void PendingOrderExecution::lookUpAgain(std::int32_t requestNo, std::int32_t entryIndex,
                                        TradeManagerEntry& entry, const InstrumentDetails& instrument) {
    std::optional<BrokerBookOrder> record;
    const PlacementLookup found = lookUpPlacement(requestNo, record);
    if (found == PlacementLookup::Unknown) return;
    OrderRequest& r = orders_.request(requestNo);
    if (found == PlacementLookup::NotFound && mayStillArrive(r)) return;
    const QString order = r.BuySell + ' ' + r.TradingSymbol + ' ' + num(r.Quantity);
    const auto others = static_cast<std::uint32_t>(services_.settings.OthersTextColor);
    if (found == PlacementLookup::NotFound) {
        MoveRequest(r, RequestEvent::NotPlaced, services_);
        r.NextLookUpAt = services_.clock.now().addSecs(kNotPlacedLookUpSeconds);
        services_.eventLog.LogEvent(QStringLiteral("Not at the broker: the order ") + order +
                                        QStringLiteral(" whose answer was lost was not placed."),
                                    others);
        return;
    }
    const auto number = orderNumber(broker_.Session().LastOrderNo);
    if (!record || !MoveRequest(r, RequestEvent::Taken, services_)) return;
    r.BrokerOrderNo = *number;
    services_.eventLog.LogEvent(QStringLiteral("Found at the broker: the order ") + order +
                                    QStringLiteral(" whose answer was lost is order ") +
                                    BrokerOrderNoText(*number) + FoundRecordTail(*record) + '.',
                                others);
    followFound(requestNo, entryIndex, entry, instrument, *record);
}

void PendingOrderExecution::followFound(std::int32_t requestNo, std::int32_t entryIndex, TradeManagerEntry& entry,
                                        const InstrumentDetails& instrument, const BrokerBookOrder& found) {
    // No read of the order may answer before the day ends (a gateway's error, "no data"): the
    // record that has ended is the broker's word, and what it filled is held at the broker now.
    if (RecordHasEnded(found)) {
        const bool result = takeRecord(requestNo, entry, readOfBookRecord(found, orders_.request(requestNo).BrokerOrderNo));
        outcomeLines(requestNo, entryIndex, entry, result, true);
        return;
    }
    pollHeldOrder(requestNo, entryIndex, entry, instrument, ExecutionModes::Live);
}

// A placement called not placed may still reach the broker, held up on its way: the broker's book is
// read for it again now and then, and once it shows the order, the order is followed and its fills
// booked on this request, which the trader hears in red (they were told it was not placed).
void PendingOrderExecution::lookUpNotPlaced(std::int32_t requestNo, std::int32_t entryIndex,
                                            TradeManagerEntry& entry, const InstrumentDetails& instrument) {
    OrderRequest& r = orders_.request(requestNo);
    const QDateTime now = services_.clock.now();
    // A clock set back since proves nothing of the time passed: the wait starts again from now.
    if (r.NextLookUpAt.isValid() && now < r.NextLookUpAt && now.secsTo(r.NextLookUpAt) <= kNotPlacedLookUpSeconds)
        return;
    r.NextLookUpAt = now.addSecs(kNotPlacedLookUpSeconds);
    std::optional<BrokerBookOrder> record;
    if (lookUpPlacement(requestNo, record) != PlacementLookup::Found || !record) return;
    const auto number = orderNumber(broker_.Session().LastOrderNo);
    if (!number || !MoveRequest(r, RequestEvent::Taken, services_)) return;
    r.BrokerOrderNo = *number;
    const bool ended = RecordHasEnded(*record);
    const QString text = QStringLiteral("Found at the broker after all: the order ") + r.BuySell + ' ' +
                         r.TradingSymbol + ' ' + num(r.Quantity) +
                         QStringLiteral(" called not placed is order ") + BrokerOrderNoText(*number) +
                         FoundRecordTail(*record) +
                         (!ended ? QStringLiteral(" and its fills are booked.")
                          : readOfBookRecord(*record, *number).filled > 0 ? QStringLiteral("; its fills are booked.")
                                                                          : QStringLiteral("."));
    services_.eventLog.LogEvent(text, kRed);
    services_.statusBar.SetPanelText(1, text);
    followFound(requestNo, entryIndex, entry, instrument, *record);
}

// Reads the final status of an order right after the broker confirmed its cancel, so a part filled
// before the cancel is booked at once. False when the read did not answer for the order.
bool PendingOrderExecution::ReadAfterCancel(std::int32_t requestNo) {
    const OrderRequest& r = orders_.request(requestNo);
    if (!ReadableAtBroker(r)) return false;
    const std::int32_t t = MdlTradeManager::GetTradeManagerIndex(services_.state, r.ScripID);
    TradeManagerEntry spare;
    TradeManagerEntry& entry = t > 0 ? services_.state.at(t) : spare;
    const InstrumentDetails instrument = instrumentOf(requestNo, r);
    bool matched = false;
    readStatus(requestNo, entry, instrument, BrokerOrderNoText(r.BrokerOrderNo), matched);
    return matched;
}

// An order the broker holds and has not yet given a final status for: read it again.
void PendingOrderExecution::pollHeldOrder(std::int32_t requestNo, std::int32_t entryIndex,
                                          TradeManagerEntry& entry, const InstrumentDetails& instrument,
                                          std::int32_t mode) {
    bool matched = false;
    const QString orderNo = BrokerOrderNoText(orders_.request(requestNo).BrokerOrderNo);
    const bool result = readStatus(requestNo, entry, instrument, orderNo, matched);
    if (matched) outcomeLines(requestNo, entryIndex, entry, result, matched);
    OrderRequest& r = orders_.request(requestNo);
    if (mode != ExecutionModes::Live && r.FailedStatusReads == DisconnectedReadLimit &&
        MoveRequest(r, RequestEvent::FollowedNoMore, services_)) {
        services_.eventLog.LogEvent(
            QStringLiteral("Order ") + orderNo + QStringLiteral(" (") + r.BuySell + ' ' + r.TradingSymbol +
                ' ' + num(r.Quantity) +
                QStringLiteral(") is at the broker and is no longer followed: the broker does not answer "
                               "while the account is disconnected. Whether it fills there is unknown: check it "
                               "with the broker; it is followed again at the next connect."),
            kRed);
    }
}

void PendingOrderExecution::SessionLost() {
    for (std::int32_t n = 1; n <= orders_.requestUpperBound(); ++n) {
        OrderRequest& r = orders_.request(n);
        if (r.MadeInState != TradingStates::Live || r.Status != OrderStatuses::Process || r.BrokerOrderNo == 0)
            continue;
        if (!MoveRequest(r, RequestEvent::FollowedNoMore, services_)) continue;
        const QString text = QStringLiteral("Order ") + BrokerOrderNoText(r.BrokerOrderNo) + QStringLiteral(" (") +
                             r.BuySell + ' ' + r.TradingSymbol + ' ' + num(r.Quantity) +
                             QStringLiteral(") can no longer be followed: the broker's session has expired. Its fate "
                                            "at the broker is unknown until the broker account is connected again; "
                                            "check it with the broker.");
        services_.eventLog.LogEvent(text, kRed);
        services_.statusBar.SetPanelText(1, text);
    }
}

bool PendingOrderExecution::readStatus(std::int32_t requestNo, TradeManagerEntry& entry,
                                       const InstrumentDetails& instrument, const QString& orderNo,
                                       bool& matched) {
    const BrokerSession& session = broker_.Session();
    matched = false;
    // A failed read, or an answer for another order, keeps the order number: the next pass reads again.
    if (!broker_.OrderStatus(session.BrokerId, session.UserId, session.SessionToken, orderNo, instrument)) {
        OrderRequest& asked = orders_.request(requestNo);
        if (session.LastAnswerSessionExpired) {
            sessionExpired(requestHead(asked));
            return false;
        }
        // A read the broker refused for its request limit says nothing of the order.
        if (!session.LastAnswerRateLimited)
            asked.FailedStatusReads = basic::checkedAdd32(asked.FailedStatusReads, 1);
        return false;
    }
    orders_.request(requestNo).FailedStatusReads = 0;
    const auto answered = orderNumber(session.LastOrderNo);
    if (!answered || *answered != *orderNumber(orderNo)) return false;
    // Another read of the same order answered while this one waited for the broker (the read right
    // after this system's cancel, beside the pass's): the order has ended and its fills are booked,
    // and this answer only repeats that record. It is no refusal to write down.
    if (IsFinalStatus(RequestState{orders_.request(requestNo).Status, orders_.request(requestNo).Conclusion}))
        return false;
    matched = true;
    const OrderRequest& asked = orders_.request(requestNo);
    const auto quantity = exactWholeNumber(session.LastOrderQuantity.trimmed());
    RecordRead read;
    read.status = finalStatus(session.LastOrderStatus);
    read.brokerStatus = session.LastOrderStatus;
    read.agrees = session.LastOrderSymbol.trimmed() == asked.TradingSymbolApi &&
                  session.LastOrderUserId.trimmed() == asked.ClientId &&
                  session.LastOrderExchange.trimmed() == asked.Exchange &&
                  session.LastOrderProduct.trimmed() == asked.ProductType &&
                  session.LastOrderSide.trimmed() == asked.BuySell && quantity && *quantity == asked.Quantity;
    read.number = *answered;
    read.filled = exactWholeNumber(session.LastOrderFilledQty.trimmed()).value_or(0);
    read.avgPrice = basic::strictNumber(session.LastOrderAvgPrice.trimmed());
    read.rejectReason = session.LastOrderRejectReason;
    return takeRecord(requestNo, entry, read);
}

bool PendingOrderExecution::takeRecord(std::int32_t requestNo, TradeManagerEntry& entry, const RecordRead& read) {
    OrderRequest& r = orders_.request(requestNo);
    const QString& status = read.status;
    const bool agrees = read.agrees;
    const double number = read.number;
    bool result = false;
    if (agrees && status == OrderStatuses::Complete) {
        if (!MoveRequest(r, RequestEvent::BrokerFinal, services_, status)) return false;
        noteAccepted(r, read.brokerStatus);
        r.FilledQty = read.filled;
        r.OrderPrice = read.avgPrice.value_or(r.OrderPrice);
        r.BrokerOrderNo = number;
        r.Completed = true;
        bookFill_(requestNo);
        tellFilledWhileDisconnected(requestNo, entry);
        entry.LastOrderStatus = status;
        entry.FailedRequestCount = 0;
        services_.state.TradeViewRefreshRequest = true;
        return true;
    }
    if (agrees && !status.isEmpty()) {
        if (!MoveRequest(r, RequestEvent::BrokerFinal, services_, status)) return false;
        r.BrokerOrderNo = number;
        r.RejectReason = read.rejectReason;
        // Ended with part of it filled (cancelled with the rest working): the part is a fill the
        // broker made, and the position holds it.
        const std::int32_t part = read.filled;
        if (part > 0 && part < r.Quantity && part >= r.FilledQty) {
            r.FilledQty = part;
            r.OrderPrice = read.avgPrice.value_or(r.OrderPrice);
            r.Completed = true;
            bookFill_(requestNo);
            tellFilledWhileDisconnected(requestNo, entry);
            services_.state.TradeViewRefreshRequest = true;
            services_.eventLog.LogEvent(responsePrefix(r) + initiated(r) + QStringLiteral(" | ORDER ") +
                                            status + QStringLiteral(" | FILLED ") + num(part) +
                                            QStringLiteral(" OF ") + num(r.Quantity),
                                        sideColour(r, services_.settings));
            fillTold();
        }
        entry.LastBrokerOrderNo = number;
        entry.LastOrderStatus = status;
    } else if (agrees) {
        // Still open at the broker: read again on the next pass, and no failure counted yet. A part
        // it has filled meanwhile is a fill the position holds now, not when the order ends.
        if (!MoveRequest(r, RequestEvent::BrokerWorking, services_)) return false;
        noteAccepted(r, read.brokerStatus);
        r.BrokerOrderNo = number;
        const std::int32_t part = read.filled;
        if (part > r.FilledQty && part < r.Quantity) {
            r.FilledQty = part;
            r.OrderPrice = read.avgPrice.value_or(r.OrderPrice);
            bookFill_(requestNo);
            tellFilledWhileDisconnected(requestNo, entry);
            services_.state.TradeViewRefreshRequest = true;
            services_.eventLog.LogEvent(responsePrefix(r) + initiated(r) + QStringLiteral(" | ORDER OPEN | FILLED ") +
                                            num(part) + QStringLiteral(" OF ") + num(r.Quantity),
                                        sideColour(r, services_.settings));
            fillTold();
        }
        // Whatever fills later was filled after every order the book has folded by now.
        r.SeenUnfilledAtFold = orders_.FoldsMade;
        return result;
    } else {
        // The broker's record is not the order that was asked for: left to the trader.
        if (!MoveRequest(r, RequestEvent::RecordMismatch, services_)) return false;
        r.BrokerOrderNo = 0;
        services_.errorLogs.AppendDetails(stamp(),
                                          requestHead(r) + QStringLiteral(" | OrderStatus: ") +
                                              broker_.Session().LastOrderStatus + QStringLiteral(" | Reason: ") +
                                              read.rejectReason +
                                              QStringLiteral(" | Status: UNABLE TO MANAGED)"),
                                          0);
    }
    // A cancel this system asked for (the trader's, the square-off's) is no failure of the broker:
    // counted, it would stop the entry and with it the exits that follow.
    if (r.Status == OrderStatuses::Canceled && r.CancelAsked) return result;
    // Nor is a refusal of the square-off's exit: the square-off counts it and paces its next exit,
    // and counted here it would stop the entry and tell the trader that the system gave up.
    if (squareOffExitOf(r)) return result;
    // A refresh asked for by a fill earlier in the pass (or by a window) stands: the answer of one
    // more order that did not fill takes nothing from it.
    entry.FailedRequestCount = basic::checkedAdd32(entry.FailedRequestCount, 1);
    if (entry.FailedRequestCount > attemptLimit()) {
        entry.TradingStopped = true;
        entry.StopCode = StopCodes::FailedRequests;
    }
    return result;
}

void PendingOrderExecution::noteAccepted(OrderRequest& r, const QString& brokerStatus) {
    if (r.BrokerAccepted) return;
    // The square-off paces its exit after refusals by this count: only an order the broker took past
    // its own checks says it takes orders again. One still PENDING or VALIDATION PENDING may be
    // refused yet, and so may the square-off's own exit, which would set the next one going at once.
    if (squareOffExitOf(r) || !BrokerTookPastItsChecks(brokerStatus)) return;
    r.BrokerAccepted = true;
    ++services_.state.BrokerAcceptances;
}

// A fill the broker made for an order sent before the account disconnected: the position it leaves
// at the broker is managed by nothing here until the account is connected again, and the trader
// hears so in red, with the side the broker holds.
void PendingOrderExecution::tellFilledWhileDisconnected(std::int32_t requestNo, const TradeManagerEntry& entry) {
    const OrderRequest& r = orders_.request(requestNo);
    // Not while the account connects again (live trading is off only until the table is rebuilt).
    if (r.MadeInState != TradingStates::Live || services_.state.LiveTradingInForce() ||
        services_.state.BrokerAccountActive == 1)
        return;
    const QString filled = QStringLiteral("Filled at the broker after the account was disconnected: ") + r.BuySell +
                           ' ' + r.TradingSymbol + ' ' + num(BookedQuantity(r)) + QStringLiteral(". ");
    // A fill that closed the position leaves nothing to close, and no advice to act.
    if (entry.NetQty < 1) {
        services_.eventLog.LogEvent(
            filled + QStringLiteral("Nothing of ") + r.TradingSymbol + QStringLiteral(" is left open at the broker."),
            kRed);
        return;
    }
    services_.eventLog.LogEvent(filled + QStringLiteral("Position left open at the broker: ") + entry.BookSide + ' ' +
                                    entry.TradingSymbol + ' ' + num(entry.NetQty) + QStringLiteral(" @ ") +
                                    num(entry.NetPrice) +
                                    QStringLiteral(". No order is placed for it until the account is connected "
                                                   "again; close it with the broker if needed."),
                                kRed);
}

void PendingOrderExecution::outcomeLines(std::int32_t requestNo, std::int32_t entryIndex,
                                         const TradeManagerEntry& entry, bool result, bool matched) {
    const OrderRequest& r = orders_.request(requestNo);
    const QString prefix = responsePrefix(r);
    const auto others = static_cast<std::uint32_t>(services_.settings.OthersTextColor);
    if (result && entry.LastOrderStatus.toUpper() == OrderStatuses::Complete) {
        if (!isBuyOrder(r) && !isSellOrder(r)) return;
        const std::uint32_t colour = sideColour(r, services_.settings);
        services_.eventLog.LogEvent(prefix + initiated(r) + QStringLiteral(" | ORDER ") + r.Status.toUpper(),
                                    colour);
        services_.statusBar.SetPanelText(1, prefix + QStringLiteral(" | ORDER ") + r.Status.toUpper());
        fillTold();
        return;
    }
    if (result) return;
    if (matched && r.Status == OrderStatuses::Process && r.BrokerOrderNo != 0)
        return;  // still open: read again
    if (matched) {
        // A cancel the broker confirmed is no failure to manage: its part filled was told with its
        // fill, and a cancel carries no reject reason.
        if (r.Status == OrderStatuses::Canceled) {
            if (BookedQuantity(r) < 1) {
                services_.eventLog.LogEvent(
                    prefix + initiated(r) + QStringLiteral(" | ORDER ") + r.Status.toUpper(), others);
                services_.statusBar.SetPanelText(1, prefix + QStringLiteral(" | ORDER ") + r.Status.toUpper());
            }
        } else if (r.Status == OrderStatuses::Rejected) {
            services_.eventLog.LogEvent(
                prefix + initiated(r) + QStringLiteral(" | ORDER ") + r.Status.toUpper(), others);
            services_.statusBar.SetPanelText(1, prefix + QStringLiteral(" | ORDER ") + r.Status.toUpper());
        } else {
            services_.eventLog.LogEvent(prefix + initiated(r) + QStringLiteral(" | UNABLE TO MANAGE"),
                                        others);
            services_.statusBar.SetPanelText(1,
                                             prefix + QStringLiteral(" | ") +
                                                 (r.Status.isEmpty() ? QStringLiteral("UNABLE TO MANAGE")
                                                                     : QStringLiteral("ORDER ") + r.Status));
        }
        if (r.Status != OrderStatuses::Canceled)
            services_.eventLog.LogEvent(QStringLiteral("REJECTED REASON : (") + r.RejectReason + ')', others);
    } else if (r.Status == OrderStatuses::Process && r.BrokerOrderNo != 0) {
        // Taken, and only the read of its status failed: it is at the broker and is read again. The
        // trader must not read that it was not placed, and place it a second time.
        const QString placed = QStringLiteral(" | ORDER PLACED as order ") + BrokerOrderNoText(r.BrokerOrderNo) +
                               QStringLiteral("; its status could not be read yet and is read again");
        services_.eventLog.LogEvent(prefix + initiated(r) + placed, others);
        services_.statusBar.SetPanelText(1, prefix + placed);
    } else {
        services_.eventLog.LogEvent(prefix + initiated(r) + QStringLiteral(" | UNABLE TO PLACED...!"),
                                    others);
        services_.statusBar.SetPanelText(1, prefix + QStringLiteral(" | UNABLE TO PLACED ...!"));
    }
    if (entry.FailedRequestCount > attemptLimit() && !squareOffExitOf(r)) {
        // The stop holds new positions back; exits of what is held (its own, the square-off's) still go.
        const QString tail = QStringLiteral(
            " – The system has rejected the order after exceeding the permitted number of attempts. "
            "Consequently, no new position is opened for it; exits of a position held still go.");
        services_.eventLog.LogEvent(QStringLiteral("Trade Manager ID: ") + num(entryIndex) +
                                        QStringLiteral("; TradingSymbol: ") + r.TradingSymbol + tail,
                                    kRed);
        services_.statusBar.SetPanelText(1, QStringLiteral("TradingSymbol: ") + r.TradingSymbol + tail);
    }
}

}  // namespace zentor
