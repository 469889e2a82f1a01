/*
 * Checks a transfer object over loopback connections: how login data answers a 401, how the status
 * line and headers are read back, where a redirect ends, and which addresses are taken. The tests
 * that send a request get a Transfer from a TransferControls on their own stack and call Prepare
 * before starting it. The request then runs either through OpenURL, which hands back the body as
 * text, or through Execute and a loop that pumps events until StillExecuting turns false. Only
 * after that loop are the header and body read.
 */
#include "components/requests/http/TransferControls.h"

#include "tests/components/requests/http/TransferTestSupport.h"
#include "tests/support/MarketSim.h"

#include <gtest/gtest.h>
#include <QTcpServer>
#include <QTcpSocket>

namespace zentor {
namespace {

// Answers 401 with a Basic challenge until a request carries the expected Authorization header,
// then 200 with that header's value as the body. Runs on the test's thread, served by the pump.
class ChallengingServer {
public:
    explicit ChallengingServer(QByteArray expected) : expected_(std::move(expected)) {
        // Port 0 lets the system pick a free port, so base() can name the address only after this
        // call.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One newConnection signal can stand for several waiting sockets, so the queue is
            // emptied until it yields null.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                // deleteLater puts the deletion off until control is back in the event loop, so
                // the socket is not destroyed inside its own signal.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    int requests() const { return requests_; }

private:
    // A request may arrive in several pieces. The bytes are gathered per socket, and a request is
    // counted and answered only once the blank line that ends its headers is there.
    void answer(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        ++requests_;
        QByteArray authorization;
        // Splitting at LF leaves a CR at the end of each line; trimmed() drops it along with the
        // space after the colon. The name and its colon are 14 characters long, hence mid(14).
        for (const QByteArray& line : buffer.left(end).split('\n')) {
            if (line.toLower().startsWith("authorization:")) authorization = line.mid(14).trimmed();
        }
        // The connection stays open after the reply, so the next request on the same socket must
        // start with an empty buffer.
        buffer.clear();
        const bool accepted = authorization == expected_;
        const QByteArray body = accepted ? authorization : QByteArray("who are you");
        // Since the connection is not closed, Content-Length is what tells the client where the
        // body ends.
        socket->write(
            (accepted
                 ? QByteArray("HTTP/1.1 200 OK\r\n")
                 : QByteArray("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"zentor\"\r\n")) +
            "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    QByteArray expected_;
    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    int requests_ = 0;
};

TEST(TransferTest, CredentialsAnswerTheServersChallengeOnce) {
    const QByteArray expected = "Basic " + QByteArray("trader:s3cret").toBase64();
    struct Case {
        const char* password;
        const char* status;
        QByteArray body;
    };
    const Case cases[] = {{"s3cret", "HTTP/1.1 200 OK\r\n", expected},
                          {"wrong", "HTTP/1.1 401 Unauthorized\r\n", "who are you"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.password);
        ChallengingServer server(expected);
        TransferControls controls;
        Transfer& t = controls.Inet_ReqQuickGetStr();
        t.Prepare(TransferLogin{QStringLiteral("trader"), QString::fromLatin1(k.password), 0, QString()},
                  server.base() + QStringLiteral("/private"), 5);

        // In the refused case the body of the 401 answer still comes back as the result: "who are
        // you".
        EXPECT_EQ(t.OpenURL(), QString::fromLatin1(k.body));
        EXPECT_TRUE(t.GetHeader().startsWith(QString::fromLatin1(k.status)));
        // The refused credentials are not offered again and again.
        EXPECT_LE(server.requests(), 2);
    }
}

TEST(TransferTest, HeaderTextStartsWithTheStatusLineAndNamesHeadersWithoutCase) {
    test::MarketSim sim;
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    TransferControls controls;
    Transfer& t = controls.Inet_ReqDownloadFile();
    t.Prepare(TransferLogin{},
              sim.httpBase() + QStringLiteral("/test/status/503?body=busy&header=X-Zentor:abc"), 5);

    const Transfer::Ticket ticket = t.Execute();
    while (t.StillExecuting()) controls.pump().pump(5);
    ASSERT_TRUE(t.IsCurrent(ticket));
    EXPECT_TRUE(t.GetHeader().startsWith(QStringLiteral("HTTP/1.1 503 Service Unavailable\r\n")));
    EXPECT_EQ(transferStatusCode(t.GetHeader()), 503);
    EXPECT_EQ(t.GetHeader(QStringLiteral("x-zentor")), QStringLiteral("abc"));
    EXPECT_EQ(t.GetHeader(QStringLiteral("CONTENT-LENGTH")), QStringLiteral("4"));
    EXPECT_EQ(t.GetHeader(QStringLiteral("X-Missing")), QString());
    // Each call takes bytes off the front of the body: of the four bytes "busy", 3 come first,
    // then the 1 left over, then an empty array.
    EXPECT_EQ(t.GetChunk(3), QByteArray("bus"));
    EXPECT_EQ(t.GetChunk(3), QByteArray("y"));
    EXPECT_EQ(t.GetChunk(3), QByteArray());
}

TEST(TransferTest, RedirectsAreFollowedToTheAnswerThatCounts) {
    test::MarketSim sim;
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    TransferControls controls;
    Transfer& t = controls.Inet_ReqDownloadFile();
    // The "?" and "=" inside the Location value are escaped as %3F and %3D so that they do not
    // count as part of the outer query. Unescaped, the target reads /test/status/200?body=final.
    t.Prepare(
        TransferLogin{},
        sim.httpBase() +
            QStringLiteral("/test/status/302?body=moved&header=Location:/test/status/200%3Fbody%3Dfinal"),
        5);

    t.Execute();
    while (t.StillExecuting()) controls.pump().pump(5);
    // Status and body both belong to the second answer; neither the 302 nor its body "moved" shows
    // through.
    EXPECT_EQ(transferStatusCode(t.GetHeader()), 200);
    EXPECT_EQ(t.GetChunk(100), QByteArray("final"));
}

TEST(TransferTest, RefusesAddressesThatAreNotWebAddresses) {
    TransferControls controls;
    Transfer& t = controls.Inet_ReqDownloadURL();
    for (const char* url : {"", "/api/GetDate.asp", "ftp://127.0.0.1/x", "http://", "127.0.0.1:80/x"}) {
        // A good address goes in first, so the empty result shows that a refused address clears
        // the old one instead of leaving it in place.
        t.setURL(QStringLiteral("http://127.0.0.1/ok"));
        t.setURL(QString::fromLatin1(url));
        EXPECT_EQ(t.URL(), QString()) << url;
    }
    t.setURL(QStringLiteral("https://127.0.0.1:8443/x?y=1"));
    EXPECT_EQ(t.URL(), QStringLiteral("https://127.0.0.1:8443/x?y=1"));
    EXPECT_EQ(t.RemotePort(), 8443);
}

}  // namespace
}  // namespace zentor
