/*
 * Runs a wave variant by filling the steps of the variant frame and handing them over. A full run
 * resets the scrip's data points, feeds them the minute bars from the first on and draws the wave
 * extremes along the way; a newest-bar run feeds just the bars appended since. The signal's
 * QuotesHistryCNT links the two, as it holds the number of the last bar fed. The lists read here
 * count from 1, with element 0 unfilled, which the bounds and lookups rely on.
 */
#include "strategies/variants/WaveVariantRun.h"

#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <optional>
#include <vector>

namespace zentor {

namespace {

// Parallel to the series of the variant's parts: element i here is drawn as series i there, so
// both orders must change together.
constexpr int kWaveTimeframes[] = {15, 5, 1};

// nullptr while the scrip has no data points of its own (every list empty).
const std::vector<WavePoint>* waveListOf(StrategyChart& c, int timeframe) {
    const QuoteStore& quotes = c.window.services().quotes;
    const DataPointsRecord* points = quotes.FindDataPoints(DataPointsScripOfTag(c));
    if (points == nullptr) return nullptr;
    return timeframe == 1 ? &points->Waves1 : (timeframe == 5 ? &points->Waves5 : &points->Waves15);
}

// The scrip's minute bars (element 0 unfilled).
const std::vector<TickBar>& waveMinuteBars(StrategyChart& c) {
    const BarList* bars = c.window.services().quotes.BarsAt(c.scrip().CompCode);
    if (bars == nullptr) throw BasicError::subscriptOutOfRange();
    return bars->Bars;
}

// The highest usable index of a list that starts at 1: 3 for four elements, and 0 for a list that
// is empty or holds just element 0, so loops from 1 do nothing.
int waveUpperBound(std::size_t size) { return size == 0 ? 0 : static_cast<int>(size) - 1; }

class WaveVariantRun {
public:
    // The frame, state and parts are kept by reference and must outlive the run.
    WaveVariantRun(VariantFrame& frame, WaveVariantState& state, const WaveVariantParts& parts)
        : f(frame), c(frame.c), s(state), parts_(parts) {}

    void run() {
        VariantSteps steps;
        steps.setUp = [this] {
            for (const VariantSeries& series : parts_.series) f.ensureSeries(series);
        };
        // The state is overwritten in place, so the pointer handed over as lastProcessed stays
        // valid. It must be cleared before the replay, which fills it again bar by bar.
        steps.reset = [this] {
            s = WaveVariantState{};
            replay();
        };
        steps.beforeLoop = [this] {
            if (f.lastRecordOnly) feedAppendedBars();
        };
        steps.evaluate = [this](int r, int) { evaluate(r); };
        steps.lastProcessed = &s.sWave_LstRcrd;
        f.run(steps);
    }

private:
    void feed(const std::vector<TickBar>& bars, int k) {
        // Moves the mark that feedAppendedBars continues from, even when no update hook is set.
        c.signal().QuotesHistryCNT = k;
        if (!c.services.updateDataPoints) return;
        const TickBar& bar = bars[static_cast<std::size_t>(k)];
        DataPointsBar input;
        input.Open = bar.Open;
        input.High = bar.High;
        input.Low = bar.Low;
        input.Close = bar.Close;
        input.BarNo = k;
        input.FirstBarNo = 1;
        input.BarTime = bar.BarTime;
        c.services.updateDataPoints(c.scrip().CompCode, input);
    }

    // A full run: the data points afresh from the first minute bar, each bar drawn at the chart
    // record of its number.
    void replay() {
        // The reset comes before the first bar, since the replay feeds the whole history again
        // from bar 1.
        if (c.services.resetDataPoints) c.services.resetDataPoints(c.scrip().CompCode);
        const std::vector<TickBar>& bars = waveMinuteBars(c);
        const int u = waveUpperBound(bars.size());
        for (int k = 1; k <= u; ++k) {
            feed(bars, k);
            // Called between feeding and drawing, so a variant's step sees the waves with bar k
            // already handed over.
            if (parts_.afterReplayedBar) parts_.afterReplayedBar(f, s, k);
            appendExtremes(k, bars[static_cast<std::size_t>(k)].Close);
        }
    }

