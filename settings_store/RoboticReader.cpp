#include "settings_store/RoboticReader.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/MdlINIReader.h"
#include "settings_store/MdlSettings.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/RobotSettingsForm.h"
#include "shell/base/MdlCommFunction.h"

#include <exception>

namespace zentor {

namespace {

constexpr QLatin1String kIntegration("INTEGRATION");
constexpr QLatin1String kOrdersDefault("ORDERS DEFAULT");
constexpr QLatin1String kPLSettings("P/L SETTINGS");
constexpr QLatin1String kTradeSetting("TRADE SETTING");
constexpr QLatin1String kSLManagement("SL MANAGEMENT SETTING");
constexpr QLatin1String kAlertColors("ALERT COLORS");
constexpr QLatin1String kTgtSLColors("TGT/SL COLORS");
constexpr QLatin1String kAccountDetails("ACCOUNT DETAILS");
constexpr QLatin1String kTimeSetting("TIME SETTING");
constexpr QLatin1String kChartProperties("CHART PROPERTIES");

// The readings of a control's text that the fields use.
std::int32_t strictWhole(const QString& text) {
    const auto n = basic::strictWholeNumber(text);
    if (!n) throw BasicError::typeMismatch();
    return *n;
}

double strictDecimal(const QString& text) {
    const auto n = basic::strictNumber(text);
    if (!n) throw BasicError::typeMismatch();
    return *n;
}

std::int32_t leadingWhole(const QString& text) { return basic::toInt32(basic::leadingNumber(text)); }

// "True" or "False" in any letter case, or a number (true when not 0).
bool truth(const QString& text) {
    if (basic::equalsNoCase(text.trimmed(), u"True")) return true;
    if (basic::equalsNoCase(text.trimmed(), u"False")) return false;
    return strictDecimal(text) != 0.0;
}

bool isOn(const FormCheckBox& box) { return box.value() != 0; }

QString decimal(std::int32_t n) { return basic::numberToText(std::int64_t{n}); }

class RoboticReader {
public:
    RoboticReader(MdlSettings& settings, RobotSettingsForm& form, RobotSettings& robot,
                  const ChartLastPriceLine& chartLine)
        : settings_(settings),
          f_(form),
          r_(robot),
          chartLine_(chartLine),
          file_(settings.settingsFile(QStringLiteral("Robotic.ini"))) {}

    void run() {
        integration();
        ordersDefault();
        r_.PLMode = PLModes::Custom;
        profitAndLoss();
        dynamicSystems();
        managements();
        orders();
        lineStylesAndColours();
        times();
        step([&] { f_.setEnabled(f_.txtAPIUserID, true); });
        taxRows();
    }

private:
    template <typename Step>
    void step(Step&& body) {
        try {
            body();
        } catch (const BasicError& e) {
            settings_.LogFailure(QStringLiteral("GetSettingRobotic"), e.number(), e.description());
        } catch (const std::exception& e) {
            settings_.LogFailure(QStringLiteral("GetSettingRobotic"), 0, QString::fromLocal8Bit(e.what()));
        }
    }

    QString text(QLatin1String section, const char* key, const char* defaultText) const {
        return MdlINIReader::ReadIniString(section, QString::fromLatin1(key), file_,
                                           QString::fromLatin1(defaultText));
    }
    std::int32_t whole(QLatin1String section, const char* key, std::int32_t defaultValue) const {
        return MdlINIReader::ReadIniInt(section, QString::fromLatin1(key), file_, defaultValue);
    }

