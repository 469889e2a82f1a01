#include "strategies/swing/Swing.h"

#include "strategies/framework/ProcedureFrame.h"

namespace zentor {

namespace {

// The study is added when the price panel does not carry it; a study the chart already shows
// there keeps its parameters (a template's, say).
void ensureSwingStudy(ChartOperations& chart) {
    if (chart.GetPanelBySeriesName(SwingStudy::Key) != 0) {
        chart.AddIndicatorSeries(SwingStudy::Type, SwingStudy::Key, 0, false);
        chart.IndicatorParamText(SwingStudy::Key, 1, chart.Symbol());
        chart.IndicatorParamValue(SwingStudy::Key, 2, SwingStudy::Step);
        chart.IndicatorParamValue(SwingStudy::Key, 3, SwingStudy::Maximum);
        chart.ObjectSelectable(FrameObjects::kSeries, SwingStudy::Key, false);
    }
    chart.Update();
}

void runSwing(ProcedureFrame& f) {
    if (f.empty()) return;
    StrategyChart& c = f.c;
    ensureSwingStudy(c.chart);
    if (f.begin()) c.dynamic().TrailSL_Price = 0;

    const ChartOperations::SeriesRef study(SwingStudy::Key);
    const int count = f.count();
    for (int r = f.loopStart(1); r <= count; ++r) {
        const double close = f.priceClose(r);
        const double sar = c.chart.GetValue(study, r);
        // Where the study has no value yet (its first records) no side is decided.
        const bool defined = sar != ZentorChartX::NoValue;
        const QString& trend = f.signal.StockTrend;
        if (defined && sar < close && trend != StrategySignalKind::Buy) {
            const double low = f.rawLow(r);
            f.markFixed(StrategySignalKind::Buy, low, r, MarkerPicture::BtBuy,
                        f.markText(QStringLiteral("Buy "), low, r));
            f.setSignal(StrategySignalKind::Buy, r);
        } else if (defined && sar > close && trend != StrategySignalKind::Sell) {
            const double high = f.rawHigh(r);
            f.markFixed(StrategySignalKind::Sell, high, r, MarkerPicture::BtSell,
                        f.markText(QStringLiteral("Sell "), high, r));
            f.setSignal(StrategySignalKind::Sell, r);
        }
        f.tradeSupport(r);
    }
    f.finish();
}

}  // namespace

void SwingStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    ProcedureFrame f(c, lastRecordOnly, asSignalSource, QStringLiteral("SwingStrategy"));
    f.trapped([&f] { runSwing(f); });
}

}  // namespace zentor
