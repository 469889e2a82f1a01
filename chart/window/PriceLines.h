#pragma once

// The trade manager's three lines on a chart: the last price, and the target and stop loss of the
// chart's trade-manager entry (which the trader can pick up and drag). Also the one sequence of
// chart-control calls that draws every line object of the chart window's own lines (these, the day
// lines and the price grid), so that they all look and behave alike.

#include <QString>
#include <cstdint>

namespace zentor {

class ChartWindow;
class ZentorChartX;
struct RobotSettings;

// How the three lines look. Line styles: 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot.
struct TradeLineLook {
    bool LTPLineOn = false;  // the last-price line is shown
    std::int32_t LTPLineColor = 0;
    std::int32_t LTPLineType = 0;
    std::int32_t TargetLineColor = 0;
    std::int32_t TargetLineType = 0;
    std::int32_t StopLossLineColor = 0;
    std::int32_t StopLossLineType = 0;
};

// The look from the trading settings in force; whether the last-price line is shown is the chart
// options' "LTP Line" as last loaded or applied.
TradeLineLook tradeLineLook(const RobotSettings& settings, bool ltpLineOn);

// One line object (kind 604) in panel 0 under `key` from (record1, value1) to (record2, value2):
// drawn in the pen colour `colour`, then its selectable flag, attribute A, line style and
// attribute B 0 are set; the pen colour is the same afterwards.
void DrawPriceLineObject(ZentorChartX& chart, const QString& key, std::uint32_t colour,
                         std::int32_t lineStyle, bool selectable, std::int32_t attributeA, int record1,
                         double value1, int record2, double value2);

// Removes the line of `key` and draws it again horizontally at `price` from record 0 to 100
// records beyond the last; attribute A is 1 for attribute mode 1 and -1 for any other mode.
void DrawHorizontalPriceLine(ZentorChartX& chart, const QString& key, double price, std::uint32_t colour,
                             std::int32_t attributeMode, std::int32_t lineStyle, bool selectable);

// Redraws "LTPPRICE" (only while the last-price line is on; at the close of the last record when
// that is above 0), "TARGET" and "STOPLOSS" (while the entry's price is above 0 and set; removed
// otherwise). A chart bound to no entry, or to an entry the table no longer holds, shows neither.
void UpdatePriceLines_Status(ChartWindow& window, const TradeLineLook& look);

}  // namespace zentor
