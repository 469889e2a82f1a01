/*
 * Tests the popup through its real Qt window, from the properties of ClassPopup by way of
 * PopupHost to labels, palette, flags, geometry and mask. Setting a property only stores it;
 * SetPopupMessage passes the stored set on to the host, which creates the window at the first
 * message and uses it again for later ones. The tests play the host's timers by advancing a manual
 * clock and then calling runDueTimers. Clicks and close requests go in at the window itself.
 */
#include "components/controls/popup/ClassPopup.h"
#include "components/controls/popup/FrmPopupMessage.h"
#include "components/controls/popup/PopupHost.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QLabel>
// Clicks travel through the window system as the user's would, to the part under the pointer: the
// program is built with QTEST_QPA_MOUSE_HANDLING (tests/components/controls/CMakeLists.txt).
#include <gtest/gtest.h>
#include <QTest>

namespace zentor {
namespace {

using Ms = std::chrono::milliseconds;

// The popup on a 1920 x 1080 screen with a 40-pixel bar at the bottom, its timers played by
// moving a manual clock.
class PopupWindowTest : public ::testing::Test {
protected:
    PopupWindowTest() {
        // A fixed screen makes the expected geometry independent of the machine the test runs on.
        host.setScreenSource([] { return PopupScreen{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}; });
        host.setBeep([this] { ++beeps; });
    }

    void pass(Ms span) {
        // Timers are run after each 10 ms move because a late timer ticks just once: a single jump
        // of 100 ms would give one fade step instead of ten.
        for (Ms done{0}; done < span; done += Ms{10}) {
            clock.advance(Ms{10});
            host.runDueTimers();
        }
    }

    // The Close All Charts notice, its properties set in the shell's order.
    void showChartsNotice(ClassPopup& popup, const QString& message) {
        popup.setBackColor(0xFFFFFF);
        popup.setTextColor(2);
        popup.setHideIntravel(2000);
        popup.setTransparency(200);
        popup.setMessageTitle("Charts!");
        popup.setMessage(message);
        popup.setUserTheams(true);
        popup.SetPopupMessage();
    }

    // Call it only after a message, as there is no window before the first one, and with the
    // object name of an existing label.
    QString label(const char* name) const { return host.window()->findChild<QLabel*>(name)->text(); }
    // The alpha the popup shows (platforms without a window manager cannot fade the window itself).
    int alpha() const { return host.rules().windowAlpha(); }

