#pragma once

// The bridge of the Nuvama broker (broker id 12, web login, return key "request_id="): the web
// login through the broker web login window, the two-step login, order placement, the status of one
// order, the cancel of an order, the order book of the day and the check of a kept session, over the
// broker's JSON web API. What a call learns goes into the BrokerSession and the logs; the bridge
// keeps only what a later cancel must name of the orders it placed or read (exchange, product,
// order type). The order calls (placement, status, cancel, order books) set
// session.LastAnswerRateLimited when the broker refused them for its request limit, and
// session.LastAnswerSessionExpired when it refused them because the session is no longer valid
// (NuvamaAnswers.h: SessionExpired); a placement whose answer never came whole sets
// session.LastAnswerLost. Refusals are logged as "NUVAMAError-Api: " lines; unreadable answers as
// "NUVAMA>>HTTPErrMsg>>: " lines.

#include "orders/BrokerBridge.h"
#include "orders/bridges/NuvamaAnswers.h"
#include "orders/bridges/NuvamaHttp.h"
#include "orders/bridges/NuvamaLogin.h"

#include <QMap>
#include <chrono>

namespace zentor {

class ClsErrorLogs;
class Clock;
class DataRoot;
class EventLog;
class EventPump;

class ApiBridgeNuvama final : public BrokerBridge {
public:
    // `pump` runs the program's events while a request waits (the Qt pump in the program).
    ApiBridgeNuvama(const DataRoot& root, const Clock& clock, EventPump& pump, EventLog& events,
                    ClsErrorLogs& errors, nuvama::WebLoginOpener& opener,
                    std::chrono::milliseconds timeout = NuvamaHttp::kDefaultTimeout);
    // The same bridge over another road to the broker (recorded answers in the tests).
    ApiBridgeNuvama(const DataRoot& root, const Clock& clock, BrokerTransport& transport, EventLog& events,
                    ClsErrorLogs& errors, nuvama::WebLoginOpener& opener);

    void GetAuthKey(BrokerSession& session, std::int16_t brokerId, const QString& apiKey) override;
    // Once the web login is done: the vendor session, then, when it was granted, the login data.
    void LoginAuth(BrokerSession& session, const QString& apiKey, const QString& apiSecret,
                   const QString& userId, const QString& password) override;
    bool PlaceOrder(BrokerSession& session, const BrokerOrder& order) override;
    bool OrderStatus(BrokerSession& session, const QString& userId, const QString& sessionToken,
                     const QString& orderNo, const InstrumentDetails& instrument) override;
    // The kept tokens are already split into the session (token, vendor token, login API key).
    bool SessionKey(BrokerSession& session, const QString& userId, const QString& keptTokens) override;
    bool CanCancel() const override { return true; }
    // The broker's cancel (a PUT naming the order by its number, exchange, product and order type):
    // Cancelled when the broker accepts it; Failed otherwise, with its text in
    // session.LastOrderRejectReason and a "NUVAMAError-Api: " line.
    CancelOutcome CancelOrder(BrokerSession& session, const QString& userId, const QString& sessionToken,
                              const QString& orderNo) override;
    // The order book of the day, record by record (nuvama::BookRecord): the equity segments' book
    // and the commodity segment's (MCX) book, both of which the broker documents. A book is read only
    // when it answered with status 200, accepted, holding the list "ord" or the broker's "No data
    // available" (EGN0009, an empty book). Both read: Read. The equity book read and the commodity
    // book not: PartlyRead, `orders` the equity book's and session.LastBookUnread "MCX". Otherwise
    // Unreadable, with `orders` empty. Every order read can be cancelled afterwards.
    BookRead ReadOrderBook(BrokerSession& session, const QString& userId, const QString& sessionToken,
                           std::vector<BrokerBookOrder>& orders) override;

    // The operations under their own names, with the arguments the dispatch hands over.
    bool NU_PlaceOrder(BrokerSession& session, const BrokerOrder& order, const QString& loginApiKey,
                       const QString& vendorToken);
    bool NU_OrderStatus(BrokerSession& session, const QString& userId, const QString& loginApiKey,
                        const QString& vendorToken, const QString& sessionToken, const QString& orderNo,
                        const InstrumentDetails& instrument);
    bool NU_SessionKey(const QString& userId, const QString& sessionToken, const QString& vendorToken,
                       const QString& loginApiKey);
    CancelOutcome NU_CancelOrder(BrokerSession& session, const QString& userId, const QString& loginApiKey,
                                 const QString& vendorToken, const QString& sessionToken,
                                 const QString& orderNo);

private:
    // One segment's book, its records appended to `orders`.
    BookRead readBook(BrokerSession& session, const QString& path, const QString& sessionToken,
                      std::vector<BrokerBookOrder>& orders);

    // What the broker's cancel must name besides the order number, in the broker's codes. Kept for
    // every order this bridge placed or read during the run: the pipeline's cancel carries the
    // order number alone.
    struct HeldOrder {
        QString Exchange;
        QString ProductCode;
        QString OrderType;
    };
    QMap<QString, HeldOrder> held_;

    const DataRoot& root_;
    NuvamaHttp http_;
    nuvama::ErrorLines lines_;
    nuvama::NuvamaLogin login_;
};

}  // namespace zentor
