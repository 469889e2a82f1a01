#pragma once

// The main window's command interface: texts "VERB#ARGUMENT" from the program itself (the login
// starts the broadcast feed with "DATASERVER#CHANGE SERVER") and from the user's other programs over
// the local command channel (a second copy of the workstation, the companion data manager). The
// channel admits only peers of the same user; a command from outside that moves the server clock
// ("DATETIME") or the broadcast connection ("DATASERVER") is still written to the message log, so
// that such a change can always be traced.
//
// The verb is the text before the first "#" in upper case, the argument the text after it as it
// is; a text without "#" names no verb. Every command first logs "Application link successfully".
//
// The windows the commands act on (the main window, the active chart, the scrip navigator) are
// behind LinkCommandView, so the handler runs headless in tests.

#include <QString>

namespace zentor {

class BroadcastFeed;
class ClsErrorLogs;
class Clock;
class EventLog;
class MdlServerClock;

enum class LinkOrigin {
    InProcess,  // MdlOperatingSystem.RunLinkCommand
    Outside     // the local command channel
};

// What the commands do to the windows. Every call has an empty default: with no chart window the
// chart verbs change nothing.
class LinkCommandView {
public:
    virtual ~LinkCommandView() = default;
    // "SHOW_ZENTOR_PLATFORM": the main window maximised.
    virtual void MaximiseMainWindow() {}
    // "OPENED": the manual link to the companion program Talvane ("Talvane|frmTalvane", item
    // "txtDDE", time-out 1 tenth of a second); it carries no data in this system.
    virtual void OpenCompanionLink() {}
    // Status bar panel 1.
    virtual void SetStatusText(const QString& /*text*/) {}
    // The active chart control (ActiveChartControl): whether there is one, its Symbol, and its
    // window's ReqChartReLoading.
    virtual bool HasActiveChart() const { return false; }
    virtual QString ActiveChartSymbol() const { return {}; }
    virtual void SetActiveChartSymbol(const QString& /*symbol*/) {}
    virtual void RequestActiveChartReloading() {}
    // The scrip selected in the scrip navigator (FrmStockPanel.COMP); empty while none is chosen
    // (or the program has no navigator): "CHART" then reloads the active chart and "EODCHART"
    // leaves its symbol alone.
    virtual QString NavigatorScrip() const { return {}; }
};

struct LinkCommandsContext {
    EventLog& eventLog;
    ClsErrorLogs& errorLogs;
    const Clock& clock;
    MdlServerClock& serverClock;
    BroadcastFeed* feed = nullptr;    // null: "DATASERVER" has no feed to connect
    LinkCommandView* view = nullptr;  // null: nothing shown
};

class LinkCommands {
public:
    explicit LinkCommands(LinkCommandsContext context) : c_(context) {}

    // MDIMain.Form.LinkExecute: handles one command; the command is always accepted. A failing step
    // is passed over and the next runs.
    void LinkExecute(const QString& command, LinkOrigin origin);

    // MdlOperatingSystem.RunLinkCommand: the command in-process and synchronously.
    void RunLinkCommand(const QString& command) { LinkExecute(command, LinkOrigin::InProcess); }

private:
    void logOutside(const QString& verb, const QString& argument);
    void chart();
    void eodChart();

    LinkCommandsContext c_;
};

// MdlDDE.SendUrlToWebView: hands a command ("Open#", "openURL#" + address, "Workstation#True") to
// the web-view host program of this user and data root (scope); a command the host is not there
// for is dropped without a message. True when it was handed over.
bool SendUrlToWebView(const QString& scope, const QString& command);

}  // namespace zentor
