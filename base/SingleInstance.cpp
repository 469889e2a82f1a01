#include "base/SingleInstance.h"

#include <QLockFile>

namespace zentor {

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {
    connect(&server_, &LocalCommandServer::commandReceived, this, &SingleInstance::commandReceived);
}

QString SingleInstance::serverNameFor(const QString& programName, const QString& dataRoot) {
    return localCommandServerName(programName, dataRoot);
}

SingleInstance::Role SingleInstance::start(const QString& command, std::chrono::milliseconds timeout) {
    // Without the lock two copies started at once could both find no server and both listen, the
    // second removing the first one's socket. A lock that cannot be had in time is not fatal: the
    // copy decides alone.
    QLockFile lock(serverName_ + QStringLiteral(".lock"));
    lock.tryLock(static_cast<int>(timeout.count()));

    if (sendLocalCommand(serverName_, command, timeout) != LocalSendResult::NoServer) return Role::Second;
    server_.listen(serverName_);
    return Role::First;
}

}  // namespace zentor
