/*
 * Steps completed bars, one at a time, through an ATR band, the swing range a close breaks out of
 * and the trend flips that follow. barStep() leaves new band candidates in the run object, and
 * flip() and ratchet() copy them into the stored band, so barStep() has to come first on a bar.
 * The band, the legs and the pending signal live in the chart window's DynamicBandState and carry
 * over to the next run. A flip closes the running leg, ratchet() extends the new one, and
 * publish() hands a pending signal to the chart.
 */
#include "strategies/variants/DynamicBandRun.h"

#include "strategies/framework/CandleHelpers.h"
#include "strategies/framework/PriceRounding.h"

#include <algorithm>
#include <cmath>

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

// Halves go to the even digit: 0.125 becomes 0.12 and 0.375 becomes 0.38.
double dynBandRound(double value) { return price::roundHalfEven2(value); }

}  // namespace

const VariantSeries kDynamicTrendSeries{"DynamicTrend", 65535, 65280, 255};

std::int32_t DynamicBandTenth(double price, double low, double high) {
    if (low == 0 || high == 0) return 0;
    return CandleHelpers::GetBandStepPosition(price, low, high);
}

VariantShape DynamicBandShape(const QString& logLabel, VariantSupport afterSupport) {
    VariantShape shape;
    shape.logLabel = logLabel;
    shape.records = VariantRecords::CompletedBars;
    shape.newestCatchesUp = true;
    shape.resetsSignal = false;  // the published signal stands across a full run
    shape.loopSupport = VariantSupport::Never;  // each variant runs it in its place in the bar
    shape.afterSupport = afterSupport;
    return shape;
}

// A last record of 0 means no bar has been processed since the reset, so there is nothing to build
// on. The exact comparison of the factor works because reset() stores the caller's value
// unchanged.
bool DynamicBandBuiltFor(const DynamicBandState& s, std::int32_t period, double factor) {
    return s.DynLastRecord != 0 && s.DynAtrPeriod == period && s.DynBandFactor == factor;
}

DynamicBandRun::DynamicBandRun(VariantFrame& frame, DynamicBandState& state)
    : f(frame), c(frame.c), s(state), trend_(QLatin1String(kDynamicTrendSeries.name)) {}

void DynamicBandRun::reset(std::int32_t period, double factor) {
    s = DynamicBandState{};
    // Set after the wipe, which zeroes both; barStep() divides by the period, so it must not be 0.
    s.DynAtrPeriod = period;
    s.DynBandFactor = factor;
}

bool DynamicBandRun::barStep(const DynamicBandBar& b) {
    const int r = b.r;
    const double pc = r >= 2 ? f.rawClose(r - 1) : 0;
    if (r > 2) s.DynNewDayBar = f.dayOf(r) != f.dayOf(r - 1);

    // True range: the first bar's is its range.
    if (pc > 0) s.DynTrueRange = std::max(dynBandRound(std::fabs(b.high - pc)), dynBandRound(std::fabs(b.low - pc)));
    const double range = dynBandRound(b.high - b.low);
    if (s.DynTrueRange < range) s.DynTrueRange = range;

    // The average: the plain mean of the first period's true ranges, then Wilder's smoothing.
    const double period = s.DynAtrPeriod;
    // An average of 0 marks the seeding phase, in which true ranges add up until bar number
    // DynAtrPeriod. This counts on bars arriving once each from 1 upwards: with a period of 21 the
    // sum holds 21 ranges at r = 21.
    if (s.DynAtr == 0) {
        s.DynTrueRangeSum = dynBandRound(s.DynTrueRangeSum + s.DynTrueRange);
        if (r >= s.DynAtrPeriod) s.DynAtr = dynBandRound(std::fabs(s.DynTrueRangeSum / period));
    } else {
        // Example with period 21: an average of 2.00 and a true range of 4.10 give (20 * 2.00 +
        // 4.10) / 21 = 2.10.
        s.DynAtr = dynBandRound(std::fabs((period - 1) * s.DynAtr + s.DynTrueRange) / period);
    }
    if (s.DynAtr > 0) {
        const double mid = (b.high + b.low) / 2;
        // With an average of 2, a factor of 1.5 and a midpoint of 100 the candidates are 103 and
        // 97.
        up_ = dynBandRound(s.DynAtr * s.DynBandFactor + mid);
        dn_ = dynBandRound(mid - s.DynAtr * s.DynBandFactor);
        // Only the first candidates go straight in. Later ones must pass flip() or ratchet();
        // otherwise a close would be measured against a band centred on its own bar.
        if (s.DynUpperBand == 0) s.DynUpperBand = up_;
        if (s.DynLowerBand == 0) s.DynLowerBand = dn_;
    }
    return bandsSet();
}

