/*
 * Fills the strategy dialog's controls from ini files and saves them back, driven by constant
 * tables in which each row ties a key to a control, a way of reading and a default.
 * GetCustomStrategy and SetCustomStrategy turn the strategy name into a file, a section and a
 * table through targetOf, and StrategyFiles then walks the rows in table order. That order
 * matters, because some rows are read only if a control set by an earlier row allows it. The first
 * failure ends the walk and is logged; a save also returns it to the caller. The same tables yield
 * the list of the dialog's controls.
 */
#include "settings_store/StrategyParameterFiles.h"

#include "platform/Basic.h"
#include "settings_store/MdlINIReader.h"
#include "settings_store/MdlSettings.h"
#include "settings_store/RoboticWriter.h"

#include <exception>
#include <span>

namespace zentor {

namespace {

using Kind = StrategyControlKind;

// How the reader takes a key's stored text before it goes to the control.
enum class Reading {
    None,    // not read by the dialog's reader
    Int,     // the leading whole number; the default only when the key is missing or empty
    Num,     // the leading decimal number, 0 when the text starts with none
    Text,    // as stored; the control converts it
    Truth,   // "True" or "False"
    Colour,  // a whole number, the picker's own default colour when missing
};

// Which control decides whether a key is read and written at all.
enum class Gate {
    None,
    RenkoForAllCharts,  // read only when the "Set Default" option has just been set
    ButterflyPro,       // read and written only while the spread type is "Butterfly Pro"
    AutomaticStrike,    // read only in automatic strike mode; written as "-" otherwise
};

// Own is the file chosen by targetOf; Charts is the shared "Charts.ini", where the key also moves
// to a fixed section.
enum class File { Own, Charts };

// One row of a table. The rows are initialised by position, so a new member belongs at the end
// with a default value; anywhere else it would shift the values of existing rows.
struct Key {
    const char* name;
    const char* control;  // nullptr: a constant that only the writer stores
    // Picks the setter and getter of the control, independently of how the text is read: a list
    // can be read as Int, Num or Text, and ReadValue converts.
    Kind kind;
    Reading reading;
    // Used when the key is missing. Null only where it is not consulted, with Reading::None and
    // Reading::Colour; for Int it must itself be a whole number.
    const char* readDefault;
    // When set, the writer stores only the leading number of the control's text, so "2 x" is saved
    // as 2.
    bool writtenAsNumber = false;
    // False for a key that is read into the dialog but not saved from it.
    bool written = true;
    // Acts fully on reading. On writing, only ButterflyPro holds a row back; AutomaticStrike
    // changes the value written, and RenkoForAllCharts has no effect.
    Gate gate = Gate::None;
    // The value stored when control is null, and ignored otherwise.
    std::int32_t constant = 0;
    File file = File::Own;
};

// Makes a row without a control. Reading::None keeps the reader away from the null pointer, and
// the writer stores the constant at each save.
constexpr Key constantColour(const char* name, std::int32_t colour) {
    return {name, nullptr, Kind::Colour, Reading::None, nullptr, false, true, Gate::None, colour};
}

constexpr std::int32_t kUpColour = 65280;
constexpr std::int32_t kDownColour = 255;

// Serves the common section in "Strategy.ini" and the per-chart sections in "CustomStrategy.ini"
// alike. The lists read as Num are converted to a whole position when the control is set.
constexpr Key kTimeBreakout[] = {
    {"BreakOutType", "ComTbkBreakOutType", Kind::List, Reading::Int, "0"},
    {"EntryType", "ComTbkEntryType", Kind::List, Reading::Int, "1"},
    {"Entry", "txtTbkEntryPrice", Kind::TextBox, Reading::Num, "0.05"},
    {"EntryTime", "DTPEntryTime", Kind::ClockTime, Reading::Text, "9:20:00 AM"},
    {"DelayTime", "DTPDelayTime", Kind::Duration, Reading::Text, "00:00:15"},
    {"BasePriceType", "ComTbkBasePriceType", Kind::List, Reading::Num, "4"},
    {"BandBreakType", "ComTbkBandBreakType", Kind::List, Reading::Num, "0"},
    {"Set Default", "optTbkSetDefault", Kind::Option, Reading::Truth, "False"},
    {"MultipleOrderInSameTrend", "chkTbkMultipleOrderInSameTrend", Kind::CheckBox, Reading::Num, "0"},
    {"Low Price", "txtTbkLowPrice", Kind::TextBox, Reading::Num, "0"},
    {"High Price", "txtTbkHighPrice", Kind::TextBox, Reading::Num, "0"},
    {"Band Price", "chkTbkBandPrice", Kind::CheckBox, Reading::Num, "0"},
};

// Shared by five tables, whose strategies use the same check box but keep its state in their own
// sections.
constexpr Key kAllChartsSuperTrend = {"AllCharts", "ChkApplyAllSupertrend", Kind::CheckBox, Reading::Int,
                                      "0"};

constexpr Key kSuperTrend[] = {
    {"Periods", "txtSuperTrendPeriod", Kind::TextBox, Reading::Num, "21"},
    {"Multiplier", "txtSuperTrendMultiplier", Kind::TextBox, Reading::Num, "3"},
    {"MA", "chkSuperTrendMA", Kind::CheckBox, Reading::Num, "0"},
    {"MAPeriods", "txtSuperTrendMAPeriod", Kind::TextBox, Reading::Num, "50"},
    kAllChartsSuperTrend,
};

// Uses the Supertrend text boxes under other key names: what is typed in txtSuperTrendPeriod is
// stored as "Amplitude" here and as "Periods" for Supertrend.
constexpr Key kHalfTrend[] = {
    {"Amplitude", "txtSuperTrendPeriod", Kind::TextBox, Reading::Num, "7"},
    {"Channel Deviation", "txtSuperTrendMultiplier", Kind::TextBox, Reading::Num, "7"},
    kAllChartsSuperTrend,
};

constexpr Key kDonchian[] = {
    {"Channel Periods", "txtSuperTrendPeriod", Kind::TextBox, Reading::Num, "14"},
    kAllChartsSuperTrend,
};

constexpr Key kZigZag[] = {
    {"ZigZag Periods", "txtSuperTrendPeriod", Kind::TextBox, Reading::Num, "12"},
    kAllChartsSuperTrend,
};

constexpr Key kAdx[] = {
    {"ADX Period", "txtSuperTrendPeriod", Kind::TextBox, Reading::Num, "10"},
    kAllChartsSuperTrend,
};

// Serves both "SMA +" and "EMA"; each name is its own section, so their periods do not overwrite
// each other.
constexpr Key kMovingAverages[] = {
    {"Periods", "txtSMAPeriod", Kind::TextBox, Reading::Num, "50"},
    {"Periods2", "txtSMAPeriod2", Kind::TextBox, Reading::Num, "200"},
    {"AllCharts", "ChkApplyAllSMA", Kind::CheckBox, Reading::Int, "0"},
};

// Serves "H/L Breakout" and "G/R Breakout". The rows need no default, since the set is marked as
// not readable and none of its rows has a reading.
constexpr Key kHighLowBreakout[] = {
    {"Target", "txtHLtarget", Kind::TextBox, Reading::None, nullptr},
    {"StopLoss", "txtHLstoploss", Kind::TextBox, Reading::None, nullptr},
    {"AllCharts", "ChkHLApplyAllcharts", Kind::CheckBox, Reading::None, nullptr},
    constantColour("Up Color", kUpColour),
    constantColour("Down Color", kDownColour),
};

// The controls of the H/L table under different keys: txtHLtarget is saved as "Entry Point" and
// txtHLstoploss as "NoofTrade".
constexpr Key kPhlBreakout[] = {
    {"Entry Point", "txtHLtarget", Kind::TextBox, Reading::None, nullptr},
    {"NoofTrade", "txtHLstoploss", Kind::TextBox, Reading::None, nullptr},
    {"AllCharts", "ChkHLApplyAllcharts", Kind::CheckBox, Reading::None, nullptr},
};

constexpr Key kOpenFire[] = {
    {"Entry", "txtEntryPrice", Kind::TextBox, Reading::Text, "10"},
    {"Target", "txtTgtPrice", Kind::TextBox, Reading::Text, "50"},
    {"StopLoss", "txtSLPrice", Kind::TextBox, Reading::Text, "25"},
    {"OpenType", "comOpenType", Kind::List, Reading::Int, "0"},
    {"EntryType", "ComEntryType", Kind::List, Reading::Int, "0"},
    {"TargetType", "ComTgtType", Kind::List, Reading::Int, "0"},
    {"StopLossType", "ComSlType", Kind::List, Reading::Int, "0"},
    {"Up Color", "cPickerUp", Kind::Colour, Reading::Colour, nullptr},
    {"Down Color", "cPickerDown", Kind::Colour, Reading::Colour, nullptr},
    // The chart's open-price line colour, kept with the chart options in "Charts.ini".
    {"Emboss Open Color", "cPickerOpenLine", Kind::Colour, Reading::Colour, nullptr, false, true, Gate::None,
     0, File::Charts},
    {"ApplyAllCharts", "ChkApplyAllcharts", Kind::CheckBox, Reading::Int, "0"},
};

// "Set Default" has to stay first, because the gate of all the other rows looks at the option it
// sets. With the option off, reading leaves the other controls alone. Saving works the other way
// round: "Set Default" is skipped and the rest are stored whatever the option says.
constexpr Key kRenko[] = {
    {"Set Default", "optRnkSetDefault", Kind::Option, Reading::Truth, "False", false, false},
    {"Brick Type", "cboBrickType", Kind::List, Reading::Num, "0", true, true, Gate::RenkoForAllCharts},
    {"Box Size", "TxtBoxSize", Kind::TextBox, Reading::Num, "1", true, true, Gate::RenkoForAllCharts},
    {"Brick ATR", "chkBrickATR", Kind::CheckBox, Reading::Num, "1", true, true, Gate::RenkoForAllCharts},
    {"Live Brick Creation", "chkLiveBrickCreation", Kind::CheckBox, Reading::Num, "1", true, true,
     Gate::RenkoForAllCharts},
    {"Brick Confirm Count", "txtBrickConfirmCount", Kind::TextBox, Reading::Num, "1", true, true,
     Gate::RenkoForAllCharts},
    {"Brick Confirm Stop Count", "txtBrickConfirmStopCount", Kind::TextBox, Reading::Num, "4", true, true,
     Gate::RenkoForAllCharts},
    {"Brick ATR Type", "cboBrickATRType", Kind::List, Reading::Num, "0", true, true, Gate::RenkoForAllCharts},
};

constexpr Key kScalping[] = {
    {"Stock Type", "cboSpScalpingType", Kind::List, Reading::Num, "0", true},
    {"OrderDirections", "cboSpOrderDirections", Kind::List, Reading::Num, "0", true},
};

// Rows read as Text hand the stored text on unchanged, and a list or check box then needs it to be
// a number as a whole. With "abc" under "Order Directions" the reader stops there: the four boxes
// above are already filled, and the list and the check box keep what they had.
constexpr Key kDhlReverse[] = {
    {"Reverse", "txtDHLRReverse", Kind::TextBox, Reading::Text, "1"},
    {"Threshold", "txtDHLRThreshold", Kind::TextBox, Reading::Text, "0.1"},
    {"Target", "txtDHLRTarget", Kind::TextBox, Reading::Text, "1.25"},
    {"SL Increase Qty", "txtDHLRSLIncreaseQtyPrc", Kind::TextBox, Reading::Text, "25"},
    {"Order Directions", "cboDHLROrderDirections", Kind::List, Reading::Text, "0", true},
    // The "Apply all charts" state is read after the values it applies.
    {"AllCharts", "chkDHLRApplyAll", Kind::CheckBox, Reading::Text, "0"},
    constantColour("Up Color", kUpColour),
    constantColour("Down Color", kDownColour),
};

// The two times are spans and not times of day, so they are stored in 24-hour form, with one
// minute as the default. The lists are read as Text, so a stored position with other characters
// around it is an error.
constexpr Key kOrgCandle[] = {
    {"Entry Type", "cboORGEntryType", Kind::List, Reading::Text, "0"},
    {"Entry Point", "txtORGEntryPoint", Kind::TextBox, Reading::Text, "10"},
    {"No Of Trade", "txtORGNoOfTrade", Kind::TextBox, Reading::Text, "5"},
    {"Entry Threshold Type", "cboORGEntryThresholdType", Kind::List, Reading::Text, "0"},
    {"Entry Threshold Point", "txtORGEntryThresholdPoint", Kind::TextBox, Reading::Text, "20"},
    {"EntryTime", "DTPORGEntryTime", Kind::Duration, Reading::Text, "00:01:00"},
    {"ExitTime", "DTPORGExitTime", Kind::Duration, Reading::Text, "00:01:00"},
    {"Exit Type", "cboORGExitType", Kind::List, Reading::Text, "0"},
    {"Set Default", "ChkOGRApplyAll", Kind::CheckBox, Reading::Text, "0"},
};

// "StrategyType" must come before the last three rows, whose gate reads the list it sets. The
// number in a name such as "txtOptionsType(1)" is part of the control's name.
constexpr Key kOptionSpreads[] = {
    {"StrategyType", "cboOptStrategyType", Kind::List, Reading::Num, "0"},
    {"Strick Price Type", "cboOptStrategyStrickPrcType", Kind::List, Reading::Num, "1"},
    {"Strick Price Premium", "txtOptStrategyStrickPrcPremium", Kind::TextBox, Reading::Text, "300"},
    {"Order Directions", "cboOptStrategyOrdDirection", Kind::List, Reading::Num, "0"},
    {"SL Reversal Type", "cboOptStrategySLReversalType", Kind::List, Reading::Num, "0"},
    {"SL Reversal Point", "txtOptStrategySLReversalPoint", Kind::TextBox, Reading::Text, "15"},
    {"TrailSL Reversal Point", "chkOptStrategyTrailSLReversalPoint", Kind::CheckBox, Reading::Num, "0"},
    {"EntryTime", "DTPOptStrategyEntryTime", Kind::ClockTime, Reading::Text, "9:16:00 AM"},
    {"Pair Strategy", "cboOptStrategyPairStgy", Kind::List, Reading::Num, "0"},
    {"Mirror/Invert", "chkOptionsMirrorInvert", Kind::CheckBox, Reading::Num, "0"},
    {"ButterflyProAdjType", "cboOptStrategButterflyProAdjType", Kind::List, Reading::Num, "0"},
    {"ButterflyAdjestment", "chkOptStrategyAdjestment", Kind::CheckBox, Reading::Num, "0"},
    {"ButterflyProSpreadType", "cboOptStrategySpreadType", Kind::List, Reading::Text, "0"},
    // For the other spread types these boxes show "Automatic": the stored values are kept for a
    // later Butterfly Pro configuration of the same chart.
    {"Butterfly ShortPrc", "txtOptionsType(1)", Kind::TextBox, Reading::Num, "60", true, true,
     Gate::ButterflyPro},
    {"Butterfly LongPrc", "txtOptionsType(2)", Kind::TextBox, Reading::Num, "110", true, true,
     Gate::ButterflyPro},
    {"Butterfly Adjestment %", "txtOptionsType(4)", Kind::TextBox, Reading::Num, "25", true, true,
     Gate::ButterflyPro},
};

// "StrickPrice Mode" must come before "StrickPrice Type", whose gate depends on it. Saving in
// custom mode replaces a stored pair symbol with "-", whereas the gated Butterfly keys are left as
// they were.
constexpr Key kSwingReversal[] = {
    {"Entry Type", "cboSwREntryType", Kind::List, Reading::Int, "0"},
    {"Strategy Type", "cboSwRStrategyType", Kind::List, Reading::Int, "0"},
    {"SL Reversal Type", "cboSwRSLReversalType", Kind::List, Reading::Int, "0"},
    {"Order Directions", "cboSwROrderDirections", Kind::List, Reading::Int, "0"},
    {"Incrmnt Pattern", "cboSwRIncrmntPattern", Kind::List, Reading::Int, "0"},
    {"Entry Point", "txtSwREntryPoint", Kind::TextBox, Reading::Num, "5"},
    {"SL Reversal Point", "txtSwRSLReversalPoint", Kind::TextBox, Reading::Num, "10"},
    {"Option Spread", "chkSwROptionSpread", Kind::CheckBox, Reading::Int, "0"},
    {"StrickPrice Mode", "cboSwRStrickPriceMode", Kind::List, Reading::Int, "0"},
    {"Incrmnt StartStageNo", "txtSwRIncrmntStartStageNo", Kind::TextBox, Reading::Num, "1"},
    {"Incrmnt MaxStageNo", "txtSwRIncrmntMaxStageNo", Kind::TextBox, Reading::Num, "10"},
    {"Incrmnt Based Exit StageNo", "txtSwRIncrmntBasedExitStageNo", Kind::TextBox, Reading::Num, "15"},
    {"Incrmnt Based Exit", "chkSwRIncrmntBasedExit", Kind::CheckBox, Reading::Num, "0"},
    {"StrickPrice Type", "cboSwRPairTradingSymbol", Kind::ListByText, Reading::Text, "0", false, true,
     Gate::AutomaticStrike},
};

// The prefixes include the colon, so the plain "Time Breakout" is not taken for a per-chart name
// and keeps its own file.
constexpr QLatin1String kTimeBreakoutName("Time Breakout");
constexpr QLatin1String kTimeBreakoutPrefix("Time Breakout:");
constexpr QLatin1String kOptionSpreadsPrefix("Option Spreads:");

// The name serves twice, as the text to match and as the section in "Strategy.ini", so changing it
// would cut the strategy off from its stored values.
struct KeySet {
    const char* name;
    std::span<const Key> keys;
    // False makes GetCustomStrategy return before it touches a control; saving is not affected.
    bool readable = true;
};

// In the order the names are tested; the per-chart names are tested by their prefix in between.
constexpr KeySet kNamedSets[] = {
    {"Supertrend +", kSuperTrend},
    {"Open Fire Strategy", kOpenFire},
    {"Renko Pro", kRenko},
    {"Scalping", kScalping},
    {"DHL Reverse", kDhlReverse},
    {"ORG Candle", kOrgCandle},
    {"Swing Reversal", kSwingReversal},
    {"SMA +", kMovingAverages},
    {"EMA", kMovingAverages},
    {"HalfTrend +", kHalfTrend},
    {"Donchian Channels", kDonchian},
    {"ZigZag", kZigZag},
    {"ADX +", kAdx},
    // The dialog fills the breakout frame from the chart's own values, so these are only saved.
    {"H/L Breakout", kHighLowBreakout, false},
    {"G/R Breakout", kHighLowBreakout, false},
    {"PHL Breakout", kPhlBreakout, false},
};

// Keys is only a view, which is fine because the tables are constants that last as long as the
// program.
struct Target {
    QString file;
    QString section;
    std::span<const Key> keys;
    bool readable;
};

// The file, section and keys a strategy name stands for; nothing for a name that is none of them.
// Names are compared exactly, letter case included; of a per-chart name only the prefix is tested.
std::optional<Target> targetOf(const MdlSettings& settings, const QString& name) {
    const QString strategyFile = settings.settingsFile(QStringLiteral("Strategy.ini"));
    if (name == kTimeBreakoutName) return Target{strategyFile, name, kTimeBreakout, true};
    // A name such as "Time Breakout:123" becomes the section of that whole name, so each chart has
    // its own values.
    if (name.startsWith(kTimeBreakoutPrefix))
        return Target{settings.settingsFile(QStringLiteral("CustomStrategy.ini")), name, kTimeBreakout, true};
    if (name.startsWith(kOptionSpreadsPrefix)) return Target{strategyFile, name, kOptionSpreads, true};
    for (const KeySet& set : kNamedSets) {
        if (name == QLatin1String(set.name)) return Target{strategyFile, name, set.keys, set.readable};
    }
    // The bare "Option Spreads" ends here too, since that strategy is known only with its colon.
    return std::nullopt;
}

QString latin(const char* text) { return QString::fromLatin1(text); }

// A text that a list position or a check state is set from must be a number as a whole.
std::int32_t wholeNumberFromText(const QString& text) {
    const auto number = basic::strictNumber(text);
    // Stricter than basic::leadingNumber, which would take 12 from "12 lots"; here that text is a
    // type mismatch and ends the reading.
    if (!number) throw BasicError::typeMismatch();
    return basic::toInt32(*number);
}

// The words are tried first, in any letter case, then a number, of which only 0 is false: "-1" and
// "1" are both true. Any other word, such as "yes", is a type mismatch.
bool truthFromText(const QString& text) {
    const QString t = text.trimmed();
    if (basic::equalsNoCase(t, u"True")) return true;
    if (basic::equalsNoCase(t, u"False")) return false;
    if (const auto number = basic::strictNumber(t)) return *number != 0.0;
    throw BasicError::typeMismatch();
}

// Turns an unparsable time into an exception, so that trapped() logs it and the control keeps its
// previous time.
dt::OleDate timeFromText(const QString& text) {
    const auto time = dt::parseTime(text);
    if (!time) throw BasicError::typeMismatch();
    return *time;
}

// One stored value as the reader hands it on: a whole number, a decimal number or a text.
struct ReadValue {
    // Tells which of the three members below was filled; the others keep their defaults and must
    // not be used.
    Reading reading;
    std::int32_t whole = 0;
    double number = 0.0;
    QString text;

