#pragma once

#include <QString>
#include <cstdint>

namespace zentor {

// What the shell's windows share program-wide: the caption and identity strings read at start-up
// and the few switches every timer and window consults. One instance, owned by the program object.
struct ShellState {
    QString AppCaption;              // identity 101, a blank and the version
    QString AppName;                 // identity 101
    QString ProductName;             // identity 102
    QString SupportWebSite;          // identity 103
    QString SupportPhone;            // identity 105
    QString BrandCode;               // identity 106
    QString DefaultWorkspaceName;    // identity 101
    bool DisclaimerEnabled = false;  // identity 107 as a truth value

    bool IsLoggedIn = false;        // true once the login's menu step has run
    bool AppHalted = false;         // true once shutdown (or an installer run) has begun
    bool RunningInIDE = false;      // never true in the built program
    bool ReceiverThreaded = false;  // the tick parser may run on the worker thread
    std::int16_t QtyInLots = 0;     // 1: quantities in lots
    bool RobotTimingTrace = false;  // the robot timer's timing trace, switched from the about window
};

}  // namespace zentor
