/*
 * Drives the disclaimer window against a simulated market server whose pages load in a real
 * embedded browser. One test checks the sizing arithmetic alone; the others build the window from
 * the fixture's services and cover page loading, the tick box that guards acceptance, the modal
 * answers and the case where no disclaimer is required. The server is started once for the suite,
 * while the clock, the pump, the recorded warnings and the accepted flag are new for each test.
 * Form_Load has to run before the page can be examined.
 */
#include "orders/windows/frmDisclaimer.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "tests/support/MarketSim.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

using namespace zentor;

namespace {

// The widths sit on both sides of the steps and show that an upper bound belongs to the lower
// step: 1024 still gives 0.8 and 0.75, 1025 already 0.75 and 0.7. The comparison is exact, so the
// factors must be returned as these constants and not computed.
TEST(DisclaimerLayoutRule, FactorsByScreenWidth) {
    const std::tuple<int, double, double> cases[] = {
        {800, 0.8, 0.75},   {1024, 0.8, 0.75}, {1025, 0.75, 0.7}, {1366, 0.75, 0.7}, {1600, 0.7, 0.6},
        {1920, 0.65, 0.55}, {2560, 0.6, 0.5},  {2561, 0.5, 0.4},  {3840, 0.5, 0.4},
    };
    for (const auto& [width, w, h] : cases) {
        const DisclaimerFactors factors = DisclaimerSizeFactors(width);
        EXPECT_EQ(factors.width, w) << width;
        EXPECT_EQ(factors.height, h) << width;
    }
    // Worked through: the browser is 11440 wide and 5110 high (6300 less twice 495 less 200). The
    // row starts at 5457, where 247 is half of 495 in whole numbers. The check box gets 8210,
    // after both 1215 buttons and the gaps are taken off. Accept then starts at 10125 and Cancel,
    // one button and a gap of 200 to its left, at 8710.
    const DisclaimerPlaces places = DisclaimerLayout(11640, 6300, 1215, 495, 1215);
    EXPECT_EQ(places.browserWidth, 11440);
    EXPECT_EQ(places.browserHeight, 6300 - 990 - 200);
    EXPECT_EQ(places.rowTop, 100 + 5110 + 247);
    EXPECT_EQ(places.checkWidth, 11640 - 200 - 2430 - 800);
    EXPECT_EQ(places.acceptLeft, 11640 - 100 - 1215 - 200);
    EXPECT_EQ(places.cancelLeft, places.acceptLeft - 200 - 1215);
}

class Disclaimer : public ::testing::Test {
protected:
    // The variable is set before any window exists because Qt WebEngine reads it when it starts
    // up.
    static void SetUpTestSuite() {
        // The embedded browser runs without its sandbox in test runs (containers, root).
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        sim = new test::MarketSim;
        ASSERT_TRUE(sim->start()) << qPrintable(sim->errorText());
    }
    static void TearDownTestSuite() {
        delete sim;
        sim = nullptr;
    }

    // Warnings are recorded as "title|text" instead of being shown, so no message box can block a
    // test. The callback holds the fixture's pointer, so a window must not outlive its test.
    frmDisclaimer::Services services(bool required = true) {
        return {required,
                sim->httpBase(),
                QStringLiteral("ZenTor"),
                clock,
                pump,
                std::chrono::milliseconds(30000),
                [this](const QString& title, const QString& text) {
                    warnings << title + QLatin1Char('|') + text;
                }};
    }
    // runJavaScript returns at once and delivers its value later through the event loop, so this
    // spins the loop until the callback has run, for at most 10 seconds. A timeout fails the test
    // and returns an invalid QVariant.
    QVariant evaluate(QWebEnginePage* page, const QString& script) {
        QVariant result;
        bool done = false;
        page->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        return result;
    }

