/*
 * Fills the robot settings form and the RobotSettings fields from "Robotic.ini", with the
 * last-price line coming from "Charts.ini". Mostly the stored text goes into a control first and
 * the field is then taken back from that control, so the form's own rules have their say; the
 * managements, line styles and colours go the other way, from file to field to control. Each
 * reading that may fail runs as its own step, which logs the failure and lets the rest go on with
 * what the control or field already held. LoadRoboticForm prepares a form once and marks it
 * loaded, and GetSettingRobotic does that first when needed and then reads the file into it.
 */
#include "settings_store/RoboticReader.h"

#include "base/MdlCommFunction.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/MdlINIReader.h"
#include "settings_store/MdlSettings.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/RobotSettingsForm.h"
#include "settings_store/RoboticKeys.h"

#include <exception>

namespace zentor {

namespace {

using namespace robotic;

// "True" or "False" in any letter case, or a number (true when not 0).
bool truth(const QString& text) {
    // Any other text must be a whole number text: "-1" and "2" give true, "0" gives false, and
    // "Yes" throws BasicError 13, which the caller has to catch in a step.
    if (basic::equalsNoCase(text.trimmed(), u"True")) return true;
    if (basic::equalsNoCase(text.trimmed(), u"False")) return false;
    return strictDecimal(text) != 0.0;
}

QString readerDecimal(std::int32_t n) { return basic::numberToText(std::int64_t{n}); }

// Does one pass over the settings for the form and the robot. It holds references to everything
// but the file path, so it must not outlive the call that creates it; both callers use it as a
// temporary.
class RoboticReader {
public:
    RoboticReader(MdlSettings& settings, RobotSettingsForm& form, RobotSettings& robot,
                  const ChartLastPriceLine& chartLine)
        : settings_(settings),
          f_(form),
          r_(robot),
          chartLine_(chartLine),
          file_(settings.settingsFile(QStringLiteral("Robotic.ini"))) {}

    // The order matters in places: PLMode has to be set before dynamicSystems tests it, and within
    // each group the controls are filled before the fields are read back from them.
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
    // Runs body at once and turns a thrown exception into a log entry, so one bad key does not
    // stop the rest of the load. What body did before it threw stays done, and an assignment whose
    // right side throws leaves its target unchanged.
    template <typename Step>
    void step(Step&& body) {
        try {
            body();
        } catch (const BasicError& e) {
            // A BasicError keeps its own number in the log, such as 13 for a type mismatch; the
            // handler below logs other standard exceptions under 0.
            settings_.LogFailure(QStringLiteral("GetSettingRobotic"), e.number(), e.description());
        } catch (const std::exception& e) {
            settings_.LogFailure(QStringLiteral("GetSettingRobotic"), 0, QString::fromLocal8Bit(e.what()));
        }
    }

    // `step` for the shared field readings.
    auto stepper() {
        // The returned callable captures this, so it may be used only while the reader exists;
        // here it is passed straight to the shared templates, which call it before they return.
        return [this](auto&& body) { step(body); };
    }

    // Section names and keys are Latin-1 literals from the tables; defaultText is what the control
    // gets when the file has no such key.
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

        // If the stored text is neither a flag nor a number, the step fails and ApiLimitsSaved
        // keeps its earlier value, which then decides whether the limits below are read.
        step([&] { r_.ApiLimitsSaved = truth(text(kIntegration, "API Limite", "False")); });
        // Without saved limits the boxes are left as they are, for instance with the defaults that
        // LoadRoboticForm sets beforehand, and apiLimitFields below takes those.
        if (r_.ApiLimitsSaved) {
            for (std::size_t i = 0; i < 6; ++i) {
                step([&] {
                    // The stored number is reduced to 0 or 1, so a stored 2 or -1 ticks the box
                    // rather than greying it. Key and value are separate steps: a failure of one
                    // still lets the other load.
                    f_.setValue(f_.chkAPILimite[i], whole(kIntegration, kApiLimitKeys[i][0], 0) != 0 ? 1 : 0);
                });
                step([&] {
                    f_.setText(f_.txtAPILimite[i],
                               readerDecimal(whole(kIntegration, kApiLimitKeys[i][1], 0)));
                });
            }
        }

