/*
 * Turns the web engine's sandbox off for a root process through the environment, and tells
 * beforehand whether the engine could start, judging by the same environment variables.
 */
#include "platform/WebEngineSandbox.h"

#include <QByteArray>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QtGlobal>
#include <unistd.h>

namespace zentor::WebEngineSandbox {

namespace {

bool runAsRoot() { return ::geteuid() == 0; }

bool sandboxTurnedOff() {
    const QByteArray disabled = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    // Unset, empty and "0" all leave the sandbox on here; any other text counts as off. The flag
    // in the Chromium options turns it off just as well.
    if (!disabled.isEmpty() && disabled != "0") return true;
    return qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox");
}

// Where the engine looks for its helper program: QTWEBENGINEPROCESS_PATH, else Qt's folder of
// library programs.
QString helperProgram() {
    const QString chosen = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!chosen.isEmpty()) return chosen;
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
}

}  // namespace

void PrepareForRootRun() {
    if (runAsRoot() && !sandboxTurnedOff()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QString StartRefusal() {
    if (runAsRoot() && !sandboxTurnedOff())
        return QStringLiteral("The web browser cannot start: the program runs as root and the browser's sandbox "
                              "is on (QTWEBENGINE_DISABLE_SANDBOX is not set).");
    // isExecutable is also false for a file that exists without execute permission, so that case
    // gives the same message.
    if (!QFileInfo(helperProgram()).isExecutable())
        return QStringLiteral("The web browser cannot start: its helper program %1 is missing.")
            .arg(helperProgram());
    return {};
}

}  // namespace zentor::WebEngineSandbox
