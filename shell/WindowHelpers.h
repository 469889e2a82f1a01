#pragma once

// Window-level helpers of the shell: branded pictures onto windows, the topmost switch, the return
// from the splash window to the login window and opening documents or addresses with the desktop.

#include <QMessageBox>
#include <QString>

class QWidget;

namespace zentor {

class ClsRegistry;

namespace MdlWhiteLable {
// Puts the banner bitmaps and icons onto the window of that name (the first widget whose object
// name matches in any letter case). The caller's text becomes its upper-case form. Each picture is
// set on its own; one that cannot be loaded is skipped. Unknown names do nothing.
void LoadFormPictures(QString& windowName);
}  // namespace MdlWhiteLable

namespace MdlTopmostWindow {
// Places the window in the topmost band or takes it out, without moving or sizing it; a window
// that was visible stays visible.
void SetTopMost(QWidget* window, bool topMost);
}  // namespace MdlTopmostWindow

namespace Main {
// Takes the splash window out of the topmost band, hides it and shows the login window without
// blocking, owned by the main window. Missing windows are skipped.
void ShowLoginWindow(QWidget* splash, QWidget* login, QWidget* mainWindow);
}  // namespace Main

namespace MdlMessageBox {
// The platform's message box, modal over the owner, at least as wide as its title bar needs to
// show the title whole (the caption in the title bar's bold face, the window's icon and the window
// manager's buttons): a short message would otherwise leave the title cut short. The button the
// trader chose.
QMessageBox::StandardButton Show(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
}  // namespace MdlMessageBox

namespace MdlCommFunction {
// Asks the desktop to open a file, folder or address; the answer is not examined. The maximised
// form cannot ask the desktop for a window state and opens the same way.
void ShellOpen(const QString& target);
void ShellOpenMaximized(const QString& target);
}  // namespace MdlCommFunction

namespace MdlSystemInfo {
// Starts the system-information tool configured in the registry store ("PATH" of
// "SOFTWARE\Microsoft\Shared Tools\MSINFO", else "MSINFO32.EXE" in the folder named by "MSINFO" of
// "SOFTWARE\Microsoft\Shared Tools Location", both under the local-machine root); when neither is
// there or the start fails, tells the trader "System Information Is Unavailable At This Time".
void ShowSystemInformation(ClsRegistry& registry, const QString& messageTitle);
}  // namespace MdlSystemInfo

}  // namespace zentor
