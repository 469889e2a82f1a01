/*
 * Arms, confirms and marks trend reversals record by record, and closes them at a stop. For each
 * record a scan of the bars before it may arm a pattern, the record's own bar may confirm it, and
 * a decided signal is marked in the same pass. That order matters, since a pattern can be armed
 * and confirmed on one record. The run object lives for a single call, while pattern, stop and
 * signal sit in state kept with the chart, so a later run carries on from them.
 */
#include "strategies/variants/HTRTrendReverseVariant.h"

#include "settings_store/RobotSettings.h"
#include "strategies/swing/HTRState.h"
#include "strategies/variants/VariantFrame.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

const QString kHtrVarUp = QStringLiteral("UP");
const QString kHtrVarDown = QStringLiteral("DOWN");
const QString kHtrVarStopLine = QStringLiteral("HTR Sys-SL");
const QString kHtrVarExitKey = QStringLiteral("EXIT");
// A run needs this many bars of the other colour before the reversal bar.
constexpr int kHtrVarMinRun = 4;

// A bar with equal open and close is neither rising nor falling: as the reversal bar it arms
// nothing, and inside a run it ends the run.
struct HtrVarBar {
    double open = 0, high = 0, low = 0, close = 0;
    bool rising() const { return open < close; }
    bool falling() const { return open > close; }
};

class HTRTrendReverseRun {
public:
    explicit HTRTrendReverseRun(VariantFrame& frame)
        : f(frame),
          c(frame.c),
          signal(frame.signal),
          s(frame.c.state.Own<HTRTrendReverseState>(VariantSlots::HTRTrendReverse)),
          htr(HtrStateOf(frame.c.state)) {}

    void run() {
        VariantSteps steps;
        steps.reset = [this] { reset(); };
        steps.evaluate = [this](int r, int) { evaluate(r); };
        f.run(steps);
    }

private:
    // HTRRefClose may keep its old value, since confirm acts on it only with a pattern direction
    // and arm writes the two together.
    void reset() {
        htr.sHTR_SignalRecord = 0;
        htr.sHTR_LastRecord = 0;
        htr.sHTR_SignalPending = 0;
        htr.sHTR_State.clear();
        htr.sHTR_SetupActive = false;
        htr.sHTR_NewSignal = false;
        s.HTRPatternDir.clear();
        s.HTRPatternExtreme = 0;
        s.HTRSysSLPrice = 0;
        s.HTRSignalSLPrice = 0;
        s.HTRSysSLActive = false;
    }

    HtrVarBar rounded(int r) const { return {f.priceOpen(r), f.priceHigh(r), f.priceLow(r), f.priceClose(r)}; }
    QString dayText(int r) const { return f.dateText(r).left(10); }

    void evaluate(int i) {
        // The first three records read nothing (their scan finds no direction).
        if (i <= 3) {
            // The record counts as scanned although no scan took place; the counter only moves up.
            if (htr.sHTR_LastRecord < i) htr.sHTR_LastRecord = i;
            return;
        }
        const HtrVarBar bar = rounded(i);
        const HtrVarBar before = rounded(i - 1);
        // The days of i - 1 and i - 2 are compared, so the scan left out is the one whose reversal
        // bar opens a day. A pattern armed earlier stays armed.
        const bool newDay = dayText(i - 1) != dayText(i - 2);
        // No scan looks back from the first bar of a day.
        if (htr.sHTR_LastRecord < i && !newDay) scan(i, before);

        // Read after the scan, so a pattern armed on this record can be confirmed by the record's
        // own bar. A repeated call on the same record skips the scan but still comes here. While a
        // pattern is armed the stop is not checked.
        const bool armedBefore = htr.sHTR_SetupActive;
        if (armedBefore) confirm(i, bar);
        if (!armedBefore && f.lastRecordOnly) stopExit(i, bar);
        markSignal(i);
    }

    // The run of bars of the other colour before bar i - 1.
    void scan(int i, const HtrVarBar& reversal) {
        // Set before the early return below, so a record is not scanned again when its reversal
        // bar is flat; such a bar leaves an earlier pattern as it was.
        htr.sHTR_LastRecord = i;
        QString direction;
        if (reversal.rising()) direction = kHtrVarUp;
        if (reversal.falling()) direction = kHtrVarDown;
        if (direction.isEmpty()) return;
        double ll = reversal.low;
        double hh = reversal.high;
        int runCount = 0;
        bool valid = false;
        // With i = 10 the reversal bar is 9 and the run is read from 8 down. If 8, 7, 6 and 5 fall
        // and 4 does not, valid turns true at 5 and the UP pattern is armed at 4. If 5 already
        // breaks the run, three bars are too few and an earlier pattern is cleared.
        for (int j = i - 2; j >= 1; --j) {
            ++runCount;
            const HtrVarBar bar = rounded(j);
            const bool continues = direction == kHtrVarUp ? bar.falling() : bar.rising();
            if (!continues) {
                if (valid) {
                    arm(direction, reversal, ll, hh);
                } else {
                    htr.sHTR_SetupActive = false;
                    s.HTRPatternDir.clear();
                }
                return;
            }
            // An extreme of 0 counts as not yet known and takes this bar's value.
            if (ll == 0 || bar.low < ll) ll = bar.low;
            if (hh == 0 || bar.high > hh) hh = bar.high;
            if (runCount >= kHtrVarMinRun) valid = true;
        }
        // The run reaches the first record: nothing armed, nothing cleared.
    }

