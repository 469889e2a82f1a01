/*
 * Drives the strategy parameter dialog without a screen: a test sets chart members and stored
 * parameter files, opens the dialog under a strategy name, types into controls by name and clicks
 * buttons. It then looks at the files, the chart, the trade manager's entries and the messages
 * that came out. The harness supplies the dialog's services as callbacks that record what was said
 * or asked and answer from plain fields. State has to be in place before the dialog is opened,
 * because opening is what fills the controls. Results are read after the click, and often once
 * more through a second dialog opened on the same chart.
 */
#include "strategies/parameters/CustomStrategyDialog.h"

#include "chart/window/ChartWindow.h"
#include "platform/IniFile.h"
#include "tests/strategies/StrategyFixture.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <map>
#include <memory>

using namespace zentor;
using namespace zentor::params;

namespace {

using Section = std::map<QString, QString>;

// A chart of "ACME" (last close 2000), the program services the dialog uses, and what it said.
struct Harness : test::StrategyFixture {
    // The last bar closes at 2000, far outside its own range of 102 to 105. The Open Fire case
    // depends on that close: its default entry, target and stop loss are worked out from it, so
    // changing this bar changes the values expected there.
    Harness() {
        loadBars({{100, 102, 99, 101}, {101, 104, 100, 103}, {103, 105, 102, 2000}});
    }

    // The callbacks capture this harness and read its fields at the moment they are called. A test
    // can therefore change `answer` between two clicks on the same dialog, or `chartOpen` before a
    // click, and the dialog sees the new value. The harness must outlive a dialog built from these
    // services.
    StrategyParametersServices services() {
        return StrategyParametersServices{
            settings,
            tradeManager,
            robot,
            [this]() -> ChartWindow* { return chartOpen ? window.get() : nullptr; },
            [this](std::int32_t hwnd) -> ChartWindow* {
                // A handle that no test registered gives null, the same as a chart that is not
                // open. The lookup uses find so that asking for an unknown handle does not add an
                // entry to the map.
                const auto it = chartsByHandle.find(hwnd);
                return it == chartsByHandle.end() ? nullptr : it->second;
            },
            [this](const QString& text, const QString& title, MessageIcon icon) {
                messages.push_back({text, title, icon});
            },
            [this](const QString& text, const QString&) {
                // The question is recorded before the answer is given, so a question answered No
                // is counted as well as one answered Yes.
                questions.push_back(text);
                return answer;
            },
            [this] { ++robotSettingsChanges; },
            [this](const QString& name) { secondDialogs.push_back(name); }};
    }

    // Replaces the dialog held before, so a reference returned by an earlier call is dead once
    // this returns. The check is EXPECT and not ASSERT because a function that returns a value
    // cannot use ASSERT; after a failure the test goes on with the dialog as it is.
    CustomStrategyDialog& open(const QString& name) {
        dialog = std::make_unique<CustomStrategyDialog>(services());
        EXPECT_TRUE(dialog->Form_Types(name, false)) << name.toStdString();
        return *dialog;
    }
    // Needs an earlier open(): until then the pointer behind it is null.
    StrategyParametersForm& form() { return dialog->form(); }

    QString file(const QString& name) const { return temp.path(QStringLiteral("\\settings\\") + name); }
    // Adds the keys one at a time to whatever the file already holds. The ASSERT leaves this
    // helper only, so a failed write is reported but the calling test continues.
    void store(const QString& fileName, const QString& section, const Section& keys) {
        for (const auto& [key, value] : keys) ASSERT_TRUE(IniFile(file(fileName)).write(section, key, value));
    }
    // Every key of a section as the file holds it.
    Section section(const QString& fileName, const QString& name) const {
        // Reads the raw text instead of asking IniFile, so the comparison covers the whole
        // section: a key too many fails the test just as a missing one does. A section that is
        // absent gives an empty map, and of a key written twice the later value wins.
        Section out;
        const QString text = QString::fromUtf8(test::TempRoot::readAll(file(fileName)));
        bool inside = false;
        for (QString line : text.split(QLatin1Char('\n'))) {
            // Trimming drops the carriage return of a CRLF line end. Without it "[EMA]" plus the
            // return has six characters, the cut below would keep "EMA]", and the section would
            // not be found.
            line = line.trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                // A header switches reading on or off, so keys are taken from the named section
                // until the next header. The section name is compared without regard to case,
                // while the keys below keep theirs.
                inside = line.mid(1, line.size() - 2).compare(name, Qt::CaseInsensitive) == 0;
            } else if (inside && line.contains(QLatin1Char('='))) {
                // Splits at the first equals sign, so a value may contain further ones. For "Box
                // Size=4" the sign is at 8: the key is the 8 characters before it and the value
                // starts at 9.
                const auto eq = line.indexOf(QLatin1Char('='));
                out[line.left(eq)] = line.mid(eq + 1);
            }
        }
        return out;
    }

    struct Message {
        QString text, title;
        MessageIcon icon;
    };
    // False makes the chart callback return null, as with no active chart window.
    bool chartOpen = true;
    bool answer = true;
    int robotSettingsChanges = 0;
    // The pointers are borrowed: a chart registered here belongs to the test, which must keep it
    // alive while a dialog can ask for it.
    std::map<std::int32_t, ChartWindow*> chartsByHandle;
    std::vector<Message> messages;
    std::vector<QString> questions;
    std::vector<QString> secondDialogs;
    // Declared last so that it is destroyed first, while the lists and flags its callbacks refer
    // to still exist.
    std::unique_ptr<CustomStrategyDialog> dialog;
};

// The harness is a base class here and a plain local object in the table test further down, which
// needs a new one for each of its cases; a gtest fixture alone would give one for the whole test.
class CustomStrategyDialogTest : public ::testing::Test, public Harness {};

