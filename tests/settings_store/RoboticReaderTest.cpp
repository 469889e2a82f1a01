/*
 * Runs the settings reader and the settings form against a temporary folder and checks what ends
 * up in the settings struct, the controls, the tax table, the error log and the messages. The
 * reader tests write an ini file, let the reader push its values through the form's controls, and
 * then compare the results with golden tables or single values. The form tests leave the files out
 * and drive the controls directly, because the reader's results depend on the rules that fire when
 * a control changes. Repeated reads inside one test share the same struct and form, so a later
 * read starts from what the earlier one left behind, and several checks depend on that.
 */
#include "settings_store/RoboticReader.h"

#include "base/ClsErrorLogs.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/RobotSettingsForm.h"
#include "settings_store/SettingsStore.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QFile>
#include <string>
#include <vector>

using namespace zentor;

namespace {

// Overload resolution on the field's type picks the printed form, so dump needs no type names.
// Text is quoted so that an empty value shows as "" instead of nothing. Pass a QString and not a
// bare literal: a const char* converts to bool more readily than to QString, and would print True.
std::string str(const QString& v) { return "\"" + v.toStdString() + "\""; }
std::string str(bool v) { return v ? "True" : "False"; }
std::string str(std::int32_t v) { return std::to_string(v); }
std::string str(std::int16_t v) { return std::to_string(v); }
// Doubles go through the program's own number formatting, so a whole amount prints without
// decimals: 1200 and not 1200.000000, which std::to_string would give. The golden tables rely on
// this.
std::string str(double v) { return basic::numberToText(v).toStdString(); }
// Times have a function of their own instead of another str overload, and dump picks it by using T
// in place of F. The result is a 12-hour text such as "9:15:00 AM".
std::string timeText(dt::OleDate v) { return dt::formatTime12(v).toStdString(); }

// Every field as "Name=value", so a golden table shows exactly which field differs.
std::vector<std::string> dump(const RobotSettings& r) {
    std::vector<std::string> out;
// The label is made from the field name itself, so the name printed and the field read cannot
// drift apart. Both macros expect the names out and r in scope and are undefined again before the
// function returns.
#define F(name) out.push_back(#name "=" + str(r.name))
#define T(name) out.push_back(#name "=" + timeText(r.name))
    // The order here is the order of the golden tables, because the vectors are compared position
    // by position. A new field needs a line here and an entry at the same place in both full
    // tables. A field that is not listed here is not covered by those two comparisons.
    F(ApiBrokerId);
    F(ApiBrokerName);
    F(ApiKey);
    F(ApiSecretKey);
    F(ApiUserId);
    F(ApiPassword);
    F(ApiDataProvider);
    F(ApiDataHost);
    F(ApiDataPort);
    F(ApiLimitsSaved);
    F(ApiLimitPerSecondOn);
    F(ApiLimitPerSecond);
    F(ApiLimitPerMinuteOn);
    F(ApiLimitPerMinute);
    F(ApiLimitOTROn);
    F(ApiLimitPer5MinutesOn);
    F(ApiLimitPerDayOn);
    F(ApiLimitOrdersPerDayOn);
    F(NseProductType);
    F(NseOrderType);
    F(NfoProductType);
    F(NfoOrderType);
    F(OptProductType);
    F(OptOrderType);
    F(McxProductType);
    F(McxOrderType);
    F(OrderValidity);
    F(OrderProCli);
    F(OrderProfitOn);
    F(OrderProfitType);
    F(OrderProfitAmount);
    F(OrderRiskOn);
    F(OrderRiskType);
    F(OrderRiskAmount);
    F(StockProfitOn);
    F(StockRiskOn);
    F(StockProfitAmount);
    F(StockRiskAmount);
    F(NetProfitOn);
    F(NetRiskOn);
    F(NetProfitAmount);
    F(NetRiskAmount);
    F(PLMode);
    F(DayTrailRiskAmount);
    F(DayTrailLevel);
    F(NetTaxOn);
    F(DynamicTargetOn);
    F(TrailingStopLossOn);
    F(DynamicExitOn);
    F(PartialBookingOn);
    F(PartialBookingLevel);
    F(OrderSLManagementOn);
    F(OrderTgtLvl1);
    F(OrderTgtLvl2);
    F(OrderTgtInfinite);
    F(OrderSLLvl1);
    F(OrderSLLvl2);
    F(OrderSLInfinite);
    F(StockSLManagementOn);
    F(StockTgtLvl1);
    F(StockTgtLvl2);
    F(StockTgtInfinite);
    F(StockSLLvl1);
    F(StockSLLvl2);
    F(StockSLInfinite);
    F(DaySLManagementOn);
    F(DayTgtLvl1);
    F(DayTgtLvl2);
    F(DayTgtInfinite);
    F(DaySLLvl1);
    F(DaySLLvl2);
    F(DaySLInfinite);
    F(OrderDirections);
    F(OrderManagingLimitOn);
    F(OrderManagingLimit);
    F(ApiFailedRequestCount);
    F(OrderTargetRejected);
    F(OrderStoplossRejected);
    F(OrderNoOfTarget);
    F(OrderNoOfStoploss);
    F(OrderQtyIncreaseOn);
    F(OrderQtyIncreaseMode);
    F(OrderQtyAdd);
    F(OrderQtyMultiply);
    F(OrderQtyStartStageOn);
    F(OrderQtyStartStage);
    F(OrderQtyStageLimitOn);
    F(OrderQtyMaxStage);
    F(OrderTgtSLRatioOn);
    F(OrderTgtSLRatio);
    F(LTPLineType);
    F(LTPLineColor);
    F(TargetLineType);
    F(StopLossLineType);
    F(DynamicTargetLineType);
    F(TrailingStopLossLineType);
    F(TargetLineColor);
    F(StopLossLineColor);
    F(DynamicTargetLineColor);
    F(TrailingStopLossLineColor);
    F(PositiveTextColor);
    F(NegativeTextColor);
    F(StopLossTextColor);
    F(OthersTextColor);
    F(StartRobotColor);
    F(StopRobotColor);
    F(OpenRobotColor);
    F(RejectedColor);
    F(WarningColor);
    F(IndividualSLColor);
    F(IndividualTGTColor);
    F(IndividualModifyColor);
    F(StartTimeOn);
    F(StopNewOrderOn);
    F(Start2TimeOn);
    F(StopTimeOn);
    T(NseStartTime);
    T(NseStopNewOrderTime);
    T(NseStart2Time);
    T(NseStopTime);
    T(McxStartTime);
    T(McxStopNewOrderTime);
    T(McxStart2Time);
    T(McxStopTime);
#undef F
#undef T
    return out;
}

// Gives one text per tax row as "scheme brokerage tax", so "1 0.01 0.015" is scheme 1 with
// brokerage 0.01 and tax 0.015. The rows are numbered from 1 to 4, so row i lands at position i -
// 1 of the result. The last reader test shows that row 1 is the cash segment and row 3 the
// options.
std::vector<std::string> taxRows(const TaxTable& t) {
    std::vector<std::string> out;
    for (int i = 1; i <= 4; ++i)
        out.push_back(std::to_string(t[i].Scheme) + " " + str(t[i].Brokerage) + " " + str(t[i].TaxPercent));
    return out;
}

// Sets up a complete reader environment for each test: its own folder, log, store, settings struct
// and form. GoogleTest builds a new fixture object per test, so nothing carries over between
// tests, while reads within one test do build on each other.
class RoboticReaderTest : public ::testing::Test {
protected:
    QString settingsFile(const QString& name) const { return tmp_.path("\\settings\\" + name); }
    // Copies the two prepared ini files into the test's settings folder, so a test can overwrite
    // them without touching the originals. A failed ASSERT returns from this helper but does not
    // end the calling test, and it is also the reason the helper must return void.
    void useFixture() {
        for (const char* name : {"Robotic.ini", "Charts.ini"}) {
            // The fixture folder comes from a macro that must expand to a plain string literal,
            // since it is joined with the "/" at compile time inside QStringLiteral.
            QFile fixture(QStringLiteral(ZENTOR_SETTINGS_FIXTURES "/") + name);
            ASSERT_TRUE(fixture.open(QIODevice::ReadOnly)) << name;
            test::TempRoot::writeAll(settingsFile(name), fixture.readAll());
        }
    }
    // Puts the given text into Robotic.ini and does not touch Charts.ini, so after useFixture the
    // chart file stays as it was copied. Call read() afterwards, because writing the file alone
    // changes neither the struct nor the form.
    void writeRobotic(const QByteArray& content) {
        test::TempRoot::writeAll(settingsFile("Robotic.ini"), content);
    }
    QString errorLog() const {
        return QString::fromLatin1(test::TempRoot::readAll(tmp_.path("\\Logs\\Error.txt")));
    }
    // Runs the reader on the shared store, form and struct and records the chart line settings it
    // hands to the callback. Nothing is reset first. A second call therefore shows which values
    // survive when the file holds something unusable, which is what the refused-values test is
    // built on.
    void read() {
        GetSettingRobotic(settings_, form_, robot_, [this](std::int32_t type, std::int32_t color) {
            chartLines_.push_back({type, color});
        });
    }

