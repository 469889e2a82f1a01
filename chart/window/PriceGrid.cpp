/*
 * Draws a ladder of horizontal price lines with text labels above and below a base price, and
 * moves the labels when the chart gains a record. DrawPriceGrid places everything and leaves the
 * base price and the label count in the window's grid state. DrawPriceGridText reads them back, so
 * it relies on an earlier full draw and on unchanged step settings. Both get their spacing from
 * PriceGridStep.
 */
#include "chart/window/PriceGrid.h"

#include "chart/control/ZentorChartX.h"
#include "chart/window/ChartWindow.h"
#include "chart/window/PriceLines.h"
#include "platform/Basic.h"
#include "platform/DecimalDigits.h"

#include <cmath>

namespace zentor {

namespace {

// "###0.0".
QString oneDecimal(double value) {
    const double rounded = PatternRound(value, 1);
    // A small negative such as -0.04 rounds to minus zero; the comparison turns it into plain
    // zero, so the text has no stray sign.
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 1);
}

QString levelSuffix(const ChartGridLines& grid, int level) {
    QString suffix = oneDecimal(level * grid.PrcGridVal);
    if (grid.PrcGridLineOpt == 0) suffix += QLatin1Char('%');
    return suffix;
}

// Labels that carry the price are longer and get twice the room.
int rightDrawingSpace(const ChartGridLines& grid) { return grid.PrcGridLinePrice ? 100 : 50; }

}  // namespace

// Rounds halves away from zero: the work is done on the absolute value and the sign is put back at
// the end.
double PatternRound(double value, int decimals) {
    const double scale = basic::powerOfTen(decimals);
    const double raw = std::fabs(value) * scale;
    // Away from a half the 15-digit text cannot change the result; only a near-half needs it.
    const double nearest = std::floor(raw + 0.5);
    if (std::isfinite(raw) && std::fabs(std::fabs(raw - nearest) - 0.5) > raw * 1e-13 + 1e-13) {
        return std::copysign(nearest / scale, value);
    }
    // A product such as 234.49999999999997 stands for 234.5; cut to fifteen digits it is 234.5
    // again and rounds up to 235, so two decimals give 2.35. Infinite and NaN values come this way
    // too.
    const double scaled = basic::fifteenDigits(raw);
    return std::copysign(std::floor(scaled + 0.5) / scale, value);
}

// Option 0 takes the setting as a percentage of the base: 0.5 on 20000 gives a step of 100. Option
// 1 takes it as a price distance.
double PriceGridStep(const ChartGridLines& grid, double base) {
    if (grid.PrcGridLineOpt == 0) return basic::roundHalfEven(grid.PrcGridVal * base / 100.0, 2);
    if (grid.PrcGridLineOpt == 1) return grid.PrcGridVal;
    return 0;
}

QString PriceGridZeroLabel(const ChartGridLines& grid, double base) {
    if (grid.PrcGridLinePrice) return basic::numberToText(base) + QStringLiteral(" : +0");
    return QStringLiteral("+0");
}

// Level 2 of a 0.5 percent grid on 20000 reads "+1.0%", with "20200 : " before it when prices are
// shown.
QString PriceGridLevelLabel(const ChartGridLines& grid, int level, double price, bool up) {
    const QLatin1Char sign(up ? '+' : '-');
    if (grid.PrcGridLinePrice) {
        return basic::numberToText(basic::roundHalfEven(price, 2)) + QStringLiteral(" : ") + sign +
               levelSuffix(grid, level);
    }
    return sign + levelSuffix(grid, level);
}

