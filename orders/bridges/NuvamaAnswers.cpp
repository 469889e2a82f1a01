/*
 * Interprets the broker's HTTP answers and turns their problems into log lines. ParseAnswer makes
 * the body an Answer, whose envelope and error object are tested by its own methods; free
 * functions then pick out order records or judge rate limits, expired sessions and lost
 * placements. ErrorLines joins this to logging: Read returns a parsed answer or logs why there is
 * none, and Accepts then checks that answer and logs the broker's error. The code maps and the
 * error table are shared by the record readers, the checks and the log lines.
 */
#include "orders/bridges/NuvamaAnswers.h"

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "orders/bridges/BrokerBook.h"
#include "orders/bridges/BrokerStatus.h"
#include "orders/bridges/NuvamaSettings.h"
#include "platform/Basic.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace zentor::nuvama {

namespace {

// One row of a value map: the program's word and the broker's code for it.
struct CodePair {
    const char* word;
    const char* code;
};

// Direction 1 goes from the broker's code to the program's word, direction 2 the other way; any
// other direction, or a text in no row, gives empty text. Matching is exact, so "CO" becomes "H"
// in direction 2 while "co" becomes nothing.
QString mapValue(const QString& text, int direction, std::initializer_list<CodePair> pairs) {
    for (const CodePair& pair : pairs) {
        if (direction == 1 && text == QLatin1String(pair.code)) return QString::fromLatin1(pair.word);
        if (direction == 2 && text == QLatin1String(pair.word)) return QString::fromLatin1(pair.code);
    }
    return {};
}

// These texts are not only for display: RateLimited passes them on to IsRateLimitRefusal, so
// rewording a row such as "Too Many Requests" can change that decision as well as the log.
constexpr std::pair<const char*, const char*> kErrorCodes[] = {
    {"ETRD0001", "Something went wrong please try again later"},
    {"EGN0009", "No data available"},
    {"EGN0019", "You are not authorized to access this service"},
    {"EGN0007", "Invalid AppID"},
    {"EGN0008", "Invalid AppID Key"},
    {"EGN0003", "Connection Failure"},
    {"EGN0006", "Request Timed Out"},
    {"EGN0012", "HTTP 404 Not Found"},
    {"EGN0001", "Something went wrong please try again later"},
    {"EGN0005", "Request Failed"},
    {"EGN0002", "Invalid Request Params"},
    {"EGN0017", "Method Not Allowed"},
    {"ETRD0009", "No Auth Header Found"},
    {"ETRD00036", "Invalid Source Token. Session Expired"},
    {"NU_ERR_0", "Too Many Requests"},
};

QString brokerName() { return QString::fromLatin1(kBrokerName); }

}  // namespace

QString SideCode(const QString& text, int direction) {
    return mapValue(text, direction, {{"BUY", "BUY"}, {"SELL", "SELL"}});
}

QString ProductCode(const QString& text, int direction) {
    return mapValue(text, direction,
                    {{"NRML", "NRML"}, {"MIS", "MIS"}, {"CNC", "CNC"}, {"BO", "B"}, {"CO", "H"}});
}

QString PriceTypeCode(const QString& text, int direction) {
    return mapValue(text, direction,
                    {{"LIMIT", "LIMIT"}, {"MARKET", "MARKET"}, {"SL", "SL"}, {"SL-MKT", "SL-M"}});
}

// A known code replaces whatever message came with it; an unknown or empty code lets the broker's
// message through, which may itself be empty.
QString ErrorCodeText(const QString& code, const QString& message) {
    for (const auto& [known, text] : kErrorCodes) {
        if (code == QLatin1String(known)) return QString::fromLatin1(text);
    }
    return message;
}

