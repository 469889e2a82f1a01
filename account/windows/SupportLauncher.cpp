#include "account/windows/SupportLauncher.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QUrl>

namespace zentor {

bool DesktopLauncher::OpenDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopLauncher::StartProgram(const QString& path) {
    // A downloaded file arrives without the owner's execute permission.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return QProcess::startDetached(path, {});
}

}  // namespace zentor
