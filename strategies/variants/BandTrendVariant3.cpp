/*
 * Walks a chart's bars in order and draws the price bands of each trading day as coloured boxes.
 * For each bar, evaluate() settles the day start, then chooses by the distance from it: the second
 * bar goes to openingBand(), later ones to swingParameters(), then to dipBand() or peakBand() if
 * the closes turn, and last to confirm(). The bands live in window state that outlasts the run, so
 * a newest-bar run picks up where the last one stopped.
 */
#include "strategies/variants/BandTrendVariant3.h"

#include "platform/Basic.h"
#include "strategies/variants/BandExitVariant.h"
#include "strategies/breakout/OpeningRangeBand.h"
#include "strategies/variants/BandBox.h"
#include "strategies/variants/BandLatestBar.h"
#include "strategies/variants/BandTrendVariant.h"
#include "strategies/variants/VariantFrame.h"

#include <cmath>

namespace zentor {

namespace {

// Swing sizes and ratios are compared after rounding to two decimals, so a ratio of 0.653 still
// passes the limit of 0.65.
double bandTrend3Round(double x) { return basic::roundHalfEven(x, 2); }

// A swing measured back from the evaluated bar: its extreme, the opposite extreme, how often that
// one was renewed, and whether it qualifies for a band.
struct BandTrend3Swing {
    // The highest high for a dip, the lowest low for a peak; `opposite` is the other end.
    double extreme = 0;
    double opposite = 0;
    bool qualifies = false;
};

class BandTrend3Run {
public:
    BandTrend3Run(VariantFrame& frame, BandTrendThirdState& own)
        : f(frame), c(frame.c), s(own), b(BandLatestBarOf(frame.c.state)), o(OpeningRangeBandOf(frame.c.state)) {}

    void run() {
        VariantSteps steps;
        steps.reset = [this] {
            PublishBandExit(f.signal);
            BandLatestBarReset(f, b);
            o.sORB_DayStartRecord = 0;
            clearBand();
        };
        steps.evaluate = [this](int n, int) { evaluate(n); };
        steps.lastProcessed = &b.sBT_LastRecord;
        f.run(steps);
    }

private:
    // Leaves the day start alone. Dropping the saved band too keeps confirm() from restoring a
    // band of an earlier day.
    void clearBand() {
        o.sORB_BandTop = 0;
        o.sORB_BandBottom = 0;
        o.sORB_BandRecord = 0;
        s = BandTrendThirdState{};
    }

    double open(int k) const { return f.rawOpen(k); }
    double high(int k) const { return f.rawHigh(k); }
    double low(int k) const { return f.rawLow(k); }
    double close(int k) const { return f.rawClose(k); }

    void evaluate(int n) {
        if (n == 1) {
            if (BandLatestBarTake(f, b, 1)) {
                b.sBT_PrvDayClose = b.sBT_Open;
                o.sORB_DayStartRecord = 1;
            }
        } else {
            if (BandLatestBarNewDay(f, n)) {
                // Must run before BandLatestBarTake() below, while sBT_Close still belongs to a
                // bar of the day that ended.
                b.sBT_PrvDayClose = b.sBT_Close;
                b.sBT_DayFirstRecord = 0;
                clearBand();
                PublishBandExit(f.signal);
                o.sORB_DayStartRecord = n;
            }
            const bool ranged = BandLatestBarTake(f, b, n);
            // A chart whose first bars are flat starts its first day at its first bar with a range.
            if (ranged && o.sORB_DayStartRecord == 0) o.sORB_DayStartRecord = n;
        }
        // Without this exit a flat bar 1 would give d = 1 and pass for a day's second bar.
        if (o.sORB_DayStartRecord == 0) return;
        const int d = n - o.sORB_DayStartRecord;
        if (d == 1) {
            openingBand(n);
        } else if (d > 1) {
            // From d = 2 on, the closes of n - 2 to n all belong to the current day. This call
            // comes first because dipBand() and peakBand() read the break direction and limits it
            // sets.
            swingParameters(n);
            if (close(n - 2) > close(n - 1) && close(n - 1) <= close(n)) {
                dipBand(n);
            } else if (close(n - 2) < close(n - 1) && close(n - 1) >= close(n)) {
                peakBand(n);
            }
            // Runs after the band functions; a bar that has just formed a band is not counted
            // against it, as its record equals n.
            confirm(n);
        }
    }

