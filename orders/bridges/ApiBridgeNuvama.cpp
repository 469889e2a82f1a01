/*
 * Turns broker operations into HTTP requests and writes what the answers say into the
 * BrokerSession. The order calls share one path: clear the rate-limit and expiry flags, send,
 * parse the body, set the flags from it, then let lines_ read and judge the answer before order
 * data is stored. Results start as failure and change only at the last step, so an early return
 * reports failure. Placements, status reads and book reads fill held_, which a cancel depends on.
 * The web login comes first, since the requests carry the tokens it leaves in the session.
 */
#include "orders/bridges/ApiBridgeNuvama.h"

#include "orders/bridges/BrokerBook.h"
#include "orders/bridges/NuvamaRequests.h"
#include "orders/bridges/NuvamaSettings.h"

namespace zentor {

using namespace nuvama;

namespace {

// The broker's words for a call it refused (a placement, a cancel): its error code's text, else its
// message; the status of an answer that could not be read.
QString refusalOf(const NuvamaHttpAnswer& http, const std::optional<Answer>& answer) {
    // With no answer object there are no error members to look up, so the HTTP status is the only
    // reason that can be given.
    if (!answer) {
        const auto [status, text] = UnreadableStatus(http);
        return HttpStatusText(status, text);
    }
    // An accepted envelope carries its refusal in the error member. Otherwise errCd and errMsg are
    // looked up on the root object itself.
    const QJsonObject error = answer->EnvelopeAccepted() ? answer->Error() : answer->Root;
    return ErrorCodeText(MemberText(error, QStringLiteral("errCd")), MemberText(error, QStringLiteral("errMsg")));
}

}  // namespace

// login_ is given http_ and lines_, so both must be constructed before it. The declaration order
// in the class decides this, not the order of this list, so keep login_ declared after them.
ApiBridgeNuvama::ApiBridgeNuvama(const DataRoot& root, const Clock& clock, EventPump& pump, EventLog& events,
                                 ClsErrorLogs& errors, WebLoginOpener& opener,
                                 std::chrono::milliseconds timeout)
    : root_(root),
      http_(clock, pump, timeout),
      lines_(events, errors, clock),
      login_(root, http_, lines_, opener) {}

// The transport takes the place of pump and timeout, and the clock serves the log lines alone.
// login_ gets the same http_, so login requests travel over this transport too.
ApiBridgeNuvama::ApiBridgeNuvama(const DataRoot& root, const Clock& clock, BrokerTransport& transport,
                                 EventLog& events, ClsErrorLogs& errors, WebLoginOpener& opener)
    : root_(root), http_(transport), lines_(events, errors, clock), login_(root, http_, lines_, opener) {}

void ApiBridgeNuvama::GetAuthKey(BrokerSession& session, std::int16_t brokerId, const QString& apiKey) {
    login_.GetAuthKey(session, brokerId, apiKey);
}

void ApiBridgeNuvama::LoginAuth(BrokerSession& session, const QString& apiKey, const QString& apiSecret,
                                const QString& userId, const QString& password) {
    (void)userId, (void)password;  // the web login stands in for them
    // Until the web login has finished there is no WebAuthCode to use, so the call ends without
    // sending anything.
    if (!session.WebAuthDone) return;
    login_.LoginVendorSessionKey(session, apiKey, apiSecret);
    // The vendor token is read from the session here, after the first step has run. The two steps
    // cannot be swapped or merged into one expression.
    if (session.VendorSessionOk) login_.LoginAuth(session, session.VendorToken, session.WebAuthCode);
}

// The login key and vendor token come from the session, while the session token travels inside the
// order as order.SessionToken.
bool ApiBridgeNuvama::PlaceOrder(BrokerSession& session, const BrokerOrder& order) {
    return NU_PlaceOrder(session, order, session.LoginApiKey, session.VendorToken);
}

// The named operation takes its strings in another order, with the login key and vendor token
// ahead of the session token. They are all QString, so the compiler does not notice a swap; the
// same holds for CancelOrder.
bool ApiBridgeNuvama::OrderStatus(BrokerSession& session, const QString& userId, const QString& sessionToken,
                                  const QString& orderNo, const InstrumentDetails& instrument) {
    return NU_OrderStatus(session, userId, session.LoginApiKey, session.VendorToken, sessionToken, orderNo,
                          instrument);
}

bool ApiBridgeNuvama::SessionKey(BrokerSession& session, const QString& userId, const QString& keptTokens) {
    (void)keptTokens;  // the dispatch has put its two parts into the session
    return NU_SessionKey(userId, session.SessionToken, session.VendorToken, session.LoginApiKey);
}

// False covers both a refusal and a lost answer. The caller has to look at session.LastAnswerLost
// to tell them apart, because only a refused order may be treated as not placed.
bool ApiBridgeNuvama::NU_PlaceOrder(BrokerSession& session, const BrokerOrder& order,
                                    const QString& loginApiKey, const QString& vendorToken) {
    bool result = false;
    RunGuarded(
        [&] {
            // Cleared before sending, so that a request which fails midway does not leave an
            // earlier call's flags to be taken for this one's.
            session.LastAnswerRateLimited = false;
            session.LastAnswerSessionExpired = false;
            const NuvamaHttpAnswer http = http_.Send(
                ApiRequest(NuvamaSettings::Load(root_), "POST", PlaceOrderPath(order.Exchange, order.UserId),
                           PlaceOrderBody(order), {order.SessionToken, loginApiKey, vendorToken}));
            // This parse gives an Answer even for an unreadable body, which the classifying
            // functions need. The flags are set before the first return, so a refused order
            // carries them as well.
            const Answer parsed = ParseAnswer(http.Body);
            session.LastAnswerRateLimited = RateLimited(http, parsed);
            session.LastAnswerSessionExpired = SessionExpired(http, parsed);
            // This test has to stand before the refusal branch. Otherwise an unreadable answer
            // would get a reject reason below and look like an order the broker turned down.
            if (PlacementAnswerLost(http, parsed)) {
                // The broker may hold the order: it is looked up, never placed again as refused.
                session.LastAnswerLost = true;
                const auto [status, text] =
                    parsed.Readable ? std::pair(http.Status, http.StatusText) : UnreadableStatus(http);
                lines_.HTTPErrMsg(status, text);
                return;
            }
            const std::optional<Answer> answer = lines_.Read(http);
            // The order of the tests matters: the first guards the dereferences after it. An
            // accepted answer with empty data counts as a refusal too, since it holds no order
            // number.
            if (!answer || !lines_.Accepts(*answer, answer->HasData()) || answer->Data().isEmpty()) {
                session.LastOrderRejectReason = refusalOf(http, answer);
                return;
            }
            // Trimmed because the number becomes the key in held_, and the cancel looks it up
            // trimmed.
            session.LastOrderNo = MemberText(answer->Data(), QStringLiteral("oid")).trimmed();
            // Stored already converted to the broker's codes, so the order can be cancelled
            // straight after placement without a status read in between.
            held_.insert(session.LastOrderNo, {order.Exchange, ProductCode(order.Product, 2),
                                               PriceTypeCode(order.PriceType, 2)});
            result = true;
        },
        [&](const QString& description, int number) {
            lines_.Failure(QStringLiteral(" PlaceOrder"), description, number);
        });
    return result;
}

// Use the session's LastOrder fields only when this returns true. They are filled together once a
// record has been taken from the answer, and a read that fails earlier leaves older values in most
// of them.
bool ApiBridgeNuvama::NU_OrderStatus(BrokerSession& session, const QString& userId,
                                     const QString& loginApiKey, const QString& vendorToken,
                                     const QString& sessionToken, const QString& orderNo,
                                     const InstrumentDetails& instrument) {
    bool result = false;
    RunGuarded(
        [&] {
            const QString exchange = instrument.value(QStringLiteral("Exchange"));
            const QString symbol = instrument.value(QStringLiteral("TradingSymbolApi"));
            session.LastAnswerRateLimited = false;
            session.LastAnswerSessionExpired = false;
            const NuvamaHttpAnswer http = http_.Send(
                ApiRequest(NuvamaSettings::Load(root_), "GET", OrderDetailsPath(exchange, userId, orderNo),
                           QString(), {sessionToken, loginApiKey, vendorToken}));
            const Answer parsed = ParseAnswer(http.Body);
            session.LastAnswerRateLimited = RateLimited(http, parsed);
            session.LastAnswerSessionExpired = SessionExpired(http, parsed);
            // From here on, a read that ends early leaves an empty status, so the previous order's
            // status cannot pass for this one's.
            session.LastOrderStatus.clear();
            const std::optional<Answer> answer = lines_.Read(http);
            if (!answer) return;
            // A missing "ord" gives an undefined value, which is not an array, so the answer is
            // then judged as not accepted instead of being read as an empty list.
            const QJsonValue records = answer->Data().value(QStringLiteral("ord"));
            if (!lines_.Accepts(*answer, answer->HasData() && records.isArray())) return;
            const std::optional<OrderRecord> record = TakeOrderRecord(records.toArray());
            if (!record) return;
            // The user id and symbol are the caller's own values, while the other fields below
            // come from the broker's record.
            session.LastOrderUserId = userId;
            session.LastOrderSymbol = symbol;
            session.LastOrderExchange = record->Exchange;
            session.LastOrderProduct = record->Product;
            session.LastOrderSide = record->Side;
            session.LastOrderAvgPrice = record->AvgPrice;
            session.LastOrderQuantity = record->Quantity;
            // What the broker filled of it, read every time: an earlier order's value left here would
            // be booked as this one's part.
            session.LastOrderFilledQty = record->FilledQty;
            session.LastOrderStatus = record->Status;
            session.LastOrderRejectReason = record->RejectReason;
            // The number comes from the record and not from the argument, so the caller can see
            // whether the broker answered with the order it asked for.
            session.LastOrderNo = record->OrderNo;
            // The lookup creates an entry for an order not seen before. Only non-empty values
            // overwrite: if the placement stored a product code and the record's ProductSent is
            // empty, the stored code stays for the cancel.
            HeldOrder& held = held_[record->OrderNo.trimmed()];
            if (!record->Exchange.isEmpty()) held.Exchange = record->Exchange;
            if (!record->ProductSent.isEmpty()) held.ProductCode = record->ProductSent;
            if (!record->OrderType.isEmpty()) held.OrderType = record->OrderType;
            result = true;
        },
        [&](const QString& description, int number) {
            lines_.Failure(QStringLiteral(" NU_OrderStatus"), description, number);
        });
    return result;
}

// Takes no BrokerSession, so the rate-limit and expiry flags stay as they were; the outcome is the
// return value and the log lines.
bool ApiBridgeNuvama::NU_SessionKey(const QString& userId, const QString& sessionToken,
                                    const QString& vendorToken, const QString& loginApiKey) {
    bool result = false;
    RunGuarded(
        [&] {
            const NuvamaHttpAnswer http =
                http_.Send(ApiRequest(NuvamaSettings::Load(root_), "GET", SessionCheckPath(userId), QString(),
                                      {sessionToken, loginApiKey, vendorToken}));
            const Answer answer = ParseAnswer(http.Body);
            if (!answer.Readable) {
                // The status text stands in the place of the code, so the line names the status
                // number; an answer that never came names its reason instead.
                const auto [status, text] = UnreadableStatus(http);
                lines_.ErrMsg(http.StatusText,
                              status == 0 ? HttpStatusText(0, text) : QString::number(status));
                return;
            }
            // Data that is present but empty does not confirm the session. In the other branch, an
            // accepted envelope with an error is read as an expired session, while a refused
            // envelope gets no such advice to log in again.
            if (lines_.Accepts(answer, answer.HasData() && !answer.Data().isEmpty())) {
                result = true;
            } else if (answer.EnvelopeAccepted() && answer.HasError()) {
                lines_.Event(
                    QStringLiteral("Session expired, You will need to re-login for API "
                                   "authentication on the broker website"));
            }
        },
        [&](const QString& description, int number) {
            lines_.Failure(QStringLiteral(" NU_SessionKey"), description, number);
        });
    return result;
}

CancelOutcome ApiBridgeNuvama::CancelOrder(BrokerSession& session, const QString& userId,
                                           const QString& sessionToken, const QString& orderNo) {
    return NU_CancelOrder(session, userId, session.LoginApiKey, session.VendorToken, sessionToken, orderNo);
}

// The outcome starts as Failed, which also stands when nothing was sent or an error was caught.
// Unanswered is kept apart because the order may or may not still be live at the broker.
CancelOutcome ApiBridgeNuvama::NU_CancelOrder(BrokerSession& session, const QString& userId,
                                              const QString& loginApiKey, const QString& vendorToken,
                                              const QString& sessionToken, const QString& orderNo) {
    CancelOutcome outcome = CancelOutcome::Failed;
    RunGuarded(
        [&] {
            session.LastAnswerRateLimited = false;
            session.LastAnswerSessionExpired = false;
            // constFind leaves the map unchanged when the number is unknown. Indexing would create
            // an empty entry, and the next cancel would then be sent without an exchange or codes.
            const auto held = held_.constFind(orderNo.trimmed());
            if (held == held_.constEnd()) {
                // Without its exchange, product and order type the broker cannot be asked; nothing is sent.
                session.LastOrderRejectReason = QStringLiteral("The order ") + orderNo.trimmed() +
                                                QStringLiteral(" was not placed or read in this run; cancel "
                                                               "it on the broker's own terminal");
                lines_.ErrMsg(QString(), session.LastOrderRejectReason);
                return;
            }
            // The found entry is used only to build the request. Program events may run while the
            // request waits and may change held_, so do not use the iterator after Send returns.
            const NuvamaHttpAnswer http = http_.Send(ApiRequest(
                NuvamaSettings::Load(root_), "PUT", CancelTradePath(held->Exchange, userId),
                CancelTradeBody(orderNo, held->Exchange, held->ProductCode, held->OrderType),
                {sessionToken, loginApiKey, vendorToken}));
            const Answer parsed = ParseAnswer(http.Body);
            session.LastAnswerRateLimited = RateLimited(http, parsed);
            session.LastAnswerSessionExpired = SessionExpired(http, parsed);
            // No answer of the broker's came back: whether it cancelled is not known.
            const bool unanswered = PlacementAnswerLost(http, parsed);
            const std::optional<Answer> answer = lines_.Read(http);
            if (!answer || !lines_.Accepts(*answer, answer->HasData())) {
                // The reason is stored for an unanswered cancel too, so the caller has a text to
                // show in both cases.
                session.LastOrderRejectReason = refusalOf(http, answer);
                if (unanswered) outcome = CancelOutcome::Unanswered;
                return;
            }
            outcome = CancelOutcome::Cancelled;
        },
        [&](const QString& description, int number) {
            lines_.Failure(QStringLiteral(" NU_CancelOrder"), description, number);
            // Without this, a caught error would return Failed beside a reject reason left by an
            // earlier call.
            session.LastOrderRejectReason = description;
        });
    return outcome;
}

// Records gather in a local list and reach the caller only on Read or PartlyRead. Each readBook
// call resets the session flags, so afterwards they describe the last book asked for.
BookRead ApiBridgeNuvama::ReadOrderBook(BrokerSession& session, const QString& userId,
                                        const QString& sessionToken, std::vector<BrokerBookOrder>& orders) {
    orders.clear();
    // The broker keeps one book per segment. A commodity book that did not answer says nothing of an
    // earlier run's MCX orders, but nothing either of the equity segments' orders, which their own
    // book shows: an account without a commodity segment (its book answers an error all day) still
    // has its NSE and NFO orders read.
    std::vector<BrokerBookOrder> read;
    // If the equity book fails, the commodity book is not requested, and the flags keep the reason
    // for that failure.
    if (readBook(session, OrderBookPath(userId), sessionToken, read) != BookRead::Read) return BookRead::Unreadable;
    // The second book is appended to the same list: 3 equity records and 2 commodity records give
    // 5, equity first.
    if (readBook(session, CommodityOrderBookPath(userId), sessionToken, read) != BookRead::Read) {
        // A read refused for an expired session or the request limit is no word of the commodity
        // book: the whole read counts as failed, as any read those refuse, and is made again.
        if (session.LastAnswerSessionExpired || session.LastAnswerRateLimited) return BookRead::Unreadable;
        orders = std::move(read);
        session.LastBookUnread = QStringList{QStringLiteral("MCX")};
        return BookRead::PartlyRead;
    }
    orders = std::move(read);
    return BookRead::Read;
}

// Records are appended only once the whole book has been converted. A commodity book that fails
// partway therefore leaves the equity records already in the list intact, which PartlyRead relies
// on.
BookRead ApiBridgeNuvama::readBook(BrokerSession& session, const QString& path, const QString& sessionToken,
                                   std::vector<BrokerBookOrder>& orders) {
    BookRead outcome = BookRead::Unreadable;
    RunGuarded(
        [&] {
            session.LastAnswerRateLimited = false;
            session.LastAnswerSessionExpired = false;
            const NuvamaHttpAnswer http =
                http_.Send(ApiRequest(NuvamaSettings::Load(root_), "GET", path, QString(),
                                      {sessionToken, session.LoginApiKey, session.VendorToken}));
            const Answer parsed = ParseAnswer(http.Body);
            session.LastAnswerRateLimited = RateLimited(http, parsed);
            session.LastAnswerSessionExpired = SessionExpired(http, parsed);
            const std::optional<Answer> answer = lines_.Read(http);
            if (!answer) return;
            if (http.Status != 200) {
                // Whatever its body holds, an error status is no book.
                lines_.Accepts(*answer, false);
                lines_.HTTPErrMsg(http.Status, http.StatusText);
                return;
            }
            const QJsonValue records = answer->Data().value(QStringLiteral("ord"));
            // This has to be tested before the acceptance check below, which demands data and
            // would turn an empty book into an unreadable one. The list is left as it was and the
            // book still counts as read.
            if (answer->EnvelopeAccepted() && !answer->HasData() && answer->HasError() &&
                MemberText(answer->Error(), QStringLiteral("errCd")) == QLatin1String("EGN0009")) {
                outcome = BookRead::Read;  // the broker's word for an empty book
                return;
            }
            if (!lines_.Accepts(*answer, answer->HasData() && records.isArray())) return;
            std::vector<BrokerBookOrder> read;
            for (const QJsonValue& item : records.toArray()) {
                // A record without an order number is still returned to the caller, but it gets no
                // entry in held_, since a cancel could not name it.
                read.push_back(BookRecord(item));
                const QJsonObject record = item.toObject();
                if (read.back().OrderNo.isEmpty()) continue;
                // Product and order type are taken from the raw record because the cancel must
                // repeat the broker's own codes. Unlike the status read, this replaces the whole
                // entry, including with empty values.
                held_.insert(read.back().OrderNo,
                             {read.back().Exchange, MemberText(record, QStringLiteral("prdCode")),
                              MemberText(record, QStringLiteral("ordTyp"))});
            }
            orders.insert(orders.end(), read.begin(), read.end());
            outcome = BookRead::Read;
        },
        [&](const QString& description, int number) {
            lines_.Failure(QStringLiteral(" NU_OrderBook"), description, number);
        });
    return outcome;
}

}  // namespace zentor
