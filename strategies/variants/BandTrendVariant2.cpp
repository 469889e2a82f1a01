#include "strategies/variants/BandTrendVariant2.h"

#include "platform/Basic.h"
#include "strategies/variants/BandExitVariant.h"

#include <algorithm>
#include <cmath>

namespace zentor {

namespace {

constexpr std::uint32_t kBandTrend2White = 0xFFFFFF;
constexpr std::uint32_t kBandTrend2Magenta = 0xFF00FF;
constexpr std::uint32_t kBandTrend2Cyan = 0xFFFF00;
constexpr std::uint32_t kBandTrend2Blue = 0xFF0000;

// A turn that qualified: where its swing ran to and from.
struct BandTrend2Swing {
    double extreme = 0;
    int extremeRecord = 0;
    double opposite = 0;
    int newExtremes = 0;  // lower lows (upward turn) or higher highs (downward turn)
};

class BandTrend2Run {
public:
    BandTrend2Run(VariantFrame& frame, BandLatestBar& bar, BandTrend2State& state)
        : f(frame), c(frame.c), b(bar), s(state) {}

    void run() {
        VariantSteps steps;
        steps.reset = [this] {
            BandLatestBarReset(f, b);
            s = BandTrend2State{};
            s.Built = true;
            PublishBandExit(f.signal);
        };
        steps.evaluate = [this](int n, int) { evaluate(n); };
        steps.lastProcessed = &b.sBT_LastRecord;
        f.run(steps);
    }

private:
    double open(int k) const { return f.rawOpen(k); }
    double high(int k) const { return f.rawHigh(k); }
    double low(int k) const { return f.rawLow(k); }
    double close(int k) const { return f.rawClose(k); }

    void evaluate(int n) {
        if (BandExitDayStep(f, b, n)) s.DayStart = n;
        // The chart's first bar with a range starts the first day, its open as the close before.
        if (n == 1 && b.sBT_Record == 1) {
            b.sBT_PrvDayClose = b.sBT_Open;
            s.DayStart = 1;
        }
        const int sinceStart = n - s.DayStart;
        if (sinceStart == 1) {
            secondBarBox(n);
        } else if (sinceStart > 1) {
            turn(n);
        }
    }

    // The box of the day's second bar from the day's first two bars.
    void secondBarBox(int n) {
        s.HighLevel = s.LowLevel = 0;
        s.HighRecord = s.LowRecord = 0;
        s.BoxState = 0;
        const int d = s.DayStart;
        if (high(d) < high(n)) {
            if (close(d) >= close(n)) setBox(high(n), d, close(n), n, 1);
        } else if (low(d) > low(n)) {
            if (close(d) <= close(n)) setBox(close(n), n, low(n), d, 2);
        } else if (open(d) < close(d)) {
            setBox(high(d), d, close(d) >= close(n) ? close(n) : close(d), n, 1);
        } else if (open(d) > close(d)) {
            setBox(close(d) <= close(n) ? close(n) : close(d), n, low(d), d, 2);
        }
        if (s.HighLevel != 0 && s.LowLevel != 0) {
            c.chart.SetLineColor(kBandTrend2White);
            drawBox(n);
        }
    }

    void setBox(double highLevel, int highRecord, double lowLevel, int lowRecord, int state) {
        s.HighLevel = highLevel;
        s.HighRecord = highRecord;
        s.LowLevel = lowLevel;
        s.LowRecord = lowRecord;
        s.BoxState = state;
    }

