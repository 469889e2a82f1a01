#include "shell/app/Workstation.h"

#include "base/ApiDmCrashLanding.h"
#include "base/ApiDmListView.h"
#include "base/QuitSignals.h"
#include "base/SingleInstance.h"
#include "platform/DataRoot.h"
#include "platform/WebEngineSandbox.h"
#include "program/Program.h"
#include "shell/AccountServices.h"
#include "shell/MDIMain.h"
#include "shell/rules/MdlWheelHook.h"

#include <QFile>
#include <QFontDatabase>
#include <QTextStream>
#include <string_view>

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

bool PrintsUsage(int argc, char** argv, const char* program, const char* about) {
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--home") {
            ++i;  // its value, whatever it reads
            continue;
        }
        if (argument == "-h" || argument == "--help") asked = true;
    }
    if (!asked) return false;
    QTextStream(stdout)
        << "Usage: " << program << " [--home DIR] [ARGUMENT...]\n"
        << about << "\n\n"
        << "  --home DIR, --home=DIR  the data root: settings, logs, databases and the workspace; without\n"
        << "                          it $ZENTOR_HOME, else " << DataRoot::perUserDefault() << "\n"
        << "  -h, --help              print this and end\n"
        << "Qt's own options (-platform NAME, -display NAME, -style NAME and the like) are Qt's. Any other\n"
        << "arguments make the program's command line; with the command line \"1\" a status-bar panel is\n"
        << "written only when the text it shows differs.\n\n"
        << "One copy runs for a data root: a second one brings up the first one's window and ends.\n"
        << "Ctrl+C (SIGINT) and SIGTERM end the program as its Quit does, without the question.\n";
    return true;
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
    // Ctrl+C in the terminal and SIGTERM end the program through its own quit, without the question.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &mainWindow, &MDIMain::QuitOnSignal);
    quitSignals.install();
    mainWindow.showMaximized();
    // The login window over the main window; with "Keep me signed in" it logs in by itself.
    mainWindow.account().StartUpLogin();
    if (started) started(program, mainWindow);

    QTextStream(stdout) << program.appCaption() << " started; data root " << program.root().root()
                        << Qt::endl;
    return QApplication::exec();
}

}  // namespace zentor
