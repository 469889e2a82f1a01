#pragma once

// The workstation's start and event loop, shared by the program and the demo launcher: the program
// object from the command line, the single-instance check, the crash handler, the main window shown
// maximised, SIGINT and SIGTERM taken to its quit, and the start-up login. `started` (may be empty) runs once the main window is shown and
// the login has begun, before the event loop.

#include <QApplication>
#include <functional>

namespace zentor {

class MDIMain;
class Program;

int RunWorkstation(QApplication& app, const std::function<void(Program&, MDIMain&)>& started);

// "-h" or "--help" among the arguments (a value of --home aside): prints the usage of `program`,
// with `about` saying what it is, and returns true; the program then ends at once, having started
// nothing (no data root made, no window). Called before the QApplication is made, which needs a
// display.
bool PrintsUsage(int argc, char** argv, const char* program, const char* about);

// The windows are laid out for Tahoma and Calibri, which Linux does not have. Debian's
// metric-compatible fonts keep their sizes: Carlito stands in for Calibri through fontconfig's
// aliases, and Wine's Tahoma is registered with the program here (it lies outside fontconfig's
// folders) and made the font of every caption that names none. Returns the number of font files
// registered.
int RegisterDesktopFonts();

}  // namespace zentor
