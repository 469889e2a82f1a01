#pragma once

// The login road: the one sequence that turns a freshly started workstation into a logged-in one.
// It remembers the typed credentials, opens the master database, finds a server, starts the clock,
// sends the login request, reads the answer, offers a newer version, checks the typed user id and
// password against the answer and, on success, loads the symbol master and builds the logged-in
// main window. Everything it needs of the main window and the other subsystems comes in through
// LoginRoadServices; what it needs of the login window through LoginWindowFace.

#include "account/LoginSession.h"
#include "marketdata/ServerSession.h"
#include "platform/DateTime.h"
#include "settings_store/MdlSettings.h"

#include <QString>
#include <functional>

namespace zentor {

class AccountPrompts;
class BlockingFetch;
class EventLog;

// What the road needs of the program. References are owned by the program object; every callback
// must be set (the main window implements them).
struct LoginRoadServices {
    EventLog& eventLog;
    AccountPrompts& prompts;  // message boxes titled AppName
    BlockingFetch& fetch;     // FrmDownloadManager.GetDownloadURL
    MdlSettings& settings;    // the login memory and "Users.ini"
    LoginSession& session;
    ProductId& productId;
    ServerSessionFlags& flags;
    QString appName;      // AppName
    QString productName;  // the product name the request carries as "pname"

    std::function<bool()> openMasterDatabase;  // Main.OpenMasterDatabase(""): false when not open
    // Main.DiscoverServer: true when a server answered with a date; it sets ServerBaseUrl, the
    // server clock and flags.ClockSet.
    std::function<bool()> discoverServer;
    std::function<QString()> serverBaseUrl;                   // ServerBaseUrl
    std::function<dt::OleDate()> serverClock;                 // ServerClock
    std::function<void(const QString&)> setClockPanelText;    // status-bar panel 12
    std::function<void()> startClockTimer;                    // MDIMain.ClockTimer enabled
    std::function<void()> showLoginWindow;                    // Main.ShowLoginWindow
    std::function<void()> showLoginWindowUnowned;             // the login window shown again without owner
    std::function<void()> hideSplashAndLoginWindow;           // before the new-version window
    std::function<void()> showUpdateWindow;                   // FrmAutoUpdate modal, owned by the main window
    std::function<bool()> verifyScripMaster;                  // Main.VerifyScripMaster: true when out of date
    std::function<bool()> downloadScripMaster;                // Main.DownloadScripMaster
    std::function<void()> loadSymbolMaster;                   // MdlStockQuote.LoadSymbolMaster
    std::function<void(const QString&)> setLoginMenuCaption;  // MDIMain.mnuLogin
    std::function<void()> getLoginMenu;                       // MDIMain.GetLoginMenu (raises IsLoggedIn)
    std::function<void()> enterTab;                           // FrmStockPanel.Enter_tab
    std::function<void()> hideSplash;                         // off the topmost layer, then hidden
    std::function<void()> showEventLogPane;                   // FrmMessageEvents.FDPane1 visible
    std::function<void(const QString&)> runLinkCommand;       // MdlOperatingSystem.RunLinkCommand
};

// What the road needs of its login window.
class LoginWindowFace {
public:
    enum class Box { UserId, Password };

    virtual ~LoginWindowFace() = default;
    virtual QString UserIdText() const = 0;
    virtual QString PasswordText() const = 0;
    virtual LoginMemory Memory() const = 0;  // the check box and the two boxes
    virtual void FocusBox(Box box, bool selectAll) = 0;
    virtual void SetBusy(bool busy) = 0;  // busy pointer and the Login button disabled
    virtual void CloseWindow() = 0;
    virtual bool IsOpen() const = 0;
};

enum class LoginEnding {
    NoDatabase,      // the master database could not be opened
    NoServer,        // no server answered the discovery
    Abandoned,       // the login window was closed while the request waited
    ShortAnswer,     // empty or at most 5 characters
    AnswerRejected,  // "2FA", "IP-2FA" or a wrong field count
    UpdateOverdue,   // a newer version released more than 7 days ago was not installed
    NoCredentials,   // no user id and password known from an answer
    EmptyUserId,
    EmptyPassword,
    WrongCredentials,  // the window was closed when this was the third failure
    LoggedIn,
    Failed,         // an unexpected error; its message was shown
    AlreadyRunning  // a road was running; nothing was done
};

class LoginRoad {
public:
    LoginRoad(LoginRoadServices services, LoginWindowFace& window);

    // The Login button's click. Returns at once, doing nothing, while a road is already running.
    LoginEnding Run();

    // Failed user id/password comparisons of this window; the third one closes the window and
    // starts counting again.
    int LoginFailureCount() const { return failureCount_; }
    bool IsRunning() const { return running_; }

    // The login request of this road (values percent-encoded).
    QString LoginRequestUrl(const QString& userId) const;

private:
    LoginEnding runSteps();
    LoginEnding finish(LoginEnding ending);
    void log(const QString& text);
    void lowerSessionFlags();

    LoginRoadServices s_;
    LoginWindowFace& window_;
    int failureCount_ = 0;
    bool running_ = false;
};

}  // namespace zentor
