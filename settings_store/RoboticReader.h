#pragma once

// The reader of the trading settings: "Robotic.ini" (and the last-price line of "Charts.ini") into
// the robot settings form, then RobotSettings and rows 1 to 4 of the tax table from the form, so
// the window always shows what is in force. Runs after every login and at every load of the
// settings window.
//
// Every assignment is a step of its own: a step that fails (a text that is not an entry of its
// list, a position outside it, a damaged number, time or truth) is skipped, written to the error
// log as "Module name: Settings->GetSettingRobotic()ErrNumber: n -> text", and the reader goes on.
// A control that refused its stored value hands its previous content to its field. Failure lines
// carry the error only, never a stored value, so the broker credentials never reach a log.

#include <cstdint>
#include <functional>

namespace zentor {

class MdlSettings;
class RobotSettingsForm;
struct RobotSettings;

// The chart options window's last-price line (style position, colour), which must show the same
// line as the robot settings; the chart settings window supplies it. A throw is a failed step.
using ChartLastPriceLine = std::function<void(std::int32_t lineType, std::int32_t color)>;

// The reader. A form that has not been loaded yet is loaded first (LoadRoboticForm, which runs the
// reader itself), as the settings window is created at its first use.
void GetSettingRobotic(MdlSettings& settings, RobotSettingsForm& form, RobotSettings& robot,
                       const ChartLastPriceLine& chartLine = {});

// The settings window's load on the form: the broker list, the API limit maxima, the reader, the
// reload mark, the enabling pass and the P/L view of `robot.PLMode`.
void LoadRoboticForm(MdlSettings& settings, RobotSettingsForm& form, RobotSettings& robot,
                     const ChartLastPriceLine& chartLine = {});

}  // namespace zentor
