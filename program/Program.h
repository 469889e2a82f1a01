#pragma once

// The program object: the one owner of everything the workstation shares program-wide (the clock,
// the data root, the logs, the registry store, the settings and the identity). `main` builds one;
// every test builds its own, so no state survives from one test to the next.

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "base/MdlWhiteLable.h"
#include "base/ServerDiscovery.h"
#include "base/ShellState.h"
#include "components/controls/colorpicker/PaletteCommon.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/ServerSession.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/EventPump.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerEntry.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace zentor {

class RegistryStore;
class SettingsStore;
class TAVOState;

struct ProgramOptions {
    QString home;                     // the data root; empty: resolved from arguments/environment
    QString commandLine;              // the arguments the program was started with, less --home
    std::shared_ptr<Clock> clock;     // default: the system clock
    std::shared_ptr<EventPump> pump;  // default: the Qt event pump
    // A PEM file of certificate authorities the vendor's server may be verified with besides the
    // system's: a test's local simulator. Empty in the shipped program.
    QString trustedCertificates;
};

// Notices for the trader until the event-log window takes them over: kept in memory, newest first.
class PendingEventLog final : public EventLog {
public:
    struct Line {
        QString text;
        std::uint32_t colour;
    };
    void LogEvent(const QString& description, std::uint32_t colour) override;
    const std::vector<Line>& lines() const { return lines_; }

private:
    std::vector<Line> lines_;
};

class Program {
public:
    explicit Program(ProgramOptions options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The options of a started program: "--home DIR" or ZENTOR_HOME, the system clock, Qt's pump.
    static ProgramOptions optionsFromArguments(const QStringList& arguments);

    Clock& clock() { return *clock_; }
    std::shared_ptr<Clock> clockShared() const { return clock_; }
    // The command-line arguments after the program name and the "--home DIR" option.
    const QString& commandLine() const { return commandLine_; }
    EventPump& pump() { return *pump_; }
    // A wait of the program is under way (its pump is running events inside it).
    bool InsideAWait() const { return pump_->InsideAWait(); }
    // The PEM file of extra certificate authorities for the requests to the vendor (empty: none).
    const QString& trustedCertificates() const { return trustedCertificates_; }
    const DataRoot& root() const { return root_; }
    ClsErrorLogs& errorLogs() { return errorLogs_; }
    RegistryStore& registry() { return *registry_; }
    SettingsStore& settings() { return *settings_; }
    const IdentityStrings& identity() const { return identity_; }
    ShellState& shell() { return shell_; }

    // The vendor's server (ServerBaseUrl), the session flags and the server clock.
    VendorServer& server() { return server_; }
    ServerSessionFlags& sessionFlags() { return sessionFlags_; }
    MdlServerClock& serverClock() { return serverClock_; }
    // The in-memory symbol and quote store, filled from the symbol master at login.
    QuoteStore& quotes() { return quotes_; }
    // The robot-trading settings in force, read from Robotic.ini after login.
    RobotSettings& robotSettings() { return robotSettings_; }
    // The trade manager's table of entries and the values that say how the system trades.
    TradeManagerState& tradeManager() { return tradeManager_; }
    // The option-spread portfolios, their transactions, the quantity increment tables and the
    // portfolio engine's switches.
    TAVOState& tavo() { return *tavo_; }

    // The program-wide event log: the event-log window once it is attached, until then the
    // pending log, whose lines the window receives (oldest first) when it attaches.
    EventLog& eventLog() { return attached_ ? *attached_ : pending_; }
    void attachEventLog(EventLog* window);
    const PendingEventLog& pendingEventLog() const { return pending_; }

    // The custom colours (and the palette settings) every colour picker of the windows shares.
    std::shared_ptr<PaletteCommon> colourPalettes() const { return colourPalettes_; }

    // AppCaption: identity string 101, a blank and the program's version, trimmed.
    QString appCaption() const;

private:
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<WaitAwarePump> pump_;
    QString commandLine_;
    QString trustedCertificates_;
    DataRoot root_;
    ClsErrorLogs errorLogs_;
    std::unique_ptr<RegistryStore> registry_;
    std::unique_ptr<SettingsStore> settings_;
    IdentityStrings identity_;
    ShellState shell_;
    VendorServer server_;
    ServerSessionFlags sessionFlags_;
    MdlServerClock serverClock_{sessionFlags_, &errorLogs_, clock_.get()};
    QuoteStore quotes_;
    RobotSettings robotSettings_;
    TradeManagerState tradeManager_;
    std::unique_ptr<TAVOState> tavo_;
    PendingEventLog pending_;
    EventLog* attached_ = nullptr;
    std::shared_ptr<PaletteCommon> colourPalettes_ = std::make_shared<PaletteCommon>();
};

}  // namespace zentor