TEST_F(CustomStrategyDialogTest, EachStrategyNameShowsItsFrame) {
    const std::vector<std::pair<const char*, const char*>> names = {
        {"Time Breakout", "Frame_Strategy"},       {"Supertrend +", "Frame_SuperTrend"},
        {"Renko Pro", "Frame_Renko"},              {"H/L Breakout", "Frame_HLBreakout"},
        {"PHL Breakout", "Frame_HLBreakout"},      {"G/R Breakout", "Frame_HLBreakout"},
        {"Open Fire Strategy", "Frame_Custom"},    {"Scalping", "Frame_Scalping"},
        {"DHL Reverse", "Frame_DHLReverse"},       {"ORG Candle", "Frame_ORGCandle"},
        {"Option Spreads", "Frame_OptionSpreads"}, {"Swing Reversal", "Frame_SwR"},
        {"SMA +", "Frame_SMA"},                    {"EMA", "Frame_SMA"},
        {"HalfTrend +", "Frame_SuperTrend"},       {"Donchian Channels", "Frame_SuperTrend"},
        {"ZigZag", "Frame_SuperTrend"},            {"ADX +", "Frame_SuperTrend"},
    };
    for (const auto& [name, frame] : names) {
        CustomStrategyDialog& d = open(QString::fromLatin1(name));
        EXPECT_EQ(d.form().visibleFrame(), QString::fromLatin1(frame)) << name;
        // Counts the visible frames over the whole table, because a frame left showing beside the
        // right one would not be seen from visibleFrame() alone.
        int shown = 0;
        for (const FrameRow& row : FrameRows()) shown += d.form().at(QString::fromLatin1(row.frame)).visible ? 1 : 0;
        EXPECT_EQ(shown, 1) << name;
    }
    // The captions the names set on shared frames.
    open(QStringLiteral("EMA"));
    // EMA borrows the SMA frame and has one period, so the second period box is hidden. It still
    // takes part in Apply: the EMA case below expects Periods2 to be written as 0.
    EXPECT_EQ(form().at("Frame_SMA").caption, "EMA");
    EXPECT_FALSE(form().at("txtSMAPeriod2").visible);
    open(QStringLiteral("ZigZag"));
    EXPECT_EQ(form().at("Frame_SuperTrend").caption, "Zig Zag");
    open(QStringLiteral("PHL Breakout"));
    // PHL Breakout uses the H/L frame with the target box relabelled as the entry point. The
    // stop-loss box is hidden but not idle: the PHL case below finds the number of trades in it
    // and expects it to be saved.
    EXPECT_EQ(form().at("Label5(0)").caption, "Entry (Point)?");
    EXPECT_FALSE(form().at("txtHLstoploss").visible);
    EXPECT_FALSE(form().at("lblNote").visible);
    // A name outside the eighteen shows nothing, letter case included.
    for (const char* other : {"Vwap", "ADX", "supertrend +", ""}) {
        // Built directly and not through open(), which expects the name to be accepted. "ADX"
        // lacks the plus sign and "supertrend +" differs in letter case; both have to be refused,
        // with no frame shown.
        CustomStrategyDialog d(services());
        EXPECT_FALSE(d.Form_Types(QString::fromLatin1(other), true)) << other;
        EXPECT_TRUE(d.form().visibleFrame().isEmpty());
    }
}

// One frame's round trip: the parameter files as a fixture, the chart's members, the edits, and
// after Apply the exact keys of the sections and the chart's members; reopening shows the edits.
struct FrameCase {
    const char* name;
    // Runs before the dialog is opened, to store files and set chart members.
    std::function<void(Harness&)> given;
    std::vector<std::pair<const char*, const char*>> loaded;  // control -> text or list position
    std::function<void(StrategyParametersForm&)> edit;
    // Whole sections: the keys listed must be exactly those in the file, including ones the case
    // neither stored nor edited.
    std::vector<std::tuple<const char*, const char*, Section>> written;  // file, section, keys
    std::function<void(const ChartWindow&)> members;
    // Read from a second dialog after Apply. Where the chart keeps a rounded number, this is the
    // rounded one and not the text that was typed.
    std::vector<std::pair<const char*, const char*>> reopened;
};

// Turns a control of whatever kind into text so that one table can hold the expected values: a
// list gives its position and a check box its number, so a ticked box reads "1". A time is given
// in 24-hour form, so the stored "9:30:00 AM" is expected as "09:30:00".
std::string shown(const StrategyParametersForm& f, const char* control) {
    const DialogControl& c = f.at(QString::fromLatin1(control));
    switch (c.kind) {
        case ControlKind::List:
            return std::to_string(c.index);
        case ControlKind::CheckBox:
            return std::to_string(c.check);
        case ControlKind::Option:
            return c.chosen ? "chosen" : "clear";
        case ControlKind::Time:
            return dt::formatTime(c.time).toStdString();
        default:
            return c.text.toStdString();
    }
}

