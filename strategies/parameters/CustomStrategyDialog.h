#pragma once

// The strategy parameters dialog "Custom Strategy" without widgets: its eleven frames of controls
// (one StrategyParametersForm holds them all), which frame each of the eighteen strategy names
// shows, the frames' loading and click rules, and Apply, Cancel and Escape. The Qt dialog
// (strategies/windows/FrmCustomStrategy) shows the form and forwards the trader's moves here.
//
// Apply of every frame:
// - checks every typed value first; a value that is no number, or outside what the frame allows,
//   is refused with a warning that names the field, the focus goes to the box and nothing is
//   written anywhere;
// - refuses without an active chart window (the frames write that chart's members);
// - when the chart's trade-manager entry is trading a position under the robot and the Apply would
//   change what decides that position's exits, asks the trader first; "No" writes nothing;
// - stores to the settings files before it touches the chart, so a settings write that fails is
//   reported (never a success message) and the chart keeps its values;
// - then writes the chart window's members (and the trade-manager entry) in one step and closes.

#include "strategies/parameters/StrategyParametersForm.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace zentor {
class ChartWindow;
class MdlSettings;
class TradeManagerState;
struct RobotSettings;
struct TradeManagerEntry;
}  // namespace zentor

namespace zentor::params {

enum class MessageIcon { Information, Warning, Question };

struct StrategyParametersServices {
    const MdlSettings& settings;
    TradeManagerState& tradeManager;
    RobotSettings& robotSettings;
    // The active chart window (ActiveChartForm), taken afresh at every read and write; null: none.
    std::function<ChartWindow*()> activeChart;
    // The open chart window with this window handle (the trade manager's ChartHwnd); null: none.
    std::function<ChartWindow*(std::int32_t hwnd)> chartByHandle;
    // A message box (text, title, icon).
    std::function<void(const QString& text, const QString& title, MessageIcon icon)> message;
    // A Yes/No question; true for Yes. Empty: the answer is No.
    std::function<bool(const QString& text, const QString& title)> confirm;
    // The Open Fire frame changed the robot settings in "Robotic.ini" and in memory: the robot
    // settings window, when loaded, is to show them.
    std::function<void()> robotSettingsChanged;
    // Opens the strategy name's frame in a second dialog, modally ("Pair Strategy"). Empty: the
    // button opens nothing.
    std::function<void(const QString& strategyName)> openSecondDialog;
};

// The frame of each strategy name, in the order the names are tested.
struct StrategyNameRow {
    const char* name;
    const char* frame;
};
std::span<const StrategyNameRow> StrategyNameRows();
// The frame a name shows (exact, letter case included); empty for any other name.
QString FrameForStrategy(const QString& strategyName);

// One frame: its design name and its Apply and Cancel buttons.
struct FrameRow {
    const char* frame;
    const char* caption;
    const char* apply;
    const char* cancel;
};
std::span<const FrameRow> FrameRows();

// The parameters name the Option Spreads frame's "Pair Strategy" button opens for a pair strategy
// text; empty when that strategy has no parameters.
QString PairStrategyDialogName(const QString& pairStrategy);

class CustomStrategyDialog {
public:
    explicit CustomStrategyDialog(StrategyParametersServices services);
    CustomStrategyDialog(const CustomStrategyDialog&) = delete;
    CustomStrategyDialog& operator=(const CustomStrategyDialog&) = delete;

    static QString Caption() { return QStringLiteral("Custom Strategy"); }

    // Form_Types: records the name and the popup flag, shows the name's frame and loads it. False
    // (nothing shown) for a name outside the eighteen.
    bool Form_Types(const QString& strategyName, bool popup);

    const QString& strategyName() const { return strategyName_; }
    bool popup() const { return popup_; }
    StrategyParametersForm& form() { return form_; }
    const StrategyParametersForm& form() const { return form_; }
    const StrategyParametersServices& services() const { return services_; }

    // A button of the dialog was clicked (Apply, Cancel, Reset, "Pair Strategy"); a list, check
    // box or option the trader changed goes through the form's setters.
    void clickButton(const QString& button);
    // Enter presses the default button.
    void pressEnter();
    // Escape closes without applying.
    void escape() { close(); }
    // The window was activated: the Time Breakout Apply follows its U/D value.
    void activate();
    // Another window was activated: a popup closes without applying.
    void deactivate();

    // The dialog closed (Apply, Cancel, Escape, a popup's deactivation); the window unloads.
    bool closed() const { return closed_; }
    // Whether the last Apply wrote its values (it closed) or was refused.
    bool applied() const { return applied_; }

    // ---- For the frames' rules
    // The active chart window; null when none.
    ChartWindow* chart() const;
    // The chart's trade-manager entry; null when the chart has none (or no chart).
    TradeManagerEntry* chartEntry() const;
    // The chart's last close (the close series at the newest record); 0 without a chart or bars.
    double lastClose() const;
    // Apply's helpers: each shows its message and returns false when Apply has to stop.
    ChartWindow* chartForApply();
    // The number a box holds: the whole text must be a number within [min, max] (and whole when
    // `whole`); otherwise a warning naming `field`, the focus in the box, and nothing.
    std::optional<double> number(const QString& box, const QString& field, double min, double max,
                                 bool whole = false);
    // True when the trader may go on: the chart's robot holds no open position, the Apply does not
    // change its exits, or the trader said Yes.
    bool exitsMayChange(bool exitsChange);
    bool save(const QString& sectionName);  // SetCustomStrategy, failures reported
    bool store(const QString& fileName, const QString& section, const QString& key, const QString& value);
    void warn(const QString& text, const QString& title, const QString& focus = {});
    void inform(const QString& text, const QString& title);
    void close() { closed_ = true; }
    void markApplied() { applied_ = true; }

private:
    void buildFrames();

    StrategyParametersServices services_;
    StrategyParametersForm form_;
    QString strategyName_;
    bool popup_ = false;
    bool closed_ = false;
    bool applied_ = false;
};

}  // namespace zentor::params
