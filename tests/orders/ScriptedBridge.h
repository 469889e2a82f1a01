#pragma once

// A broker bridge that answers from a script and records every call, for the dispatch and the
// execution tests.

#include "base/EventLog.h"
#include "orders/BrokerBridge.h"
#include "platform/BasicError.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace zentor::orderstest {

class RecordingEventLog final : public EventLog {
public:
    void LogEvent(const QString& description, std::uint32_t) override { lines.push_back(description); }
    QStringList lines;
};

// One status answer: false for a failed read, else the record to leave in the session.
struct StatusAnswer {
    bool ok = true;
    QString status;
    QString filledQty;
    QString avgPrice;
    QString rejectReason;
    QString symbol;
    QString userId;
    QString exchange;
    QString product;
    QString side;
    QString quantity;
    QString orderNo;  // empty: the number asked for
    // The record of the order as it was placed (symbol, user, exchange, product, side, quantity),
    // in place of the fields above.
    bool echo = false;
    bool rateLimited = false;  // the read was refused for the broker's request limit
};

// The broker's record of the order it was given, with `status`.
inline StatusAnswer Echo(const QString& status, const QString& filledQty = QString(),
                         const QString& avgPrice = QString()) {
    StatusAnswer a;
    a.status = status;
    a.filledQty = filledQty;
    a.avgPrice = avgPrice;
    a.echo = true;
    return a;
}

class ScriptedBridge final : public BrokerBridge {
public:
    // Placement: accepted with the next order number, or refused.
    bool acceptOrders = true;
    std::int64_t nextOrderNo = 1001;
    int rateLimitedOrders = 0;  // the next placements refused for the broker's request limit
    int lostAnswers = 0;        // the next placements whose answer is lost (taken if `takeLost`)
    bool takeLost = true;
    bool hasOrderBook = false;          // the order-book read; without it every lookup is Unknown
    int unreadableBooks = 0;            // the next reads of the book that fail
    QString exchangeNotInBook;          // an exchange whose orders the book never holds
    int expiredSessionCalls = 0;        // the next placements and status reads answered "session expired"
    // The book's record of a taken order, by number: its status and filled quantity ("COMPLETE" and
    // the whole quantity unless set).
    std::map<QString, std::pair<QString, int>> bookStatus;
    // Orders in the book that no placement of this run made (an earlier run's, another terminal's).
    std::vector<BrokerBookOrder> otherBookOrders;
    std::deque<StatusAnswer> statuses;  // one taken per status read; empty reads fail
    bool sessionAnswer = true;
    bool canCancel = false;
    CancelOutcome cancelAnswer = CancelOutcome::Cancelled;
    bool loginThrows = false;
    // What runs while a placement or a status read waits for its answer: the program's other events
    // (its HTTP wait lets them run).
    std::function<void()> whileWaiting;
    // What runs while a cancel waits for the broker's answer (the clock moving on, past a close).
    std::function<void()> whileCancelWaits;

    std::vector<BrokerOrder> placed;
    std::map<QString, BrokerOrder> taken;  // by order number
    QStringList statusReads;               // order numbers asked
    QStringList sessionKeys;
    QStringList cancels;
    int lookups = 0;
    int authKeys = 0;
    int logins = 0;

