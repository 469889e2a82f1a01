/*
 * Checks that strategy parameters travel correctly between a dialog's controls and the ini files
 * in the settings folder, in both directions. GetCustomStrategy fills the controls from the
 * section a strategy name selects, and SetCustomStrategy writes the controls back to it. A fake
 * dialog keeps the control values in memory and throws BasicError for values a control refuses,
 * which drives some of the error paths. Each test runs in a temporary root of its own and judges
 * the outcome by the stored ini text, the values the fake shows and the lines in the error log.
 */
#include "settings_store/StrategyParameterFiles.h"

#include "base/ClsErrorLogs.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "settings_store/SettingsStore.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace zentor;

namespace {

// The dialog's controls as the real dialog behaves towards code: lists refuse positions outside
// their entries and texts that are no entry, check boxes refuse states other than 0 to 2. A name
// that is not a control, or a control used as another kind, fails the test.
class FakeStrategyDialog final : public StrategyParameterControls {
public:
    // One record serves all kinds of control; the kind decides which of the fields counts. Lists
    // and check boxes share index, option buttons use chosen, and both time kinds use time.
    struct Control {
        StrategyControlKind kind;
        QStringList entries;
        int index = -1;  // list position or check state
        bool chosen = false;
        QString text;
        dt::OleDate time = 0.0;
        std::int32_t color = 0;
        // Kept apart from color: nothing in the fake copies it over, so a picker shows its default
        // only if the code under test asks for it and sets it.
        std::int32_t defaultColor = 16777215;
    };

    // The controls come from the same table the production code publishes, so a name missing there
    // is unknown here too. Check boxes start at 0, because the -1 that means "nothing selected" in
    // a list is no state of a check box.
    FakeStrategyDialog() {
        for (const StrategyControl& c : StrategyParameterDialogControls()) {
            controls_[c.name] = {c.kind, c.entries};
            if (c.kind == StrategyControlKind::CheckBox) controls_[c.name].index = 0;
        }
        // The lists the dialog fills itself.
        controls_["cboOptStrategButterflyProAdjType"].entries = {"Adjust 1", "Adjust 2", "Adjust 3"};
        // Three entries make 2 the highest position, which is FINNIFTY. The tests rely on this
        // order, and on SENSEX not being among them.
        controls_["cboSwRPairTradingSymbol"].entries = {"NIFTY", "BANKNIFTY", "FINNIFTY"};
        // The three pickers get different defaults, so that a mix-up between them shows in the
        // test of the defaults.
        controls_["cPickerUp"].defaultColor = 49152;
        controls_["cPickerDown"].defaultColor = 255;
        controls_["cPickerOpenLine"].defaultColor = 65535;
    }

    // Looks a control up and checks that it is used as one of the given kinds. ADD_FAILURE marks
    // the test as failed but does not leave the function, so an unknown name goes on to
    // operator[], which inserts an empty control and gives the caller a valid reference.
    Control& at(const QString& name, std::initializer_list<StrategyControlKind> kinds) {
        const auto it = controls_.find(name);
        if (it == controls_.end()) ADD_FAILURE() << "no control " << name.toStdString();
        Control& c = controls_[name];
        if (std::find(kinds.begin(), kinds.end(), c.kind) == kinds.end())
            ADD_FAILURE() << name.toStdString() << " used as another kind";
        return c;
    }
    // Lets the const getters share the checks above. The cast is sound as long as no dialog object
    // is itself declared const, since the other overload may insert into the map.
    const Control& at(const QString& name, std::initializer_list<StrategyControlKind> kinds) const {
        return const_cast<FakeStrategyDialog*>(this)->at(name, kinds);
    }

    // Both list kinds can be used by position and by text. Being static, the initializer_list
    // keeps its backing array alive for the whole run.
    static constexpr auto kList = {StrategyControlKind::List, StrategyControlKind::ListByText};