    void integration() {
        // The broker first: its rule refills the credentials and the data provider, which the
        // stored values then overwrite.
        step([&] { f_.setListText(f_.ComAPIBrokerNameAct, text(kIntegration, "API Broker Name", "")); });
        step([&] { f_.setText(f_.txtAPIKey, text(kIntegration, "API Key", "XXXXXXXXXXX")); });
        step([&] { f_.setText(f_.txtAPISecretKey, text(kIntegration, "API Secret Key", "XXXXXXXXXXX")); });
        step([&] { f_.setText(f_.txtAPIUserID, text(kIntegration, "API UserID", "XXXXXXXXXXX")); });
        step([&] { f_.setText(f_.txtAPIPassword, text(kIntegration, "API Password", "XXXXXXXXXXX")); });
        step([&] {
            f_.setListText(f_.ComAPIDataProvider, text(kIntegration, "API Data Provider", "XXXXXXXXXXX"));
        });
        step([&] { f_.setText(f_.txtAPIDataHost, text(kIntegration, "API Data Host", "XXXXXXXXXXX")); });
        step([&] { f_.setText(f_.txtAPIDataPort, text(kIntegration, "API Data Port", "XXXXXXXXXXX")); });

        step([&] { r_.ApiLimitsSaved = truth(text(kIntegration, "API Limite", "False")); });
        if (r_.ApiLimitsSaved) {
            static constexpr const char* kLimitKeys[6][2] = {
                {"API LimiteAct Sec", "API Limite Sec"},   {"API LimiteAct 1min", "API Limite 1min"},
                {"API LimiteAct Day", "API Limite Day"},   {"API LimiteAct OTR", "API Limite OTR"},
                {"API LimiteAct 5min", "API Limite 5min"}, {"API LimiteAct Api Day", "API Limite Api Day"}};
            for (std::size_t i = 0; i < 6; ++i) {
                step([&] {
                    f_.setValue(f_.chkAPILimite[i], whole(kIntegration, kLimitKeys[i][0], 0) != 0 ? 1 : 0);
                });
                step([&] {
                    f_.setText(f_.txtAPILimite[i], decimal(whole(kIntegration, kLimitKeys[i][1], 0)));
                });
            }
        }

        step([&] { r_.ApiBrokerId = static_cast<std::int16_t>(f_.ComAPIBrokerName.listIndex() + 1); });
        step([&] { r_.ApiBrokerName = f_.ComAPIBrokerName.text(); });
        step([&] { r_.ApiKey = f_.txtAPIKey.text(); });
        step([&] { r_.ApiSecretKey = f_.txtAPISecretKey.text(); });
        step([&] { r_.ApiUserId = f_.txtAPIUserID.text().toUpper(); });
        step([&] { r_.ApiPassword = f_.txtAPIPassword.text(); });
        step([&] { r_.ApiDataProvider = f_.ComAPIDataProvider.text(); });
        step([&] { r_.ApiDataHost = f_.txtAPIDataHost.text(); });
        step([&] { r_.ApiDataPort = f_.txtAPIDataPort.text(); });
        step([&] { r_.ApiLimitPerSecond = leadingWhole(f_.txtAPILimite[0].text()); });
        step([&] { r_.ApiLimitPerMinute = leadingWhole(f_.txtAPILimite[1].text()); });
        r_.ApiLimitPerSecondOn = isOn(f_.chkAPILimite[0]);
        r_.ApiLimitPerMinuteOn = isOn(f_.chkAPILimite[1]);
        r_.ApiLimitOTROn = isOn(f_.chkAPILimite[3]);
        r_.ApiLimitPer5MinutesOn = isOn(f_.chkAPILimite[4]);
        r_.ApiLimitPerDayOn = isOn(f_.chkAPILimite[5]);
        step([&] { f_.setEnabled(f_.txtAPIUserID, true); });
    }

