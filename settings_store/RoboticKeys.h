#pragma once

// The keys of "Robotic.ini" that pair a control of the robot settings form with a RobotSettings
// field, in the file's order, with the defaults the reader uses; the readings of a control's text
// that the fields take; and the fields that a read and Apply both take from the form in the same
// way. The reader and the writer (Apply) walk the same tables, so a key cannot be read under one
// name and written under another.

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/RobotSettingsForm.h"
#include "settings_store/TaxTable.h"

#include <QLatin1String>
#include <QString>
#include <cstdint>
#include <span>

namespace zentor::robotic {

inline constexpr QLatin1String kIntegration("INTEGRATION");
inline constexpr QLatin1String kOrdersDefault("ORDERS DEFAULT");
inline constexpr QLatin1String kPLSettings("P/L SETTINGS");
inline constexpr QLatin1String kTradeSetting("TRADE SETTING");
inline constexpr QLatin1String kSLManagement("SL MANAGEMENT SETTING");
inline constexpr QLatin1String kAlertColors("ALERT COLORS");
inline constexpr QLatin1String kTgtSLColors("TGT/SL COLORS");
inline constexpr QLatin1String kAccountDetails("ACCOUNT DETAILS");
inline constexpr QLatin1String kTimeSetting("TIME SETTING");
// Of "Charts.ini": the last-price line is a chart setting shared with the chart options window.
inline constexpr QLatin1String kChartProperties("CHART PROPERTIES");

using F = RobotSettingsForm;
using R = RobotSettings;

// --- Readings of a control's text ---

// The whole text must be a number; rounded half to even. Throws BasicError 13 otherwise.
inline std::int32_t strictWhole(const QString& text) {
    const auto n = basic::strictWholeNumber(text);
    if (!n) throw BasicError::typeMismatch();
    return *n;
}

// The whole text must be a decimal number. Throws BasicError 13 otherwise.
inline double strictDecimal(const QString& text) {
    const auto n = basic::strictNumber(text);
    if (!n) throw BasicError::typeMismatch();
    return *n;
}

// The number the text starts with (0 when none), rounded; throws BasicError 6 beyond 32 bits.
inline std::int32_t leadingWhole(const QString& text) { return basic::toInt32(basic::leadingNumber(text)); }

// A flag taken from a check box is on when the box is ticked or greyed.
inline bool isOn(const FormCheckBox& box) { return box.value() != 0; }

// --- [INTEGRATION]: the API limits, on key and value key by box index ---

inline constexpr const char* kApiLimitKeys[6][2] = {
    {"API LimiteAct Sec", "API Limite Sec"},   {"API LimiteAct 1min", "API Limite 1min"},
    {"API LimiteAct Day", "API Limite Day"},   {"API LimiteAct OTR", "API Limite OTR"},
    {"API LimiteAct 5min", "API Limite 5min"}, {"API LimiteAct Api Day", "API Limite Api Day"}};

// --- [ORDERS DEFAULT] ---

struct ListKey {
    const char* key;
    const char* defaultText;
    FormList F::*list;
    QString R::*field;
};
inline constexpr ListKey kOrderDefaults[] = {
    {"NSE ProductType", "CNC", &F::ComNSEProductType, &R::NseProductType},
    {"NSE OrderType", "MARKET", &F::ComNSEOrderType, &R::NseOrderType},
    {"NFO ProductType", "NRML", &F::ComNFOProductType, &R::NfoProductType},
    {"NFO OrderType", "MARKET", &F::ComNFOOrderType, &R::NfoOrderType},
    {"OPT ProductType", "NRML", &F::ComOPTProductType, &R::OptProductType},
    {"OPT OrderType", "MARKET", &F::ComOPTOrderType, &R::OptOrderType},
    {"MCX ProductType", "NRML", &F::ComMCXProductType, &R::McxProductType},
    {"MCX OrderType", "MARKET", &F::ComMCXOrderType, &R::McxOrderType},
};

// --- [SL MANAGEMENT SETTING]: partial booking and the three managements ---

struct LevelKey {
    const char* key;
    std::int32_t defaultValue;
    FormTextBox F::*box;
    std::int32_t R::*field;
};
struct ManagementKeys {
    const char* key;  // the check state; default 1
    FormCheckBox F::*box;
    bool R::*flag;
    std::span<const LevelKey> levels;
};
inline constexpr LevelKey kPartialBookingLevels[] = {
    {"Partial booking Lvl1", 50, &F::txtPartialBookingLvl, &R::PartialBookingLevel}};
inline constexpr LevelKey kOrderLevels[] = {
    {"Order-TGT Lvl1", 50, &F::txtTargetTgtLvl1, &R::OrderTgtLvl1},
    {"Order-TGT Lvl2", 100, &F::txtTargetTgtLvl2, &R::OrderTgtLvl2},
    {"Order-TGT Infinite", 50, &F::txtTargetTgtLvInfinite, &R::OrderTgtInfinite},
    {"Order-SL Lvl1", 10, &F::txtTargetSLLvl1, &R::OrderSLLvl1},
    {"Order-SL Lvl2", 50, &F::txtTargetSLLvl2, &R::OrderSLLvl2},
    {"Order-SL Infinite", 50, &F::txtTargetSLLvInfinite, &R::OrderSLInfinite}};
inline constexpr LevelKey kStockLevels[] = {
    {"Stock-TGT Lvl1", 1000, &F::txtStockTgtLvl1, &R::StockTgtLvl1},
    {"Stock-TGT Lvl2", 2000, &F::txtStockTgtLvl2, &R::StockTgtLvl2},
    {"Stock-TGT Infinite", 1000, &F::txtStockTgtLvInfinite, &R::StockTgtInfinite},
    {"Stock-SL Lvl1", 100, &F::txtStockSLLvl1, &R::StockSLLvl1},
    {"Stock-SL Lvl2", 1000, &F::txtStockSLLvl2, &R::StockSLLvl2},
    {"Stock-SL Infinite", 1000, &F::txtStockSLLvInfinite, &R::StockSLInfinite}};
inline constexpr LevelKey kDayLevels[] = {
    {"Day-TGT Lvl1", 2000, &F::txtDayTgtLvl1, &R::DayTgtLvl1},
    {"Day-TGT Lvl2", 4000, &F::txtDayTgtLvl2, &R::DayTgtLvl2},
    {"Day-TGT Infinite", 2000, &F::txtDayTgtLvInfinite, &R::DayTgtInfinite},
    {"Day-SL Lvl1", 200, &F::txtDaySLLvl1, &R::DaySLLvl1},
    {"Day-SL Lvl2", 2000, &F::txtDaySLLvl2, &R::DaySLLvl2},
    {"Day-SL Infinite", 2000, &F::txtDaySLLvInfinite, &R::DaySLInfinite}};
inline constexpr ManagementKeys kManagements[] = {
    {"Partial booking", &F::ChkPartialbooking, &R::PartialBookingOn, kPartialBookingLevels},
    {"Order-SL Management", &F::ChkOrderSLManagement, &R::OrderSLManagementOn, kOrderLevels},
    {"Stock-SL Management", &F::ChkStockSLManagement, &R::StockSLManagementOn, kStockLevels},
    {"Day-SL Management", &F::ChkDaySLManagement, &R::DaySLManagementOn, kDayLevels},
};

// --- [ALERT COLORS] and [TGT/SL COLORS] ---

// Apply writes "Stoploss Line Type" and "Trial Stoploss Line Type"; names match without regard to
// letter case, so these are the keys "StopLoss Line Type" and "Trial StopLoss Line Type".
struct StyleKey {
    const char* key;  // default 1
    FormList F::*list;
    std::int32_t R::*field;
};
inline constexpr StyleKey kLineStyles[] = {
    {"Target Line Type", &F::cboTargetLineType, &R::TargetLineType},
    {"Stoploss Line Type", &F::cboStoplossLineType, &R::StopLossLineType},
    {"Dynamic Target Line Type", &F::cboDynamicTargetLineType, &R::DynamicTargetLineType},
    {"Trial Stoploss Line Type", &F::cboTrialStoplossLineType, &R::TrailingStopLossLineType},
};

// A colour's default is its picker's default colour.
struct ColourKey {
    QLatin1String section;
    const char* key;
    FormColourButton F::*picker;
    std::int32_t R::*field;
};
inline constexpr ColourKey kLineColours[] = {
    {kAlertColors, "Target Line", &F::cPickerTarget, &R::TargetLineColor},
    {kAlertColors, "StopLoss Line", &F::cPickerStopLoss, &R::StopLossLineColor},
    {kAlertColors, "DynamicTarget Line", &F::cPickerDynamicTarget, &R::DynamicTargetLineColor},
    {kAlertColors, "TrialStoploss Line", &F::cPickerTrialStoploss, &R::TrailingStopLossLineColor},
};
inline constexpr ColourKey kTextColours[] = {
    {kAlertColors, "Positive Text", &F::cPickerPositive, &R::PositiveTextColor},
    {kAlertColors, "Negative Text", &F::cPickerNegative, &R::NegativeTextColor},
    {kAlertColors, "StopLoss Text", &F::cPickerSL, &R::StopLossTextColor},
    {kAlertColors, "Others Text", &F::CPickerOthers, &R::OthersTextColor},
};
// In the file's order; the window's order of the pickers is kRobotPickerOrder.
inline constexpr ColourKey kRobotColours[] = {
    {kAlertColors, "StartRobot", &F::cPickerStartRobot, &R::StartRobotColor},
    {kAlertColors, "StopRobot", &F::cPickerStopRobot, &R::StopRobotColor},
    {kAlertColors, "OpenRobot", &F::cPickerOpenRobot, &R::OpenRobotColor},
    {kAlertColors, "Rejected", &F::cPickerRejected, &R::RejectedColor},
    {kAlertColors, "Warning", &F::cPickerWarning, &R::WarningColor},
};
inline constexpr int kRobotPickerOrder[] = {0, 1, 3, 4, 2};
inline constexpr ColourKey kTgtSLColours[] = {
    {kTgtSLColors, "IndividualSL", &F::cPickerIndStoploss, &R::IndividualSLColor},
    {kTgtSLColors, "IndividualTGT", &F::cPickerIndTarget, &R::IndividualTGTColor},
    {kTgtSLColors, "IndividualModify", &F::cPickerIndModify, &R::IndividualModifyColor},
};

// --- [ACCOUNT DETAILS]: tax rows 1 to 4, each as scheme, brokerage and tax key with its default ---

inline constexpr const char* kTaxKeys[4][3][2] = {
    {{"NSECash Schemes", "1"}, {"NSECash Brokerage", "0.01"}, {"NSECash Tax", "0.015"}},
    {{"NSEFuture Schemes", "1"}, {"NSEFuture Brokerage", "0.01"}, {"NSEFuture Tax", "0.012"}},
    {{"NSEOptions Schemes", "2"}, {"NSEOptions Brokerage", "20"}, {"NSEOptions Tax", "0.1"}},
    {{"MCXCommoddity Schemes", "1"}, {"MCXCommoddity Brokerage", "0.01"}, {"MCXCommoddity Tax", "0.012"}},
};

// --- [TIME SETTING] ---

struct TimeSwitchKey {
    const char* key;
    std::int32_t defaultValue;
    FormCheckBox F::*box;
    std::int32_t R::*field;
};
inline constexpr TimeSwitchKey kTimeSwitches[] = {
    {"cStart Time", 1, &F::ChkStartTime, &R::StartTimeOn},
    {"cStop New", 0, &F::ChkStopNew, &R::StopNewOrderOn},
    {"cStart 2Time", 0, &F::ChkStart2Time, &R::Start2TimeOn},
    {"cStop Time", 1, &F::ChkStopTime, &R::StopTimeOn},
};
struct TimeKey {
    const char* key;
    const char* defaultText;
    FormTimePicker F::*picker;
    dt::OleDate R::*field;
};
inline constexpr TimeKey kTimes[] = {
    {"NseStart Time", "9:15:00 AM", &F::DTP_NseStartTime, &R::NseStartTime},
    {"NseStop New Order", "10:15:00 AM", &F::DTP_NseStopNewOrder, &R::NseStopNewOrderTime},
    {"NseStart 2Time", "1:30:00 PM", &F::DTP_NseStart2Time, &R::NseStart2Time},
    {"NseStop Time", "3:15:00 PM", &F::DTP_NseStopTime, &R::NseStopTime},
    {"McxStart Time", "9:00:00 AM", &F::DTP_McxStartTime, &R::McxStartTime},
    {"McxStop New Order", "11:00:00 PM", &F::DTP_MCXStopNewOrder, &R::McxStopNewOrderTime},
    {"McxStart 2Time", "6:00:00 PM", &F::DTP_McxStart2Time, &R::McxStart2Time},
    {"McxStop Time", "11:00:00 PM", &F::DTP_McxStopTime, &R::McxStopTime},
};

// --- Fields taken from the form ---
// The same after a read and after Apply. `step` runs each reading that can throw as a step of its
// own, which logs a failure and lets the next one go on.

// The API limits per second and per minute, and the on switches the robot uses.
template <typename Step>
void apiLimitFields(const F& f, R& r, Step&& step) {
    step([&] { r.ApiLimitPerSecond = leadingWhole(f.txtAPILimite[0].text()); });
    step([&] { r.ApiLimitPerMinute = leadingWhole(f.txtAPILimite[1].text()); });
    r.ApiLimitPerSecondOn = isOn(f.chkAPILimite[0]);
    r.ApiLimitPerMinuteOn = isOn(f.chkAPILimite[1]);
    r.ApiLimitOTROn = isOn(f.chkAPILimite[3]);
    r.ApiLimitPer5MinutesOn = isOn(f.chkAPILimite[4]);
    r.ApiLimitPerDayOn = isOn(f.chkAPILimite[5]);
    r.ApiLimitOrdersPerDayOn = isOn(f.chkAPILimite[2]);
}

// The order management of [TRADE SETTING], all but the target/stop-loss ratio itself, whose
// reading the caller chooses.
template <typename Step>
void orderFields(const F& f, R& r, Step&& step) {
    r.OrderDirections = f.comOrderDirections.listIndex();
    r.OrderManagingLimitOn = isOn(f.ChkMaxOrOrderManagingOpt);
    step([&] { r.OrderManagingLimit = strictWhole(f.txtMaxNoOfOrderManagingLimit.text()); });
    step([&] { r.ApiFailedRequestCount = leadingWhole(f.txtAPIFailedRequestCnt.text()); });
    r.OrderTargetRejected = isOn(f.ChkOrderTargetRejected);
    r.OrderStoplossRejected = isOn(f.ChkOrderStoplossRejected);
    step([&] { r.OrderNoOfTarget = strictWhole(f.txtOrderNoOfTargetCNT.text()); });
    step([&] { r.OrderNoOfStoploss = strictWhole(f.txtOrderNoOfStoplossCNT.text()); });
    r.OrderQtyIncreaseOn = isOn(f.ChkOrderQtyIncrease);
    step([&] { r.OrderQtyAdd = leadingWhole(f.txtOrderNoOfAdd.text()); });
    step([&] { r.OrderQtyMultiply = leadingWhole(f.txtOrderNoOfMultiply.text()); });
    r.OrderQtyStartStageOn = isOn(f.ChkOrderQtyIncreaseStartStage);
    step([&] { r.OrderQtyStartStage = leadingWhole(f.txtOrderQtyIncreaseStartStage.text()); });
    r.OrderQtyStageLimitOn = isOn(f.ChkOrderQtyIncreaseStageLimit);
    step([&] { r.OrderQtyMaxStage = leadingWhole(f.txtOrderQtyIncreaseMaxStage.text()); });
    r.OrderTgtSLRatioOn = isOn(f.ChkOrderTgtAndSLRatio);
    r.OrderQtyIncreaseMode = isOn(f.ChkOrderQtyIncreaseAdd) ? 1 : isOn(f.ChkOrderQtyIncreaseMultiply) ? 2 : 1;
}

// Tax rows 1 to 4 into the entries of the same index. A row without a scheme falls back to "Nil",
// whose rule also sets the rates.
template <typename Step>
void taxEntries(F& f, TaxTable& table, Step&& step) {
    for (int row = 1; row <= 4; ++row) {
        const F::TaxRow c = f.taxRow(row);
        step([&] {
            if (c.schemes->listIndex() < 0) f.setListIndex(*c.schemes, 0);
        });
        TaxTableEntry& entry = table[row];
        entry.Scheme = static_cast<std::int16_t>(c.schemes->listIndex());
        step([&] { entry.Brokerage = strictDecimal(c.brokerage->text()); });
        step([&] { entry.TaxPercent = strictDecimal(c.tax->text()); });
    }
}

}  // namespace zentor::robotic
