/*
 * Saves the robot settings form in one pass: control values go to ini keys and to the fields of
 * RobotSettings, both mostly through guarded steps, so that one bad box costs only its own key or
 * field. RoboticWriter::run fixes the order of the groups, and some of them depend on it, within
 * and between groups. Steps that fail are sorted by exception type into two separate tallies of
 * the result. ApplyRoboticSettings adds the saving of the tax table after the writer has changed
 * it in memory.
 */
#include "settings_store/RoboticWriter.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/DateTime.h"
#include "settings_store/MdlINIReader.h"
#include "settings_store/MdlSettings.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/RobotSettingsForm.h"
#include "settings_store/RoboticKeys.h"

#include <exception>

namespace zentor {

namespace {

using namespace robotic;

const QString kProcedure = QStringLiteral("SetSettingRobotic");

// Stores the box's value as a number instead of a plain on or off, so a greyed box stays distinct
// from a ticked one in the file.
QString state(const FormCheckBox& box) { return basic::numberToText(std::int64_t{box.value()}); }
QString whole(std::int64_t n) { return basic::numberToText(n); }
QString writerDecimal(double n) { return basic::numberToText(n); }

// A key that could not be stored: carried apart from the reading failures, since Apply must
// report it to the trader.
struct StoreFailure {
    // 5 for a refused line break or 75 for a failed write, as set by StoreSettingValue.
    int number;
    QString description;
};

// Built for a single call: it keeps references to the caller's objects, and run() moves the result
// out, so one object serves one run.
class RoboticWriter {
public:
    RoboticWriter(MdlSettings& settings, RobotSettingsForm& form, RobotSettings& robot,
                  SquaredOffFlags& squaredOff, const ChartLastPriceLine& chartLine)
        : settings_(settings),
          f_(form),
          r_(robot),
          squaredOff_(squaredOff),
          chartLine_(chartLine),
          file_(settings.settingsFile(QStringLiteral("Robotic.ini"))),
          charts_(settings.settingsFile(QStringLiteral("Charts.ini"))) {}

    RoboticApplyResult run() {
        brokerAccount();
        ordersDefault();
        // Has to precede dynamicSystems(), which takes over the Orders tab's exit box only in
        // custom mode.
        r_.PLMode = PLModes::Custom;
        profitAndLoss();
        dynamicSystems();
        managements();
        orders();
        lineStylesAndColours();
        taxRows();
        times();
        return std::move(result_);
    }

private:
    // Runs one body and turns its exception into a log line, so the caller goes on with the next
    // step. StoreFailure needs a handler of its own because it derives from nothing; it goes into
    // storeFailures and leaves failedSteps alone. BasicError is caught ahead of std::exception to
    // keep its number, where the general handler logs 0. What a body did before it threw stays
    // done.
    template <typename Step>
    void step(Step&& body) {
        try {
            body();
        } catch (const StoreFailure& e) {
            result_.storeFailures.push_back(e.description);
            settings_.LogFailure(kProcedure, e.number, e.description);
        } catch (const BasicError& e) {
            ++result_.failedSteps;
            settings_.LogFailure(kProcedure, e.number(), e.description());
        } catch (const std::exception& e) {
            ++result_.failedSteps;
            settings_.LogFailure(kProcedure, 0, QString::fromLocal8Bit(e.what()));
        }
    }

    // Writes one key as a step of its own. The value is computed inside the step, so a box that
    // cannot be read fails the key alone. A value holding a line break is refused: stored, it would
    // end at the break, or add lines and keys of its own to the file.
    template <typename Value>
    void key(QLatin1String section, const char* name, Value&& value) {
        keyIn(file_, section, name, std::forward<Value>(value));
    }
    template <typename Value>
    void keyIn(const QString& file, QLatin1String section, const char* name, Value&& value) {
        step([&] {
            // A returned reason is thrown on as StoreFailure, so step() files it for the trader.
            // If value() itself throws, StoreSettingValue is not reached, the key keeps its old
            // content and the step counts as failed.
            if (auto failure = StoreSettingValue(file, section, QString::fromLatin1(name), value()))
                throw StoreFailure{failure->number(), failure->description()};
        });
    }
    void checkKey(QLatin1String section, const char* name, const FormCheckBox& box) {
        key(section, name, [&] { return state(box); });
    }
    void textKey(QLatin1String section, const char* name, const FormTextBox& box) {
        key(section, name, [&] { return box.text(); });
    }