    // How strict this is depends on the reading: a stored "4x" gives 4 as Num, because only its
    // leading number was kept, but as Text it throws.
    std::int32_t asWhole() const {
        switch (reading) {
            case Reading::Int:
            case Reading::Colour:
                return whole;
            case Reading::Num:
                return basic::toInt32(number);
            default:
                return wholeNumberFromText(text);
        }
    }
    // A value read as a number is formatted anew, so a stored "21x" appears in a text box as 21,
    // while a Text value appears exactly as stored.
    QString asText() const {
        switch (reading) {
            case Reading::Int:
            case Reading::Colour:
                return basic::numberToText(std::int64_t{whole});
            case Reading::Num:
                return basic::numberToText(number);
            default:
                return text;
        }
    }
};

// Keeps references to the settings and the target, so it must not outlive them. Both callers use
// it as a temporary while their target is still in scope.
class StrategyFiles {
public:
    StrategyFiles(const MdlSettings& settings, const Target& target)
        : settings_(settings),
          target_(target),
          charts_(settings.settingsFile(QStringLiteral("Charts.ini"))) {}

    // Sets each control before the next row is looked at, which is what the gates rely on. If a
    // value cannot be converted, the exception leaves the earlier controls changed and the later
    // ones untouched.
    void read(StrategyParameterControls& dialog) const {
        for (const Key& key : target_.keys) {
            if (key.reading == Reading::None || !gateOpenForReading(key.gate, dialog)) continue;
            setControl(dialog, key, readValue(key, dialog));
        }
    }

