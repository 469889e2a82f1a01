/*
 * Drives the day profit-and-loss window through its own widgets and checks where a change ends up:
 * in the window's model, in the live RobotSettings and in Robotic.ini under a temporary root. The
 * fixture fills the robot settings before it builds the window, because the boxes show those
 * values on opening. A test then clicks, types or sends an event and runs the deferred deletion to
 * learn whether the window has closed itself. Apply and Enter store and close, while Close, Esc
 * and losing the activation close without storing.
 */
#include "settings_store/windows/FrmSettingDayPL.h"

#include "base/ClsErrorLogs.h"
#include "platform/Clock.h"
#include "settings_store/MdlINIReader.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/RobotSettingsForm.h"
#include "settings_store/SettingsStore.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace zentor;

namespace {

class FrmSettingDayPLTest : public ::testing::Test {
protected:
    FrmSettingDayPLTest() {
        robot_.NetRiskOn = true;
        robot_.DaySLManagementOn = true;
        robot_.NetProfitAmount = 8000;
        robot_.NetRiskAmount = 4000;
        robot_.DayTrailRiskAmount = -700;
        robot_.DayTrailLevel = 2;
        window_ = new FrmSettingDayPL(
            settings_, clock_, logs_, robot_, &robotForm_,
            [this](const QString& text) { warnings_.push_back(text); }, nullptr);
        window_->showAt(QPoint(600, 500));
    }
    // After the window has deleted itself the pointer is null and this does nothing. A window
    // still open is freed here, before the members it was built on.
    ~FrmSettingDayPLTest() override { delete window_.data(); }

