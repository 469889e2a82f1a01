/*
 * Walks an indicator strategy over the chart's records and turns the sides it arms into entry
 * signals. A full recompute resets the state and visits the records from 1 on, while a live call
 * visits the last record again. At each record the bar and its predecessor are read, the
 * strategy's overrides compute, arm and plot, and a pending signal is then emitted with a marker.
 * The walk state belongs to the chart's strategy state and outlasts the walk object, so it tells
 * the next call what was already computed, drawn and armed.
 */
#include "strategies/indicator/IndicatorWalk.h"

#include "chart/control/indicators/Indicators.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "strategies/trend/IndicatorSteps.h"

#include <algorithm>
#include <chrono>

namespace zentor::indicator {

namespace {

// The indicator strategies' shared error-log pacing in the chart's strategy state.
constexpr std::int32_t kWalkPacingSlot = -2201;
constexpr int kWalkMarkerType = 505;

}  // namespace

IndicatorWalk::IndicatorWalk(StrategyChart& c, bool lastRecordOnly, IndicatorSignalState& walk, Shape shape)
    : c_(c),
      chart_(c.chart),
      p_(c.indicators()),
      signal_(c.signal()),
      lastRecordOnly_(lastRecordOnly),
      walk_(walk),
      shape_(std::move(shape)),
      open_(c.symbolSeriesRef(".open")),
      high_(c.symbolSeriesRef(".high")),
      low_(c.symbolSeriesRef(".low")),
      close_(c.symbolSeriesRef(".close")),
      volume_(c.symbolSeriesRef(".volume")) {}

void IndicatorWalk::run(bool asSignalSource) {
    if (chart_.RecordCount() < shape_.minRecords) {
        // Nothing is reset or drawn; the chart is owed its full recompute.
        if (!lastRecordOnly_) walk_.Walked = false;
        return;
    }
    // A last-record call that finds no completed set-up becomes a full recompute, since there is
    // no state to go on from.
    if (!walk_.Walked) lastRecordOnly_ = false;
    if (!lastRecordOnly_) {
        // With an old trend left in place, emit would hold back the first rebuilt signal of that
        // same side.
        signal_.StockTrend.clear();
        signal_.CurrentSignal.clear();
        signal_.CurrentSignalRecord = 0;
        resetState();
        // Set after resetState, because the strategies replace their whole state there, this walk
        // state included.
        walk_.Walked = true;
        step([&] { readSettings(); });
    }
    draw([&] { addSeries(); });
    SetTradeSupportStatus(c_);

    const int count = chart_.RecordCount();
    const int first = lastRecordOnly_ ? count : 1;
    // Asks only for records not yet computed: with 100 records and LastRecord 100, a further tick
    // passes 101, and prepareChannel returns at once. It must come before the loop, as
    // redrawClosedThroughBar still needs the old LastRecord.
    step([&] { prepare(walk_.LastRecord < first ? first : walk_.LastRecord + 1); });
    for (int i = first; i <= count; ++i) {
        readBars(i);
        // A record is computed at its first pass only; arm and emit run again at every tick on it.
        if (walk_.LastRecord < i) {
            walk_.LastRecord = i;
            step([&] { compute(i); });
        }
        step([&] { arm(i); });
        // Tested after arm, because drawThroughBar, called from there, marks the record as drawn
        // and so keeps plot from adding a second set of values.
        if (walk_.LastDrawnRecord < i) {
            walk_.LastDrawnRecord = i;
            draw([&] { plot(i, dateOf(i)); });
        }
        step([&] { emit(i); });
        if (!lastRecordOnly_ && shape_.tradeSupport) step([&] { RunTradeSupport(c_, i, false); });
    }
    if (lastRecordOnly_ && shape_.tradeSupport) step([&] { RunTradeSupport(c_, count, true); });
    draw([&] { drawLines(); });
    // The closing steps trap their own failures one by one; a failure on the way to an order ends
    // the run after the redraw.
    RunClosingSteps(c_, asSignalSource || orderPathFailed_, false, drawRunner(), shape_.tradeSupport);
}

// Acts only in a pass over the record that armed the signal. The pending mark is cleared before
// enter, so an entry that fails halfway is not tried again at the next tick.
void IndicatorWalk::emit(int record) {
    if (walk_.SignalPending != 1 || walk_.SignalRecord != record) return;
    for (const QString* side : {&StrategySignalKind::Buy, &StrategySignalKind::Sell}) {
        if (signal_.StockTrend != *side && walk_.SignalSide == *side) {
            walk_.SignalPending = 0;
            enter(*side, record);
            return;
        }
    }
}

// Call this only from inside a catch block: the bare throw below rethrows the exception being
// handled, and without one the program terminates. Errors other than BasicError are logged as
// number 5.
void IndicatorWalk::failed(bool orderPath) {
    if (orderPath) orderPathFailed_ = true;
    QString description;
    int number = 5;
    try {
        throw;
    } catch (const BasicError& e) {
        description = e.description();
        number = e.number();
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    } catch (...) {
        description = QStringLiteral("Unexpected failure");
    }
    // Once per chart, strategy, error and minute: a failure that repeats on every tick leaves one
    // line a minute.
    WalkLogPacing& pacing = c_.state.Own<WalkLogPacing>(kWalkPacingSlot);
    const std::int64_t minute =
        std::chrono::duration_cast<std::chrono::minutes>(c_.window.services().clock.monotonic()).count();
    const auto key = std::make_pair(shape_.logLabel, number);
    const auto found = pacing.minutes.find(key);
    if (found != pacing.minutes.end() && found->second == minute) return;
    pacing.minutes[key] = minute;
    c_.logError(shape_.logLabel, description, number);
}

// The runner holds this walk by pointer and must not outlive it.
StrategyStepRunner IndicatorWalk::drawRunner() {
    return [this](const std::function<void()>& f) { draw(f); };
}

std::int32_t IndicatorWalk::wholeSetting(const QString& section, const QString& key,
                                         const QString& defaultText) const {
    return basic::toInt32(StrategySetting(c_, section, key, defaultText));
}

// Halves go to the even digit: 100.125 gives 100.12 and 100.375 gives 100.38.
double IndicatorWalk::round2(double x) { return basic::roundHalfEven(x, 2); }

void IndicatorWalk::readPrices(const ChartOperations::SeriesRef& series, int from, int to,
                               std::vector<double>& out) const {
    out.clear();
    for (int r = from; r <= to; ++r) out.push_back(chart_.ReadPrice(series, r));
}

void IndicatorWalk::readDates(int from, int to, std::vector<double>& out) const {
    out.clear();
    for (int r = from; r <= to; ++r) out.push_back(chart_.GetJDate(close_, r));
}

// Reads just enough bars before from to fill its first channel. With period 14 and from and count
// both 101, study.from is 87, so records 87 to 100 make up the channel that record 101 is judged
// on.
void IndicatorWalk::prepareChannel(ChannelStudy& study, int period, int from) const {
    const int count = chart_.RecordCount();
    if (from > count) return;
    study.from = std::max(1, from - std::max(period, 1));
    readPrices(high_, study.from, count, study.highs);
    readPrices(low_, study.from, count, study.lows);
    const std::size_t n = study.highs.size();
    study.middle.resize(n);
    study.top.resize(n);
    study.bottom.resize(n);
    chart::donchianChannels(study.highs, study.lows, period, study.middle, study.top, study.bottom);
}

// Takes the value at the previous record, so a bar never widens its own channel: for record 101
// and study.from 87, k is 13. On false, upper and lower stay as the caller set them; DonchianRun
// starts them at 0, which it reads as no channel yet.
bool IndicatorWalk::channelBefore(const ChannelStudy& study, int record, double& upper, double& lower) {
    const int k = record - 1 - study.from;
    if (k < 0 || k >= static_cast<int>(study.top.size())) return false;
    const double top = study.top[static_cast<std::size_t>(k)];
    const double bottom = study.bottom[static_cast<std::size_t>(k)];
    if (chart::isEmptyValue(top) || chart::isEmptyValue(bottom)) return false;
    // The prices came in with two decimals, so their extremes have them too.
    upper = top;
    lower = bottom;
    return true;
}

bool IndicatorWalk::barsMetAtTheirTrades() const { return c_.window.look.ChartType == ChartTypes::Normal; }

double IndicatorWalk::dateOf(int record) const { return chart_.GetJDate(close_, record); }

// At record 1 the previous bar is read from record 0, so a strategy has to allow for prices there
// that are not positive, as EmaRun does.
void IndicatorWalk::readBars(int record) {
    bar_ = {chart_.ReadPrice(open_, record), chart_.ReadPrice(high_, record), chart_.ReadPrice(low_, record),
            chart_.ReadPrice(close_, record), chart_.ReadPrice(volume_, record)};
    const int p = record - 1;
    prev_ = {chart_.ReadPrice(open_, p), chart_.ReadPrice(high_, p), chart_.ReadPrice(low_, p),
             chart_.ReadPrice(close_, p), chart_.ReadPrice(volume_, p)};
}

void IndicatorWalk::drawThroughBar(int record, const ThroughBarLines& lines, double& average) {
    const double date = dateOf(record);
    draw([&] { append(lines.upper, date, bar_.high); });
    draw([&] { append(lines.lower, date, bar_.low); });
    draw([&] { append(lines.average, date, bar_.close); });
    walk_.LastDrawnRecord = record;
    walk_.DrawnThroughBar = record;
    // DonchianRun copies this into PrevAverage at the next record, so the close stands in for the
    // missing midpoint.
    average = bar_.close;
}

void IndicatorWalk::redrawClosedThroughBar(const ThroughBarLines& lines, double& average) {
    const int r = walk_.DrawnThroughBar;
    // Goes on only once a newer bar exists and has not been computed: with record 5 drawn,
    // LastRecord 5 and 6 records, bar 5 has closed and its lines get the final prices. Clearing
    // the mark makes this happen once.
    if (r < 1 || r != walk_.LastRecord || r >= chart_.RecordCount()) return;
    walk_.DrawnThroughBar = 0;
    const double date = dateOf(r);
    const double high = chart_.ReadPrice(high_, r);
    const double low = chart_.ReadPrice(low_, r);
    const double close = chart_.ReadPrice(close_, r);
    draw([&] { chart_.ReplaceValue(lines.upper, date, high); });
    draw([&] { chart_.ReplaceValue(lines.lower, date, low); });
    draw([&] { chart_.ReplaceValue(lines.average, date, close); });
    average = close;
}

void IndicatorWalk::placeMarker(int record, double price, const char* picture, const char* word) {
    // With USER1 and USER3 left, the count proposes USER3, which is taken, and the marker becomes
    // USER4.
    int n = chart_.GetObjectCount(kWalkMarkerType) + 1;
    // A key taken already (a marker removed by the trader lowers the count) would replace that
    // marker: the number moves on to the first free one.
    while (chart_.HasObject(kWalkMarkerType, QStringLiteral("USER") + QString::number(n))) ++n;
    const QString key = QStringLiteral("USER") + QString::number(n);
    const QString text = QLatin1String(word) + c_.scrip().COMP + QStringLiteral(" @ ") +
                         basic::numberToText(round2(price)) + QStringLiteral("\r\nDate: ") +
                         ChartOperations::FromJulianDate(dateOf(record));
    chart_.AddSymbolObject(0, price, record, c_.programFile(QLatin1String(picture)), key, text);
    draw([&] { chart_.ObjectSelectable(kWalkMarkerType, key, false); });
}

// A level is fixed at the first bar of its side and kept until the other side sets its own; 0
// means none. If the previous high was 105, a bar reaching 104 leaves the level waiting and one
// reaching 106 arms BUY. SignalPending is not looked at here, and buy wins if both flags are set.
void IndicatorWalk::armOnLevels(bool buy, bool sell, double& buyLevel, double& sellLevel, int record) {
    if (buy) {
        if (buyLevel == 0) {
            buyLevel = prev_.high;
            sellLevel = 0;
        }
        if (walk_.SignalSide != StrategySignalKind::Buy && buyLevel > 0 &&
            (bar_.close > buyLevel || bar_.high > buyLevel))
            walk_.arm(StrategySignalKind::Buy, record);
    } else if (sell) {
        if (sellLevel == 0) {
            sellLevel = prev_.low;
            buyLevel = 0;
        }
        if (walk_.SignalSide != StrategySignalKind::Sell && sellLevel > 0 &&
            (bar_.close < sellLevel || bar_.low < sellLevel))
            walk_.arm(StrategySignalKind::Sell, record);
    }
}

// The trend is recorded after the marker, so if placing it throws, the signal fields keep their
// former values.
void IndicatorWalk::enter(const QString& side, int record) {
    const bool buy = side == StrategySignalKind::Buy;
    placeMarker(record, chart_.GetValue(c_.series(buy ? ".low" : ".high"), record),
                buy ? "\\Image\\BtBuy.bmp" : "\\Image\\BtSell.bmp", buy ? "Buy " : "Sell ");
    signal_.StockTrend = side;
    signal_.CurrentSignal = side;
    signal_.CurrentSignalRecord = record;
}

void IndicatorWalk::lineSeries(const QString& name, std::uint32_t colour, bool upDown) {
    AddLineSeries(c_, name, colour, 1, upDown, drawRunner());
}

void IndicatorWalk::append(const QString& series, double date, double value) {
    chart_.AppendValue(series, date, value);
}

}  // namespace zentor::indicator
