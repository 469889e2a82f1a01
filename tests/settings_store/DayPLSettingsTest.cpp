/*
 * Drives the day profit and loss settings window through its control objects. Form_Activate fills
 * the controls from RobotSettings, setChecked and setText play the user's edits, and
 * SetSettingDetails writes the result both to Robotic.ini and back into the same RobotSettings. A
 * test therefore sets robot_ first, activates, edits, applies, and then looks at the ini file and
 * at robot_. Edits made before an activation would be overwritten by it.
 */
#include "settings_store/DayPLSettings.h"

#include "base/ClsErrorLogs.h"
#include "platform/Clock.h"
#include "settings_store/MdlINIReader.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/RobotSettingsForm.h"
#include "settings_store/SettingsStore.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QDir>

using namespace zentor;

namespace {

// Each member is initialised from members declared above it, down to the window w_, so the
// declaration order has to stay as it is.
class DayPLSettingsTest : public ::testing::Test {
protected:
    // This body runs after w_ has been built, so the amounts reach the window's boxes through
    // Form_Activate. The four values differ so that a check can tell which field a box was filled
    // from.
    DayPLSettingsTest() {
        robot_.NetProfitAmount = 8000;
        robot_.NetRiskAmount = 4000;
        robot_.DayTrailRiskAmount = -700;
        robot_.DayTrailLevel = 2;
    }
    // The default "<missing>" separates a key that was never written from one stored with an empty
    // value, which reads back as "".
    QString stored(const char* section, const char* key) const {
        return MdlINIReader::ReadIniString(QString::fromLatin1(section), QString::fromLatin1(key),
                                           tmp_.path("\\settings\\Robotic.ini"), QStringLiteral("<missing>"));
    }
    QString errorLog() const {
        return QString::fromLatin1(test::TempRoot::readAll(tmp_.path("\\Logs\\Error.txt")));
    }