    void openingBand(int n) {
        const int st = o.sORB_DayStartRecord;
        double& top = o.sORB_BandTop;
        double& bottom = o.sORB_BandBottom;
        top = bottom = 0;
        s.sBT_BandTrend = s.sBT_BreakTrend = 0;
        const double cs = close(st);
        // The band reaches down (up) to the first bar's close when that lies beyond bar n.
        const auto reachDown = [&] {
            // With bar n at 100 to 107, a first close of 99 gives a band of 99 to 107, while a
            // first close of 103 gives 100 to 107.
            top = high(n);
            bottom = cs < low(n) ? cs : low(n);
        };
        const auto reachUp = [&] {
            top = cs > high(n) ? cs : high(n);
            bottom = low(n);
        };
        int from = 0, to = 0;
        // Tested before the low, so a second bar that exceeds the first at both ends counts as an
        // upward break.
        if (high(st) < high(n)) {
            reachDown();
            from = st, to = n;
            s.sBT_BandTrend = s.sBT_BreakTrend = 1;
        } else if (low(st) > low(n)) {
            reachUp();
            from = n, to = st;
            s.sBT_BandTrend = s.sBT_BreakTrend = -1;
        } else if (open(st) < cs) {
            // The second bar lies within the first here, so both trends stay 0 and
            // swingParameters() looks for the day's break later.
            if (cs < close(n)) reachDown(); else reachUp();
            from = st, to = n;
        } else if (open(st) > cs) {
            if (cs > close(n)) reachUp(); else reachDown();
            from = n, to = st;
        }
        // Both edges are still 0 when an inside bar follows a first bar that closed at its open;
        // then no box is drawn and the band record stays as it was.
        if (top != 0 && bottom != 0) {
            o.sORB_BandRecord = n;
            drawBox(BandColours::White, from, to);
        }
    }

    void swingParameters(int n) {
        const int interval = c.chart.BarInterval();
        lookBack_ = interval == 1 ? 5 : interval == 3 ? 3 : 2;
        minimumCount_ = interval == 1 ? 4 : interval == 3 ? 3 : 2;
        const int st = o.sORB_DayStartRecord;
        // The first break sticks until the next day's reset. A bar beyond both ends of the first
        // bar counts as upward.
        if (s.sBT_BreakTrend == 0) {
            if (high(st) < high(n)) {
                s.sBT_BreakTrend = 1;
            } else if (low(st) > low(n)) {
                s.sBT_BreakTrend = -1;
            }
        }
    }

