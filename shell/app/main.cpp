/*
 * Answers a help request before a QApplication exists; otherwise runs the workstation and returns
 * its exit code.
 */
#include "shell/app/Workstation.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (zentor::PrintsUsage(argc, argv, "ZentorPlatform", "The Zentor Platform trading workstation.")) return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZentorPlatform"));
    return zentor::RunWorkstation(app, {});
}
