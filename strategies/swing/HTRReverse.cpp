#include "strategies/swing/HTRReverse.h"

#include "strategies/framework/ProcedureFrame.h"
#include "strategies/swing/HTRState.h"

#include <algorithm>

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

const QString kHtrUp = QStringLiteral("UP");
const QString kHtrDown = QStringLiteral("DOWN");

class HtrRun {
public:
    explicit HtrRun(ProcedureFrame& frame)
        : f(frame), c(frame.c), s(HtrStateOf(frame.c.state)), signal(frame.signal) {}

    void run() {
        // An entry the table does not hold ends the run before anything is marked or alerted.
        (void)f.entry();
        if (f.begin()) {
            s.resetRule();
            s.sHTR_MinPairs = 3;
            s.sHTR_SetupWindow = 2;
        }
        // Completed bars only, each once: the newest record is still forming (live, its first visit
        // is the quote that opens it, a bar without a body), so it is judged when the next record
        // has begun. A full run and a newest-bar run over the same bars then mark the same signals.
        // A record is read against the one before it, so the first judged record is 2.
        const int count = f.count();
        const int first = f.lastRecordOnly ? std::max(s.sHTR_LastRecord + 1, 2) : 2;
        for (int r = first; r < count; ++r) {
            record(r);
            if (!f.lastRecordOnly) f.tradeSupport(r);
        }
        f.tradeSupport(f.count());
        f.finish();
    }

private:
    // The calendar date of a record.
    QString dayOf(int r) const { return f.dateText(r).left(10); }

    void record(int r) {
        const ChartOperations& chart = c.chart;
        const double o = chart.GetValue(c.symbolSeriesRef(".open"), r);
        const double h = chart.GetValue(c.symbolSeriesRef(".high"), r);
        const double l = chart.GetValue(c.symbolSeriesRef(".low"), r);
        const double cl = chart.GetValue(c.symbolSeriesRef(".close"), r);
        const double o1 = chart.GetValue(c.symbolSeriesRef(".open"), r - 1);
        const double l1 = chart.GetValue(c.symbolSeriesRef(".low"), r - 1);
        const double c1 = chart.GetValue(c.symbolSeriesRef(".close"), r - 1);

        if (dayOf(r) != dayOf(r - 1)) {
            s.dayReset(l);
        } else if (r == 2) {
            // The first judged record, whichever kind of run reaches it: the day began at record 1.
            s.sHTR_RefLow = l1;
        }
        if (s.sHTR_LastRecord < r) {
            s.sHTR_LastRecord = r;
            countCandles(o, cl, o1, c1);
            findSetup(r, h, l);
            entryOrManagement(r, h, l, cl);
        }
        marks(r, l, cl);
    }

    void countCandles(double o, double cl, double o1, double c1) {
        if (s.sHTR_RefLow == 0 || s.sHTR_SetupActive || !(s.sHTR_RefLow < cl)) return;
        if (c1 > o1 && cl > o) {
            ++s.sHTR_UpPairs;
            s.sHTR_PrevCandleDir = kHtrUp;
            s.sHTR_CandleDir = kHtrUp;
        } else if (c1 < o1 && cl < o) {
            ++s.sHTR_DownPairs;
            s.sHTR_PrevCandleDir = kHtrDown;
            s.sHTR_CandleDir = kHtrDown;
        } else {
            s.sHTR_PrevCandleDir = c1 > o1 ? kHtrUp : kHtrDown;
            s.sHTR_CandleDir = cl > o ? kHtrUp : kHtrDown;
        }
    }

    void findSetup(int r, double h, double l) {
        if (s.sHTR_SetupActive) return;
        const bool afterRise =
            s.sHTR_PrevCandleDir == kHtrUp && s.sHTR_UpPairs >= s.sHTR_MinPairs && s.sHTR_CandleDir == kHtrDown;
        const bool afterFall =
            s.sHTR_PrevCandleDir == kHtrDown && s.sHTR_DownPairs >= s.sHTR_MinPairs && s.sHTR_CandleDir == kHtrUp;
        if (!afterRise && !afterFall) return;
        s.sHTR_ReversalFound = true;
        s.sHTR_SetupActive = true;
        s.sHTR_SetupRecord = r;
        s.sHTR_SetupHigh = h;
        s.sHTR_SetupLow = l;
        s.sHTR_UpPairs = 0;
        s.sHTR_DownPairs = 0;
    }

