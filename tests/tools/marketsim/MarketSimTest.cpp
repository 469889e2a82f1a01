// The simulator's HTTP contract as a client sees it, through Qt Network like the workstation.

#include "tests/support/MarketSim.h"
#include "tests/tools/marketsim/SimClient.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTcpSocket>

#include <memory>

namespace zentor::test {
namespace {

// Each test gets a simulator of its own, started without extra options. Tests that need options,
// or a start that fails, use a plain TEST with their own MarketSim.
class MarketSimTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
    // simulator that did not start.
    void SetUp() override { ASSERT_TRUE(sim_.start()) << sim_.errorText().toStdString(); }

    MarketSim sim_;
};

TEST_F(MarketSimTest, StatusCodesComeWithTheirBodiesAndContentLength) {
    struct Case {
        QString path;
        int status;
        QByteArray body;
        QByteArray type;
    };
    // Without a body parameter the text is "status" and the code; body replaces it,
    // percent-decoded, so %7B%22e%22%3A1%7D arrives as {"e":1}. A length of 25 gives the digits 0
    // to 9 repeated and cut after the 25th, and header is split at its colon into name and value.
    const QList<Case> cases{
        {"/test/status/200", 200, "status 200", "text/plain"},
        {"/test/status/201?body=made%20it", 201, "made it", "text/plain"},
        {"/test/status/404", 404, "status 404", "text/plain"},
        {"/test/status/500?body=%7B%22e%22%3A1%7D&type=application/json", 500, "{\"e\":1}",
         "application/json"},
        {"/test/status/503?length=25", 503, "0123456789012345678901234", "text/plain"},
        {"/test/status/302?body=moved&header=Location:/elsewhere", 302, "moved", "text/plain"},
    };
    Client client(sim_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Answer answer = client.fetch(c.path);
        ASSERT_TRUE(answer.finished);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
        EXPECT_EQ(answer.header("Content-Length"), QByteArray::number(c.body.size()));
        EXPECT_EQ(answer.header("Content-Type"), c.type);
    }
    // The table does not look at added headers, so the redirect is asked for once more. It must
    // reach the test as a 302 and not be followed, or the Location header would be gone.
    EXPECT_EQ(client.fetch("/test/status/302?header=Location:/elsewhere").header("Location"), "/elsewhere");

    // HTTP allows no body with a 204, so it stays out of the table, which expects a Content-Length
    // for every case.
    const Answer empty = client.fetch("/test/status/204");
    EXPECT_EQ(empty.status, 204);
    EXPECT_TRUE(empty.body.isEmpty());
}

TEST_F(MarketSimTest, LengthAndChunkedShapeTheBody) {
    struct Case {
        QString path;
        qint64 size;
        QByteArray text;  // empty: the digits "0123456789" repeated
        bool chunked;
    };
    // Each way of sending is tried with an empty body, a short or generated one and one of many
    // thousand bytes, and chunked also with an error status.
    const QList<Case> cases{
        {"/test/status/200?length=200000", 200000, {}, false},
        {"/test/status/200?length=0", 0, {}, false},
        {"/test/status/200?chunked=1&body=in%20pieces", 9, "in pieces", true},
        {"/test/status/404?chunked=1&length=70000", 70000, {}, true},
        {"/test/status/200?chunked=1&length=0", 0, {}, true},
    };
    Client client(sim_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Answer answer = client.fetch(c.path);
        ASSERT_TRUE(answer.finished);
        // Must be fatal: the loop below indexes the body up to the expected size.
        ASSERT_EQ(answer.body.size(), c.size);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(answer.body, c.text);
        } else {
            // Samples a large body instead of comparing every byte. The step is no multiple of 10,
            // so the expected digit changes between samples: 0 at 0, 3 at 9973, 6 at 19946. An
            // empty body is settled by the size check alone.
            for (qint64 i = 0; i < c.size; i += 9973) ASSERT_EQ(answer.body[i], char('0' + i % 10)) << i;
        }
        // A chunked body marks its own end, and HTTP does not let a Content-Length go with it.
        EXPECT_EQ(answer.hasHeader("Content-Length"), !c.chunked);
        EXPECT_EQ(answer.header("Transfer-Encoding").toLower().contains("chunked"), c.chunked);
        if (!c.chunked) {
            EXPECT_EQ(answer.header("Content-Length"), QByteArray::number(c.size));
        }
    }
}

