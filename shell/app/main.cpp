#include "shell/AccountServices.h"
#include "shell/MDIMain.h"
#include "shell/base/ApiDmCrashLanding.h"
#include "shell/base/ApiDmListView.h"
#include "shell/base/MdlWheelHook.h"
#include "shell/base/SingleInstance.h"
#include "shell/program/Program.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZentorPlatform"));

    zentor::Program program(zentor::Program::optionsFromArguments(QApplication::arguments()));
    zentor::MdlWheelHook::InIDE(program.shell().RunningInIDE);

    // One copy per user and data root: a second copy hands its command to the first and ends
    // without showing a window.
    zentor::SingleInstance instance(
        zentor::SingleInstance::serverNameFor(QStringLiteral("ZentorPlatform"), program.root().root()));
    if (instance.start() == zentor::SingleInstance::Role::Second) return 0;

    // The crash handler outlives the main window; it tells the trader of a fault nothing else
    // handled and ends the process.
    zentor::UnavailableForeignDesktop desktop;
    zentor::ApiDmListView listViews(desktop);
    zentor::ApiDmCrashLanding crashLanding(zentor::ApiDmCrashLanding::DefaultNoticeProgram(), &listViews);
    crashLanding.InstallCrashHandler(false);

    zentor::MDIMain mainWindow(program);
    crashLanding.SetAppName(program.shell().AppName);
    QObject::connect(&instance, &zentor::SingleInstance::commandReceived, &mainWindow,
                     &zentor::MDIMain::Form_LinkExecute);
    QObject::connect(&mainWindow, &zentor::MDIMain::applicationEnded, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    mainWindow.showMaximized();
    // The login window over the main window; with "Keep me signed in" it logs in by itself.
    mainWindow.account().StartUpLogin();

    QTextStream(stdout) << program.appCaption() << " started; data root " << program.root().root()
                        << Qt::endl;
    return QApplication::exec();
}