    int listIndex(const QString& n) const override { return at(n, kList).index; }
    void setListIndex(const QString& n, int index) override {
        Control& c = at(n, kList);
        // Position -1 is accepted and clears the selection, so three entries allow -1 to 2. The
        // check comes before the assignment: a refused position leaves the old one in place.
        if (index < -1 || index >= c.entries.size()) throw BasicError(380, "Invalid property value");
        c.index = index;
    }
    QString listText(const QString& n) const override {
        const Control& c = at(n, kList);
        // Without a selection there is no entry to index, so the text is a null string.
        return c.index < 0 ? QString() : c.entries[c.index];
    }
    void setListText(const QString& n, const QString& text) override {
        Control& c = at(n, kList);
        // The match is exact and case-sensitive, and the selection stays as it was when the text
        // is not an entry.
        const auto i = c.entries.indexOf(text);
        if (i < 0) throw BasicError(383, "'Text' property is read-only");
        c.index = static_cast<int>(i);
    }
    int checkValue(const QString& n) const override { return at(n, {StrategyControlKind::CheckBox}).index; }
    void setCheckValue(const QString& n, int value) override {
        // All three states are valid: the round trip below stores 2 for
        // chkTbkMultipleOrderInSameTrend.
        if (value < 0 || value > 2) throw BasicError(380, "Invalid property value");
        at(n, {StrategyControlKind::CheckBox}).index = value;
    }
    bool optionValue(const QString& n) const override { return at(n, {StrategyControlKind::Option}).chosen; }
    // Changes the named button alone. Other option buttons are not cleared, so a test must set
    // each one it depends on.
    void setOptionValue(const QString& n, bool chosen) override {
        at(n, {StrategyControlKind::Option}).chosen = chosen;
    }
    QString text(const QString& n) const override { return at(n, {StrategyControlKind::TextBox}).text; }
    void setText(const QString& n, const QString& text) override {
        at(n, {StrategyControlKind::TextBox}).text = text;
    }
    dt::OleDate time(const QString& n) const override { return at(n, kTimes).time; }
    void setTime(const QString& n, dt::OleDate value) override { at(n, kTimes).time = value; }
    std::int32_t color(const QString& n) const override { return at(n, {StrategyControlKind::Colour}).color; }
    std::int32_t defaultColor(const QString& n) const override {
        return at(n, {StrategyControlKind::Colour}).defaultColor;
    }
    void setColor(const QString& n, std::int32_t value) override {
        at(n, {StrategyControlKind::Colour}).color = value;
    }

    // Test-side access: every value of a control as one comparable text.
    std::string show(const QString& n) const {
        // Uses the map's own at(), which throws std::out_of_range for an unknown name instead of
        // inserting a control as the checked lookup does.
        const Control& c = controls_.at(n);
        switch (c.kind) {
            case StrategyControlKind::List:
            case StrategyControlKind::ListByText:
            case StrategyControlKind::CheckBox:
                return std::to_string(c.index);
            case StrategyControlKind::Option:
                return c.chosen ? "chosen" : "clear";
            case StrategyControlKind::TextBox:
                return c.text.toStdString();
            case StrategyControlKind::ClockTime:
            case StrategyControlKind::Duration:
                // Times are shown as hh:mm:ss for both kinds, whatever form the file uses: a clock
                // time stored as "9:20:00 AM" is compared here as "09:20:00".
                return dt::formatTime(c.time).toStdString();
            case StrategyControlKind::Colour:
                return std::to_string(c.color);
        }
        // Reached only if kind holds a value that no case names.
        return {};
    }
    // Gives direct access to the records, past the range and entry checks of the setters. Tests
    // use it to prepare states and must keep to valid list positions themselves, because listText
    // indexes the entries with whatever is stored.
    std::map<QString, Control>& controls() { return controls_; }

private:
    // Used further up already, which is allowed because member function bodies are compiled as if
    // the class were complete.
    static constexpr auto kTimes = {StrategyControlKind::ClockTime, StrategyControlKind::Duration};
    std::map<QString, Control> controls_;
};

// GoogleTest builds a new fixture for each test, so files, log and dialog start afresh. The
// helpers stored and store go straight to the ini file, past the code under test, while read and
// save go through it; a test can thus check one side without trusting the other.
class StrategyParameterFilesTest : public ::testing::Test {
protected:
    QString file(const char* name) const { return tmp_.path(QStringLiteral("\\settings\\") + name); }
    // Opens the file anew at each call and so sees what the last save left on disk. The text
    // "<missing>" tells an absent key from one that is stored with an empty value.
    QString stored(const char* fileName, const QString& section, const char* key) const {
        return IniFile(file(fileName)).value(section, QString::fromLatin1(key)).value_or("<missing>");
    }
    // Returns nothing because the ASSERT macros need a void function. A failed write fails the
    // test but leaves only this helper, not the test that called it.
    void store(const char* fileName, const QString& section, const char* key, const QString& value) {
        ASSERT_TRUE(IniFile(file(fileName)).write(section, QString::fromLatin1(key), value));
    }
    QString errorLog() const {
        return QString::fromLatin1(test::TempRoot::readAll(tmp_.path("\\Logs\\Error.txt")));
    }
    void read(const QString& name) { GetCustomStrategy(settings_, name, dialog_); }
    StrategySaveResult save(const QString& name) { return SetCustomStrategy(settings_, name, dialog_); }