// Acts on the first close outside the band and takes the range from bars 1 to r - 1, leaving out
// the breakout bar itself. Since record 0 means unset, r must be at least 2.
bool DynamicBandRun::swingFirst(const DynamicBandBar& b) {
    if (s.DynSwingHighRecord != 0 || s.DynSwingLowRecord != 0) return false;
    if (!(b.close > s.DynUpperBand || b.close < s.DynLowerBand)) return false;
    const int r = b.r;
    s.DynSwingHighRecord = r - 1;
    s.DynSwingHighPrice = f.rawHigh(r - 1);
    s.DynSwingLowRecord = r - 1;
    s.DynSwingLowPrice = f.rawLow(r - 1);
    // Back over the bars before; an equal extreme keeps the later bar.
    for (int w = r - 2; w >= 1; --w) {
        const double high = f.priceHigh(w);
        const double low = f.priceLow(w);
        if (high > s.DynSwingHighPrice) {
            s.DynSwingHighRecord = w;
            s.DynSwingHighPrice = high;
        }
        if (low < s.DynSwingLowPrice) {
            s.DynSwingLowRecord = w;
            s.DynSwingLowPrice = low;
        }
    }
    // The tracked range starts equal to the swing range but only widens afterwards, while flip()
    // may move the swing range.
    s.DynTrackHighRecord = s.DynSwingHighRecord;
    s.DynTrackHighPrice = s.DynSwingHighPrice;
    s.DynTrackLowRecord = s.DynSwingLowRecord;
    s.DynTrackLowPrice = s.DynSwingLowPrice;
    return true;
}

void DynamicBandRun::trackExtremes(const DynamicBandBar& b) {
    if (s.DynTrackHighRecord == 0 || s.DynTrackLowRecord == 0) return;
    if (b.high > s.DynTrackHighPrice) {
        s.DynTrackHighRecord = b.r;
        s.DynTrackHighPrice = b.high;
    }
    if (b.low < s.DynTrackLowPrice) {
        s.DynTrackLowRecord = b.r;
        s.DynTrackLowPrice = b.low;
    }
}

// Needs the swing range and this bar's candidates. An up trend can only flip down and a down trend
// only up; state 0 takes either.
DynamicBandFlip DynamicBandRun::flip(const DynamicBandBar& b) {
    DynamicBandFlip out;
    if (!swingSet()) return out;
    const std::int32_t state = s.DynTrendState;
    const bool up = b.close > s.DynUpperBand && (state == 0 || state == 2);
    const bool down = !up && b.close < s.DynLowerBand && (state == 0 || state == 1);
    if (!up && !down) return out;
    out.flipped = true;
    out.fromState = state;
    // Saved before the signal members are overwritten with the start of the new leg.
    out.legRecord = s.DynSignalRecord;
    out.legPrice = s.DynSignalPrice;
    s.DynNewSignal = true;
    s.DynUpperBand = up_;
    s.DynLowerBand = dn_;
    if (up) {
        if (state == 2) {
            s.DynPrevSellRecord = s.DynSignalRecord;
            s.DynPrevSellPrice = s.DynSignalPrice;
            // Example: with a swing range of 100 to 120, a down leg ending at 95 after a buy
            // extreme of 115 moves the range to 95 to 115.
            if (s.DynSignalPrice < s.DynSwingLowPrice) {
                out.swingMoved = true;
                s.DynSwingLowRecord = s.DynSignalRecord;
                s.DynSwingLowPrice = s.DynSignalPrice;
                if (s.DynPrevBuyRecord != 0) {
                    s.DynSwingHighRecord = s.DynPrevBuyRecord;
                    s.DynSwingHighPrice = s.DynPrevBuyPrice;
                }
            }
        } else {
            // No leg has finished before the first flip, so the swing low serves as the previous
            // sell extreme.
            s.DynPrevSellRecord = s.DynSwingLowRecord;
            s.DynPrevSellPrice = s.DynSwingLowPrice;
        }
        s.DynTrendState = 1;
        s.DynSignalRecord = b.r;
        s.DynSignalPrice = b.high;
    } else {
        if (state == 1) {
            s.DynPrevBuyRecord = s.DynSignalRecord;
            s.DynPrevBuyPrice = s.DynSignalPrice;
            if (s.DynSignalPrice > s.DynSwingHighPrice) {
                out.swingMoved = true;
                s.DynSwingHighRecord = s.DynSignalRecord;
                s.DynSwingHighPrice = s.DynSignalPrice;
                if (s.DynPrevSellRecord != 0) {
                    s.DynSwingLowRecord = s.DynPrevSellRecord;
                    s.DynSwingLowPrice = s.DynPrevSellPrice;
                }
            }
        } else {
            s.DynPrevBuyRecord = s.DynSwingHighRecord;
            s.DynPrevBuyPrice = s.DynSwingHighPrice;
        }
        s.DynTrendState = 2;
        s.DynSignalRecord = b.r;
        s.DynSignalPrice = b.low;
    }
    // Taken last, so that the tenths use the new leg's signal price and a swing range this flip
    // may have moved.
    s.DynStepTrack = DynamicBandTenth(s.DynSignalPrice, s.DynTrackLowPrice, s.DynTrackHighPrice);
    s.DynStepSwing = DynamicBandTenth(s.DynSignalPrice, s.DynSwingLowPrice, s.DynSwingHighPrice);
    s.DynStepPrev = DynamicBandTenth(s.DynSignalPrice, s.DynPrevSellPrice, s.DynPrevBuyPrice);
    return out;
}

