/*
 * Keeps a chart's trade lines in step with its prices and its trade-manager entry. Settings are
 * first copied into a small look structure, and the update then reads the newest close and the
 * entry's target and stop loss. Each line ends in one shared drawing routine, which fixes the
 * order of the chart-control calls. Lines are known to the chart by key, so an update removes the
 * object of a key before it draws that key again.
 */
#include "chart/window/PriceLines.h"

#include "chart/control/ZentorChartX.h"
#include "chart/window/ChartWindow.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

TradeLineLook tradeLineLook(const RobotSettings& settings, bool ltpLineOn) {
    TradeLineLook look;
    look.LTPLineOn = ltpLineOn;
    look.LTPLineColor = settings.LTPLineColor;
    look.LTPLineType = settings.LTPLineType;
    look.TargetLineColor = settings.TargetLineColor;
    look.TargetLineType = settings.TargetLineType;
    look.StopLossLineColor = settings.StopLossLineColor;
    look.StopLossLineType = settings.StopLossLineType;
    return look;
}

void DrawPriceLineObject(ZentorChartX& chart, const QString& key, std::uint32_t colour,
                         std::int32_t lineStyle, bool selectable, std::int32_t attributeA, int record1,
                         double value1, int record2, double value2) {
    // AddLineObject takes no colour argument, so the colour has to reach it through the chart's
    // own LineColor. The caller's pen is kept here and put back last, otherwise the next object
    // drawn would inherit this line's colour.
    const std::uint32_t pen = chart.LineColor;
    chart.LineColor = colour;
    chart.AddLineObject(0, value1, record1, value2, record2, key);
    chart.ObjectSelectable(ChartObjectKind::Line, key, selectable);
    chart.ObjectAttributeA(ChartObjectKind::Line, key, attributeA);
    chart.ObjectLineStyle(ChartObjectKind::Line, key, lineStyle);
    chart.ObjectAttributeB(ChartObjectKind::Line, key, 0);
    chart.LineColor = pen;
}

void DrawHorizontalPriceLine(ZentorChartX& chart, const QString& key, double price, std::uint32_t colour,
                             std::int32_t attributeMode, std::int32_t lineStyle, bool selectable) {
    // The old object goes first, so that a new price leaves one line under the key.
    chart.RemoveObject(ChartObjectKind::Line, key);
    DrawPriceLineObject(chart, key, colour, lineStyle, selectable, attributeMode == 1 ? 1 : -1, 0, price,
                        chart.RecordCount() + 100, price);
}

void UpdatePriceLines_Status(ChartWindow& window, const TradeLineLook& look) {
    ZentorChartX& chart = window.StockChart;
    const QString ltpKey = QStringLiteral("LTPPRICE");
    const QString targetKey = QStringLiteral("TARGET");
    const QString stopLossKey = QStringLiteral("STOPLOSS");

    if (look.LTPLineOn) {
        // Removal comes before the price test: when the newest close is 0 or less, no line from an
        // earlier price stays behind.
        chart.RemoveObject(ChartObjectKind::Line, ltpKey);
        const int n = chart.RecordCount();
        const double last = chart.GetValue(chart.Symbol + QLatin1String(".close"), n);
        if (last > 0) {
            DrawPriceLineObject(chart, ltpKey, static_cast<std::uint32_t>(look.LTPLineColor),
                                look.LTPLineType, false, 1, 0, last, n + 100, last);
        }
    }

    // An id the table no longer holds (emptied before the chart is bound again) reads as no entry.
    const TradeManagerState& tm = window.services().tradeManager;
    // Both ends are checked because the id is signed. An id of 0 passes and reads the table's
    // blank entry 0.
    const std::int32_t id = window.scrip.TradeManagerID;
    // This blank entry must live as long as `entry`, which may refer to it down to the last call.
    const TradeManagerEntry none;
    const TradeManagerEntry& entry = (id >= 0 && id <= tm.upperBound()) ? tm.at(id) : none;

    const auto trade = [&chart](const QString& key, double price, bool set, std::int32_t colour,
                                std::int32_t style) {
        if (price > 0 && set) {
            DrawHorizontalPriceLine(chart, key, price, static_cast<std::uint32_t>(colour), 1, style, true);
        } else {
            chart.RemoveObject(ChartObjectKind::Line, key);
        }
    };
    trade(targetKey, entry.TargetPrice, entry.TargetModified, look.TargetLineColor, look.TargetLineType);
    trade(stopLossKey, entry.StopLossPrice, entry.StopLossModified, look.StopLossLineColor,
          look.StopLossLineType);
}

}  // namespace zentor
