/*
 * Opens message box windows and checks their text, layout, focus and answers. A blocking call
 * returns only after its window ends, so a test first queues its checks with whenShown and then
 * makes the call; the queued function inspects the window and ends it by a button or by closing.
 * Modeless calls need no such step and are checked directly after they return. The fixture keeps
 * the alignment and default button as variables because the box writes corrected values back to
 * them. Expected pixel positions are twips divided by 15.
 */
#include "shell/frmMsgBox.h"

#include "platform/BasicError.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>

using namespace zentor;

namespace {

// Matches on the "index" property, so the order in which findChildren lists the buttons doesn't
// matter. The index counts from 0, while the box's answer counts from 1. Gives nullptr when no
// button has the index, and many callers use the result unchecked.
QPushButton* button(FrmMsgBoxWindow* w, int index) {
    for (QPushButton* b : w->findChildren<QPushButton*>("btnAction")) {
        if (b->property("index").toInt() == index) return b;
    }
    return nullptr;
}

// Runs `act` on the open window once the blocking call has shown it; `act` ends the window, and
// a window that a failed check left open is closed so the call returns.
void whenShown(frmMsgBox& box, std::function<void(FrmMsgBoxWindow*)> act) {
    // The timer must be queued before the blocking call, because it fires only once that call
    // processes events. `act` is copied into the lambda but the box is held by reference, so the
    // box has to outlive the timer.
    QTimer::singleShot(0, [&box, act] {
        FrmMsgBoxWindow* w = box.window();
        // Stops here because `act` uses the window without checking it. Closing a hidden window
        // that the box still holds gives the pending call a chance to end.
        if (!w || !w->isVisible()) {
            ADD_FAILURE() << "no window shown";
            if (w) w->close();
            return;
        }
        act(w);
        // An ASSERT that fails inside `act` leaves only `act`, with the window still open. The
        // box's pointer is compared first, so `w` is used only while the box still holds it.
        if (box.window() == w && w->isVisible()) w->close();
    });
}

// The main window's message box, and the caller's variables that come back changed.
struct MsgBoxCall : ::testing::Test {
    // Declared before the box, which takes its address, so it is built first and destroyed last.
    QWidget owner;
    frmMsgBox box{&owner, "Zentor Platform"};
    std::int32_t alignment = 1;
    std::int32_t def = 1;

    // The quit question with these captions, answered by `act`.
    std::int32_t ask(const QStringList& captions, std::function<void(FrmMsgBoxWindow*)> act,
                     bool showDontAsk = false) {
        // Queued first: MsgCstm doesn't return until the window has ended. In the call below, 4
        // selects the question icon and the 0 before the captions makes the call blocking.
        whenShown(box, std::move(act));
        return box.MsgCstm("Are you sure to Quit?", "Quit!", 4, alignment, def, showDontAsk, 0, captions);
    }
};

}  // namespace

TEST_F(MsgBoxCall, ReturnsTheNumberOfThePressedButtonOrZeroWhenClosed) {
    const struct {
        // The answer is the index plus one, so button 1 gives 2 and 0 is left to mean that no
        // button was pressed.
        int press;  // index of the button pressed, -1: the window's close
        std::int32_t result;
    } cases[] = {{0, 1}, {1, 2}, {-1, 0}};
    for (const auto& c : cases) {
        const std::int32_t result = ask({"Quit", "Cancel"}, [&](FrmMsgBoxWindow* w) {
            if (c.press < 0) {
                w->close();
            } else {
                button(w, c.press)->click();
            }
        });
        EXPECT_EQ(result, c.result) << c.press;
        EXPECT_EQ(box.g_lBtnClicked(), c.result) << c.press;
        EXPECT_EQ(box.window(), nullptr) << "unloaded after the call";
    }
}

TEST_F(MsgBoxCall, ButtonsCaptionsAndWindowLayout) {
    // The return value is dropped here; the press of button 2 is checked afterwards through
    // g_lBtnClicked, which must be 3.
    ask({"Logout", "Cancel", "Exit"}, [](FrmMsgBoxWindow* w) {
        EXPECT_EQ(w->objectName(), "frmMsgBox");
        EXPECT_EQ(w->windowTitle(), "Quit!");
        EXPECT_EQ(w->icon(), MsgBoxRules::IconKind::Question);
        auto* label = w->findChild<QLabel*>("lblMsg");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "Are you sure to Quit?");
        EXPECT_EQ(label->x(), 64);  // 960 twips: room for the icon
        // The check box is present even when the caller doesn't ask for it, and is merely hidden.
        EXPECT_FALSE(w->findChild<QCheckBox*>("chkDontAsk")->isVisible());
        ASSERT_EQ(w->findChildren<QPushButton*>("btnAction").size(), 3);
        const QStringList captions = {"Logout", "Cancel", "Exit"};
        for (int i = 0; i < 3; ++i) {
            QPushButton* b = button(w, i);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->text(), captions[i]);
            EXPECT_EQ(b->parentWidget()->objectName(), "PicBox");
            EXPECT_EQ(b->y(), button(w, 0)->y()) << "one row";
            // QRect's right() is left + width - 1, so a greater x means the buttons don't overlap.
            if (i > 0) {
                EXPECT_GT(b->x(), button(w, i - 1)->geometry().right());
            }
        }
        EXPECT_GE(button(w, 0)->x(), 0);
        // Adding 1 to right() gives the real edge. 240 twips are 16 pixels, and the tolerance of 2
        // absorbs the rounding from twips to pixels.
        EXPECT_NEAR(button(w, 2)->geometry().right() + 1, w->width() - 16, 2);  // 240 twips inside
        button(w, 2)->click();
    });
    EXPECT_EQ(box.g_lBtnClicked(), 3);
}