    // The swing behind bar n: `dip` measures a dip (the highest high back to the day start, then the
    // lowest low from there), otherwise a peak (the mirror).
    BandTrend3Swing swing(int n, bool dip) {
        // These three helpers let one body measure both shapes: for a dip `far` is the high,
        // `near` the low and `beyond` means above; for a peak all three flip.
        const auto beyond = [dip](double a, double x) { return dip ? a > x : a < x; };
        const auto far = [&](int k) { return dip ? high(k) : low(k); };
        const auto near = [&](int k) { return dip ? low(k) : high(k); };
        BandTrend3Swing w;
        w.extreme = far(n);
        int at = n;
        int failures = 0;
        // A new extreme resets the failures, so the walk stops on misses in a row. With a limit of
        // 2 and highs of 100, 99, 102, 101, 101 going back from n, it settles on 102 and ends
        // after the two 101s.
        for (int k = n - 1; k >= o.sORB_DayStartRecord && failures < lookBack_; --k) {
            if (beyond(far(k), w.extreme)) {
                w.extreme = far(k);
                at = k;
                failures = 0;
            } else {
                ++failures;
            }
        }
        w.opposite = near(at);
        int count = 0;
        // The first pass compares the starting bar with itself and adds nothing, so `count` holds
        // just the strict renewals after it.
        for (int k = at; k <= n; ++k) {
            if (beyond(w.opposite, near(k))) {
                w.opposite = near(k);
                ++count;
            }
        }
        const double span = std::abs(w.opposite - w.extreme);
        // A flat stretch has no retracement to measure: no band.
        if (span == 0) return w;
        const double height = bandTrend3Round(span);
        const double minimumHeight = bandTrend3Round(close(at) * 0.0015);
        // Share of the swing that bar n has taken back. For a dip from 110 to 100, a high of 106
        // gives 0.6 and passes, a high of 107 gives 0.7 and fails. The zero test above also guards
        // this division.
        const double ratio = bandTrend3Round(std::abs(w.opposite - far(n)) / span);
        // Either enough renewals or enough height will do; at a close of 2000 the height needed is
        // 3.00. The last condition keeps a band formed on the bar just before from being replaced
        // at once.
        w.qualifies = (count >= minimumCount_ || height >= minimumHeight) && ratio <= 0.65 &&
                      o.sORB_BandRecord != n - 1;
        return w;
    }

    // Call it before the band members are overwritten. The counters restart because they describe
    // breaks of the band being replaced. A direction of 0 marks a saved band that confirm() will
    // not restore.
    void save(std::int32_t direction) {
        s.sBT_PrvBandRecord = o.sORB_BandRecord;
        s.sBT_PrvBandTrend = direction;
        s.sBT_PrvBandBottom = o.sORB_BandBottom;
        s.sBT_PrvBandTop = o.sORB_BandTop;
        s.sBT_UpBreaks = s.sBT_UpPullback = s.sBT_DownBreaks = s.sBT_DownPullback = s.sBT_Confirms = 0;
        s.sBT_Restored = 0;
    }

    void dipBand(int n) {
        const BandTrend3Swing w = swing(n, true);
        if (!w.qualifies) return;
        const double bottom = o.sORB_BandBottom;
        // Before the day's first break the whole swing becomes the band, with nothing saved and no
        // direction set, so confirm() passes over it.
        if (s.sBT_BreakTrend == 0) {
            if (!(w.extreme < bottom)) return;
            o.sORB_BandTop = w.extreme;
            o.sORB_BandBottom = w.opposite;
        } else {
            // A further downward band must clear the old bottom by 0.1 %: with a bottom of 2000
            // the swing low has to be under 1998. Against an upward band, the swing low and the
            // whole of bar n must lie below the bottom.
            const double threshold = bottom - bandTrend3Round(bottom * 0.001);
            if (s.sBT_BreakTrend == -1 && s.sBT_BandTrend == 0) {
                save(0);
            } else if (s.sBT_BandTrend == -1 && w.opposite < threshold) {
                save(-1);
            } else if (s.sBT_BandTrend == 1 && w.opposite < bottom && high(n) < bottom) {
                save(1);
            } else {
                return;
            }
            o.sORB_BandTop = high(n);
            o.sORB_BandBottom = w.opposite;
            s.sBT_BandTrend = -1;
        }
        // Set before drawBox(), which passes this record on with the box.
        o.sORB_BandRecord = n;
        drawBox(BandColours::Magenta, n, n - 1);
    }

    void peakBand(int n) {
        const BandTrend3Swing w = swing(n, false);
        if (!w.qualifies) return;
        const double top = o.sORB_BandTop;
        if (s.sBT_BreakTrend == 0) {
            if (!(w.extreme > top)) return;
            o.sORB_BandTop = w.opposite;
            o.sORB_BandBottom = w.extreme;
        } else {
            // Mirror of the dip's margin: with a top of 2000 the swing high has to exceed 2002.
            const double threshold = top + bandTrend3Round(top * 0.001);
            if (s.sBT_BreakTrend == 1 && s.sBT_BandTrend == 0) {
                save(0);
            } else if (s.sBT_BandTrend == 1 && w.opposite > threshold) {
                save(1);
            } else if (s.sBT_BandTrend == -1 && w.opposite > top && low(n) > top) {
                save(-1);
            } else {
                return;
            }
            o.sORB_BandTop = w.opposite;
            o.sORB_BandBottom = low(n);
            s.sBT_BandTrend = 1;
        }
        o.sORB_BandRecord = n;
        drawBox(BandColours::Cyan, n - 1, n);
    }

