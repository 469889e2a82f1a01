#pragma once

// The operations of the jData/jKey dialect as one object per broker: sending a request and reading
// its answer, the credential login, order placement, the order-history read, the session check, the
// error-text logging (`ErrMsg`) and the failure lines. The three dialect bridges each own one, made
// with their broker's words (JDataProfile) and API base address.
//
// Every call is one POST with a time-out (BrokerTransport); its wait keeps the thread's events
// running. No secret (password, API secret, session token) ever reaches a log line. The order
// calls (placement, history, cancel, order book) set session.LastAnswerRateLimited when the broker
// refused the call for its request limit (HTTP 429 or a "Rate_Limited" refusal), and clear it on any
// other outcome; the call then fails like any refusal and the pipeline sends it again later. They
// set session.LastAnswerSessionExpired when the broker's refusal says the session is no longer valid
// ("Session Expired :  Invalid Session Key"), and clear it on any other outcome.

#include "orders/BrokerBridge.h"
#include "orders/bridges/BrokerHttp.h"
#include "orders/bridges/JDataDialect.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace zentor {

class ClsErrorLogs;
class Clock;
class EventLog;

// What every bridge needs of the program: the logs, the clock and the road to the broker.
struct BridgeServices {
    EventLog& events;
    ClsErrorLogs& errors;
    const Clock& clock;
    BrokerTransport& transport;
};

// A broker's own words in the dialect.
struct JDataProfile {
    QString Word;                // "ZEBU", "FLATTRADE", "BNRATHI": the log lines and the settings section
    QString VendorCodeText;      // what the error tail "Invalid Vendor code" becomes
    QString SessionExpiredLine;  // follows an "Invalid Session Key" of the session check
    QString OrderStatusName;     // the order-status read in the failure lines ("ZB_OrderStatus")
    QString SessionKeyName;      // the session check in the failure lines ("ZB_SessionKey")
    QString CancelOrderName;     // the cancel in the failure lines ("ZB_CancelOrder")
};

class JDataBridge {
public:
    // `apiBase` ends with "/": the operation names are appended to it.
    JDataBridge(JDataProfile profile, const BridgeServices& services, QString apiBase);

    const JDataProfile& profile() const { return profile_; }
    const QString& apiBase() const { return apiBase_; }

    // The program's text for a broker error, logged as an "Err-Api: " line in the event log and the
    // error log when it is not empty; empty when there is nothing to tell.
    QString ErrMsg(const QString& text, std::int32_t code);

    // The credential login of Zebu and B N Rathi with a ready body ("jData=..." without "jKey").
    void CredentialLogin(BrokerSession& session, const QString& body);
    bool PlaceOrder(BrokerSession& session, const BrokerOrder& order);
    bool OrderStatus(BrokerSession& session, const QString& userId, const QString& orderNo,
                     const QString& sessionToken);
    bool SessionKey(const QString& userId, const QString& sessionToken);
    // "CancelOrder": Cancelled when the broker answers "stat" "Ok"; Failed otherwise, with the
    // broker's text in session.LastOrderRejectReason and its "Err-Api: " line.
    CancelOutcome CancelOrder(BrokerSession& session, const QString& userId, const QString& orderNo,
                              const QString& sessionToken);
    // "OrderBook": the user's orders of the day, record by record (jdata::BookRecord). Read only for
    // a whole list answered with status 200, or the brokers' "no data" refusal with status 200 (an
    // empty book); anything else (another status whatever its body, a lost, cut or unreadable answer,
    // any other refusal, a record that cannot be read or one that says the session expired) is
    // Unreadable, with `orders` empty.
    BookRead ReadOrderBook(BrokerSession& session, const QString& userId, const QString& sessionToken,
                           std::vector<BrokerBookOrder>& orders);

    // Posts `body` (content type "application/json") and reads the answer as an object. Anything
    // else (no answer, time-out, cut or non-JSON text, a list) is told through ErrMsg and gives none.
    std::optional<QJsonObject> PostForObject(const QString& url, const QString& body);

    // The two failure lines of an operation ended by a run-time failure.
    void LogFailure(const QString& name, const QString& description, int number);

private:
    struct Exchange {
        BrokerReply reply;
        jdata::Answer answer;
        bool rateLimited = false;     // the broker refused the request for its request limit
        bool sessionExpired = false;  // the broker refused it because the session is no longer valid
    };
    Exchange post(const QString& url, const QString& body);
    // An order call's answer: the exchange, with the session's rate-limit and expired-session flags
    // set from it.
    Exchange orderCall(BrokerSession& session, const QString& operation, const QString& body);
    // Whether a placement's answer may hide an order the broker took: sent, and no whole answer of
    // the broker's came back.
    static bool answerLost(const Exchange& exchange);
    // Tells an answer that could not be read; returns the text logged.
    QString tellUnreadable(const BrokerReply& reply);

    JDataProfile profile_;
    BridgeServices services_;
    QString apiBase_;
};

// The BrokerBridge of a dialect broker that logs in with credentials (Zebu, B N Rathi): no web-login
// step; everything else goes to its JDataBridge.
class CredentialDialectBridge : public BrokerBridge {
public:
    void GetAuthKey(BrokerSession& session, std::int16_t brokerId, const QString& apiKey) override;
    void LoginAuth(BrokerSession& session, const QString& apiKey, const QString& apiSecret,
                   const QString& userId, const QString& password) override;
    bool PlaceOrder(BrokerSession& session, const BrokerOrder& order) override;
    bool OrderStatus(BrokerSession& session, const QString& userId, const QString& sessionToken,
                     const QString& orderNo, const InstrumentDetails& instrument) override;
    bool SessionKey(BrokerSession& session, const QString& userId, const QString& keptTokens) override;
    bool CanCancel() const override { return true; }
    CancelOutcome CancelOrder(BrokerSession& session, const QString& userId, const QString& sessionToken,
                              const QString& orderNo) override;
    BookRead ReadOrderBook(BrokerSession& session, const QString& userId, const QString& sessionToken,
                           std::vector<BrokerBookOrder>& orders) override;

protected:
    CredentialDialectBridge(JDataProfile profile, const BridgeServices& services, QString apiBase);

    JDataBridge& dialect() { return dialect_; }
    // The broker's own login.
    virtual void Login(BrokerSession& session, const QString& apiKey, const QString& secretKey,
                       const QString& userId, const QString& password) = 0;

private:
    JDataBridge dialect_;
};

}  // namespace zentor
