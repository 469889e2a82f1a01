#pragma once

// The main window's tray icon: Open, the web site, About and Exit in its menu, the product name as
// its tip and the main window's small icon; a double-click or Open brings the main window back and
// a right-button press shows the menu. The main window keeps one for its whole run (created while
// it loads, dropped at shutdown, which removes the icon).

#include "shell/frmSysTray.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace zentor {

class MainTray : public QObject {
    Q_OBJECT
public:
    struct Identity {
        QString appName;      // AppName (identity 101)
        QString productName;  // ProductName (identity 102)
        QString webSite;      // the vendor's web site without "http://" (identity 103)
    };

    // What the menu starts that lives elsewhere. A missing callback does nothing; a missing
    // openAddress opens the address with MdlCommFunction::ShellOpenMaximized.
    struct Callbacks {
        std::function<void()> about;  // shows the about window modeless, owned by the main window
        std::function<void()> exit;   // the main window's quit request (Form_Unload with 0)
        std::function<void(const QString&)> openAddress;
    };

    // Fills the tray's menu (which loads the tray and adds the icon), then sets the tip and the icon.
    MainTray(QWidget& window, Identity identity, Callbacks callbacks, QObject* parent = nullptr);
    ~MainTray() override;

    frmSysTray& tray() { return *tray_; }

    // The handlers of the tray's events.
    void MenuClick(int index, const QString& key);
    void SysTrayDoubleClick(int button);
    void SysTrayMouseDown(int button);

    // The window's 16-pixel icon: member 0 of its image array `imgIcon`, else the "ICON3_16"
    // picture.
    static QIcon SmallIcon(const QWidget& window);

private:
    void openWindow();

    QWidget& window_;
    Identity identity_;
    Callbacks callbacks_;
    std::unique_ptr<frmSysTray> tray_;
};

}  // namespace zentor