        // From here on the fields are read from the controls, not from the file, so they match
        // what the form shows after its rules have run. The id is the list index plus one: the
        // first broker gives 1, and an index of -1 for no choice gives 0.
        step([&] { r_.ApiBrokerId = static_cast<std::int16_t>(f_.ComAPIBrokerName.listIndex() + 1); });
        step([&] { r_.ApiBrokerName = f_.ComAPIBrokerName.text(); });
        step([&] { r_.ApiKey = f_.txtAPIKey.text(); });
        step([&] { r_.ApiSecretKey = f_.txtAPISecretKey.text(); });
        // Only the robot's copy is put in upper case; the text box keeps the user id as stored.
        step([&] { r_.ApiUserId = f_.txtAPIUserID.text().toUpper(); });
        step([&] { r_.ApiPassword = f_.txtAPIPassword.text(); });
        step([&] { r_.ApiDataProvider = f_.ComAPIDataProvider.text(); });
        step([&] { r_.ApiDataHost = f_.txtAPIDataHost.text(); });
        step([&] { r_.ApiDataPort = f_.txtAPIDataPort.text(); });
        apiLimitFields(f_, r_, stepper());
        step([&] { f_.setEnabled(f_.txtAPIUserID, true); });
    }

    void ordersDefault() {
        // All the lists are set before any field is read, so a field gets the final text of its
        // list even if setting a later list has changed it.
        for (const ListKey& p : kOrderDefaults)
            step([&] { f_.setListText(f_.*p.list, text(kOrdersDefault, p.key, p.defaultText)); });
        // Validity and client type are fixed here and are not read from the file.
        r_.OrderValidity = QStringLiteral("DAY");
        r_.OrderProCli = QStringLiteral("CLI");
        for (const ListKey& p : kOrderDefaults) r_.*p.field = (f_.*p.list).text();
    }

    void profitAndLoss() {
        // Per order: the amounts are shown without their sign.
        step([&] { f_.setValue(f_.chkOrderProfit, whole(kPLSettings, "PerOrderProfit", 0)); });
        step([&] { f_.setListText(f_.ComOrderProfitType, text(kPLSettings, "PerOrderProfitType", "(Rs)")); });
        step([&] {
            // The file's text must be a number as a whole. A stored "-1500" is shown as "1500"; a
            // text such as "abc" throws before setText, so the box keeps what it had.
            const double amount = strictDecimal(text(kPLSettings, "PerOrderProfitAmount", "1200"));
            f_.setText(f_.txtOrderProfitAmount, basic::numberToText(MdlCommFunction::AbsValue(amount)));
        });
        r_.OrderProfitOn = isOn(f_.chkOrderProfit);
        r_.OrderProfitType = f_.ComOrderProfitType.listIndex();
        // Reads the box whether or not the step above succeeded, so after a failure the field
        // follows the amount still shown. A box that does not start with a number gives 0.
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
        // Stock and net amounts are strict, unlike the per-order ones: "2500.5" rounds half to
        // even to 2500, while an amount followed by other text throws, is logged and leaves the
        // field at its previous value.
        step([&] { r_.StockProfitAmount = strictWhole(f_.txtStockNetProfitAmount.text()); });
        step([&] { r_.StockRiskAmount = strictWhole(f_.txtStockNetRiskAmount.text()); });
        step([&] { f_.setValue(f_.chkNetProfit, whole(kPLSettings, "Net Profit", 0)); });
        step([&] { f_.setValue(f_.chkNetRisk, whole(kPLSettings, "Net Risk", 0)); });
        step([&] { f_.setText(f_.txtNetProfitAmount, text(kPLSettings, "Net ProfitAmount", "5000")); });
        step([&] { f_.setText(f_.txtNetRiskAmount, text(kPLSettings, "Net RiskAmount", "5000")); });
        r_.NetProfitOn = isOn(f_.chkNetProfit);
        r_.NetRiskOn = isOn(f_.chkNetRisk);
        step([&] { r_.NetProfitAmount = strictWhole(f_.txtNetProfitAmount.text()); });
        // Has to come before the test of DayTrailLevel below, which copies this amount; if the
        // reading fails, the earlier NetRiskAmount is what gets copied.
        step([&] { r_.NetRiskAmount = strictWhole(f_.txtNetRiskAmount.text()); });

        // Before a day level is reached, the day risk in force starts from the stored net risk.
        if (r_.DayTrailLevel == 0) r_.DayTrailRiskAmount = r_.NetRiskAmount;
    }

