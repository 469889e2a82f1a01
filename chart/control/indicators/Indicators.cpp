#include "chart/control/indicators/Indicators.h"

#include "platform/Basic.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>

namespace zentor::chart {

namespace {

// Empty records inside a series (a record appended to some series only) empty the results of
// every window that holds them; the recursive averages skip them and carry on from their last
// value, so one gap does not wipe out the rest of the chart.
//
// Every study runs as one pass over its records: the building blocks below take one value at a
// time and give the value of the record at once, so a study chains them instead of filling whole
// series between steps. Their windows live in ring buffers held inside them (on the stack for the usual
// periods), so a recompute allocates nothing. Studies on rolling sums whose inputs have no gap take
// their records in runs instead (inRuns below), still without allocating.

std::size_t commonLength(std::initializer_list<SeriesView> inputs) {
    std::size_t length = std::numeric_limits<std::size_t>::max();
    for (SeriesView input : inputs) length = std::min(length, input.size());
    return length;
}

void fillEmpty(SeriesOut out, std::size_t from = 0) {
    if (from < out.size()) std::fill(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), kEmptyValue);
}

Series emptySeries(std::size_t count) { return Series(count, kEmptyValue); }

// The blocks' per-record steps are small and run once per record per block: they are always
// inlined into the study's loop.
#define ZENTOR_HOT [[gnu::always_inline]] inline

// The last `capacity` values pushed, oldest first by index 0. The storage sits inside the object
// for windows up to kInline values and on the heap beyond.
class Window {
public:
    static constexpr std::size_t kInline = 64;

