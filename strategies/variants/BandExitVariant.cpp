/*
 * Gives band variants a common frame shape and a day step that publishes "EXIT" when the day
 * changes.
 */
#include "strategies/variants/BandExitVariant.h"

namespace zentor {

VariantShape BandExitVariantShape(const QString& logLabel) {
    VariantShape shape = CompletedBarsShape(logLabel);
    shape.resetsSignal = false;  // the variant's own reset publishes "EXIT"
    return shape;
}

void PublishBandExit(ChartSignalState& signal) {
    signal.StockTrend = StrategySignalKind::Exit;
    signal.CurrentSignal = StrategySignalKind::Exit;
    signal.CurrentSignalRecord = 0;
}

bool BandExitDayStep(VariantFrame& f, BandLatestBar& b, int n) {
    const bool newDay = BandLatestBarNewDay(f, n);
    if (newDay) {
        // The close must be copied before BandLatestBarTake() can replace it with one of the new
        // day.
        b.sBT_PrvDayClose = b.sBT_Close;
        b.sBT_DayFirstRecord = 0;
        PublishBandExit(f.signal);
    }
    BandLatestBarTake(f, b, n);
    return newDay;
}

}  // namespace zentor