TEST_F(MarketSimTest, EchoShowsTheRequestAsSent) {
    struct Case {
        QByteArray method;
        QByteArray body;
        QByteArray type;
    };
    // The POST body looks like request parameters, yet must come back as plain text with its %20
    // undecoded. The PUT body has a two-byte UTF-8 character, which shows whether the echo keeps
    // the encoding.
    const QList<Case> cases{
        {"GET", {}, {}},
        {"GET", "a body on a GET", "text/plain"},
        {"POST", "hang=1&x=%20y", "application/x-www-form-urlencoded"},
        {"PUT", "caf\xc3\xa9", "text/plain; charset=utf-8"},
        {"DELETE", "gone", "text/plain"},
    };
    Client client(sim_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method.toStdString() + " " + c.body.toStdString());
        QList<QPair<QByteArray, QByteArray>> headers{{"X-Zentor-Probe", "Value One"}};
        // The case without a type sends no such header of its own, and the matching check below is
        // skipped for it.
        if (!c.type.isEmpty()) headers.append({"Content-Type", c.type});
        const Answer answer = client.fetch("/test/echo?a=1&b=two%20words", c.method, c.body, headers);
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(answer.header("Content-Type"), "application/json");
        const QJsonObject echo = QJsonDocument::fromJson(answer.body).object();
        EXPECT_EQ(echo.value("method").toString(), QString::fromLatin1(c.method));
        EXPECT_EQ(echo.value("path").toString(), "/test/echo");
        // The query is echoed still percent-encoded, separate from the path.
        EXPECT_EQ(echo.value("query").toString(), "a=1&b=two%20words");
        EXPECT_EQ(echo.value("body").toString(), QString::fromUtf8(c.body));
        const QJsonObject sent = echo.value("headers").toObject();
        EXPECT_EQ(sent.value("X-Zentor-Probe").toString(), "Value One");  // the name as sent
        if (!c.type.isEmpty()) {
            EXPECT_EQ(sent.value("Content-Type").toString(), QString::fromLatin1(c.type));
        }
        EXPECT_TRUE(sent.contains("Host"));
        EXPECT_FALSE(sent.contains("REMOTE_ADDR"));  // nothing of the server's own
    }
}

TEST_F(MarketSimTest, UnknownPathsAndBadParameters) {
    struct Case {
        QString path;
        int status;
        QByteArray body;
    };
    // A path that matches nothing, including the status path without a code, is a 404. A known
    // path with a value it cannot use is a 400 whose body names the parameter; 42 and 600 are
    // refused as too low and too high.
    const QList<Case> cases{
        {"/", 404, "Not Found"},
        {"/api/Other.asp", 404, "Not Found"},
        {"/test/status", 404, "Not Found"},
        {"/test/status/42", 400, "bad parameter: status code"},
        {"/test/status/600", 400, "bad parameter: status code"},
        {"/test/status/200?length=ten", 400, "bad parameter: length"},
        {"/test/status/200?hang=yes", 400, "bad parameter: hang"},
        {"/test/status/200?header=NoColon", 400, "bad parameter: header"},
    };
    Client client(sim_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Answer answer = client.fetch(c.path);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
    }
}

TEST_F(MarketSimTest, DelayAndRateAnswerLate) {
    Client client(sim_);
    const Answer delayed = client.fetch("/test/status/200?delay_ms=400");
    EXPECT_EQ(delayed.status, 200);
    // Only a lower bound is checked, since a loaded machine may answer later but the delay must
    // not be cut short.
    EXPECT_GE(delayed.elapsedMs, 400);

    // 100 bytes at 400 bytes a second go in pieces a tenth of a second apart, the last about 200 ms
    // after the first; the margin keeps the timer's granularity out of the check.
    const Answer slow = client.fetch("/test/status/200?length=100&rate=400");
    EXPECT_EQ(slow.body.size(), 100);
    EXPECT_GE(slow.elapsedMs, 150);
}