    explicit Window(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {
        if (capacity_ > kInline) heap_ = std::make_unique<double[]>(capacity_);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Puts `x` in and returns the value it pushes out (meaningful once the window is full).
    ZENTOR_HOT double push(double x) {
        double* data = heap_ ? heap_.get() : inline_.data();
        const double old = data[next_];
        data[next_] = x;
        if (++next_ == capacity_) next_ = 0;
        return old;
    }
    // Calls f on every value from the oldest to the newest (the window must be full).
    template <typename F>
    ZENTOR_HOT void forEach(F f) const {
        const double* data = heap_ ? heap_.get() : inline_.data();
        for (std::size_t k = next_; k < capacity_; ++k) f(data[k]);
        for (std::size_t k = 0; k < next_; ++k) f(data[k]);
    }

private:
    std::size_t capacity_;
    std::size_t next_ = 0;
    std::array<double, kInline> inline_{};
    std::unique_ptr<double[]> heap_;
};

// What the rolling sums keep: their window, how far it has filled since the first value that is
// not empty, the records since the sums were last rebuilt, the empty values in it and the plain sum.
class RollingState {
protected:
    explicit RollingState(int periods) : p_(periods < 1 ? 0 : static_cast<std::size_t>(periods)), window_(p_) {}

    std::size_t p_;
    Window window_;
    bool started_ = false;
    std::size_t seen_ = 0;
    std::size_t sinceRebuild_ = 0;
    std::size_t gaps_ = 0;
    double sum_ = 0;
};

// The sum of the last `periods` values, counted from the first value that is not empty; empty
// until a full window and while an empty value lies in it. The running sum is rebuilt from the
// window once every `periods` records, so rounding drift on a long chart stays that of one window
// at O(1) amortised cost.
class RollingSum : RollingState {
public:
    explicit RollingSum(int periods) : RollingState(periods) {}

    ZENTOR_HOT double push(double x) {
        if (p_ == 0) return kEmptyValue;
        if (!started_) {
            if (isEmptyValue(x)) return kEmptyValue;
            started_ = true;
        }
        if (seen_ < p_) {
            window_.push(x);
            add(x, 1);
            return ++seen_ == p_ && gaps_ == 0 ? sum_ : kEmptyValue;
        }
        const double old = window_.push(x);
        if (++sinceRebuild_ == p_) {
            rebuild();
        } else {
            add(x, 1);
            add(old, -1);
        }
        return gaps_ == 0 ? sum_ : kEmptyValue;
    }
    // The values of the window from the oldest on (once it is full).
    template <typename F>
    void forEach(F f) const {
        window_.forEach(f);
    }

private:
    ZENTOR_HOT void rebuild() {
        sinceRebuild_ = 0;
        sum_ = 0;
        gaps_ = 0;
        window_.forEach([this](double v) { add(v, 1); });
    }
    ZENTOR_HOT void add(double x, int sign) {
        if (isEmptyValue(x))
            gaps_ = sign > 0 ? gaps_ + 1 : gaps_ - 1;
        else
            sum_ += sign * x;
    }
};

// The simple average of the last `periods` values.
class RollingAverage {
public:
    explicit RollingAverage(int periods) : sum_(periods), periods_(periods) {}
    ZENTOR_HOT double push(double x) { return sum_.push(x) / periods_; }

private:
    RollingSum sum_;
    int periods_;
};

// The plain sum and the weighted sum (weights 1 to `periods`, the newest the heaviest) of the last
// `periods` values. Sliding the window by one lowers every weight by one, so the weighted sum
// loses the old plain sum and gains `periods` times the newest value. Rebuilt like RollingSum.
class RollingWeightedSums : RollingState {
public:
    explicit RollingWeightedSums(int periods) : RollingState(periods) {}

    // False while the sums are empty.
    ZENTOR_HOT bool push(double x) {
        if (p_ == 0) return false;
        if (!started_) {
            if (isEmptyValue(x)) return false;
            started_ = true;
        }
        const double old = window_.push(x);
        if (seen_ < p_) {
            if (++seen_ < p_) return false;
            rebuild();
            return gaps_ == 0;
        }
        if (++sinceRebuild_ == p_) {
            sinceRebuild_ = 0;
            rebuild();
        } else {
            weighted_ += static_cast<double>(p_) * valueOf(x) - sum_;
            sum_ += valueOf(x) - valueOf(old);
            if (isEmptyValue(x)) ++gaps_;
            if (isEmptyValue(old)) --gaps_;
        }
        return gaps_ == 0;
    }
    double plain() const { return sum_; }
    double weighted() const { return weighted_; }

private:
    static double valueOf(double x) { return isEmptyValue(x) ? 0.0 : x; }
    ZENTOR_HOT void rebuild() {
        sum_ = 0;
        weighted_ = 0;
        gaps_ = 0;
        std::size_t k = 0;
        window_.forEach([&](double v) {
            if (isEmptyValue(v)) ++gaps_;
            sum_ += valueOf(v);
            weighted_ += static_cast<double>(++k) * valueOf(v);
        });
    }

    double weighted_ = 0;
};

// The highest (or lowest) of the last `periods` values of a series, counted from its first value
// that is not empty; empty until a full window and while an empty value lies in it. The extreme and
// its record are kept; only when that record leaves the window is the window searched again, which
// on prices happens seldom enough that a record costs a comparison, with no branch the processor
// cannot foresee and no storage of its own.
template <bool Highest>
class RollingExtreme {
public:
    RollingExtreme(SeriesView values, int periods)
        : values_(values), p_(periods < 1 ? 0 : static_cast<std::size_t>(periods)) {}

    // The value at record i; records are taken in order from 0.
    ZENTOR_HOT double at(std::size_t i) {
        if (p_ == 0) return kEmptyValue;
        const double x = values_[i];
        if (!started_) {
            if (isEmptyValue(x)) return kEmptyValue;
            started_ = true;
            start_ = i;
        }
        if (isEmptyValue(x)) {
            sawGap_ = true;
            lastGap_ = i;
            if (found_ && bestRecord_ + p_ <= i) search(i);
        } else if (!found_ || bestRecord_ + p_ <= i) {
            search(i);
        } else if (Highest ? x >= best_ : x <= best_) {
            best_ = x;
            bestRecord_ = i;
        }
        const bool full = i + 1 >= start_ + p_;
        const bool gapInWindow = sawGap_ && lastGap_ + p_ > i;
        return full && !gapInWindow && found_ ? best_ : kEmptyValue;
    }

private:
    [[gnu::noinline]] void search(std::size_t i) {
        found_ = false;
        const std::size_t from = i + 1 >= start_ + p_ ? i + 1 - p_ : start_;
        for (std::size_t j = from; j <= i; ++j) {
            const double v = values_[j];
            if (isEmptyValue(v)) continue;
            if (!found_ || (Highest ? v >= best_ : v <= best_)) {
                best_ = v;
                bestRecord_ = j;
                found_ = true;
            }
        }
    }

    SeriesView values_;
    std::size_t p_;
    std::size_t start_ = 0;
    std::size_t lastGap_ = 0;
    std::size_t bestRecord_ = 0;
    double best_ = 0;
    bool found_ = false;
    bool sawGap_ = false;
    bool started_ = false;
};

// The highest and the lowest of the last p records of `high` and `low`, which start together at
// record `start` with no gap up to n: given to f(i, highest, lowest) for every record i from
// start + p - 1 on. The same values RollingExtreme gives, ties included (among equal values the
// latest record's, which matters only for zeros of either sign), found without a branch per record:
// the records fall into blocks of p from `start`, and the window of a record is the tail of the
// block before (its extremes kept from a backward pass over that block) and the head of its own
// block (extremes carried forward). Three comparisons per record and per side, whatever the prices
// do, where keeping the extreme's record searched the window again each time it left.
template <typename F>
void gapFreeRanges(SeriesView high, SeriesView low, std::size_t start, std::size_t n, std::size_t p, const F& f) {
    if (n < start + p) return;
    constexpr std::size_t kInline = 64;
    std::array<double, 2 * kInline> inlineTails;
    std::unique_ptr<double[]> heapTails;
    if (p > kInline) heapTails = std::make_unique<double[]>(2 * p);
    // tailHigh[m], tailLow[m]: the extremes of the block before from its m-th record to its end.
    double* tailHigh = heapTails ? heapTails.get() : inlineTails.data();
    double* tailLow = tailHigh + p;
    const double* hi = high.data();
    const double* lo = low.data();
    // Later records win ties: `a > b ? a : b` keeps b, the later, when they are equal.
    const auto higher = [](double earlier, double later) { return earlier > later ? earlier : later; };
    const auto lower = [](double earlier, double later) { return earlier < later ? earlier : later; };
    // The first block gives only its last record's window, the block itself.
    double headHigh = hi[start];
    double headLow = lo[start];
    for (std::size_t i = start + 1; i < start + p; ++i) {
        headHigh = higher(headHigh, hi[i]);
        headLow = lower(headLow, lo[i]);
    }
    f(start + p - 1, headHigh, headLow);
    for (std::size_t block = start + p; block < n; block += p) {
        const std::size_t before = block - p;
        tailHigh[p - 1] = hi[before + p - 1];
        tailLow[p - 1] = lo[before + p - 1];
        for (std::size_t m = p - 1; m-- > 0;) {
            tailHigh[m] = higher(hi[before + m], tailHigh[m + 1]);
            tailLow[m] = lower(lo[before + m], tailLow[m + 1]);
        }
        const std::size_t count = std::min(p, n - block);
        // Record block + m (m < p - 1): the block before from its (m + 1)-th record on, then this
        // block up to m. The block's last record has the block alone.
        const std::size_t mixed = std::min(count, p - 1);
        headHigh = hi[block];
        headLow = lo[block];
        std::size_t m = 0;
        while (m < mixed) {
            f(block + m, higher(tailHigh[m + 1], headHigh), lower(tailLow[m + 1], headLow));
            if (++m == count) break;
            headHigh = higher(headHigh, hi[block + m]);
            headLow = lower(headLow, lo[block + m]);
        }
        if (m < count) f(block + m, headHigh, headLow);
    }
}

// A distance within a range as a fraction of the range, one half when the range is empty:
// ratioOrNeutral for values that are not empty.
ZENTOR_HOT double fractionOfRange(double distance, double range) { return range == 0 ? 0.5 : distance / range; }

// An exponential-type average: seeded with the simple average of the first `periods` values, then
// moved by `factor` of the distance to each new value. Empty records stay empty and are skipped.
class RecursiveAverage {
public:
    RecursiveAverage(int periods, double factor) : periods_(periods), factor_(factor) {}

    ZENTOR_HOT double push(double x) {
        if (periods_ < 1 || isEmptyValue(x)) return kEmptyValue;
        if (seen_ < periods_) {
            average_ += x;
            if (++seen_ < periods_) return kEmptyValue;
            average_ /= periods_;
        } else {
            average_ += factor_ * (x - average_);
        }
        return average_;
    }

private:
    int periods_;
    double factor_;
    int seen_ = 0;
    double average_ = 0;
};

RecursiveAverage exponentialAverage(int periods) { return {periods, 2.0 / (periods + 1.0)}; }

// Wilder's smoothing: an exponential-type average with factor 1 / periods.
RecursiveAverage wilderAverage(int periods) { return {periods, periods < 1 ? 0.0 : 1.0 / periods}; }

// The sign of a difference of prices, +1, -1 or 0, where `magnitude` is the sum of the sizes of
// the prices it was worked out from. Prices are decimal (to the paisa, or four places on currency
// contracts), which a double holds only to half a unit in its last place, and each addition rounds
// again: two sums of prices that are equal to the paisa can come out some units in the last place
// apart (19675.30 + 19674.35 + 19674.35 and 19675.15 + 19673.80 + 19675.05 differ by 7e-12). Each
// price and each addition is off by at most half a unit in the last place of the magnitude, so
// such a difference stays within 2 epsilon of it (twice that is allowed here); a real move of a
// decimal price (1e-4 at the least) is many orders of magnitude above that for any price a chart
// holds. Rounding to a fixed number of decimals instead would need to know the prices' decimals,
// which a study is not told (and would lose the fourth decimal of a currency contract).
constexpr double kMoveRounding = 4 * std::numeric_limits<double>::epsilon();
inline int directionOf(double difference, double magnitude) {
    const double rounding = kMoveRounding * magnitude;
    return difference > rounding ? 1 : (difference < -rounding ? -1 : 0);
}

// The value at the previous record, empty at record 0.
double previous(SeriesView values, std::size_t i) { return i == 0 ? kEmptyValue : values[i - 1]; }

// The ends of the true range: the prior close stretches the record's range when it lies outside.
double trueHigh(double high, double priorClose) {
    return isEmptyValue(priorClose) ? kEmptyValue : std::max(high, priorClose);
}
double trueLow(double low, double priorClose) {
    return isEmptyValue(priorClose) ? kEmptyValue : std::min(low, priorClose);
}
double trueRange(SeriesView high, SeriesView low, SeriesView close, std::size_t i) {
    return trueHigh(high[i], previous(close, i)) - trueLow(low[i], previous(close, i));
}

double ratioOrNeutral(double numerator, double denominator, double neutral) {
    if (isEmptyValue(numerator) || isEmptyValue(denominator)) return kEmptyValue;
    return denominator == 0 ? neutral : numerator / denominator;
}

// The most that rounding leaves in a running sum over `periods` records of terms no larger than
// `scale`: every term added and later taken out rounds the sum, which is rebuilt from its window
// every `periods` records. A window that held movement and went flat leaves such a remainder where
// the sum is 0; a sum within it stands for 0. Genuine sums of prices (a tick at least) lie many
// orders of magnitude above it.
double roundingOf(double scale, int periods) {
    const double p = periods;
    return std::abs(scale) * 4 * p * p * std::numeric_limits<double>::epsilon();
}

// ratioOrNeutral for a denominator that is a running sum of terms no larger than `scale`.
double ratioOrNeutral(double numerator, double denominator, double neutral, double scale, int periods) {
    if (isEmptyValue(numerator) || isEmptyValue(denominator)) return kEmptyValue;
    return std::abs(denominator) <= roundingOf(scale, periods) ? neutral : numerator / denominator;
}

// The records a study writes: those of its inputs that its output holds.
std::size_t writable(std::size_t inputs, SeriesOut out) { return std::min(inputs, out.size()); }

// The index of the first value that is not empty among the first n (n when there is none).
std::size_t firstValue(SeriesView values, std::size_t n) {
    return static_cast<std::size_t>(std::find_if(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n),
                                                 [](double v) { return !isEmptyValue(v); }) -
                                    values.begin());
}

// Two records side by side in one register, which the processor compares, adds, multiplies or
// divides in one instruction, each rounded as on its own.
using RecordPair = double __attribute__((vector_size(2 * sizeof(double))));

// Whether values[from, to) holds no empty value: the values are compared two at a time and the
// answers gathered without a branch per value, which would slow the scan.
ZENTOR_HOT bool noGapIn(const double* values, std::size_t from, std::size_t to) {
    using Answers = std::int64_t __attribute__((vector_size(2 * sizeof(std::int64_t))));
    Answers gaps = {0, 0};
    std::size_t i = from;
    for (; i + 2 <= to; i += 2) {
        RecordPair pair;
        __builtin_memcpy(&pair, values + i, sizeof pair);
        gaps |= pair != pair;  // true for an empty value (NaN) alone
    }
    const bool lastIsGap = i < to && isEmptyValue(values[i]);
    return (gaps[0] | gaps[1]) == 0 && !lastIsGap;
}

// Whether values[from..n) holds no empty value: the studies then take a path without the gap
// bookkeeping, doing the same arithmetic in the same order, so the results are the same.
bool noGapFrom(SeriesView values, std::size_t from, std::size_t n) { return noGapIn(values.data(), from, n); }

// Whether every input starts at record `start` and holds no empty value from there up to n.
bool startTogetherWithoutGaps(std::initializer_list<SeriesView> inputs, std::size_t start, std::size_t n) {
    return std::all_of(inputs.begin(), inputs.end(),
                       [&](SeriesView s) { return firstValue(s, n) == start && noGapFrom(s, start, n); });
}

// Studies whose running sums are rebuilt from their window every p records (as RollingSum does)
// fall into runs of p records that owe nothing to the run before: a run opens with the plain sums
// of its window and then steps record by record. Each run is one chain of dependent additions, as
// slow as the latency of an addition; four runs side by side keep the processor busy with the
// other three while one waits. The results are the same to the last bit: each run does the same
// additions in the same order.
//
// A Run gives its State<Value> (value-initialised), open(records, state, i, j) for the j-th record
// i of the window a run opens with, step(records, state, i) for each further record and
// emit(records, i, state) for every record from first + p - 1 on; `records` reads and writes the
// records of a lane (OneRun or TwoRuns below). The records [first, n) must hold no gap.
//
// A Run whose kPaired is true also takes its runs two to a lane, each lane's values in a
// RecordPair: the processor then adds, multiplies and divides the two runs' values at once, each
// rounded as on its own, so the results are still the same to the last bit. It pays where a run
// is bound by how many additions and divisions the processor can start, not by their latency:
// the simple and weighted averages and the Bollinger bands, each with a division per record.

// The records of a lane that holds one run: values and sums are plain doubles.
struct OneRun {
    using Value = double;
    static constexpr std::size_t kRuns = 1;
    ZENTOR_HOT double of(const double* values, std::size_t i) const { return values[i]; }
    ZENTOR_HOT void put(double* values, std::size_t i, double x) const { values[i] = x; }
};

// The records of a lane that holds two runs `spread` records apart: record i of the first run and
// record i + spread of the second side by side.
struct TwoRuns {
    using Value = RecordPair;
    static constexpr std::size_t kRuns = 2;
    std::size_t spread;
    ZENTOR_HOT RecordPair of(const double* values, std::size_t i) const {
        return RecordPair{values[i], values[i + spread]};
    }
    ZENTOR_HOT void put(double* values, std::size_t i, RecordPair x) const {
        values[i] = x[0];
        values[i + spread] = x[1];
    }
};

template <std::size_t Lanes, typename Run, typename Records>
ZENTOR_HOT void runLanes(const Run& run, const Records& records, std::size_t firstRecord, std::size_t p,
                         std::size_t length) {
    typename Run::template State<typename Records::Value> states[Lanes] = {};
    const std::size_t laneSpan = Records::kRuns * p;
    for (std::size_t j = 0; j < p; ++j) {
#pragma GCC unroll 4
        for (std::size_t l = 0; l < Lanes; ++l) run.open(records, states[l], firstRecord + l * laneSpan + 1 - p + j, j);
    }
#pragma GCC unroll 4
    for (std::size_t l = 0; l < Lanes; ++l) run.emit(records, firstRecord + l * laneSpan, states[l]);
    for (std::size_t m = 1; m < length; ++m) {
#pragma GCC unroll 4
        for (std::size_t l = 0; l < Lanes; ++l) {
            const std::size_t i = firstRecord + l * laneSpan + m;
            run.step(records, states[l], i);
            run.emit(records, i, states[l]);
        }
    }
}

// With `unchecked`, the runs also make sure that unchecked[first, n) holds no gap, a stretch at a
// time just before they read it, so that the values come from memory once rather than for a scan
// and again for the sums. At a gap they stop and give false: the caller then takes the general
// way, which writes every record again.
template <typename Run>
bool inRuns(const Run& run, std::size_t first, std::size_t n, std::size_t p, const double* unchecked = nullptr) {
    std::size_t checked = first;
    const auto noGapUpTo = [&](std::size_t to) {
        if (unchecked == nullptr) return true;
        const bool none = noGapIn(unchecked, checked, to);
        checked = to;
        return none;
    };
    if (p == 0 || n < first + p) return noGapUpTo(n);
    constexpr std::size_t kLanes = 4;
    std::size_t run0 = first + p - 1;  // the first record of the next run
    for (; run0 + kLanes * p <= n; run0 += kLanes * p) {
        if (!noGapUpTo(run0 + kLanes * p)) return false;
        if constexpr (Run::kPaired)
            runLanes<kLanes / 2>(run, TwoRuns{p}, run0, p, p);
        else
            runLanes<kLanes>(run, OneRun{}, run0, p, p);
    }
    if (!noGapUpTo(n)) return false;
    for (; run0 < n; run0 += p) runLanes<1>(run, OneRun{}, run0, p, std::min(p, n - run0));
    return true;
}

template <std::size_t K>
using Sums = std::array<double, K>;

// RollingSum's sums of K series at once, given to `emit(i, sums)`. `value(i)` gives the K values of
// record i; it is asked again for a value leaving the window, which must come out the same.
template <std::size_t K, typename Value, typename Emit>
struct SumsRun {
    template <typename>
    using State = Sums<K>;
    static constexpr bool kPaired = false;
    Value value;
    Emit emitTo;
    std::size_t p;
    ZENTOR_HOT void open(const OneRun&, State<double>& sums, std::size_t i, std::size_t) const {
        const Sums<K> x = value(i);
#pragma GCC unroll 4
        for (std::size_t k = 0; k < K; ++k) sums[k] += x[k];
    }
    ZENTOR_HOT void step(const OneRun&, State<double>& sums, std::size_t i) const {
        const Sums<K> x = value(i);
        const Sums<K> old = value(i - p);
#pragma GCC unroll 4
        for (std::size_t k = 0; k < K; ++k) {
            sums[k] += x[k];
            sums[k] -= old[k];
        }
    }
    ZENTOR_HOT void emit(const OneRun&, std::size_t i, const State<double>& sums) const { emitTo(i, sums); }
};

template <std::size_t K, typename Value, typename Emit>
void gapFreeSums(const Value& value, const Emit& emit, std::size_t first, std::size_t n, std::size_t p) {
    inRuns(SumsRun<K, Value, Emit>{value, emit, p}, first, n, p);
}

// A ring of K sums a record for a stretch of records and the windows still read behind it: at
// least `places` places, a power of two, so that record i sits at i & mask; on the stack while
// small.
template <std::size_t K>
struct StretchRing {
    static constexpr std::size_t kInline = 2048;
    explicit StretchRing(std::size_t places) {
        std::size_t size = 1;
        while (size < places) size *= 2;
        if (size > kInline) heap = std::make_unique<Sums<K>[]>(size);
        data = heap ? heap.get() : inlineRing.data();
        mask = size - 1;
    }
    std::array<Sums<K>, kInline> inlineRing;
    std::unique_ptr<Sums<K>[]> heap;
    Sums<K>* data;
    std::size_t mask;
};

// An average of one series whose runs go two to a lane: each record's sum divided by `divisor`.
struct PairedAverageRun {
    static constexpr bool kPaired = true;
    const double* values;
    double* out;
    std::size_t p;
    double divisor;
};

// RollingAverage's arithmetic.
struct AverageRun : PairedAverageRun {
    template <typename V>
    using State = V;  // the sum
    template <typename Records>
    ZENTOR_HOT void open(const Records& records, typename Records::Value& sum, std::size_t i, std::size_t) const {
        sum += records.of(values, i);
    }
    template <typename Records>
    ZENTOR_HOT void step(const Records& records, typename Records::Value& sum, std::size_t i) const {
        sum += records.of(values, i);
        sum -= records.of(values, i - p);
    }
    template <typename Records>
    ZENTOR_HOT void emit(const Records& records, std::size_t i, typename Records::Value sum) const {
        records.put(out, i, sum / divisor);
    }
};

// RollingWeightedSums' arithmetic, divided by the total of the weights.
struct WeightedAverageRun : PairedAverageRun {
    template <typename V>
    using State = std::array<V, 2>;  // the plain sum, the weighted sum
    template <typename Records>
    ZENTOR_HOT void open(const Records& records, State<typename Records::Value>& sums, std::size_t i,
                         std::size_t j) const {
        const auto x = records.of(values, i);
        sums[0] += x;
        sums[1] += static_cast<double>(j + 1) * x;
    }
    template <typename Records>
    ZENTOR_HOT void step(const Records& records, State<typename Records::Value>& sums, std::size_t i) const {
        const auto x = records.of(values, i);
        sums[1] += static_cast<double>(p) * x - sums[0];
        sums[0] += x - records.of(values, i - p);
    }
    template <typename Records>
    ZENTOR_HOT void emit(const Records& records, std::size_t i,
                         const State<typename Records::Value>& sums) const {
        records.put(out, i, sums[1] / divisor);
    }
};

// The standard deviation from a variance that rounding may have left a little below 0.
ZENTOR_HOT double deviationOf(double variance) { return std::sqrt(std::max(0.0, variance)); }
ZENTOR_HOT RecordPair deviationOf(RecordPair variance) {
    return RecordPair{deviationOf(variance[0]), deviationOf(variance[1])};
}

// Bollinger bands: three RollingSums (the values, and the values about `origin` and their
// squares) and the bands from them.
struct BollingerRun {
    template <typename V>
    using State = std::array<V, 3>;
    static constexpr bool kPaired = true;
    const double* values;
    double origin;
    std::size_t p;
    double periods;
    double standardDeviations;
    double* mids;
    double* tops;
    double* bottoms;
    template <typename Records>
    ZENTOR_HOT State<typename Records::Value> termsOf(const Records& records, std::size_t i) const {
        const auto x = records.of(values, i);
        const auto shifted = x - origin;
        return {x, shifted, shifted * shifted};
    }
    template <typename Records>
    ZENTOR_HOT void open(const Records& records, State<typename Records::Value>& sums, std::size_t i,
                         std::size_t) const {
        const auto x = termsOf(records, i);
        for (std::size_t k = 0; k < 3; ++k) sums[k] += x[k];
    }
    template <typename Records>
    ZENTOR_HOT void step(const Records& records, State<typename Records::Value>& sums, std::size_t i) const {
        const auto x = termsOf(records, i);
        const auto old = termsOf(records, i - p);
        for (std::size_t k = 0; k < 3; ++k) {
            sums[k] += x[k];
            sums[k] -= old[k];
        }
    }
    template <typename Records>
    ZENTOR_HOT void emit(const Records& records, std::size_t i,
                         const State<typename Records::Value>& sums) const {
        const auto mid = sums[0] / periods;
        const auto mean = sums[1] / periods;
        const auto deviation = deviationOf(sums[2] / periods - mean * mean);
        records.put(mids, i, mid);
        records.put(tops, i, mid + standardDeviations * deviation);
        records.put(bottoms, i, mid - standardDeviations * deviation);
    }
};

// RollingAverage's values of `values`, which must hold no gap over [first, n), written to out
// from record first + p - 1 on (the records before are left as they are). With `checked`, whether the
// values hold no gap is found out on the way (see inRuns) and given back.
bool gapFreeAverage(const double* values, double* out, std::size_t first, std::size_t n, int periods,
                    bool checked = false) {
    const auto p = static_cast<std::size_t>(periods);
    return inRuns(AverageRun{{values, out, p, static_cast<double>(periods)}}, first, n, p,
                  checked ? values : nullptr);
}

}  // namespace

// ---------------------------------------------------------------- into the caller's storage

void simpleMovingAverage(SeriesView values, int periods, SeriesOut out) {
    const std::size_t n = writable(values.size(), out);
    const std::size_t start = firstValue(values, n);
    if (periods >= 1) {
        // While there is no gap after the first value: RollingSum's arithmetic, run by run,
        // straight from the input.
        const auto p = static_cast<std::size_t>(periods);
        std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(n, start + p - 1)), kEmptyValue);
        if (gapFreeAverage(values.data(), out.data(), start, n, periods, true)) {
            fillEmpty(out, n);
            return;
        }
    }
    RollingAverage average(periods);
    for (std::size_t i = 0; i < n; ++i) out[i] = average.push(values[i]);
    fillEmpty(out, n);
}