    // The walk back from bar n for the swing's extreme: a higher high (`up`) or a lower low, until
    // more than the walk limit of bars have made none; then the opposite extreme from there to n.
    // The walk ends at the day start, and never below record 1.
    BandTrend2Swing swingOf(int n, bool up, const BandTrend2Walk& walk) const {
        BandTrend2Swing w;
        w.extreme = up ? high(n) : low(n);
        w.extremeRecord = n;
        int failed = 0;
        for (int k = n - 1; k >= std::max(s.DayStart, 1); --k) {
            const double v = up ? high(k) : low(k);
            if (up ? v > w.extreme : v < w.extreme) {
                w.extreme = v;
                w.extremeRecord = k;
            } else if (++failed > walk.walkLimit) {
                break;
            }
        }
        w.opposite = up ? low(w.extremeRecord) : high(w.extremeRecord);
        for (int k = w.extremeRecord; k <= n; ++k) {
            const double v = up ? low(k) : high(k);
            if (up ? v < w.opposite : v > w.opposite) {
                w.opposite = v;
                ++w.newExtremes;
            }
        }
        return w;
    }

    void turn(int n) {
        const bool up = open(n) <= close(n) && open(n - 1) > close(n - 1);
        const bool down = !up && open(n) >= close(n) && open(n - 1) < close(n - 1);
        if (!up && !down) return;
        const BandTrend2Walk walk = BandTrend2WalkOf(c.chart.BarInterval());
        const BandTrend2Swing w = swingOf(n, up, walk);
        const double threshold = basic::roundHalfEven(close(n) * 0.0015, 2);
        if (!(std::abs(w.extreme - w.opposite) >= threshold || w.newExtremes >= walk.turnCount)) return;

        const bool brokeOut = high(n) > s.HighLevel || low(n) < s.LowLevel;
        const bool admitted = up ? (s.BoxState == 0 || (s.BoxState == 1 && brokeOut) ||
                                    (s.BoxState == 2 && low(n) < s.LowLevel))
                                 : (s.BoxState == 0 || (s.BoxState == 2 && brokeOut) ||
                                    (s.BoxState == 1 && high(n) > s.HighLevel));
        if (!admitted) return;
        // A turn at the bar the box already ends on keeps that box.
        if (n - 1 == s.HighRecord || n - 1 == s.LowRecord) return;
        if (up) {
            setBox(high(n), n, w.opposite, n - 1, 2);
        } else {
            setBox(w.opposite, n - 1, low(n), n, 1);
        }
        c.chart.SetLineColor(up ? kBandTrend2Magenta : kBandTrend2Cyan);
        drawBox(n);
        c.chart.SetLineColor(kBandTrend2Blue);
        c.chart.DrawLineObject(0, w.opposite, n, w.extreme, w.extremeRecord, key("Sw", n));
    }

    static QString key(const char* name, int n) { return QLatin1String(name) + QString::number(n); }

    void drawBox(int n) {
        c.chart.DrawLineObject(0, s.HighLevel, s.HighRecord, s.HighLevel, s.LowRecord, key("H1", n));
        c.chart.DrawLineObject(0, s.LowLevel, s.HighRecord, s.LowLevel, s.LowRecord, key("H2", n));
        c.chart.DrawLineObject(0, s.HighLevel, s.HighRecord, s.LowLevel, s.HighRecord, key("V1", n));
        c.chart.DrawLineObject(0, s.HighLevel, s.LowRecord, s.LowLevel, s.LowRecord, key("V2", n));
    }

    VariantFrame& f;
    StrategyChart& c;
    BandLatestBar& b;
    BandTrend2State& s;
};

}  // namespace

BandTrend2Walk BandTrend2WalkOf(int barInterval) {
    if (barInterval == 1) return {5, 4};
    if (barInterval == 3) return {3, 3};
    return {2, 2};
}

void BandTrendStrategyVariant2(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    BandTrend2State& s = c.state.Own<BandTrend2State>(VariantSlots::BandTrend2);
    BandLatestBar& b = BandLatestBarOf(c.state);
    // A newest-bar run on a window no full run has built yet builds it first.
    VariantFrame f(c, lastRecordOnly && s.Built, asSignalSource,
                   BandExitVariantShape(QStringLiteral("BandTrendStrategyVariant2")));
    BandTrend2Run(f, b, s).run();
}

}  // namespace zentor