    // The declaration order matters, because members are built from top to bottom. The log and the
    // store take their paths from tmp_, the store also keeps company with clock_ and logs_, and
    // form_ is given robot_. Moving a member below one that uses it would hand over an object that
    // does not exist yet.
    test::TempRoot tmp_;
    ManualClock clock_;
    ClsErrorLogs logs_{tmp_.root().root()};
    SettingsStore settings_{tmp_.root(), clock_, logs_};
    RobotSettings robot_;
    std::vector<QString> messages_;
    // The message callback collects the texts in messages_ so that tests can check them. The
    // second callback is left empty here, whereas the form tests further down fill it with the
    // login state.
    RobotSettingsForm form_{robot_, {[this](const QString& text, bool) { messages_.push_back(text); }, {}}};
    // Holds line type and colour in the order the reader reports them. The tests look at the last
    // entry, so they accept earlier calls made while the form is still being filled.
    std::vector<std::pair<std::int32_t, std::int32_t>> chartLines_;
};

// With no ini file in the folder, the struct, the tax table and the controls must all end up with
// the built-in defaults. This table is also the reference for the other tests: a value that
// differs from it there came from a file, an earlier read or a rule.
TEST_F(RoboticReaderTest, WithoutAFileEveryFieldTakesItsDefault) {
    read();
    // Some entries belong together. DayTrailRiskAmount is 5000 because NetRiskAmount is 5000 and
    // DayTrailLevel is 0, so the day risk starts from the net risk. The amounts are doubles or
    // whole numbers depending on the field, and colours are signed 32-bit numbers, which is why
    // some of them are negative.
    const std::vector<std::string> golden = {"ApiBrokerId=0",
                                             "ApiBrokerName=\"\"",
                                             "ApiKey=\"XXXXXXXXXXX\"",
                                             "ApiSecretKey=\"XXXXXXXXXXX\"",
                                             "ApiUserId=\"XXXXXXXXXXX\"",
                                             "ApiPassword=\"XXXXXXXXXXX\"",
                                             "ApiDataProvider=\"\"",
                                             "ApiDataHost=\"XXXXXXXXXXX\"",
                                             "ApiDataPort=\"XXXXXXXXXXX\"",
                                             "ApiLimitsSaved=False",
                                             "ApiLimitPerSecondOn=True",
                                             "ApiLimitPerSecond=10",
                                             "ApiLimitPerMinuteOn=True",
                                             "ApiLimitPerMinute=60",
                                             "ApiLimitOTROn=False",
                                             "ApiLimitPer5MinutesOn=False",
                                             "ApiLimitPerDayOn=False",
                                             "ApiLimitOrdersPerDayOn=False",
                                             "NseProductType=\"CNC\"",
                                             "NseOrderType=\"MARKET\"",
                                             "NfoProductType=\"NRML\"",
                                             "NfoOrderType=\"MARKET\"",
                                             "OptProductType=\"NRML\"",
                                             "OptOrderType=\"MARKET\"",
                                             "McxProductType=\"NRML\"",
                                             "McxOrderType=\"MARKET\"",
                                             "OrderValidity=\"DAY\"",
                                             "OrderProCli=\"CLI\"",
                                             "OrderProfitOn=False",
                                             "OrderProfitType=0",
                                             "OrderProfitAmount=1200",
                                             "OrderRiskOn=False",
                                             "OrderRiskType=0",
                                             "OrderRiskAmount=1200",
                                             "StockProfitOn=False",
                                             "StockRiskOn=False",
                                             "StockProfitAmount=2500",
                                             "StockRiskAmount=2500",
                                             "NetProfitOn=False",
                                             "NetRiskOn=False",
                                             "NetProfitAmount=5000",
                                             "NetRiskAmount=5000",
                                             "PLMode=1",
                                             "DayTrailRiskAmount=5000",
                                             "DayTrailLevel=0",
                                             "NetTaxOn=False",
                                             "DynamicTargetOn=False",
                                             "TrailingStopLossOn=False",
                                             "DynamicExitOn=True",
                                             "PartialBookingOn=True",
                                             "PartialBookingLevel=50",
                                             "OrderSLManagementOn=True",
                                             "OrderTgtLvl1=50",
                                             "OrderTgtLvl2=100",
                                             "OrderTgtInfinite=50",
                                             "OrderSLLvl1=10",
                                             "OrderSLLvl2=50",
                                             "OrderSLInfinite=50",
                                             "StockSLManagementOn=True",
                                             "StockTgtLvl1=1000",
                                             "StockTgtLvl2=2000",
                                             "StockTgtInfinite=1000",
                                             "StockSLLvl1=100",
                                             "StockSLLvl2=1000",
                                             "StockSLInfinite=1000",
                                             "DaySLManagementOn=True",
                                             "DayTgtLvl1=2000",
                                             "DayTgtLvl2=4000",
                                             "DayTgtInfinite=2000",
                                             "DaySLLvl1=200",
                                             "DaySLLvl2=2000",
                                             "DaySLInfinite=2000",
                                             "OrderDirections=0",
                                             "OrderManagingLimitOn=True",
                                             "OrderManagingLimit=10",
                                             "ApiFailedRequestCount=1",
                                             "OrderTargetRejected=False",
                                             "OrderStoplossRejected=False",
                                             "OrderNoOfTarget=1",
                                             "OrderNoOfStoploss=1",
                                             "OrderQtyIncreaseOn=False",
                                             "OrderQtyIncreaseMode=1",
                                             "OrderQtyAdd=1",
                                             "OrderQtyMultiply=2",
                                             "OrderQtyStartStageOn=False",
                                             "OrderQtyStartStage=1",
                                             "OrderQtyStageLimitOn=False",
                                             "OrderQtyMaxStage=5",
                                             "OrderTgtSLRatioOn=True",
                                             "OrderTgtSLRatio=25",
                                             "LTPLineType=1",
                                             "LTPLineColor=16776960",
                                             "TargetLineType=1",
                                             "StopLossLineType=1",
                                             "DynamicTargetLineType=1",
                                             "TrailingStopLossLineType=1",
                                             "TargetLineColor=65280",
                                             "StopLossLineColor=255",
                                             "DynamicTargetLineColor=32768",
                                             "TrailingStopLossLineColor=176",
                                             "PositiveTextColor=1739525",
                                             "NegativeTextColor=255",
                                             "StopLossTextColor=16711680",
                                             "OthersTextColor=-2147483629",
                                             "StartRobotColor=8454016",
                                             "StopRobotColor=12632319",
                                             "OpenRobotColor=16777215",
                                             "RejectedColor=-2147483636",
                                             "WarningColor=8454143",
                                             "IndividualSLColor=15264511",
                                             "IndividualTGTColor=12648384",
                                             "IndividualModifyColor=16777152",
                                             "StartTimeOn=1",
                                             "StopNewOrderOn=0",
                                             "Start2TimeOn=0",
                                             "StopTimeOn=1",
                                             "NseStartTime=9:15:00 AM",
                                             "NseStopNewOrderTime=10:15:00 AM",
                                             "NseStart2Time=1:30:00 PM",
                                             "NseStopTime=3:15:00 PM",
                                             "McxStartTime=9:00:00 AM",
                                             "McxStopNewOrderTime=11:00:00 PM",
                                             "McxStart2Time=6:00:00 PM",
                                             "McxStopTime=11:00:00 PM"};
    EXPECT_EQ(dump(robot_), golden);
    EXPECT_EQ(taxRows(settings_.taxTable()),
              (std::vector<std::string>{"1 0.01 0.015", "1 0.01 0.012", "2 20 0.1", "1 0.01 0.012"}));

    // The form shows what is in force, and the only refusal is the placeholder data provider.
    EXPECT_EQ(form_.txtAPILimite[0].text(), "10");
    // The number in this box has no field in dump, which lists just the switch for the daily
    // request cap, so it is checked on the control itself.
    EXPECT_EQ(form_.txtAPILimite[5].text(), "86400");
    // An index of -1 means that no list entry is chosen, which goes with the broker id 0 and the
    // empty broker name in the table above.
    EXPECT_EQ(form_.ComAPIBrokerNameAct.listIndex(), -1);
    EXPECT_EQ(form_.cPickerRejected.color(), -2147483636);
    EXPECT_TRUE(form_.loaded());
    EXPECT_TRUE(form_.isReloadRoboticSettings);
    EXPECT_EQ(form_.plView(), PLModes::Custom);
    // Entries end with CR LF, so splitting leaves an empty last part that has to be skipped. The
    // check for a non-empty list keeps the loop below from passing without comparing anything.
    // Lines are compared by their ending, so whatever stands in front of the module name does not
    // matter.
    const QStringList failures = errorLog().split("\r\n", Qt::SkipEmptyParts);
    ASSERT_FALSE(failures.isEmpty());
    for (const QString& line : failures)
        EXPECT_TRUE(
            line.endsWith(": Module name: Settings->GetSettingRobotic()ErrNumber: 383 -> "
                          "'Text' property is read-only"))
            << line.toStdString();
    EXPECT_TRUE(messages_.empty());
    // The callback must receive the same pair that the struct holds, LTPLineType 1 and
    // LTPLineColor 16776960, so that the chart and the settings agree after a read.
    EXPECT_EQ(chartLines_.back(), std::make_pair(1, 16776960));
}

// The counterpart to the defaults test: nearly all values in the prepared file differ from the
// defaults, so a key that is read into the wrong field, or not read, shows up in the table. Values
// that equal a default, such as the MARKET order types, are backed by the message check at the
// end.
TEST_F(RoboticReaderTest, AFullFileIsReadBackIntoEveryField) {
    useFixture();
    read();
    // Not all of these are plain copies from the file. DayTrailRiskAmount is 4000 because
    // DayTrailLevel is 0 and NetRiskAmount is 4000. DynamicTargetOn and TrailingStopLossOn stay
    // False after any read in these tests, since they wait for Apply.
    const std::vector<std::string> golden = {"ApiBrokerId=10",
                                             "ApiBrokerName=\"ZERODHA\"",
                                             "ApiKey=\"key-123\"",
                                             "ApiSecretKey=\"sec-456\"",
                                             "ApiUserId=\"AB1234\"",
                                             "ApiPassword=\"pw-789\"",
                                             "ApiDataProvider=\"TrueData\"",
                                             "ApiDataHost=\"td-user\"",
                                             "ApiDataPort=\"td-pass\"",
                                             "ApiLimitsSaved=True",
                                             "ApiLimitPerSecondOn=True",
                                             "ApiLimitPerSecond=8",
                                             "ApiLimitPerMinuteOn=True",
                                             "ApiLimitPerMinute=50",
                                             "ApiLimitOTROn=True",
                                             "ApiLimitPer5MinutesOn=False",
                                             "ApiLimitPerDayOn=True",
                                             "ApiLimitOrdersPerDayOn=True",
                                             "NseProductType=\"MIS\"",
                                             "NseOrderType=\"MARKET\"",
                                             "NfoProductType=\"MIS\"",
                                             "NfoOrderType=\"MARKET\"",
                                             "OptProductType=\"MIS\"",
                                             "OptOrderType=\"MARKET\"",
                                             "McxProductType=\"MIS\"",
                                             "McxOrderType=\"MARKET\"",
                                             "OrderValidity=\"DAY\"",
                                             "OrderProCli=\"CLI\"",
                                             "OrderProfitOn=True",
                                             "OrderProfitType=1",
                                             "OrderProfitAmount=1.5",
                                             "OrderRiskOn=True",
                                             "OrderRiskType=0",
                                             "OrderRiskAmount=750",
                                             "StockProfitOn=False",
                                             "StockRiskOn=True",
                                             "StockProfitAmount=3000",
                                             "StockRiskAmount=1500",
                                             "NetProfitOn=True",
                                             "NetRiskOn=True",
                                             "NetProfitAmount=8000",
                                             "NetRiskAmount=4000",
                                             "PLMode=1",
                                             "DayTrailRiskAmount=4000",
                                             "DayTrailLevel=0",
                                             "NetTaxOn=True",
                                             "DynamicTargetOn=False",
                                             "TrailingStopLossOn=False",
                                             "DynamicExitOn=False",
                                             "PartialBookingOn=False",
                                             "PartialBookingLevel=40",
                                             "OrderSLManagementOn=False",
                                             "OrderTgtLvl1=40",
                                             "OrderTgtLvl2=80",
                                             "OrderTgtInfinite=30",
                                             "OrderSLLvl1=15",
                                             "OrderSLLvl2=45",
                                             "OrderSLInfinite=35",
                                             "StockSLManagementOn=True",
                                             "StockTgtLvl1=1100",
                                             "StockTgtLvl2=2100",
                                             "StockTgtInfinite=1200",
                                             "StockSLLvl1=150",
                                             "StockSLLvl2=1050",
                                             "StockSLInfinite=1150",
                                             "DaySLManagementOn=False",
                                             "DayTgtLvl1=2500",
                                             "DayTgtLvl2=4500",
                                             "DayTgtInfinite=2500",
                                             "DaySLLvl1=250",
                                             "DaySLLvl2=2500",
                                             "DaySLInfinite=2600",
                                             "OrderDirections=2",
                                             "OrderManagingLimitOn=False",
                                             "OrderManagingLimit=7",
                                             "ApiFailedRequestCount=3",
                                             "OrderTargetRejected=True",
                                             "OrderStoplossRejected=True",
                                             "OrderNoOfTarget=2",
                                             "OrderNoOfStoploss=3",
                                             "OrderQtyIncreaseOn=True",
                                             "OrderQtyIncreaseMode=2",
                                             "OrderQtyAdd=4",
                                             "OrderQtyMultiply=3",
                                             "OrderQtyStartStageOn=True",
                                             "OrderQtyStartStage=2",
                                             "OrderQtyStageLimitOn=True",
                                             "OrderQtyMaxStage=6",
                                             "OrderTgtSLRatioOn=False",
                                             "OrderTgtSLRatio=30",
                                             "LTPLineType=2",
                                             "LTPLineColor=12345",
                                             "TargetLineType=0",
                                             "StopLossLineType=2",
                                             "DynamicTargetLineType=3",
                                             "TrailingStopLossLineType=4",
                                             "TargetLineColor=111",
                                             "StopLossLineColor=222",
                                             "DynamicTargetLineColor=333",
                                             "TrailingStopLossLineColor=444",
                                             "PositiveTextColor=555",
                                             "NegativeTextColor=666",
                                             "StopLossTextColor=777",
                                             "OthersTextColor=-2147483630",
                                             "StartRobotColor=1001",
                                             "StopRobotColor=1002",
                                             "OpenRobotColor=1003",
                                             "RejectedColor=-2147483633",
                                             "WarningColor=1005",
                                             "IndividualSLColor=2001",
                                             "IndividualTGTColor=2002",
                                             "IndividualModifyColor=2003",
                                             "StartTimeOn=0",
                                             "StopNewOrderOn=1",
                                             "Start2TimeOn=2",
                                             "StopTimeOn=1",
                                             "NseStartTime=9:20:00 AM",
                                             "NseStopNewOrderTime=2:00:00 PM",
                                             "NseStart2Time=2:30:00 PM",
                                             "NseStopTime=3:20:00 PM",
                                             "McxStartTime=10:00:00 AM",
                                             "McxStopNewOrderTime=10:30:00 PM",
                                             "McxStart2Time=7:00:00 PM",
                                             "McxStopTime=11:15:00 PM"};
    EXPECT_EQ(dump(robot_), golden);
    EXPECT_EQ(taxRows(settings_.taxTable()),
              (std::vector<std::string>{"3 20 0.02", "2 25 0.013", "0 0 0.09", "1 0.02 0.011"}));
    // A usable file must leave the log empty. The refused "LIMIT" order type does not count as a
    // failure here: it is reported through the message callback and not through the log.
    EXPECT_EQ(errorLog(), "");

    // The controls hold the same values: shown amounts without sign, greyed boxes, ticked boxes 0 and 1.
    EXPECT_EQ(form_.txtOrderProfitAmount.text(), "1.5");
    // A box can hold 0, 1 or 2, and the greyed state 2 survives the read. How it reaches the
    // struct depends on the field: NetRiskOn is a bool and becomes True, while Start2TimeOn is a
    // number and keeps the 2.
    EXPECT_EQ(form_.chkNetRisk.value(), 2);
    EXPECT_EQ(form_.ChkStart2Time.value(), 2);
    EXPECT_EQ(form_.chkAPILimite[0].value(), 1);
    // Box 4 is unticked, in line with ApiLimitPer5MinutesOn, the one API limit switch that is
    // False in the table above.
    EXPECT_EQ(form_.chkAPILimite[4].value(), 0);
    EXPECT_EQ(form_.ChkDynamicExitForUserPL.value(), 0);
    EXPECT_EQ(form_.chkDynamicTarget.value(), 0);
    EXPECT_EQ(form_.cboTrialStoplossLineType.listIndex(), 4);
    EXPECT_EQ(form_.CPickerOthers.color(), -2147483630);
    EXPECT_EQ(chartLines_.back(), std::make_pair(2, 12345));
    // "LIMIT" is refused by the order-type rule, which says so and chooses "MARKET".
    ASSERT_FALSE(messages_.empty());
    for (const QString& m : messages_) EXPECT_EQ(m, "LIMIT order not supported on this version");

    // The broker credentials never reach a log.
    for (const char* secret : {"key-123", "sec-456", "pw-789", "ab1234"})
        EXPECT_FALSE(errorLog().contains(secret));
}

// Reads a good file first and a damaged one second. Because the same form and struct are used, a
// refused value must show the state left by the first read and not the default. NSE ProductType
// shows the difference: after BOGUS the field is still MIS from the first file, whereas the
// default would be CNC.
TEST_F(RoboticReaderTest, RefusedValuesLeaveTheControlAndTheFieldAsTheyWereAndAreLogged) {
    useFixture();
    read();
    ASSERT_EQ(errorLog(), "");
    // Pretends that a day level has been reached between the two reads. The amount 4700 is neither
    // the old net risk of 4000 nor the new one of 3500, so the check further down can tell which
    // of the three the reader kept.
    robot_.DayTrailLevel = 2;
    robot_.DayTrailRiskAmount = 4700;
    // Mixes the ways a value can be unusable: texts missing from a list, numbers and times that
    // cannot be parsed, and positions or box states out of range. The one odd entry is "mis",
    // which is valid and must be accepted despite its lower case.
    writeRobotic(
        "[INTEGRATION]\r\nAPI Broker Name=NOBROKER\r\nAPI Key=topsecret-key\r\nAPI Limite=maybe\r\n"
        "[ORDERS DEFAULT]\r\nNSE ProductType=BOGUS\r\nNFO ProductType=mis\r\n"
        "[P/L SETTINGS]\r\nStock ProfitAmount=25x0\r\nNet RiskAmount=3500\r\nPerOrderProfitType=(Rs)\r\n"
        "PerOrderProfitAmount=abc\r\nNet Profit=5\r\n"
        "[TRADE SETTING]\r\nPlace Order Directions=3\r\nDynamic Exit=yes\r\n"
        "[TIME SETTING]\r\nNseStart Time=25:99 XM\r\n"
        "[ALERT COLORS]\r\nTarget Line Type=9\r\n");
    read();

    // Refused list texts and positions keep the choice; the fields follow the controls.
    EXPECT_EQ(robot_.ApiBrokerName, "ZERODHA");
    EXPECT_EQ(robot_.ApiBrokerId, 10);
    EXPECT_EQ(robot_.NseProductType, "MIS");
    // MIS was already in force from the first read, so this line alone would also pass if "mis"
    // were refused. The count of exactly three 383 entries below is what shows that it was
    // accepted.
    EXPECT_EQ(robot_.NfoProductType, "MIS");  // letter case does not matter
    EXPECT_EQ(robot_.OrderDirections, 2);
    EXPECT_EQ(robot_.TargetLineType, 9);  // the field comes from the file, the list refuses it
    // The first file set the line type to 0, and position 9 does not exist in the list, so the
    // control stays at 0 while the struct takes the 9. Here the two deliberately disagree, unlike
    // the product types above, where the field follows the control.
    EXPECT_EQ(form_.cboTargetLineType.listIndex(), 0);
    // A damaged truth keeps the stored limits in force.
    EXPECT_TRUE(robot_.ApiLimitsSaved);
    // A damaged whole number stays in its box and the field keeps its value.
    EXPECT_EQ(form_.txtStockNetProfitAmount.text(), "25x0");
    EXPECT_EQ(robot_.StockProfitAmount, 3000);
    // A damaged decimal leaves the amount the "(Rs)" rule put in.
    EXPECT_EQ(form_.txtOrderProfitAmount.text(), "1000");
    // The amount was 1.5 after the first read. Choosing "(Rs)" replaces it with 1000, then "abc"
    // fails to convert and changes nothing, so both the box and the field end at 1000. This works
    // because the type is applied before the amount; the other way round, the type rule would
    // overwrite a good amount from the file.
    EXPECT_EQ(robot_.OrderProfitAmount, 1000);
    // A state outside 0 to 2 is refused; the box keeps its state.
    EXPECT_EQ(form_.chkNetProfit.value(), 1);
    EXPECT_TRUE(robot_.NetProfitOn);
    EXPECT_EQ(form_.ChkDynamicExit.value(), 0);
    // A damaged time keeps the picker's time.
    EXPECT_EQ(timeText(robot_.NseStartTime), "9:20:00 AM");
    // A reached day level keeps the day risk in force.
    EXPECT_EQ(robot_.NetRiskAmount, 3500);
    EXPECT_EQ(robot_.DayTrailRiskAmount, 4700);

    const QString log = errorLog();
    for (const char* expected :
         {"ErrNumber: 383 -> 'Text' property is read-only", "ErrNumber: 13 -> Type mismatch",
          "ErrNumber: 380 -> Invalid property value"})
        EXPECT_TRUE(log.contains(QStringLiteral("Module name: Settings->GetSettingRobotic()") + expected))
            << expected;
    // NOBROKER, BOGUS, the provider; maybe, 25x0, abc, yes, the time; Net Profit 5, direction 3, line type 9.
    EXPECT_EQ(log.count("ErrNumber: 383"), 3);  // with the placeholder data provider
    // One unusable value gives one line and the read carries on with the next key, so the totals
    // are 3 + 5 + 3 = 11 entries. A value that stopped the read, or was logged twice, would change
    // these counts.
    EXPECT_EQ(log.count("ErrNumber: 13"), 5);
    EXPECT_EQ(log.count("ErrNumber: 380"), 3);
    // The file holds an API key next to a broker name that is refused and logged. The key must not
    // appear in the log because of that failure.
    EXPECT_FALSE(log.contains("topsecret"));

    // Before a day level is reached the day risk in force starts again from the stored net risk.
    robot_.DayTrailLevel = 0;
    read();
    EXPECT_EQ(robot_.DayTrailRiskAmount, 3500);
}

// Checks the repairs made to three order numbers that can be parsed but are not usable. The ratio
// has a lower bound of 10 and the multiplier a lower bound of 2. The added quantity is treated
// differently: 0 becomes 1, but a negative number is kept.
TEST_F(RoboticReaderTest, OrderNumbersAreMendedAfterTheRead) {
    struct Case {
        const char* ratio;
        const char* add;
        const char* multiply;
        std::int32_t wantRatio, wantAdd, wantMultiply;
    };
    // In the first case 5, 0 and 1 become 10, 1 and 2. In the second, 12 and 3 stay and multiplier
    // 0 becomes 2. In the third, -4 and -2 are raised to 10 and 2 while -3 stays. The last case
    // sits exactly on the limits and must pass through unchanged.
    for (const Case& c : {Case{"5", "0", "1", 10, 1, 2}, Case{"12", "3", "0", 12, 3, 2},
                          Case{"-4", "-3", "-2", 10, -3, 2}, Case{"10", "1", "2", 10, 1, 2}}) {
        writeRobotic(QByteArray("[TRADE SETTING]\r\nOrder Target/Stoploss Ratio %=") + c.ratio +
                     "\r\nOrderQty Add=" + c.add + "\r\nOrderQty Multiply=" + c.multiply + "\r\n");
        read();
        EXPECT_EQ(robot_.OrderTgtSLRatio, c.wantRatio) << c.ratio;
        EXPECT_EQ(robot_.OrderQtyAdd, c.wantAdd) << c.add;
        EXPECT_EQ(robot_.OrderQtyMultiply, c.wantMultiply) << c.multiply;
        // The repair has to reach the text box as well as the struct. If the box kept the file's
        // 5, the window would show a ratio that is not in force.
        EXPECT_EQ(form_.txtOrderTgtAndSLRatio.text().toStdString(), std::to_string(c.wantRatio));
    }
    // Dynamic target and trailing stop loss wait for Apply even when their boxes are ticked.
    writeRobotic("[TRADE SETTING]\r\nDynamic Target=1\r\nTrial Stoploss=1\r\n");
    read();
    // The box shows what the file says, while the struct says what the robot acts on. The pair of
    // checks keeps a read from switching these two features on by itself.
    EXPECT_EQ(form_.chkDynamicTarget.value(), 1);
    EXPECT_FALSE(robot_.DynamicTargetOn);
    EXPECT_FALSE(robot_.TrailingStopLossOn);
}

// The two daily caps have a switch each: "API LimiteAct Day" (box 2, "Max Orders / Day") the
// orders, "API LimiteAct Api Day" (box 5, "Max API / Day") the requests.
TEST_F(RoboticReaderTest, EachDailyCapFollowsItsOwnSwitch) {
    // Holds the two ini values and the switches they should produce. Setting one cap without the
    // other is what exposes a mix-up between them; the case with both on shows that neither
    // cancels the other.
    struct Case {
        const char* orders;
        const char* requests;
        bool ordersOn;
        bool requestsOn;
    };
    for (const Case& c :
         {Case{"1", "0", true, false}, Case{"0", "1", false, true}, Case{"1", "1", true, true}}) {
        writeRobotic(QByteArray("[INTEGRATION]\r\nAPI Limite=True\r\nAPI LimiteAct Day=") + c.orders +
                     "\r\nAPI LimiteAct Api Day=" + c.requests + "\r\n");
        read();
        EXPECT_EQ(form_.chkAPILimite[2].value(), c.ordersOn ? 1 : 0);
        // On a failure the two ini values are printed side by side, so "10" means orders 1 and
        // requests 0.
        EXPECT_EQ(robot_.ApiLimitOrdersPerDayOn, c.ordersOn) << c.orders << c.requests;
        EXPECT_EQ(robot_.ApiLimitPerDayOn, c.requestsOn) << c.orders << c.requests;
    }
}

TEST_F(RoboticReaderTest, ARowWithoutASchemeFallsBackToNilAndItsRates) {
    // One run on a new window: a damaged scheme reads as Nil, one outside the list leaves no choice,
    // and the row then gets "Nil" with the rates of the scheme rule.
    writeRobotic(
        "[ACCOUNT DETAILS]\r\nNSECash Schemes=abc\r\nNSECash Brokerage=0.03\r\n"
        "NSEOptions Schemes=7\r\nNSEOptions Brokerage=25\r\nNSEOptions Tax=0.3\r\n"
        "MCXCommoddity Tax=1,5\r\n");
    // Goes through the form-loading function instead of read(), so the reader's values and the
    // fallback for rows without a scheme are tested together. No chart callback takes part here.
    LoadRoboticForm(settings_, form_, robot_);
    // Row 1 has scheme 0 from "abc", but keeps the file's brokerage 0.03 and the default tax
    // 0.015. Row 3 had no valid choice after 7, so the fallback picks Nil, whose rule replaces 25
    // and 0.3 with 0 and 0.1. Row 4 keeps its tax of 0.012, since "1,5" is not accepted.
    EXPECT_EQ(taxRows(settings_.taxTable()),
              (std::vector<std::string>{"0 0.03 0.015", "1 0.01 0.012", "0 0 0.1", "1 0.01 0.012"}));
    EXPECT_FALSE(form_.txtNSEOptionsBrkrg.enabled());
    // Three values in the file are unusable, "abc", 7 and "1,5", yet the two kinds counted here
    // add up to two entries.
    EXPECT_EQ(errorLog().count("ErrNumber: 380"), 1);
    EXPECT_EQ(errorLog().count("ErrNumber: 13"), 1);
}

// --- The click rules that the reader relies on ---

class RobotSettingsFormTest : public ::testing::Test {
protected:
    RobotSettings stored_;
    std::vector<QString> messages_;
    bool loggedIn_ = false;
    // The login callback reads loggedIn_ each time it is called, so a test can change the flag
    // after the form is built. Both callbacks use members of the fixture, which is why those are
    // declared before the form.
    RobotSettingsForm form_{
        stored_,
        {[this](const QString& text, bool) { messages_.push_back(text); }, [this] { return loggedIn_; }}};
};

// The credentials are shown just for the broker they were stored with. Picking that broker brings
// them back, with the user id in capitals, and picking another one empties the boxes. Broker
// choice also controls the data provider and whether a password can be typed.
TEST_F(RobotSettingsFormTest, ABrokerChoiceRefillsTheCredentialsAndTheDataProvider) {
    stored_.ApiBrokerName = "FLATTRADE";
    stored_.ApiUserId = "fa123";
    stored_.ApiKey = "k";
    stored_.ApiDataProvider = "TrueData";
    stored_.ApiDataHost = "h";
    form_.setListText(form_.ComAPIBrokerNameAct, "FLATTRADE");
    EXPECT_EQ(form_.ComAPIBrokerName.text(), "FLATTRADE");
    EXPECT_EQ(form_.txtAPIUserID.text(), "FA123");
    EXPECT_EQ(form_.txtAPIKey.text(), "k");
    EXPECT_FALSE(form_.txtAPIPassword.enabled());
    // The stored provider is TrueData with host "h", but the broker choice takes precedence: it
    // selects the broker's own feed, fills in a secure web socket address with port 443, and locks
    // the host box against editing.
    EXPECT_EQ(form_.ComAPIDataProvider.text(), "Broker API");
    EXPECT_TRUE(form_.txtAPIDataHost.readOnly());
    EXPECT_TRUE(form_.txtAPIDataHost.text().startsWith("wss://"));
    EXPECT_EQ(form_.txtAPIDataPort.text(), "443");

    form_.setListText(form_.ComAPIBrokerNameAct, "ZEBU");
    EXPECT_EQ(form_.txtAPIUserID.text(), "");
    EXPECT_EQ(form_.txtAPIKey.text(), "");
    EXPECT_TRUE(form_.txtAPIPassword.enabled());

    form_.setListText(form_.ComAPIDataProvider, "TrueData");  // the stored provider brings back its host
    EXPECT_EQ(form_.txtAPIDataHost.text(), "h");
    EXPECT_FALSE(form_.txtAPIDataHost.readOnly());

    // A name missing from the list throws and leaves the previous choice in place. The reader
    // depends on both halves: it logs the error as 383 and goes on with the control's old value.
    EXPECT_THROW(form_.setListText(form_.ComAPIBrokerNameAct, "NOBROKER"), BasicError);
    EXPECT_EQ(form_.ComAPIBrokerNameAct.text(), "ZEBU");
}

TEST_F(RobotSettingsFormTest, ApiLimitsPerSecondAndMinuteStayTickedAndAreCappedWhenLoggedIn) {
    // Clearing the per-second box has no lasting effect: the rule ticks it again and its number
    // stays editable. Box 3, by contrast, is an optional limit whose number can be edited once it
    // is ticked.
    form_.setValue(form_.chkAPILimite[0], 0);
    EXPECT_EQ(form_.chkAPILimite[0].value(), 1);
    EXPECT_TRUE(form_.txtAPILimite[0].enabled());
    form_.setValue(form_.chkAPILimite[3], 1);
    EXPECT_TRUE(form_.txtAPILimite[3].enabled());

    form_.SetApiLimitDefaults(stored_);
    form_.setText(form_.txtAPILimite[0], "11");  // before login no check is made
    EXPECT_EQ(form_.txtAPILimite[0].text(), "11");
    loggedIn_ = true;
    // The cap is 10. Before login 11 was left alone; with the login flag set, 12 is cut back to
    // 10. The check for a single message also shows that writing the corrected number back does
    // not raise a second one.
    form_.setText(form_.txtAPILimite[0], "12");
    EXPECT_EQ(form_.txtAPILimite[0].text(), "10");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Request denied. API order requests are limited to 10.");
}

TEST_F(RobotSettingsFormTest, SchemeChoicesOverwriteTheRates) {
    // Position 0 is the scheme without brokerage: the rate becomes 0, its box is disabled, and the
    // tax is set to 0.1. These are the same rates that the fallback puts into the options row in
    // the last reader test.
    form_.setListIndex(form_.cboNSEOptionsBrkrgSchemes, 0);
    EXPECT_EQ(form_.txtNSEOptionsBrkrg.text(), "0");
    EXPECT_FALSE(form_.txtNSEOptionsBrkrg.enabled());
    EXPECT_EQ(form_.txtNSEOptionsTax.text(), "0.1");

    // "Lot" is in the cash list but not allowed for this segment, so the form answers with a
    // message and switches to Turnover with that scheme's rates. That differs from a position
    // outside the list, which throws, as the end of this test shows.
    form_.setListText(form_.cboNSECashBrkrgSchemes, "Lot");
    EXPECT_EQ(form_.cboNSECashBrkrgSchemes.text(), "Turnover");
    EXPECT_EQ(form_.txtNSECashBrkrg.text(), "0.01");
    EXPECT_EQ(form_.txtNSECashTax.text(), "0.015");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Lot schemes not supported on this segment.");

    form_.setListIndex(form_.cboMCXCommoddityBrkrgSchemes, 3);
    EXPECT_EQ(form_.txtMCXCommoddityBrkrg.text(), "20");
    EXPECT_EQ(form_.txtMCXCommoddityTax.text(), "0.012");
    // Position 3 was accepted just before and 4 is refused, which fixes the upper end of this
    // list. The earlier choice must survive the exception.
    EXPECT_THROW(form_.setListIndex(form_.cboMCXCommoddityBrkrgSchemes, 4), BasicError);
    EXPECT_EQ(form_.cboMCXCommoddityBrkrgSchemes.listIndex(), 3);
}

// The two boxes act like a pair of option buttons. Ticking one clears the other, and clearing
// Multiply ticks Add again, so there is always a way to increase the quantity. Just the number box
// of the ticked choice can be edited.
TEST_F(RobotSettingsFormTest, AddAndMultiplyKeepExactlyOneTicked) {
    form_.setValue(form_.ChkOrderQtyIncreaseAdd, 1);
    EXPECT_EQ(form_.ChkOrderQtyIncreaseMultiply.value(), 0);
    form_.setValue(form_.ChkOrderQtyIncreaseMultiply, 1);
    EXPECT_EQ(form_.ChkOrderQtyIncreaseAdd.value(), 0);
    EXPECT_FALSE(form_.txtOrderNoOfAdd.enabled());
    EXPECT_TRUE(form_.txtOrderNoOfMultiply.enabled());
    form_.setValue(form_.ChkOrderQtyIncreaseMultiply, 0);
    EXPECT_EQ(form_.ChkOrderQtyIncreaseAdd.value(), 1);
    EXPECT_TRUE(form_.txtOrderNoOfAdd.enabled());
}

// A management box depends on its risk box. Ticking the risk enables it and brings back the stored
// setting; clearing the risk disables and clears it together with its level boxes. The stored
// flags are set beforehand, because with False in stored_ a box that was merely enabled would look
// the same as one that was restored.
TEST_F(RobotSettingsFormTest, ManagementBoxesReturnToTheirStoredSetting) {
    stored_.OrderSLManagementOn = true;
    stored_.PartialBookingOn = true;
    stored_.StockSLManagementOn = true;
    form_.setValue(form_.chkOrderRisk, 1);
    EXPECT_EQ(form_.orderSLManagementCaption(), "Trailing SL based on Order Risk");
    EXPECT_TRUE(form_.ChkOrderSLManagement.enabled());
    EXPECT_EQ(form_.ChkOrderSLManagement.value(), 1);
    EXPECT_TRUE(form_.txtTargetTgtLvl1.enabled());
    EXPECT_EQ(form_.ChkPartialbooking.value(), 1);
    form_.setValue(form_.chkOrderRisk, 0);
    EXPECT_FALSE(form_.ChkOrderSLManagement.enabled());
    EXPECT_EQ(form_.ChkOrderSLManagement.value(), 0);
    EXPECT_FALSE(form_.txtTargetTgtLvl1.enabled());
    EXPECT_FALSE(form_.ChkPartialbooking.enabled());

    form_.setValue(form_.chkStockNetRisk, 1);
    EXPECT_EQ(form_.ChkStockSLManagement.value(), 1);
    // Stock management is available with the risk box alone. Once the profit box is ticked as
    // well, the management box is cleared and disabled, even though the stored setting is still
    // on.
    form_.setValue(form_.chkStockNetProfit, 1);
    EXPECT_EQ(form_.ChkStockSLManagement.value(), 0);
    EXPECT_FALSE(form_.ChkStockSLManagement.enabled());
}

}  // namespace