void exponentialMovingAverage(SeriesView values, int periods, SeriesOut out) {
    const std::size_t n = writable(values.size(), out);
    RecursiveAverage average = exponentialAverage(periods);
    for (std::size_t i = 0; i < n; ++i) out[i] = average.push(values[i]);
    fillEmpty(out, n);
}

void weightedMovingAverage(SeriesView values, int periods, SeriesOut out) {
    const std::size_t n = writable(values.size(), out);
    const double totalWeight = periods * (periods + 1.0) / 2.0;
    const std::size_t start = firstValue(values, n);
    if (periods >= 1) {
        // While there is no gap after the first value: RollingWeightedSums' arithmetic, run by
        // run, straight from the input.
        const auto p = static_cast<std::size_t>(periods);
        std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(n, start + p - 1)), kEmptyValue);
        if (inRuns(WeightedAverageRun{{values.data(), out.data(), p, totalWeight}}, start, n, p, values.data())) {
            fillEmpty(out, n);
            return;
        }
    }
    RollingWeightedSums sums(periods);
    for (std::size_t i = 0; i < n; ++i) out[i] = sums.push(values[i]) ? sums.weighted() / totalWeight : kEmptyValue;
    fillEmpty(out, n);
}

void timeSeriesMovingAverage(SeriesView values, int periods, SeriesOut out) {
    const std::size_t n = writable(values.size(), out);
    RollingWeightedSums sums(periods);
    // Least squares over x = 1..n: slope b = (n Sxy - Sx Sy) / (n Sxx - Sx^2), where the
    // denominator reduces to n^2 (n + 1)(n - 1) / 12; the line's value at x = n is
    // (Sy - b Sx) / n + b n.
    const double p = periods;
    const double sx = p * (p + 1) / 2;
    const double denominator = p * p * (p + 1) * (p - 1) / 12;
    for (std::size_t i = 0; i < n; ++i) {
        if (!sums.push(values[i])) {
            out[i] = kEmptyValue;
        } else if (periods == 1) {
            out[i] = sums.plain();
        } else {
            const double sy = sums.plain();
            const double slope = (p * sums.weighted() - sx * sy) / denominator;
            out[i] = (sy - slope * sx) / p + slope * p;
        }
    }
    fillEmpty(out, n);
}

