/*
 * Maintains one chart's shared latest-bar record, kept in the chart state under a fixed slot. A
 * full recompute clears it, then bars are offered one by one and those with a range overwrite it.
 */
#include "strategies/variants/BandLatestBar.h"

#include "marketdata/MdlServerClock.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"


namespace zentor {

BandLatestBar& BandLatestBarOf(ChartStrategyState& state) {
    return state.Own<BandLatestBar>(VariantSlots::BandLatestBar);
}

void BandLatestBarReset(const VariantFrame& f, BandLatestBar& b) {
    b = BandLatestBar{};
    const ChartWindowServices& services = f.c.window.services();
    b.sBT_BarTime = dt::datePart(services.clock.nowOle());
    b.SessionDate = dt::datePart(services.serverClock.ServerClock());
}

double BandLatestBarTime(const VariantFrame& f, int n) {
    const dt::DateParts p = dt::toParts(f.c.chart.GetJDate(f.close, n));
    return dt::fromParts(p.year, p.month, p.day, p.hour, p.minute).value_or(0.0);
}

bool BandLatestBarTake(const VariantFrame& f, BandLatestBar& b, int n) {
    const double high = f.rawHigh(n);
    const double low = f.rawLow(n);
    // A bar without a range returns before any write, so the previous bar's prices, record and
    // time stay.
    if (low == high) return false;
    b.sBT_Open = f.rawOpen(n);
    b.sBT_High = high;
    b.sBT_Low = low;
    b.sBT_Close = f.rawClose(n);
    b.sBT_Record = n;
    b.sBT_BarTime = BandLatestBarTime(f, n);
    // The first record holds until a caller sets it back to 0; taking a bar does not itself look
    // for a day change.
    if (b.sBT_DayFirstRecord == 0) b.sBT_DayFirstRecord = n;
    return true;
}

bool BandLatestBarNewDay(const VariantFrame& f, int n) { return n > 1 && f.dayOf(n) != f.dayOf(n - 1); }

}  // namespace zentor
