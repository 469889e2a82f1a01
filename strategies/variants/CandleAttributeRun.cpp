/*
 * Runs a candle-based strategy bar by bar, from reading the prices to marking entries and exits on
 * the chart. evaluate() fills the first CandleAttrib with the two bars before the current one,
 * lets CandleHelpers update its attributes and bands, and then calls signalStep(). An exit takes
 * two steps: a day change or exitTests() records its kind and price in CandleState, and exitMark()
 * later draws it and turns the signal to "EXIT". The chart's signal and dynamic state are shared
 * throughout, so the order of calls within evaluate() matters.
 */
#include "strategies/variants/CandleAttributeRun.h"

#include <algorithm>

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

// The built-in symbol that shows the deepest retracement of the latest exit.
constexpr int kCandleRetraceSymbol = 7;
const QString kCandleRetraceKey = QStringLiteral("LTPDebug");
constexpr std::int32_t kCandleLastRetraceSlot = 5;

// Both members must agree: a trend whose current signal has already turned to "EXIT" does not
// count as opened.
bool candleTrendOpened(const ChartSignalState& s) {
    return (s.StockTrend == Kind::Buy && s.CurrentSignal == Kind::Buy) ||
           (s.StockTrend == Kind::Sell && s.CurrentSignal == Kind::Sell);
}

}  // namespace

CandleState& CandleStateOf(StrategyChart& c) {
    CandleState& s = c.state.Own<CandleState>(VariantSlots::CandleAttribute);
    // Created on first use, so a window that has not been through reset() still has its helpers.
    if (!s.helpers) s.helpers = std::make_unique<CandleHelpers>(c.signal(), c.window.requests);
    return s;
}

VariantShape CandleAttributeShape() {
    VariantShape shape;
    shape.logLabel = QStringLiteral("DynamicStrategy");
    shape.minimumRecords = 10;
    shape.firstRecord = 2;
    shape.resetsSignal = false;  // its own reset: the signal starts as "EXIT"
    shape.loopSupport = VariantSupport::BothModes;
    shape.afterSupport = VariantSupport::Never;
    return shape;
}

CandleAttributeRun::CandleAttributeRun(VariantFrame& frame, CandleState& state)
    : f(frame), c(frame.c), signal(frame.signal), s(state) {}

void CandleAttributeRun::run() {
    VariantSteps steps;
    steps.reset = [this] { reset(); };
    steps.evaluate = [this](int r, int) { evaluate(r); };
    f.run(steps);
}

void CandleAttributeRun::reset() {
    signal.StockTrend.clear();
    signal.CurrentSignal = Kind::Exit;
    signal.CurrentSignalRecord = 0;
    c.dynamic().TrailSL_Status = true;
    c.dynamic().DynamicTGT_Status = true;
    // This assignment also destroys the old helpers, so new ones must be in place before h() is
    // used below.
    s = CandleState{};
    s.helpers = std::make_unique<CandleHelpers>(c.signal(), c.window.requests);
    CandleAttrib& a = h().CandleAttribs[0];
    a.Kind = CandleKind::Doji;
    a.ReversalStatus = 7;
    a.RangeAttribute = 5;
}

void CandleAttributeRun::evaluate(int r) {
    const CandleBar bar{r, f.priceOpen(r), f.priceHigh(r), f.priceLow(r), f.priceClose(r), c.chart.GetJDate(f.close, r)};
    CandleAttrib& a = h().CandleAttribs[0];
    // The candle fields trail the current bar: at r = 10 they hold bar 9 and the Prev fields bar
    // 8, while Record, CurPrice and CandleTime belong to bar 10.
    if (r > 1) {
        a.Open = f.priceOpen(r - 1);
        a.High = f.priceHigh(r - 1);
        a.Low = f.priceLow(r - 1);
        a.Close = f.priceClose(r - 1);
    }
    if (r > 2) {
        a.PrevOpen = f.priceOpen(r - 2);
        a.PrevHigh = f.priceHigh(r - 2);
        a.PrevLow = f.priceLow(r - 2);
        a.PrevClose = f.priceClose(r - 2);
    }
    a.Record = r;
    a.CurPrice = bar.close;
    a.CandleTime = bar.time;

    // The first bar of a day closes the trend.
    if (r > 1 && f.dayOf(r - 1) != dt::datePart(bar.time)) {
        s.SignalState = CandleState::kDayExit;
        s.StateRecord = r;
        s.StateTime = bar.time;
        s.ExitPrice = signal.StockTrend == Kind::Buy ? bar.high : bar.low;
        signal.CurrentSignal = Kind::Exit;
        signal.CurrentSignalRecord = 0;
        c.dynamic().TrailSL_Status = true;
        c.dynamic().DynamicTGT_Status = true;
        CandleHelpers& helpers = h();
        // The trade band starts empty and the reference range starts from this bar, so neither
        // carries over from the previous day.
        helpers.TradeBandHigh = 0;
        helpers.TradeBandLow = 0;
        helpers.TradeBandHighRecord = 0;
        helpers.TradeBandLowRecord = 0;
        a.RefHigh = bar.high;
        a.RefLow = bar.low;
    }

    CandleHelpers& helpers = h();
    helpers.GetCandleToUpperLowerTail(0);
    // The candle range is compared with the bar before the current one.
    a.RangeHigh = a.High;
    a.RangeLow = a.Low;
    helpers.GetCandleAttributes(0);
    helpers.TrendReversalStatus(0);
    // Read before GetStatergyInitStatus(), so that the test after it can tell a newly opened trend
    // from one already running. Without clearing the old exit state, exitTests() would be skipped
    // for the new trend.
    const bool trendWasOpen = helpers.GetTrendActionStatus() != 0;
    helpers.GetStatergyInitStatus(0);
    // An exit state belongs to the trend it closed; a new trend may be exited again.
    if (!trendWasOpen && candleTrendOpened(signal) && s.exitState()) s.SignalState = CandleState::kNone;
    helpers.GetBandHighLow(bar.high, bar.low, r);

    signalStep(bar);

    if (signal.StockTrend == Kind::Buy || signal.StockTrend == Kind::Sell) {
        helpers.GetSignalHHLLBand(bar.high, bar.low, r);
        positionLevels(bar);
        if (!signal.CurrentSignal.contains(Kind::Exit) && !s.exitState()) exitTests(bar);
    }
    // A bar for which entryMark() returns true gets no exit mark.
    if (!entryMark(bar)) exitMark(bar);
}

