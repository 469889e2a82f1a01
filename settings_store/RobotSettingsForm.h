#pragma once

// The robot settings window's controls without the window: the working copy between "Robotic.ini"
// and RobotSettings. The reader fills it, Apply reads it back and the Qt window only mirrors it, so
// every click rule lives here and runs the same way whoever sets a value:
// - a list runs its rule on every successful choice made from code (text or position);
// - a check box runs its rule when its value changes; click() runs it on the current value (the
//   window's enabling pass). Running only on a change is what ends the add/multiply cascade.
// - a text box runs its change rule when its text changes (only the API limit boxes have one).
// Rules treat a check box as checked only when it is ticked (1); the fields that the reader takes
// from a box count greyed (2) as on.
//
// Controls carry the window's design names. Their values are read through the members and set only
// through the form's setters, so no value can bypass its rule.

#include "platform/DateTime.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

namespace zentor {

struct RobotSettings;
class RobotSettingsForm;

using FormRule = void (RobotSettingsForm::*)(int);

class FormTextBox {
public:
    const QString& text() const { return text_; }
    bool enabled() const { return enabled_; }
    bool readOnly() const { return readOnly_; }
    const QString& tag() const { return tag_; }

private:
    friend class RobotSettingsForm;
    QString text_;
    QString tag_;
    bool enabled_ = true;
    bool readOnly_ = false;
    FormRule change_ = nullptr;
    int arg_ = 0;
};

class FormCheckBox {
public:
    int value() const { return value_; }  // 0 clear, 1 ticked, 2 greyed
    bool ticked() const { return value_ == 1; }
    bool enabled() const { return enabled_; }

private:
    friend class RobotSettingsForm;
    int value_ = 0;
    bool enabled_ = true;
    FormRule click_ = nullptr;
    int arg_ = 0;
};

class FormList {
public:
    const QStringList& entries() const { return entries_; }
    int listIndex() const { return listIndex_; }  // -1: nothing chosen
    QString text() const { return listIndex_ < 0 ? QString() : entries_[listIndex_]; }
    bool enabled() const { return enabled_; }

private:
    friend class RobotSettingsForm;
    QStringList entries_;
    int listIndex_ = -1;
    bool enabled_ = true;
    FormRule click_ = nullptr;
    int arg_ = 0;
};

// A colour button: 0x00BBGGRR, or a system colour (high bit set, the index in the low byte).
class FormColourButton {
public:
    std::int32_t color() const { return color_; }
    std::int32_t defaultColor() const { return defaultColor_; }

private:
    friend class RobotSettingsForm;
    std::int32_t color_ = 0;
    std::int32_t defaultColor_ = 0;
};

// A time picker showing the time of day only.
class FormTimePicker {
public:
    dt::OleDate value() const { return value_; }
    bool enabled() const { return enabled_; }

private:
    friend class RobotSettingsForm;
    dt::OleDate value_ = 0.0;
    bool enabled_ = true;
};

// What the rules need from outside the form: the message boxes they show (text, and whether it is a
// warning rather than a plain OK box; tests answer them) and whether the trader is logged in.
struct RobotSettingsFormHooks {
    std::function<void(const QString& text, bool warning)> message;
    std::function<bool()> isLoggedIn;
};

class RobotSettingsForm {
public:
    // The brokers in the order of their ids (id = position + 1).
    static const QStringList& brokerNames();
    // The data-stream providers of `ComAPIDataProvider`.
    static const QStringList& dataProviders();

    // A new window: every control with its design value, the active broker list filled.
    // `stored` is what the rules read as the settings in force (stored broker and credentials,
    // data provider, stop-loss managements, partial booking, API limits).
    RobotSettingsForm(const RobotSettings& stored, RobotSettingsFormHooks hooks = {});
    RobotSettingsForm(const RobotSettingsForm&) = delete;
    RobotSettingsForm& operator=(const RobotSettingsForm&) = delete;