    void brokerAccount() {
        // The text is taken from the control before the step begins; only the trimming and the
        // storing are guarded. The reference stays valid because the step runs to its end inside
        // this call.
        const auto trimmed = [&](const char* name, const QString& text) {
            key(kIntegration, name, [&] { return text.trimmed(); });
        };
        trimmed("API Broker Name", f_.ComAPIBrokerName.text());
        trimmed("API Key", f_.txtAPIKey.text());
        key(kIntegration, "API Secret Key", [&] { return f_.txtAPISecretKey.text(); });
        trimmed("API UserID", f_.txtAPIUserID.text());
        trimmed("API Password", f_.txtAPIPassword.text());
        trimmed("API Data Provider", f_.ComAPIDataProvider.text());
        trimmed("API Data Host", f_.txtAPIDataHost.text());
        trimmed("API Data Port", f_.txtAPIDataPort.text());

        // A constant, not the state of a control; the six pairs of keys below carry the switches
        // and amounts from the form.
        key(kIntegration, "API Limite", [] { return QStringLiteral("True"); });
        // The index ties three things together: kApiLimitKeys[i][0] is the switch of
        // chkAPILimite[i], and kApiLimitKeys[i][1] the amount of txtAPILimite[i]. Reordering one
        // of them alone would store limits under the wrong keys.
        for (std::size_t i = 0; i < 6; ++i) {
            // Only a ticked box turns a limit on; a greyed one is off.
            key(kIntegration, kApiLimitKeys[i][0],
                [&] { return QString::fromLatin1(f_.chkAPILimite[i].ticked() ? "1" : "0"); });
            key(kIntegration, kApiLimitKeys[i][1],
                [&] { return whole(leadingWhole(f_.txtAPILimite[i].text())); });
        }

        // List positions count from 0 and the id from 1, so the first broker in the list gets id 1
        // and the third gets 3.
        step([&] { r_.ApiBrokerId = static_cast<std::int16_t>(f_.ComAPIBrokerName.listIndex() + 1); });
        r_.ApiBrokerName = f_.ComAPIBrokerName.text();
        r_.ApiKey = f_.txtAPIKey.text();
        r_.ApiSecretKey = f_.txtAPISecretKey.text();
        r_.ApiUserId = f_.txtAPIUserID.text().toUpper();
        r_.ApiPassword = f_.txtAPIPassword.text();
        r_.ApiDataProvider = f_.ComAPIDataProvider.text();
        r_.ApiDataHost = f_.txtAPIDataHost.text();
        r_.ApiDataPort = f_.txtAPIDataPort.text();
        // The helper receives step() as its runner, so each assignment it passes back is guarded
        // and logged under this procedure's name.
        apiLimitFields(f_, r_, [&](auto&& f) { step(f); });
    }

    // Each row of kOrderDefaults joins a key, a list and a field through member pointers. Both
    // loops walk the same rows, so a row added to the table is stored and put in force without
    // further code.
    void ordersDefault() {
        for (const ListKey& p : kOrderDefaults)
            key(kOrdersDefault, p.key, [&] { return (f_.*p.list).text(); });
        // Validity and client type are fixed here and do not come from the form; no key is written
        // for them in this group.
        r_.OrderValidity = QStringLiteral("DAY");
        r_.OrderProCli = QStringLiteral("CLI");
        for (const ListKey& p : kOrderDefaults) r_.*p.field = (f_.*p.list).text();
    }

