// zentor_demo [--home DIR]: the workstation for the demo run. It starts as ZentorPlatform does and
// then makes the trader's first moves: a NIFTY chart and the robot started on it.

#include "shell/MDIMain.h"
#include "shell/app/Workstation.h"
#include "tools/demo/DemoHand.h"

#include <QApplication>
#include <cstdio>

namespace {

// Offscreen, Qt's platform plugin says for each shown window what it cannot do (raise it, size it
// by hints): chatter about a display that is not there, which would bury the trading in the
// terminal.
void withoutPlatformChatter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv) {
    if (zentor::PrintsUsage(argc, argv, "zentor_demo",
                            "The workstation of the demo run (scripts/run): it starts as ZentorPlatform does, then\n"
                            "opens a chart of the NIFTY future and starts the robot on paper. Without a display it\n"
                            "prints the event log's lines to the terminal."))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZentorPlatform"));
    if (zentor::EventLogEcho::Headless()) qInstallMessageHandler(withoutPlatformChatter);
    return zentor::RunWorkstation(app, [](zentor::Program& program, zentor::MDIMain& main) {
        auto* hand = new zentor::DemoHand(program, main, &main);
        hand->start();
        if (zentor::EventLogEcho::Headless()) (new zentor::EventLogEcho(main, &main))->start();
    });
}
