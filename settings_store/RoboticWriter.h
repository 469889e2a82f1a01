#pragma once

// The writer of the trading settings, run by the Apply button of the robot settings window and by
// nothing else: the form into "Robotic.ini" and the last-price line of "Charts.ini", the same form
// into RobotSettings (in force from the next reading on, no reload), rows 1 to 4 of the tax table
// from the Tax tab, and the square-off flags re-armed when a stop time moves.
//
// Every step is guarded by itself. A step whose box cannot be read (an empty or damaged number)
// is skipped, logged as "Module name: Settings->SetSettingRobotic()ErrNumber: n -> text" and the
// writer goes on; its key or field keeps the old value. Every write is checked: a key that cannot
// be stored, and a value holding a line break (which would add lines or keys to the file), is a
// failure that the result carries so that Apply reports it instead of success. Log lines and
// failure texts name the key, never its value, so broker credentials never reach a log.

#include "platform/BasicError.h"
#include "settings_store/PerExchange.h"
#include "settings_store/RoboticReader.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zentor {

class MdlSettings;
class RobotSettingsForm;
struct RobotSettings;

struct RoboticApplyResult {
    // Steps skipped because a box's text could not be read; each is in the error log. As before,
    // these are not shown to the trader.
    int failedSteps = 0;
    // Keys that could not be stored or values that were refused, and a tax table that could not be
    // saved: one line each, naming the key or file, never a value.
    QStringList storeFailures;

    // True when everything was stored: Apply then reports "Update successfully".
    bool ok() const { return storeFailures.isEmpty(); }
    // The text Apply shows when not ok().
    QString failureMessage() const;
};

// Stores one value in a settings file (a full path) and checks it: nothing when it was stored;
// otherwise the reason, which names the key but never the value, and the file keeps its old value.
// A value holding a line break is refused (error 5).
std::optional<BasicError> StoreSettingValue(const QString& filePath, const QString& section,
                                            const QString& key, const QString& value);

// The writer proper (the tax table is changed in memory only). `form` is corrected where the
// window corrects its own boxes (ratio, add, multiply, stages, a scheme list without a choice and
// the dynamic exit box). `chartLine` receives the last-price line for the chart options window.
RoboticApplyResult SetSettingRobotic(MdlSettings& settings, RobotSettingsForm& form, RobotSettings& robot,
                                     SquaredOffFlags& squaredOff, const ChartLastPriceLine& chartLine = {});

// What the Apply button runs: the writer, then the tax table saved to "taxcfg.dat".
RoboticApplyResult ApplyRoboticSettings(MdlSettings& settings, RobotSettingsForm& form, RobotSettings& robot,
                                        SquaredOffFlags& squaredOff,
                                        const ChartLastPriceLine& chartLine = {});

}  // namespace zentor
