#pragma once

// The walk every indicator strategy runs through (SMA +, EMA, Donchian Channels, ZigZag, ADX +,
// Vwap +), written once: the guard on the bar count, the reset and the settings of a full
// recompute, the strategy's series, the trade-support switches, the pass over the bars with the
// prices of each bar and the one before it, the indicator and the plotting once per record, the
// arming tests at every pass, the BUY and SELL markers, the trade support per bar (a full
// recompute) or once for the newest bar, and the closing steps (price lines, redraw, alert, order
// manager). Each strategy gives its indicator, settings, arming tests and departures through the
// hooks of `IndicatorWalk`.
//
// Indicator values come from the chart control's study library (chart/control/indicators), over
// the prices as the walk reads them (two decimals): a full recompute computes a study over the
// whole chart in one pass, a newest-bar run only over the records the newest one needs.
//
// Failures: every step is trapped and the walk goes on with the next one; a failed step leaves
// what it would have set as it was, and a test that fails counts as not met. A failure on the way
// to an order (indicator, arming, marker) ends the run after the redraw, without alert and
// without the order manager; drawing steps may fail and the run goes on. The error log gets one
// line per chart, strategy, error and minute.

#include "strategies/framework/StrategyChart.h"
#include "strategies/framework/StrategyContract.h"

#include <QString>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace zentor::indicator {

// What the walk keeps of a strategy between runs; a full recompute clears it.
struct IndicatorSignalState {
    std::int32_t LastRecord = 0;       // highest record evaluated since the last full recompute
    std::int32_t LastDrawnRecord = 0;  // highest record whose values were appended to the chart
    QString SignalSide;                // side of the latest armed signal
    std::int32_t SignalPending = 0;    // 1 while the armed signal awaits its marker
    std::int32_t SignalRecord = 0;     // record at which the pending signal was armed
    // A full recompute has walked the chart since it was built. A chart built with too few records
    // has not: its first run with enough of them, a newest-bar run as the bars come in, walks it in
    // full instead, so the settings are read and every record is judged as on a chart built long.
    bool Walked = false;
    // The record whose lines were last drawn through the bar itself (no channel yet, Donchian
    // Channels and ZigZag): drawn at every pass with the prices of the moment.
    std::int32_t DrawnThroughBar = 0;

    void arm(const QString& side, std::int32_t record) {
        SignalSide = side;
        SignalPending = 1;
        SignalRecord = record;
    }
};

// One bar as the walk compares it: each price read from the chart to two decimals.
struct WalkBar {
    double open = 0, high = 0, low = 0, close = 0, volume = 0;
};

// The error-log pacing of the indicator strategies of one chart window.
struct WalkLogPacing final : StrategyMemory {
    std::map<std::pair<QString, int>, std::int64_t> minutes;  // (label, error) -> last minute logged
};

// The price channel of Donchian Channels and ZigZag: the study's highest high and lowest low over
// the records of a run, kept between runs so that its storage is reused.
struct ChannelStudy {
    std::vector<double> highs, lows, middle, top, bottom;
    int from = 0;  // the record of index 0
};

class IndicatorWalk {
public:
    virtual ~IndicatorWalk() = default;
    // One call of the strategy: a full recompute or a newest-bar run; `asSignalSource` ends it
    // after the redraw (no alert, no order manager), for the option spreads reading the outputs.
    void run(bool asSignalSource);

protected:
    struct Shape {
        QString logLabel;          // "Chart>>SMAStrategy... : "
        int minRecords = 14;       // fewer records: the call does nothing at all
        bool tradeSupport = true;  // the trade-support calls and the DYNAMIC TARGET and TRAILING STOPLOSS lines
    };
    IndicatorWalk(StrategyChart& c, bool lastRecordOnly, IndicatorSignalState& walk, Shape shape);

    // ---- The strategy's parts
    // Full recompute: the strategy's state (the walk's included) afresh.
    virtual void resetState() = 0;
    // Full recompute, after the reset: the settings of a parameter still 0.
    virtual void readSettings() {}
    // Every call: the strategy's series (or study) on the chart.
    virtual void addSeries() {}
    // Before the bars: the study values the records of this run need (`from` is the first record
    // the run computes; nothing to compute when it lies past the newest record).
    virtual void prepare(int /*from*/) {}
    // Once per record, the first time the record is evaluated.
    virtual void compute(int /*record*/) {}
    // At every pass over the record: the arming tests.
    virtual void arm(int /*record*/) {}
    // Once per record: the strategy's values appended at the bar's date.
    virtual void plot(int /*record*/, double /*date*/) {}
    // The marker of a signal armed on the record (the walk's BUY and SELL by default).
    virtual void emit(int record);
    // After the bars, the strategy's own lines.
    virtual void drawLines() {}