TEST_F(MsgBoxCall, StandardSetsAndTheApplicationTitle) {
    // Starts at 0 so that the 1 written back by the call can be told from the starting value.
    alignment = 0;
    whenShown(box, [](FrmMsgBoxWindow* w) {
        EXPECT_EQ(w->windowTitle(), "Zentor Platform");
        ASSERT_EQ(w->findChildren<QPushButton*>("btnAction").size(), 2);
        EXPECT_EQ(button(w, 0)->text(), "Yes");
        EXPECT_EQ(button(w, 1)->text(), "No");
        button(w, 0)->click();
    });
    // Msg takes the button set second and the icon fourth: set 4 is Yes and No, icon 2. The empty
    // title is what brings in the application title given to the box's constructor.
    EXPECT_EQ(box.Msg("Skip this version?", 4, "", 2, alignment, def, false, 0), 1);
    EXPECT_EQ(alignment, 1) << "the row is always right-aligned";

    whenShown(box, [](FrmMsgBoxWindow* w) {
        ASSERT_EQ(w->findChildren<QPushButton*>("btnAction").size(), 1);
        EXPECT_EQ(button(w, 0)->text(), "Ok");
        EXPECT_EQ(w->icon(), MsgBoxRules::IconKind::None);
        EXPECT_EQ(w->findChild<QLabel*>("lblMsg")->x(), 64) << "icon 7 still leaves room";
        button(w, 0)->click();
    });
    EXPECT_EQ(box.Msg("Done", 0, "Note", 7, alignment, def, false, 0), 1);

    whenShown(box, [](FrmMsgBoxWindow* w) {
        EXPECT_EQ(w->findChild<QLabel*>("lblMsg")->x(), 12);  // 180 twips without an icon
        w->close();
    });
    EXPECT_EQ(box.Msg("Done", 0, "Note", 0, alignment, def, false, 0), 0);
}

TEST_F(MsgBoxCall, DefaultButtonIsClampedAndHoldsTheFocus) {
    // Two buttons are shown, so the valid range is 1 to 2: 0 rises to 1 and 5 drops to 2. The
    // numbers count from 1, hence the `clamped - 1` when a button is looked up.
    const struct { std::int32_t asked, clamped; } cases[] = {{0, 1}, {1, 1}, {2, 2}, {5, 2}};
    for (const auto& c : cases) {
        def = c.asked;
        whenShown(box, [&](FrmMsgBoxWindow* w) {
            // The window's focusWidget() names the child that holds focus within it, even when the
            // window isn't the active one.
            EXPECT_EQ(w->focusWidget(), button(w, c.clamped - 1)) << c.asked;
            EXPECT_TRUE(button(w, c.clamped - 1)->isDefault()) << c.asked;
            w->close();
        });
        box.MsgCstm("Restore the default chart settings?", "", 4, alignment, def, false, 0,
                    {"Restore", "Cancel"});
        EXPECT_EQ(def, c.clamped) << c.asked;
    }
}

TEST_F(MsgBoxCall, DontAskBoxReportsItsStateWhenAButtonIsPressed) {
    // Ticked first, then unticked: the second round shows that neither the new window's box nor
    // the reported state keeps the earlier tick.
    for (const bool tick : {true, false}) {
        ask(
            {"Yes", "No"},
            [tick](FrmMsgBoxWindow* w) {
                auto* check = w->findChild<QCheckBox*>("chkDontAsk");
                ASSERT_TRUE(check->isVisible());
                EXPECT_FALSE(check->isChecked());
                // A button's own x is relative to PicBox, so it is mapped to the window before the
                // comparison.
                EXPECT_GE(button(w, 0)->mapTo(w, QPoint(0, 0)).x(), check->geometry().right());
                check->setChecked(tick);
                button(w, 1)->click();
            },
            true);
        EXPECT_EQ(box.g_lBtnClicked(), 2);
        EXPECT_EQ(box.g_bDontAsk(), tick);
    }
    // Closing without a button leaves the box unreported.
    ask(
        {"Yes", "No"},
        [](FrmMsgBoxWindow* w) {
            w->findChild<QCheckBox*>("chkDontAsk")->setChecked(true);
            w->close();
        },
        true);
    // The last round left false behind, so a true here could only come from the tick made before
    // closing.
    EXPECT_FALSE(box.g_bDontAsk());
}

