/*
 * Checks the login, startup and about windows with lambdas in place of the services they would
 * call, using clicks, typed keys and direct calls of the timer handlers. The login tests share one
 * temporary settings folder per test, so what one window stores in Users.ini is what the next one
 * from makeWindow reads. With nothing stored, a login window arms its automatic login, so tests of
 * typing, focus and labels first save a login memory with 0. The startup and about tests use no
 * fixture and record hook calls in local variables.
 */
#include "account/windows/FrmAbout.h"
#include "account/windows/FrmLogin.h"
#include "account/windows/FrmSplash.h"
#include "base/ClsErrorLogs.h"
#include "platform/Clock.h"
#include "settings_store/MdlINIReader.h"
#include "tests/account/AccountFakes.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace zentor {
namespace {

class FrmLoginTest : public ::testing::Test {
protected:
    // The settings and the error log both work inside the temporary root, so each test starts
    // without a Users.ini and leaves the user's own settings alone.
    FrmLoginTest() : errorLogs(root.root().root()), settings(root.root(), clock, errorLogs) {}

    // Each call gives a new window over the same session, settings and fetch table. Calling it
    // twice in a test therefore imitates closing the window and opening it again.
    std::unique_ptr<FrmLogin> makeWindow() {
        const auto none = [] {};
        // The entries are matched by position. Many are the same empty lambda, so a swapped pair
        // would still compile; keep the order of the struct. The clock step both sets the ClockSet
        // flag and returns true, because the assignment is itself the returned value.
        LoginRoadServices services{log,
                                   prompts,
                                   fetch,
                                   settings,
                                   session,
                                   productId,
                                   flags,
                                   QStringLiteral("Zentor Platform"),
                                   QStringLiteral("Zentor Platform"),
                                   [] { return true; },
                                   [this] { return flags.ClockSet = true; },
                                   [] { return QStringLiteral("http://127.0.0.1:1"); },
                                   [] { return 46042.5; },
                                   [](const QString&) {},
                                   none,
                                   none,
                                   none,
                                   none,
                                   none,
                                   [] { return false; },
                                   [] { return true; },
                                   none,
                                   [](const QString&) {},
                                   none,
                                   none,
                                   none,
                                   none,
                                   [](const QString&) {}};
        // The hooks capture the fixture, so loggedIn is read when the window asks. Changing it
        // before the next makeWindow is enough to change that window's behaviour.
        FrmLoginHooks hooks{[this](QString& name) { pictureWindows << name; }, [this] { return loggedIn; },
                            [this] { ++studiesPaneHidden; }, [this] { ++forgotShown; }};
        return std::make_unique<FrmLogin>(std::move(services), std::move(hooks));
    }

