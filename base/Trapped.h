#pragma once

#include "base/ClsErrorLogs.h"
#include "platform/BasicError.h"

#include <QString>
#include <exception>
#include <utility>

namespace zentor {

class Clock;

// One step of a procedure whose failures are skipped: whatever the step throws stops only that
// step, and the procedure goes on with its next one.
template <typename F>
void RunTrapped(F&& step) noexcept {
    try {
        std::forward<F>(step)();
    } catch (...) {
    }
}

// The same for a procedure that logs its failures: one error-log line (log 0) with the
// procedure's prefix, the error's description, ",ErrNo: " and its number.
template <typename F>
void RunLogged(ClsErrorLogs& logs, const Clock& clock, const QString& prefix, F&& step) noexcept {
    try {
        std::forward<F>(step)();
    } catch (const BasicError& e) {
        logs.LogFailure(clock, prefix, e.description(), e.number());
    } catch (const std::exception& e) {
        logs.LogFailure(clock, prefix, QString::fromLocal8Bit(e.what()), 5);
    } catch (...) {
        logs.LogFailure(clock, prefix, QStringLiteral("Unknown error"), 5);
    }
}

}  // namespace zentor
