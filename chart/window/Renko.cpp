/*
 * Turns chart bars into Renko bricks while a chart is built. The settings step runs first and
 * leaves a box size in the window's Renko parameters; the brick step then takes the bars one by
 * one. Between bars, the brick state carries the box and the open and close of the last brick, so
 * bars must come in order. A closed bar moves that state on and may append several bricks, while
 * the newest bar only appends a provisional brick and is remembered as pending.
 */
#include "chart/window/Renko.h"

#include "chart/window/ChartBuilding.h"
#include "chart/window/ChartWindow.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/MdlINIReader.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    // The brick type is read ahead of the rest because the chart type below depends on it.
    if (useDefaults) step([&] { renko.RenkoBrkType = RenkoSettingWhole(read("Brick Type", "0")); });

    // The chart toolbar is one for all chart windows: any Renko Pro chart that is rebuilt sets it.
    const std::int32_t chartType = renko.RenkoBrkType == 2 ? ChartTypes::HeikinAshiDay : ChartTypes::Renko;
    window.look.ChartType = chartType;
    step([&] {
        // Both functions are tested before use, since calling an empty std::function throws.
        // Comparing the tag first skips the setter when the button already shows this type.
        if (button.tag && button.set && button.tag() != chartType) button.set(chartType);
    });

    if (useDefaults) {
        step([&] { renko.RenkoBrkATRType = RenkoSettingWhole(read("Brick ATR Type", "0")); });
        step([&] { renko.RenkoBrkInATR = basic::leadingNumber(read("Brick ATR", "1")) != 0; });
    }
    // The trader's own box size from the strategy dialog stays unless the size is automatic.
    if (renko.RenkoBrkInATR || renko.RenkoBoxSize == 0) renko.RenkoBoxSize = WorkedOutBoxSize(renko);
}

std::vector<RenkoBrick> RenkoBricksOf(RenkoParams& renko, const ChartBar& bar, RenkoBrickState& state) {
    // All three at zero means that no bar has been seen yet. Seeding stores the bar's open as the
    // level, so the next bar takes the other branch even when the box is 0.
    const bool seeding = state.box == 0 && state.lastBrickClose == 0 && state.lastBrickOpen == 0;
    int direction = 0;
    double move = 0;
    if (seeding) {
        if (renko.RenkoBoxSize == 0) renko.RenkoBoxSize = WorkedOutBoxSize(renko);
        state.box = renko.RenkoBoxSize;
        // On the seeding bar the move is the bar's own body, measured from its open. A flat bar
        // counts as down, which does no harm because its move of 0 makes no brick.
        direction = bar.Open >= bar.Close ? -1 : 1;
        move = basic::roundHalfEven(std::abs(bar.Open - bar.Close), 2);
        state.lastBrickClose = bar.Open;
    } else {
        direction = state.lastBrickClose >= bar.Close ? -1 : 1;
        move = basic::roundHalfEven(std::abs(bar.Close - state.lastBrickClose), 2);
    }
    // Written as a negation so that a box that is not a number is turned away too.
    if (!(state.box > 0)) {
        // No brick can be made of a box of 0; the build says so once, on the seeding bar.
        if (seeding) throw BasicError::divisionByZero();
        return {};
    }
    const double box = state.box;
    // Only whole boxes count. With a box of 10, a rise of 25 from level 100 gives n = 2 and bricks
    // to 110 and 120; the remaining 5 is not lost, because the next bar is measured from 120.
    const auto n = static_cast<std::int32_t>(std::floor(BoxQuotient(move, box)));
    std::vector<RenkoBrick> bricks;
    if (n <= 0) return bricks;

    // n is at least 1 here, so the division is defined.
    const double volume = static_cast<double>(bar.Volume) / n;
    for (std::int32_t k = 1; k <= n; ++k) {
        const double next = state.lastBrickClose + direction * box;
        // Trace of a reversal with a box of 10: the last brick ran from 100 to 110 and the bar
        // closes at 85, so direction is -1, the move 25 and n = 2. The first pass gives next =
        // 100, which equals lastBrickOpen, so only the level moves. The second pass draws the
        // brick from 100 to 90.
        if (SameBrickLevel(next, state.lastBrickOpen)) {
            // One box back over the last brick only moves the level.
            state.lastBrickClose = next;
            // The open is placed one box behind the new level, at 110 in that trace. Should the
            // price turn again, the first box back meets this open and once more draws nothing.
            state.lastBrickOpen = next - direction * box;
            continue;
        }
        const double open = state.lastBrickClose;
        const double close = next;
        double high = direction > 0 ? close : open;
        double low = direction > 0 ? open : close;
        // For brick type 1, the bricks of a bar all show the bar's full range as wicks instead of
        // ending at their own open and close.
        if (renko.RenkoBrkType == 1) {
            high = bar.High;
            low = bar.Low;
        }
        bricks.push_back({open, high, low, close, volume});
        state.lastBrickOpen = open;
        state.lastBrickClose = close;
    }
    return bricks;
}