    test::TempRoot tmp_;
    ManualClock clock_;
    ClsErrorLogs logs_{tmp_.root().root()};
    SettingsStore settings_{tmp_.root(), clock_, logs_};
    RobotSettings robot_;
    RobotSettingsForm robotForm_{robot_};
    DayPLSettings w_{settings_, clock_, logs_, robot_, &robotForm_};
};

TEST_F(DayPLSettingsTest, OpeningShowsTheDayTrailOnlyWhenRiskAloneIsOnWithTrailing) {
    struct Case {
        bool profit, risk, trailing;
        // The expected state of the trailing box, which can differ from the stored switch in
        // trailing.
        bool daySL;
    };
    // The first case alone meets all the conditions: profit off, risk on, trailing on. Each of the
    // others breaks at least one; the third, for example, has risk and trailing on but profit on
    // as well.
    const Case cases[] = {
        {false, true, true, true},  {false, true, false, false}, {true, true, true, false},
        {true, false, true, false}, {false, false, true, false},
    };
    for (const Case& c : cases) {
        robot_.NetProfitOn = c.profit;
        robot_.NetRiskOn = c.risk;
        robot_.DaySLManagementOn = c.trailing;
        // A new window for each case keeps control states from the case before out of the result.
        DayPLSettings w{settings_, clock_, logs_, robot_, &robotForm_};
        w.Form_Activate();
        const std::string label =
            std::to_string(c.profit) + std::to_string(c.risk) + std::to_string(c.trailing);
        EXPECT_EQ(w.chkNetProfit.checked(), c.profit) << label;
        EXPECT_EQ(w.chkNetRisk.checked(), c.risk) << label;
        EXPECT_EQ(w.ChkDaySLManagement.checked(), c.daySL) << label;
        // The box stays disabled even when it is ticked: it shows what follows from the other two
        // boxes and the stored switch.
        EXPECT_FALSE(w.ChkDaySLManagement.enabled()) << label;
        EXPECT_EQ(w.txtNetRiskTrailAmount.enabled(), c.daySL) << label;
        EXPECT_EQ(w.txtNetRiskTrailLevels.enabled(), c.daySL) << label;
        // With trailing shown, the boxes hold the stored trail of -700 at level 2. Otherwise they
        // show the starting point of a trail, the net risk of 4000 at level 0.
        EXPECT_EQ(w.txtNetRiskTrailAmount.text(), c.daySL ? "-700" : "4000") << label;
        EXPECT_EQ(w.txtNetRiskTrailLevels.text(), c.daySL ? "2" : "0") << label;
        // The amounts are open for editing whichever boxes are checked.
        EXPECT_TRUE(w.chkNetProfit.enabled() && w.chkNetRisk.enabled()) << label;
        EXPECT_TRUE(w.txtNetProfitAmount.enabled() && w.txtNetRiskAmount.enabled()) << label;
        EXPECT_EQ(w.txtNetProfitAmount.text(), "8000") << label;
        EXPECT_EQ(w.txtNetRiskAmount.text(), "4000") << label;
    }
}

TEST_F(DayPLSettingsTest, ClicksFollowTheNetProfitAndNetRiskRules) {
    robot_.NetRiskOn = true;
    robot_.DaySLManagementOn = true;
    w_.Form_Activate();
    ASSERT_TRUE(w_.ChkDaySLManagement.checked());

    // Net profit on ends the trailing: the trail boxes fall back to the net risk.
    w_.setChecked(w_.chkNetProfit, true);
    EXPECT_FALSE(w_.ChkDaySLManagement.checked());
    EXPECT_FALSE(w_.txtNetRiskTrailAmount.enabled());
    EXPECT_EQ(w_.txtNetRiskTrailAmount.text(), "4000");
    EXPECT_EQ(w_.txtNetRiskTrailLevels.text(), "0");
    EXPECT_TRUE(w_.txtNetProfitAmount.enabled());

    // Net profit off again restores the stored trailing switch.
    w_.setChecked(w_.chkNetProfit, false);
    // A click that clears a box also closes its amount, whereas opening the window with the box
    // clear leaves the amount open, as the test above expects.
    EXPECT_FALSE(w_.txtNetProfitAmount.enabled());
    EXPECT_TRUE(w_.ChkDaySLManagement.checked());
    EXPECT_EQ(w_.txtNetRiskTrailAmount.text(), "-700");

    // Trailing depends on net risk too, so clearing that box ends it. Ticking the box again brings
    // trailing back because net profit is still off.
    w_.setChecked(w_.chkNetRisk, false);
    EXPECT_FALSE(w_.txtNetRiskAmount.enabled());
    EXPECT_FALSE(w_.ChkDaySLManagement.checked());
    w_.setChecked(w_.chkNetRisk, true);
    EXPECT_TRUE(w_.txtNetRiskAmount.enabled());
    EXPECT_TRUE(w_.ChkDaySLManagement.checked());
}

TEST_F(DayPLSettingsTest, ApplyStoresTheDayKeysAndTheFields) {
    robot_.NetRiskOn = true;
    robot_.DaySLManagementOn = true;
    w_.Form_Activate();
    w_.setChecked(w_.ChkNetTaxCalc, true);
    // An emptied amount is stored as empty text but counts as 0 in robot_, which both checks below
    // rely on.
    w_.setText(w_.txtNetProfitAmount, QString());
    w_.setText(w_.txtNetRiskAmount, QStringLiteral("2500"));
    w_.setText(w_.txtNetRiskTrailAmount, QStringLiteral("-300"));
    w_.setText(w_.txtNetRiskTrailLevels, QStringLiteral("2"));
    const RoboticApplyResult result = w_.SetSettingDetails();
    EXPECT_TRUE(result.ok());

    EXPECT_EQ(stored("P/L SETTINGS", "Net Profit"), "0");
    EXPECT_EQ(stored("P/L SETTINGS", "Net Risk"), "1");
    EXPECT_EQ(stored("P/L SETTINGS", "Net ProfitAmount"), "");
    EXPECT_EQ(stored("P/L SETTINGS", "Net RiskAmount"), "2500");
    EXPECT_EQ(stored("SL MANAGEMENT SETTING", "Day-SL Management"), "1");
    EXPECT_EQ(stored("TRADE SETTING", "Net Tax"), "1");
    EXPECT_EQ(robot_.NetProfitAmount, 0);
    EXPECT_EQ(robot_.NetRiskAmount, 2500);
    EXPECT_TRUE(robot_.NetRiskOn);
    EXPECT_TRUE(robot_.DaySLManagementOn);
    EXPECT_TRUE(robot_.NetTaxOn);
    EXPECT_EQ(robot_.DayTrailRiskAmount, -300);
    EXPECT_EQ(robot_.DayTrailLevel, 2);
    // The new trail amount of -300 reaches robot_, but this section of the file gets no key for
    // it.
    EXPECT_EQ(stored("P/L SETTINGS", "DayTrailRiskAmount"), "<missing>");
}

TEST_F(DayPLSettingsTest, ATrailWithoutLevelOrAmountRestartsFromTheNetRisk) {
    struct Case {
        const char* amount;
        const char* level;
        std::int32_t trail, trailLevel;
    };
    // A trail needs both parts to be nonzero. "-300" at level 0 and "0" at level 3 each lack one,
    // so the trail becomes 4000 at level 0; "1200" at level 1 has both and is kept, positive sign
    // included.
    const Case cases[] = {{"-300", "0", 4000, 0}, {"0", "3", 4000, 0}, {"1200", "1", 1200, 1}};
    robot_.NetRiskOn = true;
    robot_.DaySLManagementOn = true;
    for (const Case& c : cases) {
        // Activating refills the boxes from robot_, which the previous case changed, so it has to
        // come before the two texts are set.
        w_.Form_Activate();
        w_.setText(w_.txtNetRiskTrailAmount, QString::fromLatin1(c.amount));
        w_.setText(w_.txtNetRiskTrailLevels, QString::fromLatin1(c.level));
        w_.SetSettingDetails();
        EXPECT_EQ(robot_.DayTrailRiskAmount, c.trail) << c.amount << " " << c.level;
        EXPECT_EQ(robot_.DayTrailLevel, c.trailLevel) << c.amount << " " << c.level;
    }
}

TEST_F(DayPLSettingsTest, OnlyAChangedDayValueMakesTheRobotSettingsWindowReload) {
    // The mark for a reload is the flag turning false. Starting from true means that a false can
    // only come from an apply.
    robotForm_.isReloadRoboticSettings = true;
    w_.Form_Activate();
    w_.SetSettingDetails();
    EXPECT_TRUE(robotForm_.isReloadRoboticSettings);

    // The trail values and the tax switch are not among the compared values.
    w_.setChecked(w_.ChkNetTaxCalc, true);
    w_.SetSettingDetails();
    EXPECT_TRUE(robotForm_.isReloadRoboticSettings);

    // 9000 differs from the 8000 in robot_, and net profit counts among the compared values even
    // while its box is unticked.
    w_.setText(w_.txtNetProfitAmount, QStringLiteral("9000"));
    w_.SetSettingDetails();
    EXPECT_FALSE(robotForm_.isReloadRoboticSettings);

    // Without a robot settings window there is nothing to mark.
    DayPLSettings alone{settings_, clock_, logs_, robot_, nullptr};
    alone.Form_Activate();
    // Negating the current switch guarantees a changed day value, so the apply gets as far as
    // marking a window while the form pointer is null.
    alone.setChecked(alone.chkNetRisk, !robot_.NetRiskOn);
    EXPECT_TRUE(alone.SetSettingDetails().ok());
}

TEST_F(DayPLSettingsTest, KeyFiltersTakeDigitsAndBackspaceAndASignForTheTrailAmount) {
    for (QChar key : {QChar(u'0'), QChar(u'9'), QChar(u'\b')}) {
        EXPECT_TRUE(w_.txtNetProfitAmount.acceptsKey(key));
        EXPECT_TRUE(w_.txtNetRiskAmount.acceptsKey(key));
        EXPECT_TRUE(w_.txtNetRiskTrailLevels.acceptsKey(key));
        EXPECT_TRUE(w_.txtNetRiskTrailAmount.acceptsKey(key));
    }
    // The filter judges single typed keys. Text set as a whole does not pass through it, which is
    // why the apply has its own check for line breaks in the last test.
    for (QChar key : {QChar(u'a'), QChar(u'.'), QChar(u' '), QChar(u'\n'), QChar(u'+')}) {
        EXPECT_FALSE(w_.txtNetProfitAmount.acceptsKey(key));
        EXPECT_FALSE(w_.txtNetRiskTrailAmount.acceptsKey(key));
    }
    EXPECT_TRUE(w_.txtNetRiskTrailAmount.acceptsKey(u'-'));
    EXPECT_FALSE(w_.txtNetRiskTrailLevels.acceptsKey(u'-'));
    EXPECT_FALSE(w_.txtNetRiskAmount.acceptsKey(u'-'));
}

TEST_F(DayPLSettingsTest, KeysThatCannotBeStoredAreReportedAndLogged) {
    w_.Form_Activate();
    w_.setChecked(w_.chkNetProfit, true);
    // With the folder gone no key can be written, since the ini writer does not create it.
    ASSERT_TRUE(QDir(tmp_.path("\\settings")).removeRecursively());
    const RoboticApplyResult result = w_.SetSettingDetails();
    EXPECT_FALSE(result.ok());
    // One failure for each key an apply stores: the two switches, their two amounts, the trailing
    // switch and the tax switch.
    EXPECT_EQ(result.storeFailures.size(), 6);
    // The values take effect for this run even though none of them could be stored.
    EXPECT_TRUE(robot_.NetProfitOn);
    EXPECT_TRUE(
        errorLog().contains(": Module : Settings DayPL->SetSettingDetails()ErrNumber: 75 -> Could not store "
                            "[P/L SETTINGS] \"Net Profit\""));

    // A pasted line break is refused too.
    ASSERT_TRUE(QDir().mkpath(tmp_.path("\\settings")));
    // Written as it stands, the second half would become a "Net Risk=1" line of its own. The
    // amount is refused whole, while the other five keys are stored in the recreated folder.
    w_.setText(w_.txtNetRiskAmount, QStringLiteral("1\nNet Risk=1"));
    const RoboticApplyResult refused = w_.SetSettingDetails();
    ASSERT_EQ(refused.storeFailures.size(), 1);
    EXPECT_TRUE(refused.storeFailures[0].contains("line break"));
    EXPECT_EQ(stored("P/L SETTINGS", "Net RiskAmount"), "<missing>");
}

}  // namespace
