/*
 * Carries one-line messages over a local socket. LinkServer works from the event loop: each
 * readyRead drains the complete lines, answering requests on the same socket and passing other
 * lines to the execute handler. LinkClient blocks its caller instead, within the time-out given,
 * and keeps one socket between calls. Both sides hold to kMaxLineBytes.
 */
#include "webview/WebViewLink.h"

#include "platform/LocalCommandChannel.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>

namespace zentor::webview {

namespace {

const QString kRequestPrefix = QStringLiteral("Request#");

// The socket waits take a negative time as no limit, so the result never goes below zero.
int remainingMs(const QDeadlineTimer& deadline) {
    return static_cast<int>(qMax<qint64>(0, deadline.remainingTime()));
}

// A line to send: UTF-8 with its line end, or empty when the text cannot travel as one line.
QByteArray wireLine(const QString& text) {
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) return {};
    QByteArray line = text.toUtf8() + '\n';
    // The limit counts UTF-8 bytes with the line end, which leaves 65535 bytes for the text; a
    // two-byte letter counts twice.
    return line.size() <= kMaxLineBytes ? line : QByteArray();
}

bool writeAll(QLocalSocket& socket, const QByteArray& line, const QDeadlineTimer& deadline) {
    // An empty line is wireLine's refusal, since even an empty text yields a line end.
    if (line.isEmpty() || socket.write(line) != line.size()) return false;
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMs(deadline))) return false;
    }
    return true;
}

}  // namespace

QString HostServerName(const QString& dataRoot) {
    return localCommandServerName(QString::fromLatin1(kHostProgramName), dataRoot);
}

LinkServer::LinkServer(ExecuteHandler execute, ItemReader item, QObject* parent)
    : QObject(parent), execute_(std::move(execute)), item_(std::move(item)), server_(new QLocalServer(this)) {
    // Access options apply when the server starts listening, so they are set before listen().
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &LinkServer::acceptPending);
}

LinkServer::~LinkServer() {
    if (server_->isListening()) server_->close();
}

LinkServer::ListenResult LinkServer::listen(const QString& serverName) {
    // The probe has to come before removeServer, which could otherwise take the socket away from a
    // running host.
    if (LinkClient::HostAnswers(serverName, std::chrono::milliseconds(500)))
        return ListenResult::AlreadyServed;
    QLocalServer::removeServer(serverName);
    return server_->listen(serverName) ? ListenResult::Listening : ListenResult::Failed;
}

bool LinkServer::isListening() const { return server_->isListening(); }

void LinkServer::acceptPending() {
    // One newConnection signal can stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLines(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Data may have arrived before readyRead was connected; without this call it would wait
        // for the next signal.
        readLines(socket);
    }
}

void LinkServer::readLines(QLocalSocket* socket) {
    // An unfinished line stays in the socket's buffer until more data completes it.
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine(kMaxLineBytes + 1);
        // A line cut at the size cap has no line end, and its remainder would be read as a new
        // message, so the connection is ended.
        if (!line.endsWith('\n')) {
            socket->abort();
            return;
        }
        line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(kRequestPrefix)) {
            // Without a reader, or for an empty item, an empty line still goes back, so the client
            // does not wait in vain.
            QString answer = item_ ? item_(text.mid(kRequestPrefix.size())) : QString();
            // An answer is one line: a line end inside it would split it in two.
            answer.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
            socket->write(answer.toUtf8() + '\n');
        } else if (execute_) {
            execute_(text);
        }
    }
    if (socket->bytesAvailable() > kMaxLineBytes) socket->abort();
}

LinkClient::LinkClient() = default;

LinkClient::~LinkClient() { Unlink(); }

bool LinkClient::HostAnswers(const QString& serverName, std::chrono::milliseconds timeout) {
    QLocalSocket probe;
    probe.connectToServer(serverName);
    const bool answered = probe.waitForConnected(static_cast<int>(timeout.count()));
    probe.abort();
    return answered;
}

bool LinkClient::Link(const QString& serverName, std::chrono::milliseconds timeout) {
    Unlink();
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(serverName);
    if (!socket->waitForConnected(static_cast<int>(timeout.count()))) return false;
    // The socket is stored once connected; after a failed attempt the client is unlinked, as the
    // previous link was already dropped.
    socket_ = std::move(socket);
    return true;
}

bool LinkClient::IsLinked() const { return socket_ && socket_->state() == QLocalSocket::ConnectedState; }

void LinkClient::Unlink() {
    if (socket_) socket_->abort();
    socket_.reset();
}

bool LinkClient::Execute(const QString& command, std::chrono::milliseconds timeout) {
    if (!IsLinked()) return false;
    // True means the bytes were written to the socket, not that the host has run the command.
    return writeAll(*socket_, wireLine(command), QDeadlineTimer(timeout));
}

std::optional<QString> LinkClient::Request(const QString& item, std::chrono::milliseconds timeout) {
    if (!IsLinked()) return std::nullopt;
    const QDeadlineTimer deadline(timeout);
    // Nothing is expected before the answer: anything already waiting is stale.
    socket_->readAll();
    // An item that cannot travel as one line fails here too and drops the link.
    if (!writeAll(*socket_, wireLine(kRequestPrefix + item), deadline)) {
        Unlink();
        return std::nullopt;
    }
    while (!socket_->canReadLine()) {
        // The deadline began before the write, so time spent sending shortens the wait for the
        // answer.
        if (socket_->bytesAvailable() > kMaxLineBytes || !socket_->waitForReadyRead(remainingMs(deadline))) {
            Unlink();
            return std::nullopt;
        }
    }
    QByteArray line = socket_->readLine(kMaxLineBytes + 1);
    line.chop(1);
    return QString::fromUtf8(line);
}

}  // namespace zentor::webview
