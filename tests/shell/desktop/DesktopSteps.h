#pragma once

// The steps of the desktop tests that wait on the window manager: it answers a show, a resize or a
// maximise with configure events of its own, and the main window's layout follows them.

#include "shell/MDIMain.h"
#include "tests/shell/ProgramFixture.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

namespace zentor::test {

inline void settleOnDesktop() {
    QTest::qWait(300);
    QApplication::processEvents();
}

// The main window maximised on the screen's free area, as the window manager shows it.
inline void maximiseOnDesktop(MDIMain& main) {
    main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    main.showMaximized();
    settleOnDesktop();
}

// The main window maximised by the window manager, then logged in.
struct LoggedInOnDesktop {
    ProgramFixture f;
    MDIMain main{*f.program};

    LoggedInOnDesktop() {
        maximiseOnDesktop(main);
        main.GetLoginMenu();
        settleOnDesktop();
    }
};

}  // namespace zentor::test