    void ordersDefault() {
        struct Pair {
            const char* key;
            const char* defaultText;
            FormList RobotSettingsForm::*list;
            QString RobotSettings::*field;
        };
        static constexpr Pair kPairs[] = {
            {"NSE ProductType", "CNC", &RobotSettingsForm::ComNSEProductType, &RobotSettings::NseProductType},
            {"NSE OrderType", "MARKET", &RobotSettingsForm::ComNSEOrderType, &RobotSettings::NseOrderType},
            {"NFO ProductType", "NRML", &RobotSettingsForm::ComNFOProductType,
             &RobotSettings::NfoProductType},
            {"NFO OrderType", "MARKET", &RobotSettingsForm::ComNFOOrderType, &RobotSettings::NfoOrderType},
            {"OPT ProductType", "NRML", &RobotSettingsForm::ComOPTProductType,
             &RobotSettings::OptProductType},
            {"OPT OrderType", "MARKET", &RobotSettingsForm::ComOPTOrderType, &RobotSettings::OptOrderType},
            {"MCX ProductType", "NRML", &RobotSettingsForm::ComMCXProductType,
             &RobotSettings::McxProductType},
            {"MCX OrderType", "MARKET", &RobotSettingsForm::ComMCXOrderType, &RobotSettings::McxOrderType},
        };
        for (const Pair& p : kPairs)
            step([&] { f_.setListText(f_.*p.list, text(kOrdersDefault, p.key, p.defaultText)); });
        r_.OrderValidity = QStringLiteral("DAY");
        r_.OrderProCli = QStringLiteral("CLI");
        for (const Pair& p : kPairs) r_.*p.field = (f_.*p.list).text();
    }

    void profitAndLoss() {
        // Per order: the amounts are shown without their sign.
        step([&] { f_.setValue(f_.chkOrderProfit, whole(kPLSettings, "PerOrderProfit", 0)); });
        step([&] { f_.setListText(f_.ComOrderProfitType, text(kPLSettings, "PerOrderProfitType", "(Rs)")); });
        step([&] {
            const double amount = strictDecimal(text(kPLSettings, "PerOrderProfitAmount", "1200"));
            f_.setText(f_.txtOrderProfitAmount, basic::numberToText(MdlCommFunction::AbsValue(amount)));
        });
        r_.OrderProfitOn = isOn(f_.chkOrderProfit);
        r_.OrderProfitType = f_.ComOrderProfitType.listIndex();
        r_.OrderProfitAmount = basic::leadingNumber(f_.txtOrderProfitAmount.text());
        step([&] { f_.setValue(f_.chkOrderRisk, whole(kPLSettings, "PerOrderRisk", 0)); });
        step([&] { f_.setListText(f_.ComOrderRiskType, text(kPLSettings, "PerOrderRiskType", "(Rs)")); });
        step([&] {
            const double amount = strictDecimal(text(kPLSettings, "PerOrderRiskAmount", "1200"));
            f_.setText(f_.txtOrderRiskAmount, basic::numberToText(MdlCommFunction::AbsValue(amount)));
        });
        r_.OrderRiskOn = isOn(f_.chkOrderRisk);
        r_.OrderRiskType = f_.ComOrderRiskType.listIndex();
        r_.OrderRiskAmount = basic::leadingNumber(f_.txtOrderRiskAmount.text());

        // Per stock, then per day.
        step([&] { f_.setValue(f_.chkStockNetProfit, whole(kPLSettings, "Stock Profit", 0)); });
        step([&] { f_.setValue(f_.chkStockNetRisk, whole(kPLSettings, "Stock Risk", 0)); });
        step(
            [&] { f_.setText(f_.txtStockNetProfitAmount, text(kPLSettings, "Stock ProfitAmount", "2500")); });
        step([&] { f_.setText(f_.txtStockNetRiskAmount, text(kPLSettings, "Stock RiskAmount", "2500")); });
        r_.StockProfitOn = isOn(f_.chkStockNetProfit);
        r_.StockRiskOn = isOn(f_.chkStockNetRisk);
        step([&] { r_.StockProfitAmount = strictWhole(f_.txtStockNetProfitAmount.text()); });
        step([&] { r_.StockRiskAmount = strictWhole(f_.txtStockNetRiskAmount.text()); });
        step([&] { f_.setValue(f_.chkNetProfit, whole(kPLSettings, "Net Profit", 0)); });
        step([&] { f_.setValue(f_.chkNetRisk, whole(kPLSettings, "Net Risk", 0)); });
        step([&] { f_.setText(f_.txtNetProfitAmount, text(kPLSettings, "Net ProfitAmount", "5000")); });
        step([&] { f_.setText(f_.txtNetRiskAmount, text(kPLSettings, "Net RiskAmount", "5000")); });
        r_.NetProfitOn = isOn(f_.chkNetProfit);
        r_.NetRiskOn = isOn(f_.chkNetRisk);
        step([&] { r_.NetProfitAmount = strictWhole(f_.txtNetProfitAmount.text()); });
        step([&] { r_.NetRiskAmount = strictWhole(f_.txtNetRiskAmount.text()); });

        // Before a day level is reached, the day risk in force starts from the stored net risk.
        if (r_.DayTrailLevel == 0) r_.DayTrailRiskAmount = r_.NetRiskAmount;
    }