    // One side's count of breaking bars: the first only starts it; a later one inside the band's
    // reach marks a pullback, and the next breaking bar after a pullback confirms.
    void countBreak(std::int32_t& breaks, std::int32_t& pullback, bool inside) {
        // Shortest way to two confirmations: bar 1 starts the count, bar 2 pulls back, bar 3
        // confirms, bar 4 pulls back, bar 5 confirms. After six breaking bars on a side, further
        // ones change nothing.
        if (breaks == 0) {
            breaks = 1;
            pullback = 0;
            // Both sides share this count, so a first break on the other side wipes the
            // confirmations gathered so far.
            s.sBT_Confirms = 0;
        } else if (breaks <= 5) {
            breaks += 1;
            if (pullback == 0) {
                if (inside) pullback = 1;
            } else {
                s.sBT_Confirms += 1;
                pullback = 0;
            }
        }
    }

    void confirm(int n) {
        if (n <= o.sORB_BandRecord || s.sBT_BandTrend == 0 || s.sBT_Restored != 0) return;
        const double top = o.sORB_BandTop, bottom = o.sORB_BandBottom;
        // A bar that leaves the band at both ends is counted as an upward break alone.
        if (high(n) > top) {
            countBreak(s.sBT_UpBreaks, s.sBT_UpPullback, bottom < low(n) && low(n) < top);
        } else if (low(n) < bottom) {
            countBreak(s.sBT_DownBreaks, s.sBT_DownPullback, bottom < high(n) && high(n) < top);
        }
        if (s.sBT_Confirms != 2 || s.sBT_PrvBandTrend == 0) return;
        // Kept before the restore below overwrites sORB_BandRecord, because the box to remove was
        // drawn under this record.
        const int record = o.sORB_BandRecord;
        f.goOn([&] {
            RemoveBandBox(c, record);
            DrawBandBox(c, BandColours::Blue, s.BoxFrom, s.BoxTo, top, bottom, record);
        });
        o.sORB_BandRecord = s.sBT_PrvBandRecord;
        s.sBT_BandTrend = s.sBT_PrvBandTrend;
        o.sORB_BandBottom = s.sBT_PrvBandBottom;
        o.sORB_BandTop = s.sBT_PrvBandTop;
        s.sBT_UpBreaks = s.sBT_UpPullback = s.sBT_DownBreaks = s.sBT_DownPullback = s.sBT_Confirms = 0;
        // Holds confirm() off until save() stores another band or a new day clears the state.
        s.sBT_Restored = -1;
    }

    void drawBox(std::uint32_t colour, int from, int to) {
        s.BoxFrom = from;
        s.BoxTo = to;
        f.goOn([&] { DrawBandBox(c, colour, from, to, o.sORB_BandTop, o.sORB_BandBottom, o.sORB_BandRecord); });
    }

    VariantFrame& f;
    StrategyChart& c;
    BandTrendThirdState& s;
    BandLatestBar& b;
    OpeningRangeBandState& o;
    int lookBack_ = 2;
    int minimumCount_ = 2;
};

}  // namespace

void BandTrendStrategyVariant3(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    BandTrendThirdState& s = c.state.Own<BandTrendThirdState>(VariantSlots::BandTrendThird);
    // A newest-bar run on members no full run has built yet builds them first.
    const bool newest = lastRecordOnly && BandLatestBarOf(c.state).sBT_LastRecord != 0;
    VariantFrame f(c, newest, asSignalSource, BandExitVariantShape(QStringLiteral("BandTrendStrategyVariant3")));
    BandTrend3Run(f, s).run();
}

}  // namespace zentor