    // ---- Steps
    // Runs a step on the way to an order: a failure is logged and fails the run's hand-off.
    template <typename F>
    void step(const F& f) {
        try {
            f();
        } catch (...) {
            failed(true);
        }
    }
    // Runs a drawing step: a failure is logged and the run goes on.
    template <typename F>
    void draw(const F& f) {
        try {
            f();
        } catch (...) {
            failed(false);
        }
    }
    StrategyStepRunner drawRunner();

    // ---- Helpers
    // The number a settings text of "\settings\Strategy.ini" starts with, rounded half to even.
    std::int32_t wholeSetting(const QString& section, const QString& key, const QString& defaultText) const;
    // Two decimals, halves to even.
    static double round2(double x);
    // The walk's prices of records [from, to] (two decimals), into `out` from index 0.
    void readPrices(const ChartOperations::SeriesRef& series, int from, int to, std::vector<double>& out) const;
    void readDates(int from, int to, std::vector<double>& out) const;
    double dateOf(int record) const;
    // `bar_` and `prev_` of the record and the one before it.
    void readBars(int record);
    // A chart whose bars are drawn from their own trades (a normal chart of time bars): a live
    // chart meets each bar first at its first trade, its open, high, low and close all that
    // trade's price, and then at each trade after it, which a closed bar keeps in its high and low.
    // A Renko brick opens at a box's edge and a Heikin-Ashi bar at the average of the bar before.
    bool barsMetAtTheirTrades() const;
    // The channel study of `period` records over what records `from` on need.
    void prepareChannel(ChannelStudy& study, int period, int from) const;
    // The highest high and lowest low of the `period` records before `record` (the record itself
    // not in its own channel), two decimals; false when the study has none for it.
    static bool channelBefore(const ChannelStudy& study, int record, double& upper, double& lower);
    // Donchian Channels and ZigZag before their channel is ready: the upper, lower and average
    // lines run through the bar itself (its high, low and close), drawn at every pass, and the
    // average carried on is the bar's close.
    struct ThroughBarLines {
        const QString& upper;
        const QString& lower;
        const QString& average;
    };
    void drawThroughBar(int record, const ThroughBarLines& lines, double& average);
    // Before the records of a newest-bar run: the record last computed, drawn through its bar while
    // it formed and closed since, is drawn again with the prices it closed at, and its close is the
    // average carried on (a Heikin-Ashi bar takes its own prices only when the next one opens).
    void redrawClosedThroughBar(const ThroughBarLines& lines, double& average);
    // A picture marker at the bar: keyed "USER" + n, n the number of markers on the chart plus one
    // (moved on past any key a marker already holds), with the text `word` + COMP + " @ " + the
    // price to two decimals + CR LF + "Date: " + the bar's date.
    void placeMarker(int record, double price, const char* picture, const char* word);
    // The breakout levels of SMA + and Vwap +: while `buy` holds, the first bar of the condition
    // captures the previous high as `buyLevel` (and drops `sellLevel`), and a bar whose close or
    // high passes it arms a BUY unless BUY was the last side armed; `sell` the mirror with the
    // previous low. Neither condition leaves both levels as they are.
    void armOnLevels(bool buy, bool sell, double& buyLevel, double& sellLevel, int record);
    // The walk's BUY (at the bar's low) or SELL (at its high) marker, and the chart's trend and
    // signal on the record.
    void enter(const QString& side, int record);
    // The line series `name` on the price panel unless it is there (`upDown`: green rising, red
    // falling), width 1.
    void lineSeries(const QString& name, std::uint32_t colour, bool upDown);
    void append(const QString& series, double date, double value);

    StrategyChart& c_;
    ChartOperations& chart_;
    IndicatorParams& p_;
    ChartSignalState& signal_;
    bool lastRecordOnly_;  // a newest-bar run, unless the chart is owed its full recompute
    IndicatorSignalState& walk_;
    WalkBar bar_;   // the record of the pass
    WalkBar prev_;  // the record before it (0 before record 1)

private:
    void failed(bool orderPath);

    const Shape shape_;
    const ChartOperations::SeriesRef& open_;
    const ChartOperations::SeriesRef& high_;
    const ChartOperations::SeriesRef& low_;
    const ChartOperations::SeriesRef& close_;
    const ChartOperations::SeriesRef& volume_;
    bool orderPathFailed_ = false;
};

// The chart control's object type of a value series.
inline constexpr int kWalkSeriesType = 502;

// Colours of the strategies' series and lines (0x00BBGGRR).
inline constexpr std::uint32_t kWalkYellow = 0x00FFFF;
inline constexpr std::uint32_t kWalkGreen = 0x00FF00;
inline constexpr std::uint32_t kWalkRed = 0x0000FF;

}  // namespace zentor::indicator