    void dynamicSystems() {
        step([&] { f_.setValue(f_.ChkNetTaxCalc, whole(kTradeSetting, "Net Tax", 0)); });
        r_.NetTaxOn = isOn(f_.ChkNetTaxCalc);
        step([&] { f_.setValue(f_.chkDynamicTarget, whole(kTradeSetting, "Dynamic Target", 1)); });
        step([&] { f_.setValue(f_.chkTrialStoploss, whole(kTradeSetting, "Trial Stoploss", 1)); });
        // Read as text and checked strictly, unlike the boxes above: a stored text that is not a
        // number is logged and leaves the box as it was.
        step([&] { f_.setValue(f_.ChkDynamicExit, strictWhole(text(kTradeSetting, "Dynamic Exit", "1"))); });
        // Dynamic target and trailing stop loss take effect only when the trader applies them.
        if (r_.PLMode == PLModes::Custom) {
            // Copies the state of the first box to its twin for the user's profit and loss view,
            // so both show the same choice. It must follow the step that sets ChkDynamicExit.
            step([&] { f_.setValue(f_.ChkDynamicExitForUserPL, f_.ChkDynamicExit.value()); });
            r_.DynamicExitOn = isOn(f_.ChkDynamicExit);
        }
    }

    // Each group: its flag and levels straight from the file, then its controls.
    void managements() {
        for (const ManagementKeys& m : kManagements) {
            // Field first, control second: if setting a control fails or the form alters its text,
            // the robot still holds the number from the file. A missing key counts as 1, so a
            // management is on unless the file turns it off.
            r_.*m.flag = whole(kSLManagement, m.key, 1) != 0;
            for (const LevelKey& l : m.levels) r_.*l.field = whole(kSLManagement, l.key, l.defaultValue);
            step([&] { f_.setValue(f_.*m.box, r_.*m.flag ? 1 : 0); });
            // The levels are shown after the check box, so a rule of the box that touches the
            // level boxes is overwritten by the stored levels.
            for (const LevelKey& l : m.levels)
                step([&] { f_.setText(f_.*l.box, readerDecimal(r_.*l.field)); });
        }
    }

