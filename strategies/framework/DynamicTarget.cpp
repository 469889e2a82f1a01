// The dynamic target of a chart's current trade, and the stop-loss line projected the same way.
// Each bar that extends the move projects the pace of the move since the swing the trend started
// from three bars ahead of the bar's extreme, never beyond the band the signal list set.

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/RobotSettings.h"
#include "strategies/framework/TradeSupport.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace zentor {

namespace {

// Bars ahead of the bar's extreme that a projection reaches.
constexpr double kProjectionBars = 3;

enum class Side { None, Buy, Sell };

// The side of the trade when the signal and the trend agree; None otherwise (an exit, a neutral
// signal, a signal against the trend).
Side tradeSide(const ChartSignalState& s) {
    if (s.CurrentSignal == StrategySignalKind::Buy && s.StockTrend == StrategySignalKind::Buy)
        return Side::Buy;
    if (s.CurrentSignal == StrategySignalKind::Sell && s.StockTrend == StrategySignalKind::Sell)
        return Side::Sell;
    return Side::None;
}

struct Band {
    double high;
    std::int32_t highRecord;
    double low;
    std::int32_t lowRecord;
};

// Only a bar at or beyond the last projection's extreme moves the level (0: none yet).
bool reachesProjection(Side side, double extreme, double projectedFrom) {
    if (projectedFrom == 0) return true;
    return side == Side::Buy ? extreme >= projectedFrom : extreme <= projectedFrom;
}

// The level three steps beyond the bar's extreme, a step being the distance from the swing the trend
// started from over the bars since it (the current bar counted), capped at the band's far level.
double projectedLevel(Side side, double extreme, std::int32_t record, const Band& band) {
    const std::int32_t swingRecord = side == Side::Buy ? band.lowRecord : band.highRecord;
    const double swingPrice = side == Side::Buy ? band.low : band.high;
    std::int32_t bars = std::abs(swingRecord - record);
    if (bars == 0) bars = 1;
    const double step = basic::roundHalfEven(std::fabs(swingPrice - extreme) / bars, 2);
    if (side == Side::Buy) {
        const double target = extreme + kProjectionBars * step;
        return band.high != 0 && target > band.high ? band.high : target;
    }
    const double target = extreme - kProjectionBars * step;
    return band.low != 0 && target < band.low ? band.low : target;
}

struct ProjectionBar {
    Side side;
    double extreme;  // the bar's high on a BUY, its low on a SELL
};

// The bar a projection may work from: the setting on, data at the record, signal and trend agreeing,
// and the record not before the signal's.
std::optional<ProjectionBar> projectionBar(const StrategyChart& c, bool settingOn, std::int32_t record) {
    if (!settingOn) return std::nullopt;
    if (c.chart.ReadPrice(c.symbolSeriesRef(".close"), record) <= 0) return std::nullopt;
    const Side side = tradeSide(c.window.signal);
    if (side == Side::None) return std::nullopt;
    const double extreme = c.chart.ReadPrice(c.symbolSeriesRef(side == Side::Buy ? ".high" : ".low"), record);
    if (record < c.window.signal.CurrentSignalRecord) return std::nullopt;
    return ProjectionBar{side, extreme};
}

void projectTarget(StrategyChart& c, std::int32_t record) {
    const std::optional<ProjectionBar> bar = projectionBar(c, c.settings().DynamicTargetOn, record);
    if (!bar) return;
    const auto [side, extreme] = *bar;
    ChartDynamicState& d = c.window.dynamic;

    // Once the market reaches the band level the target stays there until the next signal.
    const double bandLevel = side == Side::Buy ? d.DynamicBndHighPrice : d.DynamicBndLowPrice;
    const bool reached = side == Side::Buy ? extreme >= bandLevel : extreme <= bandLevel;
    if (bandLevel != 0 && reached) {
        d.DynamicTGT_Price = bandLevel;
        d.DynamicProjFreeze = true;
    }
    if (!reachesProjection(side, extreme, c.state.DynamicProjPrice)) return;
    if (d.DynamicProjFreeze) return;

    c.state.DynamicProjPrice = extreme;
    const Band band{d.DynamicBndHighPrice, d.DynamicBndHighRecord, d.DynamicBndLowPrice,
                    d.DynamicBndLowRecord};
    d.DynamicTGT_Price = projectedLevel(side, extreme, record, band);
}

// The stop-loss line has its own band and projection reference and no freeze of its own: on a SELL
// a bar reaching the band's low sets the stop to it (and raises TrailSLProjFreeze as the record of
// it), and the projection goes on from there. The dynamic target's freeze is not its concern.
void projectStopLossLine(StrategyChart& c, std::int32_t record) {
    const std::optional<ProjectionBar> bar = projectionBar(c, c.settings().TrailingStopLossOn, record);
    if (!bar) return;
    const auto [side, extreme] = *bar;
    ChartDynamicState& d = c.window.dynamic;

    if (side == Side::Sell && d.TrailSLBndLowPrice != 0 && extreme <= d.TrailSLBndLowPrice) {
        d.TrailSL_Price = d.TrailSLBndLowPrice;
        d.TrailSLProjFreeze = true;
    }
    if (!reachesProjection(side, extreme, c.state.TrailSLProjPrice)) return;

    c.state.TrailSLProjPrice = extreme;
    const Band band{d.TrailSLBndHighPrice, d.TrailSLBndHighRecord, d.TrailSLBndLowPrice,
                    d.TrailSLBndLowRecord};
    d.TrailSL_Price = projectedLevel(side, extreme, record, band);
}

}  // namespace

void DynamicTarget(StrategyChart& c, std::int32_t record, bool /*lastRecordOnly*/) {
    try {
        projectTarget(c, record);
    } catch (const BasicError& e) {
        c.logError(QStringLiteral("Chart>>DynamicTarget... : "), e.description(), e.number());
    }
}

void GetStopLossLine(StrategyChart& c, std::int32_t record, bool /*lastRecordOnly*/) {
    try {
        projectStopLossLine(c, record);
    } catch (const BasicError& e) {
        c.logError(QStringLiteral("Chart>>GetStopLossLine... : "), e.description(), e.number());
    }
}

}  // namespace zentor
