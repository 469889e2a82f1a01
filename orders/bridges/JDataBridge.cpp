/*
 * Turns each broker operation into one POST, and its answer into a return value and session
 * fields. Order calls go through orderCall, which keeps the session's rate-limit and expiry flags;
 * the login and the session check go through PostForObject and leave those flags alone. Both rest
 * on post, which sends and classifies, while tellUnreadable words a reply that held nothing usable
 * and ErrMsg logs it. The operations catch BasicError themselves and report it as a failed result.
 * CredentialDialectBridge forwards to this object, reordering some arguments on the way.
 */
#include "orders/bridges/JDataBridge.h"

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "orders/bridges/BrokerBook.h"
#include "orders/bridges/BrokerStatus.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"

#include <QJsonArray>
#include <utility>

namespace zentor {

namespace {

// The dialect's own failure name of its error-text step, the same in every dialect bridge.
constexpr char kErrMsgName[] = "ApiZebu>>ErrMsg>>:";

}  // namespace

// The copied BridgeServices holds references, so the logs, clock and transport must outlive this
// object.
JDataBridge::JDataBridge(JDataProfile profile, const BridgeServices& services, QString apiBase)
    : profile_(std::move(profile)), services_(services), apiBase_(std::move(apiBase)) {}

// The two logs get slightly different heads: for "ZEBU" and "LoginAuth" the event log line starts
// "ZEBU LoginAuth>>: " and the error log head is "ZEBU LoginAuth>> : ".
void JDataBridge::LogFailure(const QString& name, const QString& description, int number) {
    const QString head = profile_.Word + QLatin1Char(' ') + name;
    services_.events.LogEvent(head + QStringLiteral(">>: ") + description, 0);
    services_.errors.LogFailure(services_.clock, head + QStringLiteral(">> : "), description, number);
}

// Callers use the returned text as well as the logging: SessionKey compares it, and PlaceOrder and
// CancelOrder keep it as the reject reason when the broker gave no words. A failure in here is
// logged and gives an empty text, so it doesn't end the calling operation.
QString JDataBridge::ErrMsg(const QString& text, std::int32_t code) {
    try {
        const QString programText = jdata::ErrorText(text, code, profile_.VendorCodeText);
        if (programText.isEmpty()) return {};
        const QString line = QStringLiteral("Err-Api: ") + programText;
        services_.events.LogEvent(line, 0);
        services_.errors.AppendDetails(dt::formatDateTime(services_.clock.nowOle()), line, 0);
        return programText;
    } catch (const BasicError& e) {
        const QString name = QString::fromLatin1(kErrMsgName);
        services_.events.LogEvent(name + QLatin1Char(' ') + e.description(), 0);
        services_.errors.LogFailure(services_.clock, name + QStringLiteral(">> : "), e.description(),
                                    e.number());
        return {};
    }
}

JDataBridge::Exchange JDataBridge::post(const QString& url, const QString& body) {
    Exchange exchange;
    // An address without its host (the setting is empty) is never sent anywhere.
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://"))) {
        // The default-made answer has no object or list and both flags stay false, so callers can
        // treat this like any other reply without content.
        exchange.reply.outcome = BrokerReply::Outcome::NoAddress;
        return exchange;
    }
    exchange.reply = services_.transport.Post(url, QByteArrayLiteral("application/json"), body.toUtf8());
    // Without an answer there is no body to parse; the outcome alone tells tellUnreadable and
    // answerLost what happened.
    if (exchange.reply.outcome != BrokerReply::Outcome::Answered) return exchange;
    // The body is parsed whatever the HTTP status, so an object may come from an error page.
    // Callers for whom the status matters must test it themselves, as ReadOrderBook does.
    exchange.answer = jdata::ReadAnswer(exchange.reply.body);
    // Only a single refusing object yields a text here. A refusal inside a list leaves it empty,
    // which is why OrderStatus and ReadOrderBook set the expiry flag from their records.
    const QString refusal = exchange.answer.object && !jdata::IsOk(*exchange.answer.object)
                                ? jdata::MemberText(*exchange.answer.object, QStringLiteral("emsg"))
                                : QString();
    exchange.rateLimited = brokerstatus::IsRateLimitRefusal(exchange.reply.status, refusal);
    exchange.sessionExpired = jdata::SaysSessionExpired(refusal);
    return exchange;
}

