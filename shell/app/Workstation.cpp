#include "shell/app/Workstation.h"

#include "base/ApiDmCrashLanding.h"
#include "base/ApiDmListView.h"
#include "base/SingleInstance.h"
#include "platform/WebEngineSandbox.h"
#include "program/Program.h"
#include "shell/AccountServices.h"
#include "shell/MDIMain.h"
#include "shell/rules/MdlWheelHook.h"

#include <QFile>
#include <QFontDatabase>
#include <QTextStream>

namespace zentor {

int RegisterDesktopFonts() {
    int registered = 0;
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        const QString path = QString::fromLatin1(file);
        if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) ++registered;
    }
    // The desktop the windows were laid out on writes every caption that names no font of its own
    // in Tahoma 8.
    if (registered > 0) {
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSize(8);
        QApplication::setFont(font);
    }
    return registered;
}

int RunWorkstation(QApplication& app, const std::function<void(Program&, MDIMain&)>& started) {
    // Before any browser is made: the docked browser, the trading disclaimer and the web-view host
    // (which inherits the environment) start the web engine, which a root run cannot start
    // sandboxed.
    WebEngineSandbox::PrepareForRootRun();
    RegisterDesktopFonts();
    Program program(Program::optionsFromArguments(QApplication::arguments()));
    MdlWheelHook::InIDE(program.shell().RunningInIDE);

    // One copy per user and data root: a second copy hands its command to the first and ends
    // without showing a window.
    SingleInstance instance(
        SingleInstance::serverNameFor(QStringLiteral("ZentorPlatform"), program.root().root()));
    if (instance.start() == SingleInstance::Role::Second) return 0;

    // The crash handler outlives the main window; it tells the trader of a fault nothing else
    // handled and ends the process.
    UnavailableForeignDesktop desktop;
    ApiDmListView listViews(desktop);
    ApiDmCrashLanding crashLanding(ApiDmCrashLanding::DefaultNoticeProgram(), &listViews);
    crashLanding.InstallCrashHandler(false);

    MDIMain mainWindow(program);
    crashLanding.SetAppName(program.shell().AppName);
    QObject::connect(&instance, &SingleInstance::commandReceived, &mainWindow, &MDIMain::Form_LinkExecute);
    QObject::connect(&mainWindow, &MDIMain::applicationEnded, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    mainWindow.showMaximized();
    // The login window over the main window; with "Keep me signed in" it logs in by itself.
    mainWindow.account().StartUpLogin();
    if (started) started(program, mainWindow);

    QTextStream(stdout) << program.appCaption() << " started; data root " << program.root().root()
                        << Qt::endl;
    return QApplication::exec();
}

}  // namespace zentor
