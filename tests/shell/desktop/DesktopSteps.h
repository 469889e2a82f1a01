#pragma once

// The steps of the desktop tests that wait on the window manager: it answers a show, a resize or a
// maximise with configure events of its own, and the main window's layout follows them.

#include "shell/MDIMain.h"
#include "tests/shell/ProgramFixture.h"

#include <QApplication>
#include <QScreen>
#include <QElapsedTimer>
#include <QTest>
#include <functional>

namespace zentor::test {

inline void settleOnDesktop() {
    QTest::qWait(300);
    QApplication::processEvents();
}

// Events run until `done` holds, or five seconds went by: a busy machine's window manager can take
// longer than one settling to answer a change of state.
inline bool settleUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms) return false;
        QTest::qWait(50);
    }
    settleOnDesktop();
    return true;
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
