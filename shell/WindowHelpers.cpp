/*
 * Acts on top-level windows and on the desktop for the rest of the shell. Pictures are looked up
 * by window name and set on the window or its labels; other helpers switch the topmost flag, bring
 * up the login window, show a message box wide enough for its title, and open targets or the
 * system-information tool. The functions keep no state between calls, but several depend on the
 * order of their Qt calls, because changing a window's flags or parent hides it.
 */
#include "shell/WindowHelpers.h"

#include "base/ClsRegistry.h"
#include "base/MdlSystemInfo.h"
#include "base/MdlWhiteLable.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QSpacerItem>
#include <QStyle>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QUrl>
#include <QWidget>
#include <algorithm>

// The pictures live in this static library; Qt's resource initialiser has to be called from the
// global namespace.
static void initPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace zentor {

namespace {

// The name must already be in upper case, since only the widget's side is converted here.
QWidget* findWindowByName(const QString& upperName) {
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->objectName().toUpper() == upperName) return w;
    }
    return nullptr;
}

// A negative index takes the first label of that name. Otherwise the label's "index" property must
// be set and equal: for index 2, a label without the property is passed over.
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
    // Registers the resources before a picture is loaded from them; otherwise the pixmaps would be
    // null and each would be skipped below.
    initPictureResources();
    // Converted before both lookups, so the caller's text is changed even when no picture or
    // window is found.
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
    // Leaves early when nothing would change, which spares a visible window from being hidden and
    // shown again.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topMost) return;
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);  // hides a shown window
    window->setGeometry(geometry);
    // A window that was hidden before the call stays hidden.
    if (visible) window->show();
}

}  // namespace MdlTopmostWindow

namespace Main {

void ShowLoginWindow(QWidget* splash, QWidget* login, QWidget* mainWindow) {
    if (splash) {
        // The order matters: SetTopMost shows a visible window again after changing its flag, so
        // hiding the splash first and clearing the flag later would need a different check.
        MdlTopmostWindow::SetTopMost(splash, false);
        splash->hide();
    }
    if (!login) return;
    if (mainWindow && login->parentWidget() != mainWindow) {
        // Qt::Window keeps the login a window of its own instead of a child drawn inside the main
        // window. The new parent also deletes it on its own destruction, and setParent leaves it
        // hidden until the show below.
        login->setParent(mainWindow, login->windowFlags() | Qt::Window);
    }
    // Set before the show, because Qt ignores a change of modality while a window is visible.
    login->setWindowModality(Qt::NonModal);
    login->show();
    login->raise();
}

}  // namespace Main

namespace MdlMessageBox {

QMessageBox::StandardButton Show(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title, text, buttons, owner);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    QFont face = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    face.setBold(true);
    const QFontMetrics metrics(face);
    // The icon and three buttons, each about as wide as the bar is high, and the gaps between.
    const int bar = std::max(box.style()->pixelMetric(QStyle::PM_TitleBarHeight), metrics.height() + 10);
    // With a title 300 pixels wide, a style bar height of 24 and a font height of 20, bar is
    // max(24, 30) = 30 and the width is 300 + 5 * 30 = 450.
    const int titleWidth = metrics.horizontalAdvance(title) + 5 * bar;
    // The message box takes its size from its layout, so the width is demanded by a spacer of no
    // height in a new last row across all columns. With another kind of layout the box opens
    // unwidened.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(),
                      0, 1, grid->columnCount());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace MdlMessageBox

namespace MdlCommFunction {

// fromUserInput accepts what a person would type: an absolute path becomes a file URL and a bare
// host name a web address.
void ShellOpen(const QString& target) { QDesktopServices::openUrl(QUrl::fromUserInput(target)); }

void ShellOpenMaximized(const QString& target) { ShellOpen(target); }

}  // namespace MdlCommFunction

}  // namespace zentor

namespace zentor::MdlSystemInfo {

void ShowSystemInformation(ClsRegistry& registry, const QString& messageTitle) {
    if (const auto tool = FindSystemInformationTool(registry)) {
        // Only a successful start returns here; a missing tool and a failed start both go on to
        // the message.
        if (QProcess::startDetached(*tool, {})) return;
    }
    QMessageBox::information(QApplication::activeWindow(), messageTitle,
                             QStringLiteral("System Information Is Unavailable At This Time"));
}

}  // namespace zentor::MdlSystemInfo