    // Amounts are stored as the text in the box and converted separately for the field. The
    // per-order amounts take the leading number, which is 0 for a text that starts with none. The
    // stock and net amounts are converted strictly, which can throw, so each conversion has its
    // own step and a refused text leaves the previous amount in force.
    void profitAndLoss() {
        checkKey(kPLSettings, "PerOrderProfit", f_.chkOrderProfit);
        key(kPLSettings, "PerOrderProfitType", [&] { return f_.ComOrderProfitType.text(); });
        textKey(kPLSettings, "PerOrderProfitAmount", f_.txtOrderProfitAmount);
        r_.OrderProfitAmount = basic::leadingNumber(f_.txtOrderProfitAmount.text());
        r_.OrderProfitOn = isOn(f_.chkOrderProfit);
        r_.OrderProfitType = f_.ComOrderProfitType.listIndex();
        checkKey(kPLSettings, "PerOrderRisk", f_.chkOrderRisk);
        key(kPLSettings, "PerOrderRiskType", [&] { return f_.ComOrderRiskType.text(); });
        textKey(kPLSettings, "PerOrderRiskAmount", f_.txtOrderRiskAmount);
        r_.OrderRiskOn = isOn(f_.chkOrderRisk);
        r_.OrderRiskType = f_.ComOrderRiskType.listIndex();
        r_.OrderRiskAmount = basic::leadingNumber(f_.txtOrderRiskAmount.text());

        checkKey(kPLSettings, "Stock Profit", f_.chkStockNetProfit);
        checkKey(kPLSettings, "Stock Risk", f_.chkStockNetRisk);
        textKey(kPLSettings, "Stock ProfitAmount", f_.txtStockNetProfitAmount);
        textKey(kPLSettings, "Stock RiskAmount", f_.txtStockNetRiskAmount);
        r_.StockProfitOn = isOn(f_.chkStockNetProfit);
        step([&] { r_.StockProfitAmount = strictWhole(f_.txtStockNetProfitAmount.text()); });
        r_.StockRiskOn = isOn(f_.chkStockNetRisk);
        step([&] { r_.StockRiskAmount = strictWhole(f_.txtStockNetRiskAmount.text()); });

        checkKey(kPLSettings, "Net Profit", f_.chkNetProfit);
        checkKey(kPLSettings, "Net Risk", f_.chkNetRisk);
        textKey(kPLSettings, "Net ProfitAmount", f_.txtNetProfitAmount);
        textKey(kPLSettings, "Net RiskAmount", f_.txtNetRiskAmount);
        r_.NetProfitOn = isOn(f_.chkNetProfit);
        step([&] { r_.NetProfitAmount = strictWhole(f_.txtNetProfitAmount.text()); });
        r_.NetRiskOn = isOn(f_.chkNetRisk);
        step([&] { r_.NetRiskAmount = strictWhole(f_.txtNetRiskAmount.text()); });
        // Once a day level has been reached, the day trailing management owns the day risk in force.
        if (r_.DayTrailLevel == 0) r_.DayTrailRiskAmount = r_.NetRiskAmount;
    }

    void dynamicSystems() {
        checkKey(kTradeSetting, "Net Tax", f_.ChkNetTaxCalc);
        r_.NetTaxOn = isOn(f_.ChkNetTaxCalc);
        // The Orders tab's box is the one the trader edits in the custom P/L view.
        if (r_.PLMode == PLModes::Custom)
            step([&] { f_.setValue(f_.ChkDynamicExit, f_.ChkDynamicExitForUserPL.value()); });
        checkKey(kTradeSetting, "Dynamic Target", f_.chkDynamicTarget);
        checkKey(kTradeSetting, "Trial Stoploss", f_.chkTrialStoploss);
        // Comes after the copy above, so the key here and the field below both carry the state of
        // the Orders tab's box.
        checkKey(kTradeSetting, "Dynamic Exit", f_.ChkDynamicExit);
        r_.DynamicTargetOn = isOn(f_.chkDynamicTarget);
        r_.TrailingStopLossOn = isOn(f_.chkTrialStoploss);
        r_.DynamicExitOn = isOn(f_.ChkDynamicExit);
    }