// Takes each frame through the same steps: prepare, open, compare the controls, edit, apply,
// compare files and chart, reopen. A plain TEST, since each case builds its own harness.
TEST(CustomStrategyFrames, LoadEditApplyAndReopen) {
    const std::vector<FrameCase> cases = {
        {"Time Breakout",
         [](Harness& t) {
             t.store(
                 "CustomStrategy.ini", "Time Breakout:1",
                 {{"BreakOutType", "0"}, {"EntryType", "1"}, {"Entry", "0.3"}, {"EntryTime", "9:30:00 AM"},
                  {"DelayTime", "00:00:20"}, {"BasePriceType", "4"}, {"BandBreakType", "0"},
                  {"Set Default", "False"}, {"MultipleOrderInSameTrend", "1"}});
         },
         {{"txtTbkEntryPrice", "0.3"}, {"DTPEntryTime", "09:30:00"}, {"chkTbkMultipleOrderInSameTrend", "1"},
          {"optTbkCustom", "chosen"}},
         [](StrategyParametersForm& f) { f.setText("txtTbkEntryPrice", "0.4"); },
         {{"CustomStrategy.ini", "Time Breakout:1",
           {{"BreakOutType", "0"}, {"EntryType", "1"}, {"Entry", "0.4"}, {"EntryTime", "9:30:00 AM"},
            {"DelayTime", "00:00:20"}, {"BasePriceType", "4"}, {"BandBreakType", "0"}, {"Set Default", "False"},
            {"MultipleOrderInSameTrend", "1"}, {"Low Price", "0"}, {"High Price", "0"}, {"Band Price", "0"}}},
          {"Strategy.ini", "Time Breakout", {{"Set Default", "False"}}}},
         [](const ChartWindow& w) {
             EXPECT_DOUBLE_EQ(w.openFire.sOpenFire_EntryVal, 0.4);
             EXPECT_EQ(w.openFire.sOpenFire_EntryType, 1);
             // The ticked box is 1 in the dialog and in the file but -1 in the chart member.
             // Renko's live flag follows the same pattern, so a comparison with 1 on the chart
             // side would fail.
             EXPECT_EQ(w.openFire.sOpenFire_MultipleExOnSameTrend, -1);
         },
         {{"txtTbkEntryPrice", "0.4"}}},
        {"Renko Pro",
         [](Harness& t) {
             auto& f = t;
             // The stored ATR type of 1 is there to be overwritten: after Apply the section is
             // expected to hold 0. The Set Default flag, by contrast, is taken from the file and
             // selects the matching option.
             f.store("Strategy.ini", "Renko Pro", {{"Set Default", "True"}, {"Brick ATR Type", "1"}});
             f.window->renko.RenkoBoxSize = 3;
             f.window->renko.RenkoBrkType = 1;
             f.window->renko.RenkoBrkConfirmCount = 2;
             f.window->renko.RenkoBrkConfirmStopCount = 5;
             f.window->renko.RenkoIsInLive = -1;
         },
         {{"TxtBoxSize", "3"}, {"cboBrickType", "1"}, {"txtBrickConfirmStopCount", "5"},
          {"chkLiveBrickCreation", "1"}, {"optRnkSetDefault", "chosen"}, {"txtBrickPeriod", "1"}},
         [](StrategyParametersForm& f) { f.setText("TxtBoxSize", "4"); },
         {{"Strategy.ini", "Renko Pro",
           {{"Set Default", "True"}, {"Brick Type", "1"}, {"Box Size", "4"}, {"Brick ATR", "0"},
            {"Live Brick Creation", "1"}, {"Brick Confirm Count", "2"}, {"Brick Confirm Stop Count", "5"},
            {"Brick ATR Type", "0"}}}},
         [](const ChartWindow& w) {
             EXPECT_DOUBLE_EQ(w.renko.RenkoBoxSize, 4);
             EXPECT_EQ(w.renko.RenkoBrkType, 1);
             EXPECT_EQ(w.renko.RenkoIsInLive, -1);
         },
         {{"TxtBoxSize", "4"}}},
        {"H/L Breakout",
         [](Harness& t) {
             auto& f = t;
             // Nothing is stored for this case, so the 40 and 20 expected in the boxes can come
             // only from the chart.
             f.window->openFire.sOpenFire_TgtVal = 40;
             f.window->openFire.sOpenFire_SLVal = 20;
         },
         {{"txtHLtarget", "40"}, {"txtHLstoploss", "20"}, {"ChkHLApplyAllcharts", "0"}},
         [](StrategyParametersForm& f) {
             f.setText("txtHLtarget", "45");
             f.setCheckValue("ChkHLApplyAllcharts", 1);
         },
         {{"Strategy.ini", "H/L Breakout",
           {{"Target", "45"}, {"StopLoss", "20"}, {"AllCharts", "1"}, {"Up Color", "65280"}, {"Down Color", "255"}}}},
         [](const ChartWindow& w) {
             EXPECT_DOUBLE_EQ(w.openFire.sOpenFire_TgtVal, 45);
             EXPECT_EQ(w.openFire.sOpenFire_EditPrice, -1);
         },
         {{"txtHLtarget", "45"}}},
        {"PHL Breakout",
         [](Harness& t) {
             auto& f = t;
             f.window->openFire.sOpenFire_ThresholdPoint = 12;
             f.window->openFire.sOpenFire_NoOfTrade = 3;
         },
         {{"txtHLtarget", "12"}, {"txtHLstoploss", "3"}},
         [](StrategyParametersForm& f) {
             // The file keeps the text as typed, 12.6, while the chart member is a whole number
             // and becomes 13. The reopened dialog shows 13, so the chart's value wins over the
             // file's.
             f.setText("txtHLtarget", "12.6");
             f.setCheckValue("ChkHLApplyAllcharts", 1);
         },
         {{"Strategy.ini", "PHL Breakout", {{"Entry Point", "12.6"}, {"NoofTrade", "3"}, {"AllCharts", "1"}}}},
         [](const ChartWindow& w) {
             EXPECT_EQ(w.openFire.sOpenFire_ThresholdPoint, 13);
             EXPECT_EQ(w.openFire.sOpenFire_NoOfTrade, 3);
         },
         {{"txtHLtarget", "13"}}},
        {"Open Fire Strategy",
         [](Harness& t) {
             auto& f = t;
             f.store("Strategy.ini", "Open Fire Strategy", {{"Up Color", "4000"}});
             // The chart's present entry of 7 and target of 30 go to the "Old" boxes. The boxes to
             // be edited start from the values derived from the last close, 5 and 20, so an Apply
             // replaces the 7 with 5 even though the entry was not touched.
             f.window->openFire.sOpenFire_EntryVal = 7;
             f.window->openFire.sOpenFire_TgtVal = 30;
         },
         // Last close 2000 with every type in points: entry 5, target 20, stop loss 5.
         {{"txtEntryPrice", "5"}, {"txtTgtPrice", "20"}, {"txtSLPrice", "5"}, {"txtOldEntryPrice", "7"},
          {"txtOldTgtPrice", "30"}, {"comOpenType", "0"}, {"ComOpenTypeAct", "0"}},
         [](StrategyParametersForm& f) { f.setText("txtTgtPrice", "25"); },
         {{"Strategy.ini", "Open Fire Strategy",
           {{"Entry", "5"}, {"Target", "25"}, {"StopLoss", "5"}, {"OpenType", "0"}, {"EntryType", "0"},
            {"TargetType", "0"}, {"StopLossType", "0"}, {"Up Color", "4000"}, {"Down Color", "255"},
            {"ApplyAllCharts", "0"}}},
          {"Charts.ini", "CHART PROPERTIES", {{"Emboss Open Color", "65535"}}},
          {"Robotic.ini", "TRADE SETTING", {{"Dynamic Target", "0"}, {"Trial Stoploss", "0"}, {"Dynamic Exit", "0"}}},
          {"Robotic.ini", "P/L SETTINGS", {{"PerOrderProfit", "1"}, {"PerOrderRisk", "1"}}}},
         [](const ChartWindow& w) {
             EXPECT_DOUBLE_EQ(w.openFire.sOpenFire_TgtVal, 25);
             EXPECT_DOUBLE_EQ(w.openFire.sOpenFire_EntryVal, 5);
             // The colour was given through the file alone, so 4000 here shows that Apply carries
             // a stored colour on to the chart. The same Apply also writes to the chart and robot
             // files, as the sections listed above require.
             EXPECT_EQ(w.openFire.sOpenFire_BandUpColor, 4000);
         },
         {{"txtOldTgtPrice", "25"}}},
        {"ORG Candle",
         [](Harness& t) {
             t.store("Strategy.ini", "ORG Candle",
                                                   {{"Entry Point", "12"}, {"No Of Trade", "3"}});
         },
         {{"txtORGEntryPoint", "12"}, {"txtORGNoOfTrade", "3"}, {"DTPORGEntryTime", "00:01:00"},
          {"ChkOGRApplyAll", "0"}},
         [](StrategyParametersForm& f) {
             // Typed as 2.5, stored as 2.5, but 2 on the chart. Together with the Supertrend
             // period, where 21.5 becomes 22, this fixes the rounding: a half goes to the even
             // neighbour. Rounding halves up would give 3 here.
             f.setText("txtORGNoOfTrade", "2.5");
             f.setCheckValue("ChkOGRApplyAll", 1);
         },
         {{"Strategy.ini", "ORG Candle",
           {{"Entry Type", "0"}, {"Entry Point", "12"}, {"No Of Trade", "2.5"}, {"Entry Threshold Type", "0"},
            {"Entry Threshold Point", "20"}, {"EntryTime", "00:01:00"}, {"ExitTime", "00:01:00"},
            {"Exit Type", "0"}, {"Set Default", "1"}}}},
         [](const ChartWindow& w) {
             EXPECT_EQ(w.ohol.sOHOL_NoOfTrade, 2);
             EXPECT_DOUBLE_EQ(w.ohol.sOHOL_EntryVal, 12);
         },
         {{"txtORGNoOfTrade", "2"}, {"ChkOGRApplyAll", "1"}}},
        {"Supertrend +",
         [](Harness& t) {
             auto& f = t;
             f.window->indicators.SuperTrendPeriod = 10;
             f.window->indicators.SuperTrendMultiplier = 2;
         },
         {{"txtSuperTrendPeriod", "10"}, {"txtSuperTrendMultiplier", "2"}, {"txtCandlePeriod", "1"}},
         [](StrategyParametersForm& f) {
             // The other half of the rounding rule: 21.5 lies between 21 and 22 and goes to the
             // even 22. Cutting off the fraction would give 21 and fail.
             f.setText("txtSuperTrendPeriod", "21.5");
             f.setCheckValue("ChkApplyAllSupertrend", 1);
         },
         {{"Strategy.ini", "Supertrend +",
           {{"Periods", "21.5"}, {"Multiplier", "2"}, {"MA", "0"}, {"MAPeriods", "50"}, {"AllCharts", "1"}}}},
         [](const ChartWindow& w) {
             EXPECT_EQ(w.indicators.SuperTrendPeriod, 22);
             EXPECT_DOUBLE_EQ(w.indicators.SuperTrendMultiplier, 2);
         },
         {{"txtSuperTrendPeriod", "22"}, {"ChkApplyAllSupertrend", "1"}}},
        {"ZigZag",
         [](Harness& t) {
             // The stored period of 12 must lose to the chart's 7, which this case does not set,
             // while the stored AllCharts flag is shown. Apply without an edit then writes the 7
             // over the 12. The multiplier box of the shared frame holds the deviation, 0.5.
             t.store("Strategy.ini", "ZigZag",
                                                   {{"ZigZag Periods", "12"}, {"AllCharts", "1"}});
         },
         {{"txtSuperTrendPeriod", "7"}, {"txtSuperTrendMultiplier", "0.5"}, {"ChkApplyAllSupertrend", "1"}},
         [](StrategyParametersForm&) {},
         {{"Strategy.ini", "ZigZag", {{"ZigZag Periods", "7"}, {"AllCharts", "1"}}}},
         [](const ChartWindow& w) {
             EXPECT_EQ(w.indicators.ZigZagPeriod, 7);
             EXPECT_DOUBLE_EQ(w.indicators.ZigZagDeviation, 0.5);
         },
         {{"txtSuperTrendPeriod", "7"}}},
        {"EMA",
         [](Harness& t) { t.window->indicators.emaPeriod = 20; },
         {{"txtSMAPeriod", "20"}, {"txtSMAPeriod2", "0"}},
         [](StrategyParametersForm& f) { f.setCheckValue("ChkApplyAllSMA", 1); },
         {{"Strategy.ini", "EMA", {{"Periods", "20"}, {"Periods2", "0"}, {"AllCharts", "1"}}}},
         [](const ChartWindow& w) {
             EXPECT_EQ(w.indicators.emaPeriod, 20);
             EXPECT_EQ(w.indicators.emaPeriod2, 0);
         },
         {{"txtSMAPeriod", "20"}}},
        {"Scalping",
         [](Harness& t) { t.window->scalping.ScalpingType = 1; },
         {{"cboSpScalpingType", "1"}, {"optSpCustom", "chosen"}},
         [](StrategyParametersForm& f) {
             // Changes a list and an option together. The custom option was chosen on loading, and
             // the section must end with Set Default as True, so the option's new state has to
             // reach the file.
             f.setListIndex("cboSpOrderDirections", 2);
             f.setOptionValue("optSpSetDefault", true);
         },
         {{"Strategy.ini", "Scalping", {{"Set Default", "True"}, {"Stock Type", "1"}, {"OrderDirections", "2"}}}},
         [](const ChartWindow& w) {
             EXPECT_EQ(w.scalping.ScalpingType, 1);
             EXPECT_EQ(w.scalping.ScalpingOrderDirections, 2);
         },
         {{"cboSpOrderDirections", "2"}, {"optSpSetDefault", "chosen"}}},
        {"DHL Reverse",
         [](Harness& t) {
             auto& f = t;
             f.store("Strategy.ini", "DHL Reverse",
                     {{"Reverse", "1.5"}, {"Threshold", "0.2"}, {"Target", "2"}, {"SL Increase Qty", "30"},
                      {"Order Directions", "1"}, {"AllCharts", "1"}});
             // Binds the chart to an entry of the trade manager, which the checks below read as
             // entry 1: Apply has to reach that entry as well as the chart.
             f.bindEntry().RobotTradeOn = false;
         },
         {{"txtDHLRReverse", "1.5"}, {"txtDHLRTarget", "2"}, {"cboDHLROrderDirections", "1"},
          {"chkDHLRApplyAll", "1"}},
         [](StrategyParametersForm& f) { f.setText("txtDHLRStopTrading", "150"); },
         {{"Strategy.ini", "DHL Reverse",
           {{"Reverse", "1.5"}, {"Threshold", "0.2"}, {"Target", "2"}, {"SL Increase Qty", "30"},
            {"Order Directions", "1"}, {"AllCharts", "1"}, {"Up Color", "65280"}, {"Down Color", "255"}}}},
         [](const ChartWindow& w) {
             EXPECT_DOUBLE_EQ(w.dhlReverse.DHLRReverse, 1.5);
             // The stop-trading value has no key in the section expected above; it lives on the
             // chart, and the reopened dialog gets its 150 from there.
             EXPECT_DOUBLE_EQ(w.dhlReverse.DHLRStopTrading, 150);
             EXPECT_EQ(w.dhlReverse.DHLRSLOrderDirections, 1);
             const TradeManagerEntry& e = w.services().tradeManager.at(1);
             EXPECT_EQ(e.OrderDirections, 1);
             // The quantity increase came from the file as 30 and was not edited, so this shows
             // that Apply hands loaded values to the entry too.
             EXPECT_EQ(e.SLIncreaseQtyPercent, 30);
         },
         {{"txtDHLRStopTrading", "150"}}},
        {"Option Spreads",
         [](Harness& t) {
             auto& f = t;
             f.store("Strategy.ini", "Option Spreads:1", {{"EntryTime", "9:45:00 AM"}});
             OptionSpreadParams& p = f.window->optionSpreads;
             p.aOptionSpreadsType = 4;
             p.aOptionStrickPrcType = 3;
             p.aOptionStrickPrcPremium = 250;
             p.aOptionOrderDirection = 1;
             p.aOptionSLReversalPoint = 15;
             // The member and the list position differ by one: 5 is expected at position 4 of the
             // pair list, and it must be saved as 5 again. The strategy type has no such shift, 4
             // being shown at position 4.
             p.aOptionSpreadsSubStgy = 5;
         },
         {{"cboOptStrategyType", "4"}, {"cboOptStrategyTypeAct", "4"}, {"txtOptStrategyStrickPrcPremium", "250"},
          {"DTPOptStrategyEntryTime", "09:45:00"}, {"cboOptStrategyPairStgyAct", "4"}},
         [](StrategyParametersForm& f) { f.setText("txtOptStrategySLReversalPoint", "20"); },
         {{"Strategy.ini", "Option Spreads:1",
           {{"StrategyType", "4"}, {"Strick Price Type", "3"}, {"Strick Price Premium", "250"},
            {"Order Directions", "1"}, {"SL Reversal Type", "0"}, {"SL Reversal Point", "20"},
            {"TrailSL Reversal Point", "0"}, {"EntryTime", "9:45:00 AM"}, {"Pair Strategy", "5"},
            {"Mirror/Invert", "0"}, {"ButterflyProAdjType", "0"}, {"ButterflyAdjestment", "0"},
            {"ButterflyProSpreadType", "0"}}}},
         [](const ChartWindow& w) {
             EXPECT_DOUBLE_EQ(w.optionSpreads.aOptionSLReversalPoint, 20);
             EXPECT_EQ(w.optionSpreads.aOptionSpreadsSubStgy, 5);
         },
         {{"txtOptStrategySLReversalPoint", "20"}}},
        {"Swing Reversal",
         [](Harness& t) {
             // Two keys are stored and the rest are left out, so the section expected after Apply
             // also fixes the defaults, such as a last stage of 10. Unlike the pairing test below,
             // this case does not set sSwR_TmLoaded, and the file's values are the ones shown.
             t.store("Strategy.ini", "Swing Reversal",
                                                   {{"Entry Point", "6"}, {"Incrmnt Pattern", "2"}});
         },
         {{"txtSwREntryPoint", "6"}, {"cboSwRIncrmntPattern", "2"}, {"txtSwRSLReversalPoint", "10"}},
         [](StrategyParametersForm& f) { f.setText("txtSwRSLReversalPoint", "12"); },
         {{"Strategy.ini", "Swing Reversal",
           {{"Entry Type", "0"}, {"Strategy Type", "0"}, {"SL Reversal Type", "0"}, {"Order Directions", "0"},
            {"Incrmnt Pattern", "2"}, {"Entry Point", "6"}, {"SL Reversal Point", "12"}, {"Option Spread", "0"},
            {"StrickPrice Mode", "0"}, {"Incrmnt StartStageNo", "1"}, {"Incrmnt MaxStageNo", "10"},
            {"Incrmnt Based Exit StageNo", "15"}, {"Incrmnt Based Exit", "0"}, {"StrickPrice Type", "-"}}}},
         [](const ChartWindow& w) {
             EXPECT_DOUBLE_EQ(w.swingReversal.sSwR_SLReversalVal, 12);
             EXPECT_DOUBLE_EQ(w.swingReversal.sSwR_EntryVal, 6);
             EXPECT_EQ(w.swingReversal.sSwR_IncrmntPattern, 2);
         },
         {{"txtSwRSLReversalPoint", "12"}}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness per case, so that chart members, messages and the open dialog of one frame
        // cannot influence the next.
        Harness t;
        c.given(t);
        CustomStrategyDialog& d = t.open(QString::fromLatin1(c.name));
        for (const auto& [control, value] : c.loaded) EXPECT_EQ(shown(d.form(), control), value) << control;
        c.edit(d.form());
        d.clickButton(d.form().defaultButton);
        // Information messages are allowed. Another icon usually means a refused Apply, so its
        // text is put in the test output, where it explains why the dialog did not close.
        for (const auto& m : t.messages)
            if (m.icon != MessageIcon::Information) ADD_FAILURE() << "warning: " << m.text.toStdString();
        // Option Spreads' default button may be "Pair Strategy"; Apply is the frame's own.
        if (!d.closed()) {
            // Finds the Apply button of the frame that is showing. Skipped when the default button
            // has already closed the dialog, so that Apply does not run twice.
            for (const FrameRow& row : FrameRows())
                if (d.form().visibleFrame() == QLatin1String(row.frame)) d.clickButton(QString::fromLatin1(row.apply));
        }
        EXPECT_TRUE(d.closed());
        EXPECT_TRUE(d.applied());
        for (const auto& [fileName, sectionName, keys] : c.written)
            EXPECT_EQ(t.section(QString::fromLatin1(fileName), QString::fromLatin1(sectionName)), keys)
                << fileName << " [" << sectionName << "]";
        c.members(*t.window);
        // Opening again destroys the first dialog, so `d` must not be used after this. The chart
        // and the files are those the Apply left, which makes this the check that saved values
        // come back.
        CustomStrategyDialog& again = t.open(QString::fromLatin1(c.name));
        for (const auto& [control, value] : c.reopened) EXPECT_EQ(shown(again.form(), control), value) << control;
    }
}

TEST_F(CustomStrategyDialogTest, ATypedValueThatIsNoNumberOrOutOfRangeIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* name;
        const char* box;
        const char* typed;
        const char* field;
    };
    // Covers different ways to be wrong: trailing letters, two decimal points, a fraction where a
    // whole brick count is needed, a negative threshold, and letter O's in place of zeros.
    // 9999999999 is a proper number but exceeds the 32-bit limit of 2147483647.
    const Case cases[] = {
        {"Supertrend +", "txtSuperTrendPeriod", "2x", "Period:"},
        {"Supertrend +", "txtSuperTrendMultiplier", "1.2.3", "Multiplier:"},
        {"SMA +", "txtSMAPeriod2", "abc", "Period -2"},
        {"Renko Pro", "txtBrickConfirmCount", "1.5", "Signal Start Brick"},
        {"DHL Reverse", "txtDHLRThreshold", "-1", "Order Threshold (%)"},
        {"ORG Candle", "txtORGNoOfTrade", "9999999999", "No of Trade"},
        {"Swing Reversal", "txtSwRIncrmntMaxStageNo", "ten", "Incrmnt End"},
        {"Option Spreads", "txtOptStrategyStrickPrcPremium", "3OO", "Strick Price premium"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.box);
        // The cases share one harness, so earlier messages are dropped to make the count of one
        // refer to this case alone. The parameter file is not removed between cases: it must not
        // exist after the last one either.
        messages.clear();
        // Copies taken before the dialog is opened, to compare with after the refused Apply. One
        // member of each stands for its group: the Supertrend period and the Renko confirm count.
        const IndicatorParams indicators = window->indicators;
        const RenkoParams renko = window->renko;
        CustomStrategyDialog& d = open(QString::fromLatin1(c.name));
        d.form().setText(QString::fromLatin1(c.box), QString::fromLatin1(c.typed));
        for (const FrameRow& row : FrameRows())
            if (d.form().visibleFrame() == QLatin1String(row.frame)) d.clickButton(QString::fromLatin1(row.apply));
        // ASSERT, because the lines below read the first message. Exactly one is expected: a
        // refusal names one field and stops there.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.startsWith(QString::fromLatin1(c.field))) << messages[0].text.toStdString();
        // A label that ends in a colon names the field once: "Period:", not "Period::".
        EXPECT_FALSE(messages[0].text.contains(QStringLiteral("::"))) << messages[0].text.toStdString();
        EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
        // The box with the bad value is asked to take the focus, and the dialog stays open so that
        // the value can be corrected.
        EXPECT_EQ(d.form().focusRequest, QString::fromLatin1(c.box));
        EXPECT_FALSE(d.closed());
        EXPECT_EQ(window->indicators.SuperTrendPeriod, indicators.SuperTrendPeriod);
        EXPECT_EQ(window->renko.RenkoBrkConfirmCount, renko.RenkoBrkConfirmCount);
        EXPECT_FALSE(QFileInfo::exists(file("Strategy.ini"))) << "nothing stored";
    }
}

