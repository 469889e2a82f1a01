#pragma once

// One running copy of the program per user and data root. At start a copy asks the local command
// server of its name; when a running copy answers, this copy hands it its command ("raise your
// window") and must end without showing a window; otherwise it becomes the server and reports every
// command later copies send.

#include "platform/LocalCommandChannel.h"

#include <QObject>
#include <QString>
#include <chrono>

namespace zentor {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // What a second copy sends to the running one.
    static QString ShowCommand() { return QStringLiteral("SHOW_ZENTOR_PLATFORM#"); }

    enum class Role {
        First,  // no copy answered: this copy runs (and serves, when listening succeeded)
        Second  // a running copy answered: this copy must end now
    };

    // `serverName` as made by serverNameFor, or any full socket path (tests).
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);

    // The server of this program for the data root: copies on different data roots (--home) are
    // separate programs and do not meet.
    static QString serverNameFor(const QString& programName, const QString& dataRoot);

    // Decides this copy's role; a lock beside the socket makes two copies started together agree.
    // A second copy sends `command` first; when the running copy answered but the command did not
    // get through, this copy ends all the same.
    Role start(const QString& command = ShowCommand(),
               std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

    // True once this copy serves; false when it is the second copy or listening failed (the program
    // then runs without the channel).
    bool isListening() const { return server_.isListening(); }
    const QString& serverName() const { return serverName_; }

Q_SIGNALS:
    // A command line from a later copy, e.g. "SHOW_ZENTOR_PLATFORM#".
    void commandReceived(const QString& command);

private:
    QString serverName_;
    LocalCommandServer server_;
};

}  // namespace zentor
