/*
 * Works out the geometry of the line studies in records and values, with no pixels and no stored
 * state. Some functions need just the two points, such as the retracements, the rays and the time
 * zones. Others read the bars between the points through Bars or gather closes directly, after
 * clipping the record range to the chart. Where Bars finds nothing, Tirone and Pivots fall back on
 * the values of the points, while Regression returns an invalid channel.
 */
#include "chart/control/LineStudies.h"

#include "chart/control/ZentorChartX.h"

#include <algorithm>
#include <cmath>

namespace zentor::LineStudy {

namespace {

// The chart answers NoValue for an empty record, and that may be an ordinary finite number, so
// both tests are needed before a value enters a sum or an extreme.
bool holds(double v) { return std::isfinite(v) && v != ZentorChartX::NoValue; }

QString percent(double share) { return QString::number(share * 100, 'f', 1) + QLatin1Char('%'); }

// The records of the chart between two records, in order; empty when none lies between.
std::pair<int, int> span(const ZentorChartX& chart, int record1, int record2) {
    // The points may come in either order and lie outside the chart. Records 8 and -3 on a chart
    // of 100 give 1 to 8; records 120 and 130 give 120 to 100, which runs backwards, so the
    // callers' loops do nothing.
    const int from = std::max(std::min(record1, record2), 1);
    const int to = std::min(std::max(record1, record2), chart.RecordCount());
    return {from, to};
}

}  // namespace

QString TypeName(int type) {
    switch (type) {
        case Ellipse:
            return QStringLiteral("Ellipse");
        case Rectangle:
            return QStringLiteral("Rectangle");
        case SpeedLines:
            return QStringLiteral("Speed Lines");
        case GannFan:
            return QStringLiteral("Gann Fan");
        case FibonacciArcs:
            return QStringLiteral("Fibonacci Arcs");
        case FibonacciFan:
            return QStringLiteral("Fibonacci Fan");
        case FibonacciRetracements:
            return QStringLiteral("Fibonacci Retracements");
        case FibonacciTimeZones:
            return QStringLiteral("Fibonacci TimeZones");
        case TironeLevels:
            return QStringLiteral("Tirone Levels");
        case PivotStrategy:
            return QStringLiteral("Pivot Strategy");
        case RegressionChannel:
            return QStringLiteral("Regression Channel");
        case StandardErrorChannel:
            return QStringLiteral("Error channel");
        default:
            return {};
    }
}

std::vector<Level> Retracements(double value1, double value2) {
    std::vector<Level> levels;
    for (double share : {0.0, 0.236, 0.382, 0.5, 0.618, 1.0})
        levels.push_back(Level{value2 - (value2 - value1) * share, percent(share)});
    return levels;
}

std::vector<Ray> Rays(int type) {
    switch (type) {
        case GannFan:
            return {{8, "8x1"},     {4, "4x1"},     {3, "3x1"},     {2, "2x1"},    {1, "1x1"},
                    {1.0 / 2, "1x2"}, {1.0 / 3, "1x3"}, {1.0 / 4, "1x4"}, {1.0 / 8, "1x8"}};
        case SpeedLines:
            return {{1, "1/1"}, {2.0 / 3, "2/3"}, {1.0 / 3, "1/3"}};
        case FibonacciFan:
            // The label names the share given back, while the ratio is what is left of the rise:
            // "38.2%" stands for a ray at 0.618 of the slope, and "0.0%" for the ray through point
            // 2.
            return {{1, percent(0)}, {1 - 0.382, percent(0.382)}, {0.5, percent(0.5)}, {1 - 0.618, percent(0.618)}};
        default:
            return {};
    }
}

std::vector<Level> ArcShares() { return {{0.382, percent(0.382)}, {0.5, percent(0.5)}, {0.618, percent(0.618)}}; }

// For points at 10 and 13 with the last record at 40 the unit is 3, so the lines fall on 10, 13,
// 16, 19, 25 and 34; the next would be 49. The 64-bit sums keep the step past the last record from
// overflowing. A first point beyond the last record gives no lines.
std::vector<int> TimeZones(int record1, int record2, int lastRecord) {
    std::vector<int> zones;
    const long long unit = std::max(1, std::abs(record2 - record1));
    long long a = 0, b = 1;  // 0, 1, 1, 2, 3, 5 ...: each zone once
    while (true) {
        const long long at = record1 + a * unit;
        if (at > lastRecord) break;
        // The sequence holds 1 twice, and the second one lands on the record just added.
        if (zones.empty() || zones.back() != at) zones.push_back(static_cast<int>(at));
        const long long next = a + b;
        a = b;
        b = next;
    }
    return zones;
}

BarRange Bars(const ZentorChartX& chart, int record1, int record2) {
    BarRange range;
    const auto [from, to] = span(chart, record1, record2);
    const QString high = chart.Symbol + QStringLiteral(".high");
    const QString low = chart.Symbol + QStringLiteral(".low");
    const QString close = chart.Symbol + QStringLiteral(".close");
    for (int r = from; r <= to; ++r) {
        const double c = chart.GetValue(close, r);
        // A record without a close is no bar and is passed over. One with a close but no high or
        // low uses the close for what is missing, so it still counts.
        if (!holds(c)) continue;
        double h = chart.GetValue(high, r), l = chart.GetValue(low, r);
        if (!holds(h)) h = c;
        if (!holds(l)) l = c;
        if (!range.valid) {
            range = BarRange{true, h, l, c};
            continue;
        }
        range.high = std::max(range.high, h);
        range.low = std::min(range.low, l);
        // Records are walked upwards, so the value left here is the last close, whichever way
        // round the points were given.
        range.close = c;
    }
    return range;
}

std::vector<Level> Tirone(const ZentorChartX& chart, int record1, double value1, int record2, double value2) {
    BarRange r = Bars(chart, record1, record2);
    // With no bars the two values serve as high and low. The close is filled in just to complete
    // the structure, as the levels below do not use it.
    if (!r.valid) r = BarRange{true, std::max(value1, value2), std::min(value1, value2), value2};
    const double range = r.high - r.low;
    // A high of 130 and a low of 100 give a range of 30 and levels at 120, 115 and 110.
    return {{r.high - range / 3, QStringLiteral("Top")},
            {r.low + range / 2, QStringLiteral("Centre")},
            {r.low + range / 3, QStringLiteral("Bottom")}};
}

std::vector<Level> Pivots(const ZentorChartX& chart, int record1, double value1, int record2, double value2) {
    BarRange r = Bars(chart, record1, record2);
    if (!r.valid) {
        r = BarRange{true, std::max(value1, value2), std::min(value1, value2), record2 >= record1 ? value2 : value1};
    }
    // A high of 110, a low of 100 and a close of 105 give P = 105 and a range of 10, hence R2 115,
    // R1 110, S1 100 and S2 95.
    const double p = (r.high + r.low + r.close) / 3;
    const double range = r.high - r.low;
    return {{p + range, QStringLiteral("R2")},
            {2 * p - r.low, QStringLiteral("R1")},
            {p, QStringLiteral("P")},
            {2 * p - r.high, QStringLiteral("S1")},
            {p - range, QStringLiteral("S2")}};
}

// Fits the line through the closes by record number, so records without a close leave a gap in x
// and do not shift the later ones. The sums are taken about the means, which keeps them small when
// record numbers are large.
Channel Regression(const ZentorChartX& chart, int record1, int record2, bool standardError) {
    Channel ch;
    const auto [from, to] = span(chart, record1, record2);
    const QString closeName = chart.Symbol + QStringLiteral(".close");
    std::vector<std::pair<int, double>> closes;
    for (int r = from; r <= to; ++r) {
        const double c = chart.GetValue(closeName, r);
        if (holds(c)) closes.emplace_back(r, c);
    }
    const double n = static_cast<double>(closes.size());
    if (closes.size() < 2) return ch;
    double sx = 0, sy = 0;
    for (const auto& [x, y] : closes) {
        sx += x;
        sy += y;
    }
    const double mx = sx / n, my = sy / n;
    double sxx = 0, sxy = 0;
    for (const auto& [x, y] : closes) {
        sxx += (x - mx) * (x - mx);
        sxy += (x - mx) * (y - my);
    }
    ch.valid = true;
    ch.slope = sxx > 0 ? sxy / sxx : 0;
    ch.intercept = my - ch.slope * mx;
    if (standardError) {
        double squares = 0;
        for (const auto& [x, y] : closes) squares += std::pow(y - ch.at(x), 2);
        // Two values are used up by the slope and the intercept, hence n - 2. With just two closes
        // the line passes through both, and the special case avoids dividing by zero.
        const double error = closes.size() > 2 ? std::sqrt(squares / (n - 2)) : 0;
        ch.above = ch.below = 2 * error;
        return ch;
    }
    // Raff: the parallels stand as far from the line as the farthest high or low, the same both ways.
    const QString highName = chart.Symbol + QStringLiteral(".high");
    const QString lowName = chart.Symbol + QStringLiteral(".low");
    double reach = 0;
    for (const auto& [x, y] : closes) {
        double h = chart.GetValue(highName, x), l = chart.GetValue(lowName, x);
        if (!holds(h)) h = y;
        if (!holds(l)) l = y;
        // Starting from 0 keeps the distance from going negative even if all highs lie below the
        // line.
        reach = std::max({reach, h - ch.at(x), ch.at(x) - l});
    }
    ch.above = ch.below = reach;
    return ch;
}

}  // namespace zentor::LineStudy