TEST_F(CustomStrategyDialogTest, ASettingsWriteThatFailsIsReportedAndTheChartKeepsItsValues) {
    // With a folder at that path the file cannot be opened for writing, which makes the save fail
    // without depending on file permissions.
    ASSERT_TRUE(QDir().mkpath(file("Strategy.ini")));  // a folder where the file should be
    window->indicators.SuperTrendPeriod = 10;
    window->indicators.SuperTrendMultiplier = 2;
    CustomStrategyDialog& d = open(QStringLiteral("Supertrend +"));
    d.form().setText("txtSuperTrendPeriod", "30");
    d.form().setCheckValue("ChkApplyAllSupertrend", 1);
    d.clickButton("CmdApplySuperTrend");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(messages[0].text.contains("could not be saved")) << messages[0].text.toStdString();
    EXPECT_FALSE(d.closed());
    // Still 10 and not the typed 30: the chart may change only after the settings have been
    // stored, or it would run on values that are gone at the next start.
    EXPECT_EQ(window->indicators.SuperTrendPeriod, 10);

    // The Open Fire frame stores the robot settings too: a failure there changes neither memory
    // nor the chart.
    messages.clear();
    robot.DynamicTargetOn = true;
    CustomStrategyDialog& openFire = open(QStringLiteral("Open Fire Strategy"));
    openFire.clickButton("CmdApplyOpenFire");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("could not be saved"));
    EXPECT_TRUE(robot.DynamicTargetOn);
    // The callback that announces changed robot settings must stay silent too, since its listeners
    // would otherwise act on settings that were not stored.
    EXPECT_EQ(robotSettingsChanges, 0);
}

