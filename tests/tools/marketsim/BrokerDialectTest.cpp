// The jData/jKey brokers as their public API documents describe them (order states and report
// types, the cancel, the request-limit refusal, an expired session, an order book that outlives the
// client's session), and the test routes that switch them and list the orders taken.

#include "tests/support/MarketSim.h"
#include "tests/tools/marketsim/SimClient.h"
#include "tools/marketsim/FeedMarket.h"
#include "tools/marketsim/Options.h"
#include "tools/marketsim/ScripMaster.h"
#include "tools/marketsim/TickHistory.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrl>

namespace zentor::test {
namespace {

QString sha256(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

class SimBrokerOrders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start({"--seed", "5", "--clock", "2026-01-05 10:00:00", "--scenario", "trend-turn"}))
            << sim.errorText().toStdString();
        client = std::make_unique<Client>(sim);
        token = login().value("susertoken").toString();
        ASSERT_FALSE(token.isEmpty());
    }

    Answer call(const QString& operation, const QJsonObject& data) {
        QByteArray body =
            "jData=" + QUrl::toPercentEncoding(QJsonDocument(data).toJson(QJsonDocument::Compact));
        if (!token.isEmpty()) body += "&jKey=" + token.toLatin1();
        return client->fetch("/NorenWClientTP/" + operation, "POST", body);
    }
    QJsonDocument post(const QString& operation, const QJsonObject& data) {
        const Answer answer = call(operation, data);
        EXPECT_EQ(answer.status, 200);
        return QJsonDocument::fromJson(answer.body);
    }
    QJsonObject login() {
        return post("QuickAuth", {{"uid", "SIMUSER1"},
                                  {"pwd", sha256("sim-pass-1")},
                                  {"factor2", "SIMSECRET1"},
                                  {"appkey", sha256("SIMUSER1|SIMAPIKEY1")},
                                  {"vc", "SIMUSER1"},
                                  {"source", "API"},
                                  {"apkversion", "1.0.0"}})
            .object();
    }
    // The statuses of an order's history, newest first, as "STATUS/rpt".
    QStringList history(const QString& orderNo) {
        QStringList seen;
        const QJsonDocument answer = post("SingleOrdHist", {{"uid", "SIMUSER1"}, {"norenordno", orderNo}});
        for (const QJsonValue& record : answer.array())
            seen << record.toObject().value("status").toString() + "/" +
                        record.toObject().value("rpt").toString();
        return seen;
    }
    QJsonObject cancel(const QString& orderNo) {
        return post("CancelOrder", {{"uid", "SIMUSER1"}, {"norenordno", orderNo}}).object();
    }
    QString mode(const QString& query) {
        return QString::number(client->fetch("/sim/broker/mode?" + query).status);
    }
    QString place(const QString& exchange, const QString& symbol, const QString& side, const QString& qty,
                  const QString& priceType = "MKT") {
        return post("PlaceOrder", {{"uid", "SIMUSER1"},
                                   {"actid", "SIMUSER1"},
                                   {"exch", exchange},
                                   {"tsym", symbol},
                                   {"qty", qty},
                                   {"prc", "0"},
                                   {"prd", "I"},
                                   {"trantype", side},
                                   {"prctyp", priceType},
                                   {"trgprc", priceType.startsWith("SL") ? "100" : ""},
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

TEST_F(SimBrokerOrders, ListsTheAcceptedOrdersOldestFirstAsTheHistoryWouldTellThem) {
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

// A stop order waits TRIGGER_PENDING for its polls, then is open and fills; an order asked to stay
// works until it is cancelled, and the cancel is refused for an order that is no longer working.
TEST_F(SimBrokerOrders, WorkingOrdersTriggerFillStayAndCancel) {
    ASSERT_EQ(mode("open_polls=2"), "200");
    const QString stop = place("NSE", "INFY-EQ", "B", "5", "SL-MKT");
    ASSERT_FALSE(stop.isEmpty());
    const QStringList waiting{"TRIGGER_PENDING/New", "PENDING/NewAck"};
    EXPECT_EQ(history(stop), waiting);
    EXPECT_EQ(history(stop), waiting);
    EXPECT_EQ(history(stop),
              (QStringList{"COMPLETE/Fill", "OPEN/New", "TRIGGER_PENDING/New", "PENDING/NewAck"}));

    // A filled order, an unknown one: the broker's refusal.
    const QJsonObject filled = cancel(stop);
    EXPECT_EQ(filled.value("stat").toString(), "Not_Ok");
    EXPECT_EQ(filled.value("emsg").toString(), "Rejected : ORA:Order not found to Cancel");
    EXPECT_FALSE(filled.value("request_time").toString().isEmpty());
    EXPECT_EQ(cancel("99999999999999").value("emsg").toString(), "Rejected : ORA:Order not found to Cancel");

    ASSERT_EQ(mode("working=OPEN&then=stay"), "200");
    // A fill is final: the order read filled before stays filled in every read after.
    EXPECT_EQ(history(stop).first(), "COMPLETE/Fill");
    EXPECT_EQ(orders()[0].toObject().value("status").toString(), "COMPLETE");
    const QString held = place("NSE", "INFY-EQ", "S", "5");
    for (int read = 0; read < 4; ++read)
        EXPECT_EQ(history(held), (QStringList{"OPEN/New", "PENDING/NewAck"}));
    const QJsonObject cancelled = cancel(held);
    EXPECT_EQ(cancelled.value("stat").toString(), "Ok");
    EXPECT_EQ(cancelled.value("result").toString(), held);
    EXPECT_FALSE(cancelled.value("request_time").toString().isEmpty());
    EXPECT_EQ(history(held), (QStringList{"CANCELED/Canceled", "OPEN/New", "PENDING/NewAck"}));
    const QJsonArray record = post("SingleOrdHist", {{"uid", "SIMUSER1"}, {"norenordno", held}}).array();
    EXPECT_EQ(record[0].toObject().value("cancelqty").toString(), "5");
    EXPECT_EQ(orders()[1].toObject().value("status").toString(), "CANCELED");
    EXPECT_EQ(cancel(held).value("stat").toString(), "Not_Ok");  // cancelled once only

    // then=fill puts working orders back on the road to their fill.
    ASSERT_EQ(mode("working=TRIGGER_PENDING&then=fill&open_polls=0"), "200");
    EXPECT_EQ(history(place("NSE", "INFY-EQ", "B", "5")).first(), "COMPLETE/Fill");
    EXPECT_EQ(mode("working=CLOSED"), "400");
    EXPECT_EQ(mode("then=later"), "400");
}

// A fill is final: an order that filled, read or not, stays filled through any later choice of how
// working orders behave, in its history, the order book and the list of orders taken.
TEST_F(SimBrokerOrders, AFilledOrderStaysFilledWhateverTheModeSaysLater) {
    struct Case {
        const char* before;  // the mode the order is placed and fills under
        bool read;           // its history read once before the change
        const char* after;   // the mode set after it filled
    };
    const Case cases[] = {
        {"open_polls=0", true, "working=OPEN&then=stay"},
        {"open_polls=0", false, "working=OPEN&then=stay"},
        {"open_polls=0", true, "working=TRIGGER_PENDING&then=stay"},
        {"open_polls=1", true, "open_polls=5"},
        {"open_polls=0", false, "open_polls=5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + (c.read ? " read, then " : " unread, then ") + c.after);
        ASSERT_EQ(client->fetch("/sim/broker/reset").status, 200);
        ASSERT_EQ(mode(c.before), "200");
        token = login().value("susertoken").toString();
        const QString order = place("NFO", "NIFTY26JANFUT", "B", "50");
        ASSERT_FALSE(order.isEmpty());
        if (c.read) {
            QStringList seen = history(order);
            if (seen.first() != "COMPLETE/Fill") seen = history(order);
            ASSERT_EQ(seen.first(), "COMPLETE/Fill");
        }
        ASSERT_EQ(mode(c.after), "200");
        EXPECT_EQ(history(order).first(), "COMPLETE/Fill");
        const QJsonArray book = post("OrderBook", {{"uid", "SIMUSER1"}}).array();
        ASSERT_EQ(book.size(), 1);
        EXPECT_EQ(book[0].toObject().value("status").toString(), "COMPLETE");
        EXPECT_EQ(book[0].toObject().value("fillshares").toString(), "50");
        EXPECT_EQ(orders()[0].toObject().value("status").toString(), "COMPLETE");
        EXPECT_EQ(orders()[0].toObject().value("fillshares").toInt(), 50);
        // Orders placed under the new mode follow it.
        if (QString(c.after).contains("stay")) {
            EXPECT_NE(history(place("NFO", "NIFTY26JANFUT", "S", "50")).first(), "COMPLETE/Fill");
        }
    }
}

TEST_F(SimBrokerOrders, StatusesComeInTheLettersAsked) {
    const QString order = place("NSE", "INFY-EQ", "B", "5");
    ASSERT_EQ(mode("status_case=lower"), "200");
    EXPECT_EQ(history(order), (QStringList{"complete/Fill", "open/New", "pending/NewAck"}));
    ASSERT_EQ(mode("status_case=title"), "200");
    EXPECT_EQ(history(order), (QStringList{"Complete/Fill", "Open/New", "Pending/NewAck"}));
    EXPECT_EQ(mode("status_case=shout"), "400");
    ASSERT_EQ(client->fetch("/sim/broker/reset").status, 200);
    ASSERT_EQ(mode("open_polls=0"), "200");
    token = login().value("susertoken").toString();
    EXPECT_EQ(history(place("NSE", "INFY-EQ", "B", "5")).first(), "COMPLETE/Fill");
}

// Fates chosen for the next orders of a side or symbol: refused at the status read with the
// broker's reason, filled in part with the rest working until the cancel (which then tells the
// part filled), and kept working for a while whatever the polls.
TEST_F(SimBrokerOrders, ChosenOrdersAreRefusedFilledInPartOrKeptWorking) {
    ASSERT_EQ(mode("next=reject&emsg=RMS:Margin%20Exceeds&side=S"), "200");
    const QString bought = place("NSE", "INFY-EQ", "B", "5");
    const QString refused = place("NSE", "INFY-EQ", "S", "5");
    const QString sold = place("NSE", "INFY-EQ", "S", "5");  // the fate was for one order
    EXPECT_EQ(history(bought).first(), "COMPLETE/Fill");
    EXPECT_EQ(history(refused), (QStringList{"REJECTED/Rejected", "PENDING/NewAck"}));
    const QJsonArray rejected = post("SingleOrdHist", {{"uid", "SIMUSER1"}, {"norenordno", refused}}).array();
    EXPECT_EQ(rejected[0].toObject().value("rejreason").toString(), "RMS:Margin Exceeds");
    EXPECT_EQ(rejected[0].toObject().value("fillshares").toString(), "0");
    EXPECT_EQ(cancel(refused).value("stat").toString(), "Not_Ok");
    EXPECT_EQ(history(sold).first(), "COMPLETE/Fill");

    ASSERT_EQ(mode("next=part&fill=50&tsym=NIFTY26JANFUT"), "200");
    const QString whole = place("NSE", "INFY-EQ", "B", "5");
    const QString part = place("NFO", "NIFTY26JANFUT", "B", "100");
    EXPECT_EQ(history(whole).first(), "COMPLETE/Fill");
    for (int read = 0; read < 3; ++read)
        EXPECT_EQ(history(part), (QStringList{"OPEN/Fill", "OPEN/New", "PENDING/NewAck"}));
    QJsonObject partRecord =
        post("SingleOrdHist", {{"uid", "SIMUSER1"}, {"norenordno", part}}).array()[0].toObject();
    EXPECT_EQ(partRecord.value("fillshares").toString(), "50");
    EXPECT_NE(partRecord.value("avgprc").toString(), "0.00");
    QJsonObject listed = orders()[4].toObject();
    EXPECT_EQ(listed.value("status").toString(), "OPEN");
    EXPECT_EQ(listed.value("fillshares").toInt(), 50);
    EXPECT_EQ(cancel(part).value("stat").toString(), "Ok");
    EXPECT_EQ(history(part), (QStringList{"CANCELED/Canceled", "OPEN/Fill", "OPEN/New", "PENDING/NewAck"}));
    partRecord = post("SingleOrdHist", {{"uid", "SIMUSER1"}, {"norenordno", part}}).array()[0].toObject();
    EXPECT_EQ(partRecord.value("fillshares").toString(), "50");
    EXPECT_EQ(partRecord.value("cancelqty").toString(), "50");
    EXPECT_EQ(partRecord.value("avgprc").toString(),
              walkPriceAt("NIFTY26JANFUT", orders()[4].toObject().value("time").toString()));
    listed = orders()[4].toObject();
    EXPECT_EQ(listed.value("status").toString(), "CANCELED");
    EXPECT_EQ(listed.value("fillshares").toInt(), 50);

    // An hour of the simulator's clock: the order works through every read until then.
    ASSERT_EQ(mode("next=work&seconds=3600&times=2"), "200");
    const QString working = place("NSE", "INFY-EQ", "B", "5");
    for (int read = 0; read < 3; ++read)
        EXPECT_EQ(history(working), (QStringList{"OPEN/New", "PENDING/NewAck"}));
    EXPECT_EQ(orders()[5].toObject().value("status").toString(), "OPEN");

    for (const QString bad : {"next=later", "next=reject", "next=part&fill=0", "next=work&seconds=x",
                              "next=part&fill=5&side=X", "next=reject&emsg=x&times=0", "next=unread",
                              "next=unread&reads=0"})
        EXPECT_EQ(mode(bad), "400") << bad.toStdString();
    ASSERT_EQ(client->fetch("/sim/broker/reset").status, 200);
    EXPECT_EQ(history(place("NSE", "INFY-EQ", "B", "5")).first(), "COMPLETE/Fill");  // the fates are gone

    // The gateway fails the next two status reads of one order: another order's reads are answered
    // meanwhile, and the order itself fills as any, as the book shows.
    ASSERT_EQ(mode("next=unread&reads=2&side=S"), "200");
    const QString unread = place("NSE", "INFY-EQ", "S", "5");
    const QString beside = place("NSE", "INFY-EQ", "S", "5");
    const auto readStatus = [&](const QString& orderNo) {
        return call("SingleOrdHist", {{"uid", "SIMUSER1"}, {"norenordno", orderNo}}).status;
    };
    EXPECT_EQ(readStatus(unread), 503);
    EXPECT_EQ(history(beside).first(), "COMPLETE/Fill");
    EXPECT_EQ(readStatus(unread), 503);
    EXPECT_EQ(orders()[1].toObject().value("status").toString(), "COMPLETE");
    EXPECT_EQ(history(unread).first(), "COMPLETE/Fill");
}

// An exchange fills a derivative in whole lots (NIFTY's lot is 50): the part asked for is rounded
// down to whole lots, at least one and at most all but one; an order of one lot is not filled in
// part. A stock's lot is one share.
TEST_F(SimBrokerOrders, PartFillsAreWholeLots) {
    struct Case {
        const char* fill;
        const char* exchange;
        const char* symbol;
        const char* qty;
        const char* status;  // after the placing
        int filled;
    };
    for (const Case& c : {Case{"25", "NFO", "NIFTY26JANFUT", "150", "OPEN", 50},
                          Case{"120", "NFO", "NIFTY26JANFUT", "150", "OPEN", 100},
                          Case{"149", "NFO", "NIFTY26JANFUT", "150", "OPEN", 100},
                          Case{"500", "NFO", "NIFTY26JANFUT", "150", "OPEN", 100},
                          Case{"25", "NFO", "NIFTY26JANFUT", "50", "COMPLETE", 50},
                          Case{"3", "NSE", "INFY-EQ", "5", "OPEN", 3},
                          Case{"30", "MCX", "CRUDEOIL26JANFUT", "200", "OPEN", 100}}) {
        ASSERT_EQ(mode(QString("next=part&fill=") + c.fill), "200");
        const QString number = place(c.exchange, c.symbol, "B", c.qty);
        const QJsonArray all = orders();
        ASSERT_FALSE(all.isEmpty());
        const QJsonObject listed = all.last().toObject();
        EXPECT_EQ(listed.value("norenordno").toString(), number);
        EXPECT_EQ(listed.value("status").toString(), c.status) << c.symbol << " " << c.fill;
        EXPECT_EQ(listed.value("fillshares").toInt(), c.filled) << c.symbol << " " << c.fill;
    }
}

// Fates and answers set before any order meets them each land, in the order they were set: a
// later one does not overwrite an earlier one.
TEST_F(SimBrokerOrders, ModesSetOneAfterAnotherEachLandInTurn) {
    ASSERT_EQ(mode("op=PlaceOrder&answer=cut&times=1"), "200");
    ASSERT_EQ(mode("op=PlaceOrder&answer=http&code=502&times=1"), "200");
    ASSERT_EQ(mode("next=reject&emsg=RMS:Margin%20Exceeds"), "200");
    ASSERT_EQ(mode("next=part&fill=50"), "200");
    const QJsonObject order{{"uid", "SIMUSER1"}, {"actid", "SIMUSER1"}, {"exch", "NFO"}, {"tsym", "NIFTY26JANFUT"},
                            {"qty", "100"},      {"prc", "0"},          {"prd", "M"},    {"trantype", "B"},
                            {"prctyp", "MKT"},   {"ret", "DAY"}};
    const Answer cut = call("PlaceOrder", order);
    EXPECT_EQ(cut.status, 200);
    EXPECT_TRUE(QJsonDocument::fromJson(cut.body).isNull());  // booked, its answer cut
    EXPECT_EQ(call("PlaceOrder", order).status, 502);          // nothing taken
    EXPECT_EQ(call("PlaceOrder", order).status, 200);
    EXPECT_EQ(call("PlaceOrder", order).status, 200);
    const QJsonArray all = orders();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].toObject().value("status").toString(), "REJECTED");  // the placement cut
    EXPECT_EQ(all[1].toObject().value("status").toString(), "OPEN");
    EXPECT_EQ(all[1].toObject().value("fillshares").toInt(), 50);
    EXPECT_EQ(all[2].toObject().value("status").toString(), "COMPLETE");
}

// The broker healed at a moment: from then on every request is answered, no fate touches an order
// and every order working fills, the rest of a part fill too; a refused order stays refused.
TEST_F(SimBrokerOrders, AHealedBrokerAnswersAndFillsFromItsMoment) {
    ASSERT_EQ(mode("working=OPEN&then=stay"), "200");
    ASSERT_EQ(mode("next=reject&emsg=RMS:Blocked"), "200");
    const QString refused = place("NSE", "INFY-EQ", "B", "5");
    ASSERT_EQ(mode("next=part&fill=50"), "200");
    const QString part = place("NFO", "NIFTY26JANFUT", "B", "100");
    const QString staying = place("NSE", "INFY-EQ", "S", "5");
    ASSERT_EQ(mode("op=OrderBook&answer=http&code=503&body=%5B%5D"), "200");
    EXPECT_EQ(call("OrderBook", {{"uid", "SIMUSER1"}}).status, 503);
    EXPECT_EQ(orders()[2].toObject().value("status").toString(), "OPEN");
    EXPECT_EQ(client->fetch("/sim/broker/heal?at=tomorrow").status, 400);
    ASSERT_EQ(client->fetch("/sim/broker/heal").status, 200);
    ASSERT_EQ(mode("next=reject&emsg=RMS:Later"), "200");       // set after the heal: passed over
    ASSERT_EQ(mode("op=PlaceOrder&answer=drop&times=1"), "200");  // answered all the same
    const QString after = place("NSE", "INFY-EQ", "B", "5");
    EXPECT_FALSE(after.isEmpty());
    const Answer book = call("OrderBook", {{"uid", "SIMUSER1"}});
    EXPECT_EQ(book.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(book.body).array().size(), 4);
    const QJsonArray all = orders();
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0].toObject().value("norenordno").toString(), refused);
    EXPECT_EQ(all[0].toObject().value("status").toString(), "REJECTED");
    EXPECT_EQ(all[1].toObject().value("norenordno").toString(), part);
    EXPECT_EQ(all[1].toObject().value("status").toString(), "COMPLETE");
    EXPECT_EQ(all[1].toObject().value("fillshares").toInt(), 100);
    EXPECT_EQ(all[2].toObject().value("norenordno").toString(), staying);
    EXPECT_EQ(all[2].toObject().value("status").toString(), "COMPLETE");
    EXPECT_EQ(all[3].toObject().value("status").toString(), "COMPLETE");
}

// Every web login hands out a fresh code, and the token exchange takes each code once: a trader
// who logs in again the same day (after a session expired, after a restart) gets a session again.
TEST_F(SimBrokerOrders, EveryWebLoginGivesAFreshCodeForTheTokenExchange) {
    const auto codeOfLogin = [&] {
        const Answer back = client->fetch("/flattrade/auth/login?app_key=SIMAPIKEY1");
        EXPECT_EQ(back.status, 302);
        return QString::fromLatin1(back.header("Location")).section("code=", 1).section('&', 0, 0);
    };
    const auto exchange = [&](const QString& code) {
        const QJsonObject body{{"api_key", "SIMAPIKEY1"},
                               {"request_code", code},
                               {"api_secret", sha256("SIMAPIKEY1" + code + "SIMSECRET1")}};
        const Answer answer =
            client->fetch("/trade/apitoken", "POST", QJsonDocument(body).toJson(QJsonDocument::Compact));
        return QJsonDocument::fromJson(answer.body).object().value("stat").toString();
    };
    const QString first = codeOfLogin();
    const QString second = codeOfLogin();
    EXPECT_EQ(first.size(), 18);
    EXPECT_NE(first, second);
    EXPECT_EQ(exchange(first), "Ok");
    EXPECT_EQ(exchange(first), "Not_Ok");  // a code is good once
    EXPECT_EQ(exchange(second), "Ok");
}

// A placement whose answer is lost after the broker booked it (the connection closed unanswered),
// and the order book that tells the order by its remarks.
TEST_F(SimBrokerOrders, APlacementAnswerLostAfterBookingAndTheOrderBook) {
    const Answer empty = call("OrderBook", {{"uid", "SIMUSER1"}});
    EXPECT_EQ(QJsonDocument::fromJson(empty.body).object().value("stat").toString(), "Not_Ok");

    ASSERT_EQ(mode("op=PlaceOrder&answer=booked-drop&times=1"), "200");
    const QJsonObject order{
        {"uid", "SIMUSER1"}, {"actid", "SIMUSER1"}, {"exch", "NFO"},  {"tsym", "NIFTY26JANFUT"},
        {"qty", "50"},       {"prc", "0"},          {"prd", "I"},     {"trantype", "S"},
        {"prctyp", "MKT"},   {"ret", "DAY"},        {"remarks", "17"}};
    // Sent once on a socket of its own: a network client library may send a POST again by itself
    // when its connection is closed unanswered.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(sim.httpPort()));
    ASSERT_TRUE(socket.waitForConnected(5000));
    const QByteArray form =
        "jData=" + QUrl::toPercentEncoding(QJsonDocument(order).toJson(QJsonDocument::Compact)) +
        "&jKey=" + token.toLatin1();
    socket.write(
        "POST /NorenWClientTP/PlaceOrder HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nContent-Length: " +
        QByteArray::number(form.size()) + "\r\n\r\n" + form);
    QByteArray answered;
    QElapsedTimer waited;
    waited.start();
    while (socket.state() == QAbstractSocket::ConnectedState && waited.elapsed() < 10000) {
        socket.waitForReadyRead(100);
        answered += socket.readAll();
    }
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(answered.isEmpty()) << answered.toStdString();
    ASSERT_EQ(orders().size(), 1);
    EXPECT_EQ(orders()[0].toObject().value("remarks").toString(), "17");
    const QString later = place("NSE", "INFY-EQ", "B", "5");
    ASSERT_FALSE(later.isEmpty());

    // Newest first, each order's newest record, with the remarks it was placed with.
    const QJsonArray book = post("OrderBook", {{"uid", "SIMUSER1"}}).array();
    ASSERT_EQ(book.size(), 2);
    EXPECT_EQ(book[0].toObject().value("norenordno").toString(), later);
    const QJsonObject first = book[1].toObject();
    EXPECT_EQ(first.value("norenordno").toString(), orders()[0].toObject().value("norenordno").toString());
    EXPECT_EQ(first.value("remarks").toString(), "17");
    EXPECT_EQ(first.value("tsym").toString(), "NIFTY26JANFUT");
    EXPECT_EQ(first.value("trantype").toString(), "S");
    EXPECT_EQ(first.value("qty").toString(), "50");
    EXPECT_EQ(first.value("status").toString(), "COMPLETE");
    EXPECT_EQ(first.value("fillshares").toString(), "50");

    // A cut answer comes after the order was booked, too.
    ASSERT_EQ(mode("op=PlaceOrder&answer=cut&times=1"), "200");
    const Answer cut = call("PlaceOrder", order);
    EXPECT_EQ(cut.status, 200);
    EXPECT_TRUE(QJsonDocument::fromJson(cut.body).isNull());
    EXPECT_EQ(orders().size(), 3);  // cut after booking, too
}

// The gateway in front of the broker answers a placement 502 or 504, with the order taken or not,
// and the order book cannot be read for N reads (an error status with a body of its own).
TEST_F(SimBrokerOrders, GatewayErrorsOnAPlacementAndAnOrderBookThatCannotBeRead) {
    const QJsonObject order{{"uid", "SIMUSER1"}, {"actid", "SIMUSER1"}, {"exch", "NSE"}, {"tsym", "INFY-EQ"},
                            {"qty", "5"},        {"prc", "0"},          {"prd", "I"},    {"trantype", "B"},
                            {"prctyp", "MKT"},   {"ret", "DAY"}};
    struct Case {
        const char* mode;
        int status;
        qsizetype ordersAfter;  // the orders the broker holds after the placement
    };
    for (const Case& c : {Case{"op=PlaceOrder&answer=http&code=502&times=1", 502, 0},
                          Case{"op=PlaceOrder&answer=http&code=504&times=1", 504, 0},
                          Case{"op=PlaceOrder&answer=booked-http&code=504&times=1", 504, 1},
                          Case{"op=PlaceOrder&answer=booked-http&code=502&times=1", 502, 2}}) {
        ASSERT_EQ(mode(c.mode), "200");
        const Answer answer = call("PlaceOrder", order);
        EXPECT_EQ(answer.status, c.status) << c.mode;
        EXPECT_TRUE(answer.body.contains("Gateway Error")) << answer.body.toStdString();
        EXPECT_TRUE(QJsonDocument::fromJson(answer.body).isNull());
        EXPECT_EQ(orders().size(), c.ordersAfter) << c.mode;
    }
    EXPECT_EQ(call("PlaceOrder", order).status, 200);  // each mode held for one request
    EXPECT_EQ(orders().size(), 3);

    ASSERT_EQ(mode("op=OrderBook&answer=http&code=503&body=%5B%5D&times=2"), "200");
    for (int read = 0; read < 2; ++read) {
        const Answer unreadable = call("OrderBook", {{"uid", "SIMUSER1"}});
        EXPECT_EQ(unreadable.status, 503);
        EXPECT_EQ(unreadable.body, "[]");
    }
    const Answer read = call("OrderBook", {{"uid", "SIMUSER1"}});
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(read.body).array().size(), 3);

    for (const QString bad : {"answer=http&code=200", "answer=http&code=abc", "answer=http&code=5030",
                              "answer=booked-http&code=600"})
        EXPECT_EQ(mode(bad), "400") << bad.toStdString();
}

// The broker cancels an order of its own accord (an exchange's cancel), with a part filled before
// or nothing.
TEST_F(SimBrokerOrders, TheBrokerCancelsAnOrderWithAPartFilledOrNothing) {
    ASSERT_EQ(mode("next=cancel&fill=20&tsym=NIFTY26JANFUT"), "200");  // one lot of 50 filled
    ASSERT_EQ(mode("next=cancel"), "200");
    const QString part = place("NFO", "NIFTY26JANFUT", "B", "150");
    const QString none = place("NSE", "INFY-EQ", "S", "5");
    const QString whole = place("NSE", "INFY-EQ", "B", "5");
    EXPECT_EQ(history(part), (QStringList{"CANCELED/Canceled", "OPEN/Fill", "OPEN/New", "PENDING/NewAck"}));
    const QJsonObject partRecord =
        post("SingleOrdHist", {{"uid", "SIMUSER1"}, {"norenordno", part}}).array()[0].toObject();
    EXPECT_EQ(partRecord.value("fillshares").toString(), "50");
    EXPECT_EQ(partRecord.value("cancelqty").toString(), "100");
    EXPECT_EQ(history(none).first(), "CANCELED/Canceled");
    EXPECT_EQ(history(whole).first(), "COMPLETE/Fill");
    EXPECT_EQ(cancel(part).value("stat").toString(), "Not_Ok");
    const QJsonArray listed = orders();
    EXPECT_EQ(listed[0].toObject().value("status").toString(), "CANCELED");
    EXPECT_EQ(listed[0].toObject().value("fillshares").toInt(), 50);
    EXPECT_EQ(listed[1].toObject().value("status").toString(), "CANCELED");
    EXPECT_EQ(listed[1].toObject().value("fillshares").toInt(), 0);
    EXPECT_EQ(mode("next=cancel&fill=x"), "400");
}

// A cancel that crosses the fill: the rest of a part-filled order fills whole as its cancel arrives,
// and the cancel is refused as for a filled order; the next cancel of a working order is served.
TEST_F(SimBrokerOrders, ACancelThatCrossesTheFillOfTheRest) {
    ASSERT_EQ(mode("next=part&fill=50&times=2"), "200");
    ASSERT_EQ(mode("op=CancelOrder&answer=filled&times=1"), "200");
    const QString crossed = place("NFO", "NIFTY26JANFUT", "B", "100");
    const QString cancelled = place("NFO", "NIFTY26JANFUT", "B", "100");
    ASSERT_EQ(history(crossed).first(), "OPEN/Fill");
    const QJsonObject refused = cancel(crossed);
    EXPECT_EQ(refused.value("stat").toString(), "Not_Ok");
    EXPECT_EQ(refused.value("emsg").toString(), "Rejected : ORA:Order not found to Cancel");
    EXPECT_EQ(history(crossed).first(), "COMPLETE/Fill");
    EXPECT_EQ(cancel(cancelled).value("stat").toString(), "Ok");
    const QJsonArray listed = orders();
    EXPECT_EQ(listed[0].toObject().value("fillshares").toInt(), 100);
    EXPECT_EQ(listed[1].toObject().value("status").toString(), "CANCELED");
    EXPECT_EQ(listed[1].toObject().value("fillshares").toInt(), 50);
}

// The next N requests of an operation are refused for the request limit (HTTP 429, or 200 with the
// same refusal); the one after is served, and nothing refused was taken.
TEST_F(SimBrokerOrders, RequestLimitRefusalForTheNextRequests) {
    ASSERT_EQ(mode("op=PlaceOrder&answer=rate-limit&times=2"), "200");
    const QJsonObject order{{"uid", "SIMUSER1"}, {"actid", "SIMUSER1"}, {"exch", "NSE"}, {"tsym", "INFY-EQ"},
                            {"qty", "5"},        {"prc", "0"},          {"prd", "I"},    {"trantype", "B"},
                            {"prctyp", "MKT"},   {"ret", "DAY"}};
    for (int refused = 0; refused < 2; ++refused) {
        const Answer answer = call("PlaceOrder", order);
        EXPECT_EQ(answer.status, 429);
        const QJsonObject body = QJsonDocument::fromJson(answer.body).object();
        EXPECT_EQ(body.value("stat").toString(), "Not_Ok");
        EXPECT_EQ(body.value("emsg").toString(), "Rate_Limited: too many requests, retry after backoff");
    }
    EXPECT_TRUE(orders().isEmpty());
    EXPECT_EQ(call("PlaceOrder", order).status, 200);
    EXPECT_EQ(orders().size(), 1);

    ASSERT_EQ(mode("op=CancelOrder&answer=rate-limit-200&times=1"), "200");
    const Answer plain = call("CancelOrder", {{"uid", "SIMUSER1"}, {"norenordno", "1"}});
    EXPECT_EQ(plain.status, 200);
    EXPECT_TRUE(plain.body.contains("Rate_Limited"));
}

// A placement the broker refuses takes no order, so its list of orders never shows it: the list of
// refused placements names each with its side, symbol, tag, answer and time; one over the request
// limit refuses no order and is not listed.
TEST_F(SimBrokerOrders, RefusedPlacementsAreListedApart) {
    ASSERT_EQ(mode("op=PlaceOrder&answer=not-ok&times=1&emsg=RMS%3AMargin%20Exceeds"), "200");
    ASSERT_EQ(mode("op=PlaceOrder&answer=rate-limit&times=1"), "200");
    QJsonObject order{{"uid", "SIMUSER1"}, {"actid", "SIMUSER1"}, {"exch", "NFO"}, {"tsym", "NIFTY26JANFUT"},
                      {"qty", "50"},       {"prc", "0"},          {"prd", "M"},   {"trantype", "S"},
                      {"prctyp", "MKT"},   {"ret", "DAY"},        {"remarks", "Z260105100000000-3"}};
    EXPECT_TRUE(call("PlaceOrder", order).body.contains("RMS:Margin Exceeds"));
    EXPECT_EQ(call("PlaceOrder", order).status, 429);
    order.insert("tsym", "NOSUCH-EQ");
    EXPECT_TRUE(call("PlaceOrder", order).body.contains("Invalid Trading Symbol"));
    order.insert("tsym", "NIFTY26JANFUT");
    EXPECT_EQ(call("PlaceOrder", order).status, 200);
    EXPECT_EQ(orders().size(), 1);

    const Answer answer = client->fetch("/sim/broker/refused");
    ASSERT_EQ(answer.status, 200);
    const QJsonArray refused = QJsonDocument::fromJson(answer.body).array();
    ASSERT_EQ(refused.size(), 2) << answer.body.toStdString();
    const QJsonObject margin = refused[0].toObject();
    EXPECT_EQ(margin.value("tsym").toString(), "NIFTY26JANFUT");
    EXPECT_EQ(margin.value("trantype").toString(), "S");
    EXPECT_EQ(margin.value("qty").toString(), "50");
    EXPECT_EQ(margin.value("remarks").toString(), "Z260105100000000-3");
    EXPECT_TRUE(margin.value("answer").toString().contains("RMS:Margin Exceeds"));
    EXPECT_TRUE(QDateTime::fromString(margin.value("time").toString(), "dd-MM-yyyy hh:mm:ss").isValid());
    EXPECT_EQ(refused[1].toObject().value("tsym").toString(), "NOSUCH-EQ");
}

// An expired session is refused with the broker's words; the order placed before it is still
// there for the new session, working as it was.
TEST_F(SimBrokerOrders, TheOrderBookOutlivesAnExpiredSession) {
    ASSERT_EQ(mode("working=OPEN&then=stay"), "200");
    const QString order = place("NSE", "INFY-EQ", "B", "5");
    EXPECT_EQ(history(order).first(), "OPEN/New");
    ASSERT_EQ(client->fetch("/sim/broker/expire").status, 200);
    const QJsonObject expired = post("SingleOrdHist", {{"uid", "SIMUSER1"}, {"norenordno", order}}).object();
    EXPECT_EQ(expired.value("stat").toString(), "Not_Ok");
    EXPECT_EQ(expired.value("emsg").toString(), "Session Expired :  Invalid Session Key");
    const QString old = token;
    token.clear();
    token = login().value("susertoken").toString();
    ASSERT_FALSE(token.isEmpty());
    EXPECT_NE(token, old);
    EXPECT_EQ(history(order), (QStringList{"OPEN/New", "PENDING/NewAck"}));
    EXPECT_EQ(cancel(order).value("stat").toString(), "Ok");
}

}  // namespace
}  // namespace zentor::test
