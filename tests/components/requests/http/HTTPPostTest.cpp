/*
 * Sends blocking GET and POST requests to a simulated server on loopback and checks what the
 * caller can see afterwards. SendRequest returns the body, while the error code, the error text
 * and the raw header text stay in the request object and are read through getters. The echo page
 * sends back the request as JSON, which shows what went over the wire; the status page answers
 * with the code, body and headers named in its address. Several tests send twice with one object,
 * because what survives from an earlier call is part of the contract. The time-out tests use
 * either a clock moved by hand or a short real wait.
 */
#include "components/requests/http/HTTPGet.h"
#include "components/requests/http/HTTPPost.h"
#include "tests/support/MarketSim.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <memory>
#include <thread>

namespace zentor {
namespace {

using namespace std::chrono_literals;

// Any verb other than "GET" yields a POST object. A null clock is handed on as it is, so the
// request is built just as if the caller had named no clock.
std::unique_ptr<SyncRequest> makeRequest(const QString& verb, std::shared_ptr<Clock> clock = nullptr) {
    if (verb == QLatin1String("GET")) return std::make_unique<HTTPGet>(nullptr, std::move(clock));
    return std::make_unique<HTTPPost>(nullptr, std::move(clock));
}

// A loopback port that nobody listens on.
quint16 closedPort() {
    // Listening on port 0 lets the system pick a free port. The number must be read before
    // close(), since a closed server reports port 0.
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

class SyncRequestTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test sends to a simulator
    // that did not start.
    void SetUp() override { ASSERT_TRUE(sim_.start()); }

    QString url(const QString& pathAndQuery) const { return sim_.httpBase() + pathAndQuery; }

    // What the echo page saw of the last request.
    static QJsonObject echoed(const QString& answer) {
        // Text that is not a JSON object gives an empty object, in which every lookup is empty. A
        // check that a header is absent would then pass without any answer, so the tests pair it
        // with a check on a value that must be there.
        return QJsonDocument::fromJson(answer.toUtf8()).object();
    }

    test::MarketSim sim_;
};

TEST_F(SyncRequestTest, BothVerbsSendTheBodyAndTheDefaultHeaders) {
    for (const QString& verb : {QStringLiteral("POST"), QStringLiteral("GET")}) {
        SCOPED_TRACE(verb.toStdString());
        auto request = makeRequest(verb);
        request->setURL(url(QStringLiteral("/test/echo")));
        // The rupee sign lies outside Latin-1 and takes three bytes in UTF-8, so it shows which
        // encoding the body uses. The space and the ampersand must come back unchanged too: the
        // body is sent as given, not form-encoded, and a GET carries it as well.
        request->setURLData(QStringLiteral("data=₹ 100&x=1"));
        const QJsonObject echo = echoed(request->SendRequest());
        EXPECT_EQ(echo.value("method").toString(), verb);
        EXPECT_EQ(echo.value("body").toString(), QStringLiteral("data=₹ 100&x=1"));
        const QJsonObject headers = echo.value("headers").toObject();
        EXPECT_EQ(headers.value("Content-type").toString(), QStringLiteral("text/plain"));
        for (const char* optional : {"Authorization", "Source", "SourceToken", "AppIdKey"})
            EXPECT_FALSE(headers.contains(QLatin1String(optional))) << optional;
        // Success is the code "0", not the HTTP status 200, and it leaves the error text empty.
        EXPECT_EQ(request->GetErrCode(), QStringLiteral("0"));
        EXPECT_EQ(request->GetErrMessage(), QString());
        EXPECT_TRUE(request->GetHeaderInfo().contains(QStringLiteral("Content-Type: application/json\r\n"),
                                                      Qt::CaseInsensitive))
            << request->GetHeaderInfo().toStdString();
    }
}

TEST_F(SyncRequestTest, RequestFieldsAreKeptUntilSetAgain) {
    HTTPGet request;
    request.setURL(url(QStringLiteral("/test/echo")));
    request.setURLData(QStringLiteral("{\"a\":1}"));
    request.setHeader_ContentType(QStringLiteral("application/json"));
    request.setHeader_Authorization(QStringLiteral("Bearer t0k"));
    request.setHeader_Source(QStringLiteral("web"));
    request.setHeader_SourceToken(QStringLiteral("st"));
    request.setHeader_AppIdKey(QStringLiteral("app"));

    // The second round would fail if sending used up or reset the body or a header.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QJsonObject echo = echoed(request.SendRequest());
        EXPECT_EQ(echo.value("body").toString(), QStringLiteral("{\"a\":1}"));
        const QJsonObject headers = echo.value("headers").toObject();
        EXPECT_EQ(headers.value("Content-type").toString(), QStringLiteral("application/json"));
        EXPECT_EQ(headers.value("Authorization").toString(), QStringLiteral("Bearer t0k"));
        EXPECT_EQ(headers.value("Source").toString(), QStringLiteral("web"));
        EXPECT_EQ(headers.value("SourceToken").toString(), QStringLiteral("st"));
        EXPECT_EQ(headers.value("AppIdKey").toString(), QStringLiteral("app"));
    }