    void dynamicSystems() {
        step([&] { f_.setValue(f_.ChkNetTaxCalc, whole(kTradeSetting, "Net Tax", 0)); });
        r_.NetTaxOn = isOn(f_.ChkNetTaxCalc);
        step([&] { f_.setValue(f_.chkDynamicTarget, whole(kTradeSetting, "Dynamic Target", 1)); });
        step([&] { f_.setValue(f_.chkTrialStoploss, whole(kTradeSetting, "Trial Stoploss", 1)); });
        step([&] { f_.setValue(f_.ChkDynamicExit, strictWhole(text(kTradeSetting, "Dynamic Exit", "1"))); });
        // Dynamic target and trailing stop loss take effect only when the trader applies them.
        if (r_.PLMode == PLModes::Custom) {
            step([&] { f_.setValue(f_.ChkDynamicExitForUserPL, f_.ChkDynamicExit.value()); });
            r_.DynamicExitOn = isOn(f_.ChkDynamicExit);
        }
    }

    // One management group: its flag and levels straight from the file, then its controls.
    struct Level {
        const char* key;
        std::int32_t defaultValue;
        FormTextBox RobotSettingsForm::*box;
        std::int32_t RobotSettings::*field;
    };
    void management(const char* flagKey, bool RobotSettings::*flag, FormCheckBox RobotSettingsForm::*box,
                    std::initializer_list<Level> levels) {
        r_.*flag = whole(kSLManagement, flagKey, 1) != 0;
        for (const Level& l : levels) r_.*l.field = whole(kSLManagement, l.key, l.defaultValue);
        step([&] { f_.setValue(f_.*box, r_.*flag ? 1 : 0); });
        for (const Level& l : levels) step([&] { f_.setText(f_.*l.box, decimal(r_.*l.field)); });
    }

    void managements() {
        using F = RobotSettingsForm;
        using R = RobotSettings;
        management("Partial booking", &R::PartialBookingOn, &F::ChkPartialbooking,
                   {{"Partial booking Lvl1", 50, &F::txtPartialBookingLvl, &R::PartialBookingLevel}});
        management("Order-SL Management", &R::OrderSLManagementOn, &F::ChkOrderSLManagement,
                   {{"Order-TGT Lvl1", 50, &F::txtTargetTgtLvl1, &R::OrderTgtLvl1},
                    {"Order-TGT Lvl2", 100, &F::txtTargetTgtLvl2, &R::OrderTgtLvl2},
                    {"Order-TGT Infinite", 50, &F::txtTargetTgtLvInfinite, &R::OrderTgtInfinite},
                    {"Order-SL Lvl1", 10, &F::txtTargetSLLvl1, &R::OrderSLLvl1},
                    {"Order-SL Lvl2", 50, &F::txtTargetSLLvl2, &R::OrderSLLvl2},
                    {"Order-SL Infinite", 50, &F::txtTargetSLLvInfinite, &R::OrderSLInfinite}});
        management("Stock-SL Management", &R::StockSLManagementOn, &F::ChkStockSLManagement,
                   {{"Stock-TGT Lvl1", 1000, &F::txtStockTgtLvl1, &R::StockTgtLvl1},
                    {"Stock-TGT Lvl2", 2000, &F::txtStockTgtLvl2, &R::StockTgtLvl2},
                    {"Stock-TGT Infinite", 1000, &F::txtStockTgtLvInfinite, &R::StockTgtInfinite},
                    {"Stock-SL Lvl1", 100, &F::txtStockSLLvl1, &R::StockSLLvl1},
                    {"Stock-SL Lvl2", 1000, &F::txtStockSLLvl2, &R::StockSLLvl2},
                    {"Stock-SL Infinite", 1000, &F::txtStockSLLvInfinite, &R::StockSLInfinite}});
        management("Day-SL Management", &R::DaySLManagementOn, &F::ChkDaySLManagement,
                   {{"Day-TGT Lvl1", 2000, &F::txtDayTgtLvl1, &R::DayTgtLvl1},
                    {"Day-TGT Lvl2", 4000, &F::txtDayTgtLvl2, &R::DayTgtLvl2},
                    {"Day-TGT Infinite", 2000, &F::txtDayTgtLvInfinite, &R::DayTgtInfinite},
                    {"Day-SL Lvl1", 200, &F::txtDaySLLvl1, &R::DaySLLvl1},
                    {"Day-SL Lvl2", 2000, &F::txtDaySLLvl2, &R::DaySLLvl2},
                    {"Day-SL Infinite", 2000, &F::txtDaySLLvInfinite, &R::DaySLInfinite}});
    }

