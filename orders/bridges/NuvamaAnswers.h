#pragma once

// Reading the Nuvama broker's answers: the value maps between the program's words and the broker's
// codes, the texts of the broker's error codes and of HTTP statuses, the envelope every answer
// carries ("srvTm", "msgID", then "data" or "error"), the order-details record, and the log lines
// that report a refusal (`ErrMsg`, `HTTPErrMsg`).

#include "orders/BrokerBridge.h"
#include "orders/bridges/NuvamaHttp.h"
#include "platform/BasicError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <exception>
#include <optional>
#include <utility>

namespace zentor {

class ClsErrorLogs;
class Clock;
class EventLog;

namespace nuvama {

// Direction 1: the broker's code to the program's word; 2: the word to the code. Any other text or
// direction gives empty text. Comparisons are exact.
QString SideCode(const QString& text, int direction);
QString ProductCode(const QString& text, int direction);
QString PriceTypeCode(const QString& text, int direction);

// The program's text for a broker error code; the broker's message for a code outside the table.
QString ErrorCodeText(const QString& code, const QString& message);

// The text for an HTTP status. Status 0 stands for an answer that cannot be read (none came, or it
// is not a whole JSON object); its text is the reason.
QString HttpStatusText(int status, const QString& statusText);

// A member as text: a string as sent, a number in its shortest form, true/false as "True"/"False";
// empty for a missing member, null, an object or a list.
QString MemberText(const QJsonObject& object, const QString& key);

struct Answer {
    bool Readable = false;  // the text parsed into an object
    QJsonObject Root;

    // "srvTm" above 0 (a number, or a text holding one) and "msgID" not empty.
    bool EnvelopeAccepted() const;
    bool HasData() const { return Root.value(QStringLiteral("data")).isObject(); }
    QJsonObject Data() const { return Root.value(QStringLiteral("data")).toObject(); }
    // "error" is an object with at least one member.
    bool HasError() const;
    QJsonObject Error() const { return Root.value(QStringLiteral("error")).toObject(); }
};

Answer ParseAnswer(const QString& text);

// An answer that did not parse, as the status and status text HttpStatusText words it: status 0
// with the reason when nothing came or a 200 answer is not a whole JSON object (a cut answer must
// never read as "Success"), else the answer's own status.
std::pair<int, QString> UnreadableStatus(const NuvamaHttpAnswer& http);

// The order-details record that fills the last-order values.
struct OrderRecord {
    QString Exchange;      // "exc", as sent
    QString Product;       // the program's word for "prdCode"
    QString Side;          // the program's word for "trsTyp"
    QString AvgPrice;      // "avgPrc", as sent
    QString Quantity;      // "qtyTF", as sent
    QString FilledQty;     // "flQty", as sent (empty when the record has none)
    QString Status;        // "sts" as brokerstatus::Read gives it ("Cancelled" -> "CANCELED")
    QString RejectReason;  // "txt", as sent
    QString OrderNo;       // "ordID", as sent
    QString ProductSent;   // "prdCode" and "ordTyp" as sent: what a cancel names the order by
    QString OrderType;
};

// The first record of the list whose "sts" names an order state in any letter case: a final one or
// one of an order the broker still works ("Trigger Pending", "Validation Pending", ...;
// BrokerStatus.h); records with any other status are passed over.
std::optional<OrderRecord> TakeOrderRecord(const QJsonArray& records);

// True when the broker refused the request for its request limit: HTTP 429, or an error whose code
// or text says so (the code "NU_ERR_0", "Too Many Requests").
bool RateLimited(const NuvamaHttpAnswer& http, const Answer& answer);

// True when the broker refused the request because the session is no longer valid: HTTP 401
// ("Unauthorized: Session expired or invalid credentials."), or an error with the code "ETRD00036"
// ("Invalid Source Token. Session Expired") or a text that says "Session Expired".
bool SessionExpired(const NuvamaHttpAnswer& http, const Answer& answer);

// True when a placement left the program and no whole answer of the broker's came back: nothing
// came (a time-out, a connection closed), a 200 answer that is not a whole JSON object, or a
// gateway's 502 or 504 in front of the broker. The broker may hold the order.
bool PlacementAnswerLost(const NuvamaHttpAnswer& http, const Answer& answer);

// One record of the order book ("ord" of "data") as the bridges hand it on: "ordID", "exc",
// "trdSym", "rmk" and "rjRsn" trimmed; side and product in the program's words (empty for a code
// outside the map); "sts" as brokerstatus::Read gives it (else as sent, trimmed); "qtyTF" only when
// it is an exact whole number; the token of "sym" ("<token>_<exchange>"; 0 when none); "flQty" and
// "avgPrc" 0 when missing; "ordTim" ("05/03/2024
// 10:01:02") as the placing time. A record without an order number is a placement the broker
// refused. A record that is not an object, or a filled quantity or average price that is present
// but no (whole) number, cannot be read: BasicError 13.
BrokerBookOrder BookRecord(const QJsonValue& record);

// Runs a step; a run-time failure inside it goes to `failed` with its description and number (a
// failure that is not one of ours carries the generic number 5).
template <typename Step, typename Failed>
void RunGuarded(Step&& step, Failed&& failed) {
    try {
        step();
    } catch (const BasicError& e) {
        failed(e.description(), e.number());
    } catch (const std::exception& e) {
        failed(QString::fromLocal8Bit(e.what()), 5);
    }
}

// The refusal lines of the bridge. Neither ever throws: a log that cannot be written ends in the
// failure lines of the operation that was writing.
class ErrorLines {
public:
    ErrorLines(EventLog& events, ClsErrorLogs& errors, const Clock& clock);

    // "NUVAMAError-Api: " + the text of the code (or the message), to the event and error logs;
    // nothing when that text is empty.
    void ErrMsg(const QString& code, const QString& message);
    // "NUVAMA>>HTTPErrMsg>>: " + text to the event log, "HTTPErrMsg: " + text to the error log.
    QString HTTPErrMsg(int status, const QString& statusText);
    // Step 1 of reading an answer: the parsed answer, or nothing when it does not parse into an
    // object (reported through HTTPErrMsg).
    std::optional<Answer> Read(const NuvamaHttpAnswer& http);
    // Steps 2 and 3 of reading a parsed answer: true when the envelope is accepted and the answer
    // holds its result (`hasResult`); a refused envelope and an "error" object go to ErrMsg.
    bool Accepts(const Answer& answer, bool hasResult);
    // The failure lines of an operation: "NUVAMA" + name + ">>: " + description to the event log,
    // "NUVAMA" + name + ">> : " + description + ",ErrNo: " + number to the error log.
    void Failure(const QString& name, const QString& description, int number);
    // A line for the trader (colour 0).
    void Event(const QString& text);

    const Clock& clock() const { return clock_; }

private:
    EventLog& events_;
    ClsErrorLogs& errors_;
    const Clock& clock_;
};

}  // namespace nuvama
}  // namespace zentor
