// The display the program's desktop tests run on: X with a window manager, which frames a window,
// hands it the focus when shown and moves it to another window raised over it.

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

TEST(VirtualDisplay, AWindowManagerFramesWindowsAndMovesTheFocus) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
        << "run through tests/support/on-virtual-display (ctest does)";
    QWidget first;
    first.setWindowTitle(QStringLiteral("First"));
    auto* firstBox = new QLineEdit(&first);
    (new QVBoxLayout(&first))->addWidget(firstBox);
    first.resize(300, 200);
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    EXPECT_GT(first.frameGeometry().height(), first.geometry().height()) << "a title bar from the window manager";
    EXPECT_EQ(QApplication::focusWidget(), firstBox);

    QWidget second;
    second.setWindowTitle(QStringLiteral("Second"));
    second.resize(300, 200);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    EXPECT_EQ(QApplication::activeWindow(), &second);

    first.activateWindow();
    first.raise();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    EXPECT_EQ(QApplication::activeWindow(), &first);
}

}  // namespace
