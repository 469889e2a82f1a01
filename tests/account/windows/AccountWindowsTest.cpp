// The account windows' controls and rules, driven offscreen with table answers.

#include "account/windows/FrmAutoUpdate.h"
#include "account/windows/FrmChangePassword.h"
#include "account/windows/FrmForgotPassword.h"
#include "account/windows/FrmSendSms.h"
#include "base/ShellState.h"
#include "tests/account/AccountFakes.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace zentor {
namespace {

using accounttest::RecordingEventLog;
using accounttest::ScriptedPrompts;
using accounttest::TableFetch;

// The windows get this base address through a lambda, and the fetch answers are keyed by full URL,
// so a table key must start with the same text to be found.
const QString kBase = QStringLiteral("http://127.0.0.1:9");

// Looks a control up by object name and widget class together, at any depth, so renaming a control
// or changing its class fails here with the name printed. The check is non-fatal, and the pointer
// is handed back as found.
template <typename T>
T* child(QWidget& w, const char* name) {
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Members are built in the order they are declared, so the session, fetch and log must stay above
// the update check that is built from them.
class AutoUpdateWindowTest : public ::testing::Test {
protected:
    LoginSession session;
    TableFetch fetch;
    RecordingEventLog log;
    ScriptedPrompts prompts;
    ShellState shell;
    UpdateCheck check{
        session, fetch, log, [] { return kBase; }, QStringLiteral("Zentor"), QStringLiteral("4.00")};
    // Records each value passed to the menu hook in order, so a test can check the sequence and
    // not just the last state.
    std::vector<bool> menu;
    int logins = 0;
    AutoUpdateHooks hooks{[this](bool on) { menu.push_back(on); }, [this] { ++logins; },
                          [] { return false; }};
};

TEST_F(AutoUpdateWindowTest, FillsFetchesNotesAndHoldsTheMenuItem) {
    // The fixture installs 4.00, so 4.01 counts as newer and the label names both versions.
    session.LatestVersion = QStringLiteral("4.01");
    session.UpdateFlag = 1;
    fetch.answers[kBase + QStringLiteral("/api/at_WhatIsNew.txt")] = QStringLiteral("Faster charts");
    {
        // The inner block destroys the window before the last menu check. Inside it only the false
        // call has been seen; the matching true may come as late as the destructor.
        FrmAutoUpdate w(check, prompts, log, shell, hooks, nullptr);
        EXPECT_EQ(w.windowTitle(), QStringLiteral(" Upgrade to a newer version"));
        EXPECT_EQ(child<QPushButton>(w, "CmdUpdate")->text(), QStringLiteral("Install &Update"));
        EXPECT_EQ(child<QLabel>(w, "lblDetailsMessage")->text(),
                  QStringLiteral("Zentor v4.01 is now available (You have installed v4.00)."));
        EXPECT_EQ(child<QPlainTextEdit>(w, "txtUpdateDetails")->toPlainText(),
                  QStringLiteral("Faster charts"));
        EXPECT_EQ(menu, std::vector<bool>{false});

        // One click halts the application flag, marks the upgrade as requested, disables the
        // button against a second click and writes the log line.
        child<QPushButton>(w, "CmdUpdate")->click();
        EXPECT_TRUE(shell.AppHalted);
        EXPECT_TRUE(w.upgradeRequested());
        EXPECT_FALSE(child<QPushButton>(w, "CmdUpdate")->isEnabled());
        EXPECT_EQ(log.lines.back(),
                  QStringLiteral("The application is request to install important updates."));
    }
    EXPECT_EQ(menu, (std::vector<bool>{false, true}));
}

TEST_F(AutoUpdateWindowTest, SkipAndRemindAskFirstAndShowTheLoginBeforeLogin) {
    // No newer version is set in the session here, so the window shows its "not available" text,
    // whose spelling is matched letter for letter.
    FrmAutoUpdate w(check, prompts, log, shell, hooks, nullptr);
    EXPECT_EQ(child<QLabel>(w, "lblTitileMessage")->text(),
              QStringLiteral("New version of Zentor update is not avilable!"));
    w.show();
    // Replies are used up in order and count buttons from 1. With Skip and Continue on offer, 2
    // means Continue and leaves the window open, while 1 means Skip and closes it.
    prompts.replies = {2, 1};
    child<QPushButton>(w, "CmdRemindMeLater_1")->click();  // Continue
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(prompts.shown.back().title, QStringLiteral("Quit Installing!"));
    child<QPushButton>(w, "CmdRemindMeLater_0")->click();  // Skip
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(prompts.shown.back().buttons,
              (QStringList{QStringLiteral("Skip"), QStringLiteral("Continue")}));
    // Two clicks but one login: the cancelled first attempt must not call the hook, only the one
    // that closed the window.
    EXPECT_EQ(logins, 1);
    // Once somebody is logged in, the same way of closing must leave the count at 1.
    shell.IsLoggedIn = true;
    w.show();
    prompts.replies = {1};
    child<QPushButton>(w, "CmdRemindMeLater_1")->click();
    EXPECT_EQ(logins, 1);
}

class PasswordWindowTest : public ::testing::Test {
protected:
    test::TempRoot root;
    QString users = root.path(QStringLiteral("\\settings\\Users.ini"));
    LoginSession session;
    ProductId productId{QStringLiteral("AB-12")};
    TableFetch fetch;
    ScriptedPrompts prompts;
    // Built from the members above it, so it has to stay below them.
    AccountContext context{
        session, productId, fetch, prompts, [] { return kBase; }, QStringLiteral("Zentor")};
    // These are the values the windows compare typed input with: the old password in upper case
    // and the registered ten-digit number.
    void SetUp() override {
        session.Password = QStringLiteral("OLD");
        session.MobileNo = QStringLiteral("9876543210");
    }
};

TEST_F(PasswordWindowTest, ChangeWindowFiltersTypingAndClearsOnMismatch) {
    FrmChangePassword w(context, users, nullptr);
    // The window lives on the stack, so Qt must not delete it when it closes.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    auto* old = child<QLineEdit>(w, "txtOldPassword");
    auto* fresh = child<QLineEdit>(w, "txtNewPassword");
    auto* confirm = child<QLineEdit>(w, "txtConfirmPassword");
    EXPECT_EQ(old->echoMode(), QLineEdit::Password);
    EXPECT_EQ(old->maxLength(), 12);
    // Keys are sent one by one through the typing filter: the ampersand is dropped and the rest
    // upper-cased, so "o&ld" becomes OLD, which equals the session password.
    QTest::keyClicks(old, QStringLiteral("o&ld"));
    EXPECT_EQ(old->text(), QStringLiteral("OLD"));
    QTest::keyClicks(fresh, QStringLiteral("new"));
    QTest::keyClicks(confirm, QStringLiteral("newer"));
    // The old password matches, so the check reaches the comparison of NEW with NEWER. A mismatch
    // empties both new boxes but keeps the old password, sparing the user from typing it again.
    w.cmdOK_Click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("New password not equal to confirm password!"));
    EXPECT_TRUE(fresh->text().isEmpty());
    EXPECT_TRUE(confirm->text().isEmpty());
    EXPECT_EQ(old->text(), QStringLiteral("OLD"));

    // Keep me signed in: written at once, and the label flips the box.
    auto* keep = child<QCheckBox>(w, "Check_Rpassword");
    // Nothing has written the users file yet, so the box starts from its default, which is on.
    EXPECT_TRUE(keep->isChecked());
    QTest::mouseClick(child<QLabel>(w, "Label_RemPassword"), Qt::LeftButton);
    EXPECT_FALSE(keep->isChecked());
    // Read back from the file without pressing OK, which shows that the click itself stores the
    // choice.
    EXPECT_FALSE(ReadKeepSignedIn(users));
}

TEST_F(PasswordWindowTest, ForgotWindowClosesAfterARequestWhateverTheAnswer) {
    FrmForgotPassword w(context, users, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    auto* mobile = child<QLineEdit>(w, "txtMobileNo");
    EXPECT_EQ(mobile->maxLength(), 10);
    // Ten digits pass the length limit but differ from the session's number, so the box is emptied
    // and the window stays open for another try.
    mobile->setText(QStringLiteral("1111111111"));
    w.cmdOK_Click();
    EXPECT_TRUE(mobile->text().isEmpty());
    EXPECT_TRUE(w.isVisible());
    // The number now matches, so the request goes out. The fetch table has no entry for it, which
    // stands for a server that cannot be reached.
    mobile->setText(QStringLiteral("9876543210"));
    w.cmdOK_Click();  // no answer: the connection message, and the window closes
    EXPECT_EQ(prompts.lastText(), QStringLiteral("This application was unable to connect to the server."));
    EXPECT_FALSE(w.isVisible());
}

TEST(SendSmsWindowTest, CountsTheMessageAndSendsWithTheChosenType) {
    LoginSession session;
    TableFetch fetch;
    ScriptedPrompts prompts;
    // The clock is fixed at 5 January 2026, 09:00, so nothing in the request depends on the day
    // the test runs.
    FrmSendSms w(SmsFlow(
                     session, fetch, prompts, [] { return kBase; }, QStringLiteral("5917"),
                     [] { return *dt::fromParts(2026, 1, 5, 9, 0, 0); }, QStringLiteral("Zentor")),
                 nullptr);
    auto* combo = child<QComboBox>(w, "Combo_AccountType");
    // Nothing is chosen at the start, which is what makes the first send fail below.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->count(), 5);
    EXPECT_EQ(child<QLabel>(w, "Label_TextLength")->text(), QStringLiteral("0"));
    // The line break counts as one character: 3 for BUY, 1 for the comma, 1 for the break and 4
    // for SELL give 9.
    w.TxtMessage()->setPlainText(QStringLiteral("BUY,\nSELL"));
    EXPECT_EQ(child<QLabel>(w, "Label_TextLength")->text(), QStringLiteral("9"));
    child<QLineEdit>(w, "TxtSenderID")->setText(QStringLiteral("me"));
    w.CmdSend_Click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("Please select account. "));
    // The refusal must come before any request is made, so the list of fetched addresses is still
    // empty.
    EXPECT_TRUE(fetch.urls.isEmpty());
    // Index 4 is the last of the five entries and goes into the request as TEST.
    combo->setCurrentIndex(4);
    w.CmdSend_Click();
    // Fatal on purpose, since the next line reads the first element.
    ASSERT_EQ(fetch.urls.size(), 1);
    // The text is percent-encoded, with the comma as %2C, the line break as %0A and the space as
    // %20. The request also carries an added " (SENT" part that was never typed; the box itself
    // keeps the plain text, as the last check shows.
    EXPECT_TRUE(fetch.urls[0].contains(QStringLiteral("&Acctype=TEST&Message=BUY%2C%0ASELL%20%28SENT")));
    EXPECT_TRUE(child<QPushButton>(w, "CmdSend")->isEnabled());
    EXPECT_EQ(w.TxtMessage()->toPlainText(), QStringLiteral("BUY,\nSELL"));
}

}  // namespace
}  // namespace zentor
