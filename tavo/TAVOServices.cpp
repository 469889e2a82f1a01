/*
 * Sends the engine's messages to two logs: failures to the error log, notices and alarms to the
 * event log.
 */
#include "tavo/TAVOServices.h"

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "settings_store/RobotSettings.h"

namespace zentor {

void TAVOServices::LogFailure(const QString& procedure, const QString& description, int number) const {
    errorLogs.LogFailure(clock, QStringLiteral("modTAVO>") + procedure + QStringLiteral(">> : "), description, number);
}

void TAVOServices::LogNotice(const QString& text) const {
    // The colour is read at each call, so a changed setting applies from the next line.
    eventLog.LogEvent(text, static_cast<std::uint32_t>(settings.StopLossTextColor));
}

void TAVOServices::LogAlarm(const QString& text) const { eventLog.LogEvent(text, 255); }

}  // namespace zentor