    static test::MarketSim* sim;
    SystemClock clock;
    QtEventPump pump;
    QStringList warnings;
    // Handed to each window, which writes the answer to it; it starts as true, so a test that
    // expects a refusal to leave it false has to clear it first.
    bool accepted = true;
};
test::MarketSim* Disclaimer::sim = nullptr;

TEST_F(Disclaimer, ShowsTheVendorsPageInLowerCaseAndClearsItsStorage) {
    frmDisclaimer window(services(), accepted);
    window.Form_Load();
    // Entry 0 is an empty filler, so pages count from 1. The list keeps the address as built, with
    // "ZenTor"; only the address the browser opens is in lower case.
    EXPECT_EQ(window.Pages(),
              (QStringList{QString(), sim->httpBase() + QStringLiteral("/api/ZenTor/disclaimer.html")}));
    EXPECT_EQ(window.CurrentPage(), 1);
    EXPECT_EQ(window.LastPage(), 1);
    EXPECT_EQ(window.Browser()->url().toString(),
              sim->httpBase() + QStringLiteral("/api/zentor/disclaimer.html"));
    EXPECT_EQ(window.AgreeBox()->text(), QStringLiteral("I have read and understood the content."));
    EXPECT_EQ(window.AcceptButton()->text(), QStringLiteral("Accept"));
    // The page left a value in both storages as it loaded; the window cleared them afterwards.
    EXPECT_TRUE(evaluate(window.Browser()->page(), QStringLiteral("document.title")).toString() ==
                QStringLiteral("Disclaimer"));
    EXPECT_TRUE(evaluate(window.Browser()->page(), QStringLiteral("localStorage.getItem('sim-disclaimer')"))
                    .isNull());
    EXPECT_TRUE(evaluate(window.Browser()->page(), QStringLiteral("sessionStorage.getItem('sim-disclaimer')"))
                    .isNull());
    // With no handler set the property is null and typeof would give "object".
    EXPECT_EQ(evaluate(window.Browser()->page(), QStringLiteral("typeof document.oncontextmenu")).toString(),
              QStringLiteral("function"));
}

TEST_F(Disclaimer, AcceptOnlyWithTheBoxTicked) {
    frmDisclaimer window(services(), accepted);
    window.Form_Load();
    EXPECT_FALSE(window.AcceptButton()->isEnabled());
    window.AgreeBox()->setChecked(true);
    EXPECT_TRUE(window.AcceptButton()->isEnabled());
    window.AgreeBox()->setChecked(false);
    EXPECT_FALSE(window.AcceptButton()->isEnabled());

    accepted = false;
    // Called directly, the handler runs although the button is disabled, so this proves that it
    // checks the box itself: it warns once and leaves the flag alone.
    window.cmdAccept_Click();
    EXPECT_EQ(
        warnings,
        QStringList{QStringLiteral("Error|You must agree to the terms and conditions before proceeding.")});
    EXPECT_FALSE(accepted);

    window.AgreeBox()->setChecked(true);
    window.cmdAccept_Click();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// Runs `act` on the disclaimer once it is shown modally.
void whenShown(const std::function<void(frmDisclaimer*)>& act) {
    // ShowModal does not return until the window is closed, so the action has to be arranged
    // beforehand; this timer fires inside the modal event loop. It has no parent and removes
    // itself.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<frmDisclaimer*>(top); shown && shown->isVisible()) {
                // Stopped before acting, so that an action that runs events cannot be started
                // twice; deleteLater is used because the timer is still emitting its signal.
                poll->stop();
                poll->deleteLater();
                act(shown);
                return;
            }
        }
    });
    poll->start();
}

// Only Accept with the box ticked gives true. Closing the window counts as a refusal even with the
// box ticked, and Cancel does so even though the flag was true beforehand, so a leftover value
// never passes for consent.
TEST_F(Disclaimer, ModalAnswers) {
    whenShown([](frmDisclaimer* shown) {
        shown->AgreeBox()->setChecked(true);
        shown->close();
    });
    EXPECT_FALSE(frmDisclaimer::ShowModal(services(), accepted, nullptr));

    whenShown([](frmDisclaimer* shown) { shown->cmdCancel_Click(); });
    accepted = true;
    EXPECT_FALSE(frmDisclaimer::ShowModal(services(), accepted, nullptr));

    whenShown([](frmDisclaimer* shown) {
        shown->AgreeBox()->setChecked(true);
        shown->cmdAccept_Click();
    });
    EXPECT_TRUE(frmDisclaimer::ShowModal(services(), accepted, nullptr));
}

// Form_Load is still called, to show that it loads nothing when there are no pages: the last page
// stays 0 and the browser has no address.
TEST_F(Disclaimer, NotRequiredBuildsNoPage) {
    frmDisclaimer window(services(false), accepted);
    EXPECT_FALSE(window.disclaimer());
    EXPECT_TRUE(window.Pages().isEmpty());
    window.Form_Load();
    EXPECT_EQ(window.LastPage(), 0);
    EXPECT_TRUE(window.Browser()->url().isEmpty());
}

}  // namespace