    ManualClock clock;
    // Built from the clock, so it has to be declared after it: members are initialised in order of
    // declaration.
    PopupHost host{clock};
    int beeps = 0;
};

TEST_F(PopupWindowTest, ShellSequenceShowsThePopupAtTheBottomRightAndHidesItAfterTheInterval) {
    ClassPopup popup(host);
    EXPECT_EQ(host.window(), nullptr);
    showChartsNotice(popup, "3 Charts closed.");

    FrmPopupMessage* window = host.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "FrmPopupMessage");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), QRect(1576, 887, 344, 153));
    EXPECT_EQ(alpha(), 200);
    EXPECT_EQ(beeps, 1);

    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // Qt's window types share bits, so the type is compared as a whole under the mask; a test for
    // one flag could also match another type.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_NE(QApplication::activeWindow(), window);

    EXPECT_EQ(label("Label_Header"), "Charts!");
    EXPECT_EQ(label("Label_Message"), "3 Charts closed.");
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(255, 255, 255));
    EXPECT_EQ(window->findChild<QLabel*>("Label_Message")->palette().color(QPalette::WindowText),
              QColor(2, 0, 0));
    // The header keeps a colour of its own, which TextColor does not change.
    EXPECT_EQ(window->findChild<QLabel*>("Label_Header")->palette().color(QPalette::WindowText),
              QColor(0x0F, 0x0F, 0x0F));

    // The delay fires at 2000 ms with the alpha still 200. Ten steps of ten make it 100 and ten
    // more make it 0 with the window still up; the 21st step hides it.
    pass(Ms{2000});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(alpha(), 200);
    pass(Ms{100});
    EXPECT_EQ(alpha(), 100);
    pass(Ms{100});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(alpha(), 0);
    pass(Ms{10});
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PopupWindowTest, PropertiesReachTheWindowOnlyAtTheNextMessageAndObjectsShareIt) {
    ClassPopup popup(host);
    showChartsNotice(popup, "1 Charts closed.");
    popup.setMessage("not yet");
    popup.setAutoHide(false);
    EXPECT_EQ(label("Label_Message"), "1 Charts closed.");

    FrmPopupMessage* window = host.window();
    ClassPopup other(host);  // a fresh object: its own defaults, the same window
    other.SetPopupMessage();
    EXPECT_EQ(host.window(), window);
    EXPECT_EQ(label("Label_Header"), "Message!");
    EXPECT_EQ(label("Label_Message"), "");
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    // A text colour that was not set resolves to the Button colour of the application's palette.
    EXPECT_EQ(window->findChild<QLabel*>("Label_Message")->palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(beeps, 2);

    // The first object kept its own values while the other used the window, so its new text and
    // AutoHide take effect now, together.
    popup.SetPopupMessage();  // AutoHide off: stays until clicked
    EXPECT_EQ(label("Label_Message"), "not yet");
    pass(Ms{60000});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(alpha(), 200);
}

TEST_F(PopupWindowTest, ClicksOnBackgroundMessageAndCloseFadeButTitleAndHeaderDoNot) {
    struct Case {
        const char* name;
        QPoint at;  // in the window
        bool fades;
    };
    const Case cases[] = {
        {"title text", QPoint(30, 55), false},    {"header picture", QPoint(100, 15), false},
        {"message text", QPoint(100, 100), true}, {"background", QPoint(8, 110), true},
        {"close area", QPoint(336, 8), true},
    };
    ClassPopup popup(host);
    popup.setAutoHide(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each message stops a fade that the case before may have begun and restores the alpha, so
        // the cases do not affect each other.
        popup.SetPopupMessage();
        QTest::mouseClick(host.window(), Qt::LeftButton, {}, c.at);
        // One step is enough to tell: a fade that has started takes ten off the alpha and brings
        // it below 200.
        pass(Ms{10});
        EXPECT_EQ(alpha() < 200, c.fades);
        EXPECT_FALSE(host.rules().sliding());
    }
}

TEST_F(PopupWindowTest, ToggleSlidesTheWindowDownAndHidesIt) {
    ClassPopup popup(host);
    showChartsNotice(popup, "2 Charts closed.");
    QTest::mouseClick(host.window(), Qt::LeftButton, {}, QPoint(316, 8));
    pass(Ms{30});
    // Three steps of 50 twips, at 15 twips to a pixel.
    EXPECT_EQ(host.window()->y(), 887 + 10);  // 150 twips
    EXPECT_EQ(alpha(), 200);
    // These 56 steps and the 3 above make the 59 after which the slide hides the window. Only 590
    // ms have passed by then, so the 2000 ms delay plays no part.
    pass(Ms{560});
    EXPECT_FALSE(host.window()->isVisible());
}

TEST_F(PopupWindowTest, CloseRequestIsRefusedFadesAndDropsTheTopmostLayer) {
    ClassPopup popup(host);
    showChartsNotice(popup, "4 Charts closed.");
    FrmPopupMessage* window = host.window();

    // The window refuses the close event, so close() returns false and the window stays up for its
    // fade. It hides on the 21st step, 1 + 20 below.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    pass(Ms{10});
    EXPECT_EQ(alpha(), 190);
    pass(Ms{200});
    EXPECT_FALSE(window->isVisible());

    showChartsNotice(popup, "5 Charts closed.");
    EXPECT_EQ(host.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->geometry(), QRect(1576, 887, 344, 153));
}

TEST_F(PopupWindowTest, BlackIsSeeThroughWhileTheFrameHeaderAndNearBlackTextShow) {
    ClassPopup popup(host);
    popup.setMessage("near-black text");
    popup.setTextColor(2);
    popup.setBackColor(0xC0C0C0);
    popup.SetPopupMessage();
    // Qt returns an empty region when a widget has no mask.
    EXPECT_TRUE(host.window()->mask().isEmpty());  // nothing cut out

    popup.setBackColor(0);
    popup.SetPopupMessage();
    // Black pixels are cut out of the window. Text colour 2 is (2, 0, 0), which is not quite
    // black, so the text stays; the check asks for some pixels in its area, as the exact shapes
    // depend on the font.
    const QRegion shown = host.window()->mask();
    EXPECT_FALSE(shown.contains(QPoint(8, 110)));                       // background
    EXPECT_TRUE(shown.contains(QPoint(0, 110)));                        // frame
    EXPECT_TRUE(shown.contains(QPoint(100, 15)));                       // header picture
    EXPECT_FALSE(shown.intersected(QRect(16, 72, 305, 20)).isEmpty());  // the text's pixels
}

TEST_F(PopupWindowTest, TransparencyOutOfRangeOnTheFirstMessageLeavesItInvisibleButPresent) {
    ClassPopup popup(host);
    popup.setTransparency(300);
    // 300 does not fit in a byte, so the alpha stays at 0, yet the popup is shown and beeps.
    popup.SetPopupMessage();
    EXPECT_TRUE(host.window()->isVisible());
    EXPECT_EQ(alpha(), 0);
    EXPECT_EQ(beeps, 1);
}

}  // namespace
}  // namespace zentor