    // --- Setting values from code: each runs the control's rule as a click does ---

    void setText(FormTextBox& box, const QString& text);
    // Throws BasicError 380 for a value other than 0, 1 or 2 (the box keeps its value).
    void setValue(FormCheckBox& box, int value);
    // Chooses the entry with this text (letter case ignored); the empty text clears the choice
    // without a rule. Throws BasicError 383 for a text that is not an entry (the choice stays).
    void setListText(FormList& list, const QString& text);
    // -1 clears the choice without a rule. Throws BasicError 380 outside -1 to count - 1.
    void setListIndex(FormList& list, int index);
    void setColor(FormColourButton& button, std::int32_t color);
    void setTime(FormTimePicker& picker, dt::OleDate value);
    // A time text such as "9:15:00 AM"; throws BasicError 13 when it is not a time (no change).
    void setTimeText(FormTimePicker& picker, const QString& text);
    // Enabling runs no rule.
    void setEnabled(FormTextBox& box, bool enabled) { box.enabled_ = enabled; }
    void setEnabled(FormCheckBox& box, bool enabled) { box.enabled_ = enabled; }
    void setEnabled(FormList& list, bool enabled) { list.enabled_ = enabled; }

    // Runs a check box's rule on its current value.
    void click(FormCheckBox& box);

    // --- Window procedures that work on the controls only ---

    // Fills `ComAPIBrokerNameAct` with the twelve brokers when it is empty.
    void FillBrokerList();
    // The built-in API limit maxima into the limit boxes and their tags (and the per-second and
    // per-minute limits of `settings`) on the first load or while no limits are stored.
    void SetApiLimitDefaults(RobotSettings& settings);
    // The click rules of the load, in their order, on the current values; a reload at activation
    // leaves out the add and multiply rules.
    void RunEnablingPass(bool withAddAndMultiply);
    // The "Custom P/L  -  (User)" / "Dynamic P/L  -  (System)" options: which panel is shown.
    void ChoosePLView(std::int32_t plMode);
    std::int32_t plView() const { return plView_; }

    bool loaded() const { return loaded_; }
    void setLoaded() { loaded_ = true; }
    bool isReloadRoboticSettings = false;

    // The caption of `ChkOrderSLManagement`, which follows the order profit and risk boxes.
    const QString& orderSLManagementCaption() const { return orderSLManagementCaption_; }

    // The rows of the broker account frame as the last broker rule left them: the design rows, the
    // secret key on the password row (brokers that log in without a password), or a DOB/PAN row
    // below the password. A broker without a layout of its own keeps the previous one.
    enum class AccountLayout { Design, SecretKeyForPassword, DobPan };
    AccountLayout accountLayout() const { return accountLayout_; }
    // The broker whose rule ran last, whose logo the window shows; empty before any.
    const QString& logoBroker() const { return logoBroker_; }
    // The data-stream boxes as the last data-provider rule left them: the provider's position
    // (-1 before any rule ran) and the name its tooltips carry (the broker's for "Broker API").
    int dataStreamLayout() const { return dataStreamLayout_; }
    const QString& dataStreamOwner() const { return dataStreamOwner_; }

    // --- Broker API tab ---
    FormList ComAPIBrokerNameAct;
    FormList ComAPIBrokerName;
    FormTextBox txtAPIUserID;
    FormTextBox txtAPIPassword;
    FormTextBox txtAPISecretKey;
    FormTextBox txtAPIKey;
    FormList ComAPIDataProvider;
    FormTextBox txtAPIDataHost;
    FormTextBox txtAPIDataPort;
    std::array<FormCheckBox, 6> chkAPILimite;
    std::array<FormTextBox, 6> txtAPILimite;
    FormList ComNSEProductType;
    FormList ComNSEOrderType;
    FormList ComNFOProductType;
    FormList ComNFOOrderType;
    FormList ComOPTProductType;
    FormList ComOPTOrderType;
    FormList ComMCXProductType;
    FormList ComMCXOrderType;

