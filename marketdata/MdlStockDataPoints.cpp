/*
 * Turns a stream of candles into waves and trend legs on three timeframes. Each candle first
 * updates the three timeframe bars; a bar that is complete then goes through waveStep, and
 * trendStep reads the last wave that step left behind. All state lives in the symbol's record, in
 * lists whose element 0 is a placeholder, so a size of 1 means nothing has been found yet. Candles
 * must be fed in order, because each step continues from the last element and earlier elements are
 * not revisited.
 */
#include "marketdata/MdlStockDataPoints.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <vector>

namespace zentor::MdlStockDataPoints {

namespace {

constexpr std::int32_t kUp = 1;
constexpr std::int32_t kDown = 2;

// Turns the store's null result into an exception, so the callers can use the record without a
// check of their own.
DataPointsRecord& recordOf(QuoteStore& store, std::int32_t symbol) {
    DataPointsRecord* r = store.DataPointsFor(symbol);
    if (r == nullptr) throw BasicError::subscriptOutOfRange();
    return *r;
}

// Makes the placeholder for a symbol that was never reset, so that the size tests and back() in
// the steps hold.
template <class T>
void keepElementZero(std::vector<T>& list) {
    if (list.empty()) list.resize(1);
}

// The 64-bit parameters let a caller add two 32-bit volumes first without wrapping; the range
// check is then made once, on the full sum.
std::int32_t add(std::int64_t a, std::int64_t b) { return basic::checkedAdd32(a, b); }

// A down wave is handled as the up wave of the mirrored prices: every price negated, so that high
// and low, above and below, bullish and bearish change places, and the pullback's upper and lower
// bounds (with their bar numbers) trade places. The rules below are written for an up wave only.
double mirror(double price) { return price == 0 ? 0.0 : -price; }

// Applying this twice gives the first wave back, which is how waveStep returns to real prices.
// Pullback bounds of 105 and 101 become -101 and -105, so the upper one stays the larger. Dir is
// copied unchanged, and a caller that needs the other direction sets it.
WavePoint mirrored(const WavePoint& w) {
    WavePoint m = w;
    m.StartPrice = mirror(w.StartPrice);
    m.ExtPrice = mirror(w.ExtPrice);
    m.StopPrice = mirror(w.StopPrice);
    m.RefClose = mirror(w.RefClose);
    m.PullHighNo = w.PullLowNo;
    m.PullHigh = mirror(w.PullLow);
    m.PullLowNo = w.PullHighNo;
    m.PullLow = mirror(w.PullHigh);
    return m;
}

struct Candle {
    double O = 0, H = 0, L = 0, C = 0;
    std::int32_t V = 0;
    std::int32_t N = 0;
    double T = 0;
    bool bullish() const { return O < C; }
    bool bearish() const { return O > C; }
};

// High and low swap so that H stays the larger: open 10, high 12, low 9, close 11 becomes -10, -9,
// -12, -11, and the bullish candle turns bearish.
Candle mirrored(const Candle& c) {
    Candle m = c;
    m.O = mirror(c.O);
    m.H = mirror(c.L);
    m.L = mirror(c.H);
    m.C = mirror(c.C);
    return m;
}

void clearPullback(WavePoint& w) {
    w.InPullback = false;
    w.PullHighNo = 0;
    w.PullHigh = 0;
    w.PullLowNo = 0;
    w.PullLow = 0;
}

void startPullback(WavePoint& w, std::int32_t highNo, double high, std::int32_t lowNo, double low) {
    w.InPullback = true;
    w.PullHighNo = highNo;
    w.PullHigh = high;
    w.PullLowNo = lowNo;
    w.PullLow = low;
}

// A wave against the current one (in the rules' frame: a down wave), from the given start.
WavePoint opposite(std::int32_t startNo, double startTime, double startPrice, const Candle& c,
                   std::int32_t volume) {
    // The new wave takes its first extreme, stop and reference close from the candle that opened
    // it, while its start is the old wave's turning point. The pullback fields keep their defaults
    // unless the caller starts one.
    WavePoint w;
    w.Dir = kDown;
    w.StartNo = startNo;
    w.StartTime = startTime;
    w.StartPrice = startPrice;
    w.ExtNo = c.N;
    w.ExtTime = c.T;
    w.ExtPrice = c.L;
    w.StopPrice = c.H;
    w.RefClose = c.C;
    w.Volume = volume;
    return w;
}

// What one wave step does to the list.
enum class WaveChange { None, Current, New };

// The up-wave rules on a candle; `w` is changed in place or `opened` is the new wave.
WaveChange upWaveStep(WavePoint& w, const Candle& c, WavePoint& opened) {
    // Outside a pullback the tests run from strongest to weakest: whole candle below the stop,
    // whole candle above the extreme, a higher high, then the close against RefClose. The order
    // matters, since a candle that lies wholly above the extreme also has a higher high. StopPrice
    // and RefClose are set together, from the same candle.
    if (!w.InPullback) {
        if (c.H < w.StopPrice) {
            // A candle that closes where it opened gives no direction, so it does not turn the
            // wave.
            if (!c.bullish() && !c.bearish()) return WaveChange::None;
            opened = opposite(w.ExtNo, w.ExtTime, w.ExtPrice, c, c.V);
            // A bullish candle runs against the new down wave, so that wave begins inside a
            // pullback. Its lower bound is the close: with a high of 98 and a close of 97, a later
            // low of 96 leaves the pullback.
            if (c.bullish()) startPullback(opened, c.N, c.H, c.N, c.C);
            return WaveChange::New;
        }
        if (c.L > w.ExtPrice) {
            if (!c.bullish() && !c.bearish()) return WaveChange::None;
            w.ExtNo = c.N;
            w.ExtTime = c.T;
            w.ExtPrice = c.H;
            w.StopPrice = c.L;
            w.RefClose = c.C;
            w.Volume = add(w.Volume, c.V);
            w.PullVolume = 0;
            if (c.bearish()) {
                // The upper bound here is the close, not the high, so a later candle need only
                // pass this close to leave the pullback upwards.
                startPullback(w, c.N, c.C, c.N, c.L);
                w.Resumed = 0;
            }
            return WaveChange::Current;
        }
        if (c.H > w.ExtPrice) {
            w.ExtNo = c.N;
            w.ExtTime = c.T;
            w.ExtPrice = c.H;
            w.Volume = add(w.Volume, c.V);
            w.PullVolume = 0;
            // This compares with the earlier reference close, so it must come before RefClose is
            // overwritten below. A higher high with a lower close moves the extreme and starts a
            // pullback on the same candle.
            if (c.C < w.RefClose) {
                startPullback(w, c.N, c.H, c.N, c.L);
                w.Resumed = 0;
            }
            w.StopPrice = c.L;
            w.RefClose = c.C;
            return WaveChange::Current;
        }
        if (c.C < w.RefClose) {
            // The pullback spans from the wave's extreme down to this candle's low. StopPrice and
            // RefClose stay as they were.
            startPullback(w, w.ExtNo, w.ExtPrice, c.N, c.L);
            w.Resumed = 0;
            w.Volume = add(w.Volume, c.V);
            w.PullVolume = 0;
            return WaveChange::Current;
        }
        if (c.C > w.RefClose) {
            w.StopPrice = c.L;
            w.RefClose = c.C;
            w.Volume = add(w.Volume, c.V);
            w.PullVolume = 0;
            return WaveChange::Current;
        }
        // An equal close without a new high changes nothing, and the candle's volume is not
        // counted.
        return WaveChange::None;
    }

    // In a pullback the two bounds decide. The upper one is tested first, so a candle that passes
    // both counts as a break upwards.
    if (c.H > w.PullHigh) {
        if (c.bullish()) {
            clearPullback(w);
            w.ExtNo = c.N;
            w.ExtTime = c.T;
            w.ExtPrice = c.H;
            w.StopPrice = c.L;
            w.RefClose = c.C;
            w.Resumed = 1;
            // The volume gathered during the pullback joins the wave: 500 in the wave, 120 in the
            // pullback and 80 in this candle give 700. The cast makes the inner sum 64-bit.
            w.Volume = add(w.Volume, static_cast<std::int64_t>(w.PullVolume) + c.V);
            w.PullVolume = 0;
        } else {
            // A candle that passes the upper bound without closing above its open moves the
            // extreme and that bound, but the wave remains in its pullback.
            w.ExtNo = c.N;
            w.ExtTime = c.T;
            w.ExtPrice = c.H;
            w.PullHighNo = c.N;
            w.PullHigh = c.H;
            w.Volume = add(w.Volume, static_cast<std::int64_t>(w.PullVolume) + c.V);
        }
        return WaveChange::Current;
    }
    if (c.L < w.PullLow) {
        if (c.bearish()) {
            // A bearish break of the lower bound ends the wave. The opposite wave starts at the
            // pullback's upper bound and takes over the pullback's volume, since those candles
            // already belonged to the move down.
            opened = opposite(w.PullHighNo, w.ExtTime, w.PullHigh, c, add(w.PullVolume, c.V));
            return WaveChange::New;
        }
        // Without a bearish close the pullback only deepens, and the next break must pass this
        // lower low.
        w.PullLowNo = c.N;
        w.PullLow = c.L;
        w.PullVolume = add(w.PullVolume, c.V);
        return WaveChange::Current;
    }
    w.PullVolume = add(w.PullVolume, c.V);
    return WaveChange::Current;
}

// The caller passes only candles whose open and close differ; an equal pair would fall into the
// down branch. Start and extreme lie on the same candle.
WavePoint firstWave(const Candle& c) {
    WavePoint w;
    w.StartNo = w.ExtNo = c.N;
    w.StartTime = w.ExtTime = c.T;
    w.RefClose = c.C;
    w.Volume = c.V;
    if (c.bullish()) {
        w.Dir = kUp;
        w.StartPrice = c.L;
        w.ExtPrice = c.H;
        w.StopPrice = c.L;
    } else {
        w.Dir = kDown;
        w.StartPrice = c.H;
        w.ExtPrice = c.L;
        w.StopPrice = c.H;
    }
    return w;
}

void waveStep(std::vector<WavePoint>& waves, const Candle& c) {
    keepElementZero(waves);
    if (waves.size() == 1) {
        if (c.bullish() || c.bearish()) waves.push_back(firstWave(c));
        return;
    }
    // Work is done on a copy, so when a new wave opens the finished one stays in the list as the
    // previous candle left it.
    const WavePoint current = waves.back();
    const bool down = current.Dir == kDown;
    WavePoint w = down ? mirrored(current) : current;
    WavePoint opened;
    const WaveChange change = upWaveStep(w, down ? mirrored(c) : c, opened);
    if (change == WaveChange::Current) {
        waves.back() = down ? mirrored(w) : w;
    } else if (change == WaveChange::New) {
        // The rules built this wave as a down wave in mirrored prices. Mirroring makes its prices
        // real again, but the direction has to be set by hand.
        if (down) {
            opened = mirrored(opened);
            opened.Dir = kUp;
        }
        waves.push_back(opened);
    }
}

void setExtreme(TrendLeg& leg, const WavePoint& w) {
    leg.ExtNo = w.ExtNo;
    leg.ExtTime = w.ExtTime;
    leg.ExtPrice = w.ExtPrice;
}

void clearLegPullback(TrendLeg& leg) {
    leg.PullbackNo = 0;
    leg.PullbackTime = 0;
    leg.PullbackPrice = 0;
}

// Follows the trend from the last wave's direction and extreme; v is the volume of the bar just
// completed. It also runs when the wave did not change, and volume that moves neither the leg nor
// its pullback waits in PendingVolume until one of them moves.
void trendStep(std::vector<TrendLeg>& trends, const std::vector<WavePoint>& waves, std::int32_t v) {
    keepElementZero(trends);
    if (waves.size() <= 1) return;
    const WavePoint& w = waves.back();

    if (trends.size() == 1) {
        TrendLeg leg;
        leg.Dir = w.Dir;
        leg.LegNo = 1;
        leg.TrendStartNo = leg.LegStartNo = w.StartNo;
        leg.TrendStartTime = leg.LegStartTime = w.StartTime;
        leg.TrendStartPrice = leg.LegStartPrice = w.StartPrice;
        setExtreme(leg, w);
        leg.Volume = v;
        trends.push_back(leg);
        return;
    }

    // This refers into the list, and a push_back may move the elements, so each branch that
    // appends returns without touching leg again.
    TrendLeg& leg = trends.back();
    const bool up = leg.Dir == kUp;
    // Beyond in the trend's direction, and against it.
    const auto beyond = [up](double a, double b) { return up ? a > b : a < b; };
    const auto against = [up](double a, double b) { return up ? a < b : a > b; };
    const bool withTrend = w.Dir == leg.Dir;

    if (withTrend) {
        // An extreme equal to the leg's own does not count as further progress.
        if (!beyond(w.ExtPrice, leg.ExtPrice)) {
            leg.PendingVolume = add(leg.PendingVolume, v);
            return;
        }
        // A new extreme: the next leg after a pullback, else the leg reaches further.
        const std::int32_t volume = add(leg.PendingVolume, v);
        // A PullbackPrice of 0 means the leg has had no pullback. For an up leg from 100 to 110
        // with a pullback to 105, a wave reaching 112 adds a leg from 105 to 112 with the next
        // LegNo. The trend's start fields carry over with the copy.
        if (leg.PullbackPrice != 0) {
            TrendLeg next = leg;
            next.LegNo = leg.LegNo + 1;
            next.LegStartNo = leg.PullbackNo;
            next.LegStartTime = leg.PullbackTime;
            next.LegStartPrice = leg.PullbackPrice;
            setExtreme(next, w);
            clearLegPullback(next);
            next.Volume = volume;
            next.PullbackVolume = 0;
            next.PendingVolume = 0;
            trends.push_back(next);
        } else {
            setExtreme(leg, w);
            leg.Volume = add(leg.Volume, volume);
            leg.PullbackVolume = 0;
            leg.PendingVolume = 0;
        }
        return;
    }

    // The limit is the start of the current leg, not of the trend. After the leg from 105 to 112,
    // a down wave to 104 turns the trend, and leg 1 of the down trend starts at 112.
    if (against(w.ExtPrice, leg.LegStartPrice)) {
        // The trend turns: a new trend from the old leg's extreme.
        TrendLeg next;
        next.Dir = w.Dir;
        next.LegNo = 1;
        next.TrendStartNo = next.LegStartNo = leg.ExtNo;
        next.TrendStartTime = next.LegStartTime = leg.ExtTime;
        next.TrendStartPrice = next.LegStartPrice = leg.ExtPrice;
        setExtreme(next, w);
        next.Volume = add(static_cast<std::int64_t>(leg.PendingVolume) + leg.PullbackVolume, v);
        trends.push_back(next);
        return;
    }
    // Only the first or a deeper pullback is recorded, so the next leg starts from the deepest
    // point. The volume that was waiting moves into the pullback with it.
    if (leg.PullbackPrice == 0 || against(w.ExtPrice, leg.PullbackPrice)) {
        leg.PullbackNo = w.ExtNo;
        leg.PullbackTime = w.ExtTime;
        leg.PullbackPrice = w.ExtPrice;
        leg.PullbackVolume = add(leg.PullbackVolume, static_cast<std::int64_t>(leg.PendingVolume) + v);
        leg.PendingVolume = 0;
        return;
    }
    leg.PendingVolume = add(leg.PendingVolume, v);
}

TimeframeBar barOf(std::int32_t timeframe, const DataPointInput& c, bool complete) {
    TimeframeBar b;
    b.Timeframe = timeframe;
    b.Open = c.Open;
    b.High = c.High;
    b.Low = c.Low;
    b.Close = c.Close;
    b.Volume = c.Volume;
    b.BarNo = c.BarNo;
    b.BarTime = c.BarTime;
    b.Complete = complete;
    return b;
}

void updateTimeframeBars(std::vector<TimeframeBar>& bars, const DataPointInput& c) {
    // Fewer than four elements means the lists were just reset or never made, so the groups start
    // afresh at this candle. Its one-candle bar is already complete.
    if (c.BarNo == c.FirstBarNo || bars.size() < 4) {
        bars.assign(4, TimeframeBar{});
        bars[1] = barOf(1, c, true);
        bars[2] = barOf(2, c, false);
        bars[3] = barOf(3, c, false);
        return;
    }
    // Counts candles from 1 at the first one fed. With FirstBarNo 1, candle 5 gives 5 % 5 = 0 and
    // completes the group, and candle 6 gives 1 and opens the next.
    const std::int64_t k = static_cast<std::int64_t>(c.BarNo) - c.FirstBarNo + 1;
    bars[1] = barOf(1, c, true);
    const std::int64_t sizes[] = {0, 1, 5, 15};
    for (int t = 2; t <= 3; ++t) {
        TimeframeBar& b = bars[static_cast<std::size_t>(t)];
        const std::int64_t position = k % sizes[t];
        // A group carries the number and time of its latest candle, so waves built from it point
        // at the candle that completed it.
        b.BarNo = c.BarNo;
        b.BarTime = c.BarTime;
        if (position == 1) {
            b.Open = c.Open;
            b.High = c.High;
            b.Low = c.Low;
            b.Close = c.Close;
            b.Volume = c.Volume;
        } else {
            b.Volume = add(b.Volume, c.Volume);
            b.Close = c.Close;
            if (c.High > b.High) b.High = c.High;
            if (c.Low < b.Low) b.Low = c.Low;
        }
        b.Complete = position == 0;
    }
}

}  // namespace

void ResetDataPoints(QuoteStore& store, std::int32_t symbol) {
    DataPointsRecord& r = recordOf(store, symbol);
    // Cutting this list to one element makes the next candle start new groups, whatever its BarNo.
    r.TimeframeBars.assign(1, TimeframeBar{});
    for (std::vector<WavePoint>* waves : {&r.Waves1, &r.Waves5, &r.Waves15}) waves->assign(1, WavePoint{});
    for (std::vector<TrendLeg>* trends : {&r.Trends1, &r.Trends5, &r.Trends15}) trends->assign(1, TrendLeg{});
}

void UpdateDataPoints(QuoteStore& store, std::int32_t symbol, const DataPointInput& candle) {
    DataPointsRecord& r = recordOf(store, symbol);
    // This must come first: it guarantees the four elements indexed below and sets the Complete
    // marks.
    updateTimeframeBars(r.TimeframeBars, candle);
    std::vector<WavePoint>* waves[] = {nullptr, &r.Waves1, &r.Waves5, &r.Waves15};
    std::vector<TrendLeg>* trends[] = {nullptr, &r.Trends1, &r.Trends5, &r.Trends15};
    for (int t = 1; t <= 3; ++t) {
        const TimeframeBar& b = r.TimeframeBars[static_cast<std::size_t>(t)];
        // An unfinished group is skipped, so the 5-candle lists move only at every fifth candle
        // and the 15-candle lists at every fifteenth.
        if (!b.Complete) continue;
        const Candle c{b.Open, b.High, b.Low, b.Close, b.Volume, b.BarNo, b.BarTime};
        // The wave step has to run before the trend step, which reads the wave it has just
        // written.
        waveStep(*waves[t], c);
        trendStep(*trends[t], *waves[t], b.Volume);
    }
}

void FeedCandleList(QuoteStore& store, std::int32_t symbol) {
    ResetDataPoints(store, symbol);
    const BarList* list = store.BarsAt(symbol);
    // Element 0 of the candle list is skipped, and a symbol without a list is left freshly reset.
    for (std::size_t i = 1; list && i < list->Bars.size(); ++i) {
        const TickBar& bar = list->Bars[i];
        DataPointInput input;
        input.Open = bar.Open;
        input.High = bar.High;
        input.Low = bar.Low;
        input.Close = bar.Close;
        input.Volume = bar.Volume;
        input.BarNo = static_cast<std::int32_t>(i);
        input.FirstBarNo = 1;
        input.BarTime = bar.BarTime;
        UpdateDataPoints(store, symbol, input);
    }
}

}  // namespace zentor::MdlStockDataPoints