    // Each group: its check state and level boxes, then its flag and levels (strict whole numbers).
    void managements() {
        for (const ManagementKeys& m : kManagements) {
            checkKey(kSLManagement, m.key, f_.*m.box);
            for (const LevelKey& l : m.levels) textKey(kSLManagement, l.key, f_.*l.box);
            r_.*m.flag = isOn(f_.*m.box);
            // Each level has its own step: with "10", "x" and "30" in the boxes, the first and
            // third fields become 10 and 30 while the second keeps its old number.
            for (const LevelKey& l : m.levels) step([&] { r_.*l.field = strictWhole((f_.*l.box).text()); });
        }
    }

    // A box whose leading number breaks the rule is corrected in the window itself, so the key and
    // the field both take what the trader then sees.
    template <typename Breaks>
    void correct(FormTextBox& box, Breaks&& breaks, const char* replacement) {
        // Has to run before the box's key is written and before orderFields() reads the box, or
        // the old text would be stored or put in force. With the ratio rule, "7" is replaced by
        // "10" and "12" stays as typed.
        step([&] {
            if (breaks(basic::leadingNumber(box.text()))) f_.setText(box, QString::fromLatin1(replacement));
        });
    }

    void orders() {
        key(kTradeSetting, "Place Order Directions",
            [&] { return whole(f_.comOrderDirections.listIndex()); });
        textKey(kTradeSetting, "No Of Order Managing", f_.txtMaxNoOfOrderManagingLimit);
        checkKey(kTradeSetting, "No Of Order Managing Option", f_.ChkMaxOrOrderManagingOpt);
        // Stores the parsed number and not the box's text, so "3x" is saved as 3.
        key(kTradeSetting, "API Failed Request Counts",
            [&] { return writerDecimal(basic::leadingNumber(f_.txtAPIFailedRequestCnt.text())); });
        checkKey(kTradeSetting, "Order Target Rejected", f_.ChkOrderTargetRejected);
        checkKey(kTradeSetting, "Order Stoploss Rejected", f_.ChkOrderStoplossRejected);
        textKey(kTradeSetting, "Order No Of Target", f_.txtOrderNoOfTargetCNT);
        textKey(kTradeSetting, "Order No Of Stoploss", f_.txtOrderNoOfStoplossCNT);
        checkKey(kTradeSetting, "Order Target/Stoploss Ratio", f_.ChkOrderTgtAndSLRatio);

        // A text without a leading number counts as 0 and so becomes 10 as well.
        correct(
            f_.txtOrderTgtAndSLRatio, [](double n) { return n < 10; }, "10");
        textKey(kTradeSetting, "Order Target/Stoploss Ratio %", f_.txtOrderTgtAndSLRatio);
        correct(
            f_.txtOrderNoOfAdd, [](double n) { return n == 0; }, "1");
        // Multiplying by 1 would leave a quantity as it is, so 1 and anything below it become 2,
        // while 1.5 passes.
        correct(
            f_.txtOrderNoOfMultiply, [](double n) { return n <= 1; }, "2");
        checkKey(kTradeSetting, "OrderQty Increase", f_.ChkOrderQtyIncrease);
        checkKey(kTradeSetting, "OrderQty Increase Add", f_.ChkOrderQtyIncreaseAdd);
        textKey(kTradeSetting, "OrderQty Add", f_.txtOrderNoOfAdd);
        checkKey(kTradeSetting, "OrderQty Increase Multiply", f_.ChkOrderQtyIncreaseMultiply);
        textKey(kTradeSetting, "OrderQty Multiply", f_.txtOrderNoOfMultiply);
        checkKey(kTradeSetting, "OrderQty Increase StageStart", f_.ChkOrderQtyIncreaseStartStage);
        correct(
            f_.txtOrderQtyIncreaseStartStage, [](double n) { return n == 0; }, "1");
        textKey(kTradeSetting, "OrderQty Increase StartNo", f_.txtOrderQtyIncreaseStartStage);
        checkKey(kTradeSetting, "OrderQty Increase StageLimit", f_.ChkOrderQtyIncreaseStageLimit);
        // Only a 0, or a text that does not start with a number, is replaced by the default of 5
        // stages.
        correct(
            f_.txtOrderQtyIncreaseMaxStage, [](double n) { return n == 0; }, "5");
        textKey(kTradeSetting, "OrderQty Increase MaxStage", f_.txtOrderQtyIncreaseMaxStage);

        // Left until all four corrections are done, so the fields take the corrected texts that
        // the keys above have stored.
        orderFields(f_, r_, [&](auto&& f) { step(f); });
        step([&] { r_.OrderTgtSLRatio = leadingWhole(f_.txtOrderTgtAndSLRatio.text()); });
    }

