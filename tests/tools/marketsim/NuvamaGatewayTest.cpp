// Nuvama's gateway answers a placement 502 or 504, with the order taken by the broker behind it or
// not, and a status read with an error status and a body of its own.

#include "tests/support/MarketSim.h"
#include "tests/tools/marketsim/SimClient.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zentor::test {
namespace {

class SimNuvamaGateway : public ::testing::Test {
protected:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    void SetUp() override {
        ASSERT_TRUE(sim.start({"--seed", "5", "--clock", "2026-01-05 10:00:00"})) << sim.errorText().toStdString();
        client = std::make_unique<Client>(sim);
        const Answer page = client->fetch("/api-connect/login?api_key=K1");
        const QString location = QString::fromLatin1(page.header("Location"));
        const QString requestId = location.section(QStringLiteral("request_id="), 1).section(u'&', 0, 0);
        ASSERT_FALSE(requestId.isEmpty()) << location.toStdString();
        const Answer vendor = client->fetch("/edelmw-login/login/accounts/loginvendor/K1", "POST",
                                            R"({"pwd":"secret"})", {{"Source", "K1"}, {"AppIdKey", "APP"}});
        vendorToken = QJsonDocument::fromJson(vendor.body).object().value("msg").toString().toLatin1();
        const Answer data = client->fetch("/edelmw-login/login/accounts/logindata", "POST",
                                          "{\"reqId\":\"" + requestId.toLatin1() + "\"}",
                                          {{"SourceToken", vendorToken}, {"AppIdKey", "APP"}});
        auth = QJsonDocument::fromJson(data.body).object().value("data").toObject().value("auth").toString().toLatin1();
        ASSERT_FALSE(auth.isEmpty()) << data.body.toStdString();
    }
    Headers session() const {
        return {{"Authorization", auth}, {"Source", "K1"}, {"SourceToken", vendorToken}, {"AppIdKey", "APP"}};
    }
    Answer place() {
        return client->fetch("/edelmw-eq/eq/trade/placetrade/v1/U1", "POST",
                             R"({"trdSym":"INFY-EQ","exc":"NSE","action":"BUY","prcTyp":"MKT","prdCode":"MIS",)"
                             R"("qty":"5","sym":"1001_NSE","ordTyp":"REGULAR"})",
                             session());
    }
    qlonglong placedId() {
        const Answer answer = place();
        EXPECT_EQ(answer.status, 200);
        return QJsonDocument::fromJson(answer.body).object().value("data").toObject().value("oid").toString().toLongLong();
    }
    Answer status(qlonglong id) {
        return client->fetch("/edelmw-eq/eq/order/details/U1?nOID=" + QString::number(id), "GET", {}, session());
    }
    int mode(const QString& query) { return client->fetch("/sim/nuvama/mode?" + query, "POST", "{}").status; }

    MarketSim sim;
    std::unique_ptr<Client> client;
    QByteArray vendorToken, auth;
};

TEST_F(SimNuvamaGateway, APlacementAnswered502Or504WithTheOrderTakenOrNot) {
    const qlonglong first = placedId();
    ASSERT_GT(first, 0);

    ASSERT_EQ(mode("step=place&answer=http&code=502&times=1"), 200);
    EXPECT_EQ(place().status, 502);
    const qlonglong afterLost = placedId();
    EXPECT_EQ(afterLost, first + 1);  // nothing was taken

    ASSERT_EQ(mode("step=place&answer=booked-http&code=504&times=1"), 200);
    const Answer timedOut = place();
    EXPECT_EQ(timedOut.status, 504);
    EXPECT_TRUE(QJsonDocument::fromJson(timedOut.body).isNull());
    const qlonglong afterBooked = placedId();
    EXPECT_EQ(afterBooked, afterLost + 2);  // the broker took the order behind the gateway's 504
    const Answer booked = status(afterLost + 1);
    EXPECT_EQ(booked.status, 200);
    const QByteArray bookedId = "\"ordID\":\"" + QByteArray::number(afterLost + 1) + '"';
    EXPECT_TRUE(booked.body.contains(bookedId)) << booked.body.toStdString();

    // A status read answered 503 with a body of its own, twice; then the order is read again.
    ASSERT_EQ(mode("step=status&answer=http&code=503&body=%5B%5D&times=2"), 200);
    for (int read = 0; read < 2; ++read) {
        const Answer unreadable = status(afterBooked);
        EXPECT_EQ(unreadable.status, 503);
        EXPECT_EQ(unreadable.body, "[]");
    }
    EXPECT_EQ(status(afterBooked).status, 200);
}

// An order read filled stays filled: what the tests ask of later status reads is for orders still
// working, never a fill taken back or refused afterwards.
TEST_F(SimNuvamaGateway, AnOrderReadFilledStaysFilled) {
    const qlonglong id = placedId();
    ASSERT_GT(id, 0);
    const Answer filled = status(id);
    ASSERT_EQ(filled.status, 200);
    ASSERT_TRUE(filled.body.contains("COMPLETE")) << filled.body.toStdString();
    for (const char* later : {"step=status&answer=stay", "step=status&answer=reject"}) {
        SCOPED_TRACE(later);
        ASSERT_EQ(mode(later), 200);
        const Answer again = status(id);
        EXPECT_TRUE(again.body.contains("COMPLETE")) << again.body.toStdString();
        EXPECT_FALSE(again.body.contains("REJECTED")) << again.body.toStdString();
    }
}

// The order books of the day, as the bridge reads them at a connect: the broker's "No data
// available" before the first order, then every order of the user outside the commodity segment in
// the equity book and its MCX orders in the commodity book,
// newest first, with what it filled; the exchange's fates of the next orders (whole lots of a
// derivative), the orders listed for the tests in the dialect brokers' shape, and the broker healed.
TEST_F(SimNuvamaGateway, TheOrderBookTheExchangesFatesAndAHealedBroker) {
    const auto book = [&] {
        return client->fetch("/edelmw-eq/eq/order/book/U1/v1", "GET", {}, session());
    };
    const Answer empty = book();
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(empty.body).object().value("error").toObject().value("errCd").toString(),
              "EGN0009");
    EXPECT_EQ(client->fetch("/edelmw-eq/eq/order/book/U1/v1", "GET", {}, {{"AppIdKey", "APP"}}).body.contains(
                  "ETRD0009"),
              true);

