/*
 * Replaces or extends files and tests paths, reporting a failure as false without its reason.
 */
#include "platform/FileIo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zentor::fileio {

bool writeAtomically(const QString& path, const QByteArray& content, Access access) {
    QSaveFile file(path);
    // If no temporary file can be made, the open fails; the target is not overwritten in place,
    // where a crash could leave it half written.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Narrowed before the write, since otherwise the content could lie in the temporary file under
    // wider permissions.
    if (access == Access::OwnerOnly) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) return false;
    if (access == Access::OwnerOnly)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool append(const QString& path, const QByteArray& content) {
    if (path.isEmpty()) return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    const bool ok = file.write(content) == content.size();
    // Closing flushes buffered bytes, so the error is read after it to catch a late write failure.
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

bool fileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool folderExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

}  // namespace zentor::fileio