    // --- Profit & Loss tab ---
    FormCheckBox chkOrderProfit;
    FormList ComOrderProfitType;
    FormTextBox txtOrderProfitAmount;
    FormCheckBox chkOrderRisk;
    FormList ComOrderRiskType;
    FormTextBox txtOrderRiskAmount;
    FormCheckBox chkStockNetProfit;
    FormTextBox txtStockNetProfitAmount;
    FormCheckBox chkStockNetRisk;
    FormTextBox txtStockNetRiskAmount;
    FormCheckBox chkNetProfit;
    FormTextBox txtNetProfitAmount;
    FormCheckBox chkNetRisk;
    FormTextBox txtNetRiskAmount;
    FormCheckBox ChkNetTaxCalc;
    FormCheckBox ChkOrderSLManagement;
    FormTextBox txtTargetTgtLvl1;
    FormTextBox txtTargetTgtLvl2;
    FormTextBox txtTargetTgtLvInfinite;
    FormTextBox txtTargetSLLvl1;
    FormTextBox txtTargetSLLvl2;
    FormTextBox txtTargetSLLvInfinite;
    FormCheckBox ChkPartialbooking;
    FormTextBox txtPartialBookingLvl;
    FormCheckBox ChkStockSLManagement;
    FormTextBox txtStockTgtLvl1;
    FormTextBox txtStockTgtLvl2;
    FormTextBox txtStockTgtLvInfinite;
    FormTextBox txtStockSLLvl1;
    FormTextBox txtStockSLLvl2;
    FormTextBox txtStockSLLvInfinite;
    FormCheckBox ChkDaySLManagement;
    FormTextBox txtDayTgtLvl1;
    FormTextBox txtDayTgtLvl2;
    FormTextBox txtDayTgtLvInfinite;
    FormTextBox txtDaySLLvl1;
    FormTextBox txtDaySLLvl2;
    FormTextBox txtDaySLLvInfinite;
    FormCheckBox chkDynamicTarget;
    FormCheckBox chkTrialStoploss;
    FormCheckBox ChkDynamicExit;

    // --- Orders tab ---
    FormList comOrderDirections;
    FormCheckBox ChkMaxOrOrderManagingOpt;
    FormTextBox txtMaxNoOfOrderManagingLimit;
    FormTextBox txtAPIFailedRequestCnt;
    FormCheckBox ChkDynamicExitForUserPL;
    FormCheckBox ChkOrderTargetRejected;
    FormTextBox txtOrderNoOfTargetCNT;
    FormCheckBox ChkOrderStoplossRejected;
    FormTextBox txtOrderNoOfStoplossCNT;
    FormCheckBox ChkOrderTgtAndSLRatio;
    FormTextBox txtOrderTgtAndSLRatio;
    FormCheckBox ChkOrderQtyIncrease;
    FormCheckBox ChkOrderQtyIncreaseAdd;
    FormTextBox txtOrderNoOfAdd;
    FormCheckBox ChkOrderQtyIncreaseMultiply;
    FormTextBox txtOrderNoOfMultiply;
    FormCheckBox ChkOrderQtyIncreaseStartStage;
    FormTextBox txtOrderQtyIncreaseStartStage;
    FormCheckBox ChkOrderQtyIncreaseStageLimit;
    FormTextBox txtOrderQtyIncreaseMaxStage;

    // --- Time tab ---
    FormCheckBox ChkStartTime;
    FormCheckBox ChkStopNew;
    FormCheckBox ChkStart2Time;
    FormCheckBox ChkStopTime;
    FormTimePicker DTP_NseStartTime;
    FormTimePicker DTP_NseStopNewOrder;
    FormTimePicker DTP_NseStart2Time;
    FormTimePicker DTP_NseStopTime;
    FormTimePicker DTP_McxStartTime;
    FormTimePicker DTP_MCXStopNewOrder;
    FormTimePicker DTP_McxStart2Time;
    FormTimePicker DTP_McxStopTime;

