#pragma once

// The broker web login window: it stays hidden while the trader logs in on the broker's page in
// the web-view host program (ZentorWebView). It starts the host for this data root, has it open
// the login page over the host's command link, reads the host's page address once a second and,
// when the broker sends the browser back with its code, records the address in the broker session,
// ends the host and hands back to the broker connect.

#include "webview/WebViewLink.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

class QLineEdit;
class QTimer;

namespace zentor {

class Clock;
class EventPump;
class MessageLog;
struct BrokerSession;
struct BrokerTable;

class FrmApiBrowser2 : public QWidget {
    Q_OBJECT
public:
    struct Services {
        BrokerSession& session;
        const BrokerTable& table;
        QString programFolder;  // the data root: the host serves it and keeps its profile there
        QString hostProgram;    // ZentorWebView; DefaultHostProgram() unless a test says otherwise
        QString vendorWebHost;  // host[:port] of the vendor's return path "/api/login/<broker>"
        const Clock& clock;
        EventPump& pump;
        const MessageLog& messages;
        std::function<QString()> serverClockText;  // ServerClock as text, the date of log lines
        // FrmToolbarRoboticTrade.ApiTradingAccount(command, button key): the broker connect.
        std::function<void(const QString& command, std::int16_t buttonKey)> apiTradingAccount;
        // A notice for the trader (a message box in the workstation).
        std::function<void(const QString& text)> tellTrader;
    };

    explicit FrmApiBrowser2(Services services, QWidget* parent = nullptr);
    ~FrmApiBrowser2() override;

    // ZentorWebView beside the running program, else where the build put it.
    static QString DefaultHostProgram();

    // Set by the bridge before the load.
    QString UrlAddress;
    std::int16_t Auth_BrokerID = 0;
    QString Auth_BrokerName;

    // The start sequence: host started, found, told to open UrlAddress; the timer started.
    void Form_Load();
    // Ends the host processes and stops the timer; the owner may then delete the window.
    void Form_Unload();
    // One tick of the address timer.
    void Timer_Webview_Timer();
    // The redirect test on the address in txtAddress.
    void CheckRedirect();

    QString Address() const;
    bool TimerRunning() const;
    bool Linked() const { return link_.IsLinked(); }

Q_SIGNALS:
    // The window has finished (redirect handled or load failed) and unloaded itself.
    void unloaded();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool SendUrlToWebView(const QString& command);
    // The browser mode and the login page, sent once the host answers.
    void OpenLoginPage();
    void ReqToProcessTerminate();
    void resetConnect(const QString& why);
    QString serverName() const;

    Services services_;
    webview::LinkClient link_;
    QLineEdit* txtAddress;
    QTimer* Timer_Webview;
    QWidget* picWV;
    bool unloadedOnce_ = false;
    bool hostFound_ = false;  // the link was opened once in this load
    bool loginPageSent_ = false;
};

}  // namespace zentor
