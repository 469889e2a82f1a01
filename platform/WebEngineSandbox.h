#pragma once

// Qt WebEngine's sandbox on Linux: a program running as root cannot start the web engine with its
// sandbox on. Chromium then ends the whole process at the first page it is asked to show ("Running
// as root without --no-sandbox is not supported"), with no message the program could catch. The
// program therefore turns the sandbox off for a root run before any browser is made, and a browser
// window asks first whether the engine can start in this process and says so when it cannot.

#include <QString>

namespace zentor::WebEngineSandbox {

// For a process running as root: sets QTWEBENGINE_DISABLE_SANDBOX=1, unless the environment already
// turns the sandbox off. Does nothing for any other user. Must run before the first web view is
// made: the engine reads the environment once, when it starts.
void PrepareForRootRun();

// Why the web engine cannot start in this process: the run as root with the sandbox on, or the
// engine's helper program missing (the engine would end the process at its first page for either).
// Empty when it can start.
QString StartRefusal();

}  // namespace zentor::WebEngineSandbox