    // Must stay the first member: the error log and the settings store are built from its root,
    // and members are destroyed in reverse order, so the folder outlives both.
    test::TempRoot tmp_;
    ManualClock clock_;
    ClsErrorLogs logs_{tmp_.root().root()};
    SettingsStore settings_{tmp_.root(), clock_, logs_};
    FakeStrategyDialog dialog_;
};

using Expected = std::vector<std::pair<const char*, const char*>>;

TEST_F(StrategyParameterFilesTest, WithoutFilesEveryFrameShowsItsDefaults) {
    // Several strategies share controls but not defaults: txtSuperTrendPeriod is expected to be
    // 21, 7, 12 or 10 depending on the name. An expected "0" for a list proves that the list was
    // set, since lists start at -1 in the fake; for a check box it equals the start value.
    const std::vector<std::pair<const char*, Expected>> cases = {
        {"Supertrend +",
         {{"txtSuperTrendPeriod", "21"},
          {"txtSuperTrendMultiplier", "3"},
          {"chkSuperTrendMA", "0"},
          {"txtSuperTrendMAPeriod", "50"},
          {"ChkApplyAllSupertrend", "0"}}},
        {"Time Breakout",
         {{"ComTbkBreakOutType", "0"},
          {"ComTbkEntryType", "1"},
          {"txtTbkEntryPrice", "0.05"},
          {"DTPEntryTime", "09:20:00"},
          {"DTPDelayTime", "00:00:15"},
          {"ComTbkBasePriceType", "4"},
          {"ComTbkBandBreakType", "0"},
          {"optTbkSetDefault", "clear"},
          {"txtTbkLowPrice", "0"},
          {"chkTbkBandPrice", "0"}}},
        {"Open Fire Strategy",
         {{"txtEntryPrice", "10"},
          {"txtSLPrice", "25"},
          {"comOpenType", "0"},
          {"cPickerUp", "49152"},
          {"cPickerDown", "255"},
          {"cPickerOpenLine", "65535"},
          {"ChkApplyAllcharts", "0"}}},
        {"HalfTrend +", {{"txtSuperTrendPeriod", "7"}, {"txtSuperTrendMultiplier", "7"}}},
        {"ZigZag", {{"txtSuperTrendPeriod", "12"}}},
        {"ADX +", {{"txtSuperTrendPeriod", "10"}}},
        {"EMA", {{"txtSMAPeriod", "50"}, {"txtSMAPeriod2", "200"}, {"ChkApplyAllSMA", "0"}}},
        {"DHL Reverse",
         {{"txtDHLRThreshold", "0.1"},
          {"txtDHLRTarget", "1.25"},
          {"cboDHLROrderDirections", "0"},
          {"chkDHLRApplyAll", "0"}}},
        {"ORG Candle", {{"DTPORGEntryTime", "00:01:00"}, {"txtORGNoOfTrade", "5"}, {"ChkOGRApplyAll", "0"}}},
        {"Option Spreads:77",
         {{"cboOptStrategyStrickPrcType", "1"},
          {"txtOptStrategySLReversalPoint", "15"},
          {"DTPOptStrategyEntryTime", "09:16:00"},
          {"cboOptStrategySpreadType", "0"}}},
        {"Swing Reversal",
         {{"txtSwREntryPoint", "5"},
          {"txtSwRIncrmntBasedExitStageNo", "15"},
          {"cboSwRPairTradingSymbol", "-1"}}},
    };
    for (const auto& [name, expected] : cases) {
        // A new dialog for each case, so that a value filled in by the previous strategy cannot
        // pass for a default of this one.
        dialog_ = FakeStrategyDialog();
        read(QString::fromLatin1(name));
        for (const auto& [control, value] : expected)
            EXPECT_EQ(dialog_.show(QString::fromLatin1(control)), value) << name << " " << control;
    }
    // A missing file counts as "no values stored", not as an error, and reading must not create
    // it.
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    EXPECT_FALSE(QFile::exists(file("Strategy.ini")));
}

// Every frame that is read back: its controls set to values other than the defaults, saved, and
// read into a fresh dialog, come back the same.
TEST_F(StrategyParameterFilesTest, EveryReadableFrameComesBackAsSaved) {
    // Values that differ from the defaults make a lost key visible, because the default would come
    // back instead. Some values also open a gate: cboOptStrategyType must be 1 for the
    // txtOptionsType boxes to be stored, and cboSwRStrickPriceMode must be 1 for the pair symbol.
    // The negative colour checks that the sign survives the trip through text.
    const std::vector<std::pair<const char*, Expected>> cases = {
        {"Time Breakout:1234",
         {{"ComTbkBreakOutType", "11"},
          {"ComTbkEntryType", "2"},
          {"txtTbkEntryPrice", "1.5"},
          {"DTPEntryTime", "14:05:00"},
          {"DTPDelayTime", "00:02:30"},
          {"ComTbkBasePriceType", "5"},
          {"ComTbkBandBreakType", "1"},
          {"chkTbkMultipleOrderInSameTrend", "2"},
          {"txtTbkLowPrice", "101.25"},
          {"txtTbkHighPrice", "108.5"},
          {"chkTbkBandPrice", "1"}}},
        {"Supertrend +",
         {{"txtSuperTrendPeriod", "10"},
          {"txtSuperTrendMultiplier", "2.5"},
          {"chkSuperTrendMA", "1"},
          {"txtSuperTrendMAPeriod", "20"},
          {"ChkApplyAllSupertrend", "1"}}},
        {"ADX +", {{"txtSuperTrendPeriod", "18"}, {"ChkApplyAllSupertrend", "1"}}},
        {"SMA +", {{"txtSMAPeriod", "9"}, {"txtSMAPeriod2", "21"}, {"ChkApplyAllSMA", "1"}}},
        {"Open Fire Strategy",
         {{"txtEntryPrice", "12.5"},
          {"txtTgtPrice", "40"},
          {"txtSLPrice", "15"},
          {"comOpenType", "4"},
          {"ComEntryType", "1"},
          {"ComTgtType", "1"},
          {"ComSlType", "1"},
          {"cPickerUp", "123"},
          {"cPickerDown", "-2147483643"},
          {"cPickerOpenLine", "16711680"},
          {"ChkApplyAllcharts", "1"}}},
        {"Renko Pro",
         {{"cboBrickType", "2"},
          {"TxtBoxSize", "2.5"},
          {"chkBrickATR", "0"},
          {"chkLiveBrickCreation", "0"},
          {"txtBrickConfirmCount", "2"},
          {"txtBrickConfirmStopCount", "6"},
          {"cboBrickATRType", "1"}}},
        {"Scalping", {{"cboSpScalpingType", "2"}, {"cboSpOrderDirections", "1"}}},
        {"DHL Reverse",
         {{"txtDHLRReverse", "2"},
          {"txtDHLRThreshold", "0.2"},
          {"txtDHLRTarget", "3"},
          {"txtDHLRSLIncreaseQtyPrc", "50"},
          {"cboDHLROrderDirections", "2"},
          {"chkDHLRApplyAll", "1"}}},
        {"ORG Candle",
         {{"cboORGEntryType", "1"},
          {"txtORGEntryPoint", "7"},
          {"txtORGNoOfTrade", "3"},
          {"cboORGEntryThresholdType", "1"},
          {"txtORGEntryThresholdPoint", "30"},
          {"DTPORGEntryTime", "00:02:00"},
          {"DTPORGExitTime", "00:00:45"},
          {"cboORGExitType", "1"},
          {"ChkOGRApplyAll", "1"}}},
        {"Option Spreads:1234",
         {{"cboOptStrategyType", "1"},
          {"cboOptStrategyStrickPrcType", "3"},
          {"txtOptStrategyStrickPrcPremium", "250"},
          {"cboOptStrategyOrdDirection", "1"},
          {"cboOptStrategySLReversalType", "2"},
          {"txtOptStrategySLReversalPoint", "20"},
          {"chkOptStrategyTrailSLReversalPoint", "1"},
          {"DTPOptStrategyEntryTime", "10:30:00"},
          {"cboOptStrategyPairStgy", "13"},
          {"chkOptionsMirrorInvert", "1"},
          {"cboOptStrategButterflyProAdjType", "2"},
          {"chkOptStrategyAdjestment", "1"},
          {"cboOptStrategySpreadType", "1"},
          {"txtOptionsType(1)", "70"},
          {"txtOptionsType(2)", "120"},
          {"txtOptionsType(4)", "30"}}},
        {"Swing Reversal",
         {{"cboSwREntryType", "1"},
          {"cboSwRStrategyType", "2"},
          {"cboSwRSLReversalType", "1"},
          {"cboSwROrderDirections", "2"},
          {"cboSwRIncrmntPattern", "6"},
          {"txtSwREntryPoint", "8"},
          {"txtSwRSLReversalPoint", "12"},
          {"chkSwROptionSpread", "1"},
          {"cboSwRStrickPriceMode", "1"},
          {"txtSwRIncrmntStartStageNo", "2"},
          {"txtSwRIncrmntMaxStageNo", "9"},
          {"txtSwRIncrmntBasedExitStageNo", "14"},
          {"chkSwRIncrmntBasedExit", "1"},
          {"cboSwRPairTradingSymbol", "1"}}},
    };
    for (const auto& [name, values] : cases) {
        FakeStrategyDialog saved;
        for (const auto& [control, value] : values) {
            // Here at() is the map's, so a misspelt control name in the table above throws instead
            // of adding a control.
            FakeStrategyDialog::Control& c = saved.controls().at(QString::fromLatin1(control));
            const QString v = QString::fromLatin1(value);
            switch (c.kind) {
                case StrategyControlKind::TextBox:
                    c.text = v;
                    break;
                case StrategyControlKind::ClockTime:
                case StrategyControlKind::Duration:
                    // The optional is dereferenced unchecked, so the time texts in the table must
                    // be ones parseTime accepts.
                    c.time = *dt::parseTime(v);
                    break;
                case StrategyControlKind::Colour:
                    c.color = v.toInt();
                    break;
                // Meant for lists and check boxes. An option button would land here too, with
                // chosen left as it was, so the table must not list option buttons.
                default:
                    c.index = v.toInt();
            }
        }
        // Renko's keys are taken only from a section saved for all charts.
        if (QLatin1String(name) == QLatin1String("Renko Pro"))
            store("Strategy.ini", "Renko Pro", "Set Default", "True");

        EXPECT_TRUE(SetCustomStrategy(settings_, QString::fromLatin1(name), saved).ok()) << name;
        // The values were saved from another dialog object; with a fresh one here, they can only
        // have come through the file.
        dialog_ = FakeStrategyDialog();
        read(QString::fromLatin1(name));
        for (const auto& [control, value] : values)
            EXPECT_EQ(dialog_.show(QString::fromLatin1(control)), value) << name << " " << control;
    }
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

// Pins the exact texts in the file, which a round trip alone cannot do: a change of format made on
// both the writing and the reading side would pass there.
TEST_F(StrategyParameterFilesTest, StoredTextsTakeTheFormsTheStrategiesRead) {
    // A reference to the map inside dialog_, so later changes through c are seen by the next save
    // or read.
    auto& c = dialog_.controls();
    c.at("optTbkSetDefault").chosen = true;
    c.at("DTPEntryTime").time = *dt::parseTime(u"9:20");
    c.at("DTPDelayTime").time = *dt::parseTime(u"0:00:15");
    c.at("txtTbkEntryPrice").text = "1.50";
    ASSERT_TRUE(save("Time Breakout").ok());
    EXPECT_EQ(stored("Strategy.ini", "Time Breakout", "Set Default"), "True");
    // A clock time is stored in twelve-hour form with AM or PM and no leading zero, while a
    // duration, checked in the next line, is stored as hh:mm:ss.
    EXPECT_EQ(stored("Strategy.ini", "Time Breakout", "EntryTime"), "9:20:00 AM");
    EXPECT_EQ(stored("Strategy.ini", "Time Breakout", "DelayTime"), "00:00:15");
    EXPECT_EQ(stored("Strategy.ini", "Time Breakout", "Entry"), "1.50");  // as typed
    // Nothing was selected in this list, and the position -1 is stored as it stands.
    EXPECT_EQ(stored("Strategy.ini", "Time Breakout", "BreakOutType"), "-1");
    // The section without a chart number now holds "Set Default" as "True", which makes the common
    // section count.
    EXPECT_TRUE(TimeBreakoutUsesCommonSection(settings_));

    // The keys written as numbers take the leading number in its shortest form.
    c.at("TxtBoxSize").text = "1.00";
    c.at("txtBrickConfirmCount").text = "3 bricks";
    // A text without a leading number is stored as 0, not refused; "3 bricks" above gives 3.
    c.at("txtBrickConfirmStopCount").text = "many";
    // Type 1 opens the gate for the Butterfly keys; with another type the "60.50" set next would
    // not be stored.
    c.at("cboOptStrategyType").index = 1;
    c.at("txtOptionsType(1)").text = "60.50";
    ASSERT_TRUE(save("Renko Pro").ok());
    ASSERT_TRUE(save(OptionSpreadsChartStrategyName(1234)).ok());
    EXPECT_EQ(stored("Strategy.ini", "Renko Pro", "Box Size"), "1");
    EXPECT_EQ(stored("Strategy.ini", "Renko Pro", "Brick Confirm Count"), "3");
    EXPECT_EQ(stored("Strategy.ini", "Renko Pro", "Brick Confirm Stop Count"), "0");
    EXPECT_EQ(stored("Strategy.ini", "Renko Pro", "Set Default"), "<missing>");  // its Apply button's
    EXPECT_EQ(stored("Strategy.ini", "Option Spreads:1234", "Butterfly ShortPrc"), "60.5");

    // The breakout frames: fixed colours for H/L and G/R, none for PHL.
    c.at("txtHLtarget").text = "40";
    for (const char* name : {"H/L Breakout", "G/R Breakout", "PHL Breakout"})
        ASSERT_TRUE(save(QString::fromLatin1(name)).ok()) << name;
    // The one box txtHLtarget feeds all three strategies, but under different keys: "Target" for
    // these two and "Entry Point" for PHL.
    for (const char* section : {"H/L Breakout", "G/R Breakout"}) {
        EXPECT_EQ(stored("Strategy.ini", section, "Target"), "40");
        EXPECT_EQ(stored("Strategy.ini", section, "Up Color"), "65280");
        EXPECT_EQ(stored("Strategy.ini", section, "Down Color"), "255");
    }
    EXPECT_EQ(stored("Strategy.ini", "PHL Breakout", "Entry Point"), "40");
    EXPECT_EQ(stored("Strategy.ini", "PHL Breakout", "Up Color"), "<missing>");

    // The breakout frames are never filled from the file.
    c.at("txtHLtarget").text = "unchanged";
    // The section holds "40" from the save above, so a read that filled the box would show up as
    // "40".
    read("H/L Breakout");
    EXPECT_EQ(dialog_.show("txtHLtarget"), "unchanged");
}

TEST_F(StrategyParameterFilesTest, NamesChooseFileAndSectionExactly) {
    dialog_.controls().at("ComTbkBreakOutType").index = 3;
    dialog_.controls().at("cboOptStrategyType").index = 2;
    // The two names with chart numbers go to different files: Time Breakout to CustomStrategy.ini,
    // Option Spreads to Strategy.ini. The expectations below check both the place used and, for
    // Time Breakout, that the other file has no such section.
    ASSERT_TRUE(save(TimeBreakoutChartStrategyName(1234)).ok());
    ASSERT_TRUE(save(OptionSpreadsChartStrategyName(1234)).ok());
    EXPECT_EQ(TimeBreakoutChartStrategyName(1234), "Time Breakout:1234");
    EXPECT_EQ(stored("CustomStrategy.ini", "Time Breakout:1234", "BreakOutType"), "3");
    EXPECT_EQ(stored("CustomStrategy.ini", "Time Breakout:1234", "Set Default"), "False");
    EXPECT_EQ(stored("Strategy.ini", "Option Spreads:1234", "StrategyType"), "2");
    EXPECT_EQ(stored("Strategy.ini", "Time Breakout:1234", "BreakOutType"), "<missing>");
    // Only a chart's section was saved, with "Set Default" as "False", and that does not switch
    // the common section on.
    EXPECT_FALSE(TimeBreakoutUsesCommonSection(settings_));

    // Names that are none of the strategies' do nothing, on either side.
    const QByteArray strategyIni = test::TempRoot::readAll(file("Strategy.ini"));
    // The names are near misses: one lacks the colon and chart number, one differs in case only,
    // one lacks the " +". Matching must therefore be exact and not by prefix.
    for (const char* name : {"Option Spreads", "time breakout", "Supertrend", "", "DEFAULT STRATRGY"}) {
        dialog_ = FakeStrategyDialog();
        dialog_.controls().at("txtSuperTrendPeriod").text = "kept";
        read(QString::fromLatin1(name));
        EXPECT_EQ(dialog_.show("ComTbkBreakOutType"), "-1") << name;
        EXPECT_EQ(dialog_.show("txtSuperTrendPeriod"), "kept") << name;
        // Saving under an unknown name is reported as a success although nothing is stored, so
        // ok() alone does not prove that a section was written.
        EXPECT_TRUE(save(QString::fromLatin1(name)).ok()) << name;
    }
    // Comparing the whole file byte by byte also catches a section added under one of the unknown
    // names.
    EXPECT_EQ(test::TempRoot::readAll(file("Strategy.ini")), strategyIni);
}

TEST_F(StrategyParameterFilesTest, NumAndTextReadingsTakeStoredTextsDifferently) {
    // "Periods" is read as a number, Open Fire's "Entry" as text for the box to take as it stands.
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"12abc", "12", "12abc"}, {"abc", "0", "abc"}, {"", "0", ""}, {" 2.50", "2.5", "2.50"}};
    // The same text goes under both keys, so a difference in the result comes from the way of
    // reading. For " 2.50" the number reading gives 2.5, while the text reading drops the leading
    // blank but keeps the final zero.
    for (const auto& [storedText, asNumber, asText] : cases) {
        store("Strategy.ini", "Supertrend +", "Periods", QString::fromLatin1(storedText));
        store("Strategy.ini", "Open Fire Strategy", "Entry", QString::fromLatin1(storedText));
        read("Supertrend +");
        read("Open Fire Strategy");
        EXPECT_EQ(dialog_.show("txtSuperTrendPeriod"), asNumber) << storedText;
        EXPECT_EQ(dialog_.show("txtEntryPrice"), QString::fromLatin1(asText).trimmed().toStdString())
            << storedText;
    }
    // Even "abc" under a key read as a number gives 0 without a log line. Other keys are stricter:
    // "first" under "Entry Type" of ORG Candle raises error 13 in a later test.
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

// Some keys count only while another value permits it. Each part first shows the gate closed, with
// the control or the stored key left alone, and then open.
TEST_F(StrategyParameterFilesTest, GatesDecideWhatIsReadAndWritten) {
    auto& c = dialog_.controls();

    // Renko: a section not saved for all charts changes only the option.
    store("Strategy.ini", "Renko Pro", "Set Default", "False");
    store("Strategy.ini", "Renko Pro", "Brick Type", "2");
    // Differs from the 2 in the file, so the list shows whether "Brick Type" was taken.
    c.at("cboBrickType").index = 1;
    c.at("optRnkSetDefault").chosen = true;
    read("Renko Pro");
    // The option button follows the file even though the rest of the section is skipped.
    EXPECT_EQ(dialog_.show("optRnkSetDefault"), "clear");
    EXPECT_EQ(dialog_.show("cboBrickType"), "1");
    store("Strategy.ini", "Renko Pro", "Set Default", "True");
    read("Renko Pro");
    EXPECT_EQ(dialog_.show("cboBrickType"), "2");

    // Option Spreads: the Butterfly keys are kept while another spread type is saved.
    c.at("cboOptStrategyType").index = 1;
    c.at("txtOptionsType(2)").text = "115";
    ASSERT_TRUE(save("Option Spreads:9").ok());
    c.at("cboOptStrategyType").index = 2;
    // Would replace the stored "115" if the second save wrote the Butterfly keys, and would be
    // replaced by it if the read below took them.
    c.at("txtOptionsType(2)").text = "Automatic";
    ASSERT_TRUE(save("Option Spreads:9").ok());
    EXPECT_EQ(stored("Strategy.ini", "Option Spreads:9", "Butterfly LongPrc"), "115");
    read("Option Spreads:9");
    EXPECT_EQ(dialog_.show("txtOptionsType(2)"), "Automatic");
    // Only the type is changed, directly in the file. When the next read shows 115, that value
    // must have stayed there through the save with type 2.
    store("Strategy.ini", "Option Spreads:9", "StrategyType", "1");
    read("Option Spreads:9");
    EXPECT_EQ(dialog_.show("txtOptionsType(2)"), "115");

    // Swing Reversal: the pair symbol counts only in automatic strike mode.
    c.at("cboSwRStrickPriceMode").index = 0;
    c.at("cboSwRPairTradingSymbol").index = 2;
    ASSERT_TRUE(save("Swing Reversal").ok());
    // Outside automatic mode a "-" is written in place of the symbol. It is no entry of the list,
    // so reading must skip the key in this mode; setting it by text would raise error 383.
    EXPECT_EQ(stored("Strategy.ini", "Swing Reversal", "StrickPrice Type"), "-");
    read("Swing Reversal");
    EXPECT_EQ(dialog_.show("cboSwRPairTradingSymbol"), "2");  // untouched
    c.at("cboSwRStrickPriceMode").index = 1;
    ASSERT_TRUE(save("Swing Reversal").ok());
    EXPECT_EQ(stored("Strategy.ini", "Swing Reversal", "StrickPrice Type"), "FINNIFTY");
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

TEST_F(StrategyParameterFilesTest, AValueAControlRefusesStopsTheFillingWithOneErrorLine) {
    const std::vector<std::tuple<const char*, const char*, const char*, const char*>> cases = {
        // strategy, key, stored value, error number
        {"Time Breakout", "BreakOutType", "15", "380"},
        {"Time Breakout", "EntryTime", "half past nine", "13"},
        {"ORG Candle", "Entry Type", "first", "13"},
        {"Swing Reversal", "StrickPrice Type", "SENSEX", "383"},
    };
    // Each case has its own root and log, so that exactly one bad value is stored and exactly one
    // log line can be expected.
    for (const auto& [strategy, key, value, number] : cases) {
        const test::TempRoot tmp;
        ClsErrorLogs logs{tmp.root().root()};
        const SettingsStore settings{tmp.root(), clock_, logs};
        const QString strategyFile = tmp.path("\\settings\\Strategy.ini");
        ASSERT_TRUE(IniFile(strategyFile).write(strategy, key, value));
        // Needed only by the Swing Reversal case, where the pair symbol is not looked at unless
        // the mode is 1. The other cases do not read that section.
        ASSERT_TRUE(IniFile(strategyFile).write("Swing Reversal", "StrickPrice Mode", "1"));
        FakeStrategyDialog dialog;
        // Marker values: if the filling went on past the refused key, these controls would be
        // overwritten with their defaults.
        dialog.controls().at("ComTbkBasePriceType").index = 2;  // a later key of Time Breakout
        dialog.controls().at("txtORGNoOfTrade").text = "9";     // a later key of ORG Candle
        // The error must be handled inside the call. A BasicError that escaped would fail the test
        // before the log is examined.
        GetCustomStrategy(settings, strategy, dialog);

        // The log line ends with a line break, and SkipEmptyParts drops the empty piece after it,
        // which would otherwise count as a second line.
        const QStringList lines = QString::fromLatin1(test::TempRoot::readAll(tmp.path("\\Logs\\Error.txt")))
                                      .split("\r\n", Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << key;
        EXPECT_TRUE(lines[0].contains(
            QStringLiteral(": Module name: Settings->GetCustomStrategy()ErrNumber: ") + number + " -> "))
            << lines[0].toStdString();
        if (QLatin1String(strategy) == QLatin1String("Time Breakout")) {
            // The order of reading matters here: BreakOutType, then Entry, then EntryTime, then
            // the base price type. A refused EntryTime leaves the entry price already at its
            // default of 0.05, while a refused BreakOutType leaves that box empty.
            EXPECT_EQ(dialog.show("ComTbkBasePriceType"), "2") << key;  // not reached
            // The keys before the refused one are set.
            EXPECT_EQ(dialog.show("txtTbkEntryPrice"), QLatin1String(key) == "EntryTime" ? "0.05" : "")
                << key;
        }
        if (QLatin1String(strategy) == QLatin1String("ORG Candle")) {
            EXPECT_EQ(dialog.show("txtORGNoOfTrade"), "9");
        }
        if (QLatin1String(strategy) == QLatin1String("Swing Reversal")) {
            // The mode is set before the symbol is refused, and nothing undoes it.
            EXPECT_EQ(dialog.show("cboSwRStrickPriceMode"), "1");
        }
    }
}

TEST_F(StrategyParameterFilesTest, ASaveThatCannotBeStoredIsReportedAsAFailure) {
    // A value with a line break would add lines of its own to the file: refused, and the save stops.
    dialog_.controls().at("txtSuperTrendPeriod").text = "14";
    // Written as it stands, the second line would read as the start of a Renko Pro section.
    dialog_.controls().at("txtSuperTrendMultiplier").text = "3\n[Renko Pro]";
    StrategySaveResult result = save("Supertrend +");
    // Must end the test if it fails, because failure is dereferenced next and is only there after
    // an unsuccessful save.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure->number(), 5);
    // A save is not rolled back: keys written before the refused one stay in the file, and later
    // ones such as "MA" are not reached.
    EXPECT_EQ(stored("Strategy.ini", "Supertrend +", "Periods"), "14");
    EXPECT_EQ(stored("Strategy.ini", "Supertrend +", "Multiplier"), "<missing>");
    EXPECT_EQ(stored("Strategy.ini", "Supertrend +", "MA"), "<missing>");
    EXPECT_EQ(stored("Strategy.ini", "Renko Pro", "Set Default"), "<missing>");
    EXPECT_TRUE(errorLog().contains("Module name: Settings->SetCustomStrategy()ErrNumber: 5 -> "));

    // A read-only file, and a missing settings folder.
    qsizetype failures = 1;
    QFile::setPermissions(file("Strategy.ini"), QFileDevice::ReadOwner);
    if (!QFileInfo(file("Strategy.ini")).isWritable()) {  // not so when the tests run as root
        result = save("SMA +");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure->number(), 75);
        ++failures;
    }
    // Takes the whole folder away; the save that follows must report error 75 and not create the
    // folder again.
    ASSERT_TRUE(QDir(tmp_.root().settingsDir()).removeRecursively());
    result = save("Open Fire Strategy");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure->number(), 75);
    // One line per failed save: the refused line break, the read-only file if that part ran, and
    // the missing folder. That makes 3, or 2 where the file stayed writable.
    EXPECT_EQ(errorLog().count("Settings->SetCustomStrategy()"), failures + 1);
}

}  // namespace
