/*
 * Checks the tray icon's menu, tip, picture and mouse handling against a plain widget that plays
 * the main window. Mouse messages go in through Notify and menu choices through triggered actions;
 * the results show up in counters, a list of opened addresses and the state of the window. Failing
 * callbacks and a window without pictures are covered at the end.
 */
#include "shell/MainTray.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <stdexcept>

using namespace zentor;

namespace {

// A main window stand-in with its image array `imgIcon` and a tray wired to counting callbacks.
struct MainWindowTray : ::testing::Test {
    // Declared before mainTray, which is given this window, so the tray is destroyed first.
    QWidget window;
    QPixmap small{16, 16};
    int abouts = 0;
    int exits = 0;
    QStringList opened;
    std::unique_ptr<MainTray> mainTray;

    void SetUp() override {
        small.fill(Qt::green);
        // Three labels share one name and differ by their "index" property, like a control array.
        // Only member 0 gets a picture.
        for (int i = 0; i < 3; ++i) {
            auto* image = new QLabel(&window);
            image->setObjectName(QStringLiteral("imgIcon"));
            image->setProperty("index", i);
            if (i == 0) image->setPixmap(small);
        }
        MainTray::Callbacks callbacks;
        callbacks.about = [this] { ++abouts; };
        callbacks.exit = [this] { ++exits; };
        callbacks.openAddress = [this](const QString& address) { opened << address; };
        mainTray = std::make_unique<MainTray>(
            window,
            MainTray::Identity{QStringLiteral("Zentor"), QStringLiteral("Zentor Platform"),
                               QStringLiteral("www.vendor.example")},
            callbacks);
    }
    frmSysTray& tray() { return mainTray->tray(); }
    // Triggers the real action, so the path from menu entry through key to callback is covered.
    void choose(int index) { tray().menuAction(index)->trigger(); }
};

}  // namespace

TEST_F(MainWindowTray, MenuTipAndIcon) {
    const QStringList captions{"&Open Zentor", "-", "Zentor on the &Web", "&About...", "-", "&Exit"};
    // Separators occupy a position but have an empty key, which is why "About" is found at 3 and
    // "Exit" at 5.
    const QStringList keys{"open", "", "Website", "About", "", "Exit"};
    ASSERT_EQ(tray().MenuItemCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tray().MenuItemCaption(i), captions[i]) << i;
        EXPECT_EQ(tray().MenuItemKey(i), keys[i]) << i;
    }
    EXPECT_EQ(tray().DefaultMenuIndex(), 0);
    EXPECT_TRUE(tray().isLoaded());
    EXPECT_EQ(tray().ToolTip(), QStringLiteral("Zentor Platform!"));
    // One pixel from the middle is enough: the test picture is solid green, so a green pixel shows
    // that it became the icon.
    EXPECT_EQ(tray().trayIcon()->icon().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::green).rgb());
}

TEST_F(MainWindowTray, RightPressShowsTheMenuWithOpenAsDefault) {
    tray().Notify(513);  // a left press and release do nothing
    tray().Notify(514);
    EXPECT_FALSE(tray().popupMenu()->isVisible());
    EXPECT_FALSE(window.isVisible());

    tray().Notify(516);
    EXPECT_TRUE(tray().popupMenu()->isVisible());
    EXPECT_EQ(tray().popupMenu()->defaultAction(), tray().menuAction(0));
    tray().popupMenu()->hide();
}

TEST_F(MainWindowTray, DoubleClickWithEitherButtonOpensTheWindowMaximised) {
    for (int message : {515, 518}) {
        window.hide();
        // Starts from a hidden and minimised window, so opening it has to clear one state as well
        // as set the other.
        window.setWindowState(Qt::WindowMinimized);
        tray().Notify(message);
        EXPECT_TRUE(window.isVisible()) << message;
        EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMaximized)) << message;
        EXPECT_FALSE(window.windowState().testFlag(Qt::WindowMinimized)) << message;
    }
}

TEST_F(MainWindowTray, MenuItemsByKey) {
    choose(2);
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://www.vendor.example")});
    choose(3);
    EXPECT_EQ(abouts, 1);
    choose(5);
    EXPECT_EQ(exits, 1);
    // None of the three choices so far may bring up the window; only the open entry does.
    EXPECT_FALSE(window.isVisible());
    choose(0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMaximized());
    // One address, one about and one exit make 3, so opening the window called none of the
    // callbacks.
    EXPECT_EQ(abouts + exits + opened.size(), 3);
    // Keys are compared exactly; an unknown key is no command.
    mainTray->MenuClick(0, QStringLiteral("exit"));
    EXPECT_EQ(exits, 1);
}

TEST_F(MainWindowTray, FailingOrMissingCallbacksAreTrapped) {
    // The about callback is empty and the exit callback throws; neither may let an exception out
    // of MenuClick.
    MainTray quiet(window, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("w")},
                   {nullptr, [] { throw std::runtime_error("refused"); }, [](const QString&) {}});
    EXPECT_NO_THROW(quiet.MenuClick(3, QStringLiteral("About")));
    EXPECT_NO_THROW(quiet.MenuClick(5, QStringLiteral("Exit")));
}

TEST(MainTrayIcon, FallsBackToTheSmallProductPicture) {
    // Has no image children at all, so the icon has to come from the fallback.
    QWidget bare;
    const QIcon icon = MainTray::SmallIcon(bare);
    ASSERT_FALSE(icon.isNull());
    // value(0) gives an invalid size for an empty list, so a missing picture fails the comparison
    // and does not read past the end.
    EXPECT_EQ(icon.availableSizes().value(0), QSize(16, 16));
}