    void arm(const QString& direction, const HtrVarBar& reversal, double ll, double hh) {
        // A reversal bar without a price above 0 (a missing value) has no stop to carry.
        if (!(reversal.close > 0)) return;
        htr.sHTR_SetupActive = true;
        s.HTRPatternDir = direction;
        s.HTRRefClose = reversal.close;
        htr.sHTR_SetupHigh = reversal.high;
        htr.sHTR_SetupLow = reversal.low;
        s.HTRPatternExtreme = direction == kHtrVarUp ? hh : ll;
        // Below 1000 the stop stands 0.5 per cent of the reversal close beyond the extreme, from
        // 1000 on a fixed 1 point. A close of 400 gives 2, so a lowest low of 390 puts the UP stop
        // at 388.
        const double offset = reversal.close < 1000 ? reversal.close / 200 : 1;
        s.HTRSysSLPrice = direction == kHtrVarUp ? ll - offset : hh + offset;
    }

    void confirm(int i, const HtrVarBar& bar) {
        const double ref = s.HTRRefClose;
        // A close equal to the reference is enough, while a high has to pass it. The extreme must
        // also lie above the reference: with both at 400 the pattern is dropped instead of
        // decided.
        if (s.HTRPatternDir == kHtrVarUp && (bar.close >= ref || bar.high > ref) && htr.sHTR_SetupHigh != 0) {
            if (s.HTRPatternExtreme > ref) {
                decide(Kind::Buy, i);
            } else {
                drop();
            }
        } else if (s.HTRPatternDir == kHtrVarDown && (bar.close <= ref || bar.low < ref) && htr.sHTR_SetupLow != 0) {
            if (s.HTRPatternExtreme < ref) {
                decide(Kind::Sell, i);
            } else {
                drop();
            }
        }
    }

    void decide(const QString& kind, int i) {
        // While a signal is pending the pattern stays armed, so a later call can still decide it.
        if (htr.sHTR_SignalPending != 0) return;
        htr.sHTR_State = kind;
        htr.sHTR_SignalPending = 1;
        htr.sHTR_SignalRecord = i;
        // Lets markSignal mark a signal of the same side as the current trend, which it would
        // otherwise pass over.
        htr.sHTR_NewSignal = true;
        htr.sHTR_SetupActive = false;
    }

    void drop() {
        htr.sHTR_State.clear();
        htr.sHTR_SetupActive = false;
        htr.sHTR_NewSignal = false;
    }

    // Trend and signal must name the same side. A hit sets the signal to EXIT but leaves the
    // trend, so the position is not closed twice. A close equal to the stop is no hit.
    void stopExit(int i, const HtrVarBar& bar) {
        const double stop = s.HTRSignalSLPrice;
        const bool buy = signal.StockTrend == Kind::Buy && signal.CurrentSignal == Kind::Buy;
        const bool sell = !buy && signal.StockTrend == Kind::Sell && signal.CurrentSignal == Kind::Sell;
        if (s.HTRSysSLActive && stop != 0 && ((buy && stop > bar.close) || (sell && stop < bar.close))) {
            const double low = f.rawLow(i);
            const QString verb = buy ? QStringLiteral("HTR BUY STOPLOSS HIT : ") : QStringLiteral("HTR SELL STOPLOSS HIT : ");
            const QString text = f.markText(verb, f.rawClose(i), i);
            f.goOn([&] { f.markFixed(kHtrVarExitKey, low, i, MarkerPicture::ExitBuy, text); });
            signal.CurrentSignal = Kind::Exit;
            signal.CurrentSignalRecord = i;
            // Cleared before the line call below, so the pass that hits the stop no longer asks
            // for the line to be shown.
            s.HTRSysSLActive = false;
        }
        const RobotSettings& rs = c.settings();
        f.goOn([&] {
            DrawPriceLine(c, kHtrVarStopLine, s.HTRSignalSLPrice > 0 && s.HTRSysSLActive, s.HTRSignalSLPrice,
                          rs.TrailingStopLossLineColor, rs.TrailingStopLossLineType);
        });
    }

    void markSignal(int i) {
        // A signal is marked on the record it was decided on, and clearing the pending flag below
        // keeps a repeated call from marking it again.
        if (htr.sHTR_SignalPending != 1 || htr.sHTR_SignalRecord != i) return;
        const QString& kind = htr.sHTR_State;
        if (kind != Kind::Buy && kind != Kind::Sell) return;
        if (signal.StockTrend == kind && !htr.sHTR_NewSignal) return;
        htr.sHTR_SignalPending = 0;
        const double price = kind == Kind::Buy ? f.rawLow(i) : f.rawHigh(i);
        f.goOn([&] { f.markSignal(kind, price, i); });
        f.setSignal(kind, i);
        htr.sHTR_NewSignal = false;
        // The stop in force is now the stop of the pattern this signal was decided from.
        s.HTRSignalSLPrice = s.HTRSysSLPrice;
        s.HTRSysSLActive = true;
    }

    VariantFrame& f;
    StrategyChart& c;
    ChartSignalState& signal;
    HTRTrendReverseState& s;
    HtrState& htr;
};

VariantShape htrTrendReverseShape() {
    VariantShape shape;
    shape.logLabel = QStringLiteral("HTRTrendReverseStrategyVariant");
    shape.loopSupport = VariantSupport::FullRunOnly;
    shape.afterSupport = VariantSupport::NewestOnly;
    return shape;
}

}  // namespace

void HTRTrendReverseStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    VariantFrame frame(c, lastRecordOnly, asSignalSource, htrTrendReverseShape());
    HTRTrendReverseRun(frame).run();
}

}  // namespace zentor
