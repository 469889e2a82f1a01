/*
 * Puts the main window's tray icon on the desktop and turns its events into actions. The
 * constructor fills the menu, sets tip and picture, and connects the tray's signals last. Menu
 * choices arrive in MenuClick as a text key; a double-click takes the same route with the key
 * "open", so both restore the window through one path.
 */
#include "shell/MainTray.h"

#include "base/MdlWhiteLable.h"
#include "shell/WindowHelpers.h"

#include <QLabel>
#include <QPixmap>
#include <QVariant>
#include <exception>

// The pictures live in this static library; Qt's resource initialiser has to be called from the
// global namespace.
static void initTrayPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace zentor {

MainTray::MainTray(QWidget& window, Identity identity, Callbacks callbacks, QObject* parent)
    : QObject(parent),
      window_(window),
      identity_(std::move(identity)),
      callbacks_(std::move(callbacks)),
      tray_(std::make_unique<frmSysTray>()) {
    frmSysTray& tray = *tray_;
    // The names come from identity_, not from the parameter, whose strings have already been moved
    // out. The keys given here must match those MenuClick compares, letter case included.
    tray.AddMenuItem(QStringLiteral("&Open ") + identity_.appName, QStringLiteral("open"), true);
    tray.AddMenuItem(QStringLiteral("-"), QString(), false);
    tray.AddMenuItem(identity_.appName + QStringLiteral(" on the &Web"), QStringLiteral("Website"), false);
    tray.AddMenuItem(QStringLiteral("&About..."), QStringLiteral("About"), false);
    tray.AddMenuItem(QStringLiteral("-"), QString(), false);
    tray.AddMenuItem(QStringLiteral("&Exit"), QStringLiteral("Exit"), false);
    tray.setToolTip(identity_.productName + QStringLiteral("!"));
    tray.setIconHandle(tray.RegisterIcon(SmallIcon(window_)));

    connect(&tray, &frmSysTray::MenuClick, this, &MainTray::MenuClick);
    connect(&tray, &frmSysTray::SysTrayDoubleClick, this, &MainTray::SysTrayDoubleClick);
    connect(&tray, &frmSysTray::SysTrayMouseDown, this, &MainTray::SysTrayMouseDown);
}

MainTray::~MainTray() = default;

QIcon MainTray::SmallIcon(const QWidget& window) {
    for (const QLabel* image : window.findChildren<QLabel*>(QStringLiteral("imgIcon"))) {
        const QVariant index = image->property("index");
        // A label without the property gives an invalid QVariant, whose toInt() is also 0; the
        // isValid() test stops it from passing as member 0.
        if (index.isValid() && index.toInt() == 0 && !image->pixmap().isNull()) return QIcon(image->pixmap());
    }
    // The resources must be registered before the path below is read, or the pixmap would be null.
    initTrayPictureResources();
    return QIcon(QPixmap(MdlWhiteLable::PictureResourcePath(u"ICON3_16")));
}

void MainTray::openWindow() {
    // Clears the minimized bit and sets the maximized one, leaving other state bits alone. A
    // window that was at normal size therefore also comes back maximized.
    window_.setWindowState((window_.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    window_.show();
    window_.raise();
    window_.activateWindow();
}

void MainTray::MenuClick(int /*index*/, const QString& key) {
    // The menu's commands run from the desktop's notifications: a failing command is skipped.
    try {
        // Keys are compared exactly; the empty key of the "-" entries matches no branch.
        if (key == QStringLiteral("open")) {
            openWindow();
        } else if (key == QStringLiteral("Website")) {
            const QString address = QStringLiteral("http://") + identity_.webSite;
            if (callbacks_.openAddress) {
                callbacks_.openAddress(address);
            } else {
                MdlCommFunction::ShellOpenMaximized(address);
            }
        } else if (key == QStringLiteral("About")) {
            if (callbacks_.about) callbacks_.about();
        } else if (key == QStringLiteral("Exit")) {
            if (callbacks_.exit) callbacks_.exit();
        }
    } catch (const std::exception&) {
    }
}

void MainTray::SysTrayDoubleClick(int /*button*/) { MenuClick(0, QStringLiteral("open")); }

void MainTray::SysTrayMouseDown(int button) {
    if (button == systray::kRightButton) tray_->ShowMenu();
}

}  // namespace zentor
