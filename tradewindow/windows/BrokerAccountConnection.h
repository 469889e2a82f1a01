#pragma once

// The broker account connection behind the robot-trade toolbar's account button
// (FrmToolbarRoboticTrade.ApiTradingAccount): the one place where the workstation moves from paper
// trading to live trading through the broker and back.
//
// A connect asks the trader to confirm, shows the trading disclaimer and logs in through the broker
// dispatch in two steps (a web login or the credentials, then the session), reusing the session
// stored earlier on the same server day for a broker that logs in through the web. Once the session
// holds, it cancels the order requests queued here, rebuilds the trade-manager table from the open
// charts and starts the trade service. A web login takes two calls: the trader's click opens the
// broker's page, and the web-login window calls again once the broker has sent the browser back.
// A disconnect asks and stops the trade service; it keeps the table, the positions, the order queue
// and the stored session.
//
// Plain logic: every window it needs (questions, the disclaimer, the settings window, the event
// log, message boxes) comes in through the services, so the main window decides how they look.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace zentor {

class ApiBridgeCommon;
class ChartWindows;
class EventLog;
class MdlRobotManager;
class MdlServerClock;
class MdlSettings;
class TradeManagerState;
struct BrokerSession;
struct RobotSettings;

struct BrokerAccountConnectionServices {
    TradeManagerState& state;
    const RobotSettings& settings;    // the broker's name, key, secret, user id and password
    ApiBridgeCommon& broker;          // the broker table, the logins and the session (broker.Session())
    MdlRobotManager& robotManager;    // the re-attachment of the charts and the trade-service switch
    ChartWindows& charts;             // to re-point the charts the re-attachment passes over
    const MdlSettings& userSettings;  // "Users.ini" [LOGIN] "SessionKey"
    const MdlServerClock& serverClock;
    EventLog& eventLog;
    const bool& disclaimerEnabled;  // identity string 107 read as a truth value
    QString appName;                // the title of the final message box

    // A question with two buttons (text, title, icon 1 warning / 2 information / 4 question,
    // captions): true only when the first button was pressed.
    std::function<bool(const QString& text, const QString& title, std::int32_t icon,
                       const QStringList& captions)>
        ask;
    // The disclaimer window, shown modally with the main window as owner: whether it was accepted.
    std::function<bool()> showDisclaimer;
    // The trading settings window, modeless with the main window as owner, on its "Broker API" tab.
    std::function<void()> showBrokerApiSettings;
    // Enables the main window's robot timer (MDIMain.Timer_RoboTrade).
    std::function<void()> enableRobotTimer;
    // Stores the open chart windows under the default workspace layout (DefaultWorkspaceName, mode 1).
    std::function<void()> saveDefaultWorkspace;
    // The connect's cancel of the waiting requests (id 0 and an empty exchange: all of them), here
    // and with no broker call: what never left the program is cancelled, and an order the broker
    // holds is read and followed, never cancelled at a connect.
    std::function<void(std::int32_t tradeManagerId, const QString& exchange)> cancelAllPendingOrders;
    // MdlCommFunction.WaitMs: waits while the window messages keep running.
    std::function<void(std::int32_t ms)> waitMs;
    // A plain message box with the information icon (text, title).
    std::function<void(const QString& text, const QString& title)> showInformation;
    // The tag of a robot-trade toolbar button by its index.
    std::function<QString(std::int32_t index)> buttonTag;
    // What the disconnect leaves at the broker (orders working, positions held), as the closing
    // lines of its question; empty when nothing is there.
    std::function<QString()> stillAtTheBroker;
    // The session has just ended (a disconnect, an expired session): what the broker may still do
    // with the orders sent is said now, before the trade service's stop lines and any box.
    std::function<void()> sessionEnded;
    // The session holds and the trade service runs: the broker's book of the day is taken in before
    // the connect's box, so the positions and figures show while it waits for the trader.
    std::function<void()> takeInBrokerBook;
};

class BrokerAccountConnection {
public:
    explicit BrokerAccountConnection(BrokerAccountConnectionServices services);

    // "connect" or "disconnect" when toolbar button `bKey` carries that word as its tag; any other
    // command or tag does nothing.
    void ApiTradingAccount(const QString& iTerminal, std::int32_t bKey);

    // The broker said the session expired: the account is disconnected as the account button does
    // it, without asking, and the trader is asked to connect again. Nothing when not connected.
    void SessionExpired();

    // Set by the disclaimer of the last connect that showed it; true when it was not shown.
    bool DisclaimerAccepted = false;

    // The stored session of the day as "dd/MM/yyyy|bb|token[;vendor token]".
    static QString SessionKeyText(double serverClock, std::int16_t brokerId, const QString& sessionToken,
                                  const QString& vendorToken);

private:
    void connect(std::int32_t bKey);
    void disconnect(std::int32_t bKey);
    // Live trading off and the session forgotten, then the trade service stopped.
    void dropSession();
    void endSession();
    bool tagIs(std::int32_t bKey, const QString& word) const;
    bool askTrader(const QString& text, const QString& title, std::int32_t icon,
                   const QStringList& captions) const;
    void reuseStoredSession(BrokerSession& session);
    bool webLogin(BrokerSession& session);
    void notConfigured();
    void connected();
    void repointPassedOverCharts();

    BrokerAccountConnectionServices services_;
};

}  // namespace zentor
