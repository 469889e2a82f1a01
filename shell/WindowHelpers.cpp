#include "shell/WindowHelpers.h"

#include "base/ClsRegistry.h"
#include "base/MdlSystemInfo.h"
#include "base/MdlWhiteLable.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QUrl>
#include <QWidget>

// The pictures live in this static library; Qt's resource initialiser has to be called from the
// global namespace.
static void initPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace zentor {

namespace {

QWidget* findWindowByName(const QString& upperName) {
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->objectName().toUpper() == upperName) return w;
    }
    return nullptr;
}

QLabel* findImage(QWidget* window, const QString& control, int index) {
    for (QLabel* label : window->findChildren<QLabel*>(control)) {
        const QVariant idx = label->property("index");
        if (index < 0 || (idx.isValid() && idx.toInt() == index)) return label;
    }
    return nullptr;
}

}  // namespace

namespace MdlWhiteLable {

void LoadFormPictures(QString& windowName) {
    initPictureResources();
    windowName = windowName.toUpper();
    const auto pictures = PicturesFor(windowName);
    if (pictures.empty()) return;
    QWidget* window = findWindowByName(windowName);
    if (!window) return;
    for (const PictureAssignment& p : pictures) {
        const QPixmap pixmap(PictureResourcePath(p.resource));
        if (pixmap.isNull()) continue;
        if (p.target == PictureTarget::WindowIcon) {
            window->setWindowIcon(QIcon(pixmap));
        } else if (QLabel* label = findImage(window, p.control, p.index)) {
            label->setPixmap(pixmap);
        }
    }
}

}  // namespace MdlWhiteLable

namespace MdlTopmostWindow {

void SetTopMost(QWidget* window, bool topMost) {
    if (!window) return;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topMost) return;
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);  // hides a shown window
    window->setGeometry(geometry);
    if (visible) window->show();
}

}  // namespace MdlTopmostWindow

namespace Main {

void ShowLoginWindow(QWidget* splash, QWidget* login, QWidget* mainWindow) {
    if (splash) {
        MdlTopmostWindow::SetTopMost(splash, false);
        splash->hide();
    }
    if (!login) return;
    if (mainWindow && login->parentWidget() != mainWindow) {
        login->setParent(mainWindow, login->windowFlags() | Qt::Window);
    }
    login->setWindowModality(Qt::NonModal);
    login->show();
    login->raise();
}

}  // namespace Main

namespace MdlCommFunction {

void ShellOpen(const QString& target) { QDesktopServices::openUrl(QUrl::fromUserInput(target)); }

void ShellOpenMaximized(const QString& target) { ShellOpen(target); }

}  // namespace MdlCommFunction

}  // namespace zentor

namespace zentor::MdlSystemInfo {

void ShowSystemInformation(ClsRegistry& registry, const QString& messageTitle) {
    if (const auto tool = FindSystemInformationTool(registry)) {
        if (QProcess::startDetached(*tool, {})) return;
    }
    QMessageBox::information(QApplication::activeWindow(), messageTitle,
                             QStringLiteral("System Information Is Unavailable At This Time"));
}

}  // namespace zentor::MdlSystemInfo
