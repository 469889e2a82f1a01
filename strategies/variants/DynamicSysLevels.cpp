// The Dynamic system strategy's levels, steps of one evaluation in their order: the two bars, the
// day change, the candle colour, the day's gap zone, the true range and its average, the raw
// bands, and the trend levels (first breakout, running range, flips, upkeep, trading band).

#include "platform/BasicError.h"
#include "strategies/framework/PriceRounding.h"
#include "strategies/variants/DynamicSysRun.h"

#include <algorithm>
#include <cmath>

namespace zentor {

namespace {

namespace Gap = DynamicSysGap;

// True range, average and bands all pass through this one rounding, so later comparisons such as
// raw against stored band work on equally rounded numbers.
double dynSysRound(double value) { return price::roundHalfEven2(value); }

}  // namespace

// The evaluation at record i looks at the two records before it, never at i itself; the steps that
// follow use these copies and depend on this one running first.
void DynamicSysRun::readBars(int i) {
    // A record below 1 reads as 0 (the chart gives 0 there).
    O1 = f.priceOpen(i - 1);
    H1 = f.priceHigh(i - 1);
    L1 = f.priceLow(i - 1);
    C1 = f.priceClose(i - 1);
    O2 = f.priceOpen(i - 2);
    H2 = f.priceHigh(i - 2);
    L2 = f.priceLow(i - 2);
    C2 = f.priceClose(i - 2);
    // Date 0 stands for no bar. At i = 2 only bar 1 has a date, so the chart's first bar counts as
    // a day change; at i = 1 both are 0 and nothing changes.
    D1 = i - 1 >= 1 ? f.dayOf(i - 1) : 0;
    D2 = i - 2 >= 1 ? f.dayOf(i - 2) : 0;
}

// Clears what belongs to one day: zone, second bar, inside count and signal. The gap's state and
// type are not touched here, as gapClassification sets them for the new day. The new-day flag
// stays up until bars 1 and 2 share a date.
void DynamicSysRun::dayChange(int i) {
    if (D1 == D2) return;
    s.sDynSys_NewDay = true;
    s.sDynSys_DayStartRecord = i - 1;
    s.sDynSys_SecondBarRecord = 0;
    s.sDynSys_GapHigh = 0;
    s.sDynSys_GapLow = 0;
    s.sDynSys_InsideCount = 0;
    s.sDynSys_Inside = false;
    s.sDynSys_SignalKind = DynamicSysRule::None;
    s.sDynSys_Signal.clear();
}

void DynamicSysRun::candleColour() {
    // Read before it is overwritten, as the doji rule needs it. Two dojis after a rising bar give
    // 2 and then 1; with no colour yet a doji stays 0.
    const std::int32_t old = s.sDynSys_CandleDir;
    s.sDynSys_PrevCandleDir = old;
    if (O1 > C1) {
        s.sDynSys_CandleDir = 2;
    } else if (O1 < C1) {
        s.sDynSys_CandleDir = 1;
    } else {
        // A doji takes the opposite colour of the bar before it.
        s.sDynSys_CandleDir = old == 1 ? 2 : (old == 2 ? 1 : 0);
    }
}

void DynamicSysRun::gapClassification(int i) {
    if (s.sDynSys_DayStartRecord == i - 1 && D2 < D1) {
        // Bar 1 is the day's first bar, C2 the previous day's last close.
        const std::int32_t trend = s.sDynSys_TrendDir;
        // A gap needs the whole first bar beyond the last close; touching it is no gap. With a
        // close of 100 and a first bar from 95 to 98 the zone runs from 95 to 100, so it covers
        // the empty space and the bar.
        if (H1 < C2) {
            s.sDynSys_GapHigh = C2;
            s.sDynSys_GapLow = L1;
            s.sDynSys_GapState = Gap::Undecided;
            // With no trend yet (0) a gap counts as being with the trend, both here and in the
            // upward case.
            s.sDynSys_GapType = trend == 1 ? Gap::DownAgainstTrend : Gap::DownWithTrend;
        } else if (L1 > C2) {
            s.sDynSys_GapHigh = H1;
            s.sDynSys_GapLow = C2;
            s.sDynSys_GapState = Gap::Undecided;
            s.sDynSys_GapType = trend == 2 ? Gap::UpAgainstTrend : Gap::UpWithTrend;
        } else {
            // Without a gap the first bar's own range is the zone. It starts as Continued so that
            // zoneReturns counts at once, and type None keeps gapStateStep from failing it.
            s.sDynSys_GapHigh = H1;
            s.sDynSys_GapLow = L1;
            s.sDynSys_GapState = Gap::Continued;
            s.sDynSys_GapType = Gap::None;
        }
    } else if (D2 == D1 && s.sDynSys_DayStartRecord < i) {
        s.sDynSys_NewDay = false;
    }
}

void DynamicSysRun::secondBar(int i) {
    // At start + 2 bar 1 is the day's second bar: with a day start at record 10 this runs at i =
    // 12 and stores record 11.
    if (s.sDynSys_DayStartRecord == 0 || i != s.sDynSys_DayStartRecord + 2) return;
    s.sDynSys_SecondBarHigh = H1;
    s.sDynSys_SecondBarLow = L1;
    s.sDynSys_SecondBarRecord = i - 1;
}

void DynamicSysRun::gapStateStep() {
    // Waiting for the new-day flag to drop keeps the first bar, which made the zone, from being
    // tested against it.
    if (s.sDynSys_DayStartRecord == 0 || s.sDynSys_NewDay) return;
    const std::int32_t type = s.sDynSys_GapType;
    const bool up = type == Gap::UpWithTrend || type == Gap::UpAgainstTrend;
    const bool down = type == Gap::DownAgainstTrend || type == Gap::DownWithTrend;
    const bool aboveZone = H1 > s.sDynSys_GapHigh;
    const bool belowZone = L1 < s.sDynSys_GapLow;
    // One move of the state per evaluation.
    if (s.sDynSys_GapState == Gap::Undecided) {
        // The continuing side is tested first, so one bar that crosses both edges counts as
        // Continued. For an up gap with zone 100 to 105, a bar from 99 to 106 continues it, and a
        // later low under 100 turns it to Failed. Failed has no way out until another day's gap is
        // classified.
        if (up) {
            if (aboveZone) {
                s.sDynSys_GapState = Gap::Continued;
            } else if (belowZone) {
                s.sDynSys_GapState = Gap::Failed;
            }
        } else if (down) {
            if (belowZone) {
                s.sDynSys_GapState = Gap::Continued;
            } else if (aboveZone) {
                s.sDynSys_GapState = Gap::Failed;
            }
        }
    } else if (s.sDynSys_GapState == Gap::Continued) {
        if ((up && belowZone) || (down && aboveZone)) s.sDynSys_GapState = Gap::Failed;
    }
}

// Counts returns into the zone, not bars in it: a bar counts when it lies wholly inside after one
// that broke out. With zone 100 to 105, bars 101-104, 102-103, 101-106 and 101-104 give a count of
// 2. A bar that only touches an edge changes nothing.
void DynamicSysRun::zoneReturns() {
    if (s.sDynSys_GapState != Gap::Continued) return;
    if (!s.sDynSys_Inside && H1 < s.sDynSys_GapHigh && L1 > s.sDynSys_GapLow) {
        s.sDynSys_Inside = true;
        ++s.sDynSys_InsideCount;
    } else if (s.sDynSys_Inside && (H1 > s.sDynSys_GapHigh || L1 < s.sDynSys_GapLow)) {
        s.sDynSys_Inside = false;
    }
}

void DynamicSysRun::trueRange() {
    // Without an earlier close, which reads as 0, the distances to it would be as large as the
    // price itself, so they are skipped. With close 99 and a bar from 101 to 105 the distances are
    // 6 and 2, the bar's range 4, and the true range 6.
    if (C2 > 0) {
        s.sDynSys_TrueRange = std::max(dynSysRound(std::fabs(H1 - C2)), dynSysRound(std::fabs(L1 - C2)));
    }
    const double barRange = dynSysRound(H1 - L1);
    if (s.sDynSys_TrueRange < barRange) s.sDynSys_TrueRange = barRange;
}

void DynamicSysRun::averageTrueRange(int i) {
    const std::int32_t period = p.sDyn_ATRPeriod;
    // A period below 1 cannot make an average: the run ends here rather than trade on bands it
    // could not work out.
    if (period < 1) throw BasicError::divisionByZero();
    // An average of 0 means it is still being built: true ranges are summed until record i reaches
    // the period, then divided by it. If that gives 0 the summing goes on.
    if (s.sDynSys_ATR == 0) {
        s.sDynSys_TRSum = dynSysRound(s.sDynSys_TRSum + s.sDynSys_TrueRange);
        if (i >= period) s.sDynSys_ATR = dynSysRound(std::fabs(s.sDynSys_TRSum / period));
    } else {
        // Each later bar weighs one part in the period: with period 10, average 4 and true range 6
        // the result is (9 * 4 + 6) / 10 = 4.2.
        s.sDynSys_ATR = dynSysRound(std::fabs((period - 1) * s.sDynSys_ATR + s.sDynSys_TrueRange) / period);
    }
}

void DynamicSysRun::rawBands() {
    if (!(s.sDynSys_ATR > 0)) return;
    // With a bar from 101 to 105, average 2 and multiplier 3, the middle is 103 and the raw bands
    // are 109 and 97.
    const double mid = (H1 + L1) / 2;
    const double width = s.sDynSys_ATR * p.sDyn_ATRMultiplier;
    rawUpper_ = dynSysRound(width + mid);
    rawLower_ = dynSysRound(mid - width);
    // The stored bands take the raw ones only while unset (0); afterwards just flips and
    // trendUpkeep move them.
    if (s.sDynSys_UpperBand == 0) s.sDynSys_UpperBand = rawUpper_;
    if (s.sDynSys_LowerBand == 0) s.sDynSys_LowerBand = rawLower_;
}

void DynamicSysRun::trendLevels(int i) {
    if (s.sDynSys_UpperBand == 0 || s.sDynSys_LowerBand == 0) return;
    firstBreakout(i);
    rangeTracking(i);
    // Read after firstBreakout on purpose: the close that creates the swing range can then also
    // make the first flip in the same evaluation.
    const bool swing = s.sDynSys_SwingHighRecord != 0 && s.sDynSys_SwingLowRecord != 0;
    if (swing) {
        flips(i);
        trendUpkeep(i);
    }
    if (s.sDynSys_Flip) tradingBand();
}

// Sets the swing range once, at the first close strictly outside the stored bands. The walk back
// covers the whole history down to record 1, so the range holds the extremes of all bars so far.
void DynamicSysRun::firstBreakout(int i) {
    if (s.sDynSys_SwingHighRecord != 0 || s.sDynSys_SwingLowRecord != 0) return;
    if (!(C1 > s.sDynSys_UpperBand || C1 < s.sDynSys_LowerBand)) return;
    // The seed carries record i - 1 with the prices of record i - 2; the walk back keeps the
    // later record on equal prices.
    s.sDynSys_SwingHighRecord = i - 1;
    s.sDynSys_SwingLowRecord = i - 1;
    s.sDynSys_SwingHighPrice = H2;
    s.sDynSys_SwingLowPrice = L2;
    for (int j = i - 2; j >= 1; --j) {
        const double high = f.priceHigh(j);
        if (high > s.sDynSys_SwingHighPrice) {
            s.sDynSys_SwingHighPrice = high;
            s.sDynSys_SwingHighRecord = j;
        }
        const double low = f.priceLow(j);
        if (low < s.sDynSys_SwingLowPrice) {
            s.sDynSys_SwingLowPrice = low;
            s.sDynSys_SwingLowRecord = j;
        }
    }
    s.sDynSys_RangeHighRecord = s.sDynSys_SwingHighRecord;
    s.sDynSys_RangeHighPrice = s.sDynSys_SwingHighPrice;
    s.sDynSys_RangeLowRecord = s.sDynSys_SwingLowRecord;
    s.sDynSys_RangeLowPrice = s.sDynSys_SwingLowPrice;
}

// This range only widens; a later swing range set by a flip does not narrow it.
void DynamicSysRun::rangeTracking(int i) {
    if (s.sDynSys_RangeHighRecord == 0 || s.sDynSys_RangeLowRecord == 0) return;
    if (H1 > s.sDynSys_RangeHighPrice) {
        s.sDynSys_RangeHighPrice = H1;
        s.sDynSys_RangeHighRecord = i;
    }
    if (L1 < s.sDynSys_RangeLowPrice) {
        s.sDynSys_RangeLowPrice = L1;
        s.sDynSys_RangeLowRecord = i;
    }
}

void DynamicSysRun::flips(int i) {
    const std::int32_t was = s.sDynSys_TrendDir;
    // A close beyond the band flips only from the other direction or from none, so a running trend
    // cannot flip into itself.
    const bool up = C1 > s.sDynSys_UpperBand && (was == 0 || was == 2);
    const bool down = !up && C1 < s.sDynSys_LowerBand && (was == 0 || was == 1);
    if (!up && !down) return;
    s.sDynSys_Flip = true;
    ++s.sDynSys_FlipCount;
    // Both bands restart from this evaluation's raw values, since the old ones trailed the trend
    // that has just ended.
    s.sDynSys_UpperBand = rawUpper_;
    s.sDynSys_LowerBand = rawLower_;
    if (up) {
        if (was == 2) {
            // The down trend that ended leaves its low; a new swing low resets the band count.
            s.sDynSys_PrevLowRecord = s.sDynSys_ExtremeRecord;
            s.sDynSys_PrevLowPrice = s.sDynSys_ExtremePrice;
            // The ended leg decides the swing range. With swing 100 to 120, an earlier high of 115
            // and a down leg to 95, the range becomes 95 to 115 and the count 0. Had the leg
            // stopped at 102, the range would stay and the count rise by one.
            if (s.sDynSys_ExtremePrice < s.sDynSys_SwingLowPrice) {
                s.sDynSys_BandCount = 0;
                s.sDynSys_SwingLowRecord = s.sDynSys_ExtremeRecord;
                s.sDynSys_SwingLowPrice = s.sDynSys_ExtremePrice;
                if (s.sDynSys_PrevHighRecord != 0) {
                    s.sDynSys_SwingHighRecord = s.sDynSys_PrevHighRecord;
                    s.sDynSys_SwingHighPrice = s.sDynSys_PrevHighPrice;
                }
            } else {
                ++s.sDynSys_BandCount;
            }
        }
        // The first flip has no finished leg behind it, so the swing low stands in as the last
        // low; the down side does the same with the high.
        if (was == 0) {
            s.sDynSys_PrevLowRecord = s.sDynSys_SwingLowRecord;
            s.sDynSys_PrevLowPrice = s.sDynSys_SwingLowPrice;
        }
        s.sDynSys_TrendDir = 1;
        // The extreme carries the evaluation's record i, not bar 1's; trendUpkeep relies on this
        // to recognise the flip's own evaluation.
        s.sDynSys_ExtremeRecord = i;
        s.sDynSys_ExtremePrice = H1;
        return;
    }
    // Mirror of the up flip: the ended up trend leaves its high, and only a new swing high resets
    // the count and pulls in the last low.
    if (was == 1) {
        s.sDynSys_PrevHighRecord = s.sDynSys_ExtremeRecord;
        s.sDynSys_PrevHighPrice = s.sDynSys_ExtremePrice;
        if (s.sDynSys_ExtremePrice > s.sDynSys_SwingHighPrice) {
            s.sDynSys_BandCount = 0;
            s.sDynSys_SwingHighRecord = s.sDynSys_ExtremeRecord;
            s.sDynSys_SwingHighPrice = s.sDynSys_ExtremePrice;
            if (s.sDynSys_PrevLowRecord != 0) {
                s.sDynSys_SwingLowRecord = s.sDynSys_PrevLowRecord;
                s.sDynSys_SwingLowPrice = s.sDynSys_PrevLowPrice;
            }
        } else {
            ++s.sDynSys_BandCount;
        }
    }
    if (was == 0) {
        s.sDynSys_PrevHighRecord = s.sDynSys_SwingHighRecord;
        s.sDynSys_PrevHighPrice = s.sDynSys_SwingHighPrice;
    }
    s.sDynSys_TrendDir = 2;
    s.sDynSys_ExtremeRecord = i;
    s.sDynSys_ExtremePrice = L1;
}

void DynamicSysRun::trendUpkeep(int i) {
    const std::int32_t trend = s.sDynSys_TrendDir;
    if (trend != 1 && trend != 2) return;
    // Keeps the flag through the evaluation of the flip and drops it at the next one. The test
    // must come before the extreme is updated below, or a new extreme would pass for a flip.
    if (s.sDynSys_ExtremeRecord != i) s.sDynSys_Flip = false;
    // The bands trail the trend and always move together.
    const bool trail = trend == 1 ? s.sDynSys_LowerBand < rawLower_ : s.sDynSys_UpperBand > rawUpper_;
    // Only the band behind the trend decides. In an up trend with lower band 97, a raw lower band
    // of 99 moves both bands and one of 96 moves neither.
    if (trail) {
        s.sDynSys_UpperBand = rawUpper_;
        s.sDynSys_LowerBand = rawLower_;
    }
    const bool extreme = trend == 1 ? H1 > s.sDynSys_ExtremePrice : L1 < s.sDynSys_ExtremePrice;
    if (extreme) {
        s.sDynSys_ExtremePrice = trend == 1 ? H1 : L1;
        s.sDynSys_ExtremeRecord = i;
    }
}

// Takes the last two leg extremes as the band once a leg has stayed inside the swing range. From
// the second such leg on, it is replaced only if one end reaches further out, and then both ends
// change: 102 to 115 stays for legs 104 and 113, but becomes 101 to 113 for legs 101 and 113. A
// count of 0 clears it.
void DynamicSysRun::tradingBand() {
    const std::int32_t count = s.sDynSys_BandCount;
    const bool take = count == 1 || (count > 1 && (s.sDynSys_PrevHighPrice > s.sDynSys_BandHighPrice ||
                                                    s.sDynSys_PrevLowPrice < s.sDynSys_BandLowPrice));
    if (count == 0) {
        s.sDynSys_BandHighRecord = 0;
        s.sDynSys_BandHighPrice = 0;
        s.sDynSys_BandLowRecord = 0;
        s.sDynSys_BandLowPrice = 0;
    } else if (take) {
        s.sDynSys_BandHighRecord = s.sDynSys_PrevHighRecord;
        s.sDynSys_BandHighPrice = s.sDynSys_PrevHighPrice;
        s.sDynSys_BandLowRecord = s.sDynSys_PrevLowRecord;
        s.sDynSys_BandLowPrice = s.sDynSys_PrevLowPrice;
    }
}

}  // namespace zentor