// Status 0 is no HTTP status; UnreadableStatus uses it for an answer that never came or could not
// be parsed. The reason text is used only for 0, 200 and unlisted codes: 502 with "Bad Gateway"
// gives "Unhandled Status Code: 502 Bad Gateway".
QString HttpStatusText(int status, const QString& statusText) {
    switch (status) {
        case 0:
            return QStringLiteral("No Readable Answer: ") + statusText;
        case 200:
            return QStringLiteral("Success: ") + statusText;
        case 204:
            return QStringLiteral("No Content: No data available.");
        case 400:
            return QStringLiteral("Bad Request: The server could not understand the request.");
        case 401:
            return QStringLiteral("Unauthorized: Session expired or invalid credentials.");
        case 404:
            return QStringLiteral("Not Found: The requested resource could not be found.");
        case 405:
            return QStringLiteral(
                "Method Not Allowed: The method is not allowed for the requested resource.");
        case 408:
            return QStringLiteral("Request Timeout: The server timed out waiting for the request.");
        case 500:
            return QStringLiteral("Internal Server Error: The server encountered an unexpected condition.");
        default:
            // The number too, so that a status without a reason text still says what came.
            return QStringLiteral("Unhandled Status Code: ") + QString::number(status) +
                   (statusText.isEmpty() ? QString() : u' ' + statusText);
    }
}

// Objects and lists read as empty text here, just like missing and null members, so a nested value
// where text belongs raises no error.
QString MemberText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Double:
            return basic::numberToText(value.toDouble());
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default:
            return {};
    }
}

// An accepted envelope needs both a server time above zero and a message id. The time may come as
// a JSON number or as numeric text; missing, unparsable or of another type, it counts as 0 and the
// envelope is rejected.
bool Answer::EnvelopeAccepted() const {
    const QJsonValue time = Root.value(QStringLiteral("srvTm"));
    double serverTime = 0;
    if (time.isDouble()) {
        serverTime = time.toDouble();
    } else if (time.isString()) {
        serverTime = basic::strictNumber(time.toString().trimmed()).value_or(0);
    }
    return serverTime > 0 && !MemberText(Root, QStringLiteral("msgID")).isEmpty();
}

// An "error" member that is null, a plain string or an empty object {} does not count as an error.
bool Answer::HasError() const {
    const QJsonValue error = Root.value(QStringLiteral("error"));
    return error.isObject() && !error.toObject().isEmpty();
}

Answer ParseAnswer(const QString& text) {
    Answer answer;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Only an object at the top level is accepted; a valid JSON list is treated like broken text
    // and returned before Readable is set.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return answer;
    answer.Readable = true;
    answer.Root = document.object();
    return answer;
}

// Chooses the status and text to log for a body that ParseAnswer could not read. Status 200 is
// turned into 0, since HttpStatusText would otherwise report "Success" for a body nobody can use.
std::pair<int, QString> UnreadableStatus(const NuvamaHttpAnswer& http) {
    if (http.Status == 0) return {0, http.Failure};
    if (http.Status == 200) return {0, QStringLiteral("the answer is not a whole JSON object (HTTP 200)")};
    return {http.Status, http.StatusText};
}

// Takes the first record whose status brokerstatus::Read recognises and ignores the ones after it,
// so the order of the list decides. No such record, or an empty list, gives nullopt.
std::optional<OrderRecord> TakeOrderRecord(const QJsonArray& records) {
    for (const QJsonValue& item : records) {
        const QJsonObject record = item.toObject();
        const std::optional<QString> status = brokerstatus::Read(MemberText(record, QStringLiteral("sts")));
        if (!status) continue;
        OrderRecord taken;
        taken.Exchange = MemberText(record, QStringLiteral("exc"));
        // The broker's code is kept beside the translated word: "H" gives ProductSent "H" and
        // Product "CO", and a code outside the map leaves Product empty while ProductSent still
        // shows what came.
        taken.ProductSent = MemberText(record, QStringLiteral("prdCode"));
        taken.Product = ProductCode(taken.ProductSent, 1);
        taken.Side = SideCode(MemberText(record, QStringLiteral("trsTyp")), 1);
        taken.AvgPrice = MemberText(record, QStringLiteral("avgPrc"));
        taken.Quantity = MemberText(record, QStringLiteral("qtyTF"));
        taken.FilledQty = MemberText(record, QStringLiteral("flQty"));
        taken.Status = *status;
        taken.RejectReason = MemberText(record, QStringLiteral("txt"));
        taken.OrderNo = MemberText(record, QStringLiteral("ordID"));
        taken.OrderType = MemberText(record, QStringLiteral("ordTyp"));
        return taken;
    }
    return std::nullopt;
}