TEST_F(CustomStrategyDialogTest, AnOpenRobotPositionAsksBeforeItsExitsChange) {
    // The reference is kept because the last part of the test closes the position through it.
    TradeManagerEntry& e = bindEntry();
    e.NetQty = 10;
    e.PositionOpen = true;
    window->openFire.sOpenFire_TgtVal = 40;
    window->openFire.sOpenFire_SLVal = 20;

    // Answered No, the click must leave things as they were: the target stays 40 and the dialog
    // stays open with the 60 still typed in it.
    answer = false;
    CustomStrategyDialog& d = open(QStringLiteral("H/L Breakout"));
    d.form().setText("txtHLtarget", "60");
    d.clickButton("cmdHLapply");
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].contains("ACME"));
    EXPECT_FALSE(d.closed());
    EXPECT_DOUBLE_EQ(window->openFire.sOpenFire_TgtVal, 40);

    // The same dialog is clicked again without retyping, so this also shows that the refused click
    // kept the edit. Now the 60 reaches the chart.
    answer = true;
    d.clickButton("cmdHLapply");
    EXPECT_TRUE(d.closed());
    EXPECT_DOUBLE_EQ(window->openFire.sOpenFire_TgtVal, 60);

    // Unchanged exits, or no open position: no question.
    questions.clear();
    // The position is still open here, but the new dialog loads the 60 just applied and nothing is
    // edited, so there is no change to ask about.
    CustomStrategyDialog& same = open(QStringLiteral("H/L Breakout"));
    same.clickButton("cmdHLapply");
    EXPECT_TRUE(questions.empty());
    // The opposite combination: the target does change, from 60 to 70, but without a position
    // there is nothing to protect and it is applied at once.
    e.NetQty = 0;
    e.PositionOpen = false;
    CustomStrategyDialog& flat = open(QStringLiteral("H/L Breakout"));
    flat.form().setText("txtHLtarget", "70");
    flat.clickButton("cmdHLapply");
    EXPECT_TRUE(questions.empty());
    EXPECT_DOUBLE_EQ(window->openFire.sOpenFire_TgtVal, 70);
}