    template <typename W>
    W* child(const char* name) const {
        W* w = window_->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Runs the deferred deletion of a closed window.
    bool closed() {
        // WA_DeleteOnClose only posts the deletion, and processEvents does not run a
        // DeferredDelete event by itself, so that event type is asked for by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window_.isNull();
    }
    // Reads the file and not the settings in memory. The default text lets a test prove that a key
    // was never written.
    QString stored(const char* key) const {
        return MdlINIReader::ReadIniString(QStringLiteral("P/L SETTINGS"), QString::fromLatin1(key),
                                           tmp_.path("\\settings\\Robotic.ini"), QStringLiteral("<missing>"));
    }

    // The order of these members matters: logs_ and settings_ are built from tmp_, and robotForm_
    // from robot_.
    test::TempRoot tmp_;
    ManualClock clock_;
    ClsErrorLogs logs_{tmp_.root().root()};
    SettingsStore settings_{tmp_.root(), clock_, logs_};
    RobotSettings robot_;
    RobotSettingsForm robotForm_{robot_};
    std::vector<QString> warnings_;
    QPointer<FrmSettingDayPL> window_;
};

TEST_F(FrmSettingDayPLTest, OpensAtThePointerWithTheDaySettings) {
    EXPECT_EQ(window_->windowTitle(), "P/L Settings in Day!");
    EXPECT_EQ(window_->size(), QSize(273, 256));
    // The window opens up and to the left of the pointer. bottomRight() is the last pixel inside
    // the frame, here (599, 499), so one more pixel each way gives the pointer's place.
    EXPECT_EQ(window_->frameGeometry().bottomRight() + QPoint(1, 1), QPoint(600, 500));
    EXPECT_TRUE(window_->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(child<QGroupBox>("FraAccount_1")->title(), "P/L in Day Based");
    EXPECT_EQ(child<QLabel>("lblOrderSettings_0")->text(), "Trail Net Risk(+/-):");
    EXPECT_TRUE(child<QPushButton>("CmdApply")->isDefault());

    EXPECT_FALSE(child<QCheckBox>("chkNetProfit")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("chkNetRisk")->isChecked());
    auto* daySL = child<QCheckBox>("ChkDaySLManagement");
    EXPECT_TRUE(daySL->isChecked());
    EXPECT_FALSE(daySL->isEnabled());
    EXPECT_EQ(child<QLineEdit>("txtNetProfitAmount")->text(), "8000");
    EXPECT_TRUE(child<QLineEdit>("txtNetProfitAmount")->isEnabled());
    EXPECT_EQ(child<QLineEdit>("txtNetRiskTrailAmount")->text(), "-700");
    EXPECT_EQ(child<QLineEdit>("txtNetRiskTrailLevels")->text(), "2");
    EXPECT_TRUE(child<QLineEdit>("txtNetRiskTrailLevels")->isEnabled());
}

TEST_F(FrmSettingDayPLTest, ClicksRunTheRulesAndTheWidgetsFollow) {
    // Net risk is already on, so now both ticks are set. The day stop-loss box clears, the trail
    // amount goes from -700 to the net risk amount of 4000, and the levels go from 2 to 0.
    child<QCheckBox>("chkNetProfit")->click();
    EXPECT_FALSE(child<QCheckBox>("ChkDaySLManagement")->isChecked());
    auto* trail = child<QLineEdit>("txtNetRiskTrailAmount");
    EXPECT_FALSE(trail->isEnabled());
    EXPECT_EQ(trail->text(), "4000");
    EXPECT_EQ(child<QLineEdit>("txtNetRiskTrailLevels")->text(), "0");

    child<QCheckBox>("chkNetRisk")->click();
    EXPECT_FALSE(child<QLineEdit>("txtNetRiskAmount")->isEnabled());
    child<QCheckBox>("chkNetProfit")->click();
    EXPECT_FALSE(child<QLineEdit>("txtNetProfitAmount")->isEnabled());
}

TEST_F(FrmSettingDayPLTest, BoxesTakeOnlyTheirKeys) {
    struct Case {
        const char* box;
        const char* typed;
        const char* kept;
    };
    // The trail amount alone takes a minus, so -5x0 becomes -50 there while -3x becomes 3 in the
    // levels box.
    const Case cases[] = {
        {"txtNetProfitAmount", "12a-3.5", "1235"},
        {"txtNetRiskAmount", "-9 9", "99"},
        {"txtNetRiskTrailLevels", "-3x", "3"},
        {"txtNetRiskTrailAmount", "-5x0", "-50"},
    };
    for (const Case& c : cases) {
        auto* box = child<QLineEdit>(c.box);
        box->clear();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text(), c.kept) << c.box;
        EXPECT_EQ(window_->model().txtNetProfitAmount.text(), child<QLineEdit>("txtNetProfitAmount")->text());
    }
    // The second case left 99 in this box, so one Backspace leaves 9: the filter lets editing keys
    // through.
    QTest::keyClick(child<QLineEdit>("txtNetRiskAmount"), Qt::Key_Backspace);
    EXPECT_EQ(child<QLineEdit>("txtNetRiskAmount")->text(), "9");
    EXPECT_EQ(window_->model().txtNetRiskAmount.text(), "9");
}

TEST_F(FrmSettingDayPLTest, ApplyStoresAndCloses) {
    auto* amount = child<QLineEdit>("txtNetRiskAmount");
    amount->clear();
    QTest::keyClicks(amount, "2500");
    child<QCheckBox>("ChkNetTaxCalc")->click();
    child<QPushButton>("CmdApply")->click();
    EXPECT_TRUE(closed());
    EXPECT_EQ(robot_.NetRiskAmount, 2500);
    EXPECT_TRUE(robot_.NetTaxOn);
    EXPECT_EQ(robot_.DayTrailRiskAmount, -700);
    EXPECT_EQ(stored("Net RiskAmount"), "2500");
    // False asks the robot settings window to read the files again at its next activation.
    EXPECT_FALSE(robotForm_.isReloadRoboticSettings);
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(FrmSettingDayPLTest, EnterAppliesThroughTheDefaultButton) {
    auto* amount = child<QLineEdit>("txtNetProfitAmount");
    amount->clear();
    QTest::keyClicks(amount, "6000");
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_TRUE(closed());
    EXPECT_EQ(robot_.NetProfitAmount, 6000);
}

TEST_F(FrmSettingDayPLTest, CloseEscAndLosingTheFocusStoreNothing) {
    enum class How { Close, Esc, Deactivate };
    for (How how : {How::Close, How::Esc, How::Deactivate}) {
        // The fixture's window serves the first round. Each later round needs a new one, because
        // closed() has run the deletion of the last.
        if (!window_) {
            window_ = new FrmSettingDayPL(settings_, clock_, logs_, robot_, &robotForm_, {}, nullptr);
            window_->showAt(QPoint(600, 500));
        }
        QTest::keyClicks(child<QLineEdit>("txtNetProfitAmount"), "9");
        if (how == How::Close) child<QPushButton>("CmdClose")->click();
        if (how == How::Esc) QTest::keyClick(child<QLineEdit>("txtNetProfitAmount"), Qt::Key_Escape);
        if (how == How::Deactivate) {
            // Sent by hand, so that the test does not depend on a window manager moving the
            // activation.
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(window_, &deactivate);
        }
        EXPECT_TRUE(closed()) << static_cast<int>(how);
        // A 9 was typed before closing, so 8000 here means that the edit was dropped.
        EXPECT_EQ(robot_.NetProfitAmount, 8000);
        EXPECT_EQ(stored("Net ProfitAmount"), "<missing>");
    }
}

TEST_F(FrmSettingDayPLTest, AFailedStoreIsShownToTheTrader) {
    // Without its folder Robotic.ini cannot be written. The window closes even so, and the failure
    // reaches the trader through the warning callback.
    ASSERT_TRUE(QDir(tmp_.path("\\settings")).removeRecursively());
    child<QPushButton>("CmdApply")->click();
    EXPECT_TRUE(closed());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_TRUE(warnings_[0].contains("could not be saved")) << warnings_[0].toStdString();
}

}  // namespace
