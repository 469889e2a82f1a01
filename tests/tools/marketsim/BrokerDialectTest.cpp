// The jData/jKey brokers' test route that lists the orders taken, as the end-to-end tests read it.

#include "tests/support/MarketSim.h"
#include "tests/tools/marketsim/SimClient.h"
#include "tools/marketsim/FeedMarket.h"
#include "tools/marketsim/Options.h"
#include "tools/marketsim/ScripMaster.h"
#include "tools/marketsim/TickHistory.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace zentor::test {
namespace {

QString sha256(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

class BrokerOrders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start({"--seed", "5", "--clock", "2026-01-05 10:00:00", "--scenario", "trend-turn"}))
            << sim.errorText().toStdString();
        client = std::make_unique<Client>(sim);
        const QJsonObject login = post("QuickAuth", {{"uid", "SIMUSER1"},
                                                     {"pwd", sha256("sim-pass-1")},
                                                     {"factor2", "SIMSECRET1"},
                                                     {"appkey", sha256("SIMUSER1|SIMAPIKEY1")},
                                                     {"vc", "SIMUSER1"},
                                                     {"source", "API"},
                                                     {"apkversion", "1.0.0"}})
                                      .object();
        token = login.value("susertoken").toString();
        ASSERT_FALSE(token.isEmpty());
    }

    QJsonDocument post(const QString& operation, const QJsonObject& data) {
        QByteArray body =
            "jData=" + QUrl::toPercentEncoding(QJsonDocument(data).toJson(QJsonDocument::Compact));
        if (!token.isEmpty()) body += "&jKey=" + token.toLatin1();
        const Answer answer = client->fetch("/NorenWClientTP/" + operation, "POST", body);
        EXPECT_EQ(answer.status, 200);
        return QJsonDocument::fromJson(answer.body);
    }
    QString place(const QString& exchange, const QString& symbol, const QString& side, const QString& qty) {
        return post("PlaceOrder", {{"uid", "SIMUSER1"},
                                   {"actid", "SIMUSER1"},
                                   {"exch", exchange},
                                   {"tsym", symbol},
                                   {"qty", qty},
                                   {"prc", "0"},
                                   {"prd", "I"},
                                   {"trantype", side},
                                   {"prctyp", "MKT"},
                                   {"ret", "DAY"}})
            .object()
            .value("norenordno")
            .toString();
    }
    QJsonArray orders() {
        const Answer answer = client->fetch("/sim/broker/orders");
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.header("Content-Type"), "application/json");
        const QJsonDocument document = QJsonDocument::fromJson(answer.body);
        EXPECT_TRUE(document.isArray()) << answer.body.toStdString();
        return document.array();
    }

    // The walk's price of the symbol at the order's placing time, as the history gives it.
    static QString walkPriceAt(const std::string& tradingSymbol, const QString& placed) {
        const QDateTime at = QDateTime::fromString(placed, "dd-MM-yyyy hh:mm:ss");
        const marketsim::CivilTime time{at.date().year(), at.date().month(),  at.date().day(),
                                        at.time().hour(), at.time().minute(), at.time().second()};
        const auto symbols = marketsim::feedSymbols(marketsim::scripMasterAnswer(
            5, marketsim::CivilTime{2026, 1, 5, 10, 0, 0}, marketsim::MasterMode::Full));
        for (const marketsim::FeedSymbol& s : symbols) {
            if (s.tradingSymbol == tradingSymbol) {
                const double price =
                    marketsim::walkPrice(marketsim::Walk{5, marketsim::Scenario::TrendTurn, 4}, s.mySymbol,
                                         marketsim::civilSeconds(time));
                return QString::number(price, 'f', 2);
            }
        }
        return {};
    }

    MarketSim sim;
    std::unique_ptr<Client> client;
    QString token;
};

TEST_F(BrokerOrders, ListsTheAcceptedOrdersOldestFirstAsTheHistoryWouldTellThem) {
    EXPECT_TRUE(orders().isEmpty());
    ASSERT_EQ(client->fetch("/sim/broker/mode?open_polls=1").status, 200);

    const QString first = place("NSE", "INFY-EQ", "B", "5");
    const QString refused = place("NSE", "NOSUCH-EQ", "B", "5");
    const QString second = place("NFO", "NIFTY26JANFUT", "S", "50");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(refused.isEmpty());
    ASSERT_FALSE(second.isEmpty());

    // Not read yet: both OPEN (the broker holds them for one history read), nothing filled.
    QJsonArray list = orders();
    ASSERT_EQ(list.size(), 2);
    const QJsonObject open = list[0].toObject();
    EXPECT_EQ(open.value("norenordno").toString(), first);
    EXPECT_EQ(open.value("uid").toString(), "SIMUSER1");
    EXPECT_EQ(open.value("exch").toString(), "NSE");
    EXPECT_EQ(open.value("tsym").toString(), "INFY-EQ");
    EXPECT_EQ(open.value("trantype").toString(), "B");
    EXPECT_TRUE(open.value("qty").isDouble());
    EXPECT_EQ(open.value("qty").toInt(), 5);
    EXPECT_EQ(open.value("prctyp").toString(), "MKT");
    EXPECT_EQ(open.value("status").toString(), "OPEN");
    EXPECT_TRUE(open.value("fillshares").isDouble());
    EXPECT_EQ(open.value("fillshares").toInt(), 0);
    EXPECT_EQ(open.value("avgprc").toString(), "");
    EXPECT_TRUE(open.value("time").toString().startsWith("05-01-2026 10:00:"))
        << open.value("time").toString().toStdString();
    EXPECT_EQ(list[1].toObject().value("norenordno").toString(), second);
    EXPECT_EQ(list[1].toObject().value("trantype").toString(), "S");
    EXPECT_TRUE(orders() == list);  // reading the list is not a history read

    // One history read later the first is filled at the walk's price of its placing second.
    const QJsonArray history = post("SingleOrdHist", {{"uid", "SIMUSER1"}, {"norenordno", first}}).array();
    ASSERT_FALSE(history.isEmpty());
    EXPECT_EQ(history[0].toObject().value("status").toString(), "OPEN");
    list = orders();
    ASSERT_EQ(list.size(), 2);
    const QJsonObject filled = list[0].toObject();
    EXPECT_EQ(filled.value("status").toString(), "COMPLETE");
    EXPECT_EQ(filled.value("fillshares").toInt(), 5);
    EXPECT_EQ(filled.value("avgprc").toString(), walkPriceAt("INFY-EQ", filled.value("time").toString()));
    const QJsonArray complete = post("SingleOrdHist", {{"uid", "SIMUSER1"}, {"norenordno", first}}).array();
    EXPECT_EQ(complete[0].toObject().value("avgprc").toString(), filled.value("avgprc").toString());
    EXPECT_EQ(list[1].toObject().value("status").toString(), "OPEN");

    ASSERT_EQ(client->fetch("/sim/broker/reset").status, 200);
    EXPECT_TRUE(orders().isEmpty());
}

}  // namespace
}  // namespace zentor::test