void bollingerBands(SeriesView values, int periods, double standardDeviations, SeriesOut middle, SeriesOut top,
                    SeriesOut bottom) {
    const std::size_t n = std::min({values.size(), middle.size(), top.size(), bottom.size()});
    // Sums of squares are taken about the first value, not about 0, so prices far from 0 lose no
    // digits to cancellation.
    const auto first = std::find_if(values.begin(), values.end(), [](double v) { return !isEmptyValue(v); });
    const double origin = first != values.end() ? *first : 0.0;
    const std::size_t start = firstValue(values, n);
    if (periods >= 1) {
        // While there is no gap after the first value: the three RollingSums' arithmetic, run by
        // run, two runs to a lane.
        const auto p = static_cast<std::size_t>(periods);
        const auto warm = static_cast<std::ptrdiff_t>(std::min(n, start + p - 1));
        for (SeriesOut out : {middle, top, bottom}) std::fill(out.begin(), out.begin() + warm, kEmptyValue);
        if (inRuns(BollingerRun{values.data(), origin, p, static_cast<double>(periods), standardDeviations,
                                middle.data(), top.data(), bottom.data()},
                   start, n, p, values.data())) {
            fillEmpty(middle, n);
            fillEmpty(top, n);
            fillEmpty(bottom, n);
            return;
        }
    }
    RollingSum sum(periods), shiftedSum(periods), squareSum(periods);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = values[i];
        const double shifted = x - origin;
        const double mid = sum.push(x) / periods;
        const double s = shiftedSum.push(shifted);
        const double sq = squareSum.push(shifted * shifted);
        middle[i] = mid;
        if (isEmptyValue(mid)) {
            top[i] = bottom[i] = kEmptyValue;
            continue;
        }
        const double mean = s / periods;
        const double deviation = std::sqrt(std::max(0.0, sq / periods - mean * mean));
        top[i] = mid + standardDeviations * deviation;
        bottom[i] = mid - standardDeviations * deviation;
    }
    fillEmpty(middle, n);
    fillEmpty(top, n);
    fillEmpty(bottom, n);
}

void highLowBands(SeriesView values, int periods, double shiftPercent, SeriesOut middle, SeriesOut top,
                  SeriesOut bottom) {
    const std::size_t n = std::min({values.size(), middle.size(), top.size(), bottom.size()});
    // The triangular average is a simple average of a simple average, the two lengths adding up
    // to periods + 1.
    const int first = periods % 2 == 1 ? (periods + 1) / 2 : periods / 2;
    const int second = periods + 1 - first;
    const std::size_t start = firstValue(values, n);
    // While there is no gap after the first value: both RollingAverages' arithmetic, run by run.
    // The inner averages wait in `bottom` for the outer one, which writes the middle; the top and
    // the bottom follow from the middle at the end.
    if (periods >= 1 && gapFreeAverage(values.data(), bottom.data(), start, n, first, true)) {
        const auto p1 = static_cast<std::size_t>(first);
        const auto p2 = static_cast<std::size_t>(second);
        const std::size_t warm = std::min(n, start + p1 + p2 - 2);
        double* mids = middle.data();
        double* tops = top.data();
        double* inners = bottom.data();
        gapFreeAverage(inners, mids, start + p1 - 1, n, second);
        for (std::size_t i = warm; i < n; ++i) {
            tops[i] = mids[i] * (1 + shiftPercent / 100);
            inners[i] = mids[i] * (1 - shiftPercent / 100);
        }
        for (SeriesOut out : {middle, top, bottom}) {
            std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(warm), kEmptyValue);
            fillEmpty(out, n);
        }
        return;
    }
    RollingAverage inner(periods < 1 ? 0 : first);
    RollingAverage outer(periods < 1 ? 0 : second);
    for (std::size_t i = 0; i < n; ++i) {
        const double m = outer.push(inner.push(values[i]));
        middle[i] = m;
        top[i] = m * (1 + shiftPercent / 100);
        bottom[i] = m * (1 - shiftPercent / 100);
    }
    fillEmpty(middle, n);
    fillEmpty(top, n);
    fillEmpty(bottom, n);
}