    void orders() {
        const auto box = [&](FormTextBox& b, const char* key, std::int32_t def) {
            step([&] { f_.setText(b, decimal(whole(kTradeSetting, key, def))); });
        };
        const auto check = [&](FormCheckBox& b, const char* key, std::int32_t def) {
            step([&] { f_.setValue(b, whole(kTradeSetting, key, def)); });
        };
        step([&] {
            f_.setListIndex(f_.comOrderDirections, whole(kTradeSetting, "Place Order Directions", 0));
        });
        box(f_.txtMaxNoOfOrderManagingLimit, "No Of Order Managing", 10);
        check(f_.ChkMaxOrOrderManagingOpt, "No Of Order Managing Option", 1);
        f_.setEnabled(f_.ChkMaxOrOrderManagingOpt, true);
        box(f_.txtAPIFailedRequestCnt, "API Failed Request Counts", 1);
        check(f_.ChkOrderTargetRejected, "Order Target Rejected", 0);
        check(f_.ChkOrderStoplossRejected, "Order Stoploss Rejected", 0);
        box(f_.txtOrderNoOfTargetCNT, "Order No Of Target", 1);
        box(f_.txtOrderNoOfStoplossCNT, "Order No Of Stoploss", 1);
        check(f_.ChkOrderQtyIncrease, "OrderQty Increase", 0);
        check(f_.ChkOrderQtyIncreaseAdd, "OrderQty Increase Add", 1);
        box(f_.txtOrderNoOfAdd, "OrderQty Add", 1);
        check(f_.ChkOrderQtyIncreaseMultiply, "OrderQty Increase Multiply", 0);
        box(f_.txtOrderNoOfMultiply, "OrderQty Multiply", 2);
        check(f_.ChkOrderQtyIncreaseStartStage, "OrderQty Increase StageStart", 0);
        box(f_.txtOrderQtyIncreaseStartStage, "OrderQty Increase StartNo", 1);
        check(f_.ChkOrderQtyIncreaseStageLimit, "OrderQty Increase StageLimit", 0);
        box(f_.txtOrderQtyIncreaseMaxStage, "OrderQty Increase MaxStage", 5);
        check(f_.ChkOrderTgtAndSLRatio, "Order Target/Stoploss Ratio", 1);
        box(f_.txtOrderTgtAndSLRatio, "Order Target/Stoploss Ratio %", 25);

        // A ratio below 10 %, no add count or a factor that does not grow the quantity is mended.
        step([&] {
            if (basic::leadingNumber(f_.txtOrderTgtAndSLRatio.text()) < 10)
                f_.setText(f_.txtOrderTgtAndSLRatio, QStringLiteral("10"));
        });
        step([&] {
            if (basic::leadingNumber(f_.txtOrderNoOfAdd.text()) == 0)
                f_.setText(f_.txtOrderNoOfAdd, QStringLiteral("1"));
        });
        step([&] {
            if (basic::leadingNumber(f_.txtOrderNoOfMultiply.text()) <= 1)
                f_.setText(f_.txtOrderNoOfMultiply, QStringLiteral("2"));
        });

        r_.OrderDirections = f_.comOrderDirections.listIndex();
        r_.OrderManagingLimitOn = isOn(f_.ChkMaxOrOrderManagingOpt);
        step([&] { r_.OrderManagingLimit = strictWhole(f_.txtMaxNoOfOrderManagingLimit.text()); });
        step([&] { r_.ApiFailedRequestCount = leadingWhole(f_.txtAPIFailedRequestCnt.text()); });
        r_.OrderTargetRejected = isOn(f_.ChkOrderTargetRejected);
        r_.OrderStoplossRejected = isOn(f_.ChkOrderStoplossRejected);
        step([&] { r_.OrderNoOfTarget = strictWhole(f_.txtOrderNoOfTargetCNT.text()); });
        step([&] { r_.OrderNoOfStoploss = strictWhole(f_.txtOrderNoOfStoplossCNT.text()); });
        r_.OrderQtyIncreaseOn = isOn(f_.ChkOrderQtyIncrease);
        step([&] { r_.OrderQtyAdd = leadingWhole(f_.txtOrderNoOfAdd.text()); });
        step([&] { r_.OrderQtyMultiply = leadingWhole(f_.txtOrderNoOfMultiply.text()); });
        r_.OrderQtyStartStageOn = isOn(f_.ChkOrderQtyIncreaseStartStage);
        step([&] { r_.OrderQtyStartStage = leadingWhole(f_.txtOrderQtyIncreaseStartStage.text()); });
        r_.OrderQtyStageLimitOn = isOn(f_.ChkOrderQtyIncreaseStageLimit);
        step([&] { r_.OrderQtyMaxStage = leadingWhole(f_.txtOrderQtyIncreaseMaxStage.text()); });
        r_.OrderTgtSLRatioOn = isOn(f_.ChkOrderTgtAndSLRatio);
        step([&] { r_.OrderTgtSLRatio = strictWhole(f_.txtOrderTgtAndSLRatio.text()); });
        r_.OrderQtyIncreaseMode = isOn(f_.ChkOrderQtyIncreaseAdd)        ? 1
                                  : isOn(f_.ChkOrderQtyIncreaseMultiply) ? 2
                                                                         : 1;
    }