    // Unlike the groups before it, this one fills the fields first and writes the keys from them,
    // so the file and the settings in force get the same numbers.
    void lineStylesAndColours() {
        r_.LTPLineType = f_.cboLTPLineType.listIndex();
        r_.LTPLineColor = f_.cPickerLTP.color();
        // The callback may be empty, as it is by default, and calling an empty std::function
        // throws. If the chart window's own function throws, that is one failed step and the two
        // chart keys below are still written.
        if (chartLine_) step([&] { chartLine_(r_.LTPLineType, r_.LTPLineColor); });
        keyIn(charts_, kChartProperties, "LTP Line Type", [&] { return whole(r_.LTPLineType); });
        keyIn(charts_, kChartProperties, "LTP Line Color", [&] { return whole(r_.LTPLineColor); });

        for (const StyleKey& s : kLineStyles) r_.*s.field = (f_.*s.list).listIndex();
        for (const StyleKey& s : kLineStyles) key(kAlertColors, s.key, [&] { return whole(r_.*s.field); });

        const auto fields = [&](const auto& group) {
            for (const ColourKey& c : group) r_.*c.field = (f_.*c.picker).color();
        };
        // The section comes from each row, so one colour table can spread its keys over several
        // sections.
        const auto keys = [&](const auto& group) {
            for (const ColourKey& c : group) key(c.section, c.key, [&] { return whole(r_.*c.field); });
        };
        fields(kLineColours);
        keys(kLineColours);
        fields(kTextColours);
        keys(kTextColours);
        // The robot-status fields follow the window's order of its pickers, the keys the file's.
        for (int i : kRobotPickerOrder) r_.*kRobotColours[i].field = (f_.*kRobotColours[i].picker).color();
        keys(kRobotColours);
        fields(kTgtSLColours);
        keys(kTgtSLColours);
    }

    void taxRows() {
        // A row without a scheme falls back to "Nil", whose rule also sets the rates.
        taxEntries(f_, settings_.taxTable(), [&](auto&& f) { step(f); });
        // Runs after taxEntries(), so the keys take the scheme and rates it has settled on in the
        // form. Rows count from 1 and kTaxKeys from 0: row 1 uses kTaxKeys[0], row 4 uses
        // kTaxKeys[3]. A rate that is no number costs its own key only.
        for (int row = 1; row <= 4; ++row) {
            const RobotSettingsForm::TaxRow c = f_.taxRow(row);
            const auto& keys = kTaxKeys[row - 1];
            key(kAccountDetails, keys[0][0], [&] { return whole(c.schemes->listIndex()); });
            key(kAccountDetails, keys[1][0],
                [&] { return writerDecimal(strictDecimal(c.brokerage->text())); });
            key(kAccountDetails, keys[2][0], [&] { return writerDecimal(strictDecimal(c.tax->text())); });
        }
    }

