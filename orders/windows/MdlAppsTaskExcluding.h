#pragma once

// Ending the web-view host processes of this workstation. A host is found by its executable's
// name among the processes of the same user that serve the same data root (started with
// "--home <root>"), so a workstation never ends the hosts of another user or of another copy on
// another data root.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace zentor {

class Clock;
class EventPump;
class MessageLog;

namespace MdlAppsTaskExcluding {

// The ids of the running (not defunct) processes of this user whose executable's file name equals
// `exeName` without letter case (".exe" in the name also finds the program without it) and whose
// arguments hold "--home" followed by `dataRoot`, in id order. `processRoot` is the process file
// system.
std::vector<std::uint32_t> FindHostProcesses(const QString& exeName, const QString& dataRoot,
                                             const QString& processRoot = QStringLiteral("/proc"));

// Ends every such process, one after the other, and logs each step to the events message log
// with `dateText()` as its date: "Process terminated - <id>" per process, then
// "<exeName> - Target process not run in task." A process that cannot be signalled ends the run
// with "Error finding target process handle - <id>"; one whose ending fails with
// "Error terminating process id - <id>". Bounded: a process that will not go is given up.
void ReqToProcessTerminate(const QString& exeName, const QString& dataRoot, const Clock& clock,
                           EventPump& pump, const MessageLog& messages,
                           const std::function<QString()>& dateText);

}  // namespace MdlAppsTaskExcluding

}  // namespace zentor