    void lineStylesAndColours() {
        using F = RobotSettingsForm;
        using R = RobotSettings;
        // The last-price line belongs to the chart settings and is shared with the chart options window.
        const QString charts = settings_.settingsFile(QStringLiteral("Charts.ini"));
        r_.LTPLineType =
            MdlINIReader::ReadIniInt(kChartProperties, QStringLiteral("LTP Line Type"), charts, 1);
        r_.LTPLineColor = MdlINIReader::ReadIniInt(kChartProperties, QStringLiteral("LTP Line Color"), charts,
                                                   f_.cPickerLTP.defaultColor());
        step([&] { f_.setListIndex(f_.cboLTPLineType, r_.LTPLineType); });
        f_.setColor(f_.cPickerLTP, r_.LTPLineColor);
        if (chartLine_) step([&] { chartLine_(r_.LTPLineType, r_.LTPLineColor); });

        struct Style {
            const char* key;
            FormList F::*list;
            std::int32_t R::*field;
        };
        static constexpr Style kStyles[] = {
            {"Target Line Type", &F::cboTargetLineType, &R::TargetLineType},
            {"StopLoss Line Type", &F::cboStoplossLineType, &R::StopLossLineType},
            {"Dynamic Target Line Type", &F::cboDynamicTargetLineType, &R::DynamicTargetLineType},
            {"Trial StopLoss Line Type", &F::cboTrialStoplossLineType, &R::TrailingStopLossLineType},
        };
        for (const Style& s : kStyles) r_.*s.field = whole(kAlertColors, s.key, 1);
        for (const Style& s : kStyles) step([&] { f_.setListIndex(f_.*s.list, r_.*s.field); });

        struct Colour {
            QLatin1String section;
            const char* key;
            FormColourButton F::*picker;
            std::int32_t R::*field;
        };
        // Fields in the order of the file's groups; the robot-status pickers are set in their own order.
        static constexpr Colour kLineColours[] = {
            {kAlertColors, "Target Line", &F::cPickerTarget, &R::TargetLineColor},
            {kAlertColors, "StopLoss Line", &F::cPickerStopLoss, &R::StopLossLineColor},
            {kAlertColors, "DynamicTarget Line", &F::cPickerDynamicTarget, &R::DynamicTargetLineColor},
            {kAlertColors, "TrialStopLoss Line", &F::cPickerTrialStoploss, &R::TrailingStopLossLineColor},
        };
        static constexpr Colour kTextColours[] = {
            {kAlertColors, "Positive Text", &F::cPickerPositive, &R::PositiveTextColor},
            {kAlertColors, "Negative Text", &F::cPickerNegative, &R::NegativeTextColor},
            {kAlertColors, "StopLoss Text", &F::cPickerSL, &R::StopLossTextColor},
            {kAlertColors, "Others Text", &F::CPickerOthers, &R::OthersTextColor},
        };
        static constexpr Colour kRobotColours[] = {
            {kAlertColors, "StartRobot", &F::cPickerStartRobot, &R::StartRobotColor},
            {kAlertColors, "StopRobot", &F::cPickerStopRobot, &R::StopRobotColor},
            {kAlertColors, "OpenRobot", &F::cPickerOpenRobot, &R::OpenRobotColor},
            {kAlertColors, "Rejected", &F::cPickerRejected, &R::RejectedColor},
            {kAlertColors, "Warning", &F::cPickerWarning, &R::WarningColor},
        };
        static constexpr int kRobotPickerOrder[] = {0, 1, 3, 4, 2};
        static constexpr Colour kTgtSLColours[] = {
            {kTgtSLColors, "IndividualSL", &F::cPickerIndStoploss, &R::IndividualSLColor},
            {kTgtSLColors, "IndividualTGT", &F::cPickerIndTarget, &R::IndividualTGTColor},
            {kTgtSLColors, "IndividualModify", &F::cPickerIndModify, &R::IndividualModifyColor},
        };
        const auto fields = [&](const auto& group) {
            for (const Colour& c : group)
                r_.*c.field = MdlINIReader::ReadIniInt(c.section, QString::fromLatin1(c.key), file_,
                                                       (f_.*c.picker).defaultColor());
        };
        const auto pickers = [&](const auto& group) {
            for (const Colour& c : group) f_.setColor(f_.*c.picker, r_.*c.field);
        };
        fields(kLineColours);
        pickers(kLineColours);
        fields(kTextColours);
        pickers(kTextColours);
        fields(kRobotColours);
        for (int i : kRobotPickerOrder) f_.setColor(f_.*kRobotColours[i].picker, r_.*kRobotColours[i].field);
        fields(kTgtSLColours);
        pickers(kTgtSLColours);
    }