    // Stops at the first key that cannot be taken from its control or stored.
    void write(const StrategyParameterControls& dialog) const {
        for (const Key& key : target_.keys) {
            // Rows without a reading are still written here: the fixed colours and the breakout
            // sets have no other way into the file.
            if (!key.written) continue;
            // The skipped keys are not touched, so their stored values survive. No other gate
            // keeps a row from being written.
            if (key.gate == Gate::ButterflyPro && !butterflyPro(dialog)) continue;
            QString value = controlValue(dialog, key);
            if (key.writtenAsNumber) value = basic::numberToText(basic::leadingNumber(value));
            // The error is thrown with its own number, so trapped() can log and return it
            // unchanged. Keys stored before it stay in the file; nothing is rolled back.
            if (auto failure = StoreSettingValue(fileOf(key), sectionOf(key), latin(key.name), value))
                throw *failure;
        }
    }

private:
    // Position 1 is "Butterfly Pro" in the entries of this list further down, so reordering them
    // would move the gate to another strategy.
    static bool butterflyPro(const StrategyParameterControls& dialog) {
        return dialog.listIndex(QStringLiteral("cboOptStrategyType")) == 1;
    }
    // Position 1 is "Automatic" and position 0 "Custom" in the mode list's entries below.
    static bool automaticStrike(const StrategyParameterControls& dialog) {
        return dialog.listIndex(QStringLiteral("cboSwRStrickPriceMode")) == 1;
    }