void DynamicBandRun::ratchet(const DynamicBandBar& b) {
    if (s.DynTrendState == 1) {
        // Tested before the extreme moves below, because a new extreme also sets DynSignalRecord
        // to this bar and would keep the flag up.
        if (s.DynSignalRecord != b.r) s.DynNewSignal = false;
        // Both edges move together or not at all: with a lower edge of 97, candidates of 104 and
        // 98 replace both, while a lower candidate of 96.5 leaves the band as it is.
        if (s.DynLowerBand < dn_) {
            s.DynUpperBand = up_;
            s.DynLowerBand = dn_;
        }
        if (b.high > s.DynSignalPrice) {
            s.DynSignalRecord = b.r;
            s.DynSignalPrice = b.high;
        }
    } else if (s.DynTrendState == 2) {
        if (s.DynSignalRecord != b.r) s.DynNewSignal = false;
        if (s.DynUpperBand > up_) {
            s.DynUpperBand = up_;
            s.DynLowerBand = dn_;
        }
        if (b.low < s.DynSignalPrice) {
            s.DynSignalRecord = b.r;
            s.DynSignalPrice = b.low;
        }
    }
}

void DynamicBandRun::seriesValue(const DynamicBandBar& b) {
    if (swingSet()) {
        s.DynTrendValue = s.DynTrendState == 1 ? s.DynLowerBand : s.DynUpperBand;
        if (!(s.DynTrendValue > 0)) return;
    } else {
        s.DynTrendValue = b.close;
    }
    f.goOn([&] { c.chart.AppendValue(trend_, c.chart.GetJDate(f.close, b.r), s.DynTrendValue); });
}

// When the chart is already on the pending side the flag stays 1, but the record test stops that
// signal from going out on a later bar. An EXIT without an exitSide stays pending in the same way.
void DynamicBandRun::publish(int r, int i, const QString& exitSide) {
    if (s.DynPendingFlag != 1 || s.DynPendingRecord != r) return;
    ChartSignalState& signal = f.signal;
    const QString& pending = s.DynPendingSignal;
    if (pending == Kind::Buy || pending == Kind::Sell) {
        if (signal.StockTrend == pending || signal.CurrentSignal == pending) return;
        signal.StockTrend = pending;
        signal.CurrentSignal = pending;
    } else if (pending == Kind::Exit && !exitSide.isEmpty()) {
        signal.StockTrend = exitSide;
        signal.CurrentSignal = Kind::Exit;
    } else {
        return;
    }
    s.DynPendingFlag = 0;
    signal.CurrentSignalRecord = f.lastRecordOnly ? i : r;
}

void DynamicBandRun::mark(int r, double price, MarkerPicture picture, const QString& text) {
    f.goOn([&] { f.markNumbered(QStringLiteral("USER"), price, r, picture, text); });
}

}  // namespace zentor
