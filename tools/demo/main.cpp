// zentor_demo [--home DIR]: the workstation for the demo run. It starts as ZentorPlatform does and
// then makes the trader's first moves: a NIFTY chart and the robot started on it.

#include "shell/MDIMain.h"
#include "shell/app/Workstation.h"
#include "tools/demo/DemoHand.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZentorPlatform"));
    return zentor::RunWorkstation(app, [](zentor::Program& program, zentor::MDIMain& main) {
        auto* hand = new zentor::DemoHand(program, main, &main);
        hand->start();
        if (zentor::EventLogEcho::Headless()) (new zentor::EventLogEcho(main, &main))->start();
    });
}
