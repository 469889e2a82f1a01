#pragma once

// The broker table, and the dispatch of every broker function to the bridge of the configured
// broker. Each dispatch asks the rate limiter first and goes to the broker only on "SUCCESS"; a
// broker without a bridge (or whose bridge is not built in) answers false or empty at once.

#include "orders/BrokerBridge.h"

#include <QString>
#include <array>
#include <cstdint>

namespace zentor {

class ApiBridgeOrderControl;
class ClsErrorLogs;
class Clock;
class EventLog;

// Broker ids: positions (from 1) of the broker list of the trading settings.
namespace BrokerIds {
inline constexpr std::int16_t Flattrade = 4;
inline constexpr std::int16_t Zebu = 9;
inline constexpr std::int16_t BNRathi = 11;
inline constexpr std::int16_t Nuvama = 12;
}  // namespace BrokerIds

// 1 credentials login, 2 web login.
namespace LoginKinds {
inline constexpr std::int32_t Credentials = 1;
inline constexpr std::int32_t Web = 2;
}  // namespace LoginKinds

// Sixteen slots by broker id; slot 0 and ids 13 to 15 stay empty.
struct BrokerTable {
    static constexpr std::size_t Slots = 16;
    std::array<QString, Slots> Name;
    std::array<std::int32_t, Slots> LoginKind{};
    std::array<QString, Slots> RedirectKey;
};

struct RobotSettings;

// The account values of the trading settings in force, copied into the session: the broker, its
// keys, the user id (upper-cased: it is the client id of every order and status request) and the
// password. The program does it when it reads the trading settings and again before a connect.
void LoadAccountValues(BrokerSession& session, const RobotSettings& settings);

class ApiBridgeCommon {
public:
    ApiBridgeCommon(ApiBridgeOrderControl& limiter, EventLog& events, ClsErrorLogs& errors,
                    const Clock& clock);

    BrokerTable& Table() { return table_; }
    BrokerSession& Session() { return session_; }

    // Plugs in the bridge of a broker id (1 to 12); nullptr takes it out. Not owned.
    void SetBridge(std::int16_t brokerId, BrokerBridge* bridge);

    void LoadBrokerTable();
    void GetAuthKey(std::int16_t brokerId, const QString& apiKey, const QString& password);
    void LoginAuth(std::int16_t brokerId, const QString& apiKey, const QString& apiSecret,
                   const QString& userId, const QString& password);
    bool PlaceOrder(std::int16_t brokerId, const QString& userId, std::int32_t scripId,
                    const QString& exchange, const QString& tradingSymbol,
                    const InstrumentDetails& instrument, const QString& side, std::int32_t quantity,
                    double price, const QString& priceType, const QString& product,
                    const QString& sessionToken, const QString& remarks, double triggerPrice,
                    double disclosedQuantity, double marketProtection);
    bool OrderStatus(std::int16_t brokerId, const QString& userId, const QString& sessionToken,
                     const QString& orderNo, const InstrumentDetails& instrument);
    // Whether the broker's order book read holds the orders of `exchange`; false without a bridge.
    bool BookHolds(std::int16_t brokerId, const QString& exchange) const;
    // Reads the broker's order book of the day. Unreadable when the request limit holds the read
    // back; NotSupported when there is no bridge or it has no order-book read.
    BookRead ReadOrderBook(std::int16_t brokerId, const QString& userId, const QString& sessionToken,
                           std::vector<BrokerBookOrder>& orders);
    bool SessionKey(std::int16_t brokerId, const QString& userId, const QString& keptTokens,
                    const QString& apiKey);
    // Cancels an order the broker holds. A broker whose bridge has no cancel call answers
    // NotSupported without a request; a limiter refusal or a broker's refusal is Failed.
    CancelOutcome CancelOrder(std::int16_t brokerId, const QString& userId, const QString& sessionToken,
                              const QString& orderNo);

    static QString GetBrokerTradingSymbol(std::int16_t brokerId, const QString& tradingSymbol,
                                          const InstrumentDetails& instrument);

    // A call of this dispatch is waiting for the broker's answer now. The wait runs the thread's
    // other events (a click, a menu command), which then run inside the call: what the call holds
    // (the request it places or reads) must not be taken away under it.
    bool AnswerAwaited() const { return callsUnderWay_ > 0; }

private:
    static BrokerOrder brokerOrder(std::int16_t brokerId, const QString& userId, std::int32_t scripId,
                                   const QString& exchange, const QString& tradingSymbol,
                                   const InstrumentDetails& instrument, const QString& side,
                                   std::int32_t quantity, const QString& product, const QString& sessionToken,
                                   const QString& remarks);
    BrokerBridge* bridgeFor(std::int16_t brokerId) const;
    bool allowed(const QString& kind);

    ApiBridgeOrderControl& limiter_;
    EventLog& events_;
    ClsErrorLogs& errors_;
    const Clock& clock_;
    BrokerTable table_;
    BrokerSession session_;
    std::array<BrokerBridge*, BrokerTable::Slots> bridges_{};
    int callsUnderWay_ = 0;
};

}  // namespace zentor