// HTTP 429 settles it without the body. Otherwise the body must be readable, and the mapped error
// text followed by the raw code is judged as one string, so either part can reveal the limit.
bool RateLimited(const NuvamaHttpAnswer& http, const Answer& answer) {
    if (http.Status == 429) return true;
    if (!answer.Readable) return false;
    // The error members may sit in a nested "error" object or directly in the root; the nested one
    // is preferred when it is not empty.
    const QJsonObject error = answer.HasError() ? answer.Error() : answer.Root;
    const QString code = MemberText(error, QStringLiteral("errCd"));
    return brokerstatus::IsRateLimitRefusal(
        0, ErrorCodeText(code, MemberText(error, QStringLiteral("errMsg"))) + u' ' + code);
}

// Works like RateLimited, with HTTP 401 deciding alone. It compares the raw code and the broker's
// own message without going through kErrorCodes, so changing the table's texts does not affect it.
bool SessionExpired(const NuvamaHttpAnswer& http, const Answer& answer) {
    if (http.Status == 401) return true;
    if (!answer.Readable) return false;
    const QJsonObject error = answer.HasError() ? answer.Error() : answer.Root;
    return MemberText(error, QStringLiteral("errCd")) == QLatin1String("ETRD00036") ||
           MemberText(error, QStringLiteral("errMsg"))
               .contains(QLatin1String("Session Expired"), Qt::CaseInsensitive);
}

// True when a placement went out but its outcome is unknown, so the order may exist at the broker.
// A request that was never sent has no answer to lose. Other statuses, such as 400, count as an
// answer even when the body is unreadable.
bool PlacementAnswerLost(const NuvamaHttpAnswer& http, const Answer& answer) {
    if (!http.Sent) return false;
    if (http.Status == 0 || brokerstatus::IsGatewayError(http.Status)) return true;
    return http.Status == 200 && !answer.Readable;
}

