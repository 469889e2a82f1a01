/*
 * Drives a strategy variant through one run: set-up, reset, bar loop, trade support and closing
 * steps, with the VariantShape choosing which of them apply and the VariantSteps supplying the
 * variant's own code. `run` picks the loop indexes, and `visit` decides for an index whether it is
 * evaluated and which record it stands for. The whole run sits inside `trapped`, so a failure in
 * one step skips those after it.
 */
#include "strategies/variants/VariantFrame.h"

#include "platform/DateTime.h"

#include <utility>

namespace zentor {

// The base class is initialised before shape_, so logLabel is read before the shape is moved from.
VariantFrame::VariantFrame(StrategyChart& chart, bool lastRecord, bool signalSource, VariantShape shape)
    : ProcedureFrame(chart, lastRecord, signalSource, shape.logLabel), shape_(std::move(shape)) {}

bool VariantFrame::supportRuns(VariantSupport when) const {
    switch (when) {
        case VariantSupport::Never:
            return false;
        case VariantSupport::FullRunOnly:
            return !lastRecordOnly;
        case VariantSupport::NewestOnly:
            return lastRecordOnly;
        case VariantSupport::BothModes:
            return true;
    }
    return false;
}

VariantShape CompletedBarsShape(const QString& logLabel) {
    VariantShape shape;
    shape.logLabel = logLabel;
    shape.records = VariantRecords::CompletedBars;
    shape.newestCatchesUp = true;
    shape.tradeSupportSwitches = false;
    shape.loopSupport = VariantSupport::Never;
    shape.closing.priceLines = false;
    return shape;
}

double VariantFrame::dayOf(int r) const { return dt::datePart(c.chart.GetJDate(close, r)); }

QString VariantFrame::markSignal(const QString& kind, double price, int r) {
    const bool buy = kind == StrategySignalKind::Buy;
    return markNumbered(QStringLiteral("USER"), price, r, buy ? MarkerPicture::BtBuy : MarkerPicture::BtSell,
                        markText(buy ? QStringLiteral("Buy ") : QStringLiteral("Sell "), price, r));
}

void VariantFrame::ensureSeries(const VariantSeries& series) {
    const QString name = QLatin1String(series.name);
    if (c.chart.GetPanelBySeriesName(name) == 0) return;
    c.chart.AddSeries(name, FrameObjects::kSeries, 0);
    c.chart.ObjectSelectable(FrameObjects::kSeries, name, false);
    c.chart.SetSeriesColor(name, series.colour);
    c.chart.SetDisplaySwitches(name, true);
    c.chart.SeriesUpDownColors(name, series.up, series.down);
    c.chart.SetSeriesWeight(name, 1);
}

void VariantFrame::visit(const VariantSteps& steps, int i, int count) {
    if (steps.lastProcessed != nullptr) {
        // The index is marked before the checks below. With completed bars, a full run over 100
        // records evaluates 1 to 99 yet leaves the member at 100; a newest-bar run at 101 then
        // evaluates record 100, so none is lost or doubled.
        if (i <= *steps.lastProcessed) return;
        *steps.lastProcessed = i;
    }
    const bool completed = shape_.records == VariantRecords::CompletedBars;
    // A full run leaves the forming record to the newest-bar run after it has closed.
    if (completed && !lastRecordOnly && i == count) return;
    const int r = completed && lastRecordOnly ? i - 1 : i;
    // A newest-bar run on a single record would otherwise evaluate record 0.
    if (r < 1) return;
    if (steps.evaluate) steps.evaluate(r, i);
    if (supportRuns(shape_.loopSupport)) tradeSupport(r, steps.afterSignalList);
}

void VariantFrame::run(const VariantSteps& steps) {
    trapped([&] {
        if (count() < shape_.minimumRecords) return;
        if (steps.setUp) steps.setUp();
        if (shape_.tradeSupportSwitches) SetTradeSupportStatus(c);
        if (!lastRecordOnly) {
            if (shape_.resetsSignal) {
                signal.StockTrend.clear();
                signal.CurrentSignal.clear();
                signal.CurrentSignalRecord = 0;
            }
            // The frame does not clear lastProcessed itself. A variant that uses it has to do so
            // here, or a full run skips every index up to the old value.
            if (steps.reset) steps.reset();
        }
        if (steps.beforeLoop) steps.beforeLoop();

        // Counted afresh, as the steps above may have added records.
        const int n = count();
        if (!lastRecordOnly) {
            for (int i = shape_.firstRecord; i <= n; ++i) visit(steps, i, n);
        } else if (shape_.newestCatchesUp && steps.lastProcessed != nullptr) {
            // With the member at 98 and 101 records, this visits 99, 100 and 101.
            for (int i = std::max(*steps.lastProcessed + 1, 1); i <= n; ++i) visit(steps, i, n);
        } else {
            visit(steps, n, n);
        }

        if (supportRuns(shape_.afterSupport)) tradeSupport(count(), steps.afterSignalList);
        if (steps.afterLoop) steps.afterLoop();
        finish(shape_.closing);
    });
}

}  // namespace zentor