    void times() {
        using F = RobotSettingsForm;
        using R = RobotSettings;
        struct Row {
            const char* key;
            std::int32_t defaultValue;
            FormCheckBox F::*box;
            std::int32_t R::*field;
        };
        static constexpr Row kRows[] = {
            {"cStart Time", 1, &F::ChkStartTime, &R::StartTimeOn},
            {"cStop New", 0, &F::ChkStopNew, &R::StopNewOrderOn},
            {"cStart 2Time", 0, &F::ChkStart2Time, &R::Start2TimeOn},
            {"cStop Time", 1, &F::ChkStopTime, &R::StopTimeOn},
        };
        struct Time {
            const char* key;
            const char* defaultText;
            FormTimePicker F::*picker;
            dt::OleDate R::*field;
        };
        static constexpr Time kTimes[] = {
            {"NseStart Time", "9:15:00 AM", &F::DTP_NseStartTime, &R::NseStartTime},
            {"NseStop New Order", "10:15:00 AM", &F::DTP_NseStopNewOrder, &R::NseStopNewOrderTime},
            {"NseStart 2Time", "1:30:00 PM", &F::DTP_NseStart2Time, &R::NseStart2Time},
            {"NseStop Time", "3:15:00 PM", &F::DTP_NseStopTime, &R::NseStopTime},
            {"McxStart Time", "9:00:00 AM", &F::DTP_McxStartTime, &R::McxStartTime},
            {"McxStop New Order", "11:00:00 PM", &F::DTP_MCXStopNewOrder, &R::McxStopNewOrderTime},
            {"McxStart 2Time", "6:00:00 PM", &F::DTP_McxStart2Time, &R::McxStart2Time},
            {"McxStop Time", "11:00:00 PM", &F::DTP_McxStopTime, &R::McxStopTime},
        };
        for (const Row& row : kRows)
            step([&] { f_.setValue(f_.*row.box, whole(kTimeSetting, row.key, row.defaultValue)); });
        for (const Time& t : kTimes)
            step([&] { f_.setTimeText(f_.*t.picker, text(kTimeSetting, t.key, t.defaultText)); });
        for (const Row& row : kRows) r_.*row.field = (f_.*row.box).value();
        for (const Time& t : kTimes) r_.*t.field = (f_.*t.picker).value();
    }

