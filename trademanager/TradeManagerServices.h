#pragma once

// The program's objects that the trade manager's procedures work with, gathered once by the
// program object and passed by reference. Nothing here is owned: each member belongs to the
// program object (or, in tests, to the fixture).

#include <QString>
#include <cstdint>

namespace zentor {

class ClsErrorLogs;
class Clock;
class EventLog;
class MdlServerClock;
class MdlSettings;
class QuoteStore;
class TradeManagerState;
class TradeManagerStatusBar;
struct RobotSettings;
struct TaxTable;
namespace db {
class Database;
}

struct TradeManagerServices {
    TradeManagerState& state;
    const RobotSettings& settings;
    QuoteStore& quotes;
    const TaxTable& taxTable;
    const MdlSettings& history;  // QtyHistory.ini, TgtHistory.ini, RiskHistory.ini
    const MdlServerClock& serverClock;
    db::Database& masterDb;
    EventLog& eventLog;
    ClsErrorLogs& errorLogs;
    const Clock& clock;
    TradeManagerStatusBar& statusBar;

    // The failure line of a procedure in the error log: name + ">> : " + description +
    // ",ErrNo: " + number. Never throws.
    void LogFailure(const QString& procedure, const QString& description, int number) const;

    // The second of the day by the program's clock, for the stop-time, square-off and market-close
    // checks. ServerClock's time of day is this same clock copied on the clock timer's tick, so it
    // runs up to a tick behind (longer while the event loop is busy): read there, an exit could go
    // out after the close, or the square-off begin late.
    std::int32_t SecondOfDay() const;
    // The program's clock now as a date (OleDate), for the requests' stamps and the ages read from
    // them: on the same clock as SecondOfDay, so an exit's minute and the close agree.
    double Now() const;
};

}  // namespace zentor
