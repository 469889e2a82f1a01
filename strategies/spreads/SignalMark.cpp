// The spread's signal taken on the newest bar published as the chart's own: the chart's trend,
// signal and signal record, a BUY or SELL picture mark and the chart's alert; a delta-neutral
// signal gets the alert "Neutral signal." and no mark.

#include "platform/Basic.h"
#include "strategies/framework/ProcedureFrame.h"
#include "strategies/spreads/OptionSpreadsRun.h"

namespace zentor {

namespace {

// The built-in sell symbol, whose count numbers the SELL marks.
constexpr int kSignalMarkSellSymbol = 2;

}  // namespace

void OptionSpreadsRun::MarkSpreadSignal() {
    const std::int32_t r = c.chart.RecordCount();
    if (!s.SignalPending || !s.NewSignalFlag || s.SignalTrend.isEmpty() || s.SignalRecord != r || s.SignalState != 1 ||
        s.SignalText == StrategySignalKind::Exit) {
        return;
    }
    ChartSignalState& signal = c.signal();
    const auto publish = [&](const QString& kind, const QString& alertText) {
        signal.StockTrend = kind;
        signal.CurrentSignal = kind;
        signal.CurrentSignalRecord = r;
        if (c.chart.RecordCount() != signal.CurrentSignalRecord) return;
        step([&] { c.live.RaiseSignalAlert(signal.CurrentSignal, alertText, false); });
    };

    if (s.SignalTrend == StrategySignalKind::Neutral) {
        if (signal.StockTrend != StrategySignalKind::Neutral)
            publish(StrategySignalKind::Neutral, QStringLiteral("Neutral signal."));
        return;
    }
    const bool buy = s.SignalTrend == StrategySignalKind::Buy;
    const bool sell = s.SignalTrend == StrategySignalKind::Sell;
    // With Mirror/Invert the chart keeps showing the base strategy's own signals.
    if ((!buy && !sell) || signal.StockTrend == s.SignalTrend || p.aOptionMirrorInvert != 0) return;

    // The mark only draws: a failure leaves the chart without it, the signal is published all the same.
    step([&] {
        const double price = c.chart.GetValue(c.series(buy ? ".low" : ".high"), r);
        const QString text = (buy ? QStringLiteral("Buy ") : QStringLiteral("Sell ")) + c.scrip().COMP +
                             QStringLiteral(" @ ") + basic::numberToText(basic::roundHalfEven(price, 2)) +
                             QStringLiteral("\r\nDate: ") + ChartOperations::FromJulianDate(recordTime(r));
        if (buy) {
            placeNumberedMark(StrategySignalKind::Buy, FrameObjects::kPictureMarker, price, r, BuyMarkPicture, text);
        } else {
            placeNumberedMark(StrategySignalKind::Sell, kSignalMarkSellSymbol, price, r, SellMarkPicture, text);
        }
    });
    publish(s.SignalTrend, QString());
}

}  // namespace zentor
