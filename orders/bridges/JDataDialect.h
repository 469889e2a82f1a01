#pragma once

// The "jData"/"jKey" REST dialect that Flattrade, Zebu and B N Rathi share, as plain functions: the
// request bodies member by member, the value maps between the program's words and the brokers'
// codes, the error-text table and the reading of answers. Sending, logging and the session live in
// JDataBridge.h.
//
// A request body is built by hand so that its members keep the broker's order. Every value is a
// JSON string (numbers too), escaped as JSON; the object then travels as the form value "jData",
// URL-encoded like the session token "jKey" after it.

#include "orders/BrokerBridge.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <optional>

namespace zentor::jdata {

using Members = QList<QPair<QString, QString>>;

// The value maps. Mode 2 turns the program's word into the broker's code, mode 1 a broker's code
// back into the program's word; a text outside the map gives empty text. Exact comparisons.
inline constexpr std::int32_t ToProgram = 1;
inline constexpr std::int32_t ToBroker = 2;
QString SideCode(const QString& text, std::int32_t mode);
QString ProductCode(const QString& text, std::int32_t mode);
QString PriceTypeCode(const QString& text, std::int32_t mode);

// A JSON string of the text: quotes, backslashes and control characters escaped.
QString JsonString(const QString& text);
// "key":"value", both escaped, no blanks.
QString JsonPair(const QString& key, const QString& value);
// "{" + the pairs joined with "," + "}", in the order given.
QString JsonObjectText(const Members& members);
// Integers as plain digits, real numbers in their shortest plain decimal form (245.5, 100, 0).
QString NumberText(double value);

// "jData=" + the URL-encoded object, and "&jKey=" + the URL-encoded token when one is given.
QString FormBody(const QString& objectText);
QString FormBody(const QString& objectText, const QString& sessionToken);

// The members of the requests, in the broker's order.
Members CredentialLoginMembers(const QString& apiKey, const QString& secretKey, const QString& userId,
                               const QString& password, const QString& apkVersion);
Members PlaceOrderMembers(const BrokerOrder& order);
Members OrderStatusMembers(const QString& userId, const QString& orderNo);
Members SessionCheckMembers(const QString& userId);
// The order-book read ("OrderBook"): the user's orders of the day.
Members OrderBookMembers(const QString& userId);
// The cancel request ("CancelOrder"): the user and the broker's order number.
Members CancelOrderMembers(const QString& userId, const QString& orderNo);

// 64 lower-case hexadecimal digits of the SHA-256 digest.
QString Sha256Hex(const QString& text);

// The error-text table: the program's text for a broker error text and HTTP code, empty when there
// is nothing to tell. `vendorCodeText` is what the tail "Invalid Vendor code" becomes for this
// broker. A text whose only colon is its last character has no tail to read: BasicError 5.
QString ErrorText(const QString& text, std::int32_t code, const QString& vendorCodeText);
inline constexpr const char* kVendorCodeOrKeyExpired = "Invalid Vendor code or ApiKey Expired";

// A member of an answer as text: strings as they are, numbers in their plain form, true/false as
// "True"/"False", missing or null as empty text. An object or a list where text belongs is an answer
// of the wrong shape: BasicError 13.
QString MemberText(const QJsonObject& object, const QString& key);
// "stat" of an answer object, upper-cased, is "OK".
bool IsOk(const QJsonObject& object);

// A parsed answer: an object, a list, or neither (empty, cut or not JSON).
struct Answer {
    std::optional<QJsonObject> object;
    std::optional<QJsonArray> list;
    bool readable() const { return object || list; }
};
Answer ReadAnswer(const QString& text);

// One order-history record: when its "status" names an order state in any letter case (a final one,
// or one of an order the broker still works, such as "TRIGGER_PENDING"; BrokerStatus.h), its values
// go into the session's last-order fields, the status as brokerstatus::Read gives it, and the result
// is true; otherwise nothing changes. A list item that is not an object is BasicError 13.
bool TakeHistoryRecord(const QJsonValue& record, BrokerSession& session);

// A refusal text ("emsg") that says the session is no longer valid: the brokers' "Session Expired :
// Invalid Session Key", or either half of it, in any letter case.
bool SaysSessionExpired(const QString& refusalText);

// One record of the order book ("OrderBook") as the bridges hand it on: the broker's texts trimmed,
// side and product in the program's words (empty for a code outside the map), the status as
// brokerstatus::Read gives it (else as sent, trimmed), "qty" only when it is an exact whole number,
// "fillshares" and "avgprc" 0 when missing, "rejreason" (or a refused record's "emsg") as the
// reject reason, "norentm" ("10:16:40 05-01-2024") as the placing time. A record whose own "stat" is
// there and not "Ok", or that carries no order number, is a placement the broker refused. A record that is
// not an object, or a filled quantity or average price that is present but no (whole) number, is an answer
// that cannot be read: BasicError 13.
BrokerBookOrder BookRecord(const QJsonValue& record);

}  // namespace zentor::jdata
