#pragma once

// The strategy parameter files: "Strategy.ini" (one common section per strategy, and one section
// per chart for Option Spreads) and "CustomStrategy.ini" (one section per chart for Time Breakout).
// The two procedures move values between the files and the controls of the strategy parameters
// dialog, and nothing else: they neither read nor set a chart's strategy values (the dialog does),
// and the strategies read their own sections when they start.
//
// The dialog is reached through StrategyParameterControls, an interface that the dialog implements
// over its controls, which are named by their design names ("txtSuperTrendPeriod",
// "txtOptionsType(1)", ...). A control that refuses a value throws BasicError, as the controls do
// when the trader's code sets them: 380 for a list position, check state or value out of range,
// 383 for a list text that is not an entry, 13 for a text that is no number or time.

#include "platform/BasicError.h"
#include "platform/DateTime.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentor {

class MdlSettings;

class StrategyParameterControls {
public:
    virtual ~StrategyParameterControls() = default;

    // A list: the 0-based position of the chosen entry, -1 when none is chosen. Setting a position
    // outside -1 to count - 1 throws 380.
    virtual int listIndex(const QString& control) const = 0;
    virtual void setListIndex(const QString& control, int index) = 0;
    // A list by the text of its chosen entry (empty when none); choosing a text that no entry has
    // throws 383.
    virtual QString listText(const QString& control) const = 0;
    virtual void setListText(const QString& control, const QString& text) = 0;

    // A check box: 0 clear, 1 ticked, 2 greyed; any other value throws 380.
    virtual int checkValue(const QString& control) const = 0;
    virtual void setCheckValue(const QString& control, int value) = 0;

    // An option button: chosen or not.
    virtual bool optionValue(const QString& control) const = 0;
    virtual void setOptionValue(const QString& control, bool chosen) = 0;

    // A text box, as typed.
    virtual QString text(const QString& control) const = 0;
    virtual void setText(const QString& control, const QString& text) = 0;

    // A time picker; only the time of day counts.
    virtual dt::OleDate time(const QString& control) const = 0;
    virtual void setTime(const QString& control, dt::OleDate value) = 0;

    // A colour picker: an OLE colour (0x00BBGGRR, negative for system colours), and the default
    // colour the picker was placed with.
    virtual std::int32_t color(const QString& control) const = 0;
    virtual std::int32_t defaultColor(const QString& control) const = 0;
    virtual void setColor(const QString& control, std::int32_t value) = 0;
};

// The kinds of control that the files are moved to and from.
enum class StrategyControlKind { List, ListByText, CheckBox, Option, TextBox, ClockTime, Duration, Colour };

// One control the procedures reach: its design name, its kind and, for a list, the entries whose
// 0-based positions the files store (empty for the lists the dialog fills itself: the Butterfly Pro
// adjustment types and the pair trading symbols). A list with other entries would change the
// meaning of every stored position, so the dialog fills its lists from here.
struct StrategyControl {
    QString name;
    StrategyControlKind kind;
    QStringList entries;
};

// Every control either procedure reaches, each once.
const std::vector<StrategyControl>& StrategyParameterDialogControls();

// The names of a chart's own sections: the strategy name, a colon and the chart's symbol number in
// decimal ("Time Breakout:1234" in "CustomStrategy.ini", "Option Spreads:1234" in "Strategy.ini").
QString TimeBreakoutChartStrategyName(std::int32_t scripId);
QString OptionSpreadsChartStrategyName(std::int32_t scripId);

// [Time Breakout] "Set Default" of "Strategy.ini" (default "False"): true when the dialog and the
// strategy use the common section, false when they use the chart's own one.
bool TimeBreakoutUsesCommonSection(const MdlSettings& settings);

// Fills the controls of one strategy's frame from its section. The name chooses the file, the
// section and the keys, compared exactly ("Supertrend +", "Time Breakout:1234", ...); the
// breakout frames' names and any other name read nothing. A missing file, section or key gives
// the key's default. A value that a control refuses stops the filling at that key: the controls
// set before keep their new values, the rest keep theirs, and one line goes to the error log
// ("Module name: Settings->GetCustomStrategy()ErrNumber: ..."). Nothing is shown to the trader.
void GetCustomStrategy(const MdlSettings& settings, const QString& strategyName,
                       StrategyParameterControls& dialog);

// What a save came to. A save stops at the first key it cannot take from its control or cannot
// store (missing folder, read-only file, a value holding a line break); the keys before stay
// stored, the failure is in the error log ("Module name: Settings->SetCustomStrategy()...") and
// here, so that the Apply button reports it instead of success.
struct StrategySaveResult {
    std::optional<BasicError> failure;

    bool ok() const { return !failure.has_value(); }
};

// Writes the controls of one strategy's frame to its section (the names of the reader and the
// three breakout frames). Any other name writes nothing and is no failure. [Time Breakout]
// "Set Default" is written here from its option (the frame's Apply button has written the common
// one before); the "Set Default" keys of [Renko Pro] and [Scalping] are their Apply buttons' alone.
StrategySaveResult SetCustomStrategy(const MdlSettings& settings, const QString& strategyName,
                                     const StrategyParameterControls& dialog);

}  // namespace zentor
