/*
 * Posts to a simulated server through the broker HTTP client and checks what comes back. The
 * fixture starts a fresh server for each test and builds the client on a system clock and a Qt
 * event pump. Replies are judged first by outcome, which tells an answer of whatever HTTP status
 * from no answer, an unusable address or a time-out. The echo path returns the request as the
 * server saw it, so the sent headers and body can be checked too.
 */
#include "orders/bridges/BrokerHttp.h"

#include "tests/orders/bridges/DialectTestSupport.h"

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/support/PrintQString.h"

namespace zentor {
namespace {

class BrokerHttpOnSim : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test posts to a server that did
    // not start.
    void SetUp() override { ASSERT_TRUE(sim.start()) << sim.errorText().toStdString(); }
    test::MarketSim sim;
    SystemClock clock;
    QtEventPump pump;
    // Built from the two members above, so it must stay declared after them.
    BrokerHttp http{clock, pump};
};

// Answers come back whole whatever their status or transfer form.
TEST_F(BrokerHttpOnSim, AnswersInEveryForm) {
    struct Case {
        const char* path;
        int status;
        const char* statusText;
        // Null means a generated body, checked by length and opening digits; an empty string
        // expects an empty body.
        const char* body;
    };
    const Case cases[] = {
        {"/test/status/200?body=%7B%22stat%22%3A%22Ok%22%7D", 200, "OK", R"({"stat":"Ok"})"},
        {"/test/status/200?chunked=1&length=100000", 200, "OK", nullptr},
        {"/test/status/503?body=%3Chtml%3Edown%3C%2Fhtml%3E&type=text/html", 503, "Service Unavailable",
         "<html>down</html>"},
        {"/test/status/400?body=", 400, "Bad Request", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        const BrokerReply r = http.Post(sim.httpBase() + k.path, "application/json", "x=1");
        EXPECT_EQ(r.outcome, BrokerReply::Outcome::Answered);
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(r.statusText, k.statusText);
        if (k.body) {
            EXPECT_EQ(r.body, k.body);
        } else {
            EXPECT_EQ(r.body.size(), 100000);
            // Thirteen characters, so the run of digits is seen to wrap from 9 back to 0.
            EXPECT_TRUE(r.body.startsWith("0123456789012"));
        }
    }
}

// The request goes out as built, with the extra headers, and a header that would add lines is left out.
TEST_F(BrokerHttpOnSim, SendsTheBodyAndHeadersAsGiven) {
    const BrokerReply r =
        http.Post(sim.httpBase() + "/test/echo?a=1", "application/json", "jData=%7B%7D&jKey=k",
                  {{"X-Api-Key", "k1"}, {"X-Bad", "v\r\nInjected: 1"}});
    const QJsonObject echo = QJsonDocument::fromJson(r.body.toUtf8()).object();
    EXPECT_EQ(echo["method"].toString(), "POST");
    EXPECT_EQ(echo["path"].toString(), "/test/echo");
    EXPECT_EQ(echo["query"].toString(), "a=1");
    EXPECT_EQ(echo["body"].toString(), "jData=%7B%7D&jKey=k");
    const QJsonObject headers = echo["headers"].toObject();
    EXPECT_EQ(headers["Content-Type"].toString(), "application/json");
    EXPECT_EQ(headers["X-Api-Key"].toString(), "k1");
    EXPECT_FALSE(headers.contains("X-Bad"));
    EXPECT_FALSE(headers.contains("Injected"));
}

TEST_F(BrokerHttpOnSim, NoAnswerNoAddressAndTimeOut) {
    EXPECT_EQ(http.Post("http://127.0.0.1:1/x", "text/plain", "").outcome, BrokerReply::Outcome::NoAnswer);
    // A scheme other than HTTP and a path without a host count as no address, distinct from a host
    // that does not answer.
    EXPECT_EQ(http.Post("ftp://127.0.0.1/x", "text/plain", "").outcome, BrokerReply::Outcome::NoAddress);
    EXPECT_EQ(http.Post("/NorenWClientTP/Limits", "text/plain", "").outcome, BrokerReply::Outcome::NoAddress);

    auto manual = std::make_shared<ManualClock>();
    // The pump and the client share one manual clock, so the five-second limit is not tied to real
    // time.
    test::ClockPump slowPump(manual, 1);
    slowPump.scale = 1000;
    BrokerHttp slow(*manual, slowPump, std::chrono::seconds(5));
    EXPECT_EQ(slow.Post(sim.httpBase() + "/test/status/200?hang=1", "text/plain", "").outcome,
              BrokerReply::Outcome::TimedOut);
}

}  // namespace
}  // namespace zentor
