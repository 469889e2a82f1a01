#pragma once

#include <QString>
#include <cstdint>

namespace zentor {

// The program-wide event log (FrmMessageEvents.LogEvent): a notice for the trader with its colour
// (0x00BBGGRR, 0 is black). The event-log window implements it; logic code only sees this face.
class EventLog {
public:
    virtual ~EventLog() = default;
    virtual void LogEvent(const QString& description, std::uint32_t colour) = 0;
};

}  // namespace zentor