    void orders() {
        // Shows a stored whole number in a text box. The field is not set here; orderFields reads
        // the boxes after the corrections further down.
        const auto box = [&](FormTextBox& b, const char* key, std::int32_t def) {
            step([&] { f_.setText(b, readerDecimal(whole(kTradeSetting, key, def))); });
        };
        // Hands the stored number on as it is, without reducing it to 0 or 1 as the API limit
        // boxes do; orderFields later counts 1 and 2 alike as on.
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
        // Add and Multiply are stored under separate keys, and orderFields makes one mode of them:
        // 1 when Add is on or when neither is, 2 only when Multiply alone is on. So Add 0 with
        // Multiply 1 gives 2.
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
            // The correction is made in the box, not in the file, and must run before the fields
            // are taken. A stored 7 becomes "10" and the robot then gets 10; a stored 25 passes
            // unchanged.
            if (basic::leadingNumber(f_.txtOrderTgtAndSLRatio.text()) < 10)
                f_.setText(f_.txtOrderTgtAndSLRatio, QStringLiteral("10"));
        });
        step([&] {
            if (basic::leadingNumber(f_.txtOrderNoOfAdd.text()) == 0)
                f_.setText(f_.txtOrderNoOfAdd, QStringLiteral("1"));
        });
        step([&] {
            // A factor of 1 would leave the quantity as it is, so a stored 1 or 0 becomes 2, which
            // is also the default.
            if (basic::leadingNumber(f_.txtOrderNoOfMultiply.text()) <= 1)
                f_.setText(f_.txtOrderNoOfMultiply, QStringLiteral("2"));
        });

        // Reads the controls filled and corrected above. It leaves out the ratio, so the line
        // below must set OrderTgtSLRatio itself.
        orderFields(f_, r_, stepper());
        // As read, the ratio must be a whole number.
        step([&] { r_.OrderTgtSLRatio = strictWhole(f_.txtOrderTgtAndSLRatio.text()); });
    }

    void lineStylesAndColours() {
        // The last-price line belongs to the chart settings and is shared with the chart options window.
        const QString charts = settings_.settingsFile(QStringLiteral("Charts.ini"));
        // The line type falls back to 1 and the colour to the picker's own default, so both fields
        // are set even when the chart settings lack the keys.
        r_.LTPLineType =
            MdlINIReader::ReadIniInt(kChartProperties, QStringLiteral("LTP Line Type"), charts, 1);
        r_.LTPLineColor = MdlINIReader::ReadIniInt(kChartProperties, QStringLiteral("LTP Line Color"), charts,
                                                   f_.cPickerLTP.defaultColor());
        step([&] { f_.setListIndex(f_.cboLTPLineType, r_.LTPLineType); });
        f_.setColor(f_.cPickerLTP, r_.LTPLineColor);
        // The callback may be empty and is then skipped. It gets the values read from the file,
        // not those of the controls, and a failure inside it is logged like any other step.
        if (chartLine_) step([&] { chartLine_(r_.LTPLineType, r_.LTPLineColor); });

        // Fields for all styles are filled before any list is touched, so a style number that a
        // list refuses is logged but stays in the field.
        for (const StyleKey& s : kLineStyles) r_.*s.field = whole(kAlertColors, s.key, 1);
        for (const StyleKey& s : kLineStyles) step([&] { f_.setListIndex(f_.*s.list, r_.*s.field); });

        // Fields in the order of the file's groups; the robot-status pickers are set in their own order.
        const auto fields = [&](const auto& group) {
            // Each table row names its own section, so the same loop serves the alert colours and
            // the target/stop-loss colours.
            for (const ColourKey& c : group)
                r_.*c.field = MdlINIReader::ReadIniInt(c.section, QString::fromLatin1(c.key), file_,
                                                       (f_.*c.picker).defaultColor());
        };
        const auto pickers = [&](const auto& group) {
            for (const ColourKey& c : group) f_.setColor(f_.*c.picker, r_.*c.field);
        };
        fields(kLineColours);
        pickers(kLineColours);
        fields(kTextColours);
        pickers(kTextColours);
        fields(kRobotColours);
        // The entries are indexes into kRobotColours: 0, 1, 3, 4, 2 sets StartRobot, StopRobot,
        // Rejected, Warning and then OpenRobot. A new row in that table needs its index in the
        // order list too, or its picker is never set here.
        for (int i : kRobotPickerOrder) f_.setColor(f_.*kRobotColours[i].picker, r_.*kRobotColours[i].field);
        fields(kTgtSLColours);
        pickers(kTgtSLColours);
    }

    void times() {
        // Switches and times are all put into the controls first; the two loops at the end then
        // take the fields back. If a stored time cannot be set, the field gets the time its picker
        // still shows.
        for (const TimeSwitchKey& row : kTimeSwitches)
            step([&] { f_.setValue(f_.*row.box, whole(kTimeSetting, row.key, row.defaultValue)); });
        for (const TimeKey& t : kTimes)
            step([&] { f_.setTimeText(f_.*t.picker, text(kTimeSetting, t.key, t.defaultText)); });
        // The field keeps the box's number rather than a flag, so a greyed box is not reduced to
        // on or off as isOn would do.
        for (const TimeSwitchKey& row : kTimeSwitches) r_.*row.field = (f_.*row.box).value();
        for (const TimeKey& t : kTimes) r_.*t.field = (f_.*t.picker).value();
    }

    void taxRows() {
        // Rows count from 1 on the form and in the tax table but from 0 in kTaxKeys, so row 3
        // takes the NSEOptions keys at index 2.
        for (int row = 1; row <= 4; ++row) {
            const auto& keys = kTaxKeys[row - 1];
            const RobotSettingsForm::TaxRow c = f_.taxRow(row);
            step([&] {
                // The scheme goes in before the rates because choosing one can set them, as "Nil"
                // does; the stored brokerage and tax then replace what the rule wrote. Only the
                // leading number counts, and a text without one gives 0.
                f_.setListIndex(*c.schemes, leadingWhole(text(kAccountDetails, keys[0][0], keys[0][1])));
            });
            step([&] {
                // Passing the text through a number checks it and gives it one form before it is
                // shown; a text that is not a number leaves the box unchanged.
                f_.setText(*c.brokerage,
                           basic::numberToText(strictDecimal(text(kAccountDetails, keys[1][0], keys[1][1]))));
            });
            step([&] {
                f_.setText(*c.tax,
                           basic::numberToText(strictDecimal(text(kAccountDetails, keys[2][0], keys[2][1]))));
            });
        }
        // Runs after every row is filled and copies the rows into the tax table owned by the
        // settings. A row whose scheme is still unselected is set to index 0 first, which also
        // changes its rates.
        taxEntries(f_, settings_.taxTable(), stepper());
    }

    MdlSettings& settings_;
    RobotSettingsForm& f_;
    RobotSettings& r_;
    // A reference to the caller's callback, not a copy, so it has to stay alive until run returns.
    const ChartLastPriceLine& chartLine_;
    // The path of "Robotic.ini", worked out once in the constructor and used for every key but the
    // last-price line.
    QString file_;
};

}  // namespace

