#pragma once

// What the tests of the dialect bridges share: the logs and clock of a bridge, a transport that
// answers from recorded fixtures, and a marketsim whose broker routes the bridges are pointed at
// through "settings\Brokers.ini".

#include "base/ClsErrorLogs.h"
#include "orders/bridges/BrokerHttp.h"
#include "orders/PendingExecution.h"
#include "orders/bridges/JDataBridge.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "settings_store/MdlINIReader.h"
#include "tests/orders/ScriptedBridge.h"
#include "tests/support/ClockPump.h"
#include "tests/support/MarketSim.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <deque>
#include <type_traits>

namespace zentor::bridgetest {

// The simulated brokers' one account.
inline const QString kUser = QStringLiteral("SIMUSER1");
inline const QString kPassword = QStringLiteral("sim-pass-1");
inline const QString kApiKey = QStringLiteral("SIMAPIKEY1");
inline const QString kApiSecret = QStringLiteral("SIMSECRET1");

inline QString fixture(const QString& name) {
    QFile file(QStringLiteral(ZENTOR_BRIDGE_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The decoded form values of a dialect body ("jData=...&jKey=...").
inline QString formValue(const QString& body, const QString& key) {
    return QUrlQuery(body).queryItemValue(key, QUrl::FullyDecoded);
}

// Answers each post with the next scripted reply and keeps what was sent.
class FixtureTransport final : public BrokerTransport {
public:
    std::deque<BrokerReply> replies;
    QStringList methods;
    QStringList urls;
    QStringList bodies;

    void answer(const QString& body, int status = 200, const QString& statusText = QStringLiteral("OK")) {
        replies.push_back({BrokerReply::Outcome::Answered, status, statusText, body});
    }
    void answerFixture(const QString& name) { answer(fixture(name)); }

    // A lost answer: sent, and nothing came back.
    void lose() { replies.push_back({BrokerReply::Outcome::NoAnswer, 0, QString(), QString()}); }

    BrokerReply Send(const QByteArray& method, const QString& url, const QByteArray&, const QByteArray& body,
                     const Headers&) override {
        methods.push_back(QString::fromLatin1(method));
        urls.push_back(url);
        bodies.push_back(QString::fromUtf8(body));
        if (replies.empty()) return {};
        BrokerReply reply = replies.front();
        replies.pop_front();
        return reply;
    }
};

// Every value of an order-book record as expected.
inline void expectBookOrder(const BrokerBookOrder& read, const BrokerBookOrder& expected) {
    EXPECT_EQ(read.OrderNo, expected.OrderNo);
    EXPECT_EQ(read.Status, expected.Status);
    EXPECT_EQ(read.Refused, expected.Refused);
    EXPECT_EQ(read.Exchange, expected.Exchange);
    EXPECT_EQ(read.TradingSymbol, expected.TradingSymbol);
    EXPECT_EQ(read.Side, expected.Side);
    EXPECT_EQ(read.Product, expected.Product);
    EXPECT_EQ(read.Remarks, expected.Remarks);
    EXPECT_EQ(read.RejectReason, expected.RejectReason);
    EXPECT_EQ(read.Quantity, expected.Quantity);
    EXPECT_EQ(read.FilledQty, expected.FilledQty);
    EXPECT_DOUBLE_EQ(read.AvgPrice, expected.AvgPrice);
    EXPECT_EQ(read.PlacedAt, expected.PlacedAt);
}

// The logs and clock of a bridge under test, on a fresh data root.
struct BridgeLogs {
    test::TempRoot root;
    ManualClock clock;
    orderstest::RecordingEventLog events;
    ClsErrorLogs errors{root.path(QString())};

    QString errorLog() const {
        return QString::fromUtf8(test::TempRoot::readAll(root.path(QStringLiteral("\\Logs\\Error.txt"))));
    }
    BridgeServices services(BrokerTransport& transport) { return {events, errors, clock, transport}; }
};

// A running marketsim with the dialect brokers' hosts written into Brokers.ini, and a real transport.
struct SimBrokers {
    test::MarketSim sim;
    SystemClock clock;
    QtEventPump pump;
    BrokerHttp http{clock, pump};

    bool start(const test::TempRoot& root) {
        if (!sim.start()) return false;
        const QString ini = root.path(QStringLiteral("\\settings\\Brokers.ini"));
        for (const char* section : {"ZEBU", "BNRATHI", "FLATTRADE"}) {
            MdlINIReader::WriteIniValue(QString::fromLatin1(section), QStringLiteral("API Host"),
                                        sim.httpBase(), ini);
        }
        MdlINIReader::WriteIniValue(QStringLiteral("FLATTRADE"), QStringLiteral("Token Host"), sim.httpBase(),
                                    ini);
        MdlINIReader::WriteIniValue(QStringLiteral("FLATTRADE"), QStringLiteral("Login Host"), sim.httpBase(),
                                    ini);
        return true;
    }

    // A switch of the simulated brokers ("/sim/broker/mode?...").
    bool control(const QString& pathAndQuery) {
        const BrokerReply reply = http.Post(sim.httpBase() + pathAndQuery, "text/plain", QByteArray());
        return reply.outcome == BrokerReply::Outcome::Answered && reply.status == 200;
    }

    // Every broker request the simulator received, oldest first: {"path", "body"}.
    QJsonArray requests() {
        const BrokerReply reply =
            http.Post(sim.httpBase() + QStringLiteral("/sim/broker/requests"), "text/plain", QByteArray());
        return QJsonDocument::fromJson(reply.body.toUtf8()).array();
    }
    QString lastBody() {
        const QJsonArray all = requests();
        return all.isEmpty() ? QString() : all.last().toObject().value(QStringLiteral("body")).toString();
    }
};

// What the pipeline learns of a lost placement `order` from a bridge: the bridge's read of its book of
// the day, then the pipeline's matcher (no other request holding an order). The number found is
// left in the session's LastOrderNo.
// A dialect bridge works inside a broker's bridge, which says what its book holds.
template <class Bridge>
PlacementLookup LookUpInBook(Bridge& bridge, BrokerSession& session, const BrokerOrder& order) {
    if constexpr (std::is_base_of_v<BrokerBridge, Bridge>) {
        if (!bridge.BookHolds(order.Exchange)) return PlacementLookup::Unknown;
    }
    std::vector<BrokerBookOrder> book;
    if (bridge.ReadOrderBook(session, order.UserId, order.SessionToken, book) != BookRead::Read)
        return PlacementLookup::Unknown;
    OrderRequest r;
    r.PlacedRemarks = order.Remarks;
    r.Exchange = order.Exchange;
    r.TradingSymbolApi = order.TradingSymbol;
    r.BuySell = order.Side;
    r.Quantity = order.Quantity;
    r.ProductType = order.Product;
    const PlacementMatch match = MatchPlacement(r, book, [](double) { return false; });
    if (match.record != nullptr) session.LastOrderNo = match.record->OrderNo;
    return match.outcome;
}

}  // namespace zentor::bridgetest
