#pragma once

// The steps the indicator strategies (Supertrend +, HalfTrend +) share: a step runner that logs a
// failed statement and goes on, their line series on the price panel, their signal markers, their
// settings texts and a division that fails the way the run-time's division does. Dynamic Trading
// makes its series and names its markers the same way.

#include "strategies/framework/StrategyChart.h"
#include "strategies/framework/StrategyContract.h"

#include <QString>
#include <cstdint>

namespace zentor::indicator {

// Object types of the chart control: a value series and a picture marker.
constexpr int kLineSeries = 502;
constexpr int kMarker = 505;

// Colours of the strategies' lines (0x00BBGGRR).
constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kCyan = 0xFFFF00;

// Runs a step; a failure of it becomes one error-log line `prefix` + description + ",ErrNo: " +
// number, and the run goes on with the next step.
StrategyStepRunner LoggingStepRunner(const StrategyChart& c, const QString& prefix);

// Creates the line series `name` on the price panel unless it is already there, not selectable,
// in `colour` and `weight`, both display switches on, rising parts green and falling parts red
// when `upDownColours`.
void AddLineSeries(StrategyChart& c, const QString& name, std::uint32_t colour, int weight,
                   bool upDownColours, const StrategyStepRunner& step);

// The name of the next signal marker: "USER" followed by the number of markers on the chart plus one.
QString NextMarkerName(const StrategyChart& c);

// Places a signal marker at (record, price): named "USER" followed by the number of markers on the
// chart plus one, showing `picture` (under the program folder), the tooltip `word` + COMP + " @ " +
// the price to two decimals + CR LF + "Date: " + the bar's date text; not selectable.
void PlaceSignalMarker(StrategyChart& c, int record, double price, const char* picture, const char* word,
                       const StrategyStepRunner& step);

// The number a settings text of "\settings\Strategy.ini" starts with (0 when none), or of
// `defaultText` when the key is missing.
double StrategySetting(const StrategyChart& c, const QString& section, const QString& key,
                       const QString& defaultText);

// Computed levels keep two decimals, halves to even.
double Round2(double x);

// a / b; dividing by 0 fails with "Division by zero", and 0 / 0 with "Overflow".
double Divide(double a, double b);

// What one run of an indicator strategy keeps at hand: the chart, its indicator settings and
// signal members, the run's mode, the step runner that logs under `logPrefix`, and the walk's price
// series (named after the chart control's Symbol when `bySymbol`, else after COMP).
class IndicatorRun {
protected:
    IndicatorRun(StrategyChart& c, bool lastRecordOnly, const QString& logPrefix, bool bySymbol);

    // A bar's price as the walk compares it (two decimals).
    double price(const QString& series, int record) const { return c_.chart.ReadPrice(series, record); }
    // A full recompute starts with no trend and no signal.
    void clearSignal();
    // A BUY or SELL: its marker at `record`, at the bar's low for BUY and its high for SELL, and the
    // chart's trend and signal, stamped on `signalRecord`.
    void enter(const QString& side, int record, int signalRecord);

    StrategyChart& c_;
    IndicatorParams& p_;
    ChartSignalState& signal_;
    const bool lastRecordOnly_;
    const StrategyStepRunner step_;
    const QString high_;
    const QString low_;
    const QString close_;
};

}  // namespace zentor::indicator