TEST_F(CustomStrategyDialogTest, WithoutAChartApplyIsRefusedAndTheStoredValuesShow) {
    // With no chart to supply a period, the stored 14 is shown. With a chart open the chart's own
    // value would be shown, as the ZigZag case above expects.
    store("Strategy.ini", "Supertrend +", {{"Periods", "14"}});
    chartOpen = false;
    CustomStrategyDialog& d = open(QStringLiteral("Supertrend +"));
    EXPECT_EQ(d.form().text("txtSuperTrendPeriod"), "14");
    d.clickButton("CmdApplySuperTrend");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("No chart window is active"));
    EXPECT_FALSE(d.closed());
}

TEST_F(CustomStrategyDialogTest, ThePairStrategyButtonOpensTheBaseStrategysFrameInASecondDialog) {
    // Type 5 is one for which the pair button shows and becomes the default button, so Enter opens
    // the pair strategy's dialog and does not apply this one.
    window->optionSpreads.aOptionSpreadsType = 5;
    CustomStrategyDialog& d = open(QStringLiteral("Option Spreads"));
    EXPECT_TRUE(d.form().at("cmdSubStrategy").visible);
    EXPECT_EQ(d.form().defaultButton, "cmdSubStrategy");
    d.form().setListText("cboOptStrategyPairStgyAct", "Super Trend +");
    EXPECT_EQ(d.form().at("cmdSubStrategy").caption, "Super Trend +");
    d.pressEnter();
    // "HTR +" is a pair strategy for which no second dialog is expected. The list checked below
    // must still hold the one name from the Enter before it.
    d.form().setListText("cboOptStrategyPairStgyAct", "HTR +");
    d.clickButton("cmdSubStrategy");
    // The list entry "Super Trend +" is handed over as "Supertrend +", the spelling Form_Types
    // accepts; passed on unchanged it would not match a strategy name.
    EXPECT_EQ(secondDialogs, std::vector<QString>{"Supertrend +"});
    EXPECT_FALSE(d.closed());
}