    template <typename T>
    static T* child(QWidget* w, const char* name) {
        T* found = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The fallback "-" tells a missing key from one stored with an empty value, which the Escape
    // test depends on.
    QString usersIni(const char* key, const char* fallback = "-") const {
        return MdlINIReader::ReadIniString("LOGIN", key, settings.settingsFile("Users.ini"), fallback);
    }

    // Declared in the order of use: the root first, then the clock and error log, then the
    // settings built from all three. Moving one would hand the settings an object that is not
    // built yet.
    test::TempRoot root;
    ManualClock clock;
    ClsErrorLogs errorLogs;
    MdlSettings settings;
    accounttest::RecordingEventLog log;
    accounttest::ScriptedPrompts prompts;
    accounttest::TableFetch fetch;
    LoginSession session;
    ProductId productId;
    ServerSessionFlags flags;
    bool loggedIn = false;
    int studiesPaneHidden = 0;
    int forgotShown = 0;
    QStringList pictureWindows;
};

TEST_F(FrmLoginTest, HasEveryControlOfTheDesign) {
    auto w = makeWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Login..."));
    EXPECT_EQ(w->size(), QSize(503, 250));
    // The hook must be called once for this window, with its name.
    EXPECT_EQ(pictureWindows, QStringList{QStringLiteral("FrmLogin")});
    // The call is its own check, because child() reports a control it cannot find.
    child<QLabel>(w.get(), "imgBanner");
    EXPECT_EQ(child<QLabel>(w.get(), "lblLOGIN")->text(), QStringLiteral("Login"));
    // Both captions have the same object name, so they are told apart by their "index" property: 0
    // is the user ID, the other the password.
    const auto captions = w->findChildren<QLabel*>(QStringLiteral("lblCaption"));
    ASSERT_EQ(captions.size(), 2);
    for (QLabel* c : captions) {
        EXPECT_EQ(c->text(), c->property("index").toInt() == 0 ? QStringLiteral("User ID:")
                                                               : QStringLiteral("Password:"));
    }
    EXPECT_EQ(child<QLineEdit>(w.get(), "txtPassword")->echoMode(), QLineEdit::Password);
    child<QLineEdit>(w.get(), "txtUserName");
    EXPECT_TRUE(child<QCheckBox>(w.get(), "Check_Rpassword")->isChecked());
    QLabel* keep = child<QLabel>(w.get(), "Label_RemPassword");
    EXPECT_EQ(keep->text(), QStringLiteral("&Keep me signed in"));
    // The ampersand marks the label's access key and is not drawn: the label takes the room of
    // "Keep me signed in", and its key reaches the box.
    QLabel shown(QStringLiteral("Keep me signed in"));
    // Widths depend on the font, so the comparison label must use the same one.
    shown.setFont(keep->font());
    EXPECT_EQ(keep->sizeHint().width(), shown.sizeHint().width());
    // The access key works only through the buddy link, since a QLabel cannot take the click for
    // the box itself.
    EXPECT_EQ(keep->buddy(), child<QCheckBox>(w.get(), "Check_Rpassword"));
    EXPECT_EQ(child<QLabel>(w.get(), "Label_FPassword")->text(), QStringLiteral("Forgot Password"));
    EXPECT_EQ(child<QPushButton>(w.get(), "cmdLogin")->text(), QStringLiteral("&Login"));
    EXPECT_EQ(child<QPushButton>(w.get(), "cmdCancel")->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(child<QTimer>(w.get(), "tmrTimer")->interval(), 10);
}

TEST_F(FrmLoginTest, LogsInByItselfWhenRememberedAndNobodyIsLoggedIn) {
    // No Users.ini yet: "Remember" reads as 1, so the window arms its one-shot timer.
    auto w = makeWindow();
    auto* timer = child<QTimer>(w.get(), "tmrTimer");
    auto* login = child<QPushButton>(w.get(), "cmdLogin");
    EXPECT_TRUE(timer->isActive());
    // The button is off while the automatic login is pending, so the user cannot start a second
    // one beside it.
    EXPECT_FALSE(login->isEnabled());

    // Calls the handler directly instead of waiting 10 ms. It must stop the timer itself, or the
    // login would start again at the next interval.
    w->tmrTimer_Timer();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(studiesPaneHidden, 1);
    ASSERT_EQ(fetch.urls.size(), 1);
    // Nothing is stored, so the request goes out with empty name and password fields; the
    // automatic login does not ask for them first.
    EXPECT_TRUE(fetch.urls[0].contains(QLatin1String("&userid=&pname=")));
    EXPECT_TRUE(login->isEnabled());  // the empty answer ended the road, the window stays usable

    // A second window made while somebody is logged in must neither arm the timer nor lock the
    // button, although nobody switched the remember setting off.
    loggedIn = true;
    auto again = makeWindow();
    EXPECT_FALSE(child<QTimer>(again.get(), "tmrTimer")->isActive());
    EXPECT_TRUE(child<QPushButton>(again.get(), "cmdLogin")->isEnabled());
}

TEST_F(FrmLoginTest, LoginMemoryFillsTheBoxesAndCancelStoresIt) {
    // The 0 switches remembering off, so the window does not arm its timer and the boxes can be
    // filled by hand.
    settings.SaveLoginSettings(LoginMemory{0, QString(), QString()});
    auto w = makeWindow();
    EXPECT_FALSE(child<QTimer>(w.get(), "tmrTimer")->isActive());
    auto* user = child<QLineEdit>(w.get(), "txtUserName");
    user->setText(QStringLiteral("TRADER"));
    child<QCheckBox>(w.get(), "Check_Rpassword")->setCheckState(Qt::Checked);
    child<QLineEdit>(w.get(), "txtPassword")->setText(QStringLiteral("PW"));
    // Cancel stores the boxes as well as closing: the name and the check mark are read back from
    // the file, and the next window shows the password too.
    QTest::mouseClick(child<QPushButton>(w.get(), "cmdCancel"), Qt::LeftButton);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(usersIni("UserID"), QStringLiteral("TRADER"));
    EXPECT_EQ(usersIni("Remember"), QStringLiteral("1"));

    auto reopened = makeWindow();
    EXPECT_EQ(child<QLineEdit>(reopened.get(), "txtUserName")->text(), QStringLiteral("TRADER"));
    EXPECT_EQ(child<QLineEdit>(reopened.get(), "txtPassword")->text(), QStringLiteral("PW"));
}

TEST_F(FrmLoginTest, TypedCharactersAreUpperCasedAndAmpersandRefused) {
    // Remembering is off here so that a pending automatic login cannot interfere with the typing.
    settings.SaveLoginSettings(LoginMemory{0, QString(), QString()});
    auto w = makeWindow();
    w->show();
    for (const char* name : {"txtUserName", "txtPassword"}) {
        auto* box = child<QLineEdit>(w.get(), name);
        box->setFocus();
        // Six keys give five characters: the ampersand is refused, letters are raised, and the
        // space and digit pass unchanged.
        QTest::keyClicks(box, QStringLiteral("ab&c 1"));
        EXPECT_EQ(box->text(), QStringLiteral("ABC 1")) << name;
        box->paste();  // nothing in the clipboard changes nothing; setText stands for a paste
        box->setText(QStringLiteral("lower"));
        // The filter works on keystrokes only, so text set in one piece keeps its lower case.
        EXPECT_EQ(box->text(), QStringLiteral("lower"));
    }
}

TEST_F(FrmLoginTest, FocusSelectsTheWholeText) {
    settings.SaveLoginSettings(LoginMemory{0, QString(), QString()});
    auto w = makeWindow();
    auto* user = child<QLineEdit>(w.get(), "txtUserName");
    user->setText(QStringLiteral("TRADER"));
    // Placing the cursor leaves nothing selected, so the selection found later must come from the
    // focus event.
    user->setCursorPosition(2);
    // The mouse reason matters: QLineEdit selects everything by itself when focus comes by Tab,
    // but not on a mouse click, so this tests the window's own rule.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(user, &focusIn);
    // Lets a selection that was queued for after the focus event take place before the check.
    QApplication::processEvents();
    EXPECT_EQ(user->selectedText(), QStringLiteral("TRADER"));
}

TEST_F(FrmLoginTest, EscapeClosesOnlyWithoutAFocusedControl) {
    // KEEP is saved and CHANGED typed later, so that either name turning up in the file would be
    // noticed.
    settings.SaveLoginSettings(LoginMemory{0, QStringLiteral("KEEP"), QString()});
    auto w = makeWindow();
    w->show();
    // Qt gives a widget keyboard focus only in the active window, so the setFocus call below needs
    // this.
    QApplication::setActiveWindow(w.get());
    auto* user = child<QLineEdit>(w.get(), "txtUserName");
    user->setFocus();
    // With the focus in a box, Escape must leave the window open; only after clearFocus does the
    // same key, sent to the window, close it.
    QTest::keyClick(user, Qt::Key_Escape);
    EXPECT_TRUE(w->IsOpen());

    user->setText(QStringLiteral("CHANGED"));
    user->clearFocus();
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->IsOpen());
    // The key is present but empty: the result is neither the "-" fallback nor the typed CHANGED.
    EXPECT_EQ(usersIni("UserID"), QString());  // Escape stores nothing
}

TEST_F(FrmLoginTest, LabelsTurnRedAndToggleOrOpen) {
    settings.SaveLoginSettings(LoginMemory{0, QString(), QString()});
    auto w = makeWindow();
    auto* forgot = child<QLabel>(w.get(), "Label_FPassword");
    auto* remember = child<QLabel>(w.get(), "Label_RemPassword");
    // Reads the text colour from the palette, which is where the hover effect shows.
    const auto colour = [](QLabel* l) { return l->palette().color(QPalette::WindowText); };

    QTest::mouseMove(forgot, QPoint(5, 5));
    // The event is built by hand and sent straight to each widget, so the colours change before
    // the next line and do not depend on a real pointer.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(forgot, &move);
    EXPECT_EQ(colour(forgot), QColor(Qt::red));
    EXPECT_EQ(colour(remember), QColor(Qt::black));
    // Only one label may be red at a time: moving onto the second turns the first black, and
    // moving onto the bare window resets the last one.
    QApplication::sendEvent(remember, &move);
    EXPECT_EQ(colour(remember), QColor(Qt::red));
    EXPECT_EQ(colour(forgot), QColor(Qt::black));
    QApplication::sendEvent(w.get(), &move);
    EXPECT_EQ(colour(remember), QColor(Qt::black));

    auto* check = child<QCheckBox>(w.get(), "Check_Rpassword");
    ASSERT_FALSE(check->isChecked());
    // A click on the text flips the box and writes Users.ini at once, 1 and then 0, with no Login
    // or Cancel needed.
    QTest::mouseClick(remember, Qt::LeftButton);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(usersIni("Remember"), QStringLiteral("1"));
    QTest::mouseClick(remember, Qt::LeftButton);
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(usersIni("Remember"), QStringLiteral("0"));

    QTest::mouseClick(forgot, Qt::LeftButton);
    EXPECT_EQ(forgotShown, 1);
}

TEST(FrmStartupTest, HidesOnTheFourthTick) {
    // Both hooks write into one list, so their order can be checked as well: pictures first, then
    // the topmost call.
    QStringList calls;
    FrmStartup splash(FrmStartupHooks{[&](QString& n) { calls << "pictures:" + n; },
                                      [&](QWidget*, bool top) { calls << (top ? "top" : "untop"); }});
    splash.show();
    // Called by hand after show(); it runs the hooks and starts the timer.
    splash.Load();
    EXPECT_EQ(calls, (QStringList{"pictures:FrmStartup", "top"}));
    auto* timer = splash.findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    // Each tick adds 1000 to the count: 1000, 2000 and 3000 leave the splash visible, and the
    // fourth hides it and stops the timer. Calling the handler directly avoids waiting in real
    // time.
    for (int tick = 1; tick <= 3; ++tick) {
        splash.Timer1_Timer();
        EXPECT_EQ(splash.SplashTickCount(), tick * 1000);
        EXPECT_TRUE(splash.isVisible());
    }
    splash.Timer1_Timer();
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(timer->isActive());
}

TEST(FrmAboutTest, FillsTextsAndTracesTimingUntilClosed) {
    bool trace = false;
    int systemInfo = 0;
    QStringList opened;
    // The window changes the caller's trace variable, so that variable must outlive it. The first
    // hook is left null and the other two record their calls.
    FrmAbout about(FrmAboutTexts{"Zentor Platform", "Zentor Platform", "www.vendor.test", 4, 0, 0},
                   FrmAboutHooks{nullptr, [&] { ++systemInfo; }, [&](const QString& t) { opened << t; }},
                   trace);
    about.show();
    EXPECT_EQ(about.findChild<QLabel*>("lblProductName")->text(), QStringLiteral("Zentor Platform"));
    EXPECT_EQ(about.findChild<QLabel*>("lblVersion")->text(), QStringLiteral("Version 4.0.0"));
    const QString terms = about.findChild<QPlainTextEdit*>("txtLicDetails")->toPlainText();
    // The licence text holds placeholders that must all be replaced, with the company name
    // expected at least twice and the site at least once.
    EXPECT_FALSE(terms.contains(QLatin1String("<CompanyName>")));
    EXPECT_FALSE(terms.contains(QLatin1String("<WebSite>")));
    EXPECT_GE(terms.count(QLatin1String("Zentor Platform")), 2);
    EXPECT_TRUE(terms.contains(QLatin1String("www.vendor.test")));

    QTest::mouseClick(about.findChild<QLabel*>("lblWebsite"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://www.vendor.test")});

    auto* info = about.findChild<QPushButton*>("CmdSystemInfo");
    QTest::mouseClick(info, Qt::LeftButton);
    // The second click must run the action again and leave tracing on. A simple toggle would have
    // ended at false.
    QTest::mouseClick(info, Qt::LeftButton);
    EXPECT_EQ(systemInfo, 2);
    EXPECT_TRUE(trace);
    QTest::mouseClick(about.findChild<QPushButton*>("CmdOk"), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    // Closing with OK switches tracing off again, so it cannot run on after the window has gone.
    EXPECT_FALSE(trace);

    // Starts from true so that the final false can only come from closing by Escape. The hooks are
    // all empty here, which the window must accept.
    trace = true;
    FrmAbout again(FrmAboutTexts{"Zentor Platform", "Zentor Platform", "w", 4, 0, 0}, {}, trace);
    again.show();
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_FALSE(again.isVisible());
    EXPECT_FALSE(trace);
}

TEST(FrmAboutTest, EmptyProductNameLeavesTheLabelsEmpty) {
    bool trace = false;
    // Only the second text is empty. The version, company and website labels then stay blank
    // although a version and a site are given, while lblProductName still reads "Zentor Platform".
    // The window is never shown, so the labels are settled during construction.
    FrmAbout about(FrmAboutTexts{"Zentor Platform", QString(), "www.vendor.test", 4, 0, 0}, {}, trace);
    EXPECT_EQ(about.findChild<QLabel*>("lblProductName")->text(), QStringLiteral("Zentor Platform"));
    EXPECT_TRUE(about.findChild<QLabel*>("lblVersion")->text().isEmpty());
    EXPECT_TRUE(about.findChild<QLabel*>("lblCompName")->text().isEmpty());
    EXPECT_TRUE(about.findChild<QLabel*>("lblWebsite")->text().isEmpty());
}

}  // namespace
}  // namespace zentor