    // Works in three stages: the keys, the comparison with the stop times in force, then the
    // fields. Moving the field loop ahead of the comparison would make both sides equal, and no
    // square-off would be re-armed.
    void times() {
        for (const TimeSwitchKey& row : kTimeSwitches) checkKey(kTimeSetting, row.key, f_.*row.box);
        for (const TimeKey& t : kTimes)
            key(kTimeSetting, t.key, [&] { return dt::formatTime12((f_.*t.picker).value()); });

        // A moved stop time re-arms that exchange's square-off, so it runs again at the new time.
        if (f_.ChkStopTime.ticked()) {
            // Only the time of day counts, not the date part. Going from 15:15 to 15:20 clears
            // both flags, since Nse and Nfo share this stop time; saving 15:15 again leaves them
            // as they are.
            if (dt::secondsOfDay(f_.DTP_NseStopTime.value()) != dt::secondsOfDay(r_.NseStopTime)) {
                squaredOff_.Nse = false;
                squaredOff_.Nfo = false;
            }
            if (dt::secondsOfDay(f_.DTP_McxStopTime.value()) != dt::secondsOfDay(r_.McxStopTime))
                squaredOff_.Mcx = false;
        }
        // These fields take the box's value itself, where the flags of the other groups go through
        // isOn().
        for (const TimeSwitchKey& row : kTimeSwitches) r_.*row.field = (f_.*row.box).value();
        for (const TimeKey& t : kTimes) r_.*t.field = (f_.*t.picker).value();
    }

    MdlSettings& settings_;
    RobotSettingsForm& f_;
    RobotSettings& r_;
    SquaredOffFlags& squaredOff_;
    // Refers to the caller's function. Even the header's default argument lives until the outer
    // call ends, which is longer than this object lives.
    const ChartLastPriceLine& chartLine_;
    QString file_;
    QString charts_;
    RoboticApplyResult result_;
};

}  // namespace

std::optional<BasicError> StoreSettingValue(const QString& filePath, const QString& section,
                                            const QString& key, const QString& value) {
    // Both failure texts are built on this, which holds the section and key but not the value.
    const QString where = QStringLiteral("[") + section + QStringLiteral("] \"") + key + QStringLiteral("\"");
    // Checked before the write, so a refused value leaves the file untouched. Either character
    // alone is enough to refuse it.
    if (value.contains(u'\n') || value.contains(u'\r'))
        return BasicError(5, QStringLiteral("A value holding a line break was refused: ") + where);
    if (MdlINIReader::WriteIniValue(section, key, value, filePath) == 0)
        return BasicError(75, QStringLiteral("Could not store ") + where + QStringLiteral(" in ") + filePath);
    return std::nullopt;
}

// Shows the first failure in full and counts the others: with three failures the text ends in "(2
// more; see the error log.)". The early return also guarantees that first() has an entry to
// return.
QString RoboticApplyResult::failureMessage() const {
    if (ok()) return {};
    QString text = QStringLiteral("The settings could not be saved completely.\n") + storeFailures.first();
    if (storeFailures.size() > 1)
        text += QStringLiteral("\n(") + QString::number(storeFailures.size() - 1) +
                QStringLiteral(" more; see the error log.)");
    return text;
}

RoboticApplyResult SetSettingRobotic(MdlSettings& settings, RobotSettingsForm& form, RobotSettings& robot,
                                     SquaredOffFlags& squaredOff, const ChartLastPriceLine& chartLine) {
    return RoboticWriter(settings, form, robot, squaredOff, chartLine).run();
}

RoboticApplyResult ApplyRoboticSettings(MdlSettings& settings, RobotSettingsForm& form, RobotSettings& robot,
                                        SquaredOffFlags& squaredOff, const ChartLastPriceLine& chartLine) {
    RoboticApplyResult result = SetSettingRobotic(settings, form, robot, squaredOff, chartLine);
    // The table is saved even if keys have failed. Its failure is appended last, so the message
    // opens with a key failure when there is one.
    if (!settings.SaveTaxTable())
        result.storeFailures.push_back(QStringLiteral("Could not save the tax table \"taxcfg.dat\""));
    return result;
}

}  // namespace zentor
