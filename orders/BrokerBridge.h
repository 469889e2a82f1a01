#pragma once

// The face every broker bridge shows to the dispatch (BrokerTable.h), and the values the dispatch
// and the bridges share: the broker session, the instrument details of one order and the order
// a placement carries. The bridges of the single brokers implement BrokerBridge in their own
// modules; the dispatch never knows more of a broker than its id and this face.

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentor {

// The broker account and its connection; one instance for the whole program, owned by the
// dispatch. Texts start empty and flags false.
struct BrokerSession {
    // Account values from the trading settings.
    std::int16_t BrokerId = 0;
    QString BrokerName;
    QString ApiKey;     // secret: never logged
    QString ApiSecret;  // secret: never logged
    QString UserId;
    QString Password;  // secret: never logged

    // Web login: 0 idle, 1 opening the login window, 2 waiting for the return page, 3 seen.
    std::int32_t WebAuthState = 0;
    QString WebAuthAddress;
    bool WebAuthRedirected = false;
    QString WebAuthCode;
    bool WebAuthDone = false;

    // The session.
    bool LoggedIn = false;
    QString SessionToken;  // secret: never logged
    QString LoginApiKey;
    QString VendorToken;  // secret: never logged
    bool VendorSessionOk = false;

    // The last order answer; a bridge fills what its broker returns, the rest keeps earlier values.
    QString LastOrderNo;
    QString LastOrderStatus;
    QString LastOrderUserId;
    QString LastOrderExchange;
    QString LastOrderSymbol;
    QString LastOrderSide;
    QString LastOrderProduct;
    QString LastOrderQuantity;
    QString LastOrderFilledQty;
    QString LastOrderAvgPrice;
    QString LastOrderRejectReason;

    // Set by a bridge when the broker's last answer refused the call because its request limit
    // was exceeded (the call was not taken and may be sent again later); cleared on any other
    // answer.
    bool LastAnswerRateLimited = false;
    // Set by a bridge when a placement's answer was lost (no answer, timed out, cut or unreadable):
    // the broker may have taken the order, so it is looked up before it is called a failure.
    // Cleared by the dispatch before every placement.
    bool LastAnswerLost = false;
    // Set by a bridge when the broker's last answer said the session is no longer valid (expired,
    // logged out elsewhere, an invalid session key): nothing more can be placed until the trader
    // connects again. Cleared by the dispatch before every call that reaches a bridge.
    bool LastAnswerSessionExpired = false;
    // The exchanges ("MCX") whose orders the last read of the order book could not read while the
    // rest of the book was read (BookRead::PartlyRead). Cleared by the dispatch before every read.
    QStringList LastBookUnread;
};

// One order of the broker's order book of the day, as a bridge read it. Texts are the broker's,
// trimmed; the trading symbol is the broker's form (as a placement sends it).
struct BrokerBookOrder {
    QString OrderNo;
    QString Status;        // the broker's status text ("COMPLETE", "OPEN", "REJECTED", ...)
    bool Refused = false;  // the broker refused the placement itself: no order stands for it
    QString Exchange;
    QString TradingSymbol;  // in the broker's own spelling, which may not be the master's
    QString Side;  // "BUY" or "SELL"
    QString Product;
    QString Remarks;  // the tag the placement carried
    // Why the broker rejected or refused it, in the broker's words; empty for any other order.
    QString RejectReason;
    // The ordered quantity when it is an exact whole number; nullopt otherwise (never rounded).
    std::optional<std::int32_t> Quantity;
    std::int32_t FilledQty = 0;
    double AvgPrice = 0;
    QDateTime PlacedAt;  // invalid when the broker does not say
    // When the exchange last traded or changed it (its fill for a filled order); invalid when the
    // broker does not say.
    QDateTime FilledAt;
    // The exchange token the record names the contract by; 0 when the broker does not say.
    std::int32_t Token = 0;
};

// Whether a record of the broker's book is of the contract the master names `tradingSymbolApi` with
// exchange token `token` (the exchange compared apart): by the symbol, or by the token where the
// record gives one. Nuvama spells a weekly option under its month (NIFTY26DEC22350PE for the
// master's NIFTY17DEC2622350PE), so its records are known by their token.
inline bool NamesContract(const BrokerBookOrder& o, const QString& tradingSymbolApi, std::int32_t token) {
    return o.TradingSymbol == tradingSymbolApi || (o.Token != 0 && o.Token == token);
}

// The outcome of reading the broker's order book. Read: `orders` holds the whole book (possibly
// empty). PartlyRead: a broker that keeps a book per segment answered for some of them: `orders`
// holds the orders of every exchange but those in the session's LastBookUnread, of which nothing is
// known. Unreadable: an error, a lost or refused answer: nothing is known of the book, and an
// empty list must never be taken for "not there". NotSupported: this broker has no order-book read.
enum class BookRead { Read, PartlyRead, Unreadable, NotSupported };

// The instrument of one order by key: "RecordNo", "Symbol", "TradingSymbolApi", "Exchange",
// "InstName", "OptionType", "StrikePrice", "ExpiryDate", and "Day", "Month", "Year" only when the
// expiry text has nine characters ("25JAN2024"). A missing key reads as empty text.
using InstrumentDetails = QMap<QString, QString>;

InstrumentDetails MakeInstrumentDetails(std::int32_t recordNo, const QString& symbol,
                                        const QString& tradingSymbolApi, const QString& exchange,
                                        const QString& instName, const QString& optionType,
                                        const QString& strikePrice, const QString& expiryDate);

// One placement as the dispatch hands it to a bridge, the trading symbol already in the broker's
// form.
struct BrokerOrder {
    QString UserId;
    std::int32_t ScripId = 0;
    QString Exchange;
    QString TradingSymbol;
    QString Side;  // "BUY" or "SELL"
    std::int32_t Quantity = 0;
    double Price = 0;
    QString PriceType;
    QString Product;
    QString SessionToken;
    QString Remarks;
    double TriggerPrice = 0;
    double DisclosedQuantity = 0;
    double MarketProtection = 0;
    InstrumentDetails Instrument;
};

// What a cancel came to. A bridge without a cancel call answers NotSupported, and the request it
// was asked for stays with the broker as it is. HeldByRequestLimit: this system's own request
// limiter held the cancel back, so it never reached the broker and is tried again. NotSent: the
// broker's session expired and no call can reach it until the next connect, so the cancel was never
// sent; it goes once a read after that connect shows the order still working. Unanswered: the cancel
// was sent and no answer of the broker's came back (a timeout, a dropped or cut answer, a gateway's
// error): the broker may have cancelled the order or not, and only a read of it tells.
enum class CancelOutcome { NotSupported, Cancelled, Failed, HeldByRequestLimit, NotSent, Unanswered };

// What the broker's order book says of a placement whose answer was lost. Found: the order is
// there, its number in session.LastOrderNo. NotFound: the book was read and it is not there.
// Unknown: the broker gives no way to find it, or its book could not be read.
enum class PlacementLookup { Found, NotFound, Unknown };

class BrokerBridge {
public:
    virtual ~BrokerBridge() = default;

    // The web-login step; the outcome is left in the session's web-login values.
    virtual void GetAuthKey(BrokerSession& session, std::int16_t brokerId, const QString& apiKey) = 0;
    // The login with the broker's own steps; the outcome is session.LoggedIn and its tokens.
    virtual void LoginAuth(BrokerSession& session, const QString& apiKey, const QString& apiSecret,
                           const QString& userId, const QString& password) = 0;
    // True when the broker took the order; its number is then in session.LastOrderNo.
    virtual bool PlaceOrder(BrokerSession& session, const BrokerOrder& order) = 0;
    // True when a status record was taken into the session's last-order values.
    virtual bool OrderStatus(BrokerSession& session, const QString& userId, const QString& sessionToken,
                             const QString& orderNo, const InstrumentDetails& instrument) = 0;
    // True when the broker accepts the kept token(s).
    virtual bool SessionKey(BrokerSession& session, const QString& userId, const QString& keptTokens) = 0;
    // Whether this broker's bridge can cancel; the dispatch spends no request on one that cannot.
    virtual bool CanCancel() const { return false; }
    // Asks the broker to cancel an order it holds.
    virtual CancelOutcome CancelOrder(BrokerSession& session, const QString& userId,
                                      const QString& sessionToken, const QString& orderNo) {
        (void)session, (void)userId, (void)sessionToken, (void)orderNo;
        return CancelOutcome::NotSupported;
    }
    // Whether the book ReadOrderBook reads holds the orders of `exchange`: a placement on an exchange
    // it does not hold can never be told "not placed" from that book.
    virtual bool BookHolds(const QString& exchange) const {
        (void)exchange;
        return true;
    }
    // Reads the broker's order book of the day into `orders`.
    virtual BookRead ReadOrderBook(BrokerSession& session, const QString& userId, const QString& sessionToken,
                                   std::vector<BrokerBookOrder>& orders) {
        (void)session, (void)userId, (void)sessionToken;
        orders.clear();
        return BookRead::NotSupported;
    }
};

}  // namespace zentor
