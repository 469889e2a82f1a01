/*
 * Computes two adaptive moving averages of the close and writes them to a chart series and its
 * companion. For each record the method takes the close itself during a day's warm-up; after that
 * it measures how directly the price moved, gets two smoothing factors from AdaptiveAlphasOf and
 * moves each average toward the close. The previous averages are read back from the chart, so
 * records must be handled in ascending order. AdaptiveAverageDay keeps the current day between
 * calls.
 */
#include "chart/window/AdaptiveAverage.h"

#include "chart/window/PriceGrid.h"

#include "chart/window/ChartWindow.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace zentor {

namespace {

// Halves go to the even digit: 0.125 becomes 0.12 here but 0.13 in formatted below, so swapping
// the two can change the last decimal.
double r2(double value) { return basic::roundHalfEven(value, 2); }
double r3(double value) { return basic::roundHalfEven(value, 3); }

// A value written with two decimals and read back: halves go away from zero.
double formatted(double value) { return PatternRound(value, 2); }

}  // namespace

AdaptiveAlphas AdaptiveAlphasOf(double efficiencyRatio, double slow) {
    AdaptiveAlphas a;
    const double s1 = r3(slow + (kAdaptiveFastConstant - slow) * efficiencyRatio);
    a.alpha1 = r3(s1 * s1);
    // The second factor repeats the formula with alpha1 in place of the ratio. Each stage is
    // rounded before the next uses it: 0.06 squared is 0.0036 and goes on as 0.004.
    const double s2 = r3(slow + (kAdaptiveFastConstant - slow) * a.alpha1);
    a.alpha2 = r3(s2 * s2);
    return a;
}

void ChartWindow::BuildAdaptiveAverageSeries(const QString& seriesName, std::int32_t n, double slow,
                                             std::int16_t mode) {
    ZentorChartX& chart = StockChart;
    const QString closeName = PriceSeriesName(".close");
    const QString secondName = seriesName + QStringLiteral("sc");
    // Failures are logged and the run goes on with the next statement.
    const auto run = [this](auto&& statement) {
        try {
            statement();
        } catch (const BasicError& e) {
            logEvent(QStringLiteral("AdaptiveAverage>>Err.Decr: ") + e.description() +
                     QStringLiteral("Err.No: ") + QString::number(e.number()));
        } catch (const std::exception& e) {
            logEvent(QStringLiteral("AdaptiveAverage>>Err.Decr: ") + QString::fromLocal8Bit(e.what()) +
                     QStringLiteral("Err.No: 5"));
        }
    };
    const auto close = [&](int record) { return chart.GetValue(closeName, record); };

    if (mode == AdaptiveAverageMode::Rebuild) AdaptiveAverageDay = 0;
    const int count = chart.RecordCount();
    std::int32_t warmUpEnd = 0;
    // An empty chart has no newest record to update.
    const int firstRecord = mode == AdaptiveAverageMode::LastRecord ? std::max(count, 1) : 1;
    for (int i = firstRecord; i <= count; ++i) {
        run([&] {
            const auto day = dt::parseDateTime(ZentorChartX::FromJulianDate(chart.GetJDate(closeName, i)));
            if (!day) throw BasicError::typeMismatch();
            const dt::OleDate d = dt::datePart(*day);
            if (d != AdaptiveAverageDay) {
                AdaptiveAverageDay = d;
                // With n = 10 and a day starting at record 51, records 51 to 60 take the close;
                // record 61 is the first to look back, exactly to 51, so its window stays within
                // the day.
                warmUpEnd = n + i;
            }
        });
        double avg1 = 0;
        double avg2 = 0;
        if (i < warmUpEnd) {
            avg1 = avg2 = formatted(close(i));
        } else {
            run([&] {
                const double c = formatted(close(i));
                const double change = std::fabs(r2(close(i)) - r2(close(i - n)));
                double volatility = 0;
                for (int k = i - n + 1; k <= i; ++k) volatility += std::fabs(r2(close(k)) - r2(close(k - 1)));
                // Net change over the sum of single steps: closes 10, 11, 10.5, 12 with n = 3 give
                // 2 / 3 = 0.667. A flat window has no steps to divide by and takes 0.01.
                const double er = volatility == 0 ? 0.01 : r3(change / volatility);
                const AdaptiveAlphas alphas = AdaptiveAlphasOf(er, slow);
                double p1 = formatted(chart.GetValue(seriesName, i - 1));
                // No positive previous average, or a NaN, restarts the average at the close.
                if (!(p1 > 0)) p1 = c;
                avg1 = r2(p1 + (c - p1) * alphas.alpha1);
                double p2 = formatted(chart.GetValue(secondName, i - 1));
                if (!(p2 > 0)) p2 = c;
                avg2 = r2(p2 + (c - p2) * alphas.alpha2);
            });
        }
        double j = chart.GetJDate(closeName, i);
        if (!(j > 0)) j = chart.GetJDate(closeName, i - 1);
        if (mode == AdaptiveAverageMode::Rebuild) {
            run([&] { chart.AppendValue(seriesName, j, avg1); });
            run([&] { chart.AppendValue(secondName, j, avg2); });
        } else if (mode == AdaptiveAverageMode::LastRecord) {
            run([&] {
                // A record that already holds a positive average is edited; otherwise values are
                // appended and the record is looked at again. The record number bounds the
                // attempts, and an exception ends them all, since the whole loop is one logged
                // statement.
                for (int attempt = 0; attempt < i; ++attempt) {
                    if (formatted(chart.GetValue(seriesName, i)) > 0) {
                        chart.EditValue(seriesName, j, avg1);
                        chart.EditValue(secondName, j, avg2);
                        return;
                    }
                    chart.AppendValue(seriesName, j, avg1);
                    chart.AppendValue(secondName, j, avg2);
                }
            });
        }
    }
}

}  // namespace zentor