    // The gates look at controls that earlier keys of the same frame have just set.
    static bool gateOpenForReading(Gate gate, const StrategyParameterControls& dialog) {
        switch (gate) {
            case Gate::None:
                return true;
            case Gate::RenkoForAllCharts:
                return dialog.optionValue(QStringLiteral("optRnkSetDefault"));
            case Gate::ButterflyPro:
                return butterflyPro(dialog);
            case Gate::AutomaticStrike:
                return automaticStrike(dialog);
        }
        // Only a value outside the enumeration gets here, and it counts as a closed gate.
        return false;
    }

    // Has to agree with sectionOf(): a Charts key changes both file and section, or it would be
    // looked up in a place where nobody stores it.
    QString fileOf(const Key& key) const { return key.file == File::Charts ? charts_ : target_.file; }
    QString sectionOf(const Key& key) const {
        return key.file == File::Charts ? QStringLiteral("CHART PROPERTIES") : target_.section;
    }

    ReadValue readValue(const Key& key, const StrategyParameterControls& dialog) const {
        const QString file = fileOf(key), section = sectionOf(key), name = latin(key.name);
        ReadValue v{key.reading};
        switch (key.reading) {
            case Reading::Int:
                // The default is converted on each call, even when the key is present, so a table
                // default that is no number would stop every reading of that key.
                v.whole = MdlINIReader::ReadIniInt(section, name, file,
                                                   wholeNumberFromText(latin(key.readDefault)));
                break;
            case Reading::Colour:
                // The table has no default for a colour, so the picker named by the row supplies
                // it.
                v.whole =
                    MdlINIReader::ReadIniInt(section, name, file, dialog.defaultColor(latin(key.control)));
                break;
            case Reading::Num:
                // The default replaces a missing key, not a damaged one: for the Supertrend
                // "Periods", a missing key gives 21 but a stored "abc" gives 0.
                v.number = basic::leadingNumber(
                    MdlINIReader::ReadIniString(section, name, file, latin(key.readDefault)));
                break;
            case Reading::Text:
            case Reading::Truth:
                v.text = MdlINIReader::ReadIniString(section, name, file, latin(key.readDefault));
                break;
            case Reading::None:
                break;
        }
        return v;
    }