RenkoBrick RenkoBrickInProgress(const ChartBar& bar, const RenkoBrickState& state) {
    const bool seeded = state.box != 0 || state.lastBrickClose != 0 || state.lastBrickOpen != 0;
    const double level = seeded ? state.lastBrickClose : bar.Open;
    // The level is included in the range because the bar may have gapped away from it: with level
    // 100 and a bar from 95 to 98, the brick's high is 100 and its low 95.
    return {level, std::max(level, bar.High), std::min(level, bar.Low), bar.Close, static_cast<double>(bar.Volume)};
}

void AppendRenkoBrick(ChartWindow& window, double jdate, const RenkoBrick& brick) {
    ZentorChartX& chart = window.StockChart;
    chart.AppendValue(window.PriceSeriesName(".open"), jdate, brick.open);
    chart.AppendValue(window.PriceSeriesName(".high"), jdate, brick.high);
    chart.AppendValue(window.PriceSeriesName(".low"), jdate, brick.low);
    chart.AppendValue(window.PriceSeriesName(".close"), jdate, brick.close);
    chart.AppendValue(window.PriceSeriesName(".volume"), jdate, brick.volume);
}

void RenkoBrickStep(ChartWindow& window, const ChartBar& bar, double jdate, RenkoBrickState& state) {
    if (state.newestBar) {
        // The bar in progress is drawn as the brick in progress: its bricks come when it closes,
        // from its final close, as the live ticks make them.
        RenkoParams& renko = window.renko;
        // The seeding that would normally fill in the box size has not happened yet when the
        // newest bar is also the first. Only the parameter is set; `state` stays unseeded, so the
        // bar can still seed it when it closes.
        if (state.box == 0 && state.lastBrickClose == 0 && state.lastBrickOpen == 0 && renko.RenkoBoxSize == 0)
            renko.RenkoBoxSize = WorkedOutBoxSize(renko);
        AppendRenkoBrick(window, jdate, RenkoBrickInProgress(bar, state));
        state.pending = bar;
        // Read after the append, so that RecordCount already points at the brick just drawn.
        state.pendingDate = window.StockChart.GetJDate(window.PriceSeriesName(".close"),
                                                       window.StockChart.RecordCount());
        return;
    }
    for (const RenkoBrick& brick : RenkoBricksOf(window.renko, bar, state)) AppendRenkoBrick(window, jdate, brick);
}

void InstallRenkoHooks(ChartWindowHooks& hooks, ChartTypeButton button) {
    hooks.RenkoSettingsStep = [button = std::move(button)](ChartWindow& w) { RenkoSettingsStep(w, button); };
    hooks.RenkoBrickStep = [](ChartWindow& w, const ChartBar& bar, double jdate, std::int32_t, std::int32_t,
                              RenkoBrickState& state) { RenkoBrickStep(w, bar, jdate, state); };
}

}  // namespace zentor
