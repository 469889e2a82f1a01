/*
 * Translates between the program and a REST dialect whose requests are JSON text inside a form
 * body and whose answers are JSON. For a request, a members function yields key/value pairs in
 * order, JsonObjectText turns them into text, and FormBody percent-encodes that text, with the
 * session token behind it if given. For an answer, ReadAnswer parses, MemberText makes each value
 * text, and TakeHistoryRecord or BookRecord fills the program's own records. The code maps serve
 * both directions, chosen by the mode argument. No function here keeps state between calls;
 * TakeHistoryRecord writes into the session its caller hands over.
 */
#include "orders/bridges/JDataDialect.h"

#include "components/services/encrypt/SHA256.h"
#include "orders/bridges/BrokerBook.h"
#include "orders/bridges/BrokerStatus.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QUrl>
#include <cmath>
#include <utility>

namespace zentor::jdata {

namespace {

using Pair = std::pair<const char*, const char*>;

// Program word first, broker code second.
template <std::size_t N>
QString mapCode(const QString& text, std::int32_t mode, const Pair (&rows)[N]) {
    // The rows are tried in order and the first match wins, so words and codes must each stay
    // unique within a table. A mode other than ToBroker or ToProgram matches no row and ends in
    // the empty text below.
    for (const Pair& row : rows) {
        if (mode == ToBroker && text == QLatin1String(row.first)) return QString::fromLatin1(row.second);
        if (mode == ToProgram && text == QLatin1String(row.second)) return QString::fromLatin1(row.first);
    }
    return {};
}

constexpr Pair kSides[] = {{"BUY", "B"}, {"SELL", "S"}};
// Codes are unique only within one table: "B" is BUY among the sides but BO among the products, so
// the tables cannot be merged or searched in place of one another.
constexpr Pair kProducts[] = {{"NRML", "M"}, {"MIS", "I"}, {"CNC", "C"}, {"BO", "B"}, {"CO", "H"}};
// The broker's market codes "MKT" and "SL-MKT" and stop codes "SL" and "SL-MKT" are compared again
// as literals in PlaceOrderMembers; a code changed here has to change there too.
constexpr Pair kPriceTypes[] = {{"LIMIT", "LMT"}, {"MARKET", "MKT"}, {"SL", "SL"}, {"SL-MKT", "SL-MKT"}};

// The tails of the broker's error texts that have a text of the program, with that text; the
// vendor-code row is each broker's own.
constexpr Pair kTails[] = {
    {"Invalid App Key", "Invalid Api Key"},
    {"Wrong PAN/DOB/SecreKey", "Wrong PAN/DOB"},
    {"Wrong Password", "Wrong Password"},
    {"Invalid User", "Invalid User"},
    {"Deactivated", "Deactivated"},
    {"User Blocked due to multiple wrong attempts", "User Blocked due to multiple wrong attempts"},
    {"User Not enabled", "User Not enabled"},
    {"Invalid Access Type", "Invalid Access Type"},
    {"Password Expired", "Password Expired"},
    {"Change Password", "Change Password"},
    {"Invalid Trading Symbol", "Invalid Trading Symbol"},
    {"Invalid Session Key", "Invalid Session Key"},
    {"IP Address does not match", "IP Address does not match"},
};

// The comparison is exact, including letter case, and an empty result means the tail is not in the
// table, which sends ErrorText on to its other rules. The vendor-code tail is handled apart from
// the table because its replacement comes from the caller.
QString tailText(const QString& tail, const QString& vendorCodeText) {
    if (tail == QLatin1String("Invalid Vendor code")) return vendorCodeText;
    for (const Pair& row : kTails) {
        if (tail == QLatin1String(row.first)) return QString::fromLatin1(row.second);
    }
    return {};
}

// Codes without a text give an empty result, so that ErrorText can fall through to the broker's
// own wording.
QString codeText(std::int32_t code) {
    switch (code) {
        case 400:
            return QStringLiteral("Bad Request");
        case 404:
            return QStringLiteral("Not Found");
        case 408:
            return QStringLiteral("Request Timeout");
        case 500:
            return QStringLiteral("Internal Server Error");
        case 503:
            return QStringLiteral(
                "The server is temporarily unable to service your request due to "
                "maintenance downtime");
        default:
            return {};
    }
}

// The percent-encoded result is pure ASCII, which makes the Latin-1 conversion lossless.
// Characters such as "&", "=" and "+" inside a value are encoded, so they cannot end a form field
// early or be read as a blank.
QString urlEncoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

}  // namespace

QString SideCode(const QString& text, std::int32_t mode) { return mapCode(text, mode, kSides); }

QString ProductCode(const QString& text, std::int32_t mode) { return mapCode(text, mode, kProducts); }

QString PriceTypeCode(const QString& text, std::int32_t mode) { return mapCode(text, mode, kPriceTypes); }

QString JsonString(const QString& text) {
    QString out;
    // Room for the text and its two quotes; escapes make the result longer and the string then
    // grows by itself.
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '"':
                out += QLatin1String("\\\"");
                break;
            case '\\':
                out += QLatin1String("\\\\");
                break;
            case '\b':
                out += QLatin1String("\\b");
                break;
            case '\f':
                out += QLatin1String("\\f");
                break;
            case '\n':
                out += QLatin1String("\\n");
                break;
            case '\r':
                out += QLatin1String("\\r");
                break;
            case '\t':
                out += QLatin1String("\\t");
                break;
            default:
                if (c.unicode() < 0x20) {
                    out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                } else {
                    out += c;
                }
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString JsonPair(const QString& key, const QString& value) {
    return JsonString(key) + QLatin1Char(':') + JsonString(value);
}

QString JsonObjectText(const Members& members) {
    QString out = QStringLiteral("{");
    for (qsizetype i = 0; i < members.size(); ++i) {
        // The comma goes before every pair but the first, so an empty list gives "{}" and there is
        // no trailing comma.
        if (i > 0) out += QLatin1Char(',');
        out += JsonPair(members[i].first, members[i].second);
    }
    out += QLatin1Char('}');
    return out;
}

QString NumberText(double value) {
    // Whole values up to the 15 significant digits of a price print as plain digits.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<std::int64_t>(value));
    return basic::numberToText(value);
}

QString FormBody(const QString& objectText) { return QStringLiteral("jData=") + urlEncoded(objectText); }

// The object part comes from the one-argument overload, so both forms encode it alike; the token
// is encoded separately and the "&jKey=" between them stays literal.
QString FormBody(const QString& objectText, const QString& sessionToken) {
    return FormBody(objectText) + QStringLiteral("&jKey=") + urlEncoded(sessionToken);
}

QString Sha256Hex(const QString& text) { return SHA256().Digest(text); }

// The password travels as its SHA-256 digest, and the API key only within the digest of
// "userId|apiKey", so the order of these two and the bar between them must not change. The secret
// key is sent as given in "factor2", and the user id fills both "uid" and "vc".
Members CredentialLoginMembers(const QString& apiKey, const QString& secretKey, const QString& userId,
                               const QString& password, const QString& apkVersion) {
    return {{QStringLiteral("uid"), userId},
            {QStringLiteral("pwd"), Sha256Hex(password)},
            {QStringLiteral("factor2"), secretKey},
            {QStringLiteral("apkversion"), apkVersion},
            {QStringLiteral("imei"), QStringLiteral("mac")},
            {QStringLiteral("vc"), userId},
            {QStringLiteral("appkey"), Sha256Hex(userId + QLatin1Char('|') + apiKey)},
            {QStringLiteral("source"), QStringLiteral("API")}};
}

Members PlaceOrderMembers(const BrokerOrder& order) {
    // The type is translated first because the market and stop flags below test the broker's code,
    // not the program's word. "SL-MKT" sets both flags.
    const QString priceType = PriceTypeCode(order.PriceType, ToBroker);
    const bool market = priceType == QLatin1String("MKT") || priceType == QLatin1String("SL-MKT");
    const bool stop = priceType == QLatin1String("SL") || priceType == QLatin1String("SL-MKT");
    // These members are present in every order. The one user id serves as both user and account,
    // and a market type sends price "0" whatever order.Price holds.
    Members m = {{QStringLiteral("uid"), order.UserId},
                 {QStringLiteral("actid"), order.UserId},
                 {QStringLiteral("exch"), order.Exchange},
                 {QStringLiteral("tsym"), order.TradingSymbol},
                 {QStringLiteral("trantype"), SideCode(order.Side, ToBroker)},
                 {QStringLiteral("qty"), QString::number(order.Quantity)},
                 {QStringLiteral("prc"), NumberText(market ? 0.0 : order.Price)},
                 {QStringLiteral("prctyp"), priceType},
                 {QStringLiteral("prd"), ProductCode(order.Product, ToBroker)},
                 {QStringLiteral("ret"), QStringLiteral("DAY")}};
    // Optional members are left out rather than sent as zero or empty. As an example, an SL-MKT
    // order with trigger 245.5 and no protection sends "prc" as "0" and "trgprc" as "245.5",
    // without "mkt_protection".
    if (order.DisclosedQuantity != 0)
        m.append({QStringLiteral("dscqty"), NumberText(order.DisclosedQuantity)});
    // A stop order carries its trigger price even when that is zero, unlike the optional members
    // around it.
    if (stop) m.append({QStringLiteral("trgprc"), NumberText(order.TriggerPrice)});
    if (market && order.MarketProtection != 0)
        m.append({QStringLiteral("mkt_protection"), NumberText(order.MarketProtection)});
    if (!order.Remarks.isEmpty()) m.append({QStringLiteral("remarks"), order.Remarks});
    m.append({QStringLiteral("ordersource"), QStringLiteral("API")});
    return m;
}

Members OrderStatusMembers(const QString& userId, const QString& orderNo) {
    return {{QStringLiteral("uid"), userId}, {QStringLiteral("norenordno"), orderNo}};
}

Members CancelOrderMembers(const QString& userId, const QString& orderNo) {
    // The cancel names the order as the history read does.
    return OrderStatusMembers(userId, orderNo);
}

Members OrderBookMembers(const QString& userId) { return {{QStringLiteral("uid"), userId}}; }

Members SessionCheckMembers(const QString& userId) {
    return {{QStringLiteral("uid"), userId}, {QStringLiteral("actid"), userId}};
}

// The rules run from most to least specific: the table by the tail after the first colon, then
// "OK" with code 200, then the HTTP code, then a "no data" wording, and last the text itself. The
// order matters: "no data" with code 404 gives "Not Found", not "No Data".
QString ErrorText(const QString& text, std::int32_t code, const QString& vendorCodeText) {
    QString tail;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        // The tail skips the one character after the colon; there is none after a final colon.
        if (colon == text.size() - 1) throw BasicError::invalidProcedureCall();
        // In "Session Expired : Invalid Session Key" the colon is at index 16, so the tail starts
        // at 18 and reads "Invalid Session Key". Without a colon the tail stays empty and matches
        // no row.
        tail = text.mid(colon + 2).trimmed();
    }
    const QString known = tailText(tail, vendorCodeText);
    if (!known.isEmpty()) return known;
    const QString upper = text.toUpper();
    if (upper == QLatin1String("OK") && code == 200) return QStringLiteral("No Data");
    const QString byCode = codeText(code);
    if (!byCode.isEmpty()) return byCode;
    if (upper.contains(QLatin1String("NO DATA"))) return QStringLiteral("No Data");
    return text;
}

QString MemberText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Double:
            return NumberText(value.toDouble());
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QJsonValue::Object:
        case QJsonValue::Array:
            // A nested value is raised as an error instead of read as empty, so callers can take
            // empty text to mean missing, null or really empty.
            throw BasicError::typeMismatch();
        default:
            return {};
    }
}