void directionalMovement(SeriesView high, SeriesView low, SeriesView close, int periods, SeriesOut adx,
                         SeriesOut plusDi, SeriesOut minusDi) {
    const std::size_t n = std::min({commonLength({high, low, close}), adx.size(), plusDi.size(), minusDi.size()});
    // The ratio of Wilder sums equals the ratio of Wilder averages. True range and directional
    // movement exist from the second record on.
    RecursiveAverage range = wilderAverage(periods);
    RecursiveAverage plus = wilderAverage(periods);
    RecursiveAverage minus = wilderAverage(periods);
    RecursiveAverage average = wilderAverage(periods);
    for (std::size_t i = 0; i < n; ++i) {
        double plusDm = kEmptyValue;
        double minusDm = kEmptyValue;
        if (i > 0) {
            const double up = high[i] - high[i - 1];
            const double down = low[i - 1] - low[i];
            if (!isEmptyValue(up) && !isEmptyValue(down)) {
                // A high that rose as far as the low fell is no directional movement, also where
                // the two differences came out of the doubles a rounding apart.
                const int wider = directionOf(up - down, std::fabs(high[i]) + std::fabs(high[i - 1]) +
                                                             std::fabs(low[i - 1]) + std::fabs(low[i]));
                plusDm = wider > 0 && up > 0 ? up : 0.0;
                minusDm = wider < 0 && down > 0 ? down : 0.0;
            }
        }
        const double r = range.push(trueRange(high, low, close, i));
        const double pdi = 100 * ratioOrNeutral(plus.push(plusDm), r, 0);
        const double mdi = 100 * ratioOrNeutral(minus.push(minusDm), r, 0);
        plusDi[i] = pdi;
        minusDi[i] = mdi;
        adx[i] = average.push(100 * ratioOrNeutral(std::abs(pdi - mdi), pdi + mdi, 0));
    }
    fillEmpty(adx, n);
    fillEmpty(plusDi, n);
    fillEmpty(minusDi, n);
}

void macd(SeriesView values, int longPeriods, int shortPeriods, int signalPeriods, SeriesOut macdLine,
          SeriesOut signal, SeriesOut histogram) {
    std::size_t n = values.size();
    for (SeriesOut out : {macdLine, signal, histogram})
        if (!out.empty()) n = std::min(n, out.size());
    RecursiveAverage slow = exponentialAverage(longPeriods);
    RecursiveAverage fast = exponentialAverage(shortPeriods);
    RecursiveAverage average = exponentialAverage(signalPeriods);
    for (std::size_t i = 0; i < n; ++i) {
        const double s = slow.push(values[i]);
        const double m = fast.push(values[i]) - s;
        const double g = average.push(m);
        if (!macdLine.empty()) macdLine[i] = m;
        if (!signal.empty()) signal[i] = g;
        if (!histogram.empty()) histogram[i] = m - g;
    }
    fillEmpty(macdLine, n);
    fillEmpty(signal, n);
    fillEmpty(histogram, n);
}

void stochasticOscillator(SeriesView high, SeriesView low, SeriesView close, int kPeriods, int kSlowing,
                          int dPeriods, SeriesOut k, SeriesOut d) {
    const std::size_t n = std::min({commonLength({high, low, close}), k.size(), d.size()});
    RollingAverage slowed(kSlowing);
    RollingAverage average(dPeriods);
    const std::size_t start = firstValue(close, n);
    if (kPeriods >= 1 && kSlowing >= 1 && dPeriods >= 1 && start < n &&
        startTogetherWithoutGaps({high, low, close}, start, n)) {
        // All three inputs start together with no gap after, and so do %K before its slowing (from
        // record `first`) and after it: the rolling extremes and the two averages without the gap
        // bookkeeping, one after the other. %K before its slowing is kept in d until the slowed %K
        // in k is done; then d takes its average.
        const auto p = static_cast<std::size_t>(kPeriods);
        const std::size_t first = start + p - 1;
        const std::size_t firstK = first + static_cast<std::size_t>(kSlowing) - 1;
        const std::size_t firstD = firstK + static_cast<std::size_t>(dPeriods) - 1;
        std::fill(k.begin(), k.begin() + static_cast<std::ptrdiff_t>(std::min(n, firstK)), kEmptyValue);
        double* raw = d.data();
        const double* c = close.data();
        gapFreeRanges(high, low, start, n, p, [raw, c](std::size_t i, double hh, double ll) {
            raw[i] = 100 * fractionOfRange(c[i] - ll, hh - ll);
        });
        gapFreeAverage(raw, k.data(), first, n, kSlowing);
        std::fill(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(std::min(n, firstD)), kEmptyValue);
        gapFreeAverage(k.data(), d.data(), firstK, n, dPeriods);
        fillEmpty(k, n);
        fillEmpty(d, n);
        return;
    }
    RollingExtreme<true> highest(high, kPeriods);
    RollingExtreme<false> lowest(low, kPeriods);
    for (std::size_t i = 0; i < n; ++i) {
        const double hh = highest.at(i);
        const double ll = lowest.at(i);
        const double kv = slowed.push(100 * ratioOrNeutral(close[i] - ll, hh - ll, 0.5));
        k[i] = kv;
        d[i] = average.push(kv);
    }
    fillEmpty(k, n);
    fillEmpty(d, n);
}

void stochasticMomentumIndex(SeriesView high, SeriesView low, SeriesView close, int kPeriods, int kSmoothing,
                             int kDoubleSmoothing, int dPeriods, SeriesOut k, SeriesOut d) {
    const std::size_t n = std::min({commonLength({high, low, close}), k.size(), d.size()});
    RollingExtreme<true> highest(high, kPeriods);
    RollingExtreme<false> lowest(low, kPeriods);
    RecursiveAverage distance1 = exponentialAverage(kSmoothing);
    RecursiveAverage distance2 = exponentialAverage(kDoubleSmoothing);
    RecursiveAverage range1 = exponentialAverage(kSmoothing);
    RecursiveAverage range2 = exponentialAverage(kDoubleSmoothing);
    RecursiveAverage average = exponentialAverage(dPeriods);
    for (std::size_t i = 0; i < n; ++i) {
        const double hh = highest.at(i);
        const double ll = lowest.at(i);
        const double distance = distance2.push(distance1.push(close[i] - (hh + ll) / 2));
        const double range = range2.push(range1.push(hh - ll));
        const double kv = 100 * ratioOrNeutral(distance, range / 2, 0);
        k[i] = kv;
        d[i] = average.push(kv);
    }
    fillEmpty(k, n);
    fillEmpty(d, n);
}

void commodityChannelIndex(SeriesView high, SeriesView low, SeriesView close, int periods, SeriesOut out) {
    const std::size_t n = writable(commonLength({high, low, close}), out);
    RollingSum sum(periods);
    for (std::size_t i = 0; i < n; ++i) {
        const double typical = (high[i] + low[i] + close[i]) / 3;
        const double average = sum.push(typical) / periods;
        if (isEmptyValue(average)) {
            out[i] = kEmptyValue;
            continue;
        }
        // The mean deviation is about this record's average, so it cannot be slid along.
        double deviation = 0;
        sum.forEach([&](double v) { deviation += std::abs(v - average); });
        deviation /= periods;
        out[i] = deviation <= roundingOf(average, periods) ? 0 : ratioOrNeutral(typical - average, 0.015 * deviation, 0);
    }
    fillEmpty(out, n);
}

void momentum(SeriesView values, int periods, SeriesOut out) {
    const std::size_t n = writable(values.size(), out);
    const auto p = static_cast<std::size_t>(std::max(periods, 0));
    for (std::size_t i = 0; i < n; ++i) out[i] = periods < 1 || i < p ? kEmptyValue : values[i] - values[i - p];
    fillEmpty(out, n);
}

void rateOfChange(SeriesView values, int periods, SeriesOut out) {
    const std::size_t n = writable(values.size(), out);
    const auto p = static_cast<std::size_t>(std::max(periods, 0));
    for (std::size_t i = 0; i < n; ++i) {
        if (periods < 1 || i < p || values[i - p] == 0)
            out[i] = kEmptyValue;
        else
            out[i] = 100 * (values[i] - values[i - p]) / values[i - p];
    }
    fillEmpty(out, n);
}

namespace {

// A bar's high + low + close and the size its rounding is measured against.
struct PriceSum {
    double sum;
    double magnitude;
};
inline PriceSum priceSumOf(double high, double low, double close) {
    return {high + low + close, std::fabs(high) + std::fabs(low) + std::fabs(close)};
}

// `value` where `keep`, else 0, by a mask rather than a branch the processor would guess.
inline double keptIf(bool keep, double value) {
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) & (std::uint64_t{0} - keep));
}

// A record's share of the two money flows and whether it has one: the typical price rose or fell
// (beyond the rounding of directionOf: the typical prices are compared as the bars' sums of high,
// low and close, since a third of two equal sums only adds a rounding) and money changed hands.
// Written without a branch: on prices the direction changes from record to record, and a branch
// on it, mispredicted every other record, took MFI to twice its time.
struct Flow {
    double up;
    double down;
    bool any;
};
inline Flow flowOf(const PriceSum& now, const PriceSum& before, double money) {
    const double move = now.sum - before.sum;
    const double rounding = kMoveRounding * (now.magnitude + before.magnitude);
    const bool rose = move > rounding;
    const bool fell = -move > rounding;
    return {keptIf(rose, money), keptIf(fell, money), static_cast<bool>((rose | fell) & (money != 0))};
}

// The index from the window's two flows. Each is a sum of terms of at least 0, so what rounding
// leaves below 0 is 0; a window without a flow (`flat`) has none, whatever rounding left.
double moneyFlowValue(double up, double down, bool flat) {
    if (isEmptyValue(up) || isEmptyValue(down)) return kEmptyValue;
    if (flat) return 50;
    up = std::max(up, 0.0);
    down = std::max(down, 0.0);
    return 100 * ratioOrNeutral(up, up + down, 0.5);
}

}  // namespace