JDataBridge::Exchange JDataBridge::orderCall(BrokerSession& session, const QString& operation,
                                             const QString& body) {
    // Cleared before the post because its wait lets the thread's events run: code running
    // meanwhile must not see the flags of an earlier call.
    session.LastAnswerRateLimited = false;
    session.LastAnswerSessionExpired = false;
    // With an empty base the address is just "PlaceOrder", which fails the scheme test in post and
    // comes back as NoAddress.
    Exchange exchange = post(apiBase_ + operation, body);
    session.LastAnswerRateLimited = exchange.rateLimited;
    session.LastAnswerSessionExpired = exchange.sessionExpired;
    return exchange;
}

QString JDataBridge::tellUnreadable(const BrokerReply& reply) {
    switch (reply.outcome) {
        case BrokerReply::Outcome::NoAddress:
            return ErrMsg(QStringLiteral("The ") + profile_.Word +
                              QStringLiteral(" address is not set in settings\\Brokers.ini [") +
                              profile_.Word + QLatin1Char(']'),
                          0);
        case BrokerReply::Outcome::TimedOut:
            // The text is empty on purpose: the code 408 alone is handed to jdata::ErrorText to
            // choose the words.
            return ErrMsg(QString(), 408);
        case BrokerReply::Outcome::NoAnswer:
            return ErrMsg(QStringLiteral("No answer from the broker"), 0);
        case BrokerReply::Outcome::Answered:
            break;
    }
    // Reached only for an answered request. Status 200 means the body was at fault; any other
    // status is told by its own text, or by number when it has none, such as "HTTP status 502".
    if (reply.status == 200) return ErrMsg(QStringLiteral("Unreadable answer from the broker"), 0);
    if (reply.statusText.isEmpty())
        return ErrMsg(QStringLiteral("HTTP status ") + QString::number(reply.status), reply.status);
    return ErrMsg(reply.statusText, reply.status);
}

std::optional<QJsonObject> JDataBridge::PostForObject(const QString& url, const QString& body) {
    Exchange exchange = post(url, body);
    // A list counts as unreadable here too, since these callers expect one object. An object under
    // an error status is still returned, and the caller judges it by its "stat".
    if (!exchange.answer.object) {
        tellUnreadable(exchange.reply);
        return std::nullopt;
    }
    return exchange.answer.object;
}

void JDataBridge::CredentialLogin(BrokerSession& session, const QString& body) {
    // The old login is dropped before the request, so every early return and a caught failure
    // leave the session logged out.
    session.SessionToken.clear();
    session.LoggedIn = false;
    try {
        const std::optional<QJsonObject> answer = PostForObject(apiBase_ + QStringLiteral("QuickAuth"), body);
        if (!answer) return;
        if (!jdata::IsOk(*answer)) {
            ErrMsg(jdata::MemberText(*answer, QStringLiteral("emsg")).trimmed(), 0);
            return;
        }
        // This comes with an accepted answer, so the "stat" test above doesn't catch it; returning
        // here keeps an expired password from counting as a login.
        if (jdata::MemberText(*answer, QStringLiteral("spasswordreset")) == QLatin1String("Y")) {
            services_.events.LogEvent(QStringLiteral("Password expired."), 0);
            return;
        }
        // The token is read before the flag: an answer that fails here leaves no login without a token.
        session.SessionToken = jdata::MemberText(*answer, QStringLiteral("susertoken")).trimmed();
        session.LoggedIn = true;
        services_.events.LogEvent(profile_.Word + QStringLiteral(" Trading account login successful."), 0);
    } catch (const BasicError& e) {
        LogFailure(QStringLiteral("LoginAuth"), e.description(), e.number());
    }
}

