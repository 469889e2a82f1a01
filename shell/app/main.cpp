#include "shell/MDIMain.h"
#include "shell/program/Program.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZentorPlatform"));

    zentor::Program program(zentor::Program::optionsFromArguments(QApplication::arguments()));
    zentor::MDIMain mainWindow(program);
    mainWindow.showMaximized();

    QTextStream(stdout) << program.appCaption() << " started; data root " << program.root().root() << '\n';
    return QApplication::exec();
}