    // The control's kind picks the setter and the value converts itself, so each kind works with
    // each reading as long as the text allows the conversion. Rows without a control must not get
    // here; read() filters them out by their reading.
    static void setControl(StrategyParameterControls& dialog, const Key& key, const ReadValue& v) {
        const QString control = latin(key.control);
        switch (key.kind) {
            case Kind::List:
                dialog.setListIndex(control, v.asWhole());
                break;
            case Kind::ListByText:
                dialog.setListText(control, v.asText());
                break;
            case Kind::CheckBox:
                dialog.setCheckValue(control, v.asWhole());
                break;
            case Kind::Option:
                // Goes through text, so an option stored as a number is understood as well as one
                // stored as "True" or "False".
                dialog.setOptionValue(control, truthFromText(v.asText()));
                break;
            case Kind::TextBox:
                dialog.setText(control, v.asText());
                break;
            case Kind::ClockTime:
            case Kind::Duration:
                // Both kinds of time are set alike; they differ only in the format controlValue()
                // writes.
                dialog.setTime(control, timeFromText(v.asText()));
                break;
            case Kind::Colour:
                dialog.setColor(control, v.asWhole());
                break;
        }
    }

    static QString controlValue(const StrategyParameterControls& dialog, const Key& key) {
        // Must come before the switch, because a constant row has a control kind but no control
        // name to look up.
        if (!key.control) return basic::numberToText(std::int64_t{key.constant});
        const QString control = latin(key.control);
        switch (key.kind) {
            case Kind::List:
                // The position is stored and not the entry's text, so inserting or reordering
                // entries changes the meaning of files already saved.
                return basic::numberToText(std::int64_t{dialog.listIndex(control)});
            case Kind::ListByText:
                // The pair symbol means something only in automatic strike mode.
                return automaticStrike(dialog) ? dialog.listText(control) : QStringLiteral("-");
            case Kind::CheckBox:
                return basic::numberToText(std::int64_t{dialog.checkValue(control)});
            case Kind::Option:
                return dialog.optionValue(control) ? QStringLiteral("True") : QStringLiteral("False");
            case Kind::TextBox:
                return dialog.text(control);
            // Clock times in the form of the dialog's defaults ("9:20:00 AM"), spans of minutes and
            // seconds in 24-hour form ("00:00:15"); the reader takes both.
            case Kind::ClockTime:
                // The date part is dropped first, so only the time of day reaches the file.
                return dt::formatTime12(dt::timePart(dialog.time(control)));
            case Kind::Duration:
                return dt::formatTime(dt::timePart(dialog.time(control)));
            case Kind::Colour:
                return basic::numberToText(std::int64_t{dialog.color(control)});
        }
        return {};
    }