// False alone doesn't mean the broker refused: with session.LastAnswerLost set, the order may have
// been taken. Otherwise, unless a run-time failure was logged, the reason is in
// session.LastOrderRejectReason.
bool JDataBridge::PlaceOrder(BrokerSession& session, const BrokerOrder& order) {
    try {
        const QString body =
            jdata::FormBody(jdata::JsonObjectText(jdata::PlaceOrderMembers(order)), order.SessionToken);
        const Exchange exchange = orderCall(session, QStringLiteral("PlaceOrder"), body);
        // Must come before the object is looked at: a gateway error can carry a JSON body, which
        // would otherwise pass for the broker's refusal of an order it may hold.
        if (answerLost(exchange)) {
            session.LastAnswerLost = true;
            tellUnreadable(exchange.reply);
            return false;
        }
        // What remains without an object is a request that was never sent or an error status that
        // answerLost doesn't count, so it is recorded as a rejection.
        if (!exchange.answer.object) {
            session.LastOrderRejectReason = tellUnreadable(exchange.reply);
            return false;
        }
        const QJsonObject& answer = *exchange.answer.object;
        if (!jdata::IsOk(answer)) {
            // The broker's own words ("RMS:Margin Exceeds ...") say why it refused the order.
            const QString emsg = jdata::MemberText(answer, QStringLiteral("emsg")).trimmed();
            const QString told = ErrMsg(emsg, 0);
            // The broker's wording is preferred to the program's; the latter fills in only when
            // "emsg" is missing or blank.
            session.LastOrderRejectReason = emsg.isEmpty() ? told : emsg;
            return false;
        }
        session.LastOrderNo = jdata::MemberText(answer, QStringLiteral("norenordno")).trimmed();
        return true;
    } catch (const BasicError& e) {
        LogFailure(QStringLiteral("PlaceOrder"), e.description(), e.number());
        return false;
    }
}

// Succeeds only when jdata::TakeHistoryRecord accepts a record of the answered list; a refusal, an
// empty list or a list without such a record gives false.
bool JDataBridge::OrderStatus(BrokerSession& session, const QString& userId, const QString& orderNo,
                              const QString& sessionToken) {
    try {
        const QString body =
            jdata::FormBody(jdata::JsonObjectText(jdata::OrderStatusMembers(userId, orderNo)), sessionToken);
        const Exchange exchange = orderCall(session, QStringLiteral("SingleOrdHist"), body);
        // Cleared once the call is back, so a read that fails below can't leave an earlier order's
        // status standing.
        session.LastOrderStatus.clear();
        // The loop below dereferences the list without a test, so readable() has to guarantee that
        // an object or a list is present.
        if (!exchange.answer.readable()) {
            tellUnreadable(exchange.reply);
            return false;
        }
        if (exchange.answer.object) {
            // A single object where the history belongs: the broker's refusal of the read. No record.
            if (!jdata::IsOk(*exchange.answer.object))
                ErrMsg(jdata::MemberText(*exchange.answer.object, QStringLiteral("emsg")), 0);
            return false;
        }
        for (const QJsonValue& item : *exchange.answer.list) {
            // One element that isn't an object ends the whole read as a failure, through the catch
            // below.
            if (!item.isObject()) throw BasicError::typeMismatch();
            const QJsonObject record = item.toObject();
            if (!jdata::IsOk(record)) {
                const QString emsg = jdata::MemberText(record, QStringLiteral("emsg"));
                // orderCall saw a list and therefore no refusal, so the expiry has to be noted
                // here.
                if (jdata::SaysSessionExpired(emsg)) session.LastAnswerSessionExpired = true;
                ErrMsg(emsg, 0);
                continue;
            }
            // The first accepted record wins and later ones aren't looked at; a refused record
            // before it is logged and skipped.
            if (jdata::TakeHistoryRecord(record, session)) return true;
        }
        return false;
    } catch (const BasicError& e) {
        LogFailure(profile_.OrderStatusName, e.description(), e.number());
        return false;
    }
}