    // An empty value acts differently on the two headers: Authorization is no longer sent, while
    // the content type falls back to text/plain. AppIdKey is not touched and must still arrive.
    request.setHeader_Authorization(QString());
    request.setHeader_ContentType(QString());
    const QJsonObject headers = echoed(request.SendRequest()).value("headers").toObject();
    EXPECT_FALSE(headers.contains(QStringLiteral("Authorization")));
    EXPECT_EQ(headers.value("Content-type").toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(headers.value("AppIdKey").toString(), QStringLiteral("app"));
}

// Sent as it stands, the value would end its header line and begin a second one. The whole header
// is dropped rather than cut at the break, and the other headers still go out.
TEST_F(SyncRequestTest, HeaderValueWithALineBreakIsLeftOut) {
    HTTPPost request;
    request.setURL(url(QStringLiteral("/test/echo")));
    request.setHeader_Authorization(QStringLiteral("t\r\nX-Injected: 1"));
    request.setHeader_Source(QStringLiteral("web"));
    const QJsonObject headers = echoed(request.SendRequest()).value("headers").toObject();
    EXPECT_FALSE(headers.contains(QStringLiteral("Authorization")));
    EXPECT_FALSE(headers.contains(QStringLiteral("X-Injected")));
    EXPECT_EQ(headers.value("Source").toString(), QStringLiteral("web"));
}

TEST_F(SyncRequestTest, EveryStatusButOkIsAFailureThatStillReturnsTheBody) {
    struct Case {
        int status;
        QString query;
        QString body;
        QString reason;
    };
    // The queries are percent-encoded UTF-8: %E2%82%B9 is the rupee sign and %7B"ok" with its
    // closing %7D forms the JSON body. Even 201 and 204 carry a reason here, because they count as
    // failures.
    const Case cases[] = {
        {200, QStringLiteral("body=%E2%82%B9%20ok"), QStringLiteral("₹ ok"), QString()},
        {201, QStringLiteral("body=made"), QStringLiteral("made"), QStringLiteral("Created")},
        {204, QString(), QString(), QStringLiteral("No Content")},
        {401, QStringLiteral("body=denied"), QStringLiteral("denied"), QStringLiteral("Unauthorized")},
        {500, QStringLiteral("type=application/json&body=%7B%22ok%22%3Afalse%7D"),
         QStringLiteral("{\"ok\":false}"), QStringLiteral("Internal Server Error")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        HTTPPost request;
        // Both %1 marks take the status, so 401 gives
        // /test/status/401?body=denied&header=X-Case:401. The extra header ties the stored header
        // text to this very answer.
        request.setURL(url(QStringLiteral("/test/status/%1?%2&header=X-Case:%1").arg(c.status).arg(c.query)));
        EXPECT_EQ(request.SendRequest(), c.body);
        EXPECT_EQ(request.GetErrCode(), c.status == 200 ? QStringLiteral("0") : QString::number(c.status));
        EXPECT_EQ(request.GetErrMessage(), c.reason);
        EXPECT_TRUE(request.GetHeaderInfo().contains(QStringLiteral("X-Case: %1\r\n").arg(c.status)))
            << request.GetHeaderInfo().toStdString();
    }
}

// A success writes neither error field, so after a 401 followed by a 200 the code still reads
// "401". A caller who reuses an object can't take the code as the result of the latest call. The
// header text does follow the latest answer, as X-Step shows.
TEST_F(SyncRequestTest, ErrorFieldsSurviveALaterSuccess) {
    HTTPPost request;
    request.setURL(url(QStringLiteral("/test/status/401?body=no")));
    EXPECT_EQ(request.SendRequest(), QStringLiteral("no"));
    request.setURL(url(QStringLiteral("/test/status/200?body=yes&header=X-Step:two")));
    EXPECT_EQ(request.SendRequest(), QStringLiteral("yes"));
    EXPECT_EQ(request.GetErrCode(), QStringLiteral("401"));
    EXPECT_EQ(request.GetErrMessage(), QStringLiteral("Unauthorized"));
    EXPECT_TRUE(request.GetHeaderInfo().contains(QStringLiteral("X-Step: two\r\n")));
}

TEST_F(SyncRequestTest, NoAnswerReturnsEmptyAndChangesNothing) {
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
    // The targets cover a refused connection, an empty address and text that is no usable address.
    // All must end alike, with an empty return value.
    for (const QString& target : {unreachable, QString(), QStringLiteral("no scheme at all")}) {
        SCOPED_TRACE(target.toStdString());
        HTTPGet fresh;
        fresh.setURL(target);
        EXPECT_EQ(fresh.SendRequest(), QString());
        EXPECT_EQ(fresh.GetErrCode(), QStringLiteral("0"));
        EXPECT_EQ(fresh.GetErrMessage(), QString());
        EXPECT_EQ(fresh.GetHeaderInfo(), QString());

        HTTPPost used;
        used.setURL(url(QStringLiteral("/test/status/500")));
        // Plants a 500 and its headers, so that the failed call below has something it could
        // wrongly clear. With a fresh object alone, "unchanged" and "reset" would look the same.
        used.SendRequest();
        const QString headers = used.GetHeaderInfo();
        used.setURL(target);
        EXPECT_EQ(used.SendRequest(), QString());
        EXPECT_EQ(used.GetErrCode(), QStringLiteral("500"));
        EXPECT_EQ(used.GetHeaderInfo(), headers);
    }
}

// The clock runs ahead in the background until the request gives up; the wait itself is measured on
// that clock only.
TEST_F(SyncRequestTest, AHungRequestTimesOutAfterFifteenSecondsOfTheClock) {
    auto clock = std::make_shared<ManualClock>();
    HTTPPost request(nullptr, clock);
    request.setURL(url(QStringLiteral("/test/status/404?body=late")));
    request.SendRequest();  // a failure to keep: the time-out must leave it in place
    request.setURL(url(QStringLiteral("/test/status/200?hang=1")));

    std::atomic<bool> returned{false};
    // SendRequest blocks this thread, so the clock has to be moved from another one. Steps of 500
    // ms reach fifteen seconds after 30 rounds, some 60 ms or more of real time. The flag is
    // atomic because both threads use it, and it is declared before the thread so that it outlives
    // it.
    std::jthread ticker([&] {
        while (!returned) {
            clock->advance(500ms);
            std::this_thread::sleep_for(2ms);
        }
    });
    const auto start = clock->monotonic();
    const QString answer = request.SendRequest();
    returned = true;
    ticker.join();

    EXPECT_EQ(answer, QString());
    // Only a lower bound is checked: the ticker goes on moving the clock until it sees the flag,
    // so the overshoot depends on thread scheduling.
    EXPECT_GE(clock->monotonic() - start, 15s);
    EXPECT_EQ(request.GetErrCode(), QStringLiteral("404"));

    // The object must stay usable after a time-out. The ticker has been joined, so the clock
    // stands still and can't end this second request.
    request.setURL(url(QStringLiteral("/test/status/200?body=again")));
    EXPECT_EQ(request.SendRequest(), QStringLiteral("again"));
}

TEST_F(SyncRequestTest, ASetTimeOutEndsTheWaitOnTheSystemClock) {
    HTTPGet request;
    request.setTimeout(200ms);
    request.setURL(url(QStringLiteral("/test/status/200?hang=1")));
    EXPECT_EQ(request.SendRequest(), QString());
    // A time-out leaves the code at "0", the same as success. On a fresh object the empty return
    // value is the only sign, and a 200 with an empty body would look alike.
    EXPECT_EQ(request.GetErrCode(), QStringLiteral("0"));
}

TEST_F(SyncRequestTest, TheCallersEventsWaitUntilTheRequestHasEnded) {
    bool fired = false;
    // A zero timer is due as soon as this thread handles events. If the request ran an ordinary
    // nested event loop here, the timer would fire during the 150 ms delay and the caller's code
    // would be re-entered in the middle of the call.
    QTimer::singleShot(0, [&fired] { fired = true; });
    HTTPPost request;
    request.setURL(url(QStringLiteral("/test/status/200?delay_ms=150&body=late")));
    EXPECT_EQ(request.SendRequest(), QStringLiteral("late"));
    EXPECT_FALSE(fired);
    // Shows that the timer was held back and not lost: it fires once the caller handles events
    // itself.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

}  // namespace
}  // namespace zentor
