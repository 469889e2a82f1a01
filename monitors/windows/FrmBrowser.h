#pragma once

// The docked web browser ("Browser"): Qt WebEngine's view `brwWebBrowser` under a bar `PicBox`
// with the toolbar `ToolBar` (Back, Forward, Stop, Refresh, Home), the address list `cboAddress`
// (each visited address once, the most recent first) and the go button `Cmdgo`; `timTimer` runs
// from the start of a navigation until the page has loaded or Stop. A browser that cannot start, or
// whose page process ends, says so in the pane (`lblBrowserFault`); the program goes on.

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolBar;
class QWebEngineView;

namespace zentor {

class FrmBrowser : public QWidget {
    Q_OBJECT
public:
    static QString WindowName() { return QStringLiteral("FrmBrowser"); }

    // `startingAddress`: opened at load when not empty (StartingAddress).
    explicit FrmBrowser(const QString& startingAddress = {}, QWidget* parent = nullptr);
    ~FrmBrowser() override;

    // The Home button's page: the browser component has none of its own.
    static inline const QUrl kHomePage = QUrl(QStringLiteral("about:blank"));

    // Readies `window`, the main window that docks the browser, to hold its page; to be called
    // before the window is first shown. A page draws through OpenGL, and Qt moves a window that did
    // not start out so onto it only by rebuilding it: at the first Go the main window would get a new
    // window id and every dock would be hidden and shown again, in another order. Nothing is done
    // where the web engine cannot start (no page is ever made) or once the window exists on screen.
    static void PrepareHostWindow(QWidget& window);

    // Go: navigates to the address list's text as typed (not while the list is being rewritten).
    void Go();
    // The toolbar's buttons by key: "Back", "Forward", "Stop", "Refresh", "Home".
    void ToolbarButton(const QString& key);
    // After a navigation completed at `address`: the list puts it on top, once.
    void NavigationComplete(const QString& address);
    void timTimer_Timer();

    QComboBox& addressList() { return *address_; }
    QTimer& timer() { return *timer_; }
    // The browser control, made at the first navigation; null when the web engine cannot start in
    // this process (the pane then shows why).
    QWebEngineView* browser();
    bool hasBrowser() const { return browser_ != nullptr; }
    // What the pane shows of a browser that failed; empty while none did.
    QString faultText() const;

    // The check mark of the main window's "&Browser".
    std::function<void(bool checked)> setMenuCheck;
    void FDPane1_OnShown();
    void FDPane1_OnHidden();

protected:
    void showFault(const QString& text);
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* bar_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLabel* label_ = nullptr;
    QComboBox* address_ = nullptr;
    QPushButton* go_ = nullptr;
    QWebEngineView* browser_ = nullptr;
    QLabel* fault_ = nullptr;
    QTimer* timer_ = nullptr;
    bool AddressListUpdating = false;
    bool loading_ = false;
};

}  // namespace zentor
