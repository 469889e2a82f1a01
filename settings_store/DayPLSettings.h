#pragma once

// The day profit-and-loss window's controls and rules without the window: the day's net profit and
// net risk, the day trailing stop-loss state and the tax switch, taken from RobotSettings (not from
// the file) when the window opens and stored into both RobotSettings and "Robotic.ini" by Apply.
// The trail amount and trail level are the trade manager's running values and stay in memory.
//
// As in the robot settings form, a check box set from code runs its rule only when its state
// changes; the window's opening runs the net risk and net profit rules once more on the current
// states. Failing steps are logged as "Module : Settings DayPL->Proc()ErrNumber: n -> text" and the
// next step runs.

#include "settings_store/RoboticWriter.h"

#include <QChar>
#include <QString>

namespace zentor {

class Clock;
class ClsErrorLogs;
class MdlSettings;
class RobotSettingsForm;
struct RobotSettings;
class DayPLSettings;

class DayPLCheckBox {
public:
    bool checked() const { return checked_; }
    bool enabled() const { return enabled_; }

private:
    friend class DayPLSettings;
    explicit DayPLCheckBox(bool enabled) : enabled_(enabled) {}
    bool checked_ = false;
    bool enabled_;
    void (DayPLSettings::*rule_)() = nullptr;
};

class DayPLTextBox {
public:
    const QString& text() const { return text_; }
    bool enabled() const { return enabled_; }
    // The key filter: digits and Backspace, and "-" where the box takes a signed amount.
    bool acceptsKey(QChar key) const;

private:
    friend class DayPLSettings;
    DayPLTextBox(const char* text, bool signedAmount)
        : text_(QString::fromLatin1(text)), signed_(signedAmount) {}
    QString text_;
    bool enabled_ = false;
    bool signed_;
};

class DayPLSettings {
public:
    // `robotForm` is the robot settings window's form when it exists; its reload mark is cleared
    // when Apply changes a day value, so that window reloads at its next activation.
    DayPLSettings(MdlSettings& settings, const Clock& clock, ClsErrorLogs& errorLogs, RobotSettings& robot,
                  RobotSettingsForm* robotForm);
    DayPLSettings(const DayPLSettings&) = delete;
    DayPLSettings& operator=(const DayPLSettings&) = delete;

    // The window's opening: the settings into the controls, the rules on them, the amounts enabled.
    void Form_Activate();
    void GetSettingDetails();
    // Apply's store: the keys, then the fields. The result carries every key that was not stored.
    RoboticApplyResult SetSettingDetails();

    // A click or a value set from code: the rule runs when the state changes.
    void setChecked(DayPLCheckBox& box, bool checked);
    void setText(DayPLTextBox& box, const QString& text);

    DayPLCheckBox chkNetProfit{false};
    DayPLTextBox txtNetProfitAmount{"5000", false};
    DayPLCheckBox chkNetRisk{false};
    DayPLTextBox txtNetRiskAmount{"5000", false};
    DayPLCheckBox ChkDaySLManagement{false};
    DayPLTextBox txtNetRiskTrailAmount{"5000", true};
    DayPLTextBox txtNetRiskTrailLevels{"0", false};
    DayPLCheckBox ChkNetTaxCalc{true};

private:
    void chkNetProfit_Click();
    void chkNetRisk_Click();
    void ChkDaySLManagement_Click();
    // The day-SL box follows the stored management switch.
    void daySLFromSettings();
    void daySLOff();

    template <typename Step>
    void step(const char* procedure, Step&& body, RoboticApplyResult* result = nullptr);

    MdlSettings& settings_;
    const Clock& clock_;
    ClsErrorLogs& errorLogs_;
    RobotSettings& robot_;
    RobotSettingsForm* robotForm_;
};

}  // namespace zentor
