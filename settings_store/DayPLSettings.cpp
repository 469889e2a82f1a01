/*
 * Moves the day profit-and-loss settings between RobotSettings, the controls and Robotic.ini, and
 * keeps the check boxes consistent with one another. Form_Activate fills the controls from robot_
 * and then runs the click rules; SetSettingDetails writes the controls to the file first and to
 * robot_ afterwards. The rules allow day stop-loss management only while net risk is on and net
 * profit is off. Reads and stores run through step, which logs a failure and lets the next one
 * proceed.
 */
#include "settings_store/DayPLSettings.h"

#include "base/ClsErrorLogs.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "settings_store/MdlSettings.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/RobotSettingsForm.h"
#include "settings_store/RoboticKeys.h"

#include <exception>

namespace zentor {

namespace {

// The number at the start of a box's text, rounded: an empty or non-numeric text is 0.
std::int32_t boxNumber(const DayPLTextBox& box) { return robotic::leadingWhole(box.text()); }

QString decimal(std::int32_t n) { return basic::numberToText(std::int64_t{n}); }

}  // namespace

// Judges one key without regard to its position in the text. setText does not pass through this
// filter.
bool DayPLTextBox::acceptsKey(QChar key) const {
    return (key >= u'0' && key <= u'9') || key == QChar(u'\b') || (signed_ && key == u'-');
}

// The references are kept, so the objects behind them must outlive this one; robotForm may be
// null. ChkNetTaxCalc gets no rule, so setChecked merely records its state.
DayPLSettings::DayPLSettings(MdlSettings& settings, const Clock& clock, ClsErrorLogs& errorLogs,
                             RobotSettings& robot, RobotSettingsForm* robotForm)
    : settings_(settings), clock_(clock), errorLogs_(errorLogs), robot_(robot), robotForm_(robotForm) {
    chkNetProfit.rule_ = &DayPLSettings::chkNetProfit_Click;
    chkNetRisk.rule_ = &DayPLSettings::chkNetRisk_Click;
    ChkDaySLManagement.rule_ = &DayPLSettings::ChkDaySLManagement_Click;
}

// A BasicError is logged with its own number, another std::exception with number 0; a type outside
// both passes through to the caller. Without a result the failure is logged but not counted.
template <typename Step>
void DayPLSettings::step(const char* procedure, Step&& body, RoboticApplyResult* result) {
    int number = 0;
    QString description;
    try {
        body();
        return;
    } catch (const BasicError& e) {
        number = e.number();
        description = e.description();
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    }
    // Counted before logging, so the step still counts as failed when the log itself throws.
    if (result) ++result->failedSteps;
    try {
        errorLogs_.AppendDetails(dt::formatDateTime(clock_.nowOle()),
                                 QStringLiteral("Module : Settings DayPL->") +
                                     QString::fromLatin1(procedure) + QStringLiteral("()ErrNumber: ") +
                                     QString::number(number) + QStringLiteral(" -> ") + description,
                                 0);
    } catch (...) {
        // The error log is the last resort; a failure path has nowhere further to report to.
    }
}

// The new state is stored before the rule runs because the rules read checked_. The early return
// also keeps a rule from running again when another rule sets a box to the state it already has.
// The enabled state is not consulted, so code can change a disabled box.
void DayPLSettings::setChecked(DayPLCheckBox& box, bool checked) {
    if (box.checked_ == checked) return;
    box.checked_ = checked;
    if (box.rule_) (this->*box.rule_)();
}

void DayPLSettings::setText(DayPLTextBox& box, const QString& text) { box.text_ = text; }

// Takes the switch from robot_, not from what the box showed before. Turning net profit on and off
// again while net risk stays on therefore brings back the value last applied.
void DayPLSettings::daySLFromSettings() { setChecked(ChkDaySLManagement, robot_.DaySLManagementOn); }

// If the box was checked, clearing it runs ChkDaySLManagement_Click, which resets the trail boxes;
// if it was already clear, their texts stay as they are.
void DayPLSettings::daySLOff() {
    ChkDaySLManagement.enabled_ = false;
    setChecked(ChkDaySLManagement, false);
}

void DayPLSettings::chkNetProfit_Click() {
    if (chkNetProfit.checked_) {
        // The amount box copies the check box's own enabled state, which is false until
        // Form_Activate has finished.
        txtNetProfitAmount.enabled_ = chkNetProfit.enabled_;
        daySLOff();
    } else {
        txtNetProfitAmount.enabled_ = false;
        // With net profit off, net risk alone decides: on brings back the stored switch, off
        // clears it.
        if (chkNetRisk.checked_)
            daySLFromSettings();
        else
            daySLOff();
    }
}

void DayPLSettings::chkNetRisk_Click() {
    if (chkNetRisk.checked_) {
        txtNetRiskAmount.enabled_ = chkNetRisk.enabled_;
        // Net profit takes precedence: with both boxes checked, day stop-loss management goes off.
        if (!chkNetProfit.checked_)
            daySLFromSettings();
        else
            daySLOff();
    } else {
        txtNetRiskAmount.enabled_ = false;
        daySLOff();
    }
}

void DayPLSettings::ChkDaySLManagement_Click() {
    // The trail boxes show the day's running values only while trailing is in force.
    const bool on = ChkDaySLManagement.checked_;
    txtNetRiskTrailAmount.enabled_ = on;
    txtNetRiskTrailLevels.enabled_ = on;
    // With NetRiskAmount 5000, DayTrailRiskAmount 3000 and DayTrailLevel 2, the boxes show 3000
    // and 2 when on, 5000 and 0 when off. The values come from robot_, so an unapplied edit of the
    // net risk box is not reflected here.
    txtNetRiskTrailAmount.text_ = decimal(on ? robot_.DayTrailRiskAmount : robot_.NetRiskAmount);
    txtNetRiskTrailLevels.text_ = on ? decimal(robot_.DayTrailLevel) : QStringLiteral("0");
}

// The order matters: setting net profit and net risk can switch the day stop-loss box through
// their rules, and the later direct set overrides that. The trail texts come last because the
// box's rule writes them too.
void DayPLSettings::GetSettingDetails() {
    constexpr const char* proc = "GetSettingDetails";
    step(proc, [&] { setChecked(chkNetProfit, robot_.NetProfitOn); });
    step(proc, [&] { setChecked(chkNetRisk, robot_.NetRiskOn); });
    step(proc, [&] { setText(txtNetProfitAmount, decimal(robot_.NetProfitAmount)); });
    step(proc, [&] { setText(txtNetRiskAmount, decimal(robot_.NetRiskAmount)); });
    step(proc, [&] { setChecked(ChkDaySLManagement, robot_.DaySLManagementOn); });
    step(proc, [&] { setText(txtNetRiskTrailAmount, decimal(robot_.DayTrailRiskAmount)); });
    step(proc, [&] { setText(txtNetRiskTrailLevels, decimal(robot_.DayTrailLevel)); });
    step(proc, [&] { setChecked(ChkNetTaxCalc, robot_.NetTaxOn); });
}

void DayPLSettings::Form_Activate() {
    GetSettingDetails();
    // Called directly because setChecked skips a rule when the state is unchanged. If net profit,
    // net risk and management are all on in robot_, GetSettingDetails leaves the management box
    // checked, and this call clears it.
    chkNetRisk_Click();
    chkNetProfit_Click();
    // Rewrites the trail texts to match the final state of the box, replacing the running values
    // GetSettingDetails put there when trailing is off.
    ChkDaySLManagement_Click();
    // Must follow the rules, which disable the amount boxes while their check boxes are disabled
    // or clear. After opening, both amounts can be edited even if their boxes are unchecked.
    chkNetProfit.enabled_ = true;
    txtNetProfitAmount.enabled_ = true;
    chkNetRisk.enabled_ = true;
    txtNetRiskAmount.enabled_ = true;
}

// The result reports two kinds of trouble separately: storeFailures holds the keys that could not
// be written, failedSteps counts failures while comparing and updating the fields. Neither stops
// the remaining work, so robot_ is updated even when a key was not stored.
RoboticApplyResult DayPLSettings::SetSettingDetails() {
    constexpr const char* proc = "SetSettingDetails";
    RoboticApplyResult result;
    const QString file = settings_.settingsFile(QStringLiteral("Robotic.ini"));
    const auto store = [&](QLatin1String section, const char* key, const QString& value) {
        step(
            proc,
            [&] {
                if (auto failure = StoreSettingValue(file, section, QString::fromLatin1(key), value)) {
                    // Recorded first, then thrown so that step logs it. The null result passed
                    // below keeps the same failure from being counted in failedSteps as well.
                    result.storeFailures.push_back(failure->description());
                    throw *failure;
                }
            },
            nullptr);
    };
    const auto state = [](const DayPLCheckBox& box) {
        return QString::fromLatin1(box.checked() ? "1" : "0");
    };
    store(robotic::kPLSettings, "Net Profit", state(chkNetProfit));
    store(robotic::kPLSettings, "Net Risk", state(chkNetRisk));
    // The file receives the text as typed, while robot_ later receives the number boxNumber reads
    // from it.
    store(robotic::kPLSettings, "Net ProfitAmount", txtNetProfitAmount.text());
    store(robotic::kPLSettings, "Net RiskAmount", txtNetRiskAmount.text());
    store(robotic::kSLManagement, "Day-SL Management", state(ChkDaySLManagement));
    store(robotic::kTradeSetting, "Net Tax", state(ChkNetTaxCalc));

    robot_.NetTaxOn = ChkNetTaxCalc.checked();

    // A changed day value makes the robot settings window reload what it shows.
    step(
        proc,
        [&] {
            // Has to run before the assignments below, after which both sides would match. The tax
            // switch and the trail values are not compared, so changing them alone leaves the
            // reload mark untouched.
            const bool changed = boxNumber(txtNetProfitAmount) != robot_.NetProfitAmount ||
                                 boxNumber(txtNetRiskAmount) != robot_.NetRiskAmount ||
                                 chkNetProfit.checked() != robot_.NetProfitOn ||
                                 chkNetRisk.checked() != robot_.NetRiskOn ||
                                 ChkDaySLManagement.checked() != robot_.DaySLManagementOn;
            if (changed && robotForm_) robotForm_->isReloadRoboticSettings = false;
        },
        &result);

    robot_.NetProfitOn = chkNetProfit.checked();
    // Each amount has its own step, so a failed conversion leaves that one field at its old value
    // and the others are still updated.
    step(
        proc, [&] { robot_.NetProfitAmount = boxNumber(txtNetProfitAmount); }, &result);
    robot_.NetRiskOn = chkNetRisk.checked();
    step(
        proc, [&] { robot_.NetRiskAmount = boxNumber(txtNetRiskAmount); }, &result);
    robot_.DaySLManagementOn = ChkDaySLManagement.checked();
    step(
        proc, [&] { robot_.DayTrailRiskAmount = boxNumber(txtNetRiskTrailAmount); }, &result);
    step(
        proc, [&] { robot_.DayTrailLevel = boxNumber(txtNetRiskTrailLevels); }, &result);
    robot_.NetTaxOn = ChkNetTaxCalc.checked();

    // Without a level reached, or with no risk left to trail, the day risk in force restarts from
    // the net risk.
    if (robot_.DayTrailRiskAmount == 0 || robot_.DayTrailLevel == 0) {
        // Uses the net risk assigned above. If net risk is edited from 5000 to 7000 with trailing
        // off, the trail boxes still hold 5000 and 0; the zero level leads here and the day risk
        // becomes 7000. With trailing at 3000 and level 2, both values are kept.
        robot_.DayTrailRiskAmount = robot_.NetRiskAmount;
        robot_.DayTrailLevel = 0;
    }
    return result;
}

}  // namespace zentor
