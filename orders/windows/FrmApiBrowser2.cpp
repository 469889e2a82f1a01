/*
 * Drives a broker's web login through a separate host process, from start to hand-back. Form_Load
 * starts the host and the timer; each tick sends the login page if that is still due, else reads
 * the page address and lets CheckRedirect test it. A caught return is recorded in the shared
 * BrokerSession before the connect callback runs, and failures go through resetConnect, which puts
 * that session back to its start. Both ways end in Form_Unload. The waits pump events and the
 * callbacks may delete the window, so the order of steps matters throughout.
 */
#include "orders/windows/FrmApiBrowser2.h"

#include "base/MdlCommFunction.h"
#include "components/services/messagelog/MessageLog.h"
#include "orders/BrokerBridge.h"
#include "orders/BrokerTable.h"
#include "orders/windows/MdlAppsTaskExcluding.h"
#include "orders/windows/WebLoginRedirect.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/LocalCommandChannel.h"
#include "webview/BrowserLayout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTimer>

namespace zentor {

namespace {

using std::chrono::milliseconds;

// With a silent host the start-up looks take up to about 10 x (200 + 500) ms = 7 s; after that the
// timer carries on trying.
constexpr int kHostLooks = 10;
constexpr int kLookPauseMs = 500;
constexpr int kCommandPauseMs = 100;
constexpr milliseconds kLookTimeout{200};
constexpr milliseconds kLinkTimeout{1000};

QString hostExecutableName() { return QString::fromLatin1(webview::kHostProgramName); }

}  // namespace

// The child widgets belong to the window through their Qt parent. The hidden txtAddress is the
// store for the last address read, which CheckRedirect and Address() take from it.
FrmApiBrowser2::FrmApiBrowser2(Services services, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      services_(std::move(services)),
      txtAddress(new QLineEdit(this)),
      Timer_Webview(new QTimer(this)),
      picWV(new QWidget(this)) {
    setObjectName(QStringLiteral("FrmApiBrowser2"));
    setWindowTitle(QStringLiteral("API Browser"));
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    txtAddress->hide();
    picWV->setObjectName(QStringLiteral("picWV"));
    Timer_Webview->setObjectName(QStringLiteral("Timer_Webview"));
    Timer_Webview->setInterval(1000);
    connect(Timer_Webview, &QTimer::timeout, this, &FrmApiBrowser2::Timer_Webview_Timer);
    // The window's size rule; it never shows its address bar.
    if (const QScreen* display = QGuiApplication::primaryScreen()) {
        const QRect area = display->geometry();
        // The layout works in twips, so the screen size is converted on the way in and each result
        // on the way out. The offsets of the screen are added in pixels afterwards.
        const webview::BrowserLayout layout = webview::LayOutBrowser(
            area.width() * webview::kTwipsPerPixel, area.height() * webview::kTwipsPerPixel, 0, 0, false);
        setGeometry(area.left() + webview::TwipsToPixels(layout.outer.left),
                    area.top() + webview::TwipsToPixels(layout.outer.top),
                    webview::TwipsToPixels(layout.outer.width), webview::TwipsToPixels(layout.outer.height));
        picWV->setGeometry(
            webview::TwipsToPixels(layout.viewPanel.left), webview::TwipsToPixels(layout.viewPanel.top),
            webview::TwipsToPixels(layout.viewPanel.width), webview::TwipsToPixels(layout.viewPanel.height));
    }
}

FrmApiBrowser2::~FrmApiBrowser2() = default;

// Prefers an executable next to the running program. The built-in path is returned unchecked;
// Form_Load tests it before starting anything.
QString FrmApiBrowser2::DefaultHostProgram() {
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + hostExecutableName();
    if (QFileInfo(beside).isExecutable()) return beside;
    return QStringLiteral(ZENTOR_WEBVIEW_PROGRAM);
}

// The name comes from the data root alone. The host is started with the same folder as "--home",
// and the search that ends it compares that folder too, so all three must use the same
// programFolder.
QString FrmApiBrowser2::serverName() const { return webview::HostServerName(services_.programFolder); }

QString FrmApiBrowser2::Address() const { return txtAddress->text(); }

bool FrmApiBrowser2::TimerRunning() const { return Timer_Webview->isActive(); }

// UrlAddress and the Auth_ fields must be set before this call. Each early failure goes through
// resetConnect, whose notice or unloaded signal may lead to the window being deleted, so nothing
// of the object is touched after it.
void FrmApiBrowser2::Form_Load() {
    // Clearing the flags lets the same window be loaded again: Form_Unload works once per load,
    // and the login page counts as unsent.
    unloadedOnce_ = false;
    hostFound_ = false;
    loginPageSent_ = false;
    hide();
    // The browser runtime comes with the host program (Qt WebEngine from the system's packages);
    // what can be missing is the host itself, and then the trader must hear of it.
    // The program and the web view speak over a local socket: where its path cannot be opened the
    // trader would only be told to wait for a login that never comes.
    if (!localServerNameFits(serverName())) {
        resetConnect(QStringLiteral("The web login cannot start: the path of its local socket is longer than ") +
                     QString::number(kMostLocalSocketPathBytes) + QStringLiteral(" bytes (") + serverName() +
                     QStringLiteral("). Set XDG_RUNTIME_DIR or TMPDIR to a shorter folder."));
        return;
    }
    const QFileInfo host(services_.hostProgram);
    if (!host.isFile() || !host.isExecutable()) {
        resetConnect(
            QStringLiteral("The web view program needed for the broker's web login was not found: ") +
            services_.hostProgram);
        return;
    }
    // A detached host is not tied to a QProcess object here, which is why it is later ended by a
    // search of the process list. Success means only that it was launched, not that it answers
    // yet.
    if (!QProcess::startDetached(services_.hostProgram, {QStringLiteral("--home"), services_.programFolder},
                                 services_.programFolder)) {
        resetConnect(
            QStringLiteral("The web view program needed for the broker's web login could not be started: ") +
            services_.hostProgram);
        return;
    }
    // Running out of looks is not an error. OpenLoginPage then fails quietly, loginPageSent_ stays
    // false and the timer ticks try again.
    for (int look = 1; look <= kHostLooks; ++look) {
        if (webview::LinkClient::HostAnswers(serverName(), kLookTimeout)) break;
        MdlCommFunction::WaitMs(kLookPauseMs, services_.clock, services_.pump);
    }
    txtAddress->setText(UrlAddress);
    MdlCommFunction::WaitMs(kCommandPauseMs, services_.clock, services_.pump);
    OpenLoginPage();
    MdlCommFunction::WaitMs(kCommandPauseMs, services_.clock, services_.pump);
    Timer_Webview->start();
    if (isVisible()) hide();
}

// The page is sent only after the mode command was accepted. If either command fails,
// loginPageSent_ stays false and the next tick sends both again.
void FrmApiBrowser2::OpenLoginPage() {
    const bool browserMode = SendUrlToWebView(QStringLiteral("Workstation#") + QStringLiteral("True"));
    MdlCommFunction::WaitMs(kCommandPauseMs, services_.clock, services_.pump);
    if (browserMode) loginPageSent_ = SendUrlToWebView(QStringLiteral("openURL#") + UrlAddress);
}

// The short probe comes first, so an absent host costs at most its 200 ms rather than the 1 s
// allowed for linking. An existing link is reused.
bool FrmApiBrowser2::SendUrlToWebView(const QString& command) {
    if (!webview::LinkClient::HostAnswers(serverName(), kLookTimeout)) return false;
    if (!link_.IsLinked() && !link_.Link(serverName(), kLinkTimeout)) return false;
    // From here on a tick may link again by itself after the link is lost.
    hostFound_ = true;
    return link_.Execute(command, kLinkTimeout);
}

void FrmApiBrowser2::Timer_Webview_Timer() {
    // A host slower to start than the looks gets the login page once it answers; dropped, the
    // trader would wait for a login that never comes.
    if (!loginPageSent_) {
        // The address is left for a later tick, so the page has time to open.
        OpenLoginPage();
        return;
    }
    // A host that was busy past a request's time-out lost its link; once found, it is linked again.
    if (!link_.IsLinked() && !(hostFound_ && link_.Link(serverName(), kLookTimeout))) return;
    const std::optional<QString> address =
        link_.Request(QString::fromLatin1(webview::kAddressItem), kLinkTimeout);
    // An unanswered request leaves the last address in place and is repeated at the next tick.
    if (!address) return;
    txtAddress->setText(*address);
    // While the browser still shows exactly the login address there is nothing to test.
    if (*address == UrlAddress) return;
    CheckRedirect();
}

// Works in two stages: a caught address is first stored in the session, then the session's stored
// address, not the text box, is checked for a code. A session already marked as redirected
// therefore goes on even if the present address is not caught.
void FrmApiBrowser2::CheckRedirect() {
    BrokerSession& session = services_.session;
    const QString address = txtAddress->text();
    // A broker id outside the table gives an empty key, which matches no query member, instead of
    // an index past the array.
    const QString redirectKey =
        Auth_BrokerID >= 0 && static_cast<std::size_t>(Auth_BrokerID) < BrokerTable::Slots
            ? services_.table.RedirectKey[static_cast<std::size_t>(Auth_BrokerID)]
            : QString();
    if (WebLoginRedirect::IsCaught(Auth_BrokerID, address, Auth_BrokerName, services_.vendorWebHost,
                                   redirectKey)) {
        session.WebAuthRedirected = true;
        session.WebAuthAddress = address;
    }
    if (!session.WebAuthRedirected) return;

    // A return without the code (the trader refused, the broker failed) cannot log in: the
    // connect must not stay waiting for a login that never comes.
    if (WebLoginRedirect::CodeOf(session.WebAuthAddress, redirectKey).isEmpty()) {
        resetConnect(Auth_BrokerName +
                     QStringLiteral(" web login returned no login code. Please connect again."));
        return;
    }
    // State 3 is set before the connect is called and doubles as a marker: if it is still 3
    // afterwards, with neither WebAuthDone nor LoggedIn set, the connect made no use of the
    // address.
    session.WebAuthState = 3;
    ReqToProcessTerminate();
    Timer_Webview->stop();
    // The connect may delete this window, so the guard must be checked before any member,
    // services_ included, is used again.
    const QPointer<FrmApiBrowser2> alive(this);
    if (services_.apiTradingAccount) services_.apiTradingAccount(QStringLiteral("connect"), 1);
    if (alive.isNull()) return;
    // The bridge took no usable code from the address: the redirect is used up, start over.
    if (session.WebAuthState == 3 && !session.WebAuthDone && !session.LoggedIn) {
        resetConnect(Auth_BrokerName +
                     QStringLiteral(" web login returned no usable login code. Please connect again."));
        return;
    }
    // This runs the process search a second time. With the host already gone it finds nothing and
    // logs that no target process is running.
    Form_Unload();
}

// The session is reset and the line logged before the trader is told, because a message box can
// run its own event loop. By then no half-finished login state is left for other code to see, and
// the window may be gone when the box closes.
void FrmApiBrowser2::resetConnect(const QString& why) {
    BrokerSession& session = services_.session;
    session.WebAuthState = 0;
    session.WebAuthRedirected = false;
    session.WebAuthAddress.clear();
    session.WebAuthCode.clear();
    session.WebAuthDone = false;
    services_.messages.Append(services_.serverClockText ? services_.serverClockText() : QString(), why,
                              MessageLog::mError);
    const QPointer<FrmApiBrowser2> alive(this);
    if (services_.tellTrader) services_.tellTrader(why);
    if (!alive.isNull()) Form_Unload();
}

void FrmApiBrowser2::ReqToProcessTerminate() {
    MdlAppsTaskExcluding::ReqToProcessTerminate(hostExecutableName(), services_.programFolder,
                                                services_.clock, services_.pump, services_.messages,
                                                services_.serverClockText);
}

// The flag is set before the processes are ended, since that step pumps events and a close
// arriving meanwhile would enter here again. The signal comes last because its receiver may delete
// the window.
void FrmApiBrowser2::Form_Unload() {
    if (unloadedOnce_) return;
    unloadedOnce_ = true;
    ReqToProcessTerminate();
    Timer_Webview->stop();
    link_.Unlink();
    Q_EMIT unloaded();
}

// Gaining activation sends an Escape press and release to the focused widget, or to the window
// itself if none has focus. They are posted, so they are handled after this event, and Qt owns and
// deletes them.
void FrmApiBrowser2::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : this;
        QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    }
}

void FrmApiBrowser2::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

}  // namespace zentor