    const MdlSettings& settings_;
    const Target& target_;
    QString charts_;
};

// Runs the body and turns an exception into a returned error, after logging it under the given
// procedure name. An empty result means the body ran to its end. BasicError comes first to keep
// its number; other standard exceptions are returned with number 0.
template <typename Body>
std::optional<BasicError> trapped(const MdlSettings& settings, const char* procedure, Body&& body) {
    try {
        body();
        return std::nullopt;
    } catch (const BasicError& e) {
        settings.LogFailure(latin(procedure), e.number(), e.description());
        return e;
    } catch (const std::exception& e) {
        const BasicError failure(0, QString::fromLocal8Bit(e.what()));
        settings.LogFailure(latin(procedure), failure.number(), failure.description());
        return failure;
    }
}

}  // namespace

// Builds the list at the first call and then returns the same one, so callers may keep the
// reference. Names and kinds come from the key tables, which means a control added to a table
// turns up here without further work; only the fixed entries of a list are given by hand.
const std::vector<StrategyControl>& StrategyParameterDialogControls() {
    static const std::vector<StrategyControl> kControls = [] {
        const QStringList pointPercent = {QStringLiteral("(Point)"), QStringLiteral("(%)")};
        const QStringList orderDirections = {QStringLiteral("BUY / SELL"), QStringLiteral("BUY"),
                                             QStringLiteral("SELL")};
        // The fixed entries of the lists, in the order whose positions the files store.
        const std::vector<std::pair<const char*, QStringList>> entries = {
            {"ComTbkBreakOutType",
             {"Band Breakout", "Inside Band", "Candle - H/L", "Candle - H/L Pro", "Candle - H/L CB",
              "Candle O2T - H/L", "Candle O2C - H/L Pro", "Candle O2C ->C - H/L", "Candle O2C ->OC - H/L",
              "Breakout C2C", "Candle - H/L ORB", "Candle - OHL"}},
            {"ComTbkEntryType", {"(Point)", "(%)", "Dynamic"}},
            {"ComTbkBasePriceType",
             {"Day-Open Price", "Open Price", "High Price", "Low Price", "Close Price", "Average Price"}},
            {"ComTbkBandBreakType", {"On Going", "On Complition"}},
            {"comOpenType",
             {"Open Price", "1st Candle H/L", "1st Candle H/L and SL", "Next Tick", "Custom Price"}},
            {"ComEntryType", pointPercent},
            {"ComTgtType", pointPercent},
            {"ComSlType", pointPercent},
            {"cboBrickType", {"Renko", "Renko Pro", "HeikinAshi"}},
            {"cboBrickATRType", {"ATR", "ATRAdv"}},
            {"cboSpScalpingType", {"Opions", "Futures", "Stock"}},
            {"cboSpOrderDirections", orderDirections},
            {"cboDHLROrderDirections", orderDirections},
            {"cboORGEntryType", pointPercent},
            {"cboORGEntryThresholdType", pointPercent},
            {"cboORGExitType", {"Candle to Candle", "Candle to Reverse"}},
            {"cboOptStrategyType",
             {"Butterfly +", "Butterfly Pro", "Long Fly / Short Fly", "Smart Trading (AI)", "Scalping",
              "Pair Strategies"}},
            {"cboOptStrategyStrickPrcType", {"ITM", "ATM", "OTM", "Custom"}},
            {"cboOptStrategyOrdDirection", {"BUY", "SELL"}},
            {"cboOptStrategySLReversalType", {"(Point)", "(%)", "(Candle +)"}},
            {"cboOptStrategyPairStgy",
             {"Dynamic Trading", "Zivazera Zaz", "Swing Trading", "Renko Pro", "Time Breakout",
              "Super Trend +", "Half Trend +", "Donchian Channels", "ZigZag Trading", "ADX +", "ORG", "HTR +",
              "GANNSquare +", "PHL Breakout"}},
            {"cboOptStrategySpreadType", {"Short strangle (DDRS)", "Long Strangle (DRBS)"}},
            {"cboSwREntryType", pointPercent},
            {"cboSwRSLReversalType", pointPercent},
            {"cboSwRStrategyType", {"Swing", "Swing (Pair)", "Straddle & Strangle"}},
            {"cboSwROrderDirections", orderDirections},
            {"cboSwRIncrmntPattern",
             {"- No Pattern -", "Net Qty+1", "Net Qty+2", "Net Qty+1 to Stage-3", "Net Qty+2 to Stage-2",
              "Net Qty+Stage No", "SL Reversal Qty X2"}},
            {"cboSwRStrickPriceMode", {"Custom", "Automatic"}},
        };
        std::vector<StrategyControl> controls;
        // Adds a control once, although several tables may name it: txtSuperTrendPeriod occurs in
        // five of them and gives one entry. The first row met decides the kind, so rows that share
        // a control must agree on it. Constant rows have no control and are left out.
        const auto add = [&](const Key& key) {
            if (!key.control) return;
            const QString name = latin(key.control);
            for (const StrategyControl& known : controls) {
                if (known.name == name) return;
            }
            QStringList list;
            // A list without a line in the table above gets no entries, as happens for
            // cboSwRPairTradingSymbol and cboOptStrategButterflyProAdjType.
            for (const auto& [control, items] : entries) {
                if (name == QLatin1String(control)) list = items;
            }
            controls.push_back({name, key.kind, list});
        };
        // The time breakout and option spread tables are added by themselves, because kNamedSets
        // does not hold them: targetOf tests those names separately.
        for (const Key& key : kTimeBreakout) add(key);
        for (const KeySet& set : kNamedSets) {
            for (const Key& key : set.keys) add(key);
        }
        for (const Key& key : kOptionSpreads) add(key);
        return controls;
    }();
    return kControls;
}

// Builds the name that targetOf recognises by its prefix: 123 gives "Time Breakout:123", which is
// also the section in the file.
QString TimeBreakoutChartStrategyName(std::int32_t scripId) {
    return kTimeBreakoutPrefix + basic::numberToText(std::int64_t{scripId});
}

// Works like the time breakout name, but its section lies in "Strategy.ini" together with the
// named strategies.
QString OptionSpreadsChartStrategyName(std::int32_t scripId) {
    return kOptionSpreadsPrefix + basic::numberToText(std::int64_t{scripId});
}

bool TimeBreakoutUsesCommonSection(const MdlSettings& settings) {
    // Reads the key that the "Set Default" row of kTimeBreakout writes, from the common section
    // and not from a chart's own, so the answer is the same for all charts. The key and file must
    // stay in line with that row and with targetOf.
    const QString stored = MdlINIReader::ReadIniString(kTimeBreakoutName, QStringLiteral("Set Default"),
                                                       settings.settingsFile(QStringLiteral("Strategy.ini")),
                                                       QStringLiteral("False"));
    // A value that is no truth counts as the chart's own section, the default.
    try {
        return truthFromText(stored);
    } catch (const BasicError&) {
        // Caught here and not in trapped(), so a damaged value gives an answer without a line in
        // the error log.
        return false;
    }
}

// An unknown name and a set that is only saved both return quietly. A failure while reading is
// logged and not reported to the caller, who is left with the dialog as far as it was filled.
void GetCustomStrategy(const MdlSettings& settings, const QString& strategyName,
                       StrategyParameterControls& dialog) {
    const auto target = targetOf(settings, strategyName);
    if (!target || !target->readable) return;
    trapped(settings, "GetCustomStrategy", [&] { StrategyFiles(settings, *target).read(dialog); });
}

StrategySaveResult SetCustomStrategy(const MdlSettings& settings, const QString& strategyName,
                                     const StrategyParameterControls& dialog) {
    const auto target = targetOf(settings, strategyName);
    // For an unknown name nothing is written or logged, and the caller gets a result without an
    // error in it.
    if (!target) return {};
    // Hands the first failure on to the caller. By then the rows before the failed key have
    // already been stored.
    return {trapped(settings, "SetCustomStrategy", [&] { StrategyFiles(settings, *target).write(dialog); })};
}

}  // namespace zentor
