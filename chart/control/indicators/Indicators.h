#pragma once

// The technical studies of the chart control, as plain functions over whole series.
//
// Every function takes its inputs as spans over the records (index 0 is record 1) and returns one
// value per record. Each also has a form that writes into the caller's storage (`SeriesOut`, one
// span per output): a chart that recomputes a study keeps its series and allocates nothing once
// they are sized. Those forms write every element of their outputs; elements beyond the inputs
// (or beyond the shortest input) are left empty. Records before a study has enough history (its warm-up) hold the empty value;
// so do records whose value is undefined for want of data. Inputs may themselves start with empty
// records (the output of another study, for example): a study starts counting at the first record
// where all its inputs have values. Multi-input studies work over the shortest input.
//
// Each study is O(n) in the number of records for fixed parameters, in one pass over its inputs
// (the high-low bands in three): running sums and averages move along with the records, and
// rolling highs and lows keep their candidates in a ring buffer. Only the mean deviation of the commodity channel index looks back
// over its window at every record. A period below 1 gives a series that is empty throughout.

#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace zentor::chart {

using Series = std::vector<double>;
using SeriesView = std::span<const double>;
using SeriesOut = std::span<double>;

// The value of a record that has none. Kept as a quiet NaN so that arithmetic on it stays empty.
inline constexpr double kEmptyValue = std::numeric_limits<double>::quiet_NaN();
inline bool isEmptyValue(double value) { return std::isnan(value); }

// Moving averages. The exponential average is seeded with the simple average of its first
// `periods` values and then uses the factor 2 / (periods + 1). The weighted average gives the
// weights 1 to `periods`, the newest record the heaviest. The time-series average is the end value
// of the least-squares line through the last `periods` values.
Series simpleMovingAverage(SeriesView values, int periods);
Series exponentialMovingAverage(SeriesView values, int periods);
Series weightedMovingAverage(SeriesView values, int periods);
Series timeSeriesMovingAverage(SeriesView values, int periods);
void simpleMovingAverage(SeriesView values, int periods, SeriesOut out);
void exponentialMovingAverage(SeriesView values, int periods, SeriesOut out);
void weightedMovingAverage(SeriesView values, int periods, SeriesOut out);
void timeSeriesMovingAverage(SeriesView values, int periods, SeriesOut out);

// A study with a middle line and two bands around it.
struct Bands {
    Series middle;
    Series top;
    Series bottom;
};

// Simple average of `periods` values with bands `standardDeviations` population standard
// deviations above and below.
Bands bollingerBands(SeriesView values, int periods, double standardDeviations);
void bollingerBands(SeriesView values, int periods, double standardDeviations, SeriesOut middle, SeriesOut top,
                    SeriesOut bottom);

// Triangular average of `periods` values with bands shifted `shiftPercent` per cent above and below.
Bands highLowBands(SeriesView values, int periods, double shiftPercent);
void highLowBands(SeriesView values, int periods, double shiftPercent, SeriesOut middle, SeriesOut top,
                  SeriesOut bottom);

// Wilder's directional movement system: DI+ and DI- from `periods`-record Wilder sums of the
// directional movement and the true range (first values at record index `periods`), and the ADX as
// the Wilder average of DX (first value at index 2 * periods - 1).
struct DirectionalMovement {
    Series adx;
    Series plusDi;
    Series minusDi;
};
DirectionalMovement directionalMovement(SeriesView high, SeriesView low, SeriesView close, int periods);
void directionalMovement(SeriesView high, SeriesView low, SeriesView close, int periods, SeriesOut adx,
                         SeriesOut plusDi, SeriesOut minusDi);

// Donchian channels: the highest high (top) and the lowest low (bottom) of the last `periods`
// records, the record itself included, and the middle between them. A channel of the records
// before each record is the channel of the record before it.
Bands donchianChannels(SeriesView high, SeriesView low, int periods);
void donchianChannels(SeriesView high, SeriesView low, int periods, SeriesOut middle, SeriesOut top,
                      SeriesOut bottom);

// Session volume-weighted average price of the bars before each record. A record starts the sums
// afresh (a restart) when it is the first record, when its calendar day differs from the previous
// record's (and its time is not earlier), or when the previous record has no volume (0 or less);
// a restart record's value is its own typical price, (high + low + close) / 3. From the record
// after a restart on, a record's value is the volume-weighted typical price of the session's
// records from the restart record up to the record before it. The running figures are kept as
// the trading screens keep them: each typical price to five decimals, the price x volume sum to
// whole units after each addition, the value to two decimals (halves to even). Every divisor holds
// a volume above 0, so a session without volume gives each record its own typical price, never an
// empty value.
//
// `dates` are the records' date-times as day numbers with the time as the fraction (the chart's
// Julian dates), compared to the minute. The pass may continue an earlier one: records before
// `from` are read only as the previous record of `from`, `carry` holds the running figures after
// the record before `from` and is moved on to the last record; only out[from] on is written.
struct SessionVwapCarry {
    double typicalPrice = 0;  // of the record last added to the sums
    double priceVolume = 0;   // the session's sum of typical price x volume
    double volume = 0;        // the session's sum of volumes
    double value = 0;         // the value of the record last computed
    bool restarted = false;   // the record last computed restarted the sums
};
void sessionVwap(SeriesView high, SeriesView low, SeriesView close, SeriesView volume, SeriesView dates,
                 std::size_t from, SessionVwapCarry& carry, SeriesOut out);
Series sessionVwap(SeriesView high, SeriesView low, SeriesView close, SeriesView volume, SeriesView dates);