void CandleAttributeRun::exitTests(const CandleBar& bar) {
    const ChartDynamicState& d = c.dynamic();
    const bool buy = signal.StockTrend == Kind::Buy;
    const bool full = !f.lastRecordOnly;
    const double stop = d.TrailSL_Price;
    // A full run tests the bar's whole range, a newest-bar run just its close. For a buy with a
    // stop at 95, a bar with a low of 94 and a close of 100 hits the stop in a full run but not in
    // a newest-bar run.
    const double target = d.DynamicTGT_Price;
    // A level of 0 is no level: nothing has been set to exit at.
    const bool stopHit =
        stop > 0 && (buy ? stop >= (full ? bar.low : bar.close) : stop <= (full ? bar.high : bar.close));
    const bool targetHit =
        target > 0 && (buy ? target <= (full ? bar.high : bar.close) : target >= (full ? bar.low : bar.close));
    if (!stopHit && !targetHit) return;
    // The stop is tested first: a bar that touches both ends as a target exit.
    s.SignalState = targetHit ? CandleState::kTargetExit : CandleState::kStopExit;
    // Keeps the level, not the bar's own price: with a stop at 95 and a low of 94 the mark quotes
    // 95.
    s.ExitPrice = targetHit ? target : stop;
    s.StateRecord = bar.record;
    s.StateTime = bar.time;

    CandleHelpers& helpers = h();
    // Advanced before the call below, since the result is read from this slot afterwards. Once
    // slot 5 is reached, further exits reuse it.
    helpers.RetracementSlot = std::min(helpers.RetracementSlot + 1, kCandleLastRetraceSlot);
    helpers.GetSignalRetracement(signal.StockTrend, bar.close, bar.record);
    const auto slot = static_cast<std::size_t>(helpers.RetracementSlot);
    const double retraceClose = helpers.RetracementClose[slot];
    // The exit is already recorded at this point; without a positive retracement price just the
    // symbol is left out.
    if (!(retraceClose > 0)) return;
    const int retraceRecord = helpers.RetracementRecord[slot];
    f.goOn([&] {
        // The key is the same for each exit, so the earlier symbol is removed and the chart shows
        // the latest one.
        c.chart.RemoveObject(kCandleRetraceSymbol, kCandleRetraceKey);
        c.chart.AddBuiltInSymbol(0, retraceClose, retraceRecord, kCandleRetraceSymbol, kCandleRetraceKey,
                                 f.markText(QStringLiteral("LTP Price : "), retraceClose, bar.record));
    });
}

void CandleAttributeRun::exitMark(const CandleBar& bar) {
    if (signal.CurrentSignal == Kind::Exit || !s.exitState()) return;
    const bool buy = signal.StockTrend == Kind::Buy;
    if (!buy && signal.StockTrend != Kind::Sell) return;
    // A signal set on this same bar keeps its place: the exit state remains and can be marked on a
    // later bar.
    if (signal.CurrentSignalRecord == bar.record) return;
    struct ExitRow {
        const char* prefix;
        MarkerPicture buy;
        MarkerPicture sell;
    };
    // The rows are picked by their distance from kDayExit, so their order must match the
    // CandleState constants: day, target, stop.
    static constexpr ExitRow kRows[] = {
        {"EXIT : ", MarkerPicture::ExitBuy, MarkerPicture::ExitSell},
        {"EXIT TARGET : ", MarkerPicture::ExitBuyTGT, MarkerPicture::ExitSellTGT},
        {"EXIT STOPLOSS : ", MarkerPicture::ExitBuySL, MarkerPicture::ExitSellSL},
    };
    const ExitRow& row = kRows[s.SignalState - CandleState::kDayExit];
    mark(bar, buy ? bar.high : bar.low, buy ? row.buy : row.sell, QLatin1String(row.prefix), s.ExitPrice);
    // Set after the mark is drawn; the first test of this method then stops the same exit from
    // being marked again.
    signal.CurrentSignal = Kind::Exit;
    signal.CurrentSignalRecord = bar.record;
}

// `at` is the price where the picture sits, `quoted` the price named in its text; for an exit
// these are the bar's high or low and the recorded exit price.
void CandleAttributeRun::mark(const CandleBar& bar, double at, MarkerPicture picture, const QString& prefix,
                              double quoted) {
    f.goOn([&] {
        f.markNumbered(QStringLiteral("USER"), at, bar.record, picture, f.markText(prefix, quoted, bar.record));
    });
}

}  // namespace zentor
