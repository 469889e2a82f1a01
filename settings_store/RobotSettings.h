#pragma once

// The trading settings in force: one record that the program object owns and passes by reference.
// The reader of "Robotic.ini" fills it through the robot settings form (RoboticReader.h), Apply
// fills it from the same form, and everything else in the system reads only these fields, never the
// file. Every flag starts False, every number 0 and every text empty.

#include "platform/DateTime.h"

#include <QString>
#include <cstdint>

namespace zentor {

// `PLMode`: the trader's own limits and managements (Custom) or the system's dynamic ones.
namespace PLModes {
inline constexpr std::int32_t Custom = 1;
inline constexpr std::int32_t System = 2;
}  // namespace PLModes

struct RobotSettings {
    // --- Broker account, data stream and API limits ---
    std::int16_t ApiBrokerId = 0;  // 1..12 in the order of the broker list; 0 none chosen
    QString ApiBrokerName;
    QString ApiKey;        // secret: never logged
    QString ApiSecretKey;  // secret: never logged
    QString ApiUserId;     // in capitals
    QString ApiPassword;   // secret: never logged
    QString ApiDataProvider;
    QString ApiDataHost;
    QString ApiDataPort;
    bool ApiLimitsSaved = false;
    bool ApiLimitPerSecondOn = false;
    std::int32_t ApiLimitPerSecond = 0;
    bool ApiLimitPerMinuteOn = false;
    std::int32_t ApiLimitPerMinute = 0;
    bool ApiLimitOTROn = false;
    bool ApiLimitPer5MinutesOn = false;
    bool ApiLimitPerDayOn = false;        // the daily request cap ("API LimiteAct Api Day", box 5)
    bool ApiLimitOrdersPerDayOn = false;  // the daily order cap ("API LimiteAct Day", box 2)

    // --- Order defaults per segment ---
    QString NseProductType;
    QString NseOrderType;
    QString NfoProductType;
    QString NfoOrderType;
    QString OptProductType;
    QString OptOrderType;
    QString McxProductType;
    QString McxOrderType;
    QString OrderValidity;
    QString OrderProCli;

    // --- Profit and loss limits per order, stock and day ---
    bool OrderProfitOn = false;
    std::int32_t OrderProfitType = 0;  // 0 rupees, 1 percent, -1 none chosen
    double OrderProfitAmount = 0.0;
    bool OrderRiskOn = false;
    std::int32_t OrderRiskType = 0;
    double OrderRiskAmount = 0.0;
    bool StockProfitOn = false;
    bool StockRiskOn = false;
    std::int32_t StockProfitAmount = 0;
    std::int32_t StockRiskAmount = 0;
    bool NetProfitOn = false;
    bool NetRiskOn = false;
    std::int32_t NetProfitAmount = 0;
    std::int32_t NetRiskAmount = 0;
    std::int32_t PLMode = 0;
    std::int32_t DayTrailRiskAmount = 0;  // the day risk in force
    std::int32_t DayTrailLevel = 0;       // the day profit level reached so far

    // --- Tax and the dynamic systems ---
    bool NetTaxOn = false;
    bool DynamicTargetOn = false;     // set only by Apply
    bool TrailingStopLossOn = false;  // set only by Apply
    bool DynamicExitOn = false;

    // --- Partial booking and the three trailing stop-loss managements ---
    bool PartialBookingOn = false;
    std::int32_t PartialBookingLevel = 0;
    bool OrderSLManagementOn = false;
    std::int32_t OrderTgtLvl1 = 0;
    std::int32_t OrderTgtLvl2 = 0;
    std::int32_t OrderTgtInfinite = 0;
    std::int32_t OrderSLLvl1 = 0;
    std::int32_t OrderSLLvl2 = 0;
    std::int32_t OrderSLInfinite = 0;
    bool StockSLManagementOn = false;
    std::int32_t StockTgtLvl1 = 0;
    std::int32_t StockTgtLvl2 = 0;
    std::int32_t StockTgtInfinite = 0;
    std::int32_t StockSLLvl1 = 0;
    std::int32_t StockSLLvl2 = 0;
    std::int32_t StockSLInfinite = 0;
    bool DaySLManagementOn = false;
    std::int32_t DayTgtLvl1 = 0;
    std::int32_t DayTgtLvl2 = 0;
    std::int32_t DayTgtInfinite = 0;
    std::int32_t DaySLLvl1 = 0;
    std::int32_t DaySLLvl2 = 0;
    std::int32_t DaySLInfinite = 0;

    // --- Order entry, stopping a scrip, quantity increase ---
    std::int32_t OrderDirections = 0;  // 0 both, 1 buy only, 2 sell only
    bool OrderManagingLimitOn = false;
    std::int32_t OrderManagingLimit = 0;
    std::int32_t ApiFailedRequestCount = 0;
    bool OrderTargetRejected = false;
    bool OrderStoplossRejected = false;
    std::int32_t OrderNoOfTarget = 0;
    std::int32_t OrderNoOfStoploss = 0;
    bool OrderQtyIncreaseOn = false;
    std::int32_t OrderQtyIncreaseMode = 0;  // 1 add, 2 multiply
    std::int32_t OrderQtyAdd = 0;
    std::int32_t OrderQtyMultiply = 0;
    bool OrderQtyStartStageOn = false;
    std::int32_t OrderQtyStartStage = 0;
    bool OrderQtyStageLimitOn = false;
    std::int32_t OrderQtyMaxStage = 0;
    bool OrderTgtSLRatioOn = false;
    std::int32_t OrderTgtSLRatio = 0;

    // --- Chart-line styles (0 solid .. 4 dash-dot-dot) and colours (0x00BBGGRR; negative: system) ---
    std::int32_t LTPLineType = 0;
    std::int32_t LTPLineColor = 0;
    std::int32_t TargetLineType = 0;
    std::int32_t StopLossLineType = 0;
    std::int32_t DynamicTargetLineType = 0;
    std::int32_t TrailingStopLossLineType = 0;
    std::int32_t TargetLineColor = 0;
    std::int32_t StopLossLineColor = 0;
    std::int32_t DynamicTargetLineColor = 0;
    std::int32_t TrailingStopLossLineColor = 0;

    // --- Log and robot-status colours ---
    std::int32_t PositiveTextColor = 0;
    std::int32_t NegativeTextColor = 0;
    std::int32_t StopLossTextColor = 0;
    std::int32_t OthersTextColor = 0;
    std::int32_t StartRobotColor = 0;
    std::int32_t StopRobotColor = 0;
    std::int32_t OpenRobotColor = 0;
    std::int32_t RejectedColor = 0;
    std::int32_t WarningColor = 0;
    std::int32_t IndividualSLColor = 0;
    std::int32_t IndividualTGTColor = 0;
    std::int32_t IndividualModifyColor = 0;

    // --- Trading times: the check boxes' states (only 1 counts) and the times of day ---
    std::int32_t StartTimeOn = 0;
    std::int32_t StopNewOrderOn = 0;
    std::int32_t Start2TimeOn = 0;
    std::int32_t StopTimeOn = 0;
    dt::OleDate NseStartTime = 0.0;
    dt::OleDate NseStopNewOrderTime = 0.0;
    dt::OleDate NseStart2Time = 0.0;
    dt::OleDate NseStopTime = 0.0;
    dt::OleDate McxStartTime = 0.0;
    dt::OleDate McxStopNewOrderTime = 0.0;
    dt::OleDate McxStart2Time = 0.0;
    dt::OleDate McxStopTime = 0.0;

    bool operator==(const RobotSettings&) const = default;
};

}  // namespace zentor