TEST_F(MsgBoxCall, ModelessCallReturnsAtOnceAndTheAnswerArrivesLater) {
    EXPECT_EQ(
        box.MsgCstm("Disconnect?", "Disconnect!", 1, alignment, def, false, 1, {"Disconnect", "Cancel"}), 0);
    // A QPointer turns null when the window is deleted, so the deletion can be checked without
    // touching freed memory.
    QPointer<FrmMsgBoxWindow> w = box.window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    button(w, 1)->click();
    EXPECT_EQ(box.g_lBtnClicked(), 2);
    // No event loop runs here, so the window's deferred deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "unloaded once answered";

    // A window left open is unloaded by the next call, which starts from no answer.
    box.MsgCstm("First", "", 0, alignment, def, false, 1, {"Ok"});
    // The pointer now follows the first window while the next call opens its own; it must be null
    // at the end, though nobody answered that window.
    w = box.window();
    whenShown(box, [](FrmMsgBoxWindow* next) { button(next, 0)->click(); });
    EXPECT_EQ(box.MsgCstm("Second", "", 0, alignment, def, false, 0, {"A", "B"}), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST_F(MsgBoxCall, EmptyCaptionListFailsWithoutShowing) {
    try {
        // No timer is queued, because the call has to throw before it shows a window that would
        // need ending.
        box.MsgCstm("Nothing", "", 0, alignment, def, false, 0, {});
        FAIL() << "no error";
    } catch (const BasicError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(box.window(), nullptr);
    EXPECT_EQ(box.g_lBtnClicked(), 0);
}

TEST_F(MsgBoxCall, LongMessageWrapsInAWindowThreeQuartersOfTheScreenWide) {
    const int screenWidth = owner.screen()->geometry().width();
    // 12 times 42 characters make 504 on a single line, which the test relies on to exceed three
    // quarters of the screen's width.
    const QString longText = QString("The trading account could not be reached. ").repeated(12);
    whenShown(box, [&](FrmMsgBoxWindow* w) {
        auto* label = w->findChild<QLabel*>("lblMsg");
        EXPECT_TRUE(label->wordWrap());
        // On a screen 1920 pixels wide this is 1440 + 16 = 1456.
        EXPECT_NEAR(w->width(), screenWidth * 3 / 4 + 16, 2);  // three quarters + 240 twips
        EXPECT_LE(label->geometry().right(), w->width());
        button(w, 0)->click();
    });
    EXPECT_EQ(box.MsgCstm(longText, "Api Failed!", 3, alignment, def, false, 0, {"Ok"}), 1);
}

// The quit question names what stays at the broker, one line each: every line shows above the
// buttons, drawn in the label's font, however many there are; a one-line question keeps the
// design's height, and a long wrapped message shows all its wrapped lines too.
TEST_F(MsgBoxCall, EveryLineOfTheMessageShowsAboveTheButtons) {
    const QString stillAtBroker =
        "Are you sure to Quit?\r\n\r\nStill at the broker:\r\n"
        "Order working: BUY NIFTY26DECFUT 25 (of 50, 25 filled)\r\n"
        "Order working: SELL BANKNIFTY26DEC47800CE 30 (state unknown)\r\n"
        "Position at the broker: BUY NIFTY26DECFUT 25";
    // The three texts cover one line, six lines made by line breaks, and wrapping combined with a
    // line break.
    const struct {
        QString text;
        bool designHeight;
    } cases[] = {{"Are you sure to Quit?", true},
                 {stillAtBroker, false},
                 {QString("Still at the broker: a position the trader closes with the broker. ").repeated(14) +
                      "\r\nLast line.",
                  false}};
    for (const auto& c : cases) {
        int clientHeight = 0;
        whenShown(box, [&](FrmMsgBoxWindow* w) {
            auto* label = w->findChild<QLabel*>("lblMsg");
            // The height of a wrapped label depends on the width it was given, so it is asked for
            // at that width; without wrapping, the size hint already counts the line breaks.
            const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            EXPECT_GE(label->height(), needed) << c.text.toStdString();
            EXPECT_LE(label->geometry().bottom(), w->strip()->y()) << c.text.toStdString();
            EXPECT_EQ(w->strip()->geometry().bottom(), w->height() - 1);
            for (QPushButton* b : w->findChildren<QPushButton*>("btnAction"))
                EXPECT_LE(b->mapTo(w, QPoint(0, b->height())).y(), w->height());
            // Copied out because the window is gone once the call returns.
            clientHeight = w->height();
            button(w, 0)->click();
        });
        box.MsgCstm(c.text, "Quit!", 4, alignment, def, false, 0, {"Quit", "Cancel"});
        if (c.designHeight) {
            EXPECT_EQ(clientHeight, 115) << "1725 twips";
        } else {
            EXPECT_GT(clientHeight, 115);
        }
    }
}