    ASSERT_EQ(mode("next=part&fill=60&side=B"), 200);  // rounded down to one lot of NIFTY's 50
    ASSERT_EQ(mode("next=reject&emsg=RMS:Blocked&side=S"), 200);
    const auto placeOf = [&](const QByteArray& exchange, const QByteArray& symbol, const QByteArray& token,
                             const QByteArray& side, const QByteArray& qty, const QByteArray& remark) {
        const QByteArray path = exchange == "MCX" ? "/edelmw-comm/comm/trade/placetrade/U1"
                                                  : "/edelmw-eq/eq/trade/placetrade/v1/U1";
        const Answer a = client->fetch(QString::fromLatin1(path), "POST",
                                       "{\"trdSym\":\"" + symbol + "\",\"exc\":\"" + exchange + "\",\"action\":\"" +
                                           side + "\",\"prdCode\":\"NRML\",\"qty\":\"" + qty + "\",\"sym\":\"" +
                                           token + "_" + exchange + "\",\"ordTyp\":\"MARKET\",\"rmk\":\"" + remark + "\"}",
                                       session());
        return QJsonDocument::fromJson(a.body).object().value("data").toObject().value("oid").toString();
    };
    const QString part = placeOf("NFO", "NIFTY26JANFUT", "35013", "BUY", "150", "7");
    const QString refused = placeOf("NFO", "NIFTY26JANFUT", "35013", "SELL", "50", "8");
    const QString commodity = placeOf("MCX", "CRUDEOIL26JANFUT", "430013", "BUY", "100", "9");
    ASSERT_FALSE(part.isEmpty());
    ASSERT_FALSE(commodity.isEmpty());

