/*
 * Feeds each bar through a state machine that keeps a current leg and, at times, a range that has
 * to be left before anything changes. An open range is settled by the close alone. With no range
 * open, the bar's place against the leg's extreme and against the last settled bar decides whether
 * the leg extends, a range opens or a new leg starts. levels() reads the outcome, so it belongs
 * after step() for the same bar.
 */
#include "strategies/variants/PatternSwingLegs.h"

namespace zentor {

namespace {

namespace Trend = PatternLegTrends;

PatternLeg patternLegOf(std::int32_t trend, std::int32_t startRecord, double startPrice, std::int32_t extremeRecord,
                        double extremePrice) {
    return PatternLeg{trend, startRecord, startPrice, extremeRecord, extremePrice};
}

}  // namespace

// Nothing here checks the record number, so a second call for the same bar counts as a further
// bar.
void PatternLegState::step(std::int32_t r, double o, double h, double l, double c) {
    const bool upBar = o < c;
    const bool downBar = o > c;
    PatternLeg& leg = PtnLeg;
    const double e = leg.ExtremePrice;

    // Has to run before leg is overwritten: leg refers to PtnLeg, and the copy would otherwise
    // hold the new leg.
    const auto shift = [this] {
        PtnEarlierLeg = PtnPrevLeg;
        PtnPrevLeg = PtnLeg;
    };
    const auto openRange = [this](double top, double bottom) {
        PtnRangeOpen = true;
        PtnRangeTop = top;
        PtnRangeBottom = bottom;
    };
    const auto closeRange = [this] {
        PtnRangeOpen = false;
        PtnRangeTop = 0;
        PtnRangeBottom = 0;
    };
    const auto settle = [this](double lastClose, double opposite) {
        PtnLastClose = lastClose;
        PtnLastOpposite = opposite;
    };
    // A new leg in the bar's own direction, with its range open.
    const auto upLegHere = [&] {
        leg = patternLegOf(Trend::Up, r, l, r, h);
        settle(c, l);
        openRange(h, c);
    };
    const auto downLegHere = [&] {
        leg = patternLegOf(Trend::Down, r, h, r, l);
        settle(c, h);
        openRange(c, l);
    };

    // A bar with equal open and close starts nothing. An up bar with open 100, high 105, low 99
    // and close 104 starts a leg from 99 to 105 with the range 104 to 105.
    if (leg.Trend == Trend::None) {
        if (upBar) upLegHere();
        if (downBar) downLegHere();
        return;
    }

    if (leg.Trend == Trend::Up && PtnRangeOpen) {
        // A close from bottom to top, edges included, changes nothing, even if the high passes the
        // extreme. With a leg from 99 to 105 and the range 104 to 105, a bar with high 105, low
        // 101 and close 102 freezes that leg and starts a down leg from 105 to 101.
        if (c < PtnRangeBottom) {
            shift();
            leg = patternLegOf(Trend::Down, leg.ExtremeRecord, leg.ExtremePrice, r, l);
            settle(c, h);
            closeRange();
        } else if (c > PtnRangeTop) {
            leg.ExtremeRecord = r;
            leg.ExtremePrice = h;
            settle(c, l);
            closeRange();
        }
        return;
    }

    if (leg.Trend == Trend::Down && PtnRangeOpen) {
        if (c > PtnRangeTop) {
            shift();
            leg = patternLegOf(Trend::Up, leg.ExtremeRecord, leg.ExtremePrice, r, h);
            settle(c, l);
            closeRange();
        } else if (c < PtnRangeBottom) {
            leg.ExtremeRecord = r;
            leg.ExtremePrice = l;
            settle(c, h);
            closeRange();
        }
        return;
    }

    if (leg.Trend == Trend::Up) {
        if (l > e) {
            // The whole bar lies above the extreme.
            if (upBar) {
                leg.ExtremeRecord = r;
                leg.ExtremePrice = h;
                settle(c, l);
            } else if (downBar) {
                // The extreme is raised before shift(), so the ended leg is frozen with this bar's
                // high, the price the down leg starts from.
                leg.ExtremeRecord = r;
                leg.ExtremePrice = h;
                shift();
                downLegHere();
            }
        } else if (c < PtnLastClose && h < PtnLastOpposite) {
            // Against the leg with the whole bar below the last bar's low.
            if (downBar) {
                shift();
                downLegHere();
            } else if (upBar) {
                shift();
                upLegHere();
            }
        } else if (c < PtnLastClose) {
            if (h > e) {
                leg.ExtremeRecord = r;
                leg.ExtremePrice = h;
                openRange(h, l);
            } else {
                // PtnLastClose stays unsettled here. With extreme 105 and last close 104, a bar
                // with high 104.5, low 101 and close 103 opens the range 101 to 105.
                openRange(e, l);
            }
        } else {
            settle(c, l);
            if (h > e) {
                leg.ExtremeRecord = r;
                leg.ExtremePrice = h;
            }
        }
        return;
    }

    // Down leg, range closed.
    if (h < e) {
        // The whole bar lies below the extreme.
        if (downBar) {
            leg.ExtremeRecord = r;
            leg.ExtremePrice = l;
            settle(c, h);
        } else if (upBar) {
            leg.ExtremeRecord = r;
            leg.ExtremePrice = l;
            shift();
            leg = patternLegOf(Trend::Up, r, l, r, h);
            settle(c, l);
            // The range of this start is the bar's close over its high, the other way round from
            // every other start of an up leg.
            openRange(c, h);
        }
    } else if (c > PtnLastClose && l > PtnLastOpposite) {
        // Against the leg with the whole bar above the last bar's high.
        if (upBar) {
            shift();
            upLegHere();
        } else if (downBar) {
            shift();
            downLegHere();
        }
    } else if (c > PtnLastClose) {
        if (l < e) {
            leg.ExtremeRecord = r;
            leg.ExtremePrice = l;
            openRange(h, l);
        } else {
            openRange(h, e);
        }
    } else {
        // A close equal to PtnLastClose also lands here and counts as going with the leg; the
        // extreme moves only on a strictly lower low.
        settle(c, h);
        if (l < e) {
            leg.ExtremeRecord = r;
            leg.ExtremePrice = l;
        }
    }
}

std::pair<double, double> PatternLegState::levels(double close) const {
    if (PtnLeg.Trend == Trend::None) return {close, close};
    if (!PtnRangeOpen) return {PtnLastOpposite, PtnLeg.ExtremePrice};
    // In both directions the first level is the side whose break reverses the leg, the second the
    // side whose break confirms it.
    if (PtnLeg.Trend == Trend::Up) return {PtnRangeBottom, PtnRangeTop};
    return {PtnRangeTop, PtnRangeBottom};
}

}  // namespace zentor
