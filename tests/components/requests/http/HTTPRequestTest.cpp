/*
 * Runs the string-returning request methods against the simulator and checks the returned text
 * together with the last error text and code. The methods differ in where they take their address
 * from: domain plus path, the stored URL, or an argument. Each outcome is reduced to "Success",
 * "Failed" or "Bad Request", so the HTTP status itself does not reach the caller. Time-outs run on
 * a manual clock that moves while the request waits, so limits of 10 and 30 seconds are checked
 * without waiting that long.
 */
#include "components/requests/http/HTTPRequest.h"

#include "tests/components/requests/http/TransferTestSupport.h"
#include "tests/support/MarketSim.h"

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;

namespace zentor {
namespace {

using test::MarketSim;

class HTTPRequestTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim_.start()) << sim_.errorText().toStdString(); }

    static QJsonObject json(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

    MarketSim sim_;
    // Requests built in one test share this set of controls; the time-out test builds its own to
    // bring in a clock.
    std::shared_ptr<TransferControls> controls_ = std::make_shared<TransferControls>();
};

// Only a 200 with text is a success; the text comes back whatever the status.
TEST_F(HTTPRequestTest, SuccessNeedsStatus200WithText) {
    struct Case {
        const char* name;
        QString domain;
        const char* path;
        const char* text;
        const char* errorText;
        const char* errorCode;
    };
    // The code is "400" for every failure, whether the server said 404 or 500, sent an empty 200
    // or was never reached. Only the text tells an address that can't be requested ("Bad Request")
    // from a request that was tried ("Failed").
    const Case cases[] = {
        {"answer", sim_.httpBase(), "/test/status/200?body=margins", "margins", "Success", "200"},
        {"error page", sim_.httpBase(), "/test/status/404?body=no%20such%20page", "no such page", "Failed",
         "400"},
        {"server error", sim_.httpBase(), "/test/status/500?body=oops", "oops", "Failed", "400"},
        {"empty answer", sim_.httpBase(), "/test/status/200?body=", "", "Failed", "400"},
        {"unreachable", test::closedPortBase(), "/api/spanMargin.asp", "", "Failed", "400"},
        {"no address", QString(), "", "", "Bad Request", "400"},
        {"not a web address", QStringLiteral("ftp://127.0.0.1"), "/x", "", "Bad Request", "400"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        HTTPRequest r(controls_);
        r.setDomain(k.domain);
        r.setUrlPath(QString::fromLatin1(k.path));
        r.setPort(80);
        EXPECT_EQ(r.ReqGetStr(), QString::fromLatin1(k.text));
        EXPECT_EQ(r.GetLastErrorText(), QString::fromLatin1(k.errorText));
        EXPECT_EQ(r.GetLastErrorCode(), QString::fromLatin1(k.errorCode));
    }
}

TEST_F(HTTPRequestTest, NewObjectReportsNothingYet) {
    HTTPRequest r(controls_);
    EXPECT_EQ(r.GetLastErrorText(), QString());
    // "0" means that no request has been made. Success is "200" here, so the two can't be
    // confused.
    EXPECT_EQ(r.GetLastErrorCode(), QStringLiteral("0"));
}

TEST_F(HTTPRequestTest, ParametersFormAnEncodedQueryThatStaysAndGrows) {
    HTTPRequest r(controls_);
    r.setDomain(sim_.httpBase());
    r.setUrlPath(QStringLiteral("/test/echo"));
    r.AddParam(QStringLiteral("a"), QStringLiteral("1"));
    r.AddParam(QStringLiteral("b"), QStringLiteral("x&y z=?"));

    // Despite its name, ReqQuickPostStr sends a GET with an empty body, and the parameters travel
    // in the query. In the value "x&y z=?" the characters & = ? become %26, %3D and %3F and the
    // space %20, so it can't split into further parameters.
    QJsonObject echo = json(r.ReqQuickPostStr());
    EXPECT_EQ(echo[QStringLiteral("method")].toString(), QStringLiteral("GET"));
    EXPECT_EQ(echo[QStringLiteral("path")].toString(), QStringLiteral("/test/echo"));
    EXPECT_EQ(echo[QStringLiteral("query")].toString(), QStringLiteral("a=1&b=x%26y%20z%3D%3F"));
    EXPECT_EQ(echo[QStringLiteral("body")].toString(), QString());
    EXPECT_EQ(r.GetLastErrorText(), QStringLiteral("Success"));

    // Parameters outlive the call that sent them and keep their order, so this one is appended.
    // Names are encoded like values: "c d" becomes c%20d.
    r.AddParam(QStringLiteral("c d"), QStringLiteral("3"));
    echo = json(r.ReqQuickPostStr());
    EXPECT_EQ(echo[QStringLiteral("query")].toString(), QStringLiteral("a=1&b=x%26y%20z%3D%3F&c%20d=3"));

    // A path with a query of its own is continued, not restarted.
    r.setUrlPath(QStringLiteral("/test/echo?k=v"));
    echo = json(r.ReqQuickPostStr());
    EXPECT_EQ(echo[QStringLiteral("query")].toString(), QStringLiteral("k=v&a=1&b=x%26y%20z%3D%3F&c%20d=3"));
}

TEST_F(HTTPRequestTest, EachMethodTakesItsOwnAddress) {
    HTTPRequest r(controls_);
    r.setDomain(sim_.httpBase());
    r.setUrlPath(QStringLiteral("/test/status/200?body=domain"));
    // Each source gets a different body, so the returned text tells which address a method used.
    r.setURL(sim_.httpBase() + QStringLiteral("/test/status/200?body=session"));

    EXPECT_EQ(r.ReqGetStr(), QStringLiteral("domain"));
    EXPECT_EQ(r.GetURLSession(), QStringLiteral("session"));
    EXPECT_EQ(r.ReqQuickGetStr(sim_.httpBase() + QStringLiteral("/test/status/200?body=quick")),
              QStringLiteral("quick"));
    // The quick call uses its argument for that one request and leaves the stored URL alone.
    EXPECT_EQ(r.GetURL(), sim_.httpBase() + QStringLiteral("/test/status/200?body=session"));

    // With an empty URL the call fails, although domain and path are still set: there is no
    // falling back from one address to the other.
    r.setURL(QString());
    EXPECT_EQ(r.GetURLSession(), QString());
    EXPECT_EQ(r.GetLastErrorText(), QStringLiteral("Bad Request"));
}

TEST_F(HTTPRequestTest, RequestsTimeOutOnTheInjectedClock) {
    const QString hang = sim_.httpBase() + QStringLiteral("/test/status/200?hang=1");
    const std::pair<std::function<QString(HTTPRequest&)>, std::chrono::seconds> cases[] = {
        {[](HTTPRequest& r) { return r.ReqGetStr(); }, 30s},
        {[](HTTPRequest& r) { return r.GetURLSession(); }, 30s},
        {[&](HTTPRequest& r) { return r.ReqQuickGetStr(hang); }, 10s},
        {[](HTTPRequest& r) { return r.ReqQuickPostStr(); }, 10s},
    };
    for (const auto& [call, limit] : cases) {
        SCOPED_TRACE(limit.count());
        auto clock = std::make_shared<ManualClock>();
        // Each case gets a new clock and its own controls, so no waiting time carries over.
        // Nothing else in this test moves the clock; it advances only through the pump given to
        // the controls.
        HTTPRequest r(
            std::make_shared<TransferControls>(clock, std::make_shared<test::ClockMovingPump>(clock)));
        r.setDomain(sim_.httpBase());
        r.setUrlPath(QStringLiteral("/test/status/200?hang=1"));
        // Domain with path, URL and the captured argument all name the hanging page, so each
        // method hangs whichever one it reads.
        r.setURL(hang);

        EXPECT_EQ(call(r), QString());
        EXPECT_EQ(r.GetLastErrorText(), QStringLiteral("Failed"));
        // The reading is compared without a start value, which relies on a new ManualClock
        // beginning at or near zero. The five-second margin still tells the limits apart: a 10 s
        // call must end before 15 s, so a 30 s limit there would fail.
        EXPECT_GE(clock->monotonic(), limit);
        EXPECT_LT(clock->monotonic(), limit + 5s);
    }
}

}  // namespace
}  // namespace zentor
