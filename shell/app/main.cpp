#include "shell/app/Workstation.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZentorPlatform"));
    return zentor::RunWorkstation(app, {});
}