    void entryOrManagement(int r, double h, double l, double cl) {
        const int w = s.sHTR_SetupRecord + s.sHTR_SetupWindow;
        if ((w < r || s.sHTR_EntryArmed) && s.sHTR_SetupActive && !s.sHTR_InBuy && s.sHTR_ReversalFound) {
            if (s.sHTR_State != Kind::Buy && s.sHTR_SetupHigh != 0 && (cl >= s.sHTR_SetupHigh || h > s.sHTR_SetupHigh)) {
                if (s.sHTR_SignalPending != 0) return;
                s.sHTR_State = Kind::Buy;
                s.sHTR_SignalRecord = r;
                s.sHTR_SignalPending = 1;
                s.sHTR_NewSignal = true;
                s.sHTR_InBuy = true;
                s.sHTR_SetupActive = false;
            } else if (s.sHTR_State != Kind::Buy && w < r && !s.sHTR_InBuy) {
                // The setup's window passed without a break: it is discarded.
                s.sHTR_EntryArmed = true;
                s.sHTR_State.clear();
                s.sHTR_SetupActive = false;
                s.sHTR_NewSignal = false;
                s.sHTR_PrevCandleDir.clear();
                s.sHTR_CandleDir.clear();
                s.sHTR_ReversalFound = false;
                s.sHTR_UpPairs = 0;
                s.sHTR_DownPairs = 0;
                s.sHTR_SetupRecord = 0;
                s.sHTR_SetupHigh = h;
                s.sHTR_SetupLow = l;
            }
            return;
        }
        if (s.sHTR_InBuy && s.sHTR_State == Kind::Buy && s.sHTR_SignalRecord < r && s.sHTR_SetupLow != 0 &&
            (cl < s.sHTR_SetupLow || l < s.sHTR_SetupLow)) {
            s.sHTR_State = Kind::Exit;
            s.sHTR_SignalRecord = r;
            s.sHTR_SignalPending = 1;
            s.sHTR_NewSignal = true;
            s.sHTR_SetupActive = false;
            s.sHTR_InBuy = false;
        }
        if (w < r) {
            s.sHTR_EntryArmed = false;
            s.sHTR_SetupActive = false;
            s.sHTR_ReversalFound = false;
        } else if ((s.sHTR_State == Kind::Exit || s.sHTR_State.isEmpty()) && !s.sHTR_InBuy) {
            s.sHTR_EntryArmed = true;
            s.sHTR_SetupActive = true;
        }
    }

    void marks(int r, double l, double cl) {
        if (s.sHTR_SignalPending != 1 || s.sHTR_SignalRecord != r) return;
        const bool buy = s.sHTR_State == Kind::Buy && (signal.StockTrend != Kind::Buy || s.sHTR_NewSignal);
        const bool exit = !buy && s.sHTR_State == Kind::Exit && (signal.StockTrend == Kind::Buy || s.sHTR_NewSignal);
        if (!buy && !exit) return;
        s.sHTR_SignalPending = 0;
        // A BUY is marked at the bar's low with its low, an EXIT at the low with the close.
        const QString text = buy ? f.markText(QStringLiteral("Buy "), l, r)
                                 : f.markText(QStringLiteral("HTR BUY STOPLOSS HIT : "), cl, r);
        f.markNumbered(QStringLiteral("USER"), l, r, buy ? MarkerPicture::BtBuy : MarkerPicture::ExitBuy, text);
        if (buy) signal.StockTrend = Kind::Buy;
        signal.CurrentSignal = buy ? Kind::Buy : Kind::Exit;
        // Live, the bar that has just closed is the newest record's signal: the alert and the order
        // manager act on the newest record.
        const int newest = f.count();
        signal.CurrentSignalRecord = f.lastRecordOnly && r == newest - 1 ? newest : r;
        s.sHTR_NewSignal = false;
    }

    ProcedureFrame& f;
    StrategyChart& c;
    HtrState& s;
    ChartSignalState& signal;
};

}  // namespace

void HTRTrendReverseStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    ProcedureFrame frame(c, lastRecordOnly, asSignalSource, QStringLiteral("HTRTrendReverseStrategy"));
    frame.trapped([&] { HtrRun(frame).run(); });
}

}  // namespace zentor