    void taxRows() {
        static constexpr const char* kKeys[4][3][2] = {
            {{"NSECash Schemes", "1"}, {"NSECash Brokerage", "0.01"}, {"NSECash Tax", "0.015"}},
            {{"NSEFuture Schemes", "1"}, {"NSEFuture Brokerage", "0.01"}, {"NSEFuture Tax", "0.012"}},
            {{"NSEOptions Schemes", "2"}, {"NSEOptions Brokerage", "20"}, {"NSEOptions Tax", "0.1"}},
            {{"MCXCommoddity Schemes", "1"},
             {"MCXCommoddity Brokerage", "0.01"},
             {"MCXCommoddity Tax", "0.012"}},
        };
        for (int row = 1; row <= 4; ++row) {
            const auto& keys = kKeys[row - 1];
            const RobotSettingsForm::TaxRow c = f_.taxRow(row);
            step([&] {
                f_.setListIndex(*c.schemes, leadingWhole(text(kAccountDetails, keys[0][0], keys[0][1])));
            });
            step([&] {
                f_.setText(*c.brokerage,
                           basic::numberToText(strictDecimal(text(kAccountDetails, keys[1][0], keys[1][1]))));
            });
            step([&] {
                f_.setText(*c.tax,
                           basic::numberToText(strictDecimal(text(kAccountDetails, keys[2][0], keys[2][1]))));
            });
        }
        for (int row = 1; row <= 4; ++row) {
            const RobotSettingsForm::TaxRow c = f_.taxRow(row);
            // A row without a scheme falls back to "Nil", whose rule also sets the rates.
            step([&] {
                if (c.schemes->listIndex() < 0) f_.setListIndex(*c.schemes, 0);
            });
            TaxTableEntry& entry = settings_.taxTable()[row];
            entry.Scheme = static_cast<std::int16_t>(c.schemes->listIndex());
            step([&] { entry.Brokerage = strictDecimal(c.brokerage->text()); });
            step([&] { entry.TaxPercent = strictDecimal(c.tax->text()); });
        }
    }

    MdlSettings& settings_;
    RobotSettingsForm& f_;
    RobotSettings& r_;
    const ChartLastPriceLine& chartLine_;
    QString file_;
};

}  // namespace

void LoadRoboticForm(MdlSettings& settings, RobotSettingsForm& form, RobotSettings& robot,
                     const ChartLastPriceLine& chartLine) {
    form.FillBrokerList();
    form.SetApiLimitDefaults(robot);
    RoboticReader(settings, form, robot, chartLine).run();
    form.setLoaded();
    form.isReloadRoboticSettings = true;
    form.RunEnablingPass(true);
    form.ChoosePLView(robot.PLMode);
}

void GetSettingRobotic(MdlSettings& settings, RobotSettingsForm& form, RobotSettings& robot,
                       const ChartLastPriceLine& chartLine) {
    if (!form.loaded()) LoadRoboticForm(settings, form, robot, chartLine);
    RoboticReader(settings, form, robot, chartLine).run();
}

}  // namespace zentor