void DrawPriceGrid(ChartWindow& window, double base) {
    ZentorChartX& chart = window.StockChart;
    ChartGridLines& grid = window.grid;
    // Kept so that both exits put back the line colour found on entry.
    const std::uint32_t pen = chart.LineColor;
    grid.PrcGridBasePrice = base;

    const int n = chart.RecordCount();
    const double high = chart.GetVisibleMaxValue(chart.Symbol + QLatin1String(".High"));
    const double low = chart.GetVisibleMinValue(chart.Symbol + QLatin1String(".Low"));
    grid.PrcGridTextCount = 0;
    // Written as a negation so that NaN leaves here too, with the label count already at zero.
    if (!(grid.PrcGridVal > 0)) {
        chart.LineColor = pen;
        return;
    }
    const double step = PriceGridStep(grid, base);
    const auto lineColour = static_cast<std::uint32_t>(grid.PrcGridLineColor);

    const auto line = [&](const QString& key, double price, std::int32_t style) {
        DrawPriceLineObject(chart, key, lineColour, style, false, -1, 0, price, n + 300, price);
    };
    // A label is placed at pixels first, then moved to its record and price, so that it keeps to
    // the bar when the chart scrolls.
    const auto label = [&](const QString& text, std::uint32_t colour, int x, int y, double price) {
        // The key takes the current count, so the count must be raised before each call: 1 is the
        // base, 2k the label above and 2k + 1 the one below at level k.
        const QString key = QStringLiteral("PRCGRIDTEXT") + QString::number(grid.PrcGridTextCount);
        chart.AddStaticText(0, text, key, colour, false, x, y);
        chart.RightDrawingSpacePixels = rightDrawingSpace(grid);
        chart.SetObjectPosition(ChartObjectKind::StaticText, key, n + 1, price, n + 1, price);
    };

    line(QStringLiteral("PRCGRID+0"), base, grid.EmbossOpenType);
    grid.PrcGridTextCount = 1;
    label(PriceGridZeroLabel(grid, base), static_cast<std::uint32_t>(grid.EmbossOpenColor),
          chart.GetXPixel(n + 1), chart.GetYPixel(base), base);

    for (int level = 1; level < 100; ++level) {
        const double previous = step * (level - 1);
        // Tests the level before this one, and stops only when both sides are out of view. With
        // base 100, step 5, high 108 and low 97, level 2 (110 and 90) is still drawn and level 3
        // is not.
        if (base + previous > high && base - previous < low) break;
        const double distance = step * level;
        const QString number = QString::number(level);

        const double above = base + distance;
        line(QStringLiteral("PRCGRID+") + number, above, grid.PrcGridLineType);
        ++grid.PrcGridTextCount;
        label(PriceGridLevelLabel(grid, level, above, true),
              static_cast<std::uint32_t>(grid.PrcGridUpTextColor), chart.GetXPixel(n) + 10,
              chart.GetYPixel(above) - 10, above);

        const double below = base - distance;
        line(QStringLiteral("PRCGRID-") + number, below, grid.PrcGridLineType);
        ++grid.PrcGridTextCount;
        label(PriceGridLevelLabel(grid, level, below, false),
              static_cast<std::uint32_t>(grid.PrcGridDownTextColor), chart.GetXPixel(n) + 10,
              chart.GetYPixel(below) - 10, below);
    }
    chart.LineColor = pen;
}

void DrawPriceGridText(ChartWindow& window) {
    ZentorChartX& chart = window.StockChart;
    const ChartGridLines& grid = window.grid;
    const int n = chart.RecordCount();
    const double base = grid.PrcGridBasePrice;
    const double step = PriceGridStep(grid, base);
    const auto move = [&](int label, double price) {
        chart.SetObjectPosition(ChartObjectKind::StaticText,
                                QStringLiteral("PRCGRIDTEXT") + QString::number(label), n + 1, price, n + 1,
                                price);
    };
    move(1, base);
    // A count of 5 means two levels: k = 1 moves labels 2 and 3, k = 2 moves 4 and 5.
    for (int k = 1; 2 * k <= grid.PrcGridTextCount; ++k) {
        move(2 * k, base + k * step);
        move(2 * k + 1, base - k * step);
    }
}

}  // namespace zentor
