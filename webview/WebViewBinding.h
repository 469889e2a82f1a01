#pragma once

// Everything of the host that talks to the embedded browser (Qt WebEngine): creating the browser's
// profile (its environment) and view inside the window's view panel, navigating, reading the
// current page address, fitting the browser to the panel and releasing it at close. Creation is
// done in the two steps the browser runtime is known by, each run from the event loop, so that the
// window is up and takes commands before the browser exists; nothing calls into a browser that
// does not exist yet.

#include <QPointer>
#include <QString>
#include <functional>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace zentor::webview {

struct BrowserBinding {
    // A message box of the binding: caption and text (the title is the application's unless given).
    using ShowMessage = std::function<void(const QString& caption, const QString& text)>;

    QWidget* viewPanel = nullptr;  // PicWv: the browser's parent; its client area is the browser's bounds
    QString userDataFolder;        // the browser profile's folder, "<program folder>/userdata/"
    QString startAddress;          // opened unchanged as soon as the browser exists
    ShowMessage showMessage;

    QPointer<QWebEngineProfile> BrowserEnvironment;
    QPointer<QWebEngineView> BrowserController;
    QPointer<QWebEnginePage> BrowserView;
    bool WebViewReady = false;

    // A navigation asked for before the browser existed; made once it exists.
    QString pendingAddress;
    bool navigationPending = false;
    // Set while a creation step is queued; cleared by the release so a late step does nothing.
    bool creationAlive = false;
};

// Starts the creation: the profile in the user data folder, then (from the event loop) the
// environment and controller steps. False, after the message "Failed to create Edge environment",
// when the profile's folder cannot be made.
bool CreateWebView(BrowserBinding& binding);

namespace ClassA {
// The environment step: requests the view (controller) from the event loop.
void EnvironmentCompleted(BrowserBinding& binding, QWebEngineProfile* environment);
// Drops the reference to the pending environment step.
void ReleaseHandler(BrowserBinding& binding);
}  // namespace ClassA

namespace ClassB {
// The controller step: keeps the view, fits it, opens the start page unchanged.
void ControllerCompleted(BrowserBinding& binding, QWebEngineView* controller);
// Drops the view, its page and the profile, in that order.
void ReleaseWebView(BrowserBinding& binding);
}  // namespace ClassB

namespace comman {
// Navigates with the scheme rule (NavigationAddress); an address the browser cannot take is
// dropped without a message. Before the browser exists the address is kept for it.
void NavigateTo(BrowserBinding& binding, const QString& address);
// The current page's address, whole; empty while the browser does not exist.
QString GetCurrentURL(const BrowserBinding& binding);
// Puts the window in the topmost band or takes it out, without moving or sizing it.
void SetTopMost(QWidget* window, bool on);
}  // namespace comman

namespace mdlwv {
// Sets the browser's bounds to the view panel's client area (inside its border).
void ResizeWebView(BrowserBinding& binding);
}  // namespace mdlwv

}  // namespace zentor::webview
