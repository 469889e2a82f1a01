/*
 * Carries the program's broker calls to the bridge registered for a broker's id and holds the
 * fixed table of brokers. The calls share one session: order and book calls first clear what an
 * earlier answer left in it, the request limiter is asked, and the bridge then writes its tokens,
 * order number and flags into that same session. A bridge has to be registered through SetBridge
 * before its broker can be reached; without one, calls come back as false, NotSupported or with
 * nothing done. The instrument details built here also give the parts from which a broker's own
 * spelling of a trading symbol is put together.
 */
#include "orders/BrokerTable.h"

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "orders/ApiBridgeOrderControl.h"
#include "platform/BasicError.h"
#include "settings_store/RobotSettings.h"

#include <exception>

namespace zentor {

namespace {

// The id is also the index under which LoadBrokerTable stores the row, so it has to be unique and
// within the table's arrays. An empty redirectKey means the row names none.
struct BrokerRow {
    std::int16_t id;
    const char* name;
    std::int32_t loginKind;
    const char* redirectKey;
};

// A row here only gives a broker its name and login values. Whether calls can reach it is decided
// by hasBridgeSlot, which has to accept the id as well.
constexpr BrokerRow kBrokers[] = {
    {1, "5PAISA", 2, ""},         {2, "ALICEBLUE", 2, ""}, {3, "ANGELONE", 2, ""},
    {4, "FLATTRADE", 2, "code="}, {5, "GOODWILL", 1, ""},  {6, "IIFL", 1, ""},
    {7, "MOTILALOSWAL", 2, ""},   {8, "UPSTOX", 2, ""},    {9, "ZEBU", 1, ""},
    {10, "ZERODHA", 1, ""},       {11, "BNRATHI", 1, ""},  {12, "NUVAMA", 2, "request_id="},
};

// The brokers that have a bridge; every other id answers false or empty without a call.
bool hasBridgeSlot(std::int16_t id) {
    // This test also guards the index into the bridge array: SetBridge and bridgeFor use an id as
    // an index only after it passed, so a negative or too large id never reaches the array.
    return id == BrokerIds::Flattrade || id == BrokerIds::Zebu || id == BrokerIds::BNRathi ||
           id == BrokerIds::Nuvama;
}

}  // namespace

InstrumentDetails MakeInstrumentDetails(std::int32_t recordNo, const QString& symbol,
                                        const QString& tradingSymbolApi, const QString& exchange,
                                        const QString& instName, const QString& optionType,
                                        const QString& strikePrice, const QString& expiryDate) {
    InstrumentDetails details;
    details.insert(QStringLiteral("RecordNo"), QString::number(recordNo));
    details.insert(QStringLiteral("Symbol"), symbol);
    details.insert(QStringLiteral("TradingSymbolApi"), tradingSymbolApi);
    details.insert(QStringLiteral("Exchange"), exchange);
    details.insert(QStringLiteral("InstName"), instName);
    details.insert(QStringLiteral("OptionType"), optionType);
    details.insert(QStringLiteral("StrikePrice"), strikePrice);
    details.insert(QStringLiteral("ExpiryDate"), expiryDate);
    // Only the length is tested, not the form. "25JAN2024" gives Day "25", Month "JAN" and Year
    // "24", the last two digits only. For a seven-character "25JAN24" the three keys are not
    // inserted at all.
    if (expiryDate.size() == 9) {
        details.insert(QStringLiteral("Day"), expiryDate.left(2));
        details.insert(QStringLiteral("Month"), expiryDate.mid(2, 3));
        details.insert(QStringLiteral("Year"), expiryDate.right(2));
    }
    return details;
}

ApiBridgeCommon::ApiBridgeCommon(ApiBridgeOrderControl& limiter, EventLog& events, ClsErrorLogs& errors,
                                 const Clock& clock)
    : limiter_(limiter), events_(events), errors_(errors), clock_(clock) {}

void ApiBridgeCommon::SetBridge(std::int16_t brokerId, BrokerBridge* bridge) {
    // Throws before the array is touched. The pointer is kept as given and used by later calls, so
    // the bridge has to outlive its registration; registering null takes the broker out of service
    // again.
    if (!hasBridgeSlot(brokerId)) throw BasicError::invalidProcedureCall();
    bridges_[static_cast<std::size_t>(brokerId)] = bridge;
}

BrokerBridge* ApiBridgeCommon::bridgeFor(std::int16_t brokerId) const {
    // Null stands both for an id without a slot and for a slot holding no bridge, so callers need
    // just one test.
    return hasBridgeSlot(brokerId) ? bridges_[static_cast<std::size_t>(brokerId)] : nullptr;
}

void ApiBridgeCommon::LoadBrokerTable() {
    for (const BrokerRow& row : kBrokers) {
        // Rows go to the index of their id, not of their position: ids run from 1 to 12, and
        // element 0 is not written.
        const auto i = static_cast<std::size_t>(row.id);
        table_.Name[i] = QString::fromLatin1(row.name);
        table_.LoginKind[i] = row.loginKind;
        table_.RedirectKey[i] = QString::fromLatin1(row.redirectKey);
    }
}

namespace {

// Counts a call of the dispatch as waiting for the broker's answer while it lasts.
class AnswerAwaitedWhile {
public:
    // A count instead of a flag, so that a call starting while another still waits does not end
    // the first one's waiting: it goes 1, 2, 1, 0. The destructor lowers it on early returns and
    // exceptions too.
    explicit AnswerAwaitedWhile(int& calls) : calls_(calls) { ++calls_; }
    ~AnswerAwaitedWhile() { --calls_; }
    // A copy would lower the count twice for one raise.
    AnswerAwaitedWhile(const AnswerAwaitedWhile&) = delete;
    AnswerAwaitedWhile& operator=(const AnswerAwaitedWhile&) = delete;

private:
    int& calls_;
};

}  // namespace

bool ApiBridgeCommon::allowed(const QString& kind) {
    // Anything but the exact text "SUCCESS" holds the call back. What that means is left to the
    // caller, which turns it into false, Unreadable or HeldByRequestLimit.
    const QString answer = limiter_.ApiRequestAllowed(1, kind);
    if (answer == QLatin1String("SUCCESS")) return true;
    // The empty answer of a block holds no news for the trader; a refusal text does.
    if (!answer.isEmpty()) events_.LogEvent(answer, 0);
    return false;
}

void ApiBridgeCommon::GetAuthKey(std::int16_t brokerId, const QString& apiKey, const QString& password) {
    const AnswerAwaitedWhile waiting(callsUnderWay_);
    (void)password;  // the web login carries no password
    if (!allowed(QStringLiteral("AuthKey"))) return;
    // Only these two brokers have a web-login step here; for another id the session's web-login
    // values stay as they were.
    if (brokerId != BrokerIds::Flattrade && brokerId != BrokerIds::Nuvama) return;
    if (BrokerBridge* bridge = bridgeFor(brokerId)) bridge->GetAuthKey(session_, brokerId, apiKey);
}

// Copies the account values only. The login flag, the tokens and the last order answer stay, so
// loading settings does not by itself end a session. The user id is put in upper case, the other
// texts are taken unchanged.
void LoadAccountValues(BrokerSession& session, const RobotSettings& settings) {
    session.BrokerId = settings.ApiBrokerId;
    session.BrokerName = settings.ApiBrokerName;
    session.ApiKey = settings.ApiKey;
    session.ApiSecret = settings.ApiSecretKey;
    session.UserId = settings.ApiUserId.toUpper();
    session.Password = settings.ApiPassword;
}

void ApiBridgeCommon::LoginAuth(std::int16_t brokerId, const QString& apiKey, const QString& apiSecret,
                                const QString& userId, const QString& password) {
    const AnswerAwaitedWhile waiting(callsUnderWay_);
    // No standard exception leaves this method: it is written to both logs, and the caller learns
    // the outcome from the session's LoggedIn.
    try {
        if (!allowed(QStringLiteral("LoginAuth"))) return;
        // Lowered only after the limiter agreed, so a login that was held back leaves a standing
        // session's flag alone. From here on a missing bridge leaves the account logged out.
        session_.LoggedIn = false;
        session_.LoginApiKey = apiKey;
        BrokerBridge* bridge = bridgeFor(brokerId);
        if (!bridge) return;
        bridge->LoginAuth(session_, apiKey, apiSecret, userId, password);
        // Reached whether or not the bridge logged in, so the next web login starts from state 0;
        // an exception skips it. WebAuthCode and WebAuthDone are not reset here.
        if (brokerId == BrokerIds::Flattrade || brokerId == BrokerIds::Nuvama) {
            session_.WebAuthAddress.clear();
            session_.WebAuthRedirected = false;
            session_.WebAuthState = 0;
        }
    } catch (const BasicError& e) {
        events_.LogEvent(QStringLiteral(" LoginAuth>>: ") + e.description(), 0);
        errors_.LogFailure(clock_, QStringLiteral(" LoginAuth>> : "), e.description(), e.number());
    } catch (const std::exception& e) {
        // A failure that is not one of ours carries no number of its own: the generic 5.
        const QString description = QString::fromLocal8Bit(e.what());
        events_.LogEvent(QStringLiteral(" LoginAuth>>: ") + description, 0);
        errors_.LogFailure(clock_, QStringLiteral(" LoginAuth>> : "), description, 5);
    }
}

// The values a placement carries that name the order, the trading symbol in the broker's form.
BrokerOrder ApiBridgeCommon::brokerOrder(std::int16_t brokerId, const QString& userId, std::int32_t scripId,
                                         const QString& exchange, const QString& tradingSymbol,
                                         const InstrumentDetails& instrument, const QString& side,
                                         std::int32_t quantity, const QString& product,
                                         const QString& sessionToken, const QString& remarks) {
    // Price, price type, trigger, disclosed quantity and market protection keep their defaults;
    // PlaceOrder sets them afterwards.
    BrokerOrder order;
    order.UserId = userId;
    order.ScripId = scripId;
    order.Exchange = exchange;
    order.TradingSymbol = GetBrokerTradingSymbol(brokerId, tradingSymbol, instrument);
    order.Side = side;
    order.Quantity = quantity;
    order.Product = product;
    order.SessionToken = sessionToken;
    order.Remarks = remarks;
    order.Instrument = instrument;
    return order;
}

bool ApiBridgeCommon::PlaceOrder(std::int16_t brokerId, const QString& userId, std::int32_t scripId,
                                 const QString& exchange, const QString& tradingSymbol,
                                 const InstrumentDetails& instrument, const QString& side,
                                 std::int32_t quantity, double price, const QString& priceType,
                                 const QString& product, const QString& sessionToken, const QString& remarks,
                                 double triggerPrice, double disclosedQuantity, double marketProtection) {
    const AnswerAwaitedWhile waiting(callsUnderWay_);
    // Only the bridge's answer to this call may say the broker refused it for its request limit.
    session_.LastAnswerRateLimited = false;
    // Cleared before the limiter is asked: a placement that was held back must not return false
    // with an earlier order's lost-answer flag still up, or it would look like an order the broker
    // may have taken.
    session_.LastAnswerLost = false;
    session_.LastAnswerSessionExpired = false;
    session_.LastOrderRejectReason.clear();
    if (!allowed(QStringLiteral("ORDER"))) return false;
    // Emptied once the order may go out, so a number found here after the bridge's call cannot be
    // an earlier order's. A held-back placement returns before this and leaves the old number, so
    // the return value has to be checked first.
    session_.LastOrderNo.clear();
    BrokerOrder order = brokerOrder(brokerId, userId, scripId, exchange, tradingSymbol, instrument, side,
                                    quantity, product, sessionToken, remarks);
    order.Price = price;
    order.PriceType = priceType;
    order.TriggerPrice = triggerPrice;
    order.DisclosedQuantity = disclosedQuantity;
    order.MarketProtection = marketProtection;
    BrokerBridge* bridge = bridgeFor(brokerId);
    // False covers a missing bridge, a refusal and a lost answer alike; the session's flags and
    // reject reason tell them apart.
    if (!bridge || !bridge->PlaceOrder(session_, order)) return false;
    // Counted as a trade only after the bridge reported the order taken; requests that failed have
    // already returned.
    limiter_.RecordApiTrade(1);
    return true;
}

bool ApiBridgeCommon::BookHolds(std::int16_t brokerId, const QString& exchange) const {
    const BrokerBridge* bridge = bridgeFor(brokerId);
    // Without a bridge the answer is false: there is no book from which an order's absence could
    // be concluded.
    return bridge != nullptr && bridge->BookHolds(exchange);
}

BookRead ApiBridgeCommon::ReadOrderBook(std::int16_t brokerId, const QString& userId,
                                        const QString& sessionToken, std::vector<BrokerBookOrder>& orders) {
    const AnswerAwaitedWhile waiting(callsUnderWay_);
    session_.LastAnswerRateLimited = false;
    session_.LastAnswerSessionExpired = false;
    session_.LastBookUnread.clear();
    // Emptied before the early returns, so the caller's list never keeps orders of a previous
    // read.
    orders.clear();
    BrokerBridge* bridge = bridgeFor(brokerId);
    if (!bridge) return BookRead::NotSupported;
    // A held-back read must not look like an empty book, from which a placement would be judged
    // not there. The rate-limit flag stays false, as it speaks of the broker's limit and not of
    // this limiter.
    if (!allowed(QStringLiteral("OrderStatus"))) return BookRead::Unreadable;
    return bridge->ReadOrderBook(session_, userId, sessionToken, orders);
}

bool ApiBridgeCommon::OrderStatus(std::int16_t brokerId, const QString& userId, const QString& sessionToken,
                                  const QString& orderNo, const InstrumentDetails& instrument) {
    const AnswerAwaitedWhile waiting(callsUnderWay_);
    session_.LastAnswerRateLimited = false;
    session_.LastAnswerSessionExpired = false;
    if (!allowed(QStringLiteral("OrderStatus"))) return false;
    BrokerBridge* bridge = bridgeFor(brokerId);
    // False may mean held back, no bridge or no record taken, so it says nothing about the state
    // of the order itself.
    return bridge && bridge->OrderStatus(session_, userId, sessionToken, orderNo, instrument);
}

bool ApiBridgeCommon::SessionKey(std::int16_t brokerId, const QString& userId, const QString& keptTokens,
                                 const QString& apiKey) {
    const AnswerAwaitedWhile waiting(callsUnderWay_);
    if (!allowed(QStringLiteral("SessionKey"))) return false;
    BrokerBridge* bridge = bridgeFor(brokerId);
    if (!bridge) return false;
    if (brokerId == BrokerIds::Nuvama) {
        // Two tokens are kept in one text: "abc;def" gives SessionToken "abc" and VendorToken
        // "def". With fewer than two parts it returns before the session is changed. Both tokens
        // are in the session when the bridge is called, and they stay there if it refuses them.
        const QStringList parts = keptTokens.split(QLatin1Char(';'));
        if (parts.size() < 2) return false;
        session_.LoginApiKey = apiKey;
        session_.SessionToken = parts[0];
        session_.VendorToken = parts[1];
        return bridge->SessionKey(session_, userId, keptTokens);
    }
    const bool accepted = bridge->SessionKey(session_, userId, keptTokens);
    // Stored after the bridge's check and whatever its result, so a filled SessionToken is no sign
    // of acceptance; only the returned value is.
    session_.SessionToken = keptTokens;
    return accepted;
}

CancelOutcome ApiBridgeCommon::CancelOrder(std::int16_t brokerId, const QString& userId,
                                           const QString& sessionToken, const QString& orderNo) {
    const AnswerAwaitedWhile waiting(callsUnderWay_);
    session_.LastAnswerSessionExpired = false;
    BrokerBridge* bridge = bridgeFor(brokerId);
    // Asked before the limiter, so a broker that cannot cancel gives the lasting answer
    // NotSupported and not HeldByRequestLimit, which would have the cancel tried again.
    if (!bridge || !bridge->CanCancel()) return CancelOutcome::NotSupported;
    if (!allowed(QStringLiteral("CANCEL"))) return CancelOutcome::HeldByRequestLimit;
    return bridge->CancelOrder(session_, userId, sessionToken, orderNo);
}

QString ApiBridgeCommon::GetBrokerTradingSymbol(std::int16_t brokerId, const QString& tradingSymbol,
                                                const InstrumentDetails& instrument) {
    // These brokers take the master's symbol unchanged. An id that is neither one of them nor
    // Nuvama gets an empty text.
    if (brokerId == BrokerIds::Flattrade || brokerId == BrokerIds::Zebu || brokerId == BrokerIds::BNRathi)
        return tradingSymbol;
    if (brokerId != BrokerIds::Nuvama) return {};
    const QString inst = instrument.value(QStringLiteral("InstName"));
    const QString symbol = instrument.value(QStringLiteral("Symbol"));
    const bool fullExpiry = instrument.value(QStringLiteral("ExpiryDate")).size() == 9;
    const QString month = fullExpiry ? instrument.value(QStringLiteral("Month")) : QString();
    const QString year = fullExpiry ? instrument.value(QStringLiteral("Year")) : QString();
    // The first three letters of each of these names are "FUT": NIFTY, FUTIDX, expiry 25JAN2024
    // becomes "NIFTY24JANFUT".
    if (inst == QLatin1String("FUTIDX") || inst == QLatin1String("FUTCOM") || inst == QLatin1String("FUTSTK"))
        return symbol + year + month + inst.left(3);
    if (inst == QLatin1String("OPTSTK") || inst == QLatin1String("OPTIDX") ||
        inst == QLatin1String("OPTFUT")) {
        // An option's text needs year and month, so without a nine-character expiry none is built.
        // With 17DEC2026, strike 22350 and PE, NIFTY becomes "NIFTY26DEC22350PE"; the day does not
        // appear in it.
        if (!fullExpiry) return {};
        return symbol + year + month + instrument.value(QStringLiteral("StrikePrice")) +
               instrument.value(QStringLiteral("OptionType"));
    }
    // Instruments that are neither futures nor options of the names above go by the master's
    // symbol.
    return tradingSymbol;
}

}  // namespace zentor
