/*
 * Builds the browser in a chain of zero-delay timers: CreateWebView makes the profile,
 * EnvironmentCompleted the view and page, and ControllerCompleted stores them, sets WebViewReady
 * and loads the first address. All state lives in the caller's BrowserBinding, which the timers
 * hold by reference, so it must outlive the panel's queued steps. WebViewReady is the gate that
 * navigation, address reading and resizing test first.
 */
#include "webview/WebViewBinding.h"

#include "webview/HostCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <exception>

namespace zentor::webview {

namespace {

void tell(const BrowserBinding& binding, const QString& caption, const QString& text) {
    if (binding.showMessage) binding.showMessage(caption, text);
}

}  // namespace

bool CreateWebView(BrowserBinding& binding) {
    // mkpath also succeeds for a folder that already exists, so whether it can be written to is
    // tested separately.
    if (binding.viewPanel == nullptr || !QDir().mkpath(binding.userDataFolder) ||
        !QFileInfo(binding.userDataFolder).isWritable()) {
        tell(binding, QStringLiteral("Error"), QStringLiteral("Failed to create Edge environment"));
        return false;
    }
    auto* environment = new QWebEngineProfile(QStringLiteral("userdata"), binding.viewPanel);
    environment->setPersistentStoragePath(binding.userDataFolder);
    // The name is appended as it stands, so the folder must end in a slash for the cache to land
    // inside it.
    environment->setCachePath(binding.userDataFolder + QStringLiteral("cache"));
    binding.creationAlive = true;
    QPointer<QWebEngineProfile> created(environment);
    // The panel is the timer's context, so destroying it cancels the step; the QPointer turns null
    // if the profile goes first.
    QTimer::singleShot(0, binding.viewPanel, [&binding, created] {
        if (binding.creationAlive) ClassA::EnvironmentCompleted(binding, created.data());
    });
    return true;
}

namespace ClassA {

void EnvironmentCompleted(BrowserBinding& binding, QWebEngineProfile* environment) {
    // Without an environment there is nothing to ask: the host stays without a browser.
    if (environment == nullptr) return;
    try {
        binding.BrowserEnvironment = environment;
        auto* controller = new QWebEngineView(binding.viewPanel);
        // The page is built on this profile rather than the default one, and the view as its
        // parent deletes it.
        controller->setPage(new QWebEnginePage(environment, controller));
        QPointer<QWebEngineView> created(controller);
        QTimer::singleShot(0, binding.viewPanel, [&binding, created] {
            if (binding.creationAlive) ClassB::ControllerCompleted(binding, created.data());
        });
    } catch (const std::exception& error) {
        tell(binding, QString(),
             QStringLiteral("err-ICoreWebView2Environment ,ID=") + QStringLiteral("0") +
                 QStringLiteral(",ERR:") + QString::fromLocal8Bit(error.what()));
    }
}

// The queued timer still fires after this, but finds the flag cleared and returns.
void ReleaseHandler(BrowserBinding& binding) { binding.creationAlive = false; }

}  // namespace ClassA

namespace ClassB {

void ControllerCompleted(BrowserBinding& binding, QWebEngineView* controller) {
    if (controller == nullptr) {
        tell(binding, QString(), QStringLiteral("RUN ON IDE HAVE ERR HERE"));
        return;
    }
    try {
        binding.BrowserController = controller;
        binding.BrowserView = controller->page();
        if (binding.BrowserView.isNull()) return;
        // Must be set before the calls below: ResizeWebView would return at once, and NavigateTo
        // would queue the address again.
        binding.WebViewReady = true;
        controller->show();
        mdlwv::ResizeWebView(binding);
        controller->setUrl(QUrl(binding.startAddress));
        // An address asked for during creation replaces the start page just requested.
        if (binding.navigationPending) {
            binding.navigationPending = false;
            comman::NavigateTo(binding, binding.pendingAddress);
        }
    } catch (const std::exception& error) {
        tell(binding, QString(), QStringLiteral("Error: ") + QString::fromLocal8Bit(error.what()));
    }
}

// The flags fall first, so nothing uses the browser while it is torn down. A second call is
// harmless, because the pointers are null by then and deleting null does nothing.
void ReleaseWebView(BrowserBinding& binding) {
    binding.WebViewReady = false;
    binding.creationAlive = false;
    binding.BrowserView = nullptr;
    // The page belongs to the view and must be gone before its profile.
    delete binding.BrowserController.data();
    binding.BrowserController = nullptr;
    delete binding.BrowserEnvironment.data();
    binding.BrowserEnvironment = nullptr;
}

}  // namespace ClassB

namespace comman {

void NavigateTo(BrowserBinding& binding, const QString& address) {
    if (!binding.WebViewReady || binding.BrowserController.isNull()) {
        // One address is held, so a later request before the browser is ready overwrites an
        // earlier one.
        binding.pendingAddress = address;
        binding.navigationPending = true;
        return;
    }
    const QUrl url(NavigationAddress(address));
    if (!url.isValid()) return;
    binding.BrowserController->setUrl(url);
}

QString GetCurrentURL(const BrowserBinding& binding) {
    if (!binding.WebViewReady || binding.BrowserView.isNull()) return {};
    return binding.BrowserView->url().toString(QUrl::FullyEncoded);
}

void SetTopMost(QWidget* window, bool on) {
    if (window == nullptr || window->testAttribute(Qt::WA_WState_Created) == false) {
        // Without a native window there is nothing to hide or restore; the flag takes effect when
        // the window is created.
        if (window != nullptr) window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        return;
    }
    const bool shown = window->isVisible();
    const QRect place = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a window's flags hides it; it comes back where it was.
    window->setGeometry(place);
    if (shown) window->show();
}

}  // namespace comman

namespace mdlwv {

void ResizeWebView(BrowserBinding& binding) {
    if (!binding.WebViewReady || binding.BrowserController.isNull() || binding.viewPanel == nullptr) return;
    // The view is a child of the panel, so the panel's own coordinates fit without conversion.
    binding.BrowserController->setGeometry(binding.viewPanel->contentsRect());
}

}  // namespace mdlwv

}  // namespace zentor::webview
