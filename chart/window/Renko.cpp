#include "chart/window/Renko.h"

#include "chart/window/ChartBuilding.h"
#include "chart/window/ChartWindow.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/MdlINIReader.h"

#include <cmath>

namespace zentor {

double WorkedOutBoxSize(const RenkoParams& renko) {
    return renko.RenkoBrkATRType == 0 ? renko.RenkoBoxSizeNrml : renko.RenkoBoxSizeAvg;
}

double BoxQuotient(double move, double box) { return basic::roundHalfEven(move / box, 9); }

bool SameBrickLevel(double a, double b) { return std::abs(a - b) < 1e-6; }

bool RenkoSettingTruth(const QString& text) {
    const QString t = text.trimmed();
    if (basic::equalsNoCase(t, u"True")) return true;
    if (basic::equalsNoCase(t, u"False")) return false;
    if (const auto n = basic::strictNumber(t)) return *n != 0;
    throw BasicError::typeMismatch();
}

std::int32_t RenkoSettingWhole(const QString& text) { return basic::toInt32(basic::leadingNumber(text)); }

void RenkoSettingsStep(ChartWindow& window, const ChartTypeButton& button) {
    ChartBuildGuard step(window);
    RenkoParams& renko = window.renko;
    const QString ini = window.services().root.path(QStringLiteral("\\settings\\Strategy.ini"));
    const QString section = QStringLiteral("Renko Pro");
    const auto read = [&](const char* key, const char* defaultText) {
        return MdlINIReader::ReadIniString(section, QLatin1String(key), ini, QLatin1String(defaultText));
    };

    bool useDefaults = false;
    step([&] { useDefaults = RenkoSettingTruth(read("Set Default", "True")); });
    if (useDefaults) step([&] { renko.RenkoBrkType = RenkoSettingWhole(read("Brick Type", "0")); });

    // The chart toolbar is one for all chart windows: any Renko Pro chart that is rebuilt sets it.
    const std::int32_t chartType = renko.RenkoBrkType == 2 ? ChartTypes::HeikinAshiDay : ChartTypes::Renko;
    window.look.ChartType = chartType;
    step([&] {
        if (button.tag && button.set && button.tag() != chartType) button.set(chartType);
    });

    if (useDefaults) {
        step([&] { renko.RenkoBrkATRType = RenkoSettingWhole(read("Brick ATR Type", "0")); });
        step([&] { renko.RenkoBrkInATR = basic::leadingNumber(read("Brick ATR", "1")) != 0; });
    }
    // The trader's own box size from the strategy dialog stays unless the size is automatic.
    if (renko.RenkoBrkInATR || renko.RenkoBoxSize == 0) renko.RenkoBoxSize = WorkedOutBoxSize(renko);
}

void RenkoBrickStep(ChartWindow& window, const ChartBar& bar, double jdate, RenkoBrickState& state) {
    RenkoParams& renko = window.renko;
    const bool seeding = state.box == 0 && state.lastBrickClose == 0 && state.lastBrickOpen == 0;
    int direction = 0;
    double move = 0;
    if (seeding) {
        if (renko.RenkoBoxSize == 0) renko.RenkoBoxSize = WorkedOutBoxSize(renko);
        state.box = renko.RenkoBoxSize;
        direction = bar.Open >= bar.Close ? -1 : 1;
        move = basic::roundHalfEven(std::abs(bar.Open - bar.Close), 2);
        state.lastBrickClose = bar.Open;
    } else {
        direction = state.lastBrickClose >= bar.Close ? -1 : 1;
        move = basic::roundHalfEven(std::abs(bar.Close - state.lastBrickClose), 2);
    }
    if (!(state.box > 0)) {
        // No brick can be made of a box of 0; the build says so once, on the seeding bar.
        if (seeding) throw BasicError::divisionByZero();
        return;
    }
    const double box = state.box;
    const auto n = static_cast<std::int32_t>(std::floor(BoxQuotient(move, box)));
    if (n <= 0) return;

    ZentorChartX& chart = window.StockChart;
    const double volume = static_cast<double>(bar.Volume) / n;
    for (std::int32_t k = 1; k <= n; ++k) {
        const double next = state.lastBrickClose + direction * box;
        if (SameBrickLevel(next, state.lastBrickOpen)) {
            // One box back over the last brick only moves the level.
            state.lastBrickClose = next;
            state.lastBrickOpen = next - direction * box;
            continue;
        }
        const double open = state.lastBrickClose;
        const double close = next;
        double high = direction > 0 ? close : open;
        double low = direction > 0 ? open : close;
        if (renko.RenkoBrkType == 1) {
            high = bar.High;
            low = bar.Low;
        }
        chart.AppendValue(window.PriceSeriesName(".open"), jdate, open);
        chart.AppendValue(window.PriceSeriesName(".high"), jdate, high);
        chart.AppendValue(window.PriceSeriesName(".low"), jdate, low);
        chart.AppendValue(window.PriceSeriesName(".close"), jdate, close);
        chart.AppendValue(window.PriceSeriesName(".volume"), jdate, volume);
        state.lastBrickOpen = open;
        state.lastBrickClose = close;
    }
}

void InstallRenkoHooks(ChartWindowHooks& hooks, ChartTypeButton button) {
    hooks.RenkoSettingsStep = [button = std::move(button)](ChartWindow& w) { RenkoSettingsStep(w, button); };
    hooks.RenkoBrickStep = [](ChartWindow& w, const ChartBar& bar, double jdate, std::int32_t, std::int32_t,
                              RenkoBrickState& state) { RenkoBrickStep(w, bar, jdate, state); };
}

}  // namespace zentor