    const QJsonArray records =
        QJsonDocument::fromJson(book().body).object().value("data").toObject().value("ord").toArray();
    ASSERT_EQ(records.size(), 2);  // no commodity order in the equity book
    EXPECT_EQ(records[0].toObject().value("ordID").toString(), refused);
    EXPECT_EQ(records[0].toObject().value("sts").toString(), "REJECTED");
    EXPECT_EQ(records[0].toObject().value("rjRsn").toString(), "RMS:Blocked");
    const QJsonObject open = records[1].toObject();
    EXPECT_EQ(open.value("ordID").toString(), part);
    EXPECT_EQ(open.value("sts").toString(), "OPEN");
    EXPECT_EQ(open.value("flQty").toString(), "50");
    EXPECT_EQ(open.value("pdQty").toString(), "100");
    EXPECT_EQ(open.value("rmk").toString(), "7");
    // The simulator's clock runs in real time from 10:00:00: the order's time is a second of its
    // first minute (a busy machine takes more than the first second to get here).
    const QDateTime placed =
        QDateTime::fromString(open.value("ordTim").toString(), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    EXPECT_TRUE(placed.isValid()) << open.value("ordTim").toString().toStdString();
    EXPECT_EQ(placed.date(), QDate(2026, 1, 5));
    EXPECT_EQ(placed.time().hour() * 60 + placed.time().minute(), 10 * 60) << placed.toString().toStdString();

    // The commodity segment's book holds the MCX order alone; it answers only the request type the
    // broker documents, and its own step's answers leave the equity book alone.
    const auto commodityBook = [&](const QString& type) {
        return client->fetch("/edelmw-comm/comm/orderbook/U1?rTyp=" + type, "GET", {}, session());
    };
    const QJsonArray commodities =
        QJsonDocument::fromJson(commodityBook("COMFNO").body).object().value("data").toObject().value("ord").toArray();
    ASSERT_EQ(commodities.size(), 1);
    EXPECT_EQ(commodities[0].toObject().value("ordID").toString(), commodity);
    EXPECT_EQ(commodities[0].toObject().value("exc").toString(), "MCX");
    EXPECT_EQ(commodities[0].toObject().value("sts").toString(), "COMPLETE");
    EXPECT_TRUE(commodityBook("EQ").body.contains("EGN0002"));
    ASSERT_EQ(mode("step=commbook&answer=http&code=500&times=1"), 200);
    EXPECT_EQ(book().status, 200);
    EXPECT_EQ(commodityBook("COMFNO").status, 500);
    EXPECT_EQ(commodityBook("COMFNO").status, 200);

    const QJsonArray listed = QJsonDocument::fromJson(client->fetch("/sim/nuvama/orders").body).array();
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0].toObject().value("norenordno").toString(), part);
    EXPECT_EQ(listed[0].toObject().value("tsym").toString(), "NIFTY26JANFUT");
    EXPECT_EQ(listed[0].toObject().value("token").toString(), "35013");
    EXPECT_EQ(listed[0].toObject().value("trantype").toString(), "B");
    EXPECT_EQ(listed[0].toObject().value("qty").toInt(), 150);
    EXPECT_EQ(listed[0].toObject().value("prd").toString(), "M");  // NRML in the jData brokers' letter
    EXPECT_EQ(listed[0].toObject().value("fillshares").toInt(), 50);
    EXPECT_EQ(listed[0].toObject().value("remarks").toString(), "7");
    EXPECT_EQ(listed[1].toObject().value("fillshares").toInt(), 0);
    EXPECT_EQ(listed[2].toObject().value("status").toString(), "COMPLETE");
    EXPECT_EQ(listed[2].toObject().value("fillshares").toInt(), 100);

    // Healed: the rest of the part fill fills; the refused order stays refused.
    ASSERT_EQ(client->fetch("/sim/nuvama/heal", "POST", "{}").status, 200);
    const QJsonArray healed = QJsonDocument::fromJson(client->fetch("/sim/nuvama/orders").body).array();
    EXPECT_EQ(healed[0].toObject().value("status").toString(), "COMPLETE");
    EXPECT_EQ(healed[0].toObject().value("fillshares").toInt(), 150);
    EXPECT_EQ(healed[1].toObject().value("status").toString(), "REJECTED");
}

// Answers set one after another for the next requests each land in turn.
TEST_F(SimNuvamaGateway, AnswersSetOneAfterAnotherEachLand) {
    ASSERT_EQ(mode("step=place&answer=http&code=502&times=1"), 200);
    ASSERT_EQ(mode("step=place&answer=booked-http&code=504&times=1"), 200);
    EXPECT_EQ(place().status, 502);
    EXPECT_EQ(place().status, 504);
    EXPECT_EQ(place().status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(client->fetch("/sim/nuvama/orders").body).array().size(), 2);
}

// A placement the broker refuses with its error takes no order: the list of refused placements
// names it (side, symbol, token, tag, answer, time); one over the request limit is not listed.
TEST_F(SimNuvamaGateway, RefusedPlacementsAreListedApart) {
    ASSERT_EQ(mode("step=place&answer=error&code=RMS001&msg=Margin%20Exceeds&times=1"), 200);
    ASSERT_EQ(mode("step=place&answer=rate-limit&times=1"), 200);
    EXPECT_TRUE(place().body.contains("Margin Exceeds"));
    EXPECT_EQ(place().status, 429);
    EXPECT_EQ(place().status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(client->fetch("/sim/nuvama/orders").body).array().size(), 1);
    const Answer answer = client->fetch("/sim/nuvama/refused");
    ASSERT_EQ(answer.status, 200);
    const QJsonArray refused = QJsonDocument::fromJson(answer.body).array();
    ASSERT_EQ(refused.size(), 1) << answer.body.toStdString();
    const QJsonObject margin = refused[0].toObject();
    EXPECT_EQ(margin.value("tsym").toString(), "INFY-EQ");
    EXPECT_EQ(margin.value("token").toString(), "1001");
    EXPECT_EQ(margin.value("exch").toString(), "NSE");
    EXPECT_EQ(margin.value("trantype").toString(), "B");
    EXPECT_TRUE(margin.value("answer").toString().contains("Margin Exceeds"));
    EXPECT_TRUE(QDateTime::fromString(margin.value("time").toString(), "dd-MM-yyyy hh:mm:ss").isValid());
}

}  // namespace
}  // namespace zentor::test