TEST_F(MarketSimTest, HangIsNeverAnsweredAndHoldsNoOneElseUp) {
    Client client(sim_);
    // The reply is owned here and declared after the client, so it is destroyed before the client
    // that made it.
    std::unique_ptr<QNetworkReply> held(client.send("/test/status/200?hang=1"));
    EXPECT_FALSE(Client::await(held.get(), 300).finished);
    EXPECT_EQ(client.fetch("/test/status/200").status, 200);  // another connection is served meanwhile
    // Ends the held request from this side, as no answer will ever finish it.
    held->abort();
}

TEST_F(MarketSimTest, EndsPromptlyOnTerminateWhileAHangIsOpen) {
    // A plain socket rather than Qt's HTTP client: that client sends a request again on a new
    // connection when the first closes before any answer, so what it reports after the stop
    // depends on whatever listens on the port by then.
    QTcpSocket held;
    held.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(sim_.httpPort()));
    ASSERT_TRUE(held.waitForConnected(2000));
    // The empty line ends the headers and so completes the request; HTTP/1.1 requires the Host
    // header.
    held.write("GET /test/status/200?hang=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(held.waitForBytesWritten(2000));
    // False can mean a timeout or a closed connection, so the state check that follows is needed
    // to tell them apart.
    EXPECT_FALSE(held.waitForReadyRead(300));
    ASSERT_EQ(held.state(), QAbstractSocket::ConnectedState);  // the request is in and held

    // Ended by itself with exit code 0 within the launcher's bounded wait, not killed.
    EXPECT_TRUE(sim_.stop());

    // The socket may already have noticed the close, and waitForDisconnected returns false on a
    // socket that is not connected.
    if (held.state() != QAbstractSocket::UnconnectedState) {
        EXPECT_TRUE(held.waitForDisconnected(5000));
    }
    EXPECT_TRUE(held.readAll().isEmpty());  // closed without an answer
}

TEST_F(MarketSimTest, FeedPortAcceptsConnections) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(sim_.feedPort()));
    EXPECT_TRUE(socket.waitForConnected(2000));
    // Not a frame of the feed, as it has no "~E~" at its end; such input must not cost the client
    // its connection.
    socket.write("hello");
    EXPECT_TRUE(socket.waitForBytesWritten(2000));
    // Here false is the good result: 200 ms passed without a close.
    EXPECT_FALSE(socket.waitForDisconnected(200));  // held open
}

TEST(MarketSimClock, GetDateFollowsTheClockOption) {
    MarketSim sim;
    ASSERT_TRUE(sim.start({"--clock", "2026-01-05 09:15:00"})) << sim.errorText().toStdString();
    Client client(sim);
    const Answer answer = client.fetch("/api/GetDate.asp");
    ASSERT_EQ(answer.status, 200);
    // The format is day first with a 24-hour clock. Text in any other shape gives an invalid date,
    // which the next check reports together with the answer.
    const QDateTime served = QDateTime::fromString(QString::fromLatin1(answer.body), "dd/MM/yyyy hh:mm:ss");
    ASSERT_TRUE(served.isValid()) << answer.body.toStdString();
    // Both times are read as local time, so the machine's time zone does not enter the difference.
    const qint64 ahead = QDateTime(QDate(2026, 1, 5), QTime(9, 15, 0)).secsTo(served);
    EXPECT_GE(ahead, 0);
    // The clock runs on between the start and the request, so a few seconds ahead is right, while
    // a time before the start never is.
    EXPECT_LE(ahead, 5);
}

TEST(MarketSimLauncher, ReportsASimulatorThatCannotStart) {
    MarketSim sim;
    // The text has the right shape but February has no 30th, so only a check against the calendar
    // can refuse it. The launcher must then return false and keep a reason to show.
    EXPECT_FALSE(sim.start({"--clock", "2026-02-30 09:15:00"}));
    EXPECT_FALSE(sim.errorText().isEmpty());
    EXPECT_FALSE(sim.isRunning());
}

}  // namespace
}  // namespace zentor::test
