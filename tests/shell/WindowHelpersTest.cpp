/*
 * Checks helpers that act on live top-level windows: one finds a window by its object name and
 * sets its pictures, one switches the stay-on-top flag, and one passes from the splash to the
 * login window. The tests build plain widgets with the expected names and look at their state
 * afterwards. Null or unmatched windows must be passed over without an error.
 */
#include "shell/WindowHelpers.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QWidget>

using namespace zentor;

namespace {

// A main window with the three members of its image array, as the shell builds it.
struct FakeMain {
    QWidget window;
    // Children of the window, which deletes them. All three share one object name, and the "index"
    // property tells them apart.
    QLabel* images[3];
    FakeMain() {
        window.setObjectName("MDIMain");
        for (int i = 0; i < 3; ++i) {
            images[i] = new QLabel(&window);
            images[i]->setObjectName("imgIcon");
            images[i]->setProperty("index", i);
        }
    }
};

}  // namespace

TEST(LoadFormPictures, MainWindowInAnyLetterCase) {
    FakeMain main;
    QString name = "mdiMAIN";
    MdlWhiteLable::LoadFormPictures(name);
    // The name is matched without regard to case and is changed in place to capitals.
    EXPECT_EQ(name, QStringLiteral("MDIMAIN"));
    EXPECT_FALSE(main.window.windowIcon().isNull());
    const int sizes[3] = {16, 32, 48};
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(main.images[i]->pixmap().isNull()) << i;
        EXPECT_EQ(main.images[i]->pixmap().width(), sizes[i]) << i;
    }
}

TEST(LoadFormPictures, BannerOfTheLoginWindowAndUnknownNames) {
    QWidget login;
    login.setObjectName("FrmLogin");
    auto* banner = new QLabel(&login);
    banner->setObjectName("imgBanner");
    QString name = "FrmLogin";
    MdlWhiteLable::LoadFormPictures(name);
    EXPECT_FALSE(banner->pixmap().isNull());

    QWidget other;
    other.setObjectName("FrmTradeManager");
    QString otherName = "FrmTradeManager";
    MdlWhiteLable::LoadFormPictures(otherName);  // nothing to set, nothing fails
    EXPECT_EQ(otherName, QStringLiteral("FRMTRADEMANAGER"));
}

TEST(SetTopMost, TogglesTheBandAndKeepsTheWindowShown) {
    QWidget w;
    w.setGeometry(100, 120, 300, 200);
    w.show();
    MdlTopmostWindow::SetTopMost(&w, true);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window when its flags change, so the helper has to show it again, but only if it
    // was visible before; the hidden window below must stay hidden.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(300, 200));
    MdlTopmostWindow::SetTopMost(&w, false);
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.isVisible());

    QWidget hidden;
    MdlTopmostWindow::SetTopMost(&hidden, true);
    EXPECT_FALSE(hidden.isVisible());
    MdlTopmostWindow::SetTopMost(nullptr, true);
}

TEST(ShowLoginWindow, HidesTheSplashAndShowsTheLoginOwnedByTheMainWindow) {
    QWidget mainWindow;
    QWidget splash;
    // Made with new because the main window becomes its parent and deletes it.
    QWidget* login = new QWidget;
    splash.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    splash.show();
    Main::ShowLoginWindow(&splash, login, &mainWindow);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(login->isVisible());
    // Having a parent must not embed the login in it: it stays a window of its own.
    EXPECT_TRUE(login->isWindow());
    EXPECT_EQ(login->parentWidget(), &mainWindow);
    EXPECT_EQ(login->windowModality(), Qt::NonModal);

    Main::ShowLoginWindow(nullptr, nullptr, nullptr);  // missing windows are skipped
}