    // --- Colors tab ---
    FormList cboLTPLineType;
    FormList cboTargetLineType;
    FormList cboStoplossLineType;
    FormList cboDynamicTargetLineType;
    FormList cboTrialStoplossLineType;
    FormColourButton cPickerLTP;
    FormColourButton cPickerTarget;
    FormColourButton cPickerStopLoss;
    FormColourButton cPickerDynamicTarget;
    FormColourButton cPickerTrialStoploss;
    FormColourButton cPickerStartRobot;
    FormColourButton cPickerStopRobot;
    FormColourButton cPickerRejected;
    FormColourButton cPickerWarning;
    FormColourButton cPickerOpenRobot;
    FormColourButton cPickerIndTarget;
    FormColourButton cPickerIndStoploss;
    FormColourButton cPickerIndModify;
    FormColourButton cPickerPositive;
    FormColourButton cPickerNegative;
    FormColourButton cPickerSL;
    FormColourButton CPickerOthers;

    // --- Tax tab (rows 1 NSE cash, 2 NSE futures, 3 NSE options, 4 MCX) ---
    FormList cboNSECashBrkrgSchemes;
    FormTextBox txtNSECashBrkrg;
    FormTextBox txtNSECashTax;
    FormList cboNSEFutureBrkrgSchemes;
    FormTextBox txtNSEFutureBrkrg;
    FormTextBox txtNSEFutureTax;
    FormList cboNSEOptionsBrkrgSchemes;
    FormTextBox txtNSEOptionsBrkrg;
    FormTextBox txtNSEOptionsTax;
    FormList cboMCXCommoddityBrkrgSchemes;
    FormTextBox txtMCXCommoddityBrkrg;
    FormTextBox txtMCXCommoddityTax;

    // The three controls of a tax row, 1 to 4.
    struct TaxRow {
        FormList* schemes;
        FormTextBox* brokerage;
        FormTextBox* tax;
    };
    TaxRow taxRow(int row);

private:
    void message(const QString& text, bool warning) const;

    // Broker API rules.
    void brokerActClick(int);
    void brokerClick(int);
    void dataProviderClick(int);
    void apiLimitClick(int index);
    void apiLimitChange(int index);
    void orderTypeClick(int segment);
    // Profit & Loss rules.
    void orderPLClick(int fromRisk);
    void orderProfitTypeClick(int);
    void orderRiskTypeClick(int);
    void stockPairClick(int);
    void dayPairClick(int);
    void managementClick(int group);
    void partialBookingClick(int);
    void partialBookingFromOrderBoxes();
    void orderSLManagementFromStored();
    // Orders rules.
    void managingLimitClick(int);
    void rejectedClick(int which);
    void ratioClick(int);
    void countBoxRule(const FormCheckBox& box, FormTextBox& count, const char* raiseFrom, const char* raiseTo,
                      const char* whenClear);
    void qtyIncreaseClick(int);
    void qtyAddClick(int);
    void qtyMultiplyClick(int);
    void startStageClick(int);
    void stageLimitClick(int);
    // Time and tax rules.
    void timeRowClick(int row);
    void schemeClick(int row);

    std::array<FormList*, 8> orderTypeLists();
    std::array<FormTextBox*, 6> levelBoxes(int group);

    const RobotSettings& stored_;
    RobotSettingsFormHooks hooks_;
    std::int32_t plView_ = 0;
    bool loaded_ = false;
    QString orderSLManagementCaption_;
    AccountLayout accountLayout_ = AccountLayout::Design;
    QString logoBroker_;
    int dataStreamLayout_ = -1;
    QString dataStreamOwner_;
};

}  // namespace zentor