BrokerBookOrder BookRecord(const QJsonValue& record) {
    if (!record.isObject()) throw BasicError::typeMismatch();
    const QJsonObject r = record.toObject();
    const auto trimmed = [&](const char* key) { return MemberText(r, QLatin1String(key)).trimmed(); };
    BrokerBookOrder o;
    o.OrderNo = trimmed("ordID");
    const QString status = trimmed("sts");
    // An unrecognised status is kept as the broker sent it, trimmed, so the record is not dropped
    // the way TakeOrderRecord skips it.
    o.Status = brokerstatus::Read(status).value_or(status);
    // The missing order number is the only sign of refusal used here; a rejected order that has a
    // number shows through its status and reject reason.
    o.Refused = o.OrderNo.isEmpty();
    o.Exchange = trimmed("exc");
    o.TradingSymbol = trimmed("trdSym");
    // "sym" is "<token>_<exchange>", as the placement named the contract.
    o.Token = trimmed("sym").section(u'_', 0, 0).toInt();
    o.Side = SideCode(trimmed("trsTyp"), 1);
    o.Product = ProductCode(trimmed("prdCode"), 1);
    o.Remarks = trimmed("rmk");
    o.RejectReason = trimmed("rjRsn");
    o.Quantity = brokerbook::ExactQuantity(trimmed("qtyTF"));
    o.FilledQty = brokerbook::FilledQuantity(trimmed("flQty"));
    o.AvgPrice = brokerbook::AveragePrice(trimmed("avgPrc"));
    // The layout is day, month, year with slashes; text that does not fit it gives an invalid
    // QDateTime rather than an exception.
    o.PlacedAt = QDateTime::fromString(trimmed("ordTim"), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return o;
}

ErrorLines::ErrorLines(EventLog& events, ClsErrorLogs& errors, const Clock& clock)
    : events_(events), errors_(errors), clock_(clock) {}

void ErrorLines::Event(const QString& text) { events_.LogEvent(text, 0); }

void ErrorLines::ErrMsg(const QString& code, const QString& message) {
    RunGuarded(
        [&] {
            const QString text = ErrorCodeText(code, message);
            // With neither a known code nor a message there is nothing to tell, so neither log
            // gets a line.
            if (text.isEmpty()) return;
            const QString line = brokerName() + QStringLiteral("Error-Api: ") + text;
            events_.LogEvent(line, 0);
            errors_.AppendDetails(dt::formatDateTime(clock_.nowOle()), line, 0);
        },
        [&](const QString& description, int number) {
            events_.LogEvent(brokerName() + QStringLiteral(">>ErrMsg>>: ") + description, 0);
            errors_.LogFailure(clock_, brokerName() + QStringLiteral(">>ErrMsg>>:>> : "), description,
                               number);
        });
}

QString ErrorLines::HTTPErrMsg(int status, const QString& statusText) {
    // The text is built before the guarded logging, so the caller gets it back even if writing the
    // log lines fails.
    const QString text = HttpStatusText(status, statusText);
    RunGuarded(
        [&] {
            events_.LogEvent(brokerName() + QStringLiteral(">>HTTPErrMsg>>: ") + text, 0);
            errors_.AppendDetails(dt::formatDateTime(clock_.nowOle()), QStringLiteral("HTTPErrMsg: ") + text,
                                  0);
        },
        [&](const QString& description, int number) {
            events_.LogEvent(brokerName() + QStringLiteral(">>HTTPErrMsg>>: ") + description, 0);
            errors_.LogFailure(clock_, brokerName() + QStringLiteral(">HTTPErrMsg> : "), description, number);
        });
    return text;
}

// An empty result means the reason has already been logged, so callers need not log it again. The
// HTTP status plays no part when the body parses: a 401 with a JSON object is returned as an
// answer, and SessionExpired has to be asked about it separately.
std::optional<Answer> ErrorLines::Read(const NuvamaHttpAnswer& http) {
    Answer answer = ParseAnswer(http.Body);
    if (answer.Readable) return answer;
    const auto [status, text] = UnreadableStatus(http);
    HTTPErrMsg(status, text);
    return std::nullopt;
}

// The envelope is checked first, and a rejected one reports the error members of the root. After
// that hasResult, supplied by the caller, decides: true accepts without looking at "error", false
// logs the nested error if there is one. A good envelope with neither result nor error returns
// false without a log line.
bool ErrorLines::Accepts(const Answer& answer, bool hasResult) {
    if (!answer.EnvelopeAccepted()) {
        ErrMsg(MemberText(answer.Root, QStringLiteral("errCd")),
               MemberText(answer.Root, QStringLiteral("errMsg")));
        return false;
    }
    if (hasResult) return true;
    if (answer.HasError())
        ErrMsg(MemberText(answer.Error(), QStringLiteral("errCd")),
               MemberText(answer.Error(), QStringLiteral("errMsg")));
    return false;
}

// Writes one failure to both logs; the name is put directly behind the broker's name, so it has to
// bring its own leading separator.
void ErrorLines::Failure(const QString& name, const QString& description, int number) {
    events_.LogEvent(brokerName() + name + QStringLiteral(">>: ") + description, 0);
    errors_.LogFailure(clock_, brokerName() + name + QStringLiteral(">> : "), description, number);
}

}  // namespace zentor::nuvama
