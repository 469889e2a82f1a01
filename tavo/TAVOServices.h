#pragma once

// The program's objects that the portfolio engine's procedures work with, gathered once and passed
// by reference. Nothing here is owned: each member belongs to the program object, the main window
// (the robot manager, the status bar) or, in tests, to the fixture.

#include <QString>
#include <cstdint>

namespace zentor {

class ClsErrorLogs;
class Clock;
class EventLog;
class MdlRobotManager;
class QuoteStore;
class TAVOState;
class TradeManagerState;
class TradeManagerStatusBar;
struct RobotSettings;

struct TAVOServices {
    TAVOState& tavo;
    TradeManagerState& tradeManager;
    const QuoteStore& quotes;
    const RobotSettings& settings;  // StopLossTextColor
    MdlRobotManager& robotManager;  // the legs are its entries
    EventLog& eventLog;
    ClsErrorLogs& errorLogs;
    const Clock& clock;
    TradeManagerStatusBar& statusBar;

    // The failure line of a procedure in the error log: "modTAVO>" + name + ">> : " + description +
    // ",ErrNo: " + number. Never throws.
    void LogFailure(const QString& procedure, const QString& description, int number) const;
    // An event-log line in the trading settings' stop-loss text colour.
    void LogNotice(const QString& text) const;
    // An event-log line in red.
    void LogAlarm(const QString& text) const;
};

}  // namespace zentor
