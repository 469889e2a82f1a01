// Nuvama's gateway answers a placement 502 or 504, with the order taken by the broker behind it or
// not, and a status read with an error status and a body of its own.

#include "tests/support/MarketSim.h"
#include "tests/tools/marketsim/SimClient.h"

#include <gtest/gtest.h>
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

}  // namespace
}  // namespace zentor::test
