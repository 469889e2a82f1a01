// The newest bar's values of one call and the day's entry time.

#include "strategies/spreads/OptionSpreadsRun.h"

#include "chart/window/ChartWindow.h"
#include "platform/DateTime.h"

namespace zentor {

namespace {

// A chart date and time to the minute, as the bar's "dd/MM/yyyy hh:mm" text reads back.
double newestBarMinute(double date) {
    const dt::OleDate day = dt::datePart(date);
    return dt::addMinutes(day, dt::secondsOfDay(date) / 60);
}

}  // namespace

void OptionSpreadsRun::ReadNewestBarValues() {
    step([&] {
        RecordCount = c.chart.RecordCount();
        const double date = recordTime(RecordCount);
        NewestBarTime = dt::addSeconds(dt::datePart(date), dt::secondsOfDay(date));
    });
    step([&] { NewestOpen = barPrice(".open", RecordCount); });
    step([&] { NewestHigh = barPrice(".high", RecordCount); });
    step([&] { NewestLow = barPrice(".low", RecordCount); });
    step([&] { NewestClose = barPrice(".close", RecordCount); });
    step([&] { PrevOpen = barPrice(".open", RecordCount - 1); });
    step([&] { PrevHigh = barPrice(".high", RecordCount - 1); });
    step([&] { PrevLow = barPrice(".low", RecordCount - 1); });
    step([&] { PrevClose = barPrice(".close", RecordCount - 1); });

    // The entry delay after the NSE open: a minute for the directional types, none for Pair
    // Strategies, five minutes for the butterflies.
    const std::int32_t type = p.aOptionSpreadsType;
    step([&] {
        if (type == 5) {
            s.EntryTimeReached = true;
            return;
        }
        const int delay = (type == 2 || type == 3 || type == 4) ? 1 : 5;
        if (NewestBarTime > nseOpenPlus(delay)) s.EntryTimeReached = true;
    });

    // The bar of the entry time, for a Candle + band: the latest bar of today that starts at or
    // before it, looked for once the chart has passed it by a whole bar.
    if ((type != 2 && type != 3 && type != 4) || p.aOptionSLReversalType != 2 || p.aOptionOpenCandle != 0) return;
    step([&] {
        const int entryMinutes = dt::secondsOfDay(p.aOptionEntryTime) / 60;
        const double entry = todayAt(entryMinutes / 60, entryMinutes % 60);
        const double previous = newestBarMinute(recordTime(RecordCount - 1));
        if (entry > previous) return;
        const double today = todayAt(0, 0);
        for (std::int32_t r = RecordCount; r >= 1; --r) {
            const double t = newestBarMinute(recordTime(r));
            if (dt::datePart(t) < today) break;  // the bars before are of earlier days
            if (dt::datePart(t) == today && t <= entry) {
                p.aOptionOpenCandle = r;
                break;
            }
        }
    });
}

}  // namespace zentor
