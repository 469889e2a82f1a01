/*
 * Turns bars into a running swing range and, from that, a list of swing legs, then reads two
 * overlay values off the newest leg. UpdateScalpingSwing is the step for one bar: a starting bar
 * seeds the range and returns, a later bar updates the range first and the legs second, because
 * the legs read the range. Everything is kept in the caller's ScalpingSwingLegsState, so bars have
 * to come in record order, and ScalpingSwingLevels is asked after the step.
 */
#include "strategies/variants/ScalpingSwingLegs.h"

namespace zentor {

namespace {

const QString kSwingNoBreak = QStringLiteral("NB");
const QString kSwingBothBreak = QStringLiteral("BB");
const QString kSwingHighBreak = QStringLiteral("HB");
const QString kSwingLowBreak = QStringLiteral("LB");

// Widens the bar to the close before it, then tests that range and the close against the swing as
// earlier bars left it. An unchanged close keeps the previous bar direction.
void swingRangeUpdate(ScalpingSwingLegsState& s, const SwingBar& bar) {
    if (bar.close > bar.prevClose) s.SwingBarDirection = 1;
    if (bar.close < bar.prevClose) s.SwingBarDirection = -1;
    if (s.SwingBarDirection == 1) {
        s.SwingBarHigh = bar.high;
        // A gap counts as part of the range: with a close before of 100 and a rising bar of 102 to
        // 105, the low becomes 100 and the range 100 to 105.
        s.SwingBarLow = bar.prevClose < bar.low ? bar.prevClose : bar.low;
    } else if (s.SwingBarDirection == -1) {
        s.SwingBarLow = bar.low;
        s.SwingBarHigh = bar.prevClose > bar.high ? bar.prevClose : bar.high;
    }

    const bool higher = s.SwingBarHigh > s.SwingHigh;
    const bool lower = s.SwingBarLow < s.SwingLow;
    if (higher && lower) {
        s.SwingBarBreak = kSwingBothBreak;
    } else if (higher) {
        s.SwingBarBreak = kSwingHighBreak;
    } else if (lower) {
        s.SwingBarBreak = kSwingLowBreak;
    } else {
        s.SwingBarBreak = kSwingNoBreak;
    }
    // Both break results have to be settled before the swing levels move below, since they compare
    // with the old levels.
    s.SwingCloseBreak = kSwingNoBreak;
    if (bar.close > s.SwingHigh) s.SwingCloseBreak = kSwingHighBreak;
    if (bar.close < s.SwingLow) s.SwingCloseBreak = kSwingLowBreak;

    const QString& barBreak = s.SwingBarBreak;
    const QString& closeBreak = s.SwingCloseBreak;
    if (s.SwingDirection == 1) {
        if (barBreak == kSwingBothBreak) {
            s.SwingHigh = s.SwingBarHigh;
            s.SwingLow = s.SwingBarLow;
            if (closeBreak == kSwingLowBreak) s.SwingDirection = -1;
        } else if (barBreak == kSwingHighBreak) {
            s.SwingHigh = s.SwingBarHigh;
            // A high passed only within the bar raises the high alone; the low follows when the
            // close, too, is above the old high.
            if (closeBreak == kSwingHighBreak) s.SwingLow = s.SwingBarLow;
        } else if (barBreak == kSwingLowBreak && closeBreak == kSwingLowBreak) {
            s.SwingHigh = s.SwingBarHigh;
            s.SwingLow = s.SwingBarLow;
            s.SwingDirection = -1;
        }
    } else if (s.SwingDirection == -1) {
        if (barBreak == kSwingBothBreak) {
            s.SwingLow = s.SwingBarLow;
            s.SwingHigh = s.SwingBarHigh;
            if (closeBreak == kSwingHighBreak) s.SwingDirection = 1;
        } else if (barBreak == kSwingLowBreak) {
            s.SwingLow = s.SwingBarLow;
            if (closeBreak == kSwingLowBreak) s.SwingHigh = s.SwingBarHigh;
        } else if (barBreak == kSwingHighBreak && closeBreak == kSwingHighBreak) {
            s.SwingHigh = s.SwingBarHigh;
            s.SwingLow = s.SwingBarLow;
            s.SwingDirection = 1;
        }
    }
}

// The leg's extreme moves to the swing's (high for an up leg, low for a down leg).
void swingLegExtreme(SwingLeg& e, std::int32_t r, double extreme, double guard) {
    e.ExtremeRecord = r;
    e.ExtremePrice = extreme;
    e.PrevGuardLevel = e.GuardLevel;
    e.GuardLevel = guard;
}

void swingLegBreak(SwingLeg& e, std::int32_t r, double high, double low) {
    e.Broken = true;
    e.BreakRecord = r;
    e.BreakHigh = high;
    e.BreakLow = low;
}

void swingLegClearBreak(SwingLeg& e) {
    e.Broken = false;
    e.BreakRecord = 0;
    e.BreakHigh = 0;
    e.BreakLow = 0;
}

// The new leg starts at the old leg's extreme, not at record r. It is returned by value, so
// `before` has been read in full when the caller's push_back moves the list's storage.
SwingLeg swingLegAfter(const SwingLeg& before, std::int32_t direction, std::int32_t r, double extreme,
                       double guard) {
    SwingLeg leg;
    leg.Direction = direction;
    leg.StartRecord = before.ExtremeRecord;
    leg.StartPrice = before.ExtremePrice;
    leg.ExtremeRecord = r;
    leg.ExtremePrice = extreme;
    leg.GuardLevel = guard;
    leg.PrevGuardLevel = before.ExtremePrice;
    return leg;
}

}  // namespace

void UpdateScalpingLevelsVariant(ScalpingSwingLegsState& s, std::int32_t r) {
    const double sh = s.SwingHigh;
    const double sl = s.SwingLow;
    const std::int32_t sd = s.SwingDirection;
    std::vector<SwingLeg>& legs = s.SwingLegs;
    if (legs.empty()) legs.resize(1);
    if (legs.size() == 1) {
        if (sd != 1 && sd != -1) return;
        SwingLeg leg;
        leg.Direction = sd;
        leg.StartRecord = r;
        leg.ExtremeRecord = r;
        leg.StartPrice = sd == 1 ? sl : sh;
        leg.ExtremePrice = sd == 1 ? sh : sl;
        leg.GuardLevel = sd == 1 ? sl : sh;
        legs.push_back(leg);
        return;
    }
    // This reference goes stale once a push_back below grows the list, so nothing may read e after
    // one.
    SwingLeg& e = legs.back();
    if (e.Direction == 1 && !e.Broken) {
        if (sh > e.ExtremePrice && sd == 1) {
            swingLegExtreme(e, r, sh, sl);
        } else if (sl < e.GuardLevel && sd == -1) {
            // A bar can raise the high and turn the swing down at once; the extreme is taken first
            // so that the next leg starts from it.
            if (sh > e.ExtremePrice) swingLegExtreme(e, r, sh, sl);
            swingLegBreak(e, r, sh, sl);
        }
    } else if (e.Direction == 1) {
        // Take an up leg with extreme 110 and guard 100, broken by a down swing of 108 to 98. A
        // swing low of 96 then opens a down leg from 110 to 96; a swing high of 111 makes 111 the
        // extreme and clears the break. Until either happens the leg stays broken.
        if (sl < e.BreakLow) {
            legs.push_back(swingLegAfter(e, -1, r, sl, sh));
        } else if (sh > e.ExtremePrice) {
            swingLegExtreme(e, r, sh, sl);
            swingLegClearBreak(e);
        }
    } else if (e.Direction == -1 && !e.Broken) {
        if (sl < e.ExtremePrice && sd == -1) {
            swingLegExtreme(e, r, sl, sh);
        } else if (sh > e.GuardLevel && sd == 1) {
            if (sl < e.ExtremePrice) swingLegExtreme(e, r, sl, sh);
            swingLegBreak(e, r, sh, sl);
        }
    } else if (e.Direction == -1) {
        if (sh > e.BreakHigh) {
            legs.push_back(swingLegAfter(e, 1, r, sh, sl));
        } else if (sl < e.ExtremePrice) {
            swingLegExtreme(e, r, sl, sh);
            swingLegClearBreak(e);
        }
    }
}

void UpdateScalpingSwing(ScalpingSwingLegsState& s, const SwingBar& bar) {
    if (bar.record > 2 && bar.newDay) s.reset();
    if (bar.record == 1 || bar.newDay) {
        // A close equal to the open counts as down.
        s.SwingBarDirection = s.SwingDirection = bar.close > bar.open ? 1 : -1;
        s.SwingBarHigh = s.SwingHigh = bar.high;
        s.SwingBarLow = s.SwingLow = bar.low;
        return;
    }
    swingRangeUpdate(s, bar);
    UpdateScalpingLevelsVariant(s, bar.record);
}

std::pair<double, double> ScalpingSwingLevels(const ScalpingSwingLegsState& s, const SwingBar& bar) {
    if (s.SwingLegs.size() < 2) return {bar.close, bar.open};
    const SwingLeg& e = s.SwingLegs.back();
    if (!e.Broken) return {e.ExtremePrice, e.GuardLevel};
    // The guard is already crossed here, so the level that ends the leg is the swing's far side at
    // the break, the same one the leg update tests.
    return {e.ExtremePrice, e.Direction == 1 ? e.BreakLow : e.BreakHigh};
}

}  // namespace zentor