bool IsOk(const QJsonObject& object) {
    return MemberText(object, QStringLiteral("stat")).toUpper() == QLatin1String("OK");
}

Answer ReadAnswer(const QString& text) {
    Answer answer;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // On a parse error both optionals stay unset, which is what readable() reports as false.
    if (error.error != QJsonParseError::NoError) return answer;
    if (document.isObject()) answer.object = document.object();
    if (document.isArray()) answer.list = document.array();
    return answer;
}

// The status is read before any session field is written, so a record with an unknown status
// returns false and leaves the previous order's values in place.
bool TakeHistoryRecord(const QJsonValue& record, BrokerSession& session) {
    if (!record.isObject()) throw BasicError::typeMismatch();
    const QJsonObject r = record.toObject();
    const std::optional<QString> status = brokerstatus::Read(MemberText(r, QStringLiteral("status")));
    if (!status) return false;
    const auto trimmed = [&](const char* key) { return MemberText(r, QLatin1String(key)).trimmed(); };
    session.LastOrderNo = trimmed("norenordno");
    session.LastOrderStatus = *status;
    session.LastOrderUserId = trimmed("uid");
    session.LastOrderExchange = trimmed("exch");
    session.LastOrderSymbol = trimmed("tsym");
    // Side and product are stored in the program's words, "B" becoming "BUY". Quantities and the
    // average price stay as text here, whereas BookRecord converts them.
    session.LastOrderSide = SideCode(MemberText(r, QStringLiteral("trantype")), ToProgram);
    session.LastOrderProduct = ProductCode(trimmed("prd"), ToProgram);
    session.LastOrderQuantity = trimmed("qty");
    session.LastOrderFilledQty = trimmed("fillshares");
    session.LastOrderAvgPrice = trimmed("avgprc");
    session.LastOrderRejectReason = trimmed("rejreason");
    return true;
}

