#pragma once

// Commands between the program's own processes on one machine: one local server per program, per
// user and per data root, reachable by that user only. A command is one line of text "VERB#ARG"
// (UTF-8, LF-terminated); the server emits every line it receives. The socket lives in the user's
// private run-time folder, so no other user can connect to it, squat its name or remove it.

#include <QObject>
#include <QString>
#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace zentor {

// A received command split at its first "#": the verb in upper case and the argument unchanged.
// A text without "#" names no verb.
struct LinkCommand {
    bool hasVerb = false;
    QString verb;
    QString argument;
};
LinkCommand parseLinkCommand(const QString& command);

// The full socket path of a program's server: "<user run-time folder>/zentor-<program>-<uid>-<key>",
// where the key is a short hash of `scope` (the program's data root), so copies running on different
// data roots do not meet. Where that path is longer than a socket's path may be, the same name in
// the user's private folder "<temporary folder>/zentor-<uid>" (made owner-only), when that is short
// enough; else the long path, on which no server can listen (localServerNameFits tells).
QString localCommandServerName(const QString& programName, const QString& scope);

// The most bytes of a local socket's path (108 with the closing zero).
inline constexpr qsizetype kMostLocalSocketPathBytes = 107;
bool localServerNameFits(const QString& serverName);

class LocalCommandServer : public QObject {
    Q_OBJECT
public:
    // The longest command accepted; a client that sends more without a line end is dropped.
    static constexpr int kMaxLineBytes = 64 * 1024;

    explicit LocalCommandServer(QObject* parent = nullptr);
    ~LocalCommandServer() override;

    // Listens under `serverName` with owner-only access. A socket file left behind by a copy that
    // died is removed first, so the caller must know that no live server owns the name (the
    // single-instance check holds a lock while it decides). False when listening fails.
    bool listen(const QString& serverName);
    void close();
    bool isListening() const;
    QString fullServerName() const;

Q_SIGNALS:
    // One command line, without its line end (a trailing CR is dropped too).
    void commandReceived(const QString& command);

private:
    void acceptPending();
    void readLines(QLocalSocket* socket);

    QLocalServer* server_;
};

enum class LocalSendResult {
    Sent,         // handed over to the server
    NoServer,     // nobody answered under that name within the time-out
    NotDelivered  // a server answered but the command did not get through (or holds a line end)
};

// Sends one command to the server of that name and waits, at most `timeout` in all, until it is
// handed over.
LocalSendResult sendLocalCommand(const QString& serverName, const QString& command,
                                 std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

}  // namespace zentor