    // Every minute bar appended since the last run, not only the newest.
    void feedAppendedBars() {
        const std::vector<TickBar>& bars = waveMinuteBars(c);
        const int u = waveUpperBound(bars.size());
        // Example: with 10 bars fed and 13 present, bars 11, 12 and 13 follow in order; with
        // nothing new the loop does not run.
        for (int k = c.signal().QuotesHistryCNT + 1; k <= u; ++k) feed(bars, k);
    }

    // The newest extreme of each timeframe (or `fallback` while it has no wave) at the date of
    // chart record r, on one-minute charts. A record the chart does not have gets nothing.
    void appendExtremes(int r, double fallback) {
        // A minute bar's number is also a chart record number on one-minute charts alone, so other
        // intervals draw nothing.
        if (c.chart.BarInterval() != 1) return;
        const double date = c.chart.GetJDate(f.close, r);
        if (date == 0) return;
        for (int i = 0; i < 3; ++i) {
            const WavePoint* wave = NewestWave(c, kWaveTimeframes[i]);
            c.chart.AppendValue(QLatin1String(parts_.series[i].name), date, wave ? wave->ExtPrice : fallback);
        }
    }

    void evaluate(int r) {
        // The first record has no predecessor to compare with, hence the test for r > 1.
        if (r > 1 && f.dayOf(r) != f.dayOf(r - 1)) {
            ChartSignalState& signal = f.signal;
            signal.StockTrend = StrategySignalKind::Exit;
            signal.CurrentSignal = StrategySignalKind::Exit;
            signal.CurrentSignalRecord = 0;
        }
        // A bar whose high equals its low does not become the reference bar; the earlier one, with
        // its close, stays in force.
        if (f.rawLow(r) != f.rawHigh(r)) {
            s.sWave_BarClose = f.rawClose(r);
            s.sWave_BarRecord = r;
        }
        // A full run has drawn its values during the replay, so this is for newest-bar runs; it
        // draws at the reference bar, which may lie before r, and waits until there is one.
        if (f.lastRecordOnly && s.sWave_BarRecord > 0) appendExtremes(s.sWave_BarRecord, s.sWave_BarClose);
    }

    VariantFrame& f;
    StrategyChart& c;
    WaveVariantState& s;
    const WaveVariantParts& parts_;
};

}  // namespace

// The whole-number test comes first because the symbol lookup needs a number; the two failures
// raise different errors.
std::int32_t DataPointsScripOfTag(const StrategyChart& c) {
    const std::optional<std::int32_t> n = basic::strictWholeNumber(c.chart.Tag());
    if (!n) throw BasicError::typeMismatch();
    if (!c.window.services().quotes.IsSymbol(*n)) throw BasicError::subscriptOutOfRange();
    return *n;
}

const WavePoint* NewestWave(StrategyChart& c, int timeframe, int back) {
    const std::vector<WavePoint>* list = waveListOf(c, timeframe);
    if (list == nullptr) return nullptr;
    // Example: a list of size 4 holds waves 1 to 3, so back 0 gives wave 3, back 2 gives wave 1
    // and back 3 reaches the unfilled element and yields null. The pointer leads into the list, so
    // do not keep it while bars are being fed.
    const int index = waveUpperBound(list->size()) - back;
    if (index < 1) return nullptr;
    return &(*list)[static_cast<std::size_t>(index)];
}

int WaveCount(StrategyChart& c, int timeframe) {
    const std::vector<WavePoint>* list = waveListOf(c, timeframe);
    return list == nullptr ? 0 : waveUpperBound(list->size());
}

void RunWaveVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource, const WaveVariantParts& parts) {
    VariantShape shape;
    shape.logLabel = parts.logLabel;
    shape.records = VariantRecords::CompletedBars;
    shape.resetsSignal = false;
    shape.loopSupport = VariantSupport::FullRunOnly;
    shape.afterSupport = parts.afterSupport;
    VariantFrame f(c, lastRecordOnly, asSignalSource, shape);
    // Both variants use the same state slot of the chart, and the state outlives this call, which
    // is how a newest-bar run finds its reference bar again.
    WaveVariantRun(f, c.state.Own<WaveVariantState>(VariantSlots::Wave), parts).run();
}

}  // namespace zentor