void moneyFlowIndex(SeriesView high, SeriesView low, SeriesView close, SeriesView volume, int periods,
                    SeriesOut out) {
    const std::size_t n = writable(commonLength({high, low, close, volume}), out);
    const std::size_t start = firstValue(close, n);
    if (periods >= 1 && startTogetherWithoutGaps({high, low, close, volume}, start, n)) {
        // All four inputs start together with no gap after: the flows have none either from the
        // record after the start, and both RollingSums' arithmetic runs run by run.
        const double* h = high.data();
        const double* l = low.data();
        const double* c = close.data();
        const double* v = volume.data();
        double* o = out.data();
        const auto sumAt = [=](std::size_t i) { return priceSumOf(h[i], l[i], c[i]); };
        // The flows of each record are worked out once, into a ring that holds a stretch of records
        // and the window the sums still read behind it; the sums then run over the stretch. Beside
        // the two flows the window counts its records with a flow: a count of whole ones is exact,
        // so a window whose count is 0 has no flow, whatever rounding left in the sums.
        const auto p = static_cast<std::size_t>(periods);
        const std::size_t stretch = std::max<std::size_t>(512, 4 * p);
        StretchRing<3> flows(stretch + 2 * p);
        Sums<3>* ring = flows.data;
        const std::size_t mask = flows.mask;
        const std::size_t first = start + 1;
        std::size_t filled = first;
        PriceSum prior = first < n ? sumAt(start) : PriceSum{0, 0};
        const auto fill = [&](std::size_t to) {
            for (; filled < to; ++filled) {
                const PriceSum sum = sumAt(filled);
                const Flow flow = flowOf(sum, prior, sum.sum / 3 * v[filled]);
                prior = sum;
                ring[filled & mask] = {flow.up, flow.down, flow.any ? 1.0 : 0.0};
            }
        };
        const auto value = [ring, mask](std::size_t i) { return ring[i & mask]; };
        const auto emit = [o](std::size_t i, const Sums<3>& flows) {
            o[i] = moneyFlowValue(flows[0], flows[1], flows[2] == 0);
        };
        // Records before `done` have their value; a stretch ends where one of the sums' runs ends.
        std::size_t done = first + p - 1;
        while (done < n) {
            fill(std::min(n, done + stretch));
            std::size_t limit = filled;
            if (limit < n) limit = done + (limit - done) / p * p;
            gapFreeSums<3>(value, emit, done + 1 - p, limit, p);
            done = limit;
        }
        std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(n, start + static_cast<std::size_t>(periods))),
                  kEmptyValue);
        fillEmpty(out, n);
        return;
    }
    RollingSum positive(periods), negative(periods);
    PriceSum prior{kEmptyValue, kEmptyValue};
    double lastFlow = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const PriceSum sum = priceSumOf(high[i], low[i], close[i]);
        // Money flow is signed by the move of the typical price, so it starts at the second record.
        const double money = sum.sum / 3 * volume[i];
        const Flow flow = flowOf(sum, prior, money);
        const bool none = isEmptyValue(sum.sum - prior.sum) || isEmptyValue(money);
        prior = sum;
        if (!none && flow.any) lastFlow = static_cast<double>(i);
        const double up = positive.push(none ? kEmptyValue : flow.up);
        const double down = negative.push(none ? kEmptyValue : flow.down);
        out[i] = moneyFlowValue(up, down, lastFlow + periods <= static_cast<double>(i));
    }
    fillEmpty(out, n);
}

void onBalanceVolume(SeriesView close, SeriesView volume, SeriesOut out) {
    const std::size_t n = writable(commonLength({close, volume}), out);
    double balance = 0;
    double lastClose = kEmptyValue;
    for (std::size_t i = 0; i < n; ++i) {
        if (isEmptyValue(close[i]) || isEmptyValue(volume[i])) {
            out[i] = kEmptyValue;
            continue;
        }
        if (close[i] > lastClose)
            balance += volume[i];
        else if (close[i] < lastClose)
            balance -= volume[i];
        lastClose = close[i];
        out[i] = balance;
    }
    fillEmpty(out, n);
}

void parabolicSar(SeriesView high, SeriesView low, double step, double maximum, SeriesOut out) {
    const std::size_t count = writable(commonLength({high, low}), out);
    fillEmpty(out);
    if (!(step > 0) || !std::isfinite(step)) return;
    if (!(maximum >= step)) maximum = step;

    // Records with a high and a low, in order; empty records are passed over.
    std::size_t first = 0;
    while (first < count && (isEmptyValue(high[first]) || isEmptyValue(low[first]))) ++first;
    std::size_t second = first + 1;
    while (second < count && (isEmptyValue(high[second]) || isEmptyValue(low[second]))) ++second;
    if (second >= count) return;

    // The first trade: long unless the second record moved further down than up. Its stop is the
    // extreme of both records on the other side, its extreme the best of both on its own side.
    const double upMove = high[second] - high[first];
    const double downMove = low[first] - low[second];
    // A move as far down as up is no move further down, also where the doubles round it apart.
    const double moved =
        std::fabs(high[second]) + std::fabs(high[first]) + std::fabs(low[first]) + std::fabs(low[second]);
    bool isLong = !(directionOf(downMove - upMove, moved) > 0 && downMove > 0);
    double sar = isLong ? std::min(low[first], low[second]) : std::max(high[first], high[second]);
    double extreme = isLong ? std::max(high[first], high[second]) : std::min(low[first], low[second]);
    double factor = step;
    out[second] = sar;
    // The stop may not enter the range of the two records before the current one.
    double priorHigh1 = high[second], priorHigh2 = high[first];
    double priorLow1 = low[second], priorLow2 = low[first];

    for (std::size_t i = second + 1; i < count; ++i) {
        if (isEmptyValue(high[i]) || isEmptyValue(low[i])) continue;
        sar += factor * (extreme - sar);
        if (isLong) {
            sar = std::min({sar, priorLow1, priorLow2});
            if (low[i] <= sar) {
                // Stopped out: the new short trade's stop is the long trade's extreme, above this
                // bar and the one before it.
                isLong = false;
                sar = std::max({extreme, high[i], priorHigh1});
                extreme = low[i];
                factor = step;
            } else if (high[i] > extreme) {
                extreme = high[i];
                factor = std::min(factor + step, maximum);
            }
        } else {
            sar = std::max({sar, priorHigh1, priorHigh2});
            if (high[i] >= sar) {
                isLong = true;
                sar = std::min({extreme, low[i], priorLow1});
                extreme = high[i];
                factor = step;
            } else if (low[i] < extreme) {
                extreme = low[i];
                factor = std::min(factor + step, maximum);
            }
        }
        out[i] = sar;
        priorHigh2 = priorHigh1;
        priorHigh1 = high[i];
        priorLow2 = priorLow1;
        priorLow1 = low[i];
    }
}

void rainbowOscillator(SeriesView values, int periods, int levels, SeriesOut out) {
    const std::size_t n = writable(values.size(), out);
    if (periods < 1 || levels < 1) {
        fillEmpty(out);
        return;
    }
    std::deque<RollingAverage> chain;
    for (int l = 0; l < levels; ++l) chain.emplace_back(periods);
    RollingExtreme<true> highest(values, levels);
    RollingExtreme<false> lowest(values, levels);
    for (std::size_t i = 0; i < n; ++i) {
        double level = values[i];
        double averages = 0.0;
        for (RollingAverage& average : chain) {
            level = average.push(level);
            averages += level;
        }
        const double hh = highest.at(i);
        const double ll = lowest.at(i);
        out[i] = 100 * ratioOrNeutral(values[i] - averages / levels, hh - ll, 0);
    }
    fillEmpty(out, n);
}

void relativeStrengthIndex(SeriesView values, int periods, SeriesOut out) {
    const std::size_t n = writable(values.size(), out);
    const std::size_t start = firstValue(values, n);
    if (periods >= 1 && noGapFrom(values, start, n)) {
        // No gap after the first value: the moves exist from the record after it, and the two
        // Wilder averages below are worked out side by side in one RecordPair, gain first. Taking
        // the gain and the loss of a move without a branch matters: on prices the sign of a move
        // is a coin toss the processor cannot foresee.
        const auto p = static_cast<std::size_t>(periods);
        const std::size_t firstOut = start + p;  // the first record with both averages
        std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(n, firstOut)), kEmptyValue);
        const double* v = values.data();
        double* o = out.data();
        const RecordPair zero = {0.0, 0.0};
        const auto gainAndLoss = [v, zero](std::size_t i) {
            const double move = v[i] - v[i - 1];
            const RecordPair sides = {1 * move, -1 * move};
            return sides < zero ? zero : sides;  // std::max(side, 0.0) for both
        };
        const auto emit = [o](std::size_t i, RecordPair averages) {
            o[i] = 100 * ratioOrNeutral(averages[0], averages[0] + averages[1], 0.5);
        };
        if (n > firstOut) {
            RecordPair averages = zero;
            for (std::size_t i = start + 1; i <= firstOut; ++i) averages += gainAndLoss(i);
            averages /= static_cast<double>(periods);
            emit(firstOut, averages);
            const double factor = 1.0 / periods;
            for (std::size_t i = firstOut + 1; i < n; ++i) {
                averages += factor * (gainAndLoss(i) - averages);
                emit(i, averages);
            }
        }
        fillEmpty(out, n);
        return;
    }
    RecursiveAverage gain = wilderAverage(periods);
    RecursiveAverage loss = wilderAverage(periods);
    for (std::size_t i = 0; i < n; ++i) {
        const double move = values[i] - previous(values, i);
        const bool none = isEmptyValue(move);
        const double g = gain.push(none ? kEmptyValue : std::max(1 * move, 0.0));
        const double l = loss.push(none ? kEmptyValue : std::max(-1 * move, 0.0));
        out[i] = 100 * ratioOrNeutral(g, g + l, 0.5);
    }
    fillEmpty(out, n);
}

