#pragma once

// The robot settings window ("Zentor Settings"): six tabs of controls that mirror the robot
// settings form both ways. Every edit, click and choice of the trader goes into the form through
// its setters, which run the control's rule; the form's state is then pushed back into every
// widget, so the window never holds a value of its own and the reader and Apply see exactly what
// the trader sees. The main window owns one, opens it modeless and hides it; the form outlives it.

#include "settings_store/RoboticReader.h"
#include "settings_store/RoboticWriter.h"

#include <QColor>
#include <QDialog>
#include <QSet>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QTimeEdit;

namespace zentor {

class ColorPicker;
class DataRoot;
class FormCheckBox;
class FormColourButton;
class FormList;
class FormTextBox;
class FormTimePicker;
class MdlSettings;
class PaletteCommon;
class RobotSettingsForm;
struct RobotSettings;

// What the window needs of the program and of the main window.
struct FrmSettingsRoboticServices {
    MdlSettings& settings;
    RobotSettingsForm& form;
    RobotSettings& robot;
    SquaredOffFlags& squaredOff;
    // The program folder: the broker logos are under "\image\broker\".
    const DataRoot& root;
    // The outcome of Apply for the trader: an information box "Update successfully" titled with
    // AppName, or (failure) an error box with the failure text.
    std::function<void(const QString& text, bool failure)> report;
    // The chart options window's last-price line, given the robot settings' one at load and Apply.
    ChartLastPriceLine chartLine;
    // Ends the editing of the active chart window (its UserEditing flag), when there is one.
    std::function<void()> endChartEditing;
    // The custom colours the program's colour pickers share; empty: the window keeps its own.
    std::shared_ptr<PaletteCommon> palettes;
};

class FrmSettingsRobotic final : public QDialog {
    Q_OBJECT
public:
    // Builds the window hidden. A form that has never been loaded is loaded now (the window's
    // load); otherwise the widgets show the form as it is.
    FrmSettingsRobotic(FrmSettingsRoboticServices services, QWidget* owner);
    ~FrmSettingsRobotic() override;

    // Opens the window modeless over its owner (again, when it is already open); the "Configure"
    // road of the robot-trade toolbar selects the "Broker API" tab.
    void ShowSettings(bool selectBrokerTab = false);

    // The window's load: the tab rules, then the form's load from the settings files.
    void Form_Load();
    // Runs when the window becomes active: a reload when the day P/L window asked for one (its
    // isReloadRoboticSettings), then the enabling pass without the add and multiply rules.
    void Form_Activate();
    // Apply: the writer, the tax table file, then "Update successfully" or the failure.
    void CmdRoboticApply_Click();
    // Close: hides; unapplied edits stay until the next reload.
    void CmdOk_Click();

    // Selects a tab (0-based) and runs the tab rule.
    void SelectTab(int index);
    int selectedTab() const;

    // Copies the form's state into every widget. Code that changed the form directly (the Open
    // Fire dialog, the chart settings window) calls this when the window is open.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    enum class Digits { None, Whole, Decimal, PortWhileBrokerApi };

    struct TextBinding {
        FormTextBox* box;
        QLineEdit* edit;
    };
    struct CheckBinding {
        FormCheckBox* box;
        QCheckBox* check;
    };
    struct ListBinding {
        FormList* list;
        QComboBox* combo;
    };
    struct ColourBinding {
        FormColourButton* button;
        ColorPicker* widget;
    };
    struct TimeBinding {
        FormTimePicker* picker;
        QTimeEdit* edit;
    };

    // Widgets bound to the form's controls, named with the control's design name.
    QLineEdit* bindText(FormTextBox& box, const char* name, QWidget* parent, Digits digits = Digits::None,
                        const QString& toolTip = {});
    QCheckBox* bindCheck(FormCheckBox& box, const char* name, const QString& caption, QWidget* parent,
                         const QString& toolTip = {});
    QComboBox* bindList(FormList& list, const char* name, QWidget* parent, const QString& toolTip = {});
    ColorPicker* bindColour(FormColourButton& button, const char* name, QWidget* parent,
                            const QString& toolTip = {});
    QTimeEdit* bindTime(FormTimePicker& picker, const char* name, QWidget* parent, const QString& toolTip);

    // The tabs (FrmSettingsRoboticTabs.cpp).
    QWidget* buildBrokerApiTab();
    QWidget* buildProfitLossTab();
    QWidget* buildOrdersTab();
    QWidget* buildTimeTab();
    QWidget* buildColorsTab();
    QWidget* buildTaxTab();

    void SelectApiConfigTab(int index);
    void pushAccountLayout();
    void pushDataStreamLayout();
    void pushLogo();
    bool filterDigits(QObject* watched, QKeyEvent* key);
    // Runs an edit of the trader on the form; a value the form refuses is skipped, as every handler
    // of the window carries on past a failing step.
    template <typename Edit>
    void edit(Edit&& change);
    void hideWindow();

    FrmSettingsRoboticServices s_;
    RobotSettingsForm& f_;
    bool pushing_ = false;

    std::vector<TextBinding> texts_;
    std::vector<CheckBinding> checks_;
    std::vector<ListBinding> lists_;
    std::vector<ColourBinding> colours_;
    std::vector<TimeBinding> times_;
    QSet<QObject*> wholeBoxes_;
    QSet<QObject*> decimalBoxes_;
    QLineEdit* portBox_ = nullptr;

    QTabBar* tbsRobotic_ = nullptr;
    QStackedWidget* panels_ = nullptr;
    std::vector<QWidget*> picRobotSub_;
    QLabel* lblMessageRobotic_ = nullptr;
    QPushButton* cmdRoboticApply_ = nullptr;
    QPushButton* cmdOk_ = nullptr;

    // Broker API tab.
    QTabBar* tbsApiConfig_ = nullptr;
    std::vector<QWidget*> fraAPISettings_;
    std::vector<QLabel*> lblAPI_;
    QLabel* imgBrokerogo_ = nullptr;
    QString logoShownFor_;
    QComboBox* comAPIDataProvider_ = nullptr;
    QLineEdit* txtAPIUserID_ = nullptr;
    QLineEdit* txtAPIPassword_ = nullptr;
    QLineEdit* txtAPISecretKey_ = nullptr;
    QLineEdit* txtAPIKey_ = nullptr;
    QLineEdit* txtAPIDataHost_ = nullptr;
    QLineEdit* txtAPIDataPort_ = nullptr;

    // Profit & Loss tab.
    QRadioButton* optCustomPL_ = nullptr;
    QRadioButton* optSystemPL_ = nullptr;
    QWidget* picUserPL_ = nullptr;
    QWidget* picSystemPL_ = nullptr;
    QCheckBox* chkOrderSLManagement_ = nullptr;
    QLineEdit* txtOrderProfitAmount_ = nullptr;
    QLineEdit* txtOrderRiskAmount_ = nullptr;
};

template <typename Edit>
void FrmSettingsRobotic::edit(Edit&& change) {
    if (pushing_) return;
    try {
        change();
    } catch (const std::exception&) {
        // A value the control refuses is a skipped step; the widget shows the form again.
    }
    refresh();
}

}  // namespace zentor