TEST_F(CustomStrategyDialogTest, CancelEscapeAndAPopupsDeactivationWriteNothing) {
    window->indicators.smaPeriod = 20;
    for (int way = 0; way < 3; ++way) {
        // Built here and not through open(), because the third way needs the second argument of
        // Form_Types to be true: that is the popup whose deactivation closes it.
        CustomStrategyDialog d(services());
        ASSERT_TRUE(d.Form_Types("SMA +", way == 2));
        d.form().setText("txtSMAPeriod", "30");
        if (way == 0) d.clickButton("cmdCancelSMA");
        if (way == 1) d.escape();
        if (way == 2) d.deactivate();
        // Closed and applied are separate results: a caller that looks at closed() alone cannot
        // tell a cancel from an Apply.
        EXPECT_TRUE(d.closed());
        EXPECT_FALSE(d.applied());
        EXPECT_EQ(window->indicators.smaPeriod, 20);
    }
    EXPECT_FALSE(QFileInfo::exists(file("Strategy.ini")));
}

TEST_F(CustomStrategyDialogTest, SwingReversalPairsTheChartWithTheOppositeLegAndCopiesItsSettings) {
    // Entries are reached by their id, so three places are needed for the ids 1 and 2.
    tradeManager.TradeManagerEntries.resize(3);
    for (std::int32_t id : {1, 2}) {
        TradeManagerEntry& e = tradeManager.at(id);
        // The numbers are derived from the id, so the two legs can be told apart below: entry 2
        // has scrip 12 and chart handle 102. The legs share name, exchange and instrument and
        // differ in option type.
        e.ScripID = 10 + id;
        e.TradingSymbol = id == 1 ? "NIFTY 22000 CE" : "NIFTY 22000 PE";
        e.ScripName = "NIFTY";
        e.Exchange = "NFO";
        e.InstName = "OPTIDX";
        e.OptionType = id == 1 ? "CE" : "PE";
        e.ChartStrategyID = 21;
        e.InUse = true;
        e.ChartHwnd = 100 + id;
    }
    window->scrip.TradeManagerID = 1;
    ChartWindowFixture partnerFixture;
    // 102 is the handle given to entry 2 above. Through it the dialog finds the partner's chart;
    // with another number the settings could not be copied there.
    chartsByHandle[102] = partnerFixture.window.get();
    // The values that follow are set on the chart and not in a file; the pattern of 3 among them
    // is what must arrive at the partner.
    window->swingReversal.sSwR_TmLoaded = -1;
    window->swingReversal.sSwR_StrategyType = 1;
    window->swingReversal.sSwR_OrderDirections = 1;
    window->swingReversal.sSwR_OptionSpread = 1;
    window->swingReversal.sSwR_IncrmntPattern = 3;

    CustomStrategyDialog& d = open(QStringLiteral("Swing Reversal"));
    EXPECT_TRUE(d.form().at("FraSwROptionSpread").visible);
    d.form().setListIndex("cboSwRStrickPriceMode", 1);
    // The list offers the opposite leg alone: the chart's own call option must not appear, or it
    // could be paired with itself.
    EXPECT_EQ(d.form().at("cboSwRPairTradingSymbol").entries, QStringList{"NIFTY 22000 PE"});
    d.form().setListText("cboSwRPairTradingSymbol", "NIFTY 22000 PE");
    EXPECT_EQ(d.form().text("txtSwROrderMngrID"), "2");
    d.clickButton("cmdSwRApply");
    ASSERT_TRUE(d.closed());
    const TradeManagerEntry& e = tradeManager.at(1);
    const TradeManagerEntry& p = tradeManager.at(2);
    // The link has to be made from both sides: 1 points to 2 and 2 points back to 1. Code that
    // follows it from either leg would otherwise find no partner.
    EXPECT_TRUE(e.PairOn);
    EXPECT_EQ(e.PairTradeManagerID, 2);
    EXPECT_EQ(e.PairScripID, 12);
    EXPECT_TRUE(p.PairOn);
    EXPECT_EQ(p.PairTradeManagerID, 1);
    EXPECT_EQ(p.IncrementPattern, 3);
    // The pattern must arrive in two places, the partner's entry and the partner's chart, so that
    // both legs work with the same setting.
    EXPECT_EQ(partnerFixture.window->swingReversal.sSwR_IncrmntPattern, 3);
    EXPECT_EQ(window->swingReversal.sSwR_StrickPriceType, "NIFTY 22000 PE");

    // Reset answered No changes nothing; Yes clears both legs' running state.
    window->signal.StockTrend = "BUY";
    // Entry 2 belongs to the partner. Clearing it from this chart's dialog relies on the pairing
    // that the Apply above made, so this part cannot be run without the first.
    tradeManager.at(2).TrendText = "SELL";
    answer = false;
    CustomStrategyDialog& r = open(QStringLiteral("Swing Reversal"));
    r.clickButton("cmdSwrReset");
    EXPECT_EQ(window->signal.StockTrend, "BUY");
    answer = true;
    r.clickButton("cmdSwrReset");
    EXPECT_TRUE(window->signal.StockTrend.isEmpty());
    EXPECT_TRUE(tradeManager.at(2).TrendText.isEmpty());
}

}  // namespace