void ultimateOscillator(SeriesView high, SeriesView low, SeriesView close, int cycle1, int cycle2, int cycle3,
                        SeriesOut out) {
    const std::size_t n = writable(commonLength({high, low, close}), out);
    const std::size_t start = firstValue(close, n);
    if (cycle1 >= 1 && cycle2 >= 1 && cycle3 >= 1 && start < n &&
        startTogetherWithoutGaps({high, low, close}, start, n)) {
        // All three inputs start together with no gap after: the pressures and ranges have none
        // either from the record after the start. One pass over the records keeps each cycle's
        // two sums as RollingSum does, with the same additions in the same order: a window's sums
        // are rebuilt every `cycle` records from 0, here added up over the records as they pass,
        // and in between the newest record's terms are added and the oldest's taken out. A
        // record's pressure and range go side by side in one RecordPair, so both sums of a cycle
        // take one addition; the values are made two records at a time, the processor dividing
        // two records' sums in one instruction. Each lane is rounded as on its own: the same values
        // to the last bit.
        const double* h = high.data();
        const double* l = low.data();
        const double* c = close.data();
        double* o = out.data();
        const std::size_t first = start + 1;
        const std::size_t cycles[3] = {static_cast<std::size_t>(cycle1), static_cast<std::size_t>(cycle2),
                                       static_cast<std::size_t>(cycle3)};
        const double periods[3] = {static_cast<double>(cycle1), static_cast<double>(cycle2),
                                   static_cast<double>(cycle3)};
        const std::size_t longest = std::max({cycles[0], cycles[1], cycles[2]});
        // The first record with all three sums, hence a value.
        const std::size_t firstOut = first + longest - 1;
        std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(n, firstOut)), kEmptyValue);
        // The pressures and ranges of the longest window, the newest record's included. Until a
        // cycle's first window is full its running sums take zeros for the records before the
        // first; the rebuild at the window's end replaces them.
        StretchRing<2> terms(longest + 1);
        Sums<2>* ring = terms.data;
        const std::size_t mask = terms.mask;
        std::fill(ring, ring + mask + 1, Sums<2>{0, 0});
        struct CycleSums {
            RecordPair window;   // pressures' and ranges' sums over the record's window
            RecordPair rebuild;  // the same from 0 over the records since the last rebuild
            std::size_t next;    // the next record whose window's sums are rebuilt
        } sums[3];
        for (std::size_t k = 0; k < 3; ++k)
            sums[k] = {RecordPair{0, 0}, RecordPair{0, 0}, first + cycles[k] - 1};
        const auto pass = [&](std::size_t i) {
            const double priorClose = c[i - 1];
            const double trueLowNow = std::min(l[i], priorClose);
            const RecordPair now = {c[i] - trueLowNow, std::max(h[i], priorClose) - trueLowNow};
            __builtin_memcpy(&ring[i & mask], &now, sizeof now);
#pragma GCC unroll 3
            for (std::size_t k = 0; k < 3; ++k) {
                CycleSums& cycle = sums[k];
                cycle.rebuild += now;
                if (i == cycle.next) {
                    cycle.window = cycle.rebuild;
                    cycle.rebuild = RecordPair{0, 0};
                    cycle.next += cycles[k];
                } else {
                    RecordPair old;
                    __builtin_memcpy(&old, &ring[(i - cycles[k]) & mask], sizeof old);
                    cycle.window += now;
                    cycle.window -= old;
                }
            }
        };
        std::size_t i = first;
        for (; i < std::min(n, firstOut); ++i) pass(i);
        // A cycle's term: the pressures' sum over the ranges' sum, where a range within rounding
        // of 0 (against the record's close) is an empty range, one half. The sizes are taken by
        // clearing the sign bit; a range that near 0 is rare, and only then are the lanes set.
        using Lanes = std::int64_t __attribute__((vector_size(2 * sizeof(std::int64_t))));
        const Lanes noSign = {std::numeric_limits<std::int64_t>::max(),
                              std::numeric_limits<std::int64_t>::max()};
        const auto size = [noSign](RecordPair x) {
            return reinterpret_cast<RecordPair>(reinterpret_cast<Lanes>(x) & noSign);
        };
        const RecordPair epsilon = {std::numeric_limits<double>::epsilon(),
                                    std::numeric_limits<double>::epsilon()};
        for (; i + 2 <= n; i += 2) {
            pass(i);
            const RecordPair a[3] = {sums[0].window, sums[1].window, sums[2].window};
            pass(i + 1);
            const RecordPair base = size(RecordPair{c[i], c[i + 1]}) * 4;
            RecordPair t[3];
            Lanes empty = {0, 0};
#pragma GCC unroll 3
            for (std::size_t k = 0; k < 3; ++k) {
                const RecordPair pressures = __builtin_shufflevector(a[k], sums[k].window, 0, 2);
                const RecordPair ranges = __builtin_shufflevector(a[k], sums[k].window, 1, 3);
                const RecordPair allowance = base * periods[k] * periods[k] * epsilon;
                t[k] = pressures / ranges;
                empty |= size(ranges) <= allowance;
            }
            if ((empty[0] | empty[1]) != 0) {
#pragma GCC unroll 3
                for (std::size_t k = 0; k < 3; ++k) {
                    const RecordPair ranges = __builtin_shufflevector(a[k], sums[k].window, 1, 3);
                    t[k] = size(ranges) <= base * periods[k] * periods[k] * epsilon ? RecordPair{0.5, 0.5}
                                                                                    : t[k];
                }
            }
            const RecordPair v = 100 * (4 * t[0] + 2 * t[1] + t[2]) / 7;
            o[i] = v[0];
            o[i + 1] = v[1];
        }
        for (; i < n; ++i) {
            pass(i);
            double a[3];
            for (std::size_t k = 0; k < 3; ++k) {
                const double ranges = sums[k].window[1];
                const double allowance = roundingOf(c[i], static_cast<int>(cycles[k]));
                a[k] = std::abs(ranges) <= allowance ? 0.5 : sums[k].window[0] / ranges;
            }
            o[i] = 100 * (4 * a[0] + 2 * a[1] + a[2]) / 7;
        }
        fillEmpty(out, n);
        return;
    }
    RollingSum pressure1(cycle1), pressure2(cycle2), pressure3(cycle3);
    RollingSum range1(cycle1), range2(cycle2), range3(cycle3);
    for (std::size_t i = 0; i < n; ++i) {
        // Buying pressure and true range measure from the true low, which needs the prior close.
        const double pressure = close[i] - trueLow(low[i], previous(close, i));
        const double range = trueRange(high, low, close, i);
        const double a1 = ratioOrNeutral(pressure1.push(pressure), range1.push(range), 0.5, close[i], cycle1);
        const double a2 = ratioOrNeutral(pressure2.push(pressure), range2.push(range), 0.5, close[i], cycle2);
        const double a3 = ratioOrNeutral(pressure3.push(pressure), range3.push(range), 0.5, close[i], cycle3);
        out[i] = 100 * (4 * a1 + 2 * a2 + a3) / 7;
    }
    fillEmpty(out, n);
}

void volumeOscillator(SeriesView volume, int shortPeriods, int longPeriods, SeriesOut out) {
    const std::size_t n = writable(volume.size(), out);
    RollingAverage fast(shortPeriods), slow(longPeriods);
    for (std::size_t i = 0; i < n; ++i) {
        const double f = fast.push(volume[i]);
        out[i] = f - slow.push(volume[i]);
    }
    fillEmpty(out, n);
}

void williamsPercentR(SeriesView high, SeriesView low, SeriesView close, int periods, SeriesOut out) {
    const std::size_t n = writable(commonLength({high, low, close}), out);
    const std::size_t start = firstValue(close, n);
    if (periods >= 1 && start < n && startTogetherWithoutGaps({high, low, close}, start, n)) {
        // All three inputs start together with no gap after: the rolling extremes without the gap
        // bookkeeping.
        const auto p = static_cast<std::size_t>(periods);
        const std::size_t warm = std::min(n, start + p - 1);
        std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(warm), kEmptyValue);
        const double* c = close.data();
        double* o = out.data();
        gapFreeRanges(high, low, start, n, p, [c, o](std::size_t i, double hh, double ll) {
            o[i] = -100 * fractionOfRange(hh - c[i], hh - ll);
        });
        fillEmpty(out, n);
        return;
    }
    RollingExtreme<true> highest(high, periods);
    RollingExtreme<false> lowest(low, periods);
    for (std::size_t i = 0; i < n; ++i) {
        const double hh = highest.at(i);
        const double ll = lowest.at(i);
        out[i] = -100 * ratioOrNeutral(hh - close[i], hh - ll, 0.5);
    }
    fillEmpty(out, n);
}