// Examples: a time-out is lost, and so is status 200 with cut text or a list; status 200 with a
// refusing object is not, because the broker did answer.
bool JDataBridge::answerLost(const Exchange& exchange) {
    const BrokerReply& reply = exchange.reply;
    switch (reply.outcome) {
        case BrokerReply::Outcome::TimedOut:
        case BrokerReply::Outcome::NoAnswer:
            return true;
        case BrokerReply::Outcome::Answered:
            // A gateway's error stands in front of the broker, whatever its body says; a cut or
            // garbled answer with the status of a taken request is no answer either. The broker's
            // own error page took nothing.
            if (brokerstatus::IsGatewayError(reply.status)) return true;
            return reply.status == 200 && !exchange.answer.object;
        // Nothing was sent, so no order can be hidden behind this outcome.
        case BrokerReply::Outcome::NoAddress:
            break;
    }
    return false;
}

BookRead JDataBridge::ReadOrderBook(BrokerSession& session, const QString& userId,
                                    const QString& sessionToken, std::vector<BrokerBookOrder>& orders) {
    orders.clear();
    try {
        const QString body =
            jdata::FormBody(jdata::JsonObjectText(jdata::OrderBookMembers(userId)), sessionToken);
        const Exchange exchange = orderCall(session, QStringLiteral("OrderBook"), body);
        // Both ways to a successful read need this: the list itself and the "no data" refusal. "no
        // data" under status 500 therefore doesn't pass for an empty book.
        const bool whole =
            exchange.reply.outcome == BrokerReply::Outcome::Answered && exchange.reply.status == 200;
        if (exchange.answer.object) {
            // The brokers' "no data" is their answer for an empty book; any other refusal read nothing.
            const QJsonObject& answer = *exchange.answer.object;
            const QString emsg = jdata::MemberText(answer, QStringLiteral("emsg"));
            if (whole && !jdata::IsOk(answer) && emsg.contains(QLatin1String("no data"), Qt::CaseInsensitive))
                return BookRead::Read;
            // An object that isn't a refusal, or a refusal without words, offers nothing to quote,
            // so the reply's status is worded instead.
            if (!jdata::IsOk(answer) && !emsg.trimmed().isEmpty())
                ErrMsg(emsg, 0);
            else
                tellUnreadable(exchange.reply);
            return BookRead::Unreadable;
        }
        // A list under an error status is no book, whatever it holds ("[]" with 503).
        if (!whole || !exchange.answer.list) {
            tellUnreadable(exchange.reply);
            return BookRead::Unreadable;
        }
        // Records are collected aside and handed over only when the whole list was read, so a
        // failure halfway leaves `orders` empty rather than partly filled.
        std::vector<BrokerBookOrder> read;
        for (const QJsonValue& item : *exchange.answer.list) {
            BrokerBookOrder record = jdata::BookRecord(item);
            // Only a refusal for an expired session voids the book; a record refused for another
            // reason stays in it with its Refused mark.
            if (record.Refused && jdata::SaysSessionExpired(record.RejectReason)) {
                session.LastAnswerSessionExpired = true;
                ErrMsg(record.RejectReason, 0);
                return BookRead::Unreadable;
            }
            read.push_back(std::move(record));
        }
        orders = std::move(read);
        return BookRead::Read;
    } catch (const BasicError& e) {
        LogFailure(profile_.OrderStatusName, e.description(), e.number());
        return BookRead::Unreadable;
    }
}

// Takes no session and posts through PostForObject, so a check changes neither the login state nor
// the order calls' flags.
bool JDataBridge::SessionKey(const QString& userId, const QString& sessionToken) {
    try {
        const QString body =
            jdata::FormBody(jdata::JsonObjectText(jdata::SessionCheckMembers(userId)), sessionToken);
        const std::optional<QJsonObject> answer = PostForObject(apiBase_ + QStringLiteral("Limits"), body);
        if (!answer) return false;
        if (jdata::IsOk(*answer)) {
            services_.events.LogEvent(QStringLiteral("The session key has been verified successfully"), 0);
            return true;
        }
        // The comparison uses the text ErrMsg returns, not the raw "emsg", so a change to the
        // wording in jdata::ErrorText would silence the line below. ErrMsg's own line is logged
        // first.
        if (ErrMsg(jdata::MemberText(*answer, QStringLiteral("emsg")), 0) ==
            QLatin1String("Invalid Session Key"))
            services_.events.LogEvent(profile_.SessionExpiredLine, 0);
        return false;
    } catch (const BasicError& e) {
        LogFailure(profile_.SessionKeyName, e.description(), e.number());
        return false;
    }
}

