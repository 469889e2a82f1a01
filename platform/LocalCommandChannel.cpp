/*
 * Passes one-line text commands between processes over a local socket, with a listening server
 * object and a blocking one-shot sender. Both ends have to use the same path, which
 * localCommandServerName derives from the program, the user and the scope. The server takes
 * pending connections, cuts their bytes into lines and emits each line as a signal. Nothing is
 * written back, so Sent does not mean that a command was acted on. The line limit is shared: the
 * sender refuses what the server would drop.
 */
#include "platform/LocalCommandChannel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zentor {

// Later "#" signs belong to the argument: "open#a#b" gives the verb OPEN and the argument "a#b".
// "#x" still sets hasVerb, with an empty verb.
LinkCommand parseLinkCommand(const QString& command) {
    LinkCommand result;
    const qsizetype hash = command.indexOf(QLatin1Char('#'));
    if (hash < 0) return result;
    result.hasVerb = true;
    result.verb = command.left(hash).toUpper();
    result.argument = command.mid(hash + 1);
    return result;
}

namespace {

// A folder of this user's alone (made with mode 0700 when missing): an existing one must be a real
// folder owned by the user that nobody else may enter, or another user could reach or squat the
// socket in it.
bool privateFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link fails S_ISDIR instead of being judged by
    // its target. Mode 0750 is refused, as 0750 & 0077 leaves 0050.
    if (::lstat(path.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
}

}  // namespace

bool localServerNameFits(const QString& serverName) {
    // Counted in encoded bytes, since one character of the name may take several bytes in the
    // path.
    return QFile::encodeName(serverName).size() <= kMostLocalSocketPathBytes;
}

QString localCommandServerName(const QString& programName, const QString& scope) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    // The path is cleaned before hashing so that "/data/" and "/data" give one key. Sixteen hex
    // digits keep 64 bits of the hash.
    const QByteArray key =
        QCryptographicHash::hash(QDir::cleanPath(scope).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    const QString uid = QString::number(static_cast<qulonglong>(::getuid()));
    const QString file = QStringLiteral("/zentor-") + programName + QLatin1Char('-') + uid + QLatin1Char('-') +
                         QString::fromLatin1(key);
    const QString name = folder + file;
    if (localServerNameFits(name)) return name;
    // A socket's path holds at most 107 bytes: under a long run-time folder the server could not
    // listen and nothing could reach it. A private folder in the temporary folder is short.
    const QString shortFolder = QDir::tempPath() + QStringLiteral("/zentor-") + uid;
    // The fit is tested first, so the folder is not created when its path would be too long
    // anyway.
    if (localServerNameFits(shortFolder + file) && privateFolder(shortFolder)) return shortFolder + file;
    return name;
}

LocalCommandServer::LocalCommandServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &LocalCommandServer::acceptPending);
}

LocalCommandServer::~LocalCommandServer() { close(); }

bool LocalCommandServer::listen(const QString& serverName) {
    close();
    QLocalServer::removeServer(serverName);
    return server_->listen(serverName);
}

void LocalCommandServer::close() {
    if (server_->isListening()) server_->close();
}

bool LocalCommandServer::isListening() const { return server_->isListening(); }

QString LocalCommandServer::fullServerName() const { return server_->fullServerName(); }

void LocalCommandServer::acceptPending() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLines(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Lines may already be waiting when the connection is taken.
        readLines(socket);
    }
}

void LocalCommandServer::readLines(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        // The extra byte is room for the LF: 65536 bytes of text and their LF still come out
        // whole, and a piece of 65537 bytes without LF is over the limit.
        QByteArray line = socket->readLine(kMaxLineBytes + 1);
        if (!line.endsWith('\n')) {
            socket->abort();  // longer than any command: a misbehaving client
            return;
        }
        line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        Q_EMIT commandReceived(QString::fromUtf8(line));
    }
    if (socket->bytesAvailable() > kMaxLineBytes) socket->abort();
}

LocalSendResult sendLocalCommand(const QString& serverName, const QString& command,
                                 std::chrono::milliseconds timeout) {
    const QByteArray line = command.toUtf8() + '\n';
    const bool oneLine = !command.contains(QLatin1Char('\n')) && !command.contains(QLatin1Char('\r')) &&
                         line.size() <= LocalCommandServer::kMaxLineBytes;

    const QDeadlineTimer deadline(timeout);
    // Each wait gets what is left of one shared time-out: after 500 ms of connecting, 1500 of 2000
    // remain. The floor of 0 matters because Qt takes a negative wait as "no time-out".
    const auto remaining = [&deadline] {
        return static_cast<int>(qMax<qint64>(0, deadline.remainingTime()));
    };
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(remaining())) return LocalSendResult::NoServer;
    // A command with a line end inside would arrive as two commands. It is refused only after
    // connecting, so a missing server is still reported as NoServer.
    if (!oneLine || socket.write(line) != line.size()) return LocalSendResult::NotDelivered;
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remaining())) return LocalSendResult::NotDelivered;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(remaining());
    return LocalSendResult::Sent;
}

}  // namespace zentor
