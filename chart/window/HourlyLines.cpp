#include "chart/window/HourlyLines.h"

#include "chart/window/ChartCaption.h"
#include "chart/window/ChartWindow.h"
#include "chart/window/PriceLines.h"

#include <cmath>

namespace zentor {

namespace {

// Minutes since midnight of a time value; a value carried into a later day counts its days, so it
// never equals a tick's minute again.
qint64 minutesOf(dt::OleDate value) { return std::llround(value * 1440.0); }

dt::OleDate hourAndMinute(dt::OleDate value) {
    const dt::DateParts p = dt::toParts(value);
    return (p.hour * 60 + p.minute) / 1440.0;
}

// A vertical line at the newest record reaching a third above the highest visible high.
void drawVertical(ChartWindow& window, const QString& word, std::int32_t colour, std::int32_t style) {
    ZentorChartX& chart = window.StockChart;
    const double hi = chart.GetVisibleMaxValue(chart.Symbol + QStringLiteral(".High"));
    const int n = chart.RecordCount();
    DrawPriceLineObject(chart, word + QString::number(n), static_cast<std::uint32_t>(colour), style, false,
                        -1, n, 0, n, hi + hi / 3.0);
}

}  // namespace

void DrawLiveHourlyLines(ChartWindow& window, HourlyLineState& state, double lastTradeTime) {
    const ChartGridLines& g = window.grid;
    const dt::OleDate t = ParseDateTimeText(QString::number(lastTradeTime, 'f', 0));
    const qint64 tickMinute = minutesOf(hourAndMinute(t));
    const auto nextLineTime = [&] { return (dt::toParts(t).hour + g.HourlyLineOpt + 1) / 24.0; };

    if (g.HourlyLine && tickMinute == minutesOf(state.NextHourlyLineTime)) {
        // The next time is worked out first; it does not depend on the line.
        state.NextHourlyLineTime = nextLineTime();
        drawVertical(window, QStringLiteral("HOURLYLINE"), g.HourlyLineColor, g.HourlyLineType);
    } else if (minutesOf(state.NextHourlyLineTime) == 0) {
        // The first tick seeds the schedule, also while the hourly lines are off.
        state.NextHourlyLineTime = nextLineTime();
    }

    if (!(g.EuropeOpen || g.UsOpen) || (state.EuropeZoneDrawn && state.UsZoneDrawn)) return;
    if (tickMinute == minutesOf(hourAndMinute(g.EuropeOpenTime)) && g.EuropeOpen && !state.EuropeZoneDrawn) {
        drawVertical(window, QStringLiteral("TRADEZONE"), g.EuropeOpenColor, g.EuropeOpenType);
        state.EuropeZoneDrawn = true;
    } else if (tickMinute == minutesOf(hourAndMinute(g.UsOpenTime)) && g.UsOpen && !state.UsZoneDrawn) {
        drawVertical(window, QStringLiteral("TRADEZONE"), g.UsOpenColor, g.UsOpenType);
        state.UsZoneDrawn = true;
    }
}

}  // namespace zentor