CancelOutcome JDataBridge::CancelOrder(BrokerSession& session, const QString& userId, const QString& orderNo,
                                       const QString& sessionToken) {
    try {
        const QString body =
            jdata::FormBody(jdata::JsonObjectText(jdata::CancelOrderMembers(userId, orderNo)), sessionToken);
        const Exchange exchange = orderCall(session, QStringLiteral("CancelOrder"), body);
        if (!exchange.answer.object) {
            session.LastOrderRejectReason = tellUnreadable(exchange.reply);
            // Unanswered tells the caller that the cancel may have reached the broker, as after a
            // time-out; a missing address gives Failed because nothing was sent.
            return answerLost(exchange) ? CancelOutcome::Unanswered : CancelOutcome::Failed;
        }
        const QJsonObject& answer = *exchange.answer.object;
        if (!jdata::IsOk(answer)) {
            // The broker's own words ("Rejected : ORA:Order not found to Cancel") for the trader.
            const QString emsg = jdata::MemberText(answer, QStringLiteral("emsg")).trimmed();
            const QString told = ErrMsg(emsg, 0);
            session.LastOrderRejectReason = emsg.isEmpty() ? told : emsg;
            return CancelOutcome::Failed;
        }
        return CancelOutcome::Cancelled;
    } catch (const BasicError& e) {
        LogFailure(profile_.CancelOrderName, e.description(), e.number());
        // Gives the caller a reason here too, in place of one left from an earlier order.
        session.LastOrderRejectReason = e.description();
        return CancelOutcome::Failed;
    }
}

CredentialDialectBridge::CredentialDialectBridge(JDataProfile profile, const BridgeServices& services,
                                                 QString apiBase)
    : dialect_(std::move(profile), services, std::move(apiBase)) {}

void CredentialDialectBridge::GetAuthKey(BrokerSession&, std::int16_t, const QString&) {
    // A credentials broker has no web-login step.
}

void CredentialDialectBridge::LoginAuth(BrokerSession& session, const QString& apiKey,
                                        const QString& apiSecret, const QString& userId,
                                        const QString& password) {
    // The outcome is not returned: the broker's Login leaves it in the session.
    Login(session, apiKey, apiSecret, userId, password);
}

bool CredentialDialectBridge::PlaceOrder(BrokerSession& session, const BrokerOrder& order) {
    return dialect_.PlaceOrder(session, order);
}

bool CredentialDialectBridge::OrderStatus(BrokerSession& session, const QString& userId,
                                          const QString& sessionToken, const QString& orderNo,
                                          const InstrumentDetails&) {
    // The order number and token change places between the two interfaces. Both are QString, so
    // the compiler wouldn't notice a mix-up.
    return dialect_.OrderStatus(session, userId, orderNo, sessionToken);
}

BookRead CredentialDialectBridge::ReadOrderBook(BrokerSession& session, const QString& userId,
                                                const QString& sessionToken,
                                                std::vector<BrokerBookOrder>& orders) {
    return dialect_.ReadOrderBook(session, userId, sessionToken, orders);
}

CancelOutcome CredentialDialectBridge::CancelOrder(BrokerSession& session, const QString& userId,
                                                   const QString& sessionToken, const QString& orderNo) {
    // The same swap as in OrderStatus: the dialect takes the order number before the token.
    return dialect_.CancelOrder(session, userId, orderNo, sessionToken);
}

bool CredentialDialectBridge::SessionKey(BrokerSession&, const QString& userId, const QString& keptTokens) {
    // The kept text is passed on whole as the session token.
    return dialect_.SessionKey(userId, keptTokens);
}

}  // namespace zentor
