#pragma once

#include "settings_store/DayPLSettings.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zentor {

// "P/L Settings in Day!": the day's profit-and-loss limits, edited during the trading day. A small
// modeless tool window that closes itself on Apply, Close, Esc and as soon as it loses the focus,
// and is deleted when closed; every opening builds a new one loaded from RobotSettings.
//
// The widgets mirror DayPLSettings, which holds the values and the click rules: a click goes into
// the model and the model's state is pushed back to every widget after each rule.
class FrmSettingDayPL final : public QDialog {
    Q_OBJECT
public:
    // `warn` shows a warning to the trader (the main window's message box); Apply uses it only when
    // a setting could not be stored.
    FrmSettingDayPL(MdlSettings& settings, const Clock& clock, ClsErrorLogs& errorLogs, RobotSettings& robot,
                    RobotSettingsForm* robotForm, std::function<void(const QString&)> warn, QWidget* owner);

    // Shows the window, without blocking, with its lower right corner at `globalPoint` (the mouse
    // pointer on the status bar).
    void showAt(const QPoint& globalPoint);

    const DayPLSettings& model() const { return model_; }

    void CmdApply_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* checkBox(const char* name, const char* caption, const char* toolTip);
    QLineEdit* textBox(const char* name, const char* toolTip);
    void toModel(QCheckBox* widget, DayPLCheckBox& box);
    // The model's values and enabled states into the widgets.
    void fromModel();

    DayPLSettings model_;
    std::function<void(const QString&)> warn_;
    bool syncing_ = false;
    bool activated_ = false;
    QCheckBox* chkNetProfit_;
    QLineEdit* txtNetProfitAmount_;
    QCheckBox* chkNetRisk_;
    QLineEdit* txtNetRiskAmount_;
    QCheckBox* ChkDaySLManagement_;
    QLineEdit* txtNetRiskTrailAmount_;
    QLineEdit* txtNetRiskTrailLevels_;
    QCheckBox* ChkNetTaxCalc_;
    QPushButton* CmdApply_;
};

}  // namespace zentor