void donchianChannels(SeriesView high, SeriesView low, int periods, SeriesOut middle, SeriesOut top,
                      SeriesOut bottom) {
    const std::size_t n = std::min({commonLength({high, low}), middle.size(), top.size(), bottom.size()});
    RollingExtreme<true> highest(high, periods);
    RollingExtreme<false> lowest(low, periods);
    for (std::size_t i = 0; i < n; ++i) {
        const double hh = highest.at(i);
        const double ll = lowest.at(i);
        top[i] = hh;
        bottom[i] = ll;
        middle[i] = (hh + ll) / 2;
    }
    fillEmpty(middle, n);
    fillEmpty(top, n);
    fillEmpty(bottom, n);
}

namespace {
// A date-time to the minute: its minute since the day numbers' origin.
std::int64_t minuteOf(double date) { return static_cast<std::int64_t>(std::floor(date * 1440 + 1e-6)); }
double typicalPrice(double high, double low, double close) { return (high + low + close) / 3; }
}  // namespace

void sessionVwap(SeriesView high, SeriesView low, SeriesView close, SeriesView volume, SeriesView dates,
                 std::size_t from, SessionVwapCarry& carry, SeriesOut out) {
    const std::size_t n = writable(commonLength({high, low, close, volume, dates}), out);
    for (std::size_t i = from; i < n; ++i) {
        const double previousVolume = i == 0 ? 0 : volume[i - 1];
        bool newDay = false;
        if (i > 0) {
            const std::int64_t before = minuteOf(dates[i - 1]);
            const std::int64_t now = minuteOf(dates[i]);
            newDay = before <= now && before / 1440 != now / 1440;
        }
        const bool restartedBefore = carry.restarted;
        carry.restarted = false;
        if (i == 0 || !(previousVolume > 0) || newDay) {
            carry.value = basic::roundHalfEven(typicalPrice(high[i], low[i], close[i]), 2);
            carry.typicalPrice = carry.priceVolume = carry.volume = 0;
            carry.restarted = true;
        } else if (restartedBefore) {
            // The restart record's own volume enters the sums now; a restart record without a close
            // leaves them empty until the next record.
            if (close[i - 1] > 0) {
                carry.typicalPrice = basic::roundHalfEven(typicalPrice(high[i - 1], low[i - 1], close[i - 1]), 5);
                carry.priceVolume = basic::roundHalfEven(carry.typicalPrice * previousVolume, 0);
                carry.volume = previousVolume;
                carry.value = basic::roundHalfEven(carry.priceVolume / previousVolume, 2);
            }
        } else {
            carry.typicalPrice = basic::roundHalfEven(typicalPrice(high[i - 1], low[i - 1], close[i - 1]), 5);
            carry.priceVolume = basic::roundHalfEven(carry.typicalPrice * previousVolume + carry.priceVolume, 0);
            carry.volume += previousVolume;
            carry.value = basic::roundHalfEven(carry.priceVolume / carry.volume, 2);
        }
        out[i] = carry.value;
    }
    fillEmpty(out, std::max(n, from));
}

// ---------------------------------------------------------------- as new series

namespace {
template <typename F>
Series single(std::size_t count, F f) {
    Series out(count);
    f(SeriesOut(out));
    return out;
}
}  // namespace

Series simpleMovingAverage(SeriesView values, int periods) {
    return single(values.size(), [&](SeriesOut out) { simpleMovingAverage(values, periods, out); });
}

Series exponentialMovingAverage(SeriesView values, int periods) {
    return single(values.size(), [&](SeriesOut out) { exponentialMovingAverage(values, periods, out); });
}

Series weightedMovingAverage(SeriesView values, int periods) {
    return single(values.size(), [&](SeriesOut out) { weightedMovingAverage(values, periods, out); });
}

Series timeSeriesMovingAverage(SeriesView values, int periods) {
    return single(values.size(), [&](SeriesOut out) { timeSeriesMovingAverage(values, periods, out); });
}

Bands bollingerBands(SeriesView values, int periods, double standardDeviations) {
    Bands out{emptySeries(values.size()), emptySeries(values.size()), emptySeries(values.size())};
    bollingerBands(values, periods, standardDeviations, out.middle, out.top, out.bottom);
    return out;
}

Bands highLowBands(SeriesView values, int periods, double shiftPercent) {
    Bands out{emptySeries(values.size()), emptySeries(values.size()), emptySeries(values.size())};
    highLowBands(values, periods, shiftPercent, out.middle, out.top, out.bottom);
    return out;
}

DirectionalMovement directionalMovement(SeriesView high, SeriesView low, SeriesView close, int periods) {
    const std::size_t count = commonLength({high, low, close});
    DirectionalMovement out{emptySeries(count), emptySeries(count), emptySeries(count)};
    directionalMovement(high, low, close, periods, out.adx, out.plusDi, out.minusDi);
    return out;
}

Macd macd(SeriesView values, int longPeriods, int shortPeriods, int signalPeriods) {
    Macd out{emptySeries(values.size()), emptySeries(values.size()), emptySeries(values.size())};
    macd(values, longPeriods, shortPeriods, signalPeriods, out.macd, out.signal, out.histogram);
    return out;
}

Stochastic stochasticOscillator(SeriesView high, SeriesView low, SeriesView close, int kPeriods, int kSlowing,
                                int dPeriods) {
    const std::size_t count = commonLength({high, low, close});
    Stochastic out{emptySeries(count), emptySeries(count)};
    stochasticOscillator(high, low, close, kPeriods, kSlowing, dPeriods, out.k, out.d);
    return out;
}

Stochastic stochasticMomentumIndex(SeriesView high, SeriesView low, SeriesView close, int kPeriods,
                                   int kSmoothing, int kDoubleSmoothing, int dPeriods) {
    const std::size_t count = commonLength({high, low, close});
    Stochastic out{emptySeries(count), emptySeries(count)};
    stochasticMomentumIndex(high, low, close, kPeriods, kSmoothing, kDoubleSmoothing, dPeriods, out.k, out.d);
    return out;
}

Series commodityChannelIndex(SeriesView high, SeriesView low, SeriesView close, int periods) {
    return single(commonLength({high, low, close}),
                  [&](SeriesOut out) { commodityChannelIndex(high, low, close, periods, out); });
}

Series momentum(SeriesView values, int periods) {
    return single(values.size(), [&](SeriesOut out) { momentum(values, periods, out); });
}

Series rateOfChange(SeriesView values, int periods) {
    return single(values.size(), [&](SeriesOut out) { rateOfChange(values, periods, out); });
}

Series moneyFlowIndex(SeriesView high, SeriesView low, SeriesView close, SeriesView volume, int periods) {
    return single(commonLength({high, low, close, volume}),
                  [&](SeriesOut out) { moneyFlowIndex(high, low, close, volume, periods, out); });
}

Series onBalanceVolume(SeriesView close, SeriesView volume) {
    return single(commonLength({close, volume}), [&](SeriesOut out) { onBalanceVolume(close, volume, out); });
}

Series parabolicSar(SeriesView high, SeriesView low, double step, double maximum) {
    return single(commonLength({high, low}), [&](SeriesOut out) { parabolicSar(high, low, step, maximum, out); });
}

Series rainbowOscillator(SeriesView values, int periods, int levels) {
    return single(values.size(), [&](SeriesOut out) { rainbowOscillator(values, periods, levels, out); });
}

Series relativeStrengthIndex(SeriesView values, int periods) {
    return single(values.size(), [&](SeriesOut out) { relativeStrengthIndex(values, periods, out); });
}

Series ultimateOscillator(SeriesView high, SeriesView low, SeriesView close, int cycle1, int cycle2,
                          int cycle3) {
    return single(commonLength({high, low, close}),
                  [&](SeriesOut out) { ultimateOscillator(high, low, close, cycle1, cycle2, cycle3, out); });
}

Series volumeOscillator(SeriesView volume, int shortPeriods, int longPeriods) {
    return single(volume.size(), [&](SeriesOut out) { volumeOscillator(volume, shortPeriods, longPeriods, out); });
}

Bands donchianChannels(SeriesView high, SeriesView low, int periods) {
    const std::size_t n = std::min(high.size(), low.size());
    Bands out{emptySeries(n), emptySeries(n), emptySeries(n)};
    donchianChannels(high, low, periods, out.middle, out.top, out.bottom);
    return out;
}

Series sessionVwap(SeriesView high, SeriesView low, SeriesView close, SeriesView volume, SeriesView dates) {
    SessionVwapCarry carry;
    return single(commonLength({high, low, close, volume, dates}),
                  [&](SeriesOut out) { sessionVwap(high, low, close, volume, dates, 0, carry, out); });
}

Series williamsPercentR(SeriesView high, SeriesView low, SeriesView close, int periods) {
    return single(commonLength({high, low, close}),
                  [&](SeriesOut out) { williamsPercentR(high, low, close, periods, out); });
}

}  // namespace zentor::chart
