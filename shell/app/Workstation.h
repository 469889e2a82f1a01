#pragma once

// The workstation's start and event loop, shared by the program and the demo launcher: the program
// object from the command line, the single-instance check, the crash handler, the main window shown
// maximised and the start-up login. `started` (may be empty) runs once the main window is shown and
// the login has begun, before the event loop.

#include <QApplication>
#include <functional>

namespace zentor {

class MDIMain;
class Program;

int RunWorkstation(QApplication& app, const std::function<void(Program&, MDIMain&)>& started);

}  // namespace zentor