// MACD line (short minus long exponential average), its exponential signal line and the histogram
// (MACD minus signal).
struct Macd {
    Series macd;
    Series signal;
    Series histogram;
};
Macd macd(SeriesView values, int longPeriods, int shortPeriods, int signalPeriods);
// Any of the three outputs may be empty when the caller does not want it.
void macd(SeriesView values, int longPeriods, int shortPeriods, int signalPeriods, SeriesOut macdLine,
          SeriesOut signal, SeriesOut histogram);

// A study with a main line %K and its average %D.
struct Stochastic {
    Series k;
    Series d;
};

// %K: where the close stands in the range of the last `kPeriods` records (0 at the lowest low, 100
// at the highest high, 50 when the range is empty), averaged over `kSlowing` records; %D: the
// simple average of %K over `dPeriods`.
Stochastic stochasticOscillator(SeriesView high, SeriesView low, SeriesView close, int kPeriods, int kSlowing,
                                int dPeriods);
void stochasticOscillator(SeriesView high, SeriesView low, SeriesView close, int kPeriods, int kSlowing,
                          int dPeriods, SeriesOut k, SeriesOut d);

// Stochastic momentum index: the distance of the close from the middle of the `kPeriods` range,
// smoothed twice exponentially (`kSmoothing`, then `kDoubleSmoothing`), over half the range smoothed
// the same way, times 100 (%K); %D is its exponential average over `dPeriods`.
Stochastic stochasticMomentumIndex(SeriesView high, SeriesView low, SeriesView close, int kPeriods,
                                   int kSmoothing, int kDoubleSmoothing, int dPeriods);
void stochasticMomentumIndex(SeriesView high, SeriesView low, SeriesView close, int kPeriods, int kSmoothing,
                             int kDoubleSmoothing, int dPeriods, SeriesOut k, SeriesOut d);

// (typical price - its simple average) / (0.015 x mean deviation), over `periods`; 0 when the mean
// deviation is 0.
Series commodityChannelIndex(SeriesView high, SeriesView low, SeriesView close, int periods);
void commodityChannelIndex(SeriesView high, SeriesView low, SeriesView close, int periods, SeriesOut out);

// Value minus the value `periods` records earlier.
Series momentum(SeriesView values, int periods);
void momentum(SeriesView values, int periods, SeriesOut out);

// Rate of change in per cent against the value `periods` records earlier (empty where that is 0).
Series rateOfChange(SeriesView values, int periods);
void rateOfChange(SeriesView values, int periods, SeriesOut out);

// Money flow index: 100 x positive flow / (positive + negative flow) over `periods` records, the
// flow being typical price x volume, positive when the typical price rose; 50 without any flow.
Series moneyFlowIndex(SeriesView high, SeriesView low, SeriesView close, SeriesView volume, int periods);
void moneyFlowIndex(SeriesView high, SeriesView low, SeriesView close, SeriesView volume, int periods,
                    SeriesOut out);

// On-balance volume, 0 at the first record.
Series onBalanceVolume(SeriesView close, SeriesView volume);
void onBalanceVolume(SeriesView close, SeriesView volume, SeriesOut out);

// Wilder's parabolic stop-and-reverse. The acceleration factor starts at `step`, grows by `step`
// with every new extreme and stops at `maximum`. The first trend is long unless the second record
// moved further down than up; record 0 is empty. A record's value is the stop in force on it; a
// record whose range reaches the stop (touching it is enough) reverses the trade, and its value is
// then the new trade's stop: the old trade's extreme, moved out past this record's and the previous
// record's range, so that no stop ever lies inside a bar it applies to.
Series parabolicSar(SeriesView high, SeriesView low, double step, double maximum);
void parabolicSar(SeriesView high, SeriesView low, double step, double maximum, SeriesOut out);

// Rainbow oscillator: 100 x (value - mean of `levels` recursive simple averages of `periods`) /
// (highest - lowest value of the last `levels` records); 0 when that range is empty.
Series rainbowOscillator(SeriesView values, int periods, int levels);
void rainbowOscillator(SeriesView values, int periods, int levels, SeriesOut out);

// Wilder's relative strength index: averages of gains and losses seeded with the simple average
// of the first `periods` changes (first value at index `periods`), then Wilder-smoothed. 100 x
// gain / (gain + loss); 50 when there was neither.
Series relativeStrengthIndex(SeriesView values, int periods);
void relativeStrengthIndex(SeriesView values, int periods, SeriesOut out);

// Ultimate oscillator: 100 x (4 A1 + 2 A2 + A3) / 7, Ai being buying pressure over true range
// summed over cycle i.
Series ultimateOscillator(SeriesView high, SeriesView low, SeriesView close, int cycle1, int cycle2,
                          int cycle3);
void ultimateOscillator(SeriesView high, SeriesView low, SeriesView close, int cycle1, int cycle2, int cycle3,
                        SeriesOut out);

// Short simple average of the volume minus the long one.
Series volumeOscillator(SeriesView volume, int shortPeriods, int longPeriods);
void volumeOscillator(SeriesView volume, int shortPeriods, int longPeriods, SeriesOut out);

// Williams %R: -100 x (highest high - close) / (highest high - lowest low) over `periods`; -50 when
// the range is empty.
Series williamsPercentR(SeriesView high, SeriesView low, SeriesView close, int periods);
void williamsPercentR(SeriesView high, SeriesView low, SeriesView close, int periods, SeriesOut out);

}  // namespace zentor::chart