// Prepares a form for its first use. The broker list is filled first so that the stored broker
// name can be found in it, and the limit defaults are set first because the reader replaces them
// only when limits were saved.
void LoadRoboticForm(MdlSettings& settings, RobotSettingsForm& form, RobotSettings& robot,
                     const ChartLastPriceLine& chartLine) {
    form.FillBrokerList();
    form.SetApiLimitDefaults(robot);
    RoboticReader(settings, form, robot, chartLine).run();
    // Marks the form only after the first read, so that GetSettingRobotic does not prepare it
    // again. The enabling pass and the choice of view follow because they work on the values just
    // loaded.
    form.setLoaded();
    form.isReloadRoboticSettings = true;
    form.RunEnablingPass(true);
    form.ChoosePLView(robot.PLMode);
}

// Can be called again to reread the file. On a form not yet loaded the reader runs twice, once
// inside LoadRoboticForm before the form is marked loaded and once here after it; on a loaded form
// it runs once, without the enabling pass.
void GetSettingRobotic(MdlSettings& settings, RobotSettingsForm& form, RobotSettings& robot,
                       const ChartLastPriceLine& chartLine) {
    if (!form.loaded()) LoadRoboticForm(settings, form, robot, chartLine);
    RoboticReader(settings, form, robot, chartLine).run();
}

}  // namespace zentor