    void GetAuthKey(BrokerSession& session, std::int16_t, const QString&) override {
        ++authKeys;
        session.WebAuthState = 2;
    }
    void LoginAuth(BrokerSession& session, const QString&, const QString&, const QString&,
                   const QString&) override {
        ++logins;
        if (loginThrows) throw BasicError(13, QStringLiteral("Type mismatch"));
        session.LoggedIn = true;
        session.SessionToken = QStringLiteral("token-1");
    }
    bool expired(BrokerSession& session) {
        if (expiredSessionCalls <= 0) return false;
        --expiredSessionCalls;
        session.LastAnswerSessionExpired = true;
        session.LastOrderRejectReason = QStringLiteral("Session Expired :  Invalid Session Key");
        return true;
    }
    bool PlaceOrder(BrokerSession& session, const BrokerOrder& order) override {
        if (whileWaiting) whileWaiting();
        placed.push_back(order);
        session.LastAnswerRateLimited = false;
        if (expired(session)) return false;
        if (rateLimitedOrders > 0) {
            --rateLimitedOrders;
            session.LastAnswerRateLimited = true;
            return false;
        }
        if (lostAnswers > 0) {
            --lostAnswers;
            if (takeLost) taken[QString::number(nextOrderNo++)] = order;
            session.LastAnswerLost = true;
            return false;
        }
        if (!acceptOrders) return false;
        session.LastOrderNo = QString::number(nextOrderNo++);
        taken[session.LastOrderNo] = order;
        return true;
    }
    BookRead ReadOrderBook(BrokerSession&, const QString&, const QString&,
                           std::vector<BrokerBookOrder>& orders) override {
        ++lookups;
        orders.clear();
        if (!hasOrderBook) return BookRead::NotSupported;
        if (unreadableBooks > 0) {
            --unreadableBooks;
            return BookRead::Unreadable;
        }
        for (const auto& [number, o] : taken) {
            BrokerBookOrder record;
            record.OrderNo = number;
            const auto status = bookStatus.find(number);
            record.Status = status != bookStatus.end() ? status->second.first : QStringLiteral("COMPLETE");
            record.FilledQty = status != bookStatus.end() ? status->second.second : o.Quantity;
            record.AvgPrice = 200;
            record.Exchange = o.Exchange;
            record.TradingSymbol = o.TradingSymbol;
            record.Side = o.Side;
            record.Product = o.Product;
            record.Remarks = o.Remarks;
            record.Quantity = o.Quantity;
            orders.push_back(record);
        }
        for (const BrokerBookOrder& other : otherBookOrders) orders.push_back(other);
        return BookRead::Read;
    }
    bool BookHolds(const QString& exchange) const override { return exchange != exchangeNotInBook; }
    bool OrderStatus(BrokerSession& session, const QString&, const QString&, const QString& orderNo,
                     const InstrumentDetails&) override {
        if (whileWaiting) whileWaiting();
        statusReads.push_back(orderNo);
        session.LastOrderStatus.clear();
        session.LastAnswerRateLimited = false;
        if (expired(session)) return false;
        if (statuses.empty()) return false;
        StatusAnswer answer = statuses.front();
        statuses.pop_front();
        session.LastAnswerRateLimited = answer.rateLimited;
        if (!answer.ok || answer.rateLimited) return false;
        if (answer.echo) {
            const BrokerOrder& order = taken.at(orderNo);
            answer.symbol = order.TradingSymbol;
            answer.userId = order.UserId;
            answer.exchange = order.Exchange;
            answer.product = order.Product;
            answer.side = order.Side;
            answer.quantity = QString::number(order.Quantity);
        }
        session.LastOrderNo = answer.orderNo.isEmpty() ? orderNo : answer.orderNo;
        session.LastOrderStatus = answer.status;
        session.LastOrderSymbol = answer.symbol;
        session.LastOrderUserId = answer.userId;
        session.LastOrderExchange = answer.exchange;
        session.LastOrderProduct = answer.product;
        session.LastOrderSide = answer.side;
        session.LastOrderQuantity = answer.quantity;
        session.LastOrderFilledQty = answer.filledQty;
        session.LastOrderAvgPrice = answer.avgPrice;
        session.LastOrderRejectReason = answer.rejectReason;
        return true;
    }
    bool SessionKey(BrokerSession&, const QString&, const QString& keptTokens) override {
        sessionKeys.push_back(keptTokens);
        return sessionAnswer;
    }
    bool CanCancel() const override { return canCancel; }
    CancelOutcome CancelOrder(BrokerSession&, const QString&, const QString&,
                              const QString& orderNo) override {
        cancels.push_back(orderNo);
        if (whileCancelWaits) whileCancelWaits();
        return cancelAnswer;
    }
};

}  // namespace zentor::orderstest