namespace {

// The trader's Reset of Swing Reversal clears the stop the day's stop-loss hits made and the
// quantity-increase stage they raised; a start again the same day takes back what the day's file
// kept, so the reset is written there too: the robot is not stopped again, nor its next entry sized
// on the stage that was reset.
TEST_F(CustomStrategyDialogTest, SwingReversalsResetHoldsOverAStartAgainTheSameDay) {
    const QDate day(2026, 12, 14);
    const QString kept = temp.path(QStringLiteral("\\Data\\DayHits.txt"));
    // The folder is created first, since the kept file lies in a directory of its own under the
    // temporary root.
    QDir().mkpath(QFileInfo(kept).path());
    tradeManager.DayHitsOfContracts.KeepIn(kept);
    // The resize comes before the reference to entry 1 is taken: resizing a vector can move its
    // elements and leave a reference pointing nowhere.
    tradeManager.TradeManagerEntries.resize(2);
    TradeManagerEntry& e = tradeManager.at(1);
    e.Exchange = "NFO";
    e.Token = 35001;
    e.TradingSymbol = "NIFTY26DECFUT";
    e.InUse = true;
    e.SLHits = 2;
    e.IncrementStage = 2;
    e.TradingStopped = true;
    e.StopCode = StopCodes::StopLossHitLimit;
    // Puts the stopped state into the file first. Without this record the later read would find
    // nothing to take back, and the test would not show that the reset replaced it.
    ASSERT_TRUE(tradeManager.DayHitsOfContracts.Remember(day, e));
    window->scrip.TradeManagerID = 1;
    window->swingReversal.sSwR_TmLoaded = -1;

    answer = true;
    open(QStringLiteral("Swing Reversal")).clickButton("cmdSwrReset");
    // The reset in memory is checked before the file: if it failed here, what the file holds would
    // say nothing about the writing.
    ASSERT_EQ(e.IncrementStage, 0);
    ASSERT_FALSE(e.TradingStopped);

    // A second object on the same file plays the program started again: what it knows of the day
    // has to come from the file, not from the first object's memory.
    DayHits startedAgain;
    startedAgain.KeepIn(kept);
    TradeManagerEntry again;
    // The contract is identified by exchange, token and symbol, so these are copied and the
    // running state is not; what appears in that state afterwards was read back.
    again.Exchange = e.Exchange;
    again.Token = e.Token;
    again.TradingSymbol = e.TradingSymbol;
    startedAgain.TakeBack(day, again);
    EXPECT_EQ(again.IncrementStage, 0);
    EXPECT_FALSE(again.TradingStopped);
    EXPECT_EQ(again.StopCode, StopCodes::None);
    EXPECT_EQ(again.SLHits, 2);  // the hits themselves stay the day's
}

}  // namespace
