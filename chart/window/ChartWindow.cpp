/*
 * Keeps the state of one chart window from load to unload. FormLoad fills the look and strategy
 * fields from the settings, the interval methods choose the period for a build, and Unload takes
 * the shown scrip out of the robot manager and clears it. The toolbar rules write their rebuild
 * requests and look changes into the same fields.
 */
#include "chart/window/ChartWindow.h"

#include "base/EventLog.h"
#include "chart/control/indicators/IndicatorEngine.h"
#include "platform/Basic.h"
#include "settings_store/MdlINIReader.h"
#include "settings_store/MdlSettings.h"
#include "trademanager/MdlRobotManager.h"

namespace zentor {

// The chart control computes its studies (the trader's and the strategies', such as an average or
// the directional movement) through the study library.
ChartWindow::ChartWindow(ChartWindowServices services) : services_(std::move(services)) {
    StockChart.setStudyEngine(chart::indicatorStudyEngine());
}

QString ChartWindow::chartsIni() const {
    return services_.root.path(QStringLiteral("\\settings\\Charts.ini"));
}

void ChartWindow::logEvent(const QString& text) const { services_.eventLog.LogEvent(text, 0); }

QString ChartWindow::PriceSeriesName(const char* suffix) const { return scrip.COMP + QLatin1String(suffix); }

namespace {

// The numeric value of a stored strategy setting rounded to a whole number; 0 when the text is no
// number.
std::int32_t wholeNumberOf(const QString& text) { return basic::strictWholeNumber(text).value_or(0); }

}  // namespace

void ChartWindow::FormLoad() {
    // A missing setting reads as 1, so the volume panel is on unless the file holds 0.
    look.VolumePanel = MdlINIReader::ReadIniInt(QStringLiteral("CHART PROPERTIES"),
                                                QStringLiteral("VolumePanel"), chartsIni(), 1) != 0;
    const MdlSettings& settings = services_.settings;
    // Text that is no number gives strategy ID 0, which does not match the toolbar's Renko rule
    // for strategy 4.
    signal.ChartStrategy = settings.DefaultStrategySetting(0, 1, QString());
    signal.ChartStrategyID = wholeNumberOf(settings.DefaultStrategySetting(0, 0, QString()));
    signal.ChartStrategyPLMode = wholeNumberOf(settings.DefaultStrategySetting(0, 2, QString()));
    requests.ReqChartReLoading = false;
    editing.MouseRecord = 0;
    editing.MousePrice = 0;
}

// A requested interval wins, then the period setting, then 5: request 0 with setting 15 gives 15,
// and both 0 give 5.
std::int32_t ChartWindow::NextBuildInterval() const {
    if (requests.ChartReqInterval > 0) return requests.ChartReqInterval;
    return services_.period.ChartInterval > 0 ? services_.period.ChartInterval : 5;
}

// The same fallback, but starting from ChartPrvInterval, so a waiting request does not alter the
// result.
std::int32_t ChartWindow::BuildInterval() const {
    if (requests.ChartPrvInterval > 0) return requests.ChartPrvInterval;
    return services_.period.ChartInterval > 0 ? services_.period.ChartInterval : 5;
}

// An empty Tag, other text or "0" means no scrip is shown; "12" means one is.
bool ChartWindow::ShowedScrip() const {
    bool ok = false;
    const double value = Tag.trimmed().toDouble(&ok);
    return ok && value > 0;
}

void ChartWindow::Unload() {
    if (!ShowedScrip()) return;
    if (services_.robotManager != nullptr) {
        // Must run before the fields are cleared, because the manager needs the TradeManagerID
        // that is set to 0 below.
        services_.robotManager->DeleteScripIdFromTradeManager(basic::strictWholeNumber(Tag).value_or(0),
                                                              scrip.TradeManagerID);
    }
    scrip.TradeManagerID = 0;
    scrip.ScripID = 0;
    scrip.CompCode = 0;
    scrip.COMP.clear();
}

// Reports a waiting period request once: the flag is cleared on the way out, so the next call
// returns false unless it is set again. User editing ends in both cases.
bool ChartWindow::Deactivate() {
    editing.UserEditing = false;
    if (!requests.ChartPeriodYes) return false;
    requests.ChartPeriodYes = false;
    return true;
}

}  // namespace zentor