bool SaysSessionExpired(const QString& refusalText) {
    // Runs of white space collapse to one blank and the case is folded first, so "Session
    // expired" with two blanks still matches. Either phrase alone is enough.
    const QString text = refusalText.simplified().toUpper();
    return text.contains(QLatin1String("SESSION EXPIRED")) ||
           text.contains(QLatin1String("INVALID SESSION KEY"));
}

// Unlike TakeHistoryRecord, this keeps a record whose status is unknown, with the trimmed text as
// sent, and turns quantities, price and times into typed values through the brokerbook helpers and
// QDateTime.
BrokerBookOrder BookRecord(const QJsonValue& record) {
    if (!record.isObject()) throw BasicError::typeMismatch();
    const QJsonObject r = record.toObject();
    const auto trimmed = [&](const char* key) { return MemberText(r, QLatin1String(key)).trimmed(); };
    BrokerBookOrder o;
    o.OrderNo = trimmed("norenordno");
    const QString status = trimmed("status");
    o.Status = brokerstatus::Read(status).value_or(status);
    // A record without a "stat" of its own is no refusal: only "Not_Ok" is.
    const bool refusedByStat = !trimmed("stat").isEmpty() && !IsOk(r);
    // Both causes mark the record refused, but only a refusal by "stat" takes its reason from
    // "emsg" below; a record that merely lacks an order number still takes "rejreason".
    o.Refused = refusedByStat || o.OrderNo.isEmpty();
    o.Exchange = trimmed("exch");
    o.TradingSymbol = trimmed("tsym");
    o.Side = SideCode(trimmed("trantype"), ToProgram);
    o.Product = ProductCode(trimmed("prd"), ToProgram);
    o.Remarks = trimmed("remarks");
    o.RejectReason = refusedByStat ? trimmed("emsg") : trimmed("rejreason");
    o.Quantity = brokerbook::ExactQuantity(trimmed("qty"));
    o.FilledQty = brokerbook::FilledQuantity(trimmed("fillshares"));
    o.AvgPrice = brokerbook::AveragePrice(trimmed("avgprc"));
    // The two time members use opposite layouts, time first here and date first in "exch_tm", so
    // the formats are not interchangeable. Text that does not fit its format, or is missing, gives
    // an invalid QDateTime and no exception.
    o.PlacedAt = QDateTime::fromString(trimmed("norentm"), QStringLiteral("HH:mm:ss dd-MM-yyyy"));
    o.FilledAt = QDateTime::fromString(trimmed("exch_tm"), QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    return o;
}

}  // namespace zentor::jdata
