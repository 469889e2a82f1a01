// The panes of the logged-in main window keep their room on a 1366 x 768 display with a window
// manager, which maximises the window in its own time and frames it: the same checks as on the
// offscreen platform, where no window manager answers.

#include "tests/shell/PaneRoomChecks.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace zentor;

namespace {

// The window manager answers a show or a maximise with configure events of its own; the layout
// follows them.
void settle() {
    QTest::qWait(300);
    QApplication::processEvents();
}

TEST(PaneRoomOnDesktop, TheDisplayIsTheSmallestTheWindowsAreLaidOutFor) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
}

TEST(PaneRoomOnDesktop, TheFirstStartsPanesShowTheirRowsWhenTheWindowIsMaximisedAfterTheLogin) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    test::checkPanesReadableWhenMaximisedAfterTheLogin(settle);
}

TEST(PaneRoomOnDesktop, OpeningAndClosingTheScannerLeavesEveryPaneItsRoom) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    test::ProgramFixture f;
    MDIMain main{*f.program};
    test::maximise(main, settle);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.GetLoginMenu();
    test::checkScannerLeavesEveryPaneItsRoom(main, settle);
}

}  // namespace
