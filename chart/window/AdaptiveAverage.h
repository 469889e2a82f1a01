#pragma once

// The adaptive averages of a chart's closes (ChartWindow::BuildAdaptiveAverageSeries): two
// averages that move fast while the price runs one way and slowly while it swings, by the
// efficiency ratio of the last n bars, restarted every trading day.

namespace zentor {

// The fastest smoothing constant.
inline constexpr double kAdaptiveFastConstant = 0.67;

// Modes of BuildAdaptiveAverageSeries.
namespace AdaptiveAverageMode {
inline constexpr short Rebuild = 0;      // every record, both series from the first record
inline constexpr short LastRecord = -1;  // the newest record only
}  // namespace AdaptiveAverageMode

// The smoothing constants of one bar: alpha1 from the efficiency ratio, alpha2 from alpha1.
struct AdaptiveAlphas {
    double alpha1 = 0;
    double alpha2 = 0;
};
AdaptiveAlphas AdaptiveAlphasOf(double efficiencyRatio, double slow);

}  // namespace zentor
